/*
 * Gives each fuzz target a scratch application directory, a main sprite and, when asked, a started
 * engine, then reads level packs through the game's asset loader. loadPack writes the bytes as
 * Data/Fuzz.lvl, clears the registry, builds a fresh heap and runs frames until the preload
 * finishes or reports an error. clear empties the engine's stage root and the asset registry
 * between inputs, and the destructor removes the directory.
 */
#include "FuzzWorld.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/display/Sprite.h"
#include "host/display/Sprite.h"
#include "host/filesystem/File.h"
#include "host/trace.h"

namespace km2fuzz {

FuzzWorld::FuzzWorld(bool withEngine, std::uint32_t heapSize) : heapSize_(heapSize) {
    host::setTraceSink([](const std::string&) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "km2fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) abort();
    root = pattern;
    std::filesystem::create_directories(root / "Data");
    host::filesystem::File::setApplicationDirectory(root);
    core::Global::main = lang::make<host::display::Sprite>();
    if (withEngine) {
        engine = lang::make<engine::core::Engine>(
            engine::core::Engine::RootClass::of<engine::display::Sprite>("Root"), &runtime.stage());
        // The context comes up through the runtime's completions: up to 50 steps of 1 ms are
        // pumped, and a world without a valid context aborts.
        for (int ms = 0; ms < 50 && !engine->contextValid(); ++ms) {
            runtime.runCompletions();
            runtime.advance(1);
        }
        runtime.runCompletions();
        if (!engine->contextValid()) abort();
        engine->start();
    }
}

FuzzWorld::~FuzzWorld() {
    clear();
    if (engine) engine->dispose();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

bool FuzzWorld::loadPack(std::span<const std::uint8_t> bytes) {
    {
        std::ofstream out(root / "Data" / "Fuzz.lvl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    clear();
    // A fresh heap for every pack, so grants from earlier inputs never carry over.
    heap = std::make_unique<engine::utils::memory::Memory>(heapSize_);
    core::Assets::addAssetFileToPreloadQue("Fuzz");
    bool done = false;
    core::Assets::instance().preloadFiles([&] { done = true; });
    // At most 20 frames; the completion callback or the first reported error ends the loop early.
    for (int i = 0; i < 20 && !done && runtime.reportedErrors().empty(); ++i) runtime.runFrames(1);
    const bool clean = done && runtime.reportedErrors().empty();
    // Errors are cleared so the next input starts with none, even when this one failed.
    runtime.clearReportedErrors();
    // Reset here, before `done`, which the lambda passed to preloadFiles refers to, goes out of
    // scope.
    core::Assets::instance().fOnPreloaded = nullptr;
    return clean;
}

void FuzzWorld::runFrames(int frames) {
    runtime.runFrames(frames);
    // Errors the frames report are dropped.
    runtime.clearReportedErrors();
}

void FuzzWorld::clear() {
    if (engine) {
        // Only a root that is an engine Sprite has children to remove.
        if (auto* stageRoot = dynamic_cast<engine::display::Sprite*>(engine->root())) stageRoot->removeChildren();
    }
    core::Assets::resetForTests();
}

}  // namespace km2fuzz
