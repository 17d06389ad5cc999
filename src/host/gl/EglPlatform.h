#pragma once
// A headless OpenGL 3.3 core context from EGL on Mesa's surfaceless platform: no window, no
// display server. Rendering goes into framebuffer objects; nothing is shown.

#include <memory>
#include <string>

#include "host/gl/GlPlatform.h"

namespace host::gl {

class EglPlatform final : public GlPlatform {
public:
    // A new context, or null with the reason in `error` when EGL, the surfaceless platform or a
    // 3.3 core context is not available.
    static std::unique_ptr<EglPlatform> create(std::string* error = nullptr);
    // Whether create() can succeed here (the answer is computed once per process).
    static bool available(std::string* error = nullptr);
    // Whether this process has opened the EGL display (the driver's threads then live until
    // exit; leak checkers that stop threads at exit cannot run beside them).
    static bool displayOpened() noexcept;

    ~EglPlatform() override;

    void* getProcAddress(const char* name) override;
    void makeCurrent() override;
    std::string name() const override { return "EGL surfaceless"; }

private:
    EglPlatform() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
};

}  // namespace host::gl
