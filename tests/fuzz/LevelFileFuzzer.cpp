// Fuzz target: a level pack, read by the real loader on the headless runtime with an engine on
// the null GPU device (textures, shape buffers, sounds and movie files all take their real path).
// Any outcome is fine except a crash, a sanitizer report or a hang.

#include <cstddef>
#include <cstdint>

#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static km2fuzz::FuzzWorld world(true);
    world.loadPack({data, size});
    world.clear();
    return 0;
}
