#include "host/platform/Device.h"

#include <cstdlib>

namespace host::platform {

Device::Device()
    : rootClass_(std::make_unique<ObjectClass>("DesktopViewController", &ViewController::baseClass())),
      rootViewController_(lang::make<ViewController>(*rootClass_)) {}

double Device::systemVersionNumber() const {
    // strtod reads the leading number and stops at the second dot.
    const char* begin = systemVersion_.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

}  // namespace host::platform
