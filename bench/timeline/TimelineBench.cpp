// 300 nested timeline movies (about 3,000 display objects) playing at 25 frames per second
// under a 60 fps loop: the interpreter's work per loop frame (the main juggler's advance, with
// every frame step of every movie that falls due) and the heap allocations per loop frame
// ("allocs"), which must be 0 once the movies loop. The counter "ms_per_frame" is the mean time
// of one loop frame (target: under 0.5 ms in a Release build).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "engine/animation/Juggler.h"
#include "engine/display/Sprite.h"
#include "engine/utils/memory/Memory.h"
#include "host/display/Sprite.h"
#include "host/filesystem/File.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/trace.h"
#include "support/HeadlessGame.h"
#include "lvl/LevelWriter.h"
#include "lvl/TimelineWriter.h"
#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;
using lvl::At;
using lvl::TimelineWriter;

constexpr int kParents = 30;
constexpr int kLeavesPerParent = 10;
constexpr int kImagesPerLeaf = 9;
constexpr int kLeafFrames = 10;

// A leaf: nine images placed in frame 1 and moved, scaled and faded in every frame, a label in
// the middle of the run. A parent: ten leaves, each moved in every frame.
lvl::LevelWriter pack() {
    TimelineWriter leaf;
    for (int i = 0; i < kImagesPerLeaf; ++i)
        leaf.place(static_cast<std::uint16_t>(40 + i), static_cast<std::uint16_t>(i), At(i * 4.0f, 0).withAlpha(200));
    leaf.showFrame();
    for (int f = 1; f < kLeafFrames; ++f) {
        for (int i = 0; i < kImagesPerLeaf; ++i)
            leaf.move(static_cast<std::uint16_t>(i), At(i * 4.0f + f, f * 0.5f).scale(1 + f * 0.01f, 1).withAlpha(
                                                         static_cast<std::uint8_t>(200 - f)));
        if (f == kLeafFrames / 2) leaf.label(1);
        leaf.showFrame();
    }
    leaf.end();
    TimelineWriter parent;
    for (int i = 0; i < kLeavesPerParent; ++i)
        parent.placeTimeline(2, static_cast<std::uint16_t>(i), At(i * 30.0f, 0));
    parent.showFrame();
    for (int f = 1; f < 2 * kLeafFrames; ++f) {
        for (int i = 0; i < kLeavesPerParent; ++i) parent.move(static_cast<std::uint16_t>(i), At(i * 30.0f, f * 2.0f));
        parent.showFrame();
    }
    parent.end();
    lvl::LevelWriter w;
    w.useLevel("Bench").stringPool({{1, "mid"}}).timelineData(lvl::TimelineBlock().object(1, parent.bytes()).object(2, leaf.bytes()));
    w.end();
    return w;
}

struct Fixture {
    Fixture() : heap(16u << 20) {
        host::setTraceSink([](const std::string&) {});
        host::Runtime::setCurrent(&runtime);
        root = km2bench::temporaryDirectory();
        host::filesystem::File::setApplicationDirectory(root);
        pack().save(root / "Data" / "Bench.lvl");
        core::Global::main = lang::make<host::display::Sprite>();
        core::Assets::resetForTests();
        core::Assets::addAssetFileToPreloadQue("Bench");
        bool done = false;
        core::Assets::instance().preloadFiles([&] { done = true; });
        for (int i = 0; i < 50 && !done; ++i) runtime.runFrame();
        if (!done) abort();
        engine::animation::Juggler::setEngineJuggler(&juggler);
        scene = lang::make<engine::display::Sprite>();
        for (int i = 0; i < kParents; ++i) scene->addChild(core::Assets::getTimelineObjectByID(1));
    }
    ~Fixture() {
        scene->removeChildren();
        scene = nullptr;
        juggler.purge();
        engine::animation::Juggler::setEngineJuggler(nullptr);
        display::TimelineMovie::resetPool();
        display::TimelineSprite::resetPool();
        core::Assets::resetForTests();
        core::Global::main = nullptr;
        host::Runtime::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        host::setTraceSink(nullptr);
    }
    int countObjects(engine::display::DisplayObjectContainer& c) {
        int n = 0;
        for (int i = 0; i < c.numChildren(); ++i) {
            ++n;
            if (auto* inner = dynamic_cast<engine::display::DisplayObjectContainer*>(c.getChildAt(i))) n += countObjects(*inner);
        }
        return n;
    }

    host::headless::HeadlessRuntime runtime;
    engine::utils::memory::Memory heap;
    std::filesystem::path root;
    engine::animation::Juggler juggler;
    lang::Ref<engine::display::Sprite> scene;
};

void BM_TimelineMoviesAt25FpsUnder60FpsLoop(benchmark::State& state) {
    Fixture fixture;
    // Past the first runs of every movie: the children of frame 1 are reused from now on.
    for (int i = 0; i < 240; ++i) fixture.juggler.advanceTime(1.0 / 60);
    const long before = AllocationCounter::count();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fixture.juggler.advanceTime(1.0 / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    AllocationCounter::report(state, before);
    state.counters["ms_per_frame"] = 1000.0 * seconds / static_cast<double>(state.iterations());
    state.counters["objects"] = fixture.countObjects(*fixture.scene);
}
BENCHMARK(BM_TimelineMoviesAt25FpsUnder60FpsLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
