/*
 * Defines the empty root sprite's constructor and destructor out of line.
 */
#include "app/EmptyRoot.h"

namespace app {

EmptyRoot::EmptyRoot() = default;
EmptyRoot::~EmptyRoot() = default;

}  // namespace app
