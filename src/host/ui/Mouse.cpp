#include "host/ui/Mouse.h"

#include <utility>

namespace host::ui {

void Mouse::setCursor(std::string name) { sCursor = std::move(name); }

void Mouse::reset() {
    sSupportsCursor = true;
    sCursor = "auto";
}

}  // namespace host::ui
