#pragma once
// A GL platform that keeps what its device presents, for screenshots of headless runs: it wraps
// another platform (a headless EGL context) and, on present(), reads the presented back buffer
// into a shared Frame while the frame is armed. Without it a headless present shows nothing and
// keeps nothing, and the engine clears its back buffer right after presenting.

#include <memory>
#include <string>

#include "host/display/Stage3D.h"
#include "host/gl/GlPlatform.h"
#include "host/headless/CapturedFrame.h"

namespace host::headless {

class CapturingGlPlatform final : public gl::GlPlatform {
public:
    using Frame = CapturedFrame;

    CapturingGlPlatform(std::unique_ptr<gl::GlPlatform> inner, std::shared_ptr<Frame> frame);
    ~CapturingGlPlatform() override;

    void* getProcAddress(const char* name) override;
    void makeCurrent() override;
    void present(const gl::GlFunctions& gl, GLuint framebuffer, int width, int height, double x,
                 double y) override;
    std::string name() const override;

    // Stage3D device factory: a GlDevice on a new headless EGL context whose presents land in
    // `frame`.
    static display::Stage3D::DeviceFactory headlessFactory(std::shared_ptr<Frame> frame);

private:
    std::unique_ptr<gl::GlPlatform> inner_;
    std::shared_ptr<Frame> frame_;
};

}  // namespace host::headless
