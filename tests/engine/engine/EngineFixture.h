#pragma once
// An engine on the headless runtime: the native stage (1024 x 768), its first Stage3D making
// contexts on recording devices (or real GL ones), and a root class that counts its instances.
// Each test starts from clean statics and leaves them clean.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../textures/GpuTestEngine.h"
#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/headless/HeadlessRuntime.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace km2test {

// The root class of the tests.
class TestRoot : public engine::display::Sprite {
public:
    TestRoot() { ++sMade; }
    static inline int sMade = 0;
};

class EngineTest : public testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // An engine on the native stage's first Stage3D (profile "auto" unless given).
    lang::Ref<engine::core::Engine> makeEngine(lang::Value profile = lang::Value("auto"),
                                               const host::geom::Rectangle* viewPort = nullptr,
                                               const std::string& renderMode = "auto");
    // Runs the runtime's completions and 1 ms timers until the engine has a valid context (at
    // most `maxSteps` milliseconds); returns the milliseconds it took.
    int settle(engine::core::Engine& engine, int maxSteps = 50);
    // One native frame `ms` after the previous one.
    void frame(double ms = 1000.0 / 60.0);

    host::display::Stage& nativeStage() const { return runtime->stage(); }
    host::display::Stage3D& stage3D() const { return *nativeStage().stage3Ds()[0]; }
    RecordingDevice& device() const { return *devices.back(); }

    std::unique_ptr<host::headless::HeadlessRuntime> runtime;
    // Every recording device made, the present one last.
    std::vector<RecordingDevice*> devices;
    lang::Ref<engine::core::Engine> engine;
};

}  // namespace km2test
