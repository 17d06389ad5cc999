#pragma once
// The SDL window with its OpenGL 3.3 core context and the compositor that draws into it. Shared
// (std::shared_ptr) by the runtime and by every GPU device made on its context, so that the
// context outlives the last device that still has objects in it.
//
// The context is meant to be the only GL context of the process: devices on it and the
// compositor make it current through SDL.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace host::sdl {

class Compositor;

class Window {
public:
    // Opens a window of width x height points (full screen on the desktop's display mode when
    // `fullscreen`) with its context current; null with the reason in `error` when SDL video, the
    // window or a 3.3 core context cannot be had.
    static std::shared_ptr<Window> open(const std::string& title, int width, int height, bool fullscreen,
                                        std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const noexcept { return window_; }
    void makeCurrent();
    Compositor& compositor() const noexcept { return *compositor_; }
    // The size of the GL drawable in pixels, and of the window in points (mouse coordinates).
    void drawableSize(int& width, int& height) const;
    void windowSize(int& width, int& height) const;
    // Presents of GPU devices on this window so far.
    std::uint64_t presentCount() const noexcept { return presents_; }
    void countPresent() noexcept { ++presents_; }
    // Shows the composed back buffer.
    void swap();
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string driverName() const;
    // Whether this process has made a window GL context (its driver may keep threads and
    // memory until exit; test processes turn the exit-time leak check off then).
    static bool contextOpened() noexcept;

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Compositor> compositor_;
    std::uint64_t presents_ = 0;
    bool videoInitialised_ = false;
};

}  // namespace host::sdl
