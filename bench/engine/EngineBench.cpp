// Frame time of the engine (advance + render) with 500, 2,000 and 10,000 moving images on one
// texture, bouncing around a 1024 x 768 stage:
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
#include <random>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/animation/Juggler.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "host/geom/Rectangle.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessEngineScene.h"
#include "support/RawGlQuads.h"

namespace {

using bench::support::AllocationCounter;
using bench::support::FrameCost;
using bench::support::HeadlessEngineScene;
using bench::support::measure;
using lang::Ref;

constexpr int kWidth = HeadlessEngineScene::kWidth;
constexpr int kHeight = HeadlessEngineScene::kHeight;
constexpr double kSide = 32;  // image size in points
constexpr double kStep = HeadlessEngineScene::kStep;

// Position and velocity of one moving image; the same walk for the engine and the raw path.
struct Walker {
    double x, y, vx, vy;
    void step(double dt) {
        x += vx * dt;
        y += vy * dt;
        if (x < 0 || x > kWidth - kSide) vx = -vx;
        if (y < 0 || y > kHeight - kSide) vy = -vy;
    }
};

std::vector<Walker> makeWalkers(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> px(0, kWidth - kSide), py(0, kHeight - kSide), v(-200, 200);
    std::vector<Walker> walkers(static_cast<std::size_t>(n));
    for (Walker& w : walkers) w = {px(rng), py(rng), v(rng), v(rng)};
    return walkers;
}

std::map<int, FrameCost>& rawCosts() {
    static std::map<int, FrameCost> costs;
    return costs;
}

// --- engine ------------------------------------------------------------------------------------

// Moves every image each advanceTime, as a scene's animation would.
class Mover : public lang::Object, public engine::animation::IAnimatable {
public:
    void advanceTime(double time) override {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            walkers[i].step(time);
            images[i]->setX(walkers[i].x);
            images[i]->setY(walkers[i].y);
        }
    }
    std::vector<Walker> walkers;
    std::vector<Ref<engine::display::Image>> images;
};

struct EngineScene {
    HeadlessEngineScene headless;
    Ref<Mover> mover;

    bool init(bool withGl, int images) {
        if (!headless.init(withGl)) return false;
        Ref<host::display::BitmapData> bitmap = lang::make<host::display::BitmapData>(64, 64, true, 0xC0FF8040);
        Ref<engine::textures::Texture> atlas = engine::textures::Texture::fromBitmapData(bitmap, false);
        const host::geom::Rectangle region(0, 0, kSide, kSide);
        Ref<engine::textures::Texture> texture = engine::textures::Texture::fromTexture(atlas, &region);
        mover = lang::make<Mover>();
        mover->walkers = makeWalkers(images);
        engine::display::Sprite& root = headless.root();
        for (int i = 0; i < images; ++i) {
            Ref<engine::display::Image> image = lang::make<engine::display::Image>(texture);
            root.addChild(image);
            mover->images.push_back(image);
        }
        headless.engine().juggler()->add(mover);
        headless.engine().start();
        return true;
    }

    ~EngineScene() {
        headless.disposeEngine();
        mover = nullptr;
    }
};

void runEngine(benchmark::State& state, bool withGl) {
    const int images = static_cast<int>(state.range(0));
    EngineScene scene;
    if (!scene.init(withGl, images)) {
        state.SkipWithError("no context");
        return;
    }
    for (int i = 0; i < 10; ++i) scene.headless.frame();  // warm: programs, buffers, capacities
    const long allocationsBefore = AllocationCounter::count();
    const FrameCost cost = measure(state, [&] { scene.headless.frame(); });
    AllocationCounter::report(state, allocationsBefore);
    state.counters["images"] = images;
    state.counters["draws"] = scene.headless.engine().support().drawCount();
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
        walkers = makeWalkers(quads);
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
