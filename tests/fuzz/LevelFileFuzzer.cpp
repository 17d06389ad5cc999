// libFuzzer target for the level-file reader: each input is read as a pack on the headless
// runtime. Any outcome is fine except a crash, a sanitizer report or a hang.
//
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKM2_FUZZ=ON \
//         -DKM2_TESTS=OFF
//   cmake --build build/fuzz --target km2_fuzz_levelfile km2_fuzz_levelfile_corpus
//   build/fuzz/km2_fuzz_levelfile_corpus corpus && build/fuzz/km2_fuzz_levelfile corpus

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/utils/memory/Memory.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/display/Sprite.h"
#include "host/filesystem/File.h"
#include "host/trace.h"

namespace {

struct Setup {
    Setup() {
        host::setTraceSink([](const std::string&) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "km2fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) abort();
        root = pattern;
        std::filesystem::create_directories(root / "Data");
        host::filesystem::File::setApplicationDirectory(root);
        core::Global::main = lang::make<host::display::Sprite>();
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    host::headless::HeadlessRuntime runtime;
    std::filesystem::path root;
    std::unique_ptr<engine::utils::memory::Memory> heap;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    {
        std::ofstream out(setup.root / "Data" / "Fuzz.lvl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    setup.heap = std::make_unique<engine::utils::memory::Memory>(4u << 20);
    core::Assets::resetForTests();
    core::Assets::addAssetFileToPreloadQue("Fuzz");
    bool done = false;
    core::Assets::instance().preloadFiles([&] { done = true; });
    for (int i = 0; i < 20 && !done && setup.runtime.reportedErrors().empty(); ++i) setup.runtime.runFrames(1);
    setup.runtime.clearReportedErrors();
    core::Assets::resetForTests();
    return 0;
}
