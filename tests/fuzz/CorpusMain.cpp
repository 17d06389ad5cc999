// Writes the seed corpus of every fuzz target: DIRECTORY/<target>/seed-<n>, cut from the level
// set's Data folder. Fails when a target gets no seed or a pack cannot be followed to its end.
//
//   km2_fuzz_corpus DATA_DIR DIRECTORY

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SeedCorpus.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const std::string& target : km2fuzz::targetNames()) {
        std::vector<km2fuzz::Input> seeds;
        if (!km2fuzz::seedsForRun(target, argv[1], seeds)) return 1;
        const std::filesystem::path dir = std::filesystem::path(argv[2]) / target;
        std::filesystem::create_directories(dir);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        }
        std::printf("%s: %zu seeds\n", target.c_str(), seeds.size());
    }
    return 0;
}
