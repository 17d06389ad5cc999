#pragma once
// Level files for tests, fuzzing and benchmarks, written with tools/lvl.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lvl/LevelWriter.h"

namespace km2test {

// A valid pack that uses every command the loader reads (level "Mix"): strings, image names,
// timeline data with definitions, shapes, names and sound groups, raw sounds, compressed sounds
// and loops (4-byte length prefix in ms, as the tests' fake codec reads them), two shape
// buffers, an ATF texture cut by atlas definitions, a movie file, and the ignored codes.
// `repeat` copies of the body with payloads of `payloadBytes` each; ids stay within their
// tables. Without `shapeBuffers` the pack loads with no GPU context: it has no shape buffers and
// no texture, and its atlas blocks only define empty animations.
lvl::LevelWriter mixedPack(int repeat = 1, std::size_t payloadBytes = 64, bool shapeBuffers = true);

// Level "Univerzal" with what the menu takes from it: the pictures "Univerzal/Gui/I", "X", "Exit",
// "Hvezda1" (80 x 80), "Hvezda2"; the page "SaveSlots" (a sprite of twelve slot movies in a row,
// each of two frames stopped at frame 1 and holding one unnamed touchable 32 x 32 picture) and the page
// "Credits". Needs a GPU context (null device) for its texture.
lvl::LevelWriter menuPack();

}  // namespace km2test
