// What keeping the presented picture costs a headless frame, on the GL device over EGL (llvmpipe
// here). Each frame: clear, 2,000 textured quads in 10 draws, present, the clear that follows a
// present in the engine, and glFinish, so every row pays for its GPU work in its own frame.
//   BM_FrameNotKept    presents are not kept (the frame disarmed): the frame alone;
//   BM_FrameKept       presents are kept on the GPU and never read, as headless runs now do;
//   BM_FrameReadEach   the kept picture is read back after every frame, as headless runs did
//                      before the read-back waited for somebody to ask.
// The kept row reports ratio = kept / read-each frame time, and overhead = kept / not-kept.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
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
#include "host/gl/GlFunctions.h"
#include "host/headless/CapturedFrame.h"
#include "host/headless/CapturingGlPlatform.h"

namespace {

using host::display3D::Context3D;
using host::headless::CapturedFrame;

// kWidth and kHeight size both the back buffer and the projection in init, so they must change
// together; quad corners are drawn from [0, kWidth - 32] by [0, kHeight - 32], so every 32-pixel
// quad stays inside the stage.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 2000;
// Each draw covers kQuads / kDraws = 200 quads, 400 triangles from 1,200 indices; the division is
// integer, so only a kDraws that divides kQuads draws every quad.
constexpr int kDraws = 10;

// Assembles one AGAL shader stage with MiniAssembler and returns its bytecode; mode names the
// stage, "vertex" or "fragment".
std::vector<std::uint8_t> agal(const char* mode, const char* text) {
    com::gpu::utils::MiniAssembler assembler;
    return assembler.assemble(mode, text)->bytes();
}

// Holds one Context3D on the capturing headless platform; the same CapturedFrame handed to that
// platform's factory stays reachable here, so the rows switch its armed flag, read its pixels and
// count its read-backs through it.
struct Scene {
    std::shared_ptr<CapturedFrame> frame = std::make_shared<CapturedFrame>();
    host::gl::GlDevice* device = nullptr;
    lang::Ref<Context3D> ctx;
    lang::Ref<host::display3D::Program3D> program;
    lang::Ref<host::display3D::VertexBuffer3D> vb;
    lang::Ref<host::display3D::IndexBuffer3D> ib;
    lang::Ref<host::display3D::Texture> texture;
    std::vector<double> vertices;
    host::geom::Matrix3D mvp;

    bool init(std::string* why) {
        auto made = host::headless::CapturingGlPlatform::headlessFactory(frame)(why);
        if (!made) return false;
        // The device pointer is taken before ownership moves into the Context3D, so draw can still
        // reach glFinish through it.
        device = static_cast<host::gl::GlDevice*>(made.get());
        ctx = lang::make<Context3D>(std::move(made), "baseline");
        ctx->configureBackBuffer(kWidth, kHeight, 0, false);
        program = ctx->createProgram();
        program->upload(agal("vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n"),
                        agal("fragment", "tex ft1,  v1, fs0 <2d,clamp,linear,mipnone> \nmul  oc, ft1,  v0       \n"));
        // Each vertex is 8 values: x, y at offset 0, colour RGBA at offset 2, u, v at offset 6,
        // the offsets draw binds; the data is uploaded once here, so the frames only set state and
        // draw.
        vb = ctx->createVertexBuffer(kQuads * 4, 8, "staticDraw");
        ib = ctx->createIndexBuffer(kQuads * 6);
        std::vector<std::uint32_t> indices;
        for (std::uint32_t q = 0; q < kQuads; ++q) {
            // Two triangles per quad over its corners 0 top-left, 1 top-right, 2 bottom-left, 3
            // bottom-right; quad 1, for example, gives 4, 5, 6, 5, 7, 6.
            for (std::uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) indices.push_back(4 * q + k);
        }
        ib->uploadFromVector(indices, 0, kQuads * 6);
        // A fixed seed puts the quads in the same places on every run, so rows and runs compare
        // the same picture.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> px(0, kWidth - 32), py(0, kHeight - 32);
        for (int q = 0; q < kQuads; ++q) {
            const double x = px(rng), y = py(rng);
            const double xs[4] = {x, x + 32, x, x + 32}, ys[4] = {y, y, y + 32, y + 32};
            const double us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) vertices.insert(vertices.end(), {xs[k], ys[k], 1, 1, 1, 1, us[k], vs[k]});
        }
        vb->uploadFromVector(vertices, 0, kQuads * 4);
        texture = ctx->createTexture(64, 64, "bgra", false);
        texture->uploadFromBitmapData(host::display::BitmapData(64, 64, true, 0xC0FF8040));
        // Maps stage pixels to clip space, flipping y: x = 0 gives -1 and x = 1024 gives 1; y = 0
        // gives 1 and y = 768 gives -1.
        mvp.rawData = {2.0 / kWidth, 0, 0, 0, 0, -2.0 / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        return true;
    }

    void draw() {
        static const double alpha[4] = {1, 1, 1, 1};
        ctx->setDepthTest(false, "always");
        ctx->setCulling("none");
        ctx->clear(0.2, 0.3, 0.4, 1);
        ctx->setBlendFactors("one", "oneMinusSourceAlpha");
        ctx->setProgram(program);
        ctx->setProgramConstantsFromVector("vertex", 0, alpha);
        ctx->setProgramConstantsFromMatrix("vertex", 1, mvp, true);
        ctx->setVertexBufferAt(0, vb, 0, "float2");
        ctx->setVertexBufferAt(1, vb, 2, "float4");
        ctx->setVertexBufferAt(2, vb, 6, "float2");
        ctx->setTextureAt(0, texture);
        // Draw d starts at index d * 1,200 and draws 400 triangles, so the 10 draws together cover
        // all 2,000 quads once.
        for (int d = 0; d < kDraws; ++d) ctx->drawTriangles(ib, d * (kQuads / kDraws) * 6, (kQuads / kDraws) * 2);
        ctx->present();
        ctx->clear(0, 0, 0, 1);
        device->gl().glFinish();
    }
};

// Built on first use and shared by all three rows; null when no device could be made, and each row
// then skips.
Scene* scene() {
    static Scene* built = [] {
        auto* s = new Scene();
        std::string why;
        if (!s->init(&why)) {
            delete s;
            return static_cast<Scene*>(nullptr);
        }
        return s;
    }();
    return built;
}

// Filled by the not-kept and read-each rows; they stay 0 when those rows were skipped or filtered
// out, and BM_FrameKept then leaves out its ratio and overhead.
double gNotKept = 0.0;
double gReadEach = 0.0;

// Wall time of the whole loop divided by its iterations.
template <typename Frame>
double secondsPerFrame(benchmark::State& state, Frame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

void BM_FrameNotKept(benchmark::State& state) {
    Scene* s = scene();
    if (!s) return state.SkipWithError("no EGL/OpenGL 3.3 context");
    // Presents are not kept only while this row runs; armed is set back afterwards so the later
    // rows keep them.
    s->frame->armed = false;
    gNotKept = secondsPerFrame(state, [s] { s->draw(); });
    s->frame->armed = true;
}
BENCHMARK(BM_FrameNotKept)->Unit(benchmark::kMillisecond);

void BM_FrameReadEach(benchmark::State& state) {
    Scene* s = scene();
    if (!s) return state.SkipWithError("no EGL/OpenGL 3.3 context");
    gReadEach = secondsPerFrame(state, [s] {
        s->draw();
        // Asking for the pixels makes the kept picture be read back in every frame, inside the
        // timed loop.
        benchmark::DoNotOptimize(s->frame->pixels().data());
    });
}
BENCHMARK(BM_FrameReadEach)->Unit(benchmark::kMillisecond);

void BM_FrameKept(benchmark::State& state) {
    Scene* s = scene();
    if (!s) return state.SkipWithError("no EGL/OpenGL 3.3 context");
    // Counted from here, so readBacks reports only those made during this row's frames.
    const std::uint64_t readBefore = s->frame->readBacks();
    const double kept = secondsPerFrame(state, [s] { s->draw(); });
    state.counters["readBacks"] = static_cast<double>(s->frame->readBacks() - readBefore);
    if (gReadEach > 0.0) state.counters["ratio"] = kept / gReadEach;
    if (gNotKept > 0.0) state.counters["overhead"] = kept / gNotKept;
}
BENCHMARK(BM_FrameKept)->Unit(benchmark::kMillisecond);

}  // namespace
