// The game shell's two waits that a player sees, on small generated levels, with frames paced at
// 60 per second as a window paces them: from the document object's creation to the first frame
// of the first scene (target: under 0.5 s), and a scene switch from the request to the new
// scene's first frame (target: under 300 ms). Each reports its time and its ratio to the target
// (below 1 meets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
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
#include "lvl/LevelWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

void writeLevel(const std::filesystem::path& data, const std::string& level) {
    for (const std::string& pack : {"rgba/" + level + "_A", "rgba/" + level + "_B", level + "_A", level + "_B"}) {
        lvl::LevelWriter().useLevel(level).end().save(data / (pack + ".lvl"));
    }
}

struct Game {
    Game() {
        host::setTraceSink([](const std::string&) {});
        root = km2bench::temporaryDirectory();
        for (const char* level : {"Univerzal", "Logo", "Intro", "Poklop"}) writeLevel(root / "Data", level);
        host::filesystem::File::setApplicationDirectory(root);
        host::Runtime::setCurrent(&runtime);
        core::Global::installHooks();
    }
    ~Game() {
        km2bench::tearDownGame(main, runtime);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        host::setTraceSink(nullptr);
    }
    // Frames at 60 per second until `done`; false after 10 s.
    template <class F>
    bool runUntil(F done) {
        auto next = Clock::now();
        for (int i = 0; i < 600; ++i) {
            if (done()) return true;
            runtime.runFrame();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        return done();
    }

    std::filesystem::path root;
    km2bench::RealClockRuntime runtime;
    lang::Ref<game::Main> main;
};

void report(benchmark::State& state, double seconds, double target) {
    state.counters["seconds"] = seconds;
    state.counters["ratio_to_target"] = seconds / target;
}

void BM_StartUpToFirstScene(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        const auto start = Clock::now();
        game.main = lang::make<game::Main>();
        game.runtime.stage().addChild(game.main);
        // The first scene's first frame is the frame after the one that built it.
        if (!game.runUntil([] { return static_cast<bool>(core::Global::currentScene); })) {
            state.SkipWithError("no first scene");
            return;
        }
        game.runtime.runFrame();
        report(state, std::chrono::duration<double>(Clock::now() - start).count(), 0.5);
    }
}
BENCHMARK(BM_StartUpToFirstScene)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SceneSwitch(benchmark::State& state) {
    Game game;
    game.main = lang::make<game::Main>();
    game.runtime.stage().addChild(game.main);
    if (!game.runUntil([] { return static_cast<bool>(core::Global::currentScene); })) {
        state.SkipWithError("no first scene");
        return;
    }
    const char* next[] = {"Intro", "Poklop"};
    int i = 0;
    for (auto _ : state) {
        const std::string level = next[i++ % 2];
        const auto start = Clock::now();
        core::Global::instance().loadScene(level);
        if (!game.runUntil([&] { return core::Global::currentScene && core::Global::currentLevel == level; })) {
            state.SkipWithError("no switch");
            return;
        }
        game.runtime.runFrame();
        report(state, std::chrono::duration<double>(Clock::now() - start).count(), 0.3);
    }
}
BENCHMARK(BM_SceneSwitch)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
