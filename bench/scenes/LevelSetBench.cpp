// The real game on the synthetic level set (the build's levelset/), with the real scene classes:
//
//   BM_DrawnObjects/<scene>:<arrival>
//       every scene at every arrival the game leads to, entered as a fade's end enters it, 3 s of
//       frames past its opening fade, then 2 s of frames: the display objects a frame draws
//       ("objects", its most and its mean; "quads" counts a quad batch's quads; "screens" is the
//       area they cover, in stages), and the main-thread CPU time of a frame on the null device;
//       "frames" says how many of the 120 were the scene's (some leave on their own). The survey
//       that picks the scene below.
//   BM_BusiestSceneFrame/null, /gl
//       a frame of the busiest arrival of the survey (the row's label names it) against the limit:
//       a frame of as many plain images (support/PlainImages, one texture, all in one draw) as
//       that frame draws objects, on the same device. The busiest is chosen when the row runs,
//       from the survey's figures (the survey rows that a filter left out are surveyed then), by
//       what the device's frame costs: on the null device the most drawn objects (the CPU walks,
//       batches and moves each one), on GL the most drawn area (the pixels dominate). null:
//       main-thread CPU time, "cpu_ratio" = scene / plain; gl (EGL surfaceless, waiting for the
//       GPU each frame; skipped where there is no GL): wall time, "ratio" = scene / plain and
//       "cpu_ratio", and "ratio_same_area" against as many plain images that together cover as
//       much of the stage as the scene's objects ("screens"). Also the heap allocations per scene
//       frame ("allocs").
//   BM_LevelSwitch/null, /gl
//       between two real levels, "Les" and "Nora" in turn: the request (the running scene and its
//       level released), the other level loaded, its scene started and its first frame, on the
//       real clock with frames paced at 60 per second as a window paces them. "seconds" per
//       switch, "ratio_to_target" to the shell's 300 ms, "cpu_seconds" of the main thread in
//       that time and the frames it took.
//   BM_MemoryAfter50SceneSwitches
//       seven scenes entered in turn, 1 s of frames each: what the process and the engine hold
//       after switch 50 against after switch 1 (the same scene both times): resident memory, the
//       engine heap's granted bytes, the registry's base textures and the GPU resources of the
//       engine's context; each "*_ratio" should stay at 1.
//
// The frame rows run on the virtual clock (each frame 1/60 s of game time, turns immediate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessEngineScene.h"
#include "support/HeadlessGame.h"
#include "support/PlainImages.h"

namespace {

using bench::support::AllocationCounter;
using bench::support::FrameCost;
using bench::support::threadCpuSeconds;
using km2bench::LevelSetGame;

struct Arrival {
    const char* scene;
    const char* arrival;
};

// Every scene at every arrival position the game's exits store for it (the logo at the start).
const std::vector<Arrival> kArrivals = {
    {"Logo", ""},           {"Intro", "Logo"},           {"Poklop", "Intro"},      {"Poklop", "Snekoun"},
    {"Poklop", "Budoar"},   {"Snekoun", "Poklop"},       {"Sopouch", "Poklop"},    {"Kompotarna", "Sopouch"},
    {"Kompotarna", "Kanal"}, {"Kompotarna", "Strojovna"}, {"Kanalizace", "Lednicka"}, {"Kanalizace", "Strojovna"},
    {"Strojovna", "Kompotarna"}, {"Strojovna", "Kanalizace"}, {"Budoar", "Strojovna"}, {"Planina", "Poklop"},
    {"Les", "Planina"},     {"Les", "Nora"},             {"Nora", "Les"},          {"Majak", "Les"},
    {"Majak", "Tuleni"},    {"Majak", "TuleniBalon"},    {"Tuleni", "Majak"},      {"Konec", "Majak"},
};

constexpr double kPastOpening = 3.0;      // seconds of frames after a scene starts: past its fade in
constexpr std::int64_t kSurveyFrames = 120;  // frames of a survey row, after kPastOpening

LevelSetGame::Device deviceOf(const benchmark::State& state) {
    return state.range(0) ? LevelSetGame::Device::Gl : LevelSetGame::Device::Null;
}

engine::display::Stage& engineStage(LevelSetGame& game) { return *game.main().mEngine->stage(); }

// The survey shares one game: each row enters its scene from the one before. The other rows make
// their own game and end the survey's first (the game is one per process).
std::unique_ptr<LevelSetGame>& surveyGameSlot() {
    static std::unique_ptr<LevelSetGame> game;
    return game;
}
LevelSetGame& surveyGame() {
    if (!surveyGameSlot()) surveyGameSlot() = std::make_unique<LevelSetGame>(KM2_LEVELSET_DIR, LevelSetGame::Device::Null);
    return *surveyGameSlot();
}
void endSurvey() { surveyGameSlot().reset(); }

// What the survey found at one arrival, over the frames that were the scene's.
struct Survey {
    bool done = false;  // the row ran its frames without the game reporting an error
    std::int64_t most = 0, sum = 0, quads = 0, frames = 0;
    double cpu = 0, screens = 0;

    void add(const km2bench::DrawnObjects& drawn, double spent) {
        cpu += spent;
        most = std::max<std::int64_t>(most, drawn.objects);
        quads = std::max<std::int64_t>(quads, drawn.quads);
        screens = std::max(screens, drawn.screens);
        sum += drawn.objects;
        ++frames;
    }
};

// The survey's findings, one per arrival of kArrivals, kept for the choice of the busiest.
std::vector<Survey>& surveys() {
    static std::vector<Survey> found(kArrivals.size());
    return found;
}
Survey& surveyOf(const Arrival& at) { return surveys()[static_cast<std::size_t>(&at - kArrivals.data())]; }

bool inScene(const Arrival& at) {
    return core::Global::currentScene && core::Global::currentScene->className() == at.scene;
}

// Enters the arrival's scene and runs it past its opening; false when it did not start. The logo
// needs no entering when it is the scene the game started with.
bool enterPastOpening(LevelSetGame& game, const Arrival& at) {
    if (!(std::string(at.scene) == "Logo" && inScene(at)) && !game.enter(at.scene, at.arrival)) return false;
    game.run(kPastOpening);
    return true;
}

// Enters the arrival's scene in the survey's game, past its opening; "" or why not.
std::string startSurveyRow(const Arrival& at) {
    LevelSetGame& game = surveyGame();
    if (!game.started()) return game.problem();
    if (!enterPastOpening(game, at)) return std::string("the scene did not start: ") + at.scene;
    return {};
}

void BM_DrawnObjects(benchmark::State& state, const Arrival& at) {
    if (const std::string problem = startSurveyRow(at); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    LevelSetGame& game = surveyGame();
    Survey found;
    for (auto _ : state) {
        // Frames after the scene has left on its own (the intro, the sewer's first cut, the
        // ending) belong to the next scene and its loading: neither counted nor timed.
        const bool counted = inScene(at);
        const double cpu0 = threadCpuSeconds();
        game.frame();
        const double spent = threadCpuSeconds() - cpu0;
        state.PauseTiming();
        if (counted && inScene(at)) found.add(km2bench::drawnObjects(engineStage(game)), spent);
        state.ResumeTiming();
    }
    if (!game.firstError().empty()) {
        state.SkipWithError(("the game reported an error: " + game.firstError()).c_str());
        return;
    }
    found.done = true;
    surveyOf(at) = found;
    const double frames = static_cast<double>(found.frames);
    state.counters["objects"] = static_cast<double>(found.most);
    state.counters["objects_mean"] = found.frames ? static_cast<double>(found.sum) / frames : 0.0;
    state.counters["quads"] = static_cast<double>(found.quads);
    state.counters["screens"] = found.screens;
    state.counters["frames"] = frames;
    state.counters["cpu_ms_per_frame"] = found.frames ? found.cpu / frames * 1000 : 0.0;
    if (&at == &kArrivals.back()) endSurvey();
}

// The arrivals whose rows a filter left out, surveyed as their rows would (without the timing).
void surveyTheRest() {
    for (const Arrival& at : kArrivals) {
        if (surveyOf(at).done) continue;
        if (!startSurveyRow(at).empty()) continue;
        LevelSetGame& game = surveyGame();
        const std::size_t errors = game.runtime().reportedErrors().size();
        Survey found;
        for (std::int64_t i = 0; i < kSurveyFrames; ++i) {
            const bool counted = inScene(at);
            game.frame();
            if (counted && inScene(at)) found.add(km2bench::drawnObjects(engineStage(game)), 0);
        }
        found.done = game.runtime().reportedErrors().size() == errors;
        surveyOf(at) = found;
    }
    endSurvey();
}

// The busiest arrival of the survey for a device: the most drawn objects on the null device (its
// frame is the CPU's walk of the display tree, with the batching and the moving of each object),
// the most drawn area on GL (there the pixels are the cost; the other measure breaks a tie). Only
// arrivals whose scene was still running at the end of its row count: a scene that leaves within
// seconds has no frame to hold. Null when no row could be surveyed.
const Arrival* busiest(LevelSetGame::Device device) {
    static const bool surveyed = [] {
        surveyTheRest();
        return true;
    }();
    (void)surveyed;
    const bool byArea = device == LevelSetGame::Device::Gl;
    const auto key = [&](const Survey& s) {
        return byArea ? std::pair<double, double>(s.screens, static_cast<double>(s.most))
                      : std::pair<double, double>(static_cast<double>(s.most), s.screens);
    };
    const Arrival* best = nullptr;
    for (const Arrival& at : kArrivals) {
        const Survey& s = surveyOf(at);
        if (!s.done || s.frames != kSurveyFrames) continue;
        if (!best || key(s) > key(surveyOf(*best))) best = &at;
    }
    return best;
}

// Runs the benchmark loop over frames of the scene at `at` and returns their mean cost, with the
// heap allocations per frame as "allocs". Should the scene leave on its own during the loop, the
// clock stops, the scene is entered again at its arrival and run past its opening, and the clock
// goes on: every timed frame is one of the scene's. False (the row skipped) when it did not start.
bool measureScene(benchmark::State& state, LevelSetGame& game, const Arrival& at, FrameCost& cost) {
    const auto running = [&] { return inScene(at) && !core::Global::isLoadingScene; };
    FrameCost spent;
    long excludedAllocations = 0;
    const long before = AllocationCounter::count();
    auto clock = std::make_unique<bench::support::CostClock>();
    for (auto _ : state) {
        game.frame();
        if (running()) continue;
        const FrameCost part = clock->per(1);
        state.PauseTiming();
        const long pauseStart = AllocationCounter::count();
        if (!game.enter(at.scene, at.arrival)) {
            state.ResumeTiming();
            state.SkipWithError((std::string("the busiest scene did not start again: ") + at.scene).c_str());
            return false;
        }
        game.run(kPastOpening);
        excludedAllocations += AllocationCounter::count() - pauseStart;
        spent.wall += part.wall;
        spent.cpu += part.cpu;
        clock = std::make_unique<bench::support::CostClock>();
        state.ResumeTiming();
    }
    const FrameCost last = clock->per(1);
    AllocationCounter::report(state, before + excludedAllocations);
    const double n = static_cast<double>(state.iterations());
    cost = {(spent.wall + last.wall) / n, (spent.cpu + last.cpu) / n};
    return true;
}

void BM_BusiestSceneFrame(benchmark::State& state) {
    endSurvey();
    const Arrival* busiestArrival = busiest(deviceOf(state));
    if (!busiestArrival) {
        state.SkipWithError("the survey found no scene to measure");
        return;
    }
    const Arrival& at = *busiestArrival;
    state.SetLabel(std::string(at.scene) + ":" + at.arrival);
    const bool gl = deviceOf(state) == LevelSetGame::Device::Gl;
    FrameCost scene;
    km2bench::DrawnObjects drawn;
    {
        LevelSetGame game(KM2_LEVELSET_DIR, deviceOf(state));
        if (!game.started()) {
            state.SkipWithError(game.problem().c_str());
            return;
        }
        if (!enterPastOpening(game, at)) {
            state.SkipWithError((std::string("the busiest scene did not start: ") + at.scene).c_str());
            return;
        }
        drawn = km2bench::drawnObjects(engineStage(game));
        if (!measureScene(state, game, at, scene)) return;
        state.counters["draws"] = game.main().mEngine->support().drawCount();
        if (!game.firstError().empty()) {
            state.SkipWithError(("the game reported an error: " + game.firstError()).c_str());
            return;
        }
    }
    // The limit: as many plain images, as many frames, on the same device.
    bench::support::PlainImages plain;
    if (!plain.init(gl, drawn.objects)) {
        state.SkipWithError("no context for the plain images");
        return;
    }
    for (int i = 0; i < 10; ++i) plain.frame();
    const FrameCost limit = bench::support::measure(state.iterations(), [&] { plain.frame(); });
    state.counters["objects"] = drawn.objects;
    state.counters["quads"] = drawn.quads;
    state.counters["screens"] = drawn.screens;
    state.counters["plain_screens"] = km2bench::drawnObjects(*plain.scene().engine().stage()).screens;
    state.counters["cpu_ms_per_frame"] = scene.cpu * 1000;
    state.counters["plain_cpu_ms_per_frame"] = limit.cpu * 1000;
    state.counters["cpu_ratio"] = scene.cpu / limit.cpu;
    if (!gl) return;
    state.counters["ms_per_frame"] = scene.wall * 1000;
    state.counters["plain_ms_per_frame"] = limit.wall * 1000;
    state.counters["ratio"] = scene.wall / limit.wall;
    // On the GPU the pixels count too: the scene's art covers several times the area of the
    // small plain images. A second limit of as many images that together cover the scene's area.
    const int side = static_cast<int>(std::lround(std::sqrt(drawn.screens * bench::support::HeadlessEngineScene::kWidth *
                                                            bench::support::HeadlessEngineScene::kHeight /
                                                            std::max(1, drawn.objects))));
    bench::support::PlainImages sameArea;
    if (!sameArea.init(gl, drawn.objects, side)) {
        state.SkipWithError("no context for the plain images");
        return;
    }
    for (int i = 0; i < 10; ++i) sameArea.frame();
    const FrameCost areaLimit = bench::support::measure(state.iterations(), [&] { sameArea.frame(); });
    state.counters["same_area_side"] = side;
    state.counters["same_area_ms_per_frame"] = areaLimit.wall * 1000;
    state.counters["ratio_same_area"] = scene.wall / areaLimit.wall;
}

void BM_LevelSwitch(benchmark::State& state) {
    endSurvey();
    LevelSetGame game(KM2_LEVELSET_DIR, deviceOf(state), true);
    if (!game.started()) {
        state.SkipWithError(game.problem().c_str());
        return;
    }
    if (!game.enter("Les", "Planina")) {
        state.SkipWithError("Les did not start");
        return;
    }
    game.run(1.0);
    const Arrival next[] = {{"Nora", "Les"}, {"Les", "Nora"}};
    double seconds = 0, cpu = 0;
    std::int64_t frames = 0;
    int i = 0;
    for (auto _ : state) {
        const Arrival to = next[i++ % 2];
        const bench::support::CostClock clock;
        const std::int64_t framesBefore = game.framesRun();
        if (!game.enter(to.scene, to.arrival)) {
            state.SkipWithError((std::string("no switch to ") + to.scene).c_str());
            return;
        }
        game.frame();  // the new scene's first frame
        const FrameCost cost = clock.per(1);
        seconds += cost.wall;
        cpu += cost.cpu;
        frames += game.framesRun() - framesBefore;
        state.PauseTiming();
        game.run(0.5);
        state.ResumeTiming();
    }
    if (!game.firstError().empty()) {
        state.SkipWithError(("the game reported an error: " + game.firstError()).c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["seconds"] = seconds / n;
    state.counters["ratio_to_target"] = seconds / n / 0.3;
    state.counters["cpu_seconds"] = cpu / n;
    state.counters["frames"] = static_cast<double>(frames) / n;
}

void BM_MemoryAfter50SceneSwitches(benchmark::State& state) {
    endSurvey();
    // Seven scenes in turn: switch k enters kCycle[k % 7], so switches 1, 8 and 50 all enter the
    // second one; by switch 8 every level of the cycle has been loaded and released once.
    static const Arrival kCycle[] = {{"Poklop", "Snekoun"},  {"Sopouch", "Poklop"},    {"Kompotarna", "Sopouch"},
                                     {"Kanalizace", "Lednicka"}, {"Strojovna", "Kompotarna"}, {"Les", "Planina"},
                                     {"Nora", "Les"}};
    for (auto _ : state) {
        LevelSetGame game(KM2_LEVELSET_DIR, LevelSetGame::Device::Null);
        if (!game.started()) {
            state.SkipWithError(game.problem().c_str());
            return;
        }
        km2bench::Footprint first, cycle, last;
        for (int k = 0; k <= 50; ++k) {
            const Arrival at = kCycle[k % 7];
            if (!game.enter(at.scene, at.arrival)) {
                state.SkipWithError((std::string("the scene did not start: ") + at.scene).c_str());
                return;
            }
            game.run(1.0);
            if (k == 1) first = km2bench::footprint(game.main());
            if (k == 8) cycle = km2bench::footprint(game.main());
            if (k == 50) last = km2bench::footprint(game.main());
        }
        if (!game.firstError().empty()) {
            state.SkipWithError(("the game reported an error: " + game.firstError()).c_str());
            return;
        }
        auto ratio = [](std::int64_t after, std::int64_t before) {
            return before ? static_cast<double>(after) / static_cast<double>(before) : (after ? 1e9 : 1.0);
        };
        // After 50 against after 1: what the brief of the benchmark asks. The base textures and GPU
        // resources grow by design until every level was visited once: a level's image-file
        // textures (its small palette) stay for the run, only its ATF textures go with it.
        state.counters["rss_kb_after_1"] = static_cast<double>(first.residentKb);
        state.counters["rss_kb_after_8"] = static_cast<double>(cycle.residentKb);
        state.counters["rss_kb_after_50"] = static_cast<double>(last.residentKb);
        state.counters["rss_ratio"] = ratio(last.residentKb, first.residentKb);
        state.counters["heap_bytes_after_1"] = static_cast<double>(first.heapBytes);
        state.counters["heap_ratio"] = ratio(last.heapBytes, first.heapBytes);
        state.counters["textures_after_1"] = static_cast<double>(first.baseTextures);
        state.counters["textures_ratio"] = ratio(last.baseTextures, first.baseTextures);
        state.counters["gpu_resources_after_1"] = static_cast<double>(first.gpuResources);
        state.counters["gpu_resources_ratio"] = ratio(last.gpuResources, first.gpuResources);
        // After 50 against after 8: a leak shows as growth past the first round of the cycle.
        state.counters["rss_ratio_to_8"] = ratio(last.residentKb, cycle.residentKb);
        state.counters["heap_ratio_to_8"] = ratio(last.heapBytes, cycle.heapBytes);
        state.counters["textures_ratio_to_8"] = ratio(last.baseTextures, cycle.baseTextures);
        state.counters["gpu_resources_ratio_to_8"] = ratio(last.gpuResources, cycle.gpuResources);
    }
}

const bool registered = [] {
    for (const Arrival& at : kArrivals) {
        benchmark::RegisterBenchmark(("BM_DrawnObjects/" + std::string(at.scene) + ":" + at.arrival).c_str(),
                                     [&at](benchmark::State& state) { BM_DrawnObjects(state, at); })
            ->Iterations(120)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_BusiestSceneFrame)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSwitch)->ArgName("gl")->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryAfter50SceneSwitches)->Iterations(1)->Unit(benchmark::kSecond);
