// Loading one level of four packs and releasing it again, in a loop: the "Univerzal" packs stay
// loaded, the level brings two ATF atlases cut into 400 sub-textures and 20 texture animations,
// an image texture, timeline definitions, MP3 sounds, raw data and a movie file. Reported per
// cycle: the time of load plus release (virtual clock: frame turns are immediate), and how far
// heap usage, the number of base textures and the process's resident memory are from where they
// were before the cycle (all three must stay at 0 once the first cycle has warmed the pools).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/utils/memory/Memory.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/filesystem/File.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/trace.h"
#include "support/HeadlessGame.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/ImageWriter.h"
#include "lvl/LevelWriter.h"
#include "lvl/MovieWriter.h"
#include "lvl/SoundWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
using core::Assets;
using engine::utils::memory::Memory;

// An empty root class, handed to the Engine as its root through RootClass::of.
class Root : public engine::display::Sprite {};

// Reads the second field of /proc/self/statm, the resident page count, and scales it by the page
// size in KiB: 1000 pages of 4096 bytes give 4000. Returns 0 if the file cannot be opened or the
// two fields cannot both be parsed.
long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Sums the lengths of the heap's free areas. A cycle that gives back everything it took leaves
// this sum where it started.
std::uint64_t freeHeap() {
    const auto& lengths = Memory::freeAreaLengths();
    return std::accumulate(lengths.begin(), lengths.end(), std::uint64_t(0));
}

void writeLevel(const std::filesystem::path& data) {
    const std::vector<std::uint32_t> pixels(512 * 512, 0xFF406080u);
    lvl::LevelWriter textures;
    textures.useLevel("Poklop");
    for (int a = 0; a < 2; ++a) {
        const std::string name = "Poklop/atlas" + std::to_string(a);
        lvl::AtlasWriter atlas;
        // Each atlas gets 200 sub-texture ids, 1300 to 1499 and 1500 to 1699, laid on a 32-pixel
        // grid with 16 to a row. For example, i = 199 lands at (224, 384), inside the 512 x 512
        // texture.
        for (int i = 0; i < 200; ++i)
            atlas.image(static_cast<std::uint16_t>(1300 + a * 200 + i), static_cast<std::uint16_t>((i % 16) * 32),
                        static_cast<std::uint16_t>((i / 16) * 32), 30, 30);
        // Ten animations per atlas, Anim0 to Anim19 across both. Each has five 60 x 60 frames
        // along y = 448, with labels on frames 1 and 5.
        for (int m = 0; m < 10; ++m) {
            atlas.startMovie("Poklop/Anim" + std::to_string(a * 10 + m));
            for (int f = 0; f < 5; ++f) atlas.frame(static_cast<std::uint16_t>(f * 64), 448, 60, 60, -2, -2, 64, 64);
            atlas.endMovie({{1, "start"}, {5, "end"}});
        }
        textures.textureData(name, 1, lvl::encodeAtfBgra(512, 512, pixels)).packedAssets(name, atlas.finish());
    }
    textures.end().save(data / "rgba" / "Poklop_A.lvl");
    lvl::LevelWriter image;
    image.useLevel("Poklop")
        .textureData("Poklop/sky", 0, lvl::encodePng(256, 128, std::vector<std::uint32_t>(256 * 128, 0xFF8090A0u)))
        .packedAssets("Poklop/sky", lvl::AtlasWriter().image(2000, 0, 0, 256, 128).finish())
        .end()
        .save(data / "rgba" / "Poklop_B.lvl");

    lvl::TimelineBlock timeline;
    // Holds 200 timeline objects with ids 600 to 799, each of 400 zero bytes. Next to them go
    // 1,200,000 bytes of raw sound data and six MP3 sounds with ids 400 to 405.
    for (int i = 0; i < 200; ++i) timeline.object(static_cast<std::uint16_t>(600 + i), std::vector<std::uint8_t>(400, 0));
    lvl::LevelWriter assets;
    assets.useLevel("Poklop").timelineData(timeline).defineSoundRAW("Data", std::vector<std::uint8_t>(1200000, 3));
    for (int s = 0; s < 6; ++s)
        assets.defineSound("Zvuk" + std::to_string(s), static_cast<std::int16_t>(400 + s), lvl::encodeMp3Tone(300 + 50 * s, 400));
    assets.end().save(data / "Poklop_A.lvl");
    lvl::MovieWriter movie;
    const auto tone = movie.sound(lvl::encodeMp3Tone(220, 300), 13230);
    movie.place(movie.clip({{}, {{{tone, 999}}}}), 1, "PoklopLoop");
    lvl::LevelWriter().useLevel("Poklop").loadSWF("loops", movie.finish()).end().save(data / "Poklop_B.lvl");

    // Four Univerzal packs are written, and only rgba/Univerzal_A carries a texture, a 64 x 64
    // ATF. The fixture loads this level once and keeps it loaded through every cycle.
    for (const char* pack : {"rgba/Univerzal_A", "rgba/Univerzal_B", "Univerzal_A", "Univerzal_B"}) {
        lvl::LevelWriter u;
        u.useLevel("Univerzal");
        if (std::string(pack) == "rgba/Univerzal_A")
            u.textureData("Univerzal/atlas", 1, lvl::encodeAtfBgra(64, 64, std::vector<std::uint32_t>(64 * 64, ~0u)));
        u.end().save(data / (std::string(pack) + ".lvl"));
    }
}

struct Fixture {
    // heap is a 32 MiB Memory region. runtime is declared before it, so runtime is built before
    // heap and engine and destroyed after them.
    Fixture() : heap(32u << 20) {
        host::setTraceSink([](const std::string&) {});
        root = km2bench::temporaryDirectory();
        host::filesystem::File::setApplicationDirectory(root);
        writeLevel(root / "Data");
        // The runtime is made current, and the first Stage3D gets the null device factory, before
        // the Engine is created on that stage.
        host::Runtime::setCurrent(&runtime);
        runtime.stage().stage3Ds()[0]->setDeviceFactory(host::display::Stage3D::nullDeviceFactory());
        engine = lang::make<engine::core::Engine>(engine::core::Engine::RootClass::of<Root>("Root"), &runtime.stage());
        // The context gets at most 50 turns of runCompletions and advance(1); start() runs even if
        // the context is still invalid after that.
        for (int ms = 0; ms < 50 && !engine->contextValid(); ++ms) {
            runtime.runCompletions();
            runtime.advance(1);
        }
        engine->start();
        Assets::resetForTests();
        core::Global::main = lang::make<host::display::Sprite>();
        // Univerzal is loaded here and never unloaded, so each measured cycle loads and releases
        // only Poklop.
        load("Univerzal");
    }
    ~Fixture() {
        Assets::resetForTests();
        core::Global::main = nullptr;
        engine->dispose();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        host::setTraceSink(nullptr);
    }
    // Queues one level, starts the preload and runs up to 1000 frames until the completion
    // callback fires. If the load does not finish, or any error is reported, the process aborts,
    // so a broken load never produces timings.
    void load(const std::string& level) {
        Assets::addAssetFileToPreload(level);
        bool done = false;
        Assets::instance().preloadFiles([&] { done = true; });
        for (int i = 0; i < 1000 && !done; ++i) runtime.runFrames(1);
        if (!done || !runtime.reportedErrors().empty()) abort();
    }

    host::headless::HeadlessRuntime runtime;
    Memory heap;
    lang::Ref<engine::core::Engine> engine;
    std::filesystem::path root;
};

void BM_LoadAndReleaseOneLevel(benchmark::State& state) {
    Fixture fixture;
    // One cycle first, so that the class pools and caches are warm.
    fixture.load("Poklop");
    Assets::unloadLevel("Poklop");
    // The baselines are taken after the warm-up cycle, so one-time growth of pools and caches does
    // not count as drift.
    const std::uint64_t heapStart = freeHeap();
    const std::size_t texturesStart = Assets::mBaseTextures.size();
    const long rssStart = residentKb();
    long heapDrift = 0, textureDrift = 0, rssDrift = 0;
    std::size_t subTextures = 0;
    for (auto _ : state) {
        fixture.load("Poklop");
        // Counted while the level is loaded, as the non-null entries of mSubTextures.
        subTextures = static_cast<std::size_t>(
            std::count_if(Assets::mSubTextures.begin(), Assets::mSubTextures.end(), [](const auto& t) { return t; }));
        Assets::unloadLevel("Poklop");
        // One frame runs after unloadLevel and before sampling, so work completed on that frame
        // turn is included.
        fixture.runtime.runFrames(1);
        // These values are overwritten each iteration, so the counters report the last cycle.
        // heapDrift compares free bytes, so a positive value means more free heap than at the
        // start.
        heapDrift = static_cast<long>(freeHeap()) - static_cast<long>(heapStart);
        textureDrift = static_cast<long>(Assets::mBaseTextures.size()) - static_cast<long>(texturesStart);
        rssDrift = residentKb() - rssStart;
    }
    state.counters["sub_textures"] = static_cast<double>(subTextures);
    state.counters["heap_drift_bytes"] = static_cast<double>(heapDrift);
    state.counters["texture_drift"] = static_cast<double>(textureDrift);
    state.counters["rss_drift_kb"] = static_cast<double>(rssDrift);
}
BENCHMARK(BM_LoadAndReleaseOneLevel)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
