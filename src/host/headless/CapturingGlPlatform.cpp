/*
 * Forwards every platform call to an inner platform. While the shared frame is armed, it first
 * copies each presented back buffer into a renderbuffer-backed framebuffer of its own, then
 * forwards present(). The frame is told which source keeps the picture, and when it asks for
 * pixels, readKept() makes the context current and reads that copy. headlessFactory() joins an EGL
 * platform, this wrapper and a GlDevice, then attaches the device.
 */
#include "host/headless/CapturingGlPlatform.h"

#include "host/gl/EglPlatform.h"
#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"

namespace host::headless {

CapturingGlPlatform::CapturingGlPlatform(std::unique_ptr<gl::GlPlatform> inner, std::shared_ptr<Frame> frame)
    : inner_(std::move(inner)), frame_(std::move(frame)) {}

CapturingGlPlatform::~CapturingGlPlatform() {
    // The device is being destroyed around us: its context is still there (and current), the
    // device itself must not be called any more.
    device_ = nullptr;
    // Releasing the frame first reads any unread picture while the copy framebuffer still exists.
    // Because device_ is already null, that read makes the context current through the inner
    // platform.
    if (frame_) frame_->release(this);
    // gl_ is set only by a kept present, so a platform that never kept a picture deletes nothing.
    if (gl_ && keptFramebuffer_) {
        inner_->makeCurrent();
        gl_->glDeleteFramebuffers(1, &keptFramebuffer_);
        gl_->glDeleteRenderbuffers(1, &keptColor_);
    }
}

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
        gl_ = &gl;
        // The caller's read and draw framebuffer bindings are saved here and restored after the
        // blit.
        GLint drawFbo = 0, readFbo = 0;
        gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        if (!keptFramebuffer_) {
            gl.glGenFramebuffers(1, &keptFramebuffer_);
            gl.glGenRenderbuffers(1, &keptColor_);
        }
        // Storage is reallocated only when the size changes, and the previous renderbuffer binding
        // is put back afterwards.
        if (width != keptWidth_ || height != keptHeight_) {
            GLint renderbuffer = 0;
            gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, keptColor_);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keptFramebuffer_);
            gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColor_);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
            keptWidth_ = width;
            keptHeight_ = height;
        }
        // A copy on the GPU: queued behind the frame's drawing, nothing waits for it here.
        const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
        if (scissor) gl.glDisable(GL_SCISSOR_TEST);  // blits are scissored
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keptFramebuffer_);
        gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
        if (scissor) gl.glEnable(GL_SCISSOR_TEST);
        frame_->kept(this, width, height, x, y);
    }
    // The inner platform gets every present, whether or not it was kept.
    inner_->present(gl, framebuffer, width, height, x, y);
}

void CapturingGlPlatform::readKept(std::uint32_t* pixels, int width, int height) {
    // If the size does not match the kept copy, nothing is read and the caller's buffer keeps its
    // contents.
    if (!gl_ || !keptFramebuffer_ || width != keptWidth_ || height != keptHeight_) return;
    if (device_) {
        device_->makeCurrent();
    } else {
        inner_->makeCurrent();
    }
    const gl::GlFunctions& gl = *gl_;
    GLint readFbo = 0, alignment = 4;
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Pack alignment 4 is set for the read and restored afterwards. The BGRA byte order fills each
    // uint32 as 0xAARRGGBB on little-endian hosts.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFramebuffer_);
    // The copy is stored top row first, as the frame keeps it.
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

display::Stage3D::DeviceFactory CapturingGlPlatform::headlessFactory(std::shared_ptr<Frame> frame) {
    return [frame](std::string* error) -> std::unique_ptr<display3D::Device> {
        auto egl = gl::EglPlatform::create(error);
        if (!egl) return nullptr;
        auto platform = std::make_unique<CapturingGlPlatform>(std::move(egl), frame);
        // The raw pointer is taken before the platform moves into the device, so the device can be
        // attached once it exists. The lambda holds its own share of the frame.
        CapturingGlPlatform* capturing = platform.get();
        auto device = gl::GlDevice::create(std::move(platform), error);
        if (device) capturing->attach(device.get());
        return device;
    };
}

}  // namespace host::headless
