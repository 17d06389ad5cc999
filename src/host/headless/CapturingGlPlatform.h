#pragma once
// A GL platform that keeps what its device presents, for screenshots of headless runs: it wraps
// another platform (a headless EGL context) and, on present(), copies the presented back buffer
// into a framebuffer of its own on the GPU while the shared Frame is armed (the engine clears its
// back buffer right after presenting). The copy is read back only when the Frame's pixels are
// asked for, so plain frames never wait for the GPU. Without it a headless present shows nothing
// and keeps nothing.

#include <memory>
#include <string>

#include "host/display/Stage3D.h"
#include "host/gl/GlPlatform.h"
#include "host/headless/CapturedFrame.h"

namespace host::gl {
class GlDevice;
}

namespace host::headless {

class CapturingGlPlatform final : public gl::GlPlatform, private CapturedFrame::Source {
public:
    using Frame = CapturedFrame;

    CapturingGlPlatform(std::unique_ptr<gl::GlPlatform> inner, std::shared_ptr<Frame> frame);
    // Reads a kept picture that nobody read yet, so that it outlives the device.
    ~CapturingGlPlatform() override;

    // The device this platform serves: a read-back makes the context current through it, so the
    // device's knowledge of the current context stays true.
    void attach(gl::GlDevice* device) noexcept { device_ = device; }

    void* getProcAddress(const char* name) override;
    void makeCurrent() override;
    void present(const gl::GlFunctions& gl, GLuint framebuffer, int width, int height, double x,
                 double y) override;
    std::string name() const override;

    // Stage3D device factory: a GlDevice on a new headless EGL context whose presents land in
    // `frame`.
    static display::Stage3D::DeviceFactory headlessFactory(std::shared_ptr<Frame> frame);

private:
    void readKept(std::uint32_t* pixels, int width, int height) override;

    std::unique_ptr<gl::GlPlatform> inner_;
    std::shared_ptr<Frame> frame_;
    gl::GlDevice* device_ = nullptr;
    const gl::GlFunctions* gl_ = nullptr;  // the device's, set by the first present
    GLuint keptFramebuffer_ = 0;
    GLuint keptColor_ = 0;
    int keptWidth_ = 0;
    int keptHeight_ = 0;
};

}  // namespace host::headless
