/*
 * Connects a GlDevice to its window. present() copies the device's back buffer into a compositor
 * layer keyed by this object and counts the present. The destructor drops that layer.
 */
#include "host/sdl/SdlGlPlatform.h"

#include <SDL.h>

#include "host/sdl/Compositor.h"
#include "host/sdl/Window.h"

namespace host::sdl {

SdlGlPlatform::SdlGlPlatform(std::shared_ptr<Window> window) : window_(std::move(window)) {}

SdlGlPlatform::~SdlGlPlatform() {
    // The window's context is made current first, because removing a layer releases GL objects
    // made in it.
    window_->makeCurrent();
    window_->compositor().removeLayer(this);
}

void* SdlGlPlatform::getProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

void SdlGlPlatform::makeCurrent() {
    window_->makeCurrent();
}

void SdlGlPlatform::present(const gl::GlFunctions&, GLuint framebuffer, int width, int height, double x,
                            double y) {
    // The object's own address is the layer key, so each platform owns exactly one layer.
    window_->compositor().capture(this, framebuffer, width, height, x, y);
    // The runtime compares this count against the last one it saw to know that a new picture needs
    // composing.
    window_->countPresent();
}

}  // namespace host::sdl
