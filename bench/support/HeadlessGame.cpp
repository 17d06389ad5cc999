/*
 * Runs the whole game on a headless runtime and measures what it draws and holds. LevelSetGame's
 * constructor makes the runtime current, points the file layer at the level set and a fresh
 * storage folder, and picks the device. It then adds game::Main to the stage and runs frames until
 * the logo scene is up; any failure is recorded in problem_ rather than thrown. frame, run, enter
 * and untilStarted all advance through the one runtime, either on the virtual clock or paced in
 * real time. The destructor unloads the scene, then tearDownGame resets every layer's statics so
 * that the next game starts from scratch. drawnObjects and footprint read the stage and the
 * process without changing them.
 */
#include "HeadlessGame.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <thread>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/utils/memory/Memory.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/filesystem/File.h"
#include "host/gl/EglPlatform.h"
#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"
#include "host/trace.h"
#include "engine/resetForTests.h"
#include "host/resetForTests.h"
#include "lang/resetForTests.h"
#include "net/zorovovirezud/ANETolvaneIOS/resetForTests.h"
#include "resetForTests.h"
#include "scenes/SceneTable.h"

namespace km2bench {

// Milliseconds of steady-clock time since this runtime was made, so the loader's timers follow the
// wall clock.
double RealClockRuntime::now() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

std::filesystem::path temporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "km2bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer and creates the folder, so
    // pattern then holds the real path.
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void tearDownGame(lang::Ref<game::Main>& main, host::headless::HeadlessRuntime& runtime) {
    // The engine is disposed while main is still on the stage, before it is detached.
    if (main && main->mEngine) main->mEngine->dispose();
    if (main) runtime.stage().removeChild(main);
    main = nullptr;
    // Every layer's statics, from lang up, as the test harness resets them between tests: the
    // pools of images, movies and sub-textures, the progress record and the rest would otherwise
    // carry objects of this game (and textures of its GPU context) into the next one.
    lang::resetForTests();
    host::resetForTests();
    engine::resetForTests();
    net::zorovovirezud::ANETolvaneIOS::resetForTests();
    game::resetForTests();
}

// --- LevelSetGame ---------------------------------------------------------------------------------

LevelSetGame::LevelSetGame(const std::filesystem::path& levelSet, Device device, bool realClock)
    : realClock_(realClock) {
    // Quiet between the rows; KM2_BENCH_TRACE=1 shows the game's trace on stderr.
    if (std::getenv("KM2_BENCH_TRACE")) {
        host::setTraceSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    } else {
        host::setTraceSink([](const std::string&) {});
    }
    // Only the runtime type depends on realClock; everything below uses it through the base class.
    runtime_ = realClock ? std::make_unique<RealClockRuntime>() : std::make_unique<host::headless::HeadlessRuntime>();
    // Made current before anything else here, since the stage, the file layer and the game reach
    // the runtime through the current one.
    host::Runtime::setCurrent(runtime_.get());
    runtime_->stage().setStageSize(1024, 768);
    storage_ = temporaryDirectory();
    host::filesystem::File::setApplicationDirectory(levelSet);
    host::filesystem::File::setApplicationStorageDirectory(storage_);
    if (device == Device::Gl) {
        std::string why;
        if (!host::gl::EglPlatform::available(&why)) {
            problem_ = "no headless OpenGL: " + why;
            // Returns before Main is made, so main_ stays null; tearDownGame and the destructor
            // accept that.
            return;
        }
        runtime_->stage().stage3Ds()[0]->setDeviceFactory(host::gl::GlDevice::headlessFactory());
    } else {
        runtime_->stage().stage3Ds()[0]->setDeviceFactory(host::display::Stage3D::nullDeviceFactory());
    }
    // Hooks and scene classes are registered before Main exists, since Main's start loads the logo
    // scene by class name.
    core::Global::installHooks();
    scenes::registerSceneClasses();
    // Real-clock pacing counts from now, so the first frame waits at most one period.
    nextFrame_ = std::chrono::steady_clock::now();
    main_ = lang::make<game::Main>();
    runtime_->stage().addChild(main_);
    if (!untilStarted("Logo")) {
        problem_ = "the logo scene did not start";
        return;
    }
    if (device == Device::Gl) {
        // Either the engine or its context can be missing, and then gl_ stays null and a problem
        // is recorded.
        const auto& context = main_->mEngine ? main_->mEngine->context() : nullptr;
        gl_ = context ? dynamic_cast<host::gl::GlDevice*>(context->device()) : nullptr;
        if (!gl_) problem_ = "the engine got no GL device";
    }
}

LevelSetGame::~LevelSetGame() {
    // The running scene leaves as in the game, while the display tree is still whole.
    if (core::Global::currentScene) core::Global::instance().unloadScene();
    tearDownGame(main_, *runtime_);
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing from a destructor.
    std::filesystem::remove_all(storage_, ec);
    host::setTraceSink(nullptr);
}

std::string LevelSetGame::firstError() const {
    const auto& errors = runtime_->reportedErrors();
    if (errors.empty()) return {};
    // Without a newline, find gives npos and substr keeps the whole message.
    return errors.front().substr(0, errors.front().find('\n'));
}

bool LevelSetGame::untilStarted(const std::string& scene) {
    auto running = [&] {
        return core::Global::currentScene && core::Global::currentScene->className() == scene &&
               !core::Global::isLoadingScene;
    };
    // 600 frames are 10 s at 60 frames a second; running() is checked again afterwards, so
    // reaching the limit returns false.
    for (int i = 0; i < 600 && !running(); ++i) frame();
    return running();
}

bool LevelSetGame::enter(const std::string& scene, const std::string& arrival) {
    // A switch the scene began on its own ends first (a request during one is ignored).
    for (int i = 0; i < 600 && core::Global::isLoadingScene; ++i) frame();
    // An empty arrival stores an empty lang::String, not a string built from "".
    core::Global::instance().lastScenePosition = arrival.empty() ? lang::String() : lang::String(arrival);
    core::Global::instance().loadScene(scene);
    return untilStarted(scene);
}

void LevelSetGame::frame() {
    ++framesRun_;
    if (realClock_) {
        runtime_->runFrame();
        // 16667 µs is one 60th of a second. A late frame resets the deadline to now, so frames
        // never run back to back to catch up.
        nextFrame_ += std::chrono::microseconds(16667);
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame_ < now) nextFrame_ = now;
        std::this_thread::sleep_until(nextFrame_);
    } else {
        runtime_->runFrames(1);
    }
    // Waits for the GPU so that a frame's time includes its drawing.
    if (gl_) gl_->gl().glFinish();
}

void LevelSetGame::run(double seconds) {
    // For example, 0.5 s gives 30 frames, and 0.001 s rounds to 0 and is raised to 1.
    const long frames = std::max(1L, std::lround(seconds * 60));
    for (long i = 0; i < frames; ++i) frame();
}

// --- what a frame draws, what the process holds --------------------------------------------------

namespace {

void countDrawn(engine::display::DisplayObject& object, engine::display::DisplayObject& stage, double width,
                double height, DrawnObjects& drawn) {
    // A child without a visible area is skipped together with its whole subtree.
    if (!object.hasVisibleArea()) return;
    // Containers only recurse and are not counted themselves.
    if (auto* container = dynamic_cast<engine::display::DisplayObjectContainer*>(&object)) {
        for (std::int32_t i = 0; i < container->numChildren(); ++i)
            countDrawn(*container->getChildAt(i), stage, width, height, drawn);
        return;
    }
    ++drawn.objects;
    auto* batch = dynamic_cast<engine::display::QuadBatch*>(&object);
    // Any object that draws and is not a quad batch counts as one quad.
    drawn.quads += batch ? batch->numQuads() : 1;
    const host::geom::Rectangle bounds = object.getBounds(&stage);
    // Bounds cut to the stage: x from -10 to 30 on a 1024-wide stage leaves a width of 30. An
    // object wholly outside gives zero or less and adds nothing.
    const double w = std::min(bounds.right(), width) - std::max(bounds.x, 0.0);
    const double h = std::min(bounds.bottom(), height) - std::max(bounds.y, 0.0);
    if (w > 0 && h > 0) drawn.screens += w * h / (width * height);
}

}  // namespace

DrawnObjects drawnObjects(engine::display::Stage& stage) {
    DrawnObjects drawn;
    countDrawn(stage, stage, stage.stageWidth(), stage.stageHeight(), drawn);
    return drawn;
}

Footprint footprint(game::Main& main) {
    Footprint f;
    long pages = 0, resident = 0;
    // statm holds total program pages and then resident pages; if it cannot be read, resident
    // stays 0.
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    // Pages to kilobytes: with 4096-byte pages, each page adds 4.
    f.residentKb = resident * (::sysconf(_SC_PAGESIZE) / 1024);
    using engine::utils::memory::Memory;
    const auto& free = Memory::freeAreaLengths();
    // Granted bytes are the heap's length minus the reserved bytes and the sum of all free areas.
    f.heapBytes = static_cast<std::int64_t>(Memory::length()) - Memory::RESERVED_BYTES -
                  static_cast<std::int64_t>(std::accumulate(free.begin(), free.end(), std::uint64_t(0)));
    f.baseTextures = static_cast<std::int64_t>(core::Assets::mBaseTextures.size());
    // Without an engine or a context, gpuResources stays 0.
    if (main.mEngine && main.mEngine->context())
        f.gpuResources = static_cast<std::int64_t>(main.mEngine->context()->liveResources());
    return f;
}

}  // namespace km2bench
