/*
 * Fixture for engine tests. The constructor installs a headless runtime as the current one and
 * gives the native stage's first Stage3D a factory that makes recording devices and remembers each
 * of them. makeEngine builds an Engine with TestRoot as its root class on that native stage.
 * settle and frame drive the runtime's clock, completions and frames. The destructor disposes the
 * engine, resets the shared statics and only then drops the runtime, so every test begins and ends
 * clean.
 */
#include "EngineFixture.h"

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/events/TouchProcessor.h"
#include "engine/textures/SubTexture.h"
#include "engine/utils/SystemUtil.h"
#include "host/desktop/NativeApplication.h"
#include "host/system/Capabilities.h"
#include "host/ui/Mouse.h"
#include "host/ui/Multitouch.h"

namespace km2test {

EngineTest::EngineTest() : runtime(std::make_unique<host::headless::HeadlessRuntime>()) {
    host::Runtime::setCurrent(runtime.get());
    // The Stage3D takes ownership of each device, while `devices` keeps a raw pointer, so device()
    // returns the latest one.
    stage3D().setDeviceFactory([this](std::string*) {
        auto device = std::make_unique<RecordingDevice>();
        devices.push_back(device.get());
        return std::unique_ptr<host::display3D::Device>(std::move(device));
    });
}

EngineTest::~EngineTest() {
    // The engine is disposed while the runtime and statics it may use are still in place.
    if (engine) engine->dispose();
    engine = nullptr;
    engine::core::RenderSupport::setQuadBatchFactory(nullptr);
    engine::events::TouchProcessor::setTouchMarkerFactory(nullptr);
    engine::display::Image::resetPool();
    engine::textures::SubTexture::resetPool();
    engine::core::EngineContext::reset();
    engine::utils::SystemUtil::reset();
    host::ui::Multitouch::reset();
    host::ui::Mouse::reset();
    host::system::Capabilities::reset();
    // The runtime is unset as current before it is destroyed, so nothing is left pointing at a
    // freed runtime.
    host::Runtime::setCurrent(nullptr);
    runtime.reset();
}

lang::Ref<engine::core::Engine> EngineTest::makeEngine(lang::Value profile, const host::geom::Rectangle* viewPort,
                                                       const std::string& renderMode) {
    return lang::make<engine::core::Engine>(engine::core::Engine::RootClass::of<TestRoot>("TestRoot"),
                                            &nativeStage(), viewPort, nullptr, renderMode, std::move(profile));
}

int EngineTest::settle(engine::core::Engine& e, int maxSteps) {
    int elapsed = 0;
    // Completions run once first, so a context that is already valid returns 0.
    runtime->runCompletions();
    // For example, a context that turns valid after the third 1 ms step returns 3. One that never
    // does stops at maxSteps.
    while (!e.contextValid() && elapsed < maxSteps) {
        runtime->advance(1);
        ++elapsed;
        runtime->runCompletions();
    }
    return elapsed;
}

void EngineTest::frame(double ms) {
    runtime->advance(ms);
    runtime->runFrame();
}

}  // namespace km2test
