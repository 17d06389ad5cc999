// Fuzz target: what the game reads back of its progress. The first input byte chooses the
// reader, the rest is its input:
//   even: the save file "k2save.bin" in the storage directory, read as the game starts;
//   odd:  the desktop's cloud store file "cloud-store.txt", and the progress text kept under the
//         save file's name in it.
// Whatever the bytes, the progress read stays within the slots and nothing crashes.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "States.h"
#include "gui/Menu.h"
#include "host/filesystem/File.h"
#include "host/platform/LocalKeyValueStore.h"
#include "host/trace.h"
#include "lang/Error.h"

namespace {

struct Storage {
    Storage() {
        host::setTraceSink([](const std::string&) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "km2fuzz-save-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) abort();
        home = pattern;
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    ~Storage() {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::filesystem::path home;
};

void write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void check(bool ok) {
    if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Storage storage;
    if (size == 0) return 0;
    const bool cloud = data[0] & 1;
    ++data;
    --size;
    const std::filesystem::path dir = host::filesystem::File::applicationStorageDirectory()->path();
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    if (!cloud) {
        write(dir / "k2save.bin", data, size);
        game::States::maxLevel = -1;
        game::States::resumeLevel = 0;
        auto menu = lang::make<gui::Menu>();
        menu->initSaves();
        check(game::States::resumeLevel >= -1 && game::States::resumeLevel <= gui::Menu::kFinished);
        std::filesystem::remove(dir / "k2save.bin", ignored);
    } else {
        write(dir / host::platform::LocalKeyValueStore::kFileName, data, size);
        host::platform::LocalKeyValueStore store(dir.string());
        const std::string value = store.stringForKey(lang::String("k2save.bin")).value();
        // A text that is not a progress record is an error naming the fault, never a wrong slot.
        for (const std::string& text : {value, std::string(reinterpret_cast<const char*>(data), size)}) {
            try {
                const std::int32_t slots = gui::Menu::cloudMaxLevel(text);
                check(slots >= -1 && slots <= gui::Menu::kFinished);
            } catch (const lang::Error&) {
            }
        }
        std::filesystem::remove_all(dir, ignored);
    }
    return 0;
}
