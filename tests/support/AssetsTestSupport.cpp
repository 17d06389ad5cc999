/*
 * Fixtures for asset-loader tests: a fake sound format whose length sits in its first four bytes,
 * a codec that decodes it, a generated four-quadrant atlas, and AssetsTest. AssetsTest sets up a
 * heap, engine log hooks and a root sprite, and records loader progress and engine-ready
 * callbacks. Tests write level packs into the data directory, then preload them by stepping
 * frames. They can also start an engine, optionally on a headless GL device whose frame is
 * captured. Teardown resets assets before disposing the engine, then resets statics.
 */
#include "support/AssetsTestSupport.h"

#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/gl/EglPlatform.h"

#include <algorithm>
#include <numeric>

#include "core/Global.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "host/display/Sprite.h"
#include "host/text/TextField.h"
#include "support/Statics.h"

namespace km2test {

// The length is stored little-endian in bytes 0 to 3, and the rest is filler; the buffer is never
// shorter than four bytes.
std::vector<std::uint8_t> FakeSound::encode(std::uint32_t lengthMs, std::size_t size) {
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, 4), 0xA5);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(lengthMs >> (8 * i));
    return b;
}

void FakeCodec::loadCompressed(lang::Object& sound, std::span<const std::uint8_t> bytes) {
    auto& s = static_cast<FakeSound&>(sound);
    ++decodings;
    s.bytes.assign(bytes.begin(), bytes.end());
    std::uint32_t ms = 0;
    // Reads the little-endian length back; shorter inputs leave the missing high bytes zero.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) ms |= std::uint32_t(bytes[i]) << (8 * i);
    // As with real compressed data, the length cannot exceed what the bytes can hold (1 ms a byte here).
    s.lengthMs = std::min<double>(ms, static_cast<double>(bytes.size()));
    // Charges the configured decode time to the runtime clock.
    if (costMs_ > 0) runtime_.advance(costMs_);
}

void FakeCodec::extract(lang::Object& sound, host::utils::ByteArray& target, std::int64_t samples, std::int64_t start) {
    extracts.push_back({samples, start});
    // Only the samples the sound has.
    const auto total = static_cast<std::int64_t>(static_cast<FakeSound&>(sound).lengthMs / 1000.0 * 44100.0);
    const std::int64_t n = std::clamp<std::int64_t>(total - start, 0, samples);
    target.setLength(static_cast<std::uint32_t>(target.length() + n * 8));
}

// Builds a 32x32 image of four 16x16 quadrants, each framed by a one-pixel border in the fill
// colour. The quadrant index is (y/16)*2 + x/16, so the top-left is colours[0] and the
// bottom-right colours[3].
std::vector<std::uint32_t> quadrantAtlasPixels() {
    const std::uint32_t colours[] = {0xFFE03020u, 0xFF30C040u, 0xFF3050E0u, 0x80FFFFFFu};
    std::vector<std::uint32_t> p(32 * 32, 0xFF101010u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool border = x % 16 == 0 || x % 16 == 15 || y % 16 == 0 || y % 16 == 15;
            if (!border) p[static_cast<std::size_t>(y * 32 + x)] = colours[(y / 16) * 2 + x / 16];
        }
    }
    return p;
}

AssetsTest::AssetsTest() {
    // 8u << 20 is 8 MiB of heap.
    heap = std::make_unique<engine::utils::memory::Memory>(8u << 20);
    core::Global::installHooks();  // the engine's log lines reach the game's log
    core::Global::main = lang::make<host::display::Sprite>();
    installHooks();
}

// The level data goes before the engine whose textures it holds.
AssetsTest::~AssetsTest() {
    core::Assets::resetForTests();
    if (engine) engine->dispose();
    engine = nullptr;
    resetStatics();
}

void AssetsTest::installHooks() {
    core::Assets::sLoaderHooks.setCoverLogoProgress = [this](double fraction) {
        progress.push_back({core::Assets::currentFile.str(), fraction});
    };
    core::Assets::sLoaderHooks.onEngineReady = [this] { ++engineReady; };
}

void AssetsTest::writePack(const std::string& name, const lvl::LevelWriter& pack) {
    pack.save(dir.dataDir() / (name + ".lvl"));
}

void AssetsTest::loadPacks(const std::vector<std::string>& packs) {
    for (const auto& p : packs) core::Assets::addAssetFileToPreloadQue(p);
    bool done = false;
    assets().preloadFiles([&] { done = true; });
    // Steps at most 50 frames, stopping early once preloading completes or any error is reported.
    for (int i = 0; i < 50 && !done && runtime.reportedErrors().empty(); ++i) runFrames(1);
    // The callback captures the local done by reference, so it is cleared before this function
    // returns.
    assets().fOnPreloaded = nullptr;
    ASSERT_TRUE(done) << (runtime.reportedErrors().empty() ? "" : runtime.reportedErrors()[0]);
}

bool AssetsTest::logged(const std::string& text) const {
    // Matches only lines that begin with "[LOG]".
    for (const auto& line : trace.lines())
        if (line.rfind("[LOG]", 0) == 0 && line.find(text) != std::string::npos) return true;
    return false;
}

bool AssetsTest::traced(const std::string& text) const {
    for (const auto& line : trace.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::uint64_t AssetsTest::freeHeapBytes() const {
    // Free bytes are the sum of the lengths of all free areas.
    const auto& lengths = engine::utils::memory::Memory::freeAreaLengths();
    return std::accumulate(lengths.begin(), lengths.end(), std::uint64_t(0));
}

void AssetsTest::startEngine() {
    engine = lang::make<engine::core::Engine>(engine::core::Engine::RootClass::of<engine::display::Sprite>("Root"),
                                              &runtime.stage());
    // Waits up to 50 ms of simulated time for the context, running pending completions before each
    // advance.
    for (int ms = 0; ms < 50 && !engine->contextValid(); ++ms) {
        runtime.runCompletions();
        runtime.advance(1);
    }
    runtime.runCompletions();
    ASSERT_TRUE(engine->contextValid());
    engine->start();
}

bool AssetsTest::startGlEngine(int width, int height, std::string* why) {
    // When EGL is unavailable, this returns false and leaves the reason in why.
    if (!host::gl::EglPlatform::available(why)) return false;
    runtime.stage().setStageSize(width, height);
    glFrame = std::make_shared<host::headless::CapturingGlPlatform::Frame>();
    // The first Stage3D then creates headless devices whose output is captured into glFrame.
    runtime.stage().stage3Ds()[0]->setDeviceFactory(host::headless::CapturingGlPlatform::headlessFactory(glFrame));
    startEngine();
    return engine && engine->contextValid();
}

lang::Ref<host::display::BitmapData> AssetsTest::glPicture() {
    // Opaque black at stage size; it stays black when no GL frame was captured.
    auto picture = lang::make<host::display::BitmapData>(runtime.stage().stageWidth(), runtime.stage().stageHeight(),
                                                         false, 0xFF000000);
    if (glFrame) glFrame->paint(*picture);
    return picture;
}

std::string AssetsTest::fatalText() const {
    host::display::Sprite* overlay = engine->nativeOverlay();
    // An empty string means the overlay is off the display list or has no children; otherwise the
    // text comes from its last child, if that child is a TextField.
    if (!overlay->parent() || overlay->numChildren() == 0) return "";
    auto* box = dynamic_cast<host::text::TextField*>(overlay->getChildAt(overlay->numChildren() - 1).get());
    return box ? box->text() : "";
}

}  // namespace km2test
