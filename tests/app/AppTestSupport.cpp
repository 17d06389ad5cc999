// Processes of this binary that opened a GL context (a window through SDL, or headless EGL) skip
// the exit-time leak check: the software driver's worker threads live until exit and the leak
// checker hangs while stopping them. The others keep it.
#include "host/gl/EglPlatform.h"
#include "host/sdl/Window.h"

extern "C" int __lsan_is_turned_off() {
    return host::gl::EglPlatform::displayOpened() || host::sdl::Window::contextOpened() ? 1 : 0;
}
