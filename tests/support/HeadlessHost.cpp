/*
 * Builds a headless runtime, makes it the current one and installs a device factory on the stage's
 * first Stage3D according to the chosen Gpu. Frames and device restores are then driven by hand,
 * and teardown drops the runtime before resetting statics.
 */
#include "support/HeadlessHost.h"

#include <gtest/gtest.h>

#include "host/gl/EglPlatform.h"
#include "support/Statics.h"

namespace km2test {

HeadlessHost::HeadlessHost(Gpu gpu) {
    runtime = std::make_unique<host::headless::HeadlessRuntime>();
    host::Runtime::setCurrent(runtime.get());
    switch (gpu) {
        case Gpu::Recording:
            // The fixture keeps only a raw pointer while the stage owns the device, so device()
            // returns the one made last.
            stage3D().setDeviceFactory([this](std::string*) {
                auto made = std::make_unique<RecordingDevice>();
                devices.push_back(made.get());
                return std::unique_ptr<host::display3D::Device>(std::move(made));
            });
            break;
        case Gpu::Null:
            stage3D().setDeviceFactory(host::display::Stage3D::nullDeviceFactory());
            break;
        case Gpu::Gl:
            glFrame = std::make_shared<host::headless::CapturingGlPlatform::Frame>();
            stage3D().setDeviceFactory(host::headless::CapturingGlPlatform::headlessFactory(glFrame));
            break;
    }
}

HeadlessHost::~HeadlessHost() {
    // Dropped before resetStatics, so the reset comes after the runtime's own teardown.
    runtime.reset();
    resetStatics();
}

bool HeadlessHost::glAvailable(std::string* why) { return host::gl::EglPlatform::available(why); }

void HeadlessHost::frame(double ms) {
    runtime->advance(ms);
    runtime->runFrame();
}

void HeadlessHost::loseAndRestoreDevice() {
    stage3D().restoreDevice();
    runtime->runCompletions();
    for (const std::string& error : runtime->reportedErrors()) ADD_FAILURE() << "uncaught while restoring: " << error;
    runtime->clearReportedErrors();
}

}  // namespace km2test
