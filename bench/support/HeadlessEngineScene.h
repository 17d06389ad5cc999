#pragma once
// The headless engine the engine-level benchmarks draw with: a headless runtime with a 1024 x 768
// stage, the engine on its first Stage3D with either the NullDevice (the CPU side alone) or the
// GL device over EGL, one frame per call with a virtual 1/60 s step (waiting for the GPU on GL),
// and the frame-cost measurement the rows report ratios from.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "lang/Object.h"

namespace host::gl {
class GlDevice;
}
namespace host::headless {
class HeadlessRuntime;
}

namespace bench::support {

class HeadlessEngineScene {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr double kStep = 1.0 / 60.0;

    HeadlessEngineScene();
    ~HeadlessEngineScene();
    HeadlessEngineScene(const HeadlessEngineScene&) = delete;
    HeadlessEngineScene& operator=(const HeadlessEngineScene&) = delete;

    // Silences the trace (no start-up lines between the rows), makes the runtime current and
    // creates the engine. False when it got no valid context.
    bool init(bool withGl);
    // The engine's root sprite, to add the scene's display objects to.
    engine::display::Sprite& root() const;
    engine::core::Engine& engine() const { return *mEngine; }
    // One frame: the runtime's clock by one step, the engine's next frame, and glFinish on GL.
    void frame();
    // Disposes the engine; the destructor does so too, then clears the current runtime.
    void disposeEngine();

private:
    std::unique_ptr<host::headless::HeadlessRuntime> mRuntime;
    lang::Ref<engine::core::Engine> mEngine;
    host::gl::GlDevice* mGl = nullptr;
};

// Mean wall time and main-thread CPU time of one frame.
struct FrameCost {
    double wall = 0;
    double cpu = 0;
};

double threadCpuSeconds();

// Wall and main-thread CPU time since it was made, per run.
class CostClock {
public:
    CostClock() : start_(std::chrono::steady_clock::now()), cpu0_(threadCpuSeconds()) {}
    FrameCost per(std::int64_t runs) const {
        const double n = static_cast<double>(runs);
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() / n,
                (threadCpuSeconds() - cpu0_) / n};
    }

private:
    std::chrono::steady_clock::time_point start_;
    double cpu0_;
};

// Runs the benchmark loop over `frame` and returns its mean cost per iteration.
template <typename Frame>
FrameCost measure(benchmark::State& state, Frame&& frame) {
    const CostClock clock;
    for (auto _ : state) frame();
    return clock.per(state.iterations());
}

// Runs `frame` `runs` times outside the benchmark loop (a limit measured over as many frames as
// the loop ran) and returns its mean cost per run.
template <typename Frame>
FrameCost measure(std::int64_t runs, Frame&& frame) {
    const CostClock clock;
    for (std::int64_t i = 0; i < runs; ++i) frame();
    return clock.per(runs);
}

}  // namespace bench::support
