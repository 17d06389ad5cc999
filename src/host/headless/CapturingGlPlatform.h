#pragma once
// A GL platform that keeps what its device presents, for screenshots of headless runs: it wraps
// another platform (a headless EGL context) and, on present(), reads the presented back buffer
// into a shared Frame while the frame is armed. Without it a headless present shows nothing and
// keeps nothing, and the engine clears its back buffer right after presenting.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/display/Stage3D.h"
#include "host/gl/GlPlatform.h"

namespace host::display {
class BitmapData;
}

namespace host::headless {

class CapturingGlPlatform final : public gl::GlPlatform {
public:
    // The last presented back buffer: premultiplied 0xAARRGGBB, top row first, shown at (x, y).
    struct Frame {
        bool armed = true;  // presents are copied only while armed
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        double x = 0.0;
        double y = 0.0;
        std::uint64_t presents = 0;  // copies made so far

        // Copies the frame (opaque) onto `target` at its position; nothing when none was kept.
        void paint(display::BitmapData& target) const;
    };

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
