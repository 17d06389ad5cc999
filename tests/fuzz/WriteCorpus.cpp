// Writes the seed corpus of the level-file fuzzer: a few valid packs into the given directory.

#include <filesystem>
#include <iostream>

#include "lvl/LevelWriter.h"
#include "support/LevelSamples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    km2test::mixedPack(1, 16).save(dir / "mixed1.lvl");
    km2test::mixedPack(3, 8).save(dir / "mixed3.lvl");
    lvl::LevelWriter().useLevel("Poklop").stringPool({{0, "start"}, {1, "end"}}).end().save(dir / "strings.lvl");
    lvl::LevelWriter()
        .useLevel("Les")
        .timelineData(lvl::TimelineBlock().object(5, {1, 0, 0}).shape2(9, 0, 3, 1).name(5, "Les/Strom").soundGroup(1, "fx"))
        .end()
        .save(dir / "timeline.lvl");
    lvl::LevelWriter().end().save(dir / "empty.lvl");
    return 0;
}
