/*
 * Opens an SDL window with an OpenGL 3.3 core context and a compositor, and tears them down in
 * reverse order. open() starts SDL video, sets the context attributes, creates the window and
 * context, checks the version the driver actually gave, turns off waiting for the display on swap,
 * and then builds the compositor using SDL's GL loader. On any failure open() returns through
 * fail(), which drops the partly built Window; its destructor then releases only what was set up
 * so far.
 */
#include "host/sdl/Window.h"

#include <SDL.h>
#include <GL/glcorearb.h>

#include "host/sdl/Compositor.h"
#include "lang/Error.h"

namespace host::sdl {

namespace {

// Passed to the Compositor as its GL function loader, so names resolve through SDL.
void* procAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// Process-wide and never cleared, not even when the window is destroyed; contextOpened() reads it.
bool gContextOpened = false;

}  // namespace

std::shared_ptr<Window> Window::open(const std::string& title, int width, int height, bool fullscreen,
                                     std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    // Made before SDL starts so that every early return destroys it, and the destructor undoes
    // only the steps whose members were set: videoInitialised_, window_, context_, compositor_.
    std::shared_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("SDL video cannot start: ") + SDL_GetError());
    }
    w->videoInitialised_ = true;
    gContextOpened = true;  // the GL driver may be loaded from here on, whether a context comes or not
    // These attributes must be set before SDL_CreateWindow, because they choose the window's pixel
    // format and the context SDL_GL_CreateContext makes; the reset clears any values set earlier
    // in the process.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // The device renders into framebuffer objects of its own; the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) return fail(std::string("SDL cannot open a window: ") + SDL_GetError());
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("no OpenGL 3.3 core context for the window: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) {
        return fail(std::string("the window's OpenGL context cannot be made current: ") + SDL_GetError());
    }
    // A context can come back older than requested, so the version is read from the driver; if
    // glGetIntegerv cannot be resolved, major and minor stay 0 and the check below fails.
    auto getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(SDL_GL_GetProcAddress("glGetIntegerv"));
    GLint major = 0, minor = 0;
    if (getIntegerv) {
        getIntegerv(GL_MAJOR_VERSION, &major);
        getIntegerv(GL_MINOR_VERSION, &minor);
    }
    if (major < 3 || (major == 3 && minor < 3)) {
        return fail("the window's OpenGL context is " + std::to_string(major) + "." + std::to_string(minor) +
                    "; 3.3 is required");
    }
    // The runtime paces frames itself; waiting for the display's refresh would only add to it.
    SDL_GL_SetSwapInterval(0);
    try {
        w->compositor_ = std::make_unique<Compositor>(&procAddress);
    } catch (const lang::Error& e) {
        return fail(e.message());
    }
    return w;
}

// Releases in the reverse order of open(); the compositor holds GL objects, so the context is made
// current before it is destroyed.
Window::~Window() {
    if (compositor_) {
        makeCurrent();
        compositor_.reset();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Skips the SDL call when this context and window are already current.
void Window::makeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_) {
        SDL_GL_MakeCurrent(window_, context_);
    }
}

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::windowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

bool Window::contextOpened() noexcept {
    return gContextOpened;
}

std::string Window::driverName() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace host::sdl
