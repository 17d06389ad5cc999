// A short run of one fuzz target without libFuzzer, for the test suite: every seed the level set
// gives the target, then fixed-seed mutations of each (bytes overwritten, cut, left out, repeated,
// length-like fields set to extremes), all through the target's entry point under the sanitizers.
//
//   km2_fuzzsmoke_<target> DATA_DIR [MUTATIONS_PER_SEED]
//
// Fails when the level set gives no seed (a smoke run over nothing proves nothing) or holds a pack
// the level file's command table cannot follow; a crash or a sanitizer report ends the process as
// it would under libFuzzer.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SeedCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

km2fuzz::Input mutate(km2fuzz::Input in, std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    auto at = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(rng); };
    if (in.empty()) return {static_cast<std::uint8_t>(byte(rng))};
    switch (rng() % 5) {
        case 0:
            for (int k = 0; k < 4; ++k) in[at(in.size())] = static_cast<std::uint8_t>(byte(rng));
            break;
        case 1: in.resize(at(in.size())); break;
        case 2: {
            const std::size_t from = at(in.size());
            in.erase(in.begin() + static_cast<std::ptrdiff_t>(from),
                     in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), from + 1 + rng() % 16)));
            break;
        }
        case 3: {
            const std::size_t from = at(in.size());
            const std::size_t length = std::min<std::size_t>(in.size() - from, 1 + rng() % 32);
            km2fuzz::Input copy(in.begin() + static_cast<std::ptrdiff_t>(from),
                                in.begin() + static_cast<std::ptrdiff_t>(from + length));
            in.insert(in.begin() + static_cast<std::ptrdiff_t>(at(in.size())), copy.begin(), copy.end());
            break;
        }
        default: {
            // Sizes and counts are 16- or 32-bit fields: make one huge, zero or negative.
            static const std::uint8_t extremes[][4] = {{0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0x7F},
                                                       {0x00, 0x80, 0x00, 0x00}};
            const auto& e = extremes[rng() % 4];
            const std::size_t from = at(in.size());
            for (std::size_t k = 0; k < 4 && from + k < in.size(); ++k) in[from + k] = e[k];
            break;
        }
    }
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATA_DIR [MUTATIONS_PER_SEED]\n", argv[0]);
        return 2;
    }
    const int mutations = argc > 2 ? std::atoi(argv[2]) : 20;
    std::vector<km2fuzz::Input> seeds;
    if (!km2fuzz::seedsForRun(KM2_FUZZ_TARGET, argv[1], seeds, 40)) return 1;
    std::mt19937 rng(20261216);
    std::size_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++runs;
        km2fuzz::Input input = seed;
        for (int i = 0; i < mutations; ++i) {
            // Mostly fresh mutations of the seed, sometimes stacked on the last one.
            input = mutate(rng() % 3 ? seed : input, rng);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++runs;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu seeds, %zu runs in %.1f s, clean\n", KM2_FUZZ_TARGET, seeds.size(), runs, seconds);
    return 0;
}
