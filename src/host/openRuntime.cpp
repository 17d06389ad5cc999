/*
 * Tries an SDL window first unless headless is asked for, and falls back to the headless runtime,
 * recording each fallback as a notice.
 */
#include "host/openRuntime.h"

#include "host/headless/HeadlessRuntime.h"
#include "host/sdl/SdlRuntime.h"

namespace host {

std::unique_ptr<Runtime> openRuntime(const Runtime::Options& options, std::vector<std::string>& notices) {
    if (!options.headless) {
        std::string why;
        if (auto window = sdl::SdlRuntime::create(options, &why)) return window;
        notices.push_back("cannot open a window (" + why + "); running headless");
    }
    std::string gpuProblem;
    auto runtime = headless::HeadlessRuntime::create(options, &gpuProblem);
    // A non-empty problem still returns the headless runtime; only the notice reports the missing
    // GPU.
    if (!gpuProblem.empty()) notices.push_back("no headless OpenGL (" + gpuProblem + "); the GPU frame stays empty");
    return runtime;
}

}  // namespace host
