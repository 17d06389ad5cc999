// Generating the whole synthetic level set (it runs in every build): the time for all levels on
// one worker and on the default workers, the set's size, and how the time divides between the
// sounds (synthesis and MP3 encoding) and everything else, as the share the sounds take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "levelgen/Audio.h"
#include "levelgen/Description.h"
#include "levelgen/Generator.h"

namespace {

std::size_t bytesOf(const std::vector<levelgen::LevelPacks>& set) {
    std::size_t n = 0;
    for (const auto& level : set)
        for (const auto& [pack, bytes] : level.packs) n += bytes.size();
    return n;
}

void BM_GenerateLevelSet(benchmark::State& state) {
    const auto workers = static_cast<unsigned>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto set = levelgen::buildAll(KM2_LEVEL_DESCRIPTIONS, workers);
        bytes = bytesOf(set);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["set_bytes"] = static_cast<double>(bytes);
    state.counters["levels"] = 16;
}
BENCHMARK(BM_GenerateLevelSet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The sounds alone, one after the other: their share of a one-worker generation.
void BM_SoundsShareOfGeneration(benchmark::State& state) {
    std::vector<levelgen::SoundDesc> sounds;
    for (const auto& entry : std::filesystem::directory_iterator(KM2_LEVEL_DESCRIPTIONS)) {
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        const auto level = levelgen::parseLevel(text.str(), entry.path().filename().string());
        sounds.insert(sounds.end(), level.sounds.begin(), level.sounds.end());
    }
    double share = 0, audioSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        audioSeconds = 0;
        for (const auto& s : sounds) {
            benchmark::DoNotOptimize(levelgen::encodeSound(s.name, s.kind, s.ms, s.hz));
            audioSeconds += s.ms / 1000;
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(levelgen::buildAll(KM2_LEVEL_DESCRIPTIONS, 1));
        const auto t2 = std::chrono::steady_clock::now();
        share = std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1);
    }
    state.counters["sounds_share"] = share;
    state.counters["audio_seconds"] = audioSeconds;
}
BENCHMARK(BM_SoundsShareOfGeneration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
