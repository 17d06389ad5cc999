// Frame time of the engine (advance + render) with 500, 2,000 and 10,000 moving images on one
// texture, bouncing around a 1024 x 768 stage:
//   BM_EngineNull  on the NullDevice: the CPU side alone (tree update, batching, uploads and
//                  draw calls as far as the context goes);
//   BM_EngineGl    on the GL device over EGL (llvmpipe here), waiting for the GPU each frame;
//   BM_RawGl       the same quads moved the same way and drawn with hand-written GL calls (one
//                  upload, one draw), run right before the engine row of the same size; the
//                  engine row reports ratio = engine wall time / raw wall time and cpuRatio, the
//                  same for main-thread CPU time.
// The engine runs on the headless runtime; each iteration is one nextFrame with a virtual
// 1/60 s step. The engine rows also count heap allocations per frame ("allocs"): it must stay 0.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchProcessor.h"
#include "engine/textures/Texture.h"
#include "host/HeadlessRuntime.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/GlDevice.h"
#include "host/display3D/GlFunctions.h"
#include "host/geom/Rectangle.h"
#include "host/trace.h"
#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;
using engine::core::Engine;
using lang::Ref;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kSide = 32;  // image size in points
constexpr double kStep = 1.0 / 60.0;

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

struct FrameCost {
    double wall = 0;
    double cpu = 0;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Frame>
FrameCost measure(benchmark::State& state, Frame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuSeconds();
    for (auto _ : state) frame();
    const double n = static_cast<double>(state.iterations());
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n,
            (threadCpuSeconds() - cpu0) / n};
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

class Root : public engine::display::Sprite {};

struct EngineScene {
    std::unique_ptr<host::HeadlessRuntime> runtime;
    Ref<Engine> engine;
    Ref<Mover> mover;
    host::display3D::GlDevice* gl = nullptr;

    bool init(bool withGl, int images) {
        host::setTraceSink([](const std::string&) {});  // no start-up lines between the rows
        runtime = std::make_unique<host::HeadlessRuntime>();
        host::Runtime::setCurrent(runtime.get());
        runtime->stage().setStageSize(kWidth, kHeight);
        host::display::Stage3D& stage3D = *runtime->stage().stage3Ds()[0];
        stage3D.setDeviceFactory(withGl ? host::display::Stage3D::headlessGlDeviceFactory()
                                        : host::display::Stage3D::nullDeviceFactory());
        engine = lang::make<Engine>(Engine::RootClass::of<Root>("Root"), &runtime->stage(), nullptr, nullptr, "auto",
                                    lang::Value("baseline"));
        runtime->runCompletions();
        if (!engine->contextValid()) return false;
        if (withGl) gl = dynamic_cast<host::display3D::GlDevice*>(engine->context()->device());

        Ref<host::display::BitmapData> bitmap = lang::make<host::display::BitmapData>(64, 64, true, 0xC0FF8040);
        Ref<engine::textures::Texture> atlas = engine::textures::Texture::fromBitmapData(bitmap, false);
        const host::geom::Rectangle region(0, 0, kSide, kSide);
        Ref<engine::textures::Texture> texture = engine::textures::Texture::fromTexture(atlas, &region);
        mover = lang::make<Mover>();
        mover->walkers = makeWalkers(images);
        auto* root = static_cast<engine::display::Sprite*>(engine->root());
        for (int i = 0; i < images; ++i) {
            Ref<engine::display::Image> image = lang::make<engine::display::Image>(texture);
            root->addChild(image);
            mover->images.push_back(image);
        }
        engine->juggler()->add(mover);
        engine->start();
        return true;
    }

    void frame() {
        runtime->advance(kStep * 1000);
        engine->nextFrame();
        if (gl) gl->gl().glFinish();
    }

    ~EngineScene() {
        if (engine) engine->dispose();
        engine = nullptr;
        mover = nullptr;
        engine::core::RenderSupport::setQuadBatchFactory(nullptr);
        engine::events::TouchProcessor::setTouchMarkerFactory(nullptr);
        host::Runtime::setCurrent(nullptr);
    }
};

void runEngine(benchmark::State& state, bool withGl) {
    const int images = static_cast<int>(state.range(0));
    EngineScene scene;
    if (!scene.init(withGl, images)) {
        state.SkipWithError("no context");
        return;
    }
    for (int i = 0; i < 10; ++i) scene.frame();  // warm: programs, buffers, capacities
    const long allocationsBefore = AllocationCounter::count();
    const FrameCost cost = measure(state, [&] { scene.frame(); });
    AllocationCounter::report(state, allocationsBefore);
    state.counters["images"] = images;
    state.counters["draws"] = scene.engine->support().drawCount();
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

struct RawScene {
    std::unique_ptr<host::display3D::GlDevice> device;  // only for its context and function table
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, rbo = 0, sampler = 0, tex = 0;
    GLint vcLoc = -1;
    std::vector<double> vertices;  // the engine's layout: x, y, r, g, b, a, u, v
    std::vector<float> floats;
    std::vector<Walker> walkers;

    bool init(int quads) {
        std::string why;
        device = host::display3D::GlDevice::createHeadless(&why);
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
        std::vector<std::uint16_t> idx;
        for (int q = 0; q < quads; ++q) {
            for (int k : {0, 1, 2, 1, 3, 2}) idx.push_back(static_cast<std::uint16_t>(4 * q + k));
        }
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl.glGenTextures(1, &tex);
        std::vector<std::uint32_t> px(64 * 64, 0xC0C06030u);
        gl.glBindTexture(GL_TEXTURE_2D, tex);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.glGenSamplers(1, &sampler);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glBindSampler(0, sampler);
        gl.glGenFramebuffers(1, &fbo);
        gl.glGenRenderbuffers(1, &rbo);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, rbo);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
        gl.glViewport(0, 0, kWidth, kHeight);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        walkers = makeWalkers(quads);
        vertices.assign(static_cast<std::size_t>(quads) * 32, 1.0);
        for (int q = 0; q < quads; ++q) {
            const double us[4] = {0, 0.5, 0, 0.5}, vs2[4] = {0, 0, 0.5, 0.5};
            for (int k = 0; k < 4; ++k) {
                double* p = &vertices[static_cast<std::size_t>(q * 4 + k) * 8];
                p[6] = us[k];
                p[7] = vs2[k];
            }
        }
        floats.resize(vertices.size());
        return true;
    }

    void frame() {
        const auto& gl = device->gl();
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // Move, write the four corners, convert to floats, upload, draw.
        for (std::size_t q = 0; q < walkers.size(); ++q) {
            Walker& w = walkers[q];
            w.step(kStep);
            double* p = &vertices[q * 32];
            p[0] = w.x, p[1] = w.y;
            p[8] = w.x + kSide, p[9] = w.y;
            p[16] = w.x, p[17] = w.y + kSide;
            p[24] = w.x + kSide, p[25] = w.y + kSide;
        }
        for (std::size_t i = 0; i < vertices.size(); ++i) floats[i] = static_cast<float>(vertices[i]);
        gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats.size() * 4), floats.data(), GL_DYNAMIC_DRAW);
        const float vc[20] = {1, 1, 1, 1, 2.0f / kWidth, 0, 0, -1, 0, -2.0f / kHeight, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
        gl.glUniform4fv(vcLoc, 5, vc);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
        gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        for (GLuint a = 0; a < 3; ++a) gl.glEnableVertexAttribArray(a);
        gl.glBindTexture(GL_TEXTURE_2D, tex);
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(walkers.size() * 6), GL_UNSIGNED_SHORT, nullptr);
        gl.glFinish();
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
