#include "host/headless/CapturingGlPlatform.h"

#include <algorithm>

#include "host/display/BitmapData.h"
#include "host/gl/EglPlatform.h"
#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"

namespace host::headless {

CapturingGlPlatform::CapturingGlPlatform(std::unique_ptr<gl::GlPlatform> inner, std::shared_ptr<Frame> frame)
    : inner_(std::move(inner)), frame_(std::move(frame)) {}

CapturingGlPlatform::~CapturingGlPlatform() = default;

void* CapturingGlPlatform::getProcAddress(const char* name) {
    return inner_->getProcAddress(name);
}

void CapturingGlPlatform::makeCurrent() {
    inner_->makeCurrent();
}

std::string CapturingGlPlatform::name() const {
    return inner_->name();
}

void CapturingGlPlatform::present(const gl::GlFunctions& gl, GLuint framebuffer, int width, int height,
                                  double x, double y) {
    if (frame_ && frame_->armed && width > 0 && height > 0) {
        frame_->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        GLint alignment = 4;
        gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // The back buffer is stored top row first, as the frame keeps it.
        gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, frame_->pixels.data());
        gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        frame_->width = width;
        frame_->height = height;
        frame_->x = x;
        frame_->y = y;
        ++frame_->presents;
    }
    inner_->present(gl, framebuffer, width, height, x, y);
}

display::Stage3D::DeviceFactory CapturingGlPlatform::headlessFactory(std::shared_ptr<Frame> frame) {
    return [frame](std::string* error) -> std::unique_ptr<display3D::Device> {
        auto egl = gl::EglPlatform::create(error);
        if (!egl) return nullptr;
        return gl::GlDevice::create(std::make_unique<CapturingGlPlatform>(std::move(egl), frame), error);
    };
}

}  // namespace host::headless
