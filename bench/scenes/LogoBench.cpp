// The first frame a player sees: from the document object's creation to the first frame of the
// logo scene on the synthetic level set (the packs "Univerzal" and "Logo" loaded, the real logo
// scene built), with frames paced at 60 per second as a window paces them. Target: under 0.5 s;
// reported as seconds and as the ratio to the target (below 1 meets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "Kelpmoor2.h"
#include "Main.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameHooks.h"
#include "host/display/Stage.h"
#include "host/filesystem/File.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/trace.h"
#include "support/HeadlessGame.h"
#include "scenes/SceneTable.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_FirstFrameOfTheLogo(benchmark::State& state) {
    for (auto _ : state) {
        // Each start is a first start: the teardown below puts every static back, the trace sink too.
        host::setTraceSink([](const std::string&) {});
        km2bench::RealClockRuntime runtime;
        host::Runtime::setCurrent(&runtime);
        host::filesystem::File::setApplicationDirectory(KM2_LEVELSET_DIR);
        core::Global::installHooks();
        scenes::registerSceneClasses();
        const auto start = Clock::now();
        auto main = lang::make<game::Main>();
        runtime.stage().addChild(main);
        auto next = start;
        bool started = false;
        for (int i = 0; i < 600 && !started; ++i) {
            runtime.runFrame();
            started = static_cast<bool>(core::Global::currentScene);
            next += std::chrono::microseconds(16667);
            if (!started) std::this_thread::sleep_until(next);
        }
        if (!started) {
            state.SkipWithError("the logo scene did not start");
            break;
        }
        runtime.runFrame();  // the logo's first frame: the frame after the one that built it
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["seconds"] = seconds;
        state.counters["ratio_to_target"] = seconds / 0.5;

        km2bench::tearDownGame(main, runtime);
    }
    host::setTraceSink(nullptr);
}
BENCHMARK(BM_FirstFrameOfTheLogo)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
