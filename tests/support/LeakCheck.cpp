// The leak-check hook, once for every test binary above lang: it is compiled with each binary's
// main, since nothing calls it and a library member would never be linked. Processes that opened
// a GL context (a window through SDL, or headless EGL) skip the exit-time leak check: the
// software GL driver keeps worker threads and their memory until exit, and the leak checker hangs
// or crashes while stopping them. Every test runs in a process of its own, so the others keep the
// check.
#include "host/gl/EglPlatform.h"
#include "host/sdl/Window.h"

extern "C" int __lsan_is_turned_off() {
    return host::gl::EglPlatform::displayOpened() || host::sdl::Window::contextOpened() ? 1 : 0;
}
