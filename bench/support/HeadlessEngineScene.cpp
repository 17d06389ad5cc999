/*
 * Sets up a headless runtime with one engine on its stage, drives it one virtual frame at a time,
 * and tears it down again. init must succeed before root, engine or frame are used, since each of
 * them dereferences the engine that init creates. mRuntime is made current for the engine's
 * lifetime, and mGl is set only when the engine got a GL device. threadCpuSeconds feeds the CPU
 * half of CostClock.
 */
#include "support/HeadlessEngineScene.h"

#include <ctime>
#include <string>

#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/trace.h"

namespace bench::support {

namespace {

class Root : public engine::display::Sprite {};

}  // namespace

HeadlessEngineScene::HeadlessEngineScene() = default;

HeadlessEngineScene::~HeadlessEngineScene() {
    // The engine is disposed while its runtime is still current, before the runtime member is
    // destroyed after this body.
    disposeEngine();
    host::Runtime::setCurrent(nullptr);
}

bool HeadlessEngineScene::init(bool withGl) {
    using engine::core::Engine;
    host::setTraceSink([](const std::string&) {});
    mRuntime = std::make_unique<host::headless::HeadlessRuntime>();
    host::Runtime::setCurrent(mRuntime.get());
    mRuntime->stage().setStageSize(kWidth, kHeight);
    host::display::Stage3D& stage3D = *mRuntime->stage().stage3Ds()[0];
    stage3D.setDeviceFactory(withGl ? host::gl::GlDevice::headlessFactory()
                                    : host::display::Stage3D::nullDeviceFactory());
    mEngine = lang::make<Engine>(Engine::RootClass::of<Root>("Root"), &mRuntime->stage(), nullptr, nullptr, "auto",
                                 lang::Value("baseline"));
    // Runs the completions queued while the engine was being made, so that the context check below
    // sees their results.
    mRuntime->runCompletions();
    if (!mEngine->contextValid()) return false;
    // Stays null on the null device or when the device is not a GlDevice, and frame then skips
    // glFinish.
    if (withGl) mGl = dynamic_cast<host::gl::GlDevice*>(mEngine->context()->device());
    return true;
}

engine::display::Sprite& HeadlessEngineScene::root() const {
    return *static_cast<engine::display::Sprite*>(mEngine->root());
}

void HeadlessEngineScene::frame() {
    // One step in the runtime's milliseconds: 1/60 s times 1000 is about 16.67 per frame.
    mRuntime->advance(kStep * 1000);
    mEngine->nextFrame();
    if (mGl) mGl->gl().glFinish();
}

void HeadlessEngineScene::disposeEngine() {
    if (mEngine) mEngine->dispose();
    // Clearing the reference makes a second call, such as the destructor's after an explicit call,
    // a no-op.
    mEngine = nullptr;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench::support
