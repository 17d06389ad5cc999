// Loading a 32 MB pack of mixed commands through the pack loader, against the least any reader
// must do with that file: read it and copy every byte once into the heap. Reported in one run:
// the ratio of the two (target: within 1.5) and the number of native frames the load spans when
// slices really last up to 68 ms.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/utils/memory/Memory.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/display/Sprite.h"
#include "host/filesystem/File.h"
#include "host/trace.h"
#include "support/HeadlessGame.h"
#include "support/LevelSamples.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::utils::memory::Memory;

struct Fixture {
    Fixture() {
        host::setTraceSink([](const std::string&) {});
        root = km2bench::temporaryDirectory();
        host::filesystem::File::setApplicationDirectory(root);
        // About 32 MB: 4 KiB payloads, seven per repetition.
        const lvl::LevelWriter pack = km2test::mixedPack(1150, 4096, false);
        pack.save(root / "Data" / "Big.lvl");
        size = pack.size();
        core::Global::main = lang::make<host::display::Sprite>();
    }
    ~Fixture() {
        core::Assets::resetForTests();
        core::Global::main = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        host::setTraceSink(nullptr);
    }
    std::filesystem::path root;
    std::size_t size = 0;
};

// Loads the pack; returns the native frames it took.
int loadPack(host::headless::HeadlessRuntime& runtime) {
    Memory heap(0);
    core::Assets::resetForTests();
    core::Assets::addAssetFileToPreloadQue("Big");
    bool done = false;
    core::Assets::instance().preloadFiles([&] { done = true; });
    int frames = 0;
    while (!done && runtime.reportedErrors().empty()) {
        runtime.runFrame();
        ++frames;
    }
    if (!runtime.reportedErrors().empty()) abort();
    return frames;
}

// The file read in one go and every byte copied once into the heap.
void copyByHand(const std::filesystem::path& file, std::size_t size) {
    Memory heap(0);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
    const int fd = ::open(file.c_str(), O_RDONLY);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.get() + got, size - got);
        if (n <= 0) abort();
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::memcpy(Memory::range(Memory::RESERVED_BYTES, static_cast<std::uint32_t>(size)).data(), bytes.get(), size);
    benchmark::DoNotOptimize(Memory::heap().data());
}

void BM_LoadMixedPack32MB(benchmark::State& state) {
    Fixture fixture;
    km2bench::RealClockRuntime runtime;
    double loader = 0, byHand = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frames = loadPack(runtime);
        auto t1 = Clock::now();
        copyByHand(fixture.root / "Data" / "Big.lvl", fixture.size);
        auto t2 = Clock::now();
        const double l = std::chrono::duration<double>(t1 - t0).count();
        loader += l;
        byHand += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(l);
    }
    // The load's time includes the frames it waited for; each frame turn here is immediate.
    state.counters["ratio_to_copy"] = loader / byHand;
    state.counters["frames"] = frames;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.size));
}
BENCHMARK(BM_LoadMixedPack32MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
