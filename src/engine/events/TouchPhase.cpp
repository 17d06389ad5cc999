/*
 * Makes TouchPhase uninstantiable: its only constructor throws AbstractClassError.
 */
#include "engine/events/TouchPhase.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::events {

TouchPhase::TouchPhase() { throw errors::AbstractClassError(); }

}  // namespace engine::events
