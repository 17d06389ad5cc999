// The engine's GPU side: profile fall-back and software drivers, stage errors, lost contexts,
// shared contexts, and the program registry per Stage3D.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/gpu/utils/MiniAssembler.h"
#include "engine/display/DisplayObject.h"
#include "engine/events/Event.h"
#include "host/display/Sprite.h"
#include "host/display3D/NullDevice.h"
#include "host/events/ErrorEvent.h"
#include "host/system/Capabilities.h"
#include "host/text/TextField.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/HeadlessEngine.h"
#include "support/TraceCapture.h"

namespace {

using engine::core::Engine;
using engine::core::EngineContext;
using EngineTest = km2test::HeadlessEngineTest;
using km2test::TestRoot;
using lang::Ref;
using lang::Value;

// A minimal vertex and fragment program in assembly text. It is registered as source here, and it
// is also assembled into byte code.
const char* const kVertex = "m44 op, va0, vc1 \nmov v0, va1 \n";
const char* const kFragment = "mov oc, v0 \n";

// Reads the fatal-error box's text. The box is the last child of the native overlay and exists
// only while the overlay is attached. With no box the result is empty.
std::string fatalText(Engine& engine) {
    host::display::Sprite* overlay = engine.nativeOverlay();
    if (!overlay->parent() || overlay->numChildren() == 0) return "";
    auto* box = dynamic_cast<host::text::TextField*>(overlay->getChildAt(overlay->numChildren() - 1).get());
    return box ? box->text() : "";
}

TEST_F(EngineTest, AutoFallsBackProfileByProfileOneMillisecondAfterEachFailure) {
    struct Case {
        const char* name;
        bool refuseAtOnce;  // the device rejects the missing profiles synchronously
    };
    // The failed attempts' "error" events stop at the request's own listeners: neither the
    // engine's permanent one (which would show the fatal-error box) nor the application hears them.
    int heard = 0;
    stage3D().addEventListener("error", lang::Function([&heard] { ++heard; }));
    // Both cases must behave the same: profiles that fail later with an error event, and profiles
    // the device refuses at once.
    for (const Case c : {Case{"errors", false}, Case{"refusals", true}}) {
        SCOPED_TRACE(c.name);
        stage3D().setOfferedProfiles({"baseline", "baselineConstrained"});
        // These four are the profiles tried before "baseline" in the auto order. Only the two
        // baseline profiles are offered, so each of the four fails.
        stage3D().setRefusedProfiles(c.refuseAtOnce ? std::vector<std::string>{"standardExtended", "standard",
                                                                                "standardConstrained",
                                                                                "baselineExtended"}
                                                    : std::vector<std::string>{});
        engine = makeEngine();
        EXPECT_EQ(settle(*engine), 4);  // four failures, each retried a millisecond later
        EXPECT_EQ(engine->profile(), "baseline");
        // Only the attempt that succeeded left a device. None of the failed attempts did.
        EXPECT_EQ(devices.size(), 1u);
        EXPECT_EQ(heard, 0);
        EXPECT_EQ(fatalText(*engine), "");
        // Disposes the engine and clears the device records, so the next case starts from the same
        // state.
        engine->dispose();
        engine = nullptr;
        devices.clear();
    }
}

TEST_F(EngineTest, SoftwareDriversAreTakenOnlyAsTheLastResort) {
    struct Case {
        const char* name;
        const char* renderMode;
        Value profile;
        const char* obtained;
        std::size_t contexts;
    };
    // A software driver is accepted only when nothing is left to try. Auto therefore makes six
    // contexts and ends at baselineConstrained. The software render mode takes the first context.
    // A single profile has nothing else to try. An array ends at its last entry.
    const Case cases[] = {
        {"auto: every profile tried", "auto", Value("auto"), "baselineConstrained", 6},
        {"software render mode: the first", "software", Value("auto"), "standardExtended", 1},
        {"one profile: nothing else to try", "auto", Value("baseline"), "baseline", 1},
        {"array: its last name", "auto", Value::newArray({"baseline", "baselineConstrained"}), "baselineConstrained",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage3D().setSoftwareDriver(true);
        engine = makeEngine(c.profile, nullptr, c.renderMode);
        settle(*engine);
        ASSERT_TRUE(engine->contextValid());
        EXPECT_EQ(engine->profile(), c.obtained);
        EXPECT_EQ(devices.size(), c.contexts);
        EXPECT_NE(engine->context()->driverInfo().find("Software"), std::string::npos);
        if (c.profile.isArray()) {
            // Each name taken from an array profile is removed, so after the last one the array is
            // empty.
            EXPECT_EQ(c.profile.array()->size(), 0u);
        }
        engine->dispose();
        engine = nullptr;
        devices.clear();
    }
}

TEST_F(EngineTest, AProfileArrayIsEmptiedFromTheFront) {
    const Value profiles = Value::newArray({"baseline", "baselineConstrained"});
    engine = makeEngine(profiles);
    settle(*engine);
    EXPECT_EQ(engine->profile(), "baseline");
    // The first profile succeeded, so only that one was removed from the caller's array. The
    // remaining entries stay in place.
    ASSERT_EQ(profiles.array()->size(), 1u);
    EXPECT_EQ((*profiles.array())[0].toString(), "baselineConstrained");
}

TEST_F(EngineTest, StageErrorsBecomeTheFatalErrorDisplay) {
    // The factory makes no device and gives a reason, so every context request fails.
    stage3D().setDeviceFactory([](std::string* why) -> std::unique_ptr<host::display3D::Device> {
        *why = "no GPU here";
        return nullptr;
    });
    engine = makeEngine("baseline");
    settle(*engine, 5);
    EXPECT_FALSE(engine->contextValid());
    // With the default player type, the message names renderMode.
    EXPECT_EQ(fatalText(*engine), "Context3D not available! Possible reasons: wrong renderMode or missing device "
                                  "support.");
    engine->dispose();

    // With the PlugIn player type, the same failure names wmode instead.
    host::system::Capabilities::setPlayerType("PlugIn");
    engine = makeEngine(Value::newArray({"baseline", "baselineConstrained"}));
    settle(*engine, 5);
    EXPECT_EQ(fatalText(*engine), "Context3D not available! Possible reasons: wrong wmode or missing device support.");
    engine->dispose();

    // Any other error of the surface: its text.
    stage3D().setDeviceFactory([this](std::string*) {
        auto device = std::make_unique<km2test::RecordingDevice>();
        devices.push_back(device.get());
        return std::unique_ptr<host::display3D::Device>(std::move(device));
    });
    engine = makeEngine("baseline");
    settle(*engine);
    EXPECT_EQ(fatalText(*engine), "");
    const Ref<host::events::ErrorEvent> other =
        lang::make<host::events::ErrorEvent>("error", false, false, "The device is busy", 3691);
    stage3D().dispatchEvent(other.get());
    // Any other Stage3D error event shows its text after a "Stage3D error: " prefix.
    EXPECT_EQ(fatalText(*engine), "Stage3D error: The device is busy");
}

TEST_F(EngineTest, EveryProfileRefusedAtOnceIsThrownToTheCaller) {
    stage3D().setRefusedProfiles({"baseline"});
    EXPECT_THROW(makeEngine("baseline"), lang::Error);
    // The constructor throws when every profile is refused at once. It leaves no registered
    // instance and no context3DCreate listener on the Stage3D.
    EXPECT_TRUE(Engine::all().empty());
    EXPECT_FALSE(stage3D().hasEventListener("context3DCreate"));
}

TEST_F(EngineTest, TheFirstContextCreatesTheRootOnceAndAnnouncesBoth) {
    const int made = TestRoot::sMade;
    engine = makeEngine("baseline");
    std::vector<std::string> events;
    engine->addEventListener("context3DCreate", lang::Function([&events, this](engine::events::Event* e) {
                                 events.push_back("context3DCreate");
                                 // The event's data is the engine's new context.
                                 EXPECT_EQ(e->data().object(), engine->context().get());
                                 // The back buffer is ready when the context is announced.
                                 EXPECT_EQ(device().backBuffers.size(), 1u);
                             }));
    engine->addEventListener("rootCreated", lang::Function([&events, this](engine::events::Event* e) {
                                 events.push_back("rootCreated");
                                 EXPECT_EQ(e->data().object(), engine->root());
                             }));
    km2test::TraceCapture trace;
    settle(*engine);
    EXPECT_EQ(events, (std::vector<std::string>{"context3DCreate", "rootCreated"}));
    // The root class is instantiated exactly once during settling.
    EXPECT_EQ(TestRoot::sMade, made + 1);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[Engine] Initialization complete.",
                                                       "[Engine] Display Driver: Recording Device=headless"}));
    ASSERT_NE(dynamic_cast<TestRoot*>(engine->root()), nullptr);
}

TEST_F(EngineTest, ALostContextKeepsTheRootAndDropsThePrograms) {
    engine = makeEngine("baseline");
    settle(*engine);
    engine->start();
    engine->registerProgramFromSource("custom", kVertex, kFragment);
    EXPECT_TRUE(engine->hasProgram("custom"));
    engine::display::DisplayObject* root = engine->root();
    int announced = 0;
    engine->addEventListener("context3DCreate", lang::Function([&announced] { ++announced; }));

    stage3D().loseDevice();  // the device is gone with its records
    // The lost device is gone, so its record is removed and device() reads the next one.
    devices.pop_back();
    EXPECT_FALSE(engine->contextValid());
    frame();  // frames keep arriving; nothing is advanced or drawn
    EXPECT_TRUE(runtime->reportedErrors().empty());

    stage3D().restoreDevice();
    settle(*engine);
    // Restoring leads to exactly one announcement of the new context.
    EXPECT_EQ(announced, 1);
    // Programs belonged to the lost context and are dropped, while the root and the started state
    // remain.
    EXPECT_FALSE(engine->hasProgram("custom"));
    EXPECT_EQ(engine->root(), root);
    EXPECT_EQ(engine->context(), stage3D().context3D());
    frame();
    EXPECT_EQ(device().presents, 1);  // the new device draws
    EXPECT_TRUE(engine->isStarted());
}

TEST_F(EngineTest, WithoutLostContextHandlingASecondContextIsFatal) {
    Engine::setHandleLostContext(false);
    engine = makeEngine("baseline");
    settle(*engine);
    engine->start();
    try {
        // The flag may only change before any Engine exists, so the setter throws and the value
        // stays false.
        Engine::setHandleLostContext(true);
        FAIL() << "changed with an instance";
    } catch (const lang::IllegalOperationError& e) {
        EXPECT_EQ(e.message(), "'handleLostContext' must be set before Engine instance is created");
    }
    EXPECT_FALSE(Engine::handleLostContext());

    int announced = 0;
    engine->addEventListener("context3DCreate", lang::Function([&announced] { ++announced; }));
    km2test::TraceCapture trace;
    // Without lost-context handling, the second context is fatal. Nothing is announced, and the
    // engine stops updating but keeps rendering so the box can be shown.
    stage3D().restoreDevice();
    runtime->runCompletions();
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(engine->isStarted());
    EXPECT_TRUE(engine->isRendering());
    EXPECT_EQ(fatalText(*engine), "Fatal error: The application lost the device context!");
    EXPECT_EQ(trace.lines().back(),
              "[Engine] The device context was lost. Enable 'Engine.handleLostContext' to avoid this error.");
}

TEST_F(EngineTest, ALiveContextOnTheStage3DIsShared) {
    // The context is created on the Stage3D before any engine exists, so the engine must share it.
    stage3D().requestContext3D("auto", "standard");
    runtime->runCompletions();
    Ref<host::display3D::Context3D> shared = stage3D().context3D();
    ASSERT_TRUE(shared);

    try {
        makeEngine("auto");
        FAIL() << "shared with auto";
    } catch (const lang::ArgumentError& e) {
        // A shared context needs an explicit profile name, so "auto" and arrays are both refused.
        EXPECT_EQ(e.message(), "When sharing the context3D, the actual profile has to be supplied");
    }
    EXPECT_THROW(makeEngine(Value::newArray({"standard"})), lang::ArgumentError);

    engine = makeEngine("baseline");
    EXPECT_TRUE(engine->shareContext());
    runtime->runCompletions();
    EXPECT_FALSE(engine->contextValid());  // never inside the constructor's turn
    // The shared context is taken up one millisecond later, and the engine reads its profile from
    // that context, here "standard".
    runtime->advance(1);
    EXPECT_EQ(engine->context(), shared);
    EXPECT_EQ(engine->profile(), "standard");
    ASSERT_NE(engine->root(), nullptr);

    // The owner drives the frames: the native frame does nothing.
    engine->start();
    frame();
    EXPECT_EQ(device().presents, 0);
    engine->nextFrame();
    EXPECT_EQ(device().presents, 1);

    engine->dispose();
    // Disposing the engine leaves a shared context alive, because the engine does not own it.
    EXPECT_NE(shared->driverInfo(), "Disposed");
}

TEST_F(EngineTest, AnOwnContextIsDisposedWithTheEngine) {
    engine = makeEngine("baseline");
    settle(*engine);
    Ref<host::display3D::Context3D> own = engine->context();
    engine->dispose();
    EXPECT_EQ(own->driverInfo(), "Disposed");
}

TEST_F(EngineTest, ProgramsAreRegisteredPerStage3D) {
    engine = makeEngine("baseline");
    settle(*engine);
    Ref<host::display3D::Program3D> first = engine->registerProgramFromSource("p", kVertex, kFragment);
    EXPECT_EQ(engine->getProgram("p"), first.get());
    Ref<host::display3D::Program3D> second = engine->registerProgramFromSource("p", kVertex, kFragment);
    EXPECT_NE(second, first);  // replaced; the old one is disposed
    EXPECT_EQ(engine->getProgram("p"), second.get());
    engine->deleteProgram("p");
    EXPECT_FALSE(engine->hasProgram("p"));
    EXPECT_EQ(engine->getProgram("p"), nullptr);
    // Deleting a name that was never registered is accepted without error.
    engine->deleteProgram("missing");

    // Byte code registers the same way.
    com::gpu::utils::MiniAssembler assembler;
    Ref<host::utils::ByteArray> vertex = assembler.assemble("vertex", kVertex);
    Ref<host::utils::ByteArray> fragment = assembler.assemble("fragment", kFragment);
    engine->registerProgram("bytes", *vertex, *fragment);
    EXPECT_TRUE(engine->hasProgram("bytes"));

    // A second instance on another Stage3D has its own registry; one on the same Stage3D makes
    // a new one that both share.
    host::display::Stage3D& other = *nativeStage().stage3Ds()[1];
    other.setDeviceFactory(host::display::Stage3D::nullDeviceFactory());
    // On the second Stage3D, the new engine gets a registry of its own.
    Ref<Engine> apart = lang::make<Engine>(Engine::RootClass::of<TestRoot>("TestRoot"), &nativeStage(), nullptr,
                                           &other, "auto", Value("baseline"));
    EXPECT_FALSE(apart->hasProgram("bytes"));
    EXPECT_TRUE(engine->hasProgram("bytes"));
    Ref<Engine> together = lang::make<Engine>(Engine::RootClass::of<TestRoot>("TestRoot"), &nativeStage(), nullptr,
                                              &stage3D(), "auto", Value("baseline"));
    // On the same Stage3D, the new engine makes a new registry that both engines share, so the
    // earlier "bytes" program is no longer found.
    EXPECT_FALSE(engine->hasProgram("bytes"));
    EXPECT_EQ(engine->contextData(), together->contextData());
    EXPECT_NE(engine->contextData(), apart->contextData());
    apart->dispose();
    together->dispose();
}

TEST_F(EngineTest, ARootClassThatMakesNoDisplayObjectIsReported) {
    engine = lang::make<Engine>(Engine::RootClass{"Plain", [] { return Ref<lang::Object>(lang::make<lang::Array>()); }},
                                &nativeStage(), nullptr, nullptr, "auto", Value("baseline"));
    settle(*engine);
    ASSERT_EQ(runtime->reportedErrors().size(), 1u);
    // A root class whose product is not a display object is reported to the runtime, and the
    // engine is left without a root.
    EXPECT_NE(runtime->reportedErrors()[0].find("Invalid root class: [class Plain]"), std::string::npos);
    EXPECT_EQ(engine->root(), nullptr);
    runtime->clearReportedErrors();
}

}  // namespace
