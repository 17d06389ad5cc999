#pragma once
// The real Engine on the headless runtime fixture (HeadlessHost): no stand-in, so every test
// sees the engine's own handling of new contexts (program registry emptied, back buffer
// configured, "context3DCreate" on the engine, textures restored) and its frame loop.
//
//   HeadlessEngine gpu;               an engine for "baseline" on an 800 x 600 native stage, its
//   HeadlessEngine gpu("standard");   context in place (recording device), root made, not started
//   HeadlessEngine gpu(options);      size, GPU, profile; or no engine (makeEngine is yours)
//
// The root class is TestRoot, which counts its instances. Dropping the fixture disposes the
// engine and leaves clean statics.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "host/display3D/Context3D.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"
#include "lang/Value.h"
#include "support/HeadlessHost.h"

namespace km2test {

// The root class of engine tests.
class TestRoot : public engine::display::Sprite {
public:
    TestRoot() { ++sMade; }
    static inline int sMade = 0;
};

class HeadlessEngine : public HeadlessHost {
public:
    struct Options {
        Gpu gpu = Gpu::Recording;
        // The native stage's size; 0 keeps the runtime's default (1024 x 768).
        int width = 800;
        int height = 600;
        // The engine made at once, for this profile, and settled; empty: no engine.
        std::string profile = "baseline";
    };

    HeadlessEngine() : HeadlessEngine(Options{}) {}
    explicit HeadlessEngine(const std::string& profile) : HeadlessEngine(Options{.profile = profile}) {}
    explicit HeadlessEngine(Options options);
    ~HeadlessEngine() override;

    // A new engine on the native stage's first Stage3D.
    lang::Ref<engine::core::Engine> makeEngine(lang::Value profile = lang::Value("auto"),
                                               const host::geom::Rectangle* viewPort = nullptr,
                                               const std::string& renderMode = "auto");
    // Runs the runtime's completions and 1 ms timers until the engine has a valid context (at
    // most `maxSteps` milliseconds); returns the milliseconds it took.
    int settle(engine::core::Engine& engine, int maxSteps = 50);

    host::display3D::Context3D& context() const { return *engine->context(); }
    // Pixels per point: the engine stage becomes the viewport's size divided by it.
    void setContentScaleFactor(double factor);

    // The engine (the one made by the constructor, or a test's own).
    lang::Ref<engine::core::Engine> engine;
    // How often the constructor's engine announced a new context ("context3DCreate").
    int contextsAnnounced = 0;
};

// A GoogleTest fixture on HeadlessEngine with the runtime's default native stage and no engine
// yet: tests make theirs with makeEngine.
class HeadlessEngineTest : public testing::Test, public HeadlessEngine {
protected:
    HeadlessEngineTest() : HeadlessEngine(Options{.width = 0, .height = 0, .profile = ""}) {}
};

}  // namespace km2test
