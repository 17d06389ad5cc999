/*
 * Wraps either a headless GL device or a NullDevice in a Context3D for the given profile.
 */
#include "support/GlContext.h"

#include <memory>

#include "host/display3D/NullDevice.h"
#include "host/gl/GlDevice.h"

namespace km2test {

using host::display3D::Context3D;

lang::Ref<Context3D> makeGlContext(std::string* why, const std::string& profile) {
    auto device = host::gl::GlDevice::createHeadless(why);
    // When no device can be made, the context is null and `why` keeps whatever createHeadless put
    // there.
    if (!device) return nullptr;
    return lang::make<Context3D>(std::move(device), profile);
}

lang::Ref<Context3D> makeNullContext(const std::string& profile) {
    return lang::make<Context3D>(std::make_unique<host::display3D::NullDevice>(), profile);
}

}  // namespace km2test
