/*
 * Creates headless OpenGL 3.3 core contexts on one process-wide EGL surfaceless display.
 * sharedDisplay sets up the display, the API binding and a preferred config once, on first use,
 * and keeps any failure as text that every later create returns. Each create then makes its own
 * context and makes it current, either without a surface or on a 1x1 pbuffer. The object owns that
 * context and surface until it is destroyed. available runs one trial create per process and
 * caches the outcome.
 */
#include "host/gl/EglPlatform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <mutex>

namespace host::gl {

namespace {

// This must run right after the failing EGL call, since eglGetError reports and then resets the
// thread's last error.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

// One display for the whole process: it is initialised once and never terminated, because
// contexts of a lost device and of its replacement may exist side by side.
struct SharedDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool hasConfig = false;
    std::string error;
};

// Set as soon as the platform-display entry point is found, before the display is obtained, so it
// stays true even when later setup steps fail.
bool gOpened = false;

const SharedDisplay& sharedDisplay() {
    static SharedDisplay shared;
    static std::once_flag once;
    // call_once makes concurrent first callers wait for a single initialisation; the result,
    // including any error, is never retried.
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            shared.error = "EGL has no eglGetPlatformDisplayEXT";
            return;
        }
        gOpened = true;
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            shared.error = "no EGL surfaceless display (Mesa's EGL_PLATFORM_SURFACELESS_MESA)";
            return;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            shared.error = eglErrorText("eglInitialize");
            return;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            shared.error = eglErrorText("eglBindAPI(EGL_OPENGL_API)");
            return;
        }
        // An 8-bit RGBA config that supports OpenGL and pbuffers, used for the context and the
        // pbuffer fallback; without a match, contexts get EGL_NO_CONFIG_KHR and only the
        // surfaceless path is tried.
        const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                  EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                  EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                  EGL_NONE};
        EGLint count = 0;
        if (eglChooseConfig(display, attribs, &shared.config, 1, &count) && count > 0) shared.hasConfig = true;
        // The display is stored last, so EGL_NO_DISPLAY in the shared state marks a failure at any
        // step above.
        shared.display = display;
    });
    return shared;
}

}  // namespace

bool EglPlatform::displayOpened() noexcept {
    return gOpened;
}

bool EglPlatform::available(std::string* error) {
    static const std::string probe = [] {
        std::string why;
        auto platform = create(&why);
        // The trial platform is destroyed as the lambda returns. An empty string means success,
        // and a failure without a reason gets a generic text so that it never reads as success.
        return platform ? std::string() : (why.empty() ? std::string("unknown EGL failure") : why);
    }();
    if (error) *error = probe;
    return probe.empty();
}

std::unique_ptr<EglPlatform> EglPlatform::create(std::string* error) {
    const SharedDisplay& shared = sharedDisplay();
    if (shared.display == EGL_NO_DISPLAY) {
        if (error) *error = shared.error;
        return nullptr;
    }
    // The bound client API is per thread in EGL, so it is bound again on whichever thread calls
    // create.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLConfig config = shared.hasConfig ? shared.config : EGL_NO_CONFIG_KHR;
    EGLContext context = eglCreateContext(shared.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        if (error) *error = eglErrorText("eglCreateContext (OpenGL 3.3 core)");
        return nullptr;
    }
    // Surfaceless when the driver allows it, else a tiny pbuffer to be current on.
    EGLSurface surface = EGL_NO_SURFACE;
    if (!eglMakeCurrent(shared.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (shared.hasConfig) {
            const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = eglCreatePbufferSurface(shared.display, shared.config, pbufferAttribs);
        }
        if (surface == EGL_NO_SURFACE || !eglMakeCurrent(shared.display, surface, surface, context)) {
            // The error text is taken before the cleanup calls, which would replace the EGL error
            // being reported.
            std::string why = eglErrorText("eglMakeCurrent");
            if (surface != EGL_NO_SURFACE) eglDestroySurface(shared.display, surface);
            eglDestroyContext(shared.display, context);
            if (error) *error = why;
            return nullptr;
        }
    }
    std::unique_ptr<EglPlatform> platform(new EglPlatform());
    platform->display_ = shared.display;
    platform->context_ = context;
    platform->surface_ = surface;
    return platform;
}

EglPlatform::~EglPlatform() {
    auto display = static_cast<EGLDisplay>(display_);
    auto context = static_cast<EGLContext>(context_);
    // The context is unbound only when it is current on the calling thread, and this happens
    // before its surface and context are destroyed.
    if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    eglDestroyContext(display, context);
}

void* EglPlatform::getProcAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void EglPlatform::makeCurrent() {
    auto context = static_cast<EGLContext>(context_);
    if (eglGetCurrentContext() == context) return;
    // A context that was given a pbuffer is bound to it again; otherwise no surface is used.
    auto surface = static_cast<EGLSurface>(surface_ ? surface_ : EGL_NO_SURFACE);
    eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface, context);
}

}  // namespace host::gl
