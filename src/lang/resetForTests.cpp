#include "lang/resetForTests.h"

namespace lang {

// lang keeps no mutable statics yet; a new one is reset here.
void resetForTests() {}

}  // namespace lang
