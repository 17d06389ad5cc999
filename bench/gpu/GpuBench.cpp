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
#include "host/display3D/GlDevice.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Matrix3D.h"

namespace {

using host::display3D::Context3D;
using host::display3D::GlDevice;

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
    std::unique_ptr<GlDevice> device;  // only for its context and function table
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, rbo = 0, sampler = 0, tex[2] = {};
    GLint vcLoc = -1;
    std::vector<float> floats;

    bool init() {
        std::string why;
        device = GlDevice::createHeadless(&why);
        if (!device) return false;
        device->makeCurrent();
        const auto& gl = device->gl();
        auto compile = [&](GLenum type, const char* src) {
            GLuint s = gl.glCreateShader(type);
            gl.glShaderSource(s, 1, &src, nullptr);
            gl.glCompileShader(s);
            return s;
        };
        const char* vs = "#version 330 core\nlayout(location=0) in vec4 va0; layout(location=1) in vec4 va1;"
                         "layout(location=2) in vec4 va2; uniform vec4 vc[5]; out vec4 v0; out vec4 v1;"
                         "void main(){ vec4 op = vec4(dot(va0,vc[1]),dot(va0,vc[2]),dot(va0,vc[3]),dot(va0,vc[4]));"
                         "v0 = va1 * vc[0]; v1 = va2; gl_Position = vec4(op.x,-op.y,op.z*2.0-op.w,op.w); }";
        const char* fs = "#version 330 core\nin vec4 v0; in vec4 v1; uniform sampler2D fs0;"
                         "layout(location=0) out vec4 oc0; void main(){ oc0 = texture(fs0, v1.xy) * v0; }";
        program = gl.glCreateProgram();
        gl.glAttachShader(program, compile(GL_VERTEX_SHADER, vs));
        gl.glAttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
        gl.glLinkProgram(program);
        gl.glUseProgram(program);
        vcLoc = gl.glGetUniformLocation(program, "vc");
        gl.glUniform1i(gl.glGetUniformLocation(program, "fs0"), 0);
        gl.glGenVertexArrays(1, &vao);
        gl.glBindVertexArray(vao);
        gl.glGenBuffers(1, &vbo);
        gl.glGenBuffers(1, &ibo);
        const auto idx32 = makeIndices(kMaxQuads);
        std::vector<std::uint16_t> idx(idx32.begin(), idx32.end());
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl.glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * 32, nullptr, GL_DYNAMIC_DRAW);
        gl.glGenTextures(2, tex);
        for (int t = 0; t < 2; ++t) {
            std::vector<std::uint32_t> px(64 * 64, t ? 0xC0C06030u : 0xFF40A0FFu);
            gl.glBindTexture(GL_TEXTURE_2D, tex[t]);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        gl.glGenSamplers(1, &sampler);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glBindSampler(0, sampler);
        gl.glGenFramebuffers(1, &fbo);
        gl.glGenRenderbuffers(1, &rbo);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
        gl.glViewport(0, 0, kSize, kSize);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        floats.resize(static_cast<std::size_t>(kMaxQuads) * 32);
        return true;
    }

    void frame(const std::vector<double>& data, int quads, int draws) {
        const auto& gl = device->gl();
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        const std::size_t n = static_cast<std::size_t>(quads) * 32;
        for (std::size_t i = 0; i < n; ++i) floats[i] = static_cast<float>(data[i]);
        gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 4), floats.data(), GL_DYNAMIC_DRAW);
        const auto& m = ortho().rawData;
        float vc[20] = {1, 1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            for (int c = 0; c < 4; ++c) vc[4 + 4 * k + c] = static_cast<float>(m[static_cast<std::size_t>(k + 4 * c)]);
        }
        // The minimum a hand-written renderer needs: constants once, attributes once, then one
        // texture bind and one draw per batch.
        gl.glUniform4fv(vcLoc, 5, vc);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
        gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        for (GLuint a = 0; a < 3; ++a) gl.glEnableVertexAttribArray(a);
        const int perDraw = quads / draws;
        for (int d = 0; d < draws; ++d) {
            gl.glBindTexture(GL_TEXTURE_2D, tex[d & 1]);
            gl.glDrawElements(GL_TRIANGLES, perDraw * 6, GL_UNSIGNED_SHORT,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(d * perDraw * 12)));
        }
        gl.glFinish();
    }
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
    s->device->makeCurrent();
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
