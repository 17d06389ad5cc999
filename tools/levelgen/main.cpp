// km2_levelgen OUT DESCRIPTIONS: builds the synthetic level set from the level descriptions
// (DESCRIPTIONS/*.level) into OUT/Data/, and prints one line per level.
#include <cstdio>
#include <exception>

#include "levelgen/Generator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: km2_levelgen OUT DESCRIPTIONS\n");
        return 2;
    }
    try {
        std::size_t total = 0;
        for (const auto& s : levelgen::generate(argv[2], argv[1])) {
            std::printf("%-11s %8zu bytes %4zu images %4zu timelines %3zu sounds %3zu strings\n", s.level.c_str(),
                        s.bytes, s.images, s.timelines, s.sounds, s.strings);
            total += s.bytes;
        }
        std::printf("level set: %zu bytes in %s/Data\n", total, argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "km2_levelgen: %s\n", e.what());
        return 1;
    }
}
