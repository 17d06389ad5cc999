// Processes of the window test binary that opened a GL context (an SDL window, or headless EGL)
// skip the exit-time leak check: the software driver's worker threads and their memory live
// until exit. The others keep it.
#include "host/gl/EglPlatform.h"
#include "host/sdl/Window.h"

extern "C" int __lsan_is_turned_off() {
    return host::gl::EglPlatform::displayOpened() || host::sdl::Window::contextOpened() ? 1 : 0;
}
