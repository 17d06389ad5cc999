// Frame time of 50 images, each drawn through a colour-matrix filter, against the same 50 images
// unfiltered, in one run. Each filtered image costs its own pass texture, a draw into it and a
// pass draw, where the unfiltered ones share one batch; the filtered row reports
// ratio = filtered wall time / unfiltered wall time (cpuRatio the same for main-thread CPU time)
// and the allocations per frame ("allocs").
//   BM_FilterFrame/<filtered>/<gl>: gl 0 runs on the NullDevice (the CPU side alone), gl 1 on the
//   GL device over EGL (llvmpipe here), waiting for the GPU each frame.

#include <benchmark/benchmark.h>

#include <map>

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessEngineScene.h"

namespace {

using bench::support::AllocationCounter;
using bench::support::FrameCost;
using bench::support::HeadlessEngineScene;
using bench::support::measure;
using lang::Ref;

constexpr int kImages = 50;

// Unfiltered cost per device (0 null, 1 GL), measured by the row before the filtered one.
std::map<int, FrameCost>& plainCosts() {
    static std::map<int, FrameCost> costs;
    return costs;
}

struct FilterScene {
    HeadlessEngineScene headless;

    bool init(bool withGl, bool filtered) {
        if (!headless.init(withGl)) return false;
        Ref<host::display::BitmapData> bitmap = lang::make<host::display::BitmapData>(64, 64, true, 0xC0FF8040);
        Ref<engine::textures::Texture> texture = engine::textures::Texture::fromBitmapData(bitmap, false);
        engine::display::Sprite& root = headless.root();
        for (int i = 0; i < kImages; ++i) {
            Ref<engine::display::Image> image = lang::make<engine::display::Image>(texture);
            image->setX((i % 10) * 100.0 + 10);
            image->setY((i / 10) * 140.0 + 20);
            image->setRotation(i * 0.1);
            if (filtered) {
                Ref<engine::filters::ColorMatrixFilter> filter = engine::filters::ColorMatrixFilter::fromPool();
                filter->adjustSaturation(-0.5).adjustBrightness(0.1);
                image->setFilter(filter);
            }
            root.addChild(image);
        }
        headless.engine().start();
        return true;
    }

    ~FilterScene() {
        headless.disposeEngine();
        engine::filters::ColorMatrixFilter::resetPool();
        engine::display::Image::resetPool();
    }
};

void BM_FilterFrame(benchmark::State& state) {
    const bool filtered = state.range(0) != 0;
    const int device = static_cast<int>(state.range(1));
    FilterScene scene;
    if (!scene.init(device == 1, filtered)) {
        state.SkipWithError("no context");
        return;
    }
    for (int i = 0; i < 10; ++i) scene.headless.frame();  // warm: programs, pass textures, buffers

    const long allocationsBefore = AllocationCounter::count();
    const FrameCost cost = measure(state, [&] { scene.headless.frame(); });
    AllocationCounter::report(state, allocationsBefore);
    state.counters["draws"] = scene.headless.engine().support().drawCount();

    if (!filtered) {
        plainCosts()[device] = cost;
    } else if (const auto found = plainCosts().find(device); found != plainCosts().end()) {
        state.counters["ratio"] = cost.wall / found->second.wall;
        state.counters["cpuRatio"] = cost.cpu / found->second.cpu;
    }
}

// Unfiltered before filtered on each device, so that the filtered row can report the ratio.
BENCHMARK(BM_FilterFrame)->ArgNames({"filtered", "gl"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

}  // namespace
