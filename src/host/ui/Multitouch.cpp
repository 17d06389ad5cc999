/*
 * Checks and stores the input mode in one static string shared by every caller; reset puts
 * "gesture" back.
 */
#include "host/ui/Multitouch.h"

#include "lang/Error.h"

namespace host::ui {

void Multitouch::setInputMode(const std::string& mode) {
    if (mode != NONE && mode != TOUCH_POINT && mode != GESTURE) {
        throw lang::ArgumentError("Error #2008: Parameter inputMode must be one of the accepted values.", 2008);
    }
    sInputMode = mode;
}

void Multitouch::reset() {
    sInputMode = GESTURE;
}

}  // namespace host::ui
