// Frame time of 50 images, each drawn through a colour-matrix filter, against the same 50 images
// unfiltered, in one run. Each filtered image costs its own pass texture, a draw into it and a
// pass draw, where the unfiltered ones share one batch; the filtered row reports
// ratio = filtered wall time / unfiltered wall time (cpuRatio the same for main-thread CPU time)
// and the allocations per frame ("allocs").
//   BM_FilterFrame/<filtered>/<gl>: gl 0 runs on the NullDevice (the CPU side alone), gl 1 on the
//   GL device over EGL (llvmpipe here), waiting for the GPU each frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/trace.h"
#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;
using engine::core::Engine;
using lang::Ref;

constexpr int kImages = 50;
constexpr double kStep = 1.0 / 60.0;

struct FrameCost {
    double wall = 0;
    double cpu = 0;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Unfiltered cost per device (0 null, 1 GL), measured by the row before the filtered one.
std::map<int, FrameCost>& plainCosts() {
    static std::map<int, FrameCost> costs;
    return costs;
}

class Root : public engine::display::Sprite {};

struct FilterScene {
    std::unique_ptr<host::headless::HeadlessRuntime> runtime;
    Ref<Engine> engine;
    host::gl::GlDevice* gl = nullptr;

    bool init(bool withGl, bool filtered) {
        host::setTraceSink([](const std::string&) {});
        runtime = std::make_unique<host::headless::HeadlessRuntime>();
        host::Runtime::setCurrent(runtime.get());
        runtime->stage().setStageSize(1024, 768);
        host::display::Stage3D& stage3D = *runtime->stage().stage3Ds()[0];
        stage3D.setDeviceFactory(withGl ? host::gl::GlDevice::headlessFactory()
                                        : host::display::Stage3D::nullDeviceFactory());
        engine = lang::make<Engine>(Engine::RootClass::of<Root>("Root"), &runtime->stage(), nullptr, nullptr, "auto",
                                    lang::Value("baseline"));
        runtime->runCompletions();
        if (!engine->contextValid()) return false;
        if (withGl) gl = dynamic_cast<host::gl::GlDevice*>(engine->context()->device());

        Ref<host::display::BitmapData> bitmap = lang::make<host::display::BitmapData>(64, 64, true, 0xC0FF8040);
        Ref<engine::textures::Texture> texture = engine::textures::Texture::fromBitmapData(bitmap, false);
        auto* root = static_cast<engine::display::Sprite*>(engine->root());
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
            root->addChild(image);
        }
        engine->start();
        return true;
    }

    void frame() {
        runtime->advance(kStep * 1000);
        engine->nextFrame();
        if (gl) gl->gl().glFinish();
    }

    ~FilterScene() {
        if (engine) engine->dispose();
        engine = nullptr;
        engine::filters::ColorMatrixFilter::resetPool();
        engine::display::Image::resetPool();
        host::Runtime::setCurrent(nullptr);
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
    for (int i = 0; i < 10; ++i) scene.frame();  // warm: programs, pass textures, buffers

    const long allocationsBefore = AllocationCounter::count();
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuSeconds();
    for (auto _ : state) scene.frame();
    const double n = static_cast<double>(state.iterations());
    const FrameCost cost{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n,
                         (threadCpuSeconds() - cpu0) / n};
    AllocationCounter::report(state, allocationsBefore);
    state.counters["draws"] = scene.engine->support().drawCount();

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
