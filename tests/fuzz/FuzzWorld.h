#pragma once
// What the fuzz targets share: a headless runtime with a private application directory, the
// game's main sprite and a fresh heap, and (on request) an engine on the null GPU device, so that
// level packs can be read through the real loader exactly as the game reads them. Nothing of it
// depends on GoogleTest: the same targets run under libFuzzer and in the smoke runs of the tests.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "engine/core/Engine.h"
#include "engine/utils/memory/Memory.h"
#include "host/headless/HeadlessRuntime.h"

namespace km2fuzz {

class FuzzWorld {
public:
    // `heapSize`: the bytes of the fresh heap each pack is read into; a target whose packs are
    // small keeps it small, since the heap is allocated and cleared for every input.
    explicit FuzzWorld(bool withEngine, std::uint32_t heapSize = 4u << 20);
    ~FuzzWorld();

    // Writes the bytes as the pack "Fuzz" and reads it with a fresh registry and heap; true when
    // the load completed, false when it stopped with an error (the error is dropped).
    bool loadPack(std::span<const std::uint8_t> bytes);
    // Runs `frames` frames of the runtime (timers, completions, the engine's juggler).
    void runFrames(int frames);
    // The registry and the heap back to empty, for the next input.
    void clear();

    host::headless::HeadlessRuntime runtime;
    std::filesystem::path root;
    lang::Ref<engine::core::Engine> engine;
    std::unique_ptr<engine::utils::memory::Memory> heap;

private:
    std::uint32_t heapSize_;
};

}  // namespace km2fuzz
