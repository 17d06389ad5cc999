#pragma once
// What the GL device needs from whoever owns the OpenGL context: function addresses, making the
// context current, and showing a finished back buffer. EGL supplies a headless context here;
// a window back end supplies one for its window. The device renders every frame into its own
// framebuffer object either way, so the pixels do not depend on the supplier.

#include <GL/glcorearb.h>

#include <string>

namespace host::gl {

struct GlFunctions;

class GlPlatform {
public:
    GlPlatform() = default;
    GlPlatform(const GlPlatform&) = delete;
    GlPlatform& operator=(const GlPlatform&) = delete;
    virtual ~GlPlatform() = default;

    virtual void* getProcAddress(const char* name) = 0;
    virtual void makeCurrent() = 0;
    // Shows the back buffer held by `framebuffer` (width x height pixels, top row first, i.e. at
    // the framebuffer's y = 0) at (x, y) of the native stage. Headless platforms show nothing.
    virtual void present(const GlFunctions& gl, GLuint framebuffer, int width, int height, double x, double y) {
        (void)gl, (void)framebuffer, (void)width, (void)height, (void)x, (void)y;
    }
    // A short name of the supplier for driver information ("EGL surfaceless").
    virtual std::string name() const = 0;
};

}  // namespace host::gl
