#pragma once
// The whole game on the headless runtime, for the benchmarks that time what a player waits for:
// a runtime on the real clock (the loader's fades and time slices are timed by it), and the
// teardown that makes the next start a first start again.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Main.h"
#include "host/headless/HeadlessRuntime.h"

namespace engine::display {
class Stage;
}
namespace host::gl {
class GlDevice;
}

namespace km2bench {

class RealClockRuntime : public host::headless::HeadlessRuntime {
public:
    double now() const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A new empty folder "km2bench-XXXXXX" in the system's temporary folder for a benchmark's game
// data; aborts when none can be made.
std::filesystem::path temporaryDirectory();

// Disposes the engine of `main`, takes `main` off the runtime's stage and puts the statics of every
// layer back to their start values, as the test harness does between tests; the runtime is no
// longer current afterwards, and the trace goes to its default sink again.
void tearDownGame(lang::Ref<game::Main>& main, host::headless::HeadlessRuntime& runtime);

// The game on a level set as the executable starts it: the real scene classes, the packs
// "Univerzal" and "Logo" loaded and the logo scene started, a 1024 x 768 stage, a temporary storage
// folder, the trace silenced (KM2_BENCH_TRACE=1 shows it on stderr). The engine draws on the null device (the CPU side alone) or on GL
// over headless EGL, waiting for the GPU at the end of each frame. The clock is virtual (each
// frame 1/60 s, frame turns immediate) unless `realClock`, where frames are paced at 60 per second
// as a window paces them and the loader's fades and time slices run on real time.
class LevelSetGame {
public:
    enum class Device { Null, Gl };

    LevelSetGame(const std::filesystem::path& levelSet, Device device, bool realClock = false);
    ~LevelSetGame();
    LevelSetGame(const LevelSetGame&) = delete;
    LevelSetGame& operator=(const LevelSetGame&) = delete;

    // Whether the logo scene started (on GL: and a context was had); problem() says why not.
    bool started() const noexcept { return problem_.empty(); }
    const std::string& problem() const noexcept { return problem_; }

    // Switches to `scene` at the arrival position `arrival`, as a fade's end does (the running
    // scene and its level go, the new level loads, the scene starts), and runs frames until the
    // scene has started: false after 10 s of frames.
    bool enter(const std::string& scene, const std::string& arrival);
    // Runs frames until the scene has started; false after 10 s of frames.
    bool untilStarted(const std::string& scene);
    // One frame; run() for `seconds` of them (at least one).
    void frame();
    void run(double seconds);
    // The frames run since the game was made.
    std::int64_t framesRun() const noexcept { return framesRun_; }

    // The first line of the first uncaught error the game reported (the trace is silenced, so a
    // benchmark checks this: frames that throw are not the frames it means to time), or "".
    std::string firstError() const;

    host::headless::HeadlessRuntime& runtime() noexcept { return *runtime_; }
    game::Main& main() noexcept { return *main_; }

private:
    std::unique_ptr<host::headless::HeadlessRuntime> runtime_;
    lang::Ref<game::Main> main_;
    std::filesystem::path storage_;
    host::gl::GlDevice* gl_ = nullptr;
    bool realClock_ = false;
    std::chrono::steady_clock::time_point nextFrame_;
    std::int64_t framesRun_ = 0;
    std::string problem_;
};

// What a frame of the engine's stage draws, found by the walk the renderer makes (children without
// a visible area are skipped with their subtree): the display objects that draw themselves
// (images, quads, quad batches, meshes; containers draw nothing of their own), the quads among
// them (a quad batch counts its quads), and the area they cover in stages (each object's bounds on
// the stage, cut to the stage, added up: overlaps count as often as they are drawn).
struct DrawnObjects {
    std::int32_t objects = 0;
    std::int32_t quads = 0;
    double screens = 0;
};
DrawnObjects drawnObjects(engine::display::Stage& stage);

// What the process and the engine hold: resident memory, the engine heap's granted bytes, the base
// textures of the level registry and the GPU resources of the engine's context.
struct Footprint {
    std::int64_t residentKb = 0;
    std::int64_t heapBytes = 0;
    std::int64_t baseTextures = 0;
    std::int64_t gpuResources = 0;
};
Footprint footprint(game::Main& main);

}  // namespace km2bench
