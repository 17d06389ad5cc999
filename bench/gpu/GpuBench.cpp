// Textured quads per frame through Context3D (the engine's quad-batch sequence) against the same
// quads through raw GL calls on a second context of the same driver. Each frame: clear, upload
// the vertex data (converted from the engine's doubles to floats in both paths), set state,
// draw, finish.
//
// Sizes: 2,000 and 10,000 quads, each in one draw and in 100 draws that switch between two
// textures (the per-draw overhead). Each Context3D row runs right after the raw row of the same
// size, and reports against it:
//   ratio     wall time per frame, Context3D / raw GL (includes the renderer's threads);
//   cpuRatio  main-thread CPU time per frame, Context3D / raw GL;
//   faults    page faults of the main thread per frame (memory the driver had to fault in).
// Both scenes are built before anything is measured, so neither runs on a heap the other left
// in a different state.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "com/gpu/utils/MiniAssembler.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Matrix3D.h"
#include "host/gl/GlDevice.h"
#include "support/RawGlQuads.h"

namespace {

using host::display3D::Context3D;
using host::gl::GlDevice;

constexpr int kSize = 512;
constexpr int kMaxQuads = 10000;

std::vector<double> makeQuads(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, kSize - 16);
    std::vector<double> v(static_cast<std::size_t>(n) * 32);
    for (int q = 0; q < n; ++q) {
        const double x = pos(rng), y = pos(rng);
        const double xs[4] = {x, x + 16, x, x + 16}, ys[4] = {y, y, y + 16, y + 16};
        const double us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            double* p = &v[static_cast<std::size_t>(q * 4 + k) * 8];
            p[0] = xs[k], p[1] = ys[k], p[2] = 1, p[3] = 1, p[4] = 1, p[5] = 1, p[6] = us[k], p[7] = vs[k];
        }
    }
    return v;
}

std::vector<std::uint32_t> makeIndices(int n) {
    std::vector<std::uint32_t> idx;
    idx.reserve(static_cast<std::size_t>(n) * 6);
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(n); ++q) {
        for (std::uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) idx.push_back(4 * q + k);
    }
    return idx;
}

std::vector<std::uint8_t> agal(const char* mode, const char* text) {
    com::gpu::utils::MiniAssembler assembler;
    return assembler.assemble(mode, text)->bytes();
}

host::geom::Matrix3D ortho() {
    host::geom::Matrix3D m;
    m.rawData = {2.0 / kSize, 0, 0, 0, 0, -2.0 / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    return m;
}

struct FrameCost {
    double wall = 0;    // seconds per frame
    double cpu = 0;     // main-thread CPU seconds per frame
    double faults = 0;  // main-thread page faults per frame
};

std::map<std::string, FrameCost>& rawCosts() {
    static std::map<std::string, FrameCost> costs;
    return costs;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double threadFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

// Runs `frame` for the benchmark's iterations and returns the cost of one frame.
template <typename Frame>
FrameCost measure(benchmark::State& state, Frame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuSeconds(), faults0 = threadFaults();
    for (auto _ : state) frame();
    const double n = static_cast<double>(state.iterations());
    FrameCost c;
    c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    c.cpu = (threadCpuSeconds() - cpu0) / n;
    c.faults = (threadFaults() - faults0) / n;
    return c;
}

// --- Context3D path -----------------------------------------------------------------------

struct LayerScene {
    lang::Ref<Context3D> ctx;
    GlDevice* device = nullptr;
    lang::Ref<host::display3D::Program3D> program;
    lang::Ref<host::display3D::VertexBuffer3D> vb;
    lang::Ref<host::display3D::IndexBuffer3D> ib;
    lang::Ref<host::display3D::Texture> textures[2];

    bool init() {
        std::string why;
        auto dev = GlDevice::createHeadless(&why);
        if (!dev) return false;
        device = dev.get();
        ctx = lang::make<Context3D>(std::move(dev), "baseline");
        ctx->configureBackBuffer(kSize, kSize, 0, false);
        program = ctx->createProgram();
        program->upload(agal("vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n"),
                        agal("fragment", "tex ft1,  v1, fs0 <2d,clamp,linear,mipnone> \nmul  oc, ft1,  v0       \n"));
        vb = ctx->createVertexBuffer(kMaxQuads * 4, 8, "dynamicDraw");
        ib = ctx->createIndexBuffer(kMaxQuads * 6);
        ib->uploadFromVector(makeIndices(kMaxQuads), 0, kMaxQuads * 6);
        for (int t = 0; t < 2; ++t) {
            textures[t] = ctx->createTexture(64, 64, "bgra", false);
            textures[t]->uploadFromBitmapData(host::display::BitmapData(64, 64, true, t ? 0xC0FF8040 : 0xFF40A0FF));
        }
        return true;
    }

    void frame(const std::vector<double>& data, int quads, int draws) {
        // As the engine's frame: no depth test, no culling.
        ctx->setDepthTest(false, "always");
        ctx->setCulling("none");
        ctx->clear(0, 0, 0, 1);
        vb->uploadFromVector(data, 0, quads * 4);
        static const double alpha[4] = {1, 1, 1, 1};
        static const host::geom::Matrix3D mvp = ortho();
        const int perDraw = quads / draws;
        for (int d = 0; d < draws; ++d) {
            ctx->setBlendFactors("one", "oneMinusSourceAlpha");
            ctx->setProgram(program);
            ctx->setProgramConstantsFromVector("vertex", 0, alpha);
            ctx->setProgramConstantsFromMatrix("vertex", 1, mvp, true);
            ctx->setVertexBufferAt(0, vb, 0, "float2");
            ctx->setVertexBufferAt(1, vb, 2, "float4");
            ctx->setTextureAt(0, textures[d & 1]);
            ctx->setVertexBufferAt(2, vb, 6, "float2");
            ctx->drawTriangles(ib, d * perDraw * 6, perDraw * 2);
            ctx->setTextureAt(0, nullptr);
            ctx->setVertexBufferAt(2, nullptr);
            ctx->setVertexBufferAt(1, nullptr);
            ctx->setVertexBufferAt(0, nullptr);
        }
        ctx->present();
        device->gl().glFinish();
    }
};

// --- raw GL path -----------------------------------------------------------------------------

struct RawScene {
    bench::support::RawGlQuads baseline;

    bool init() { return baseline.init(kSize, kSize, kMaxQuads, {0xFF40A0FFu, 0xC0C06030u}); }
    void frame(const std::vector<double>& data, int quads, int draws) { baseline.frame(data.data(), quads, draws); }
};

struct Scenes {
    LayerScene* layer = nullptr;
    RawScene* raw = nullptr;
};

const Scenes& scenes() {
    static const Scenes built = [] {
        Scenes s;
        s.raw = new RawScene();
        if (!s.raw->init()) s.raw = nullptr;
        s.layer = new LayerScene();
        if (!s.layer->init()) s.layer = nullptr;
        return s;
    }();
    return built;
}

std::string sizeKey(benchmark::State& state) {
    return std::to_string(state.range(0)) + "/" + std::to_string(state.range(1));
}

void BM_RawGl(benchmark::State& state) {
    RawScene* s = scenes().raw;
    if (!s || !scenes().layer) {
        state.SkipWithError("no EGL/OpenGL 3.3 context");
        return;
    }
    s->baseline.makeCurrent();
    const int quads = static_cast<int>(state.range(0)), draws = static_cast<int>(state.range(1));
    const auto data = makeQuads(quads);
    const FrameCost cost = measure(state, [&] { s->frame(data, quads, draws); });
    rawCosts()[sizeKey(state)] = cost;
    state.counters["quads"] = quads;
    state.counters["faults"] = cost.faults;
}

void BM_Context3D(benchmark::State& state) {
    LayerScene* s = scenes().layer;
    if (!s || !scenes().raw) {
        state.SkipWithError("no EGL/OpenGL 3.3 context");
        return;
    }
    s->device->makeCurrent();
    const int quads = static_cast<int>(state.range(0)), draws = static_cast<int>(state.range(1));
    const auto data = makeQuads(quads);
    const FrameCost cost = measure(state, [&] { s->frame(data, quads, draws); });
    state.counters["quads"] = quads;
    state.counters["faults"] = cost.faults;
    const auto found = rawCosts().find(sizeKey(state));
    if (found != rawCosts().end()) {
        state.counters["ratio"] = cost.wall / found->second.wall;
        state.counters["cpuRatio"] = cost.cpu / found->second.cpu;
    }
}

// Raw and Context3D rows of one size run back to back, so load on the machine drifts less
// between the two sides of a ratio.
const bool registered = [] {
    for (const auto& [quads, draws] : {std::pair{2000, 1}, {2000, 100}, {10000, 1}, {10000, 100}}) {
        benchmark::RegisterBenchmark("BM_RawGl", BM_RawGl)
            ->Args({quads, draws})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_Context3D", BM_Context3D)
            ->Args({quads, draws})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
