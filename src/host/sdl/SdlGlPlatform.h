#pragma once
// The GL device's view of an SDL window: its context for the GPU device (GlDevice), and
// present() handing the device's back buffer to the window's compositor, which shows it with the
// next composed frame.

#include <memory>
#include <string>

#include "host/gl/GlPlatform.h"

namespace host::sdl {

class Window;

class SdlGlPlatform final : public gl::GlPlatform {
public:
    explicit SdlGlPlatform(std::shared_ptr<Window> window);
    ~SdlGlPlatform() override;

    void* getProcAddress(const char* name) override;
    void makeCurrent() override;
    void present(const gl::GlFunctions& gl, GLuint framebuffer, int width, int height, double x,
                 double y) override;
    std::string name() const override { return "SDL window"; }

private:
    std::shared_ptr<Window> window_;
};

}  // namespace host::sdl
