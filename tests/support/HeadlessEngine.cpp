/*
 * Runs the real Engine on the headless host. The constructor sizes the native stage, optionally
 * makes an engine for a profile, counts that engine's context announcements and runs the runtime
 * until the context is valid. The destructor disposes the engine and resets the statics.
 */
#include "support/HeadlessEngine.h"

#include "engine/display/Stage.h"
#include "host/events/Event.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "support/Statics.h"

namespace km2test {

HeadlessEngine::HeadlessEngine(Options options) : HeadlessHost(options.gpu) {
    // Both sides must be positive; otherwise the runtime's default stage size stays.
    if (options.width > 0 && options.height > 0) nativeStage().setStageSize(options.width, options.height);
    if (options.profile.empty()) return;
    engine = makeEngine(lang::Value(options.profile));
    // Counted on the Stage3D after the engine took the context up and announced it, so that the
    // engine itself keeps only the listeners of the code under test.
    stage3D().addEventListener(host::events::Event::CONTEXT3D_CREATE, lang::Function([this] {
        if (engine && engine->contextValid()) ++contextsAnnounced;
    }), false, -1);
    settle(*engine);
    EXPECT_TRUE(engine->contextValid()) << "no context for the profile " << options.profile;
}

HeadlessEngine::~HeadlessEngine() {
    if (engine) engine->dispose();
    engine = nullptr;
    resetStatics();
}

lang::Ref<engine::core::Engine> HeadlessEngine::makeEngine(lang::Value profile, const host::geom::Rectangle* viewPort,
                                                          const std::string& renderMode) {
    return lang::make<engine::core::Engine>(engine::core::Engine::RootClass::of<TestRoot>("TestRoot"), &nativeStage(),
                                            viewPort, nullptr, renderMode, std::move(profile));
}

int HeadlessEngine::settle(engine::core::Engine& e, int maxSteps) {
    int elapsed = 0;
    // Completions run once before the first check, so a context that is ready at once costs 0 ms.
    runtime->runCompletions();
    while (!e.contextValid() && elapsed < maxSteps) {
        runtime->advance(1);
        ++elapsed;
        runtime->runCompletions();
    }
    return elapsed;
}

void HeadlessEngine::setContentScaleFactor(double factor) {
    // For example, a 1600 x 1200 viewport at factor 2 gives an 800 x 600 engine stage.
    engine->stage()->setStageWidth(lang::toInt32(engine->viewPort().width / factor));
    engine->stage()->setStageHeight(lang::toInt32(engine->viewPort().height / factor));
}

}  // namespace km2test
