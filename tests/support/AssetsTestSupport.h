#pragma once
// Loader and registry tests: the headless runtime, a temporary data directory for packs written
// with tools/lvl, a small heap, the document object whose frames drive the loader, recorded loader
// hooks, captured trace and log, and (on request) a running engine with a null GPU device.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/utils/memory/Memory.h"
#include "host/display/BitmapData.h"
#include "host/headless/CapturingGlPlatform.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/utils/ByteArray.h"
#include "lvl/LevelWriter.h"
#include "support/AppDirectories.h"
#include "support/TraceCapture.h"

namespace km2test {

// A sound of the fake codec: the first 4 bytes of its data give its length in ms, at most one ms
// per byte of data.
// A 32 x 32 ARGB picture of four quadrants (red, green / blue, half-transparent white), each
// with a dark one-pixel border so that region edges show: the atlas of texture-pack tests.
std::vector<std::uint32_t> quadrantAtlasPixels();

class FakeSound : public lang::Object {
public:
    // Length in ms, then filler up to `size` bytes in all.
    static std::vector<std::uint8_t> encode(std::uint32_t lengthMs, std::size_t size);
    std::vector<std::uint8_t> bytes;
    double lengthMs = 0;
};

// Decodes fake sounds; each decoding moves the runtime's clock by `costMs`.
class FakeCodec : public core::Assets::SoundCodec {
public:
    explicit FakeCodec(host::headless::HeadlessRuntime& runtime, double costMs = 0) : runtime_(runtime), costMs_(costMs) {}
    lang::Ref<lang::Object> createSound() override { return lang::make<FakeSound>(); }
    void loadCompressed(lang::Object& sound, std::span<const std::uint8_t> bytes) override;
    double length(lang::Object& sound) override { return static_cast<FakeSound&>(sound).lengthMs; }
    void extract(lang::Object& sound, host::utils::ByteArray& target, std::int64_t samples, std::int64_t start) override;
    bool decoded(lang::Object& sound) override { return !static_cast<FakeSound&>(sound).bytes.empty(); }
    int decodings = 0;

    struct Extract {
        std::int64_t samples, start;
    };
    std::vector<Extract> extracts;

private:
    host::headless::HeadlessRuntime& runtime_;
    double costMs_;
};

class AssetsTest : public testing::Test {
protected:
    AssetsTest();
    ~AssetsTest() override;

    core::Assets& assets() { return core::Assets::instance(); }
    // Records the cover progress and engine-ready calls (again after a reset of the statics).
    void installHooks();
    void writePack(const std::string& name, const lvl::LevelWriter& pack);
    // Queues the packs, starts the load and runs frames until it completes (at most 50).
    void loadPacks(const std::vector<std::string>& packs);
    void runFrames(int n) { runtime.runFrames(n); }
    // Whether a log line (trace line "[LOG]...") or a trace line contains `text`.
    bool logged(const std::string& text) const;
    bool traced(const std::string& text) const;
    std::uint64_t freeHeapBytes() const;

    // An engine with a null GPU device and a valid context, made current.
    void startEngine();
    // The same on OpenGL (EGL surfaceless) with a native stage of width x height: what the engine
    // presents lands in glFrame. False (nothing started) where this machine has no GL; `why`
    // says why.
    bool startGlEngine(int width, int height, std::string* why = nullptr);
    // The last presented GL frame as an opaque bitmap of the native stage's size.
    lang::Ref<host::display::BitmapData> glPicture();
    // The text of the engine's fatal-error box, or "".
    std::string fatalText() const;

    struct Progress {
        std::string pack;
        double fraction;
    };

    host::headless::HeadlessRuntime runtime;
    km2test::TraceCapture trace;
    AppDirectories dir;
    std::unique_ptr<engine::utils::memory::Memory> heap;
    std::vector<Progress> progress;
    int engineReady = 0;
    lang::Ref<engine::core::Engine> engine;
    std::shared_ptr<host::headless::CapturingGlPlatform::Frame> glFrame;
};

}  // namespace km2test
