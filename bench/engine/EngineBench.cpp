// Frame time of the engine (advance + render) with 500, 2,000 and 10,000 moving images on one
// texture, bouncing around a 1024 x 768 stage (support/PlainImages):
//   BM_EngineNull  on the NullDevice: the CPU side alone (tree update, batching, uploads and
//                  draw calls as far as the context goes);
//   BM_EngineGl    on the GL device over EGL (llvmpipe here), waiting for the GPU each frame;
//   BM_RawGl       the same quads moved the same way and drawn by the raw-GL baseline that the
//                  GPU benchmark uses too (one upload, one draw), run right before the engine row
//                  of the same size; the engine row reports ratio = engine wall time / raw wall
//                  time and cpuRatio, the same for main-thread CPU time.
// The engine runs on the headless runtime; each iteration is one nextFrame with a virtual
// 1/60 s step. The engine rows also count heap allocations per frame ("allocs"): it must stay 0.

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/HeadlessEngineScene.h"
#include "support/PlainImages.h"
#include "support/RawGlQuads.h"

namespace {

using bench::support::AllocationCounter;
using bench::support::FrameCost;
using bench::support::HeadlessEngineScene;
using bench::support::measure;
using bench::support::PlainImages;
using bench::support::Walker;

constexpr int kWidth = HeadlessEngineScene::kWidth;
constexpr int kHeight = HeadlessEngineScene::kHeight;
constexpr double kSide = Walker::kSide;
constexpr double kStep = HeadlessEngineScene::kStep;

std::map<int, FrameCost>& rawCosts() {
    static std::map<int, FrameCost> costs;
    return costs;
}

// --- engine ------------------------------------------------------------------------------------

void runEngine(benchmark::State& state, bool withGl) {
    const int images = static_cast<int>(state.range(0));
    PlainImages scene;
    if (!scene.init(withGl, images)) {
        state.SkipWithError("no context");
        return;
    }
    for (int i = 0; i < 10; ++i) scene.frame();  // warm: programs, buffers, capacities
    const long allocationsBefore = AllocationCounter::count();
    const FrameCost cost = measure(state, [&] { scene.frame(); });
    AllocationCounter::report(state, allocationsBefore);
    state.counters["images"] = images;
    state.counters["draws"] = scene.scene().engine().support().drawCount();
    if (withGl) {
        const auto found = rawCosts().find(images);
        if (found != rawCosts().end()) {
            state.counters["ratio"] = cost.wall / found->second.wall;
            state.counters["cpuRatio"] = cost.cpu / found->second.cpu;
        }
    }
}

void BM_EngineNull(benchmark::State& state) { runEngine(state, false); }
void BM_EngineGl(benchmark::State& state) { runEngine(state, true); }

// --- raw GL --------------------------------------------------------------------------------

// The quads of the engine rows, moved the same way, drawn by the raw-GL baseline in one draw.
struct RawScene {
    bench::support::RawGlQuads baseline;
    std::vector<double> vertices;  // the engine's layout: x, y, r, g, b, a, u, v
    std::vector<Walker> walkers;

    bool init(int quads) {
        if (!baseline.init(kWidth, kHeight, quads, {0xC0C06030u})) return false;
        walkers = bench::support::makeWalkers(quads);
        vertices.assign(static_cast<std::size_t>(quads) * 32, 1.0);
        for (int q = 0; q < quads; ++q) {
            const double us[4] = {0, 0.5, 0, 0.5}, vs[4] = {0, 0, 0.5, 0.5};
            for (int k = 0; k < 4; ++k) {
                double* p = &vertices[static_cast<std::size_t>(q * 4 + k) * 8];
                p[6] = us[k];
                p[7] = vs[k];
            }
        }
        return true;
    }

    void frame() {
        // Move and write the four corners; the baseline converts, uploads and draws.
        for (std::size_t q = 0; q < walkers.size(); ++q) {
            Walker& w = walkers[q];
            w.step(kStep);
            double* p = &vertices[q * 32];
            p[0] = w.x, p[1] = w.y;
            p[8] = w.x + kSide, p[9] = w.y;
            p[16] = w.x, p[17] = w.y + kSide;
            p[24] = w.x + kSide, p[25] = w.y + kSide;
        }
        baseline.frame(vertices.data(), static_cast<int>(walkers.size()), 1);
    }
};

void BM_RawGl(benchmark::State& state) {
    const int quads = static_cast<int>(state.range(0));
    RawScene scene;
    if (!scene.init(quads)) {
        state.SkipWithError("no EGL/OpenGL 3.3 context");
        return;
    }
    for (int i = 0; i < 10; ++i) scene.frame();
    rawCosts()[quads] = measure(state, [&] { scene.frame(); });
    state.counters["images"] = quads;
}

}  // namespace

BENCHMARK(BM_EngineNull)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Each raw row right before the engine row of the same size.
BENCHMARK(BM_RawGl)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGl)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGl)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGl)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGl)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGl)->Arg(10000)->Unit(benchmark::kMillisecond);
