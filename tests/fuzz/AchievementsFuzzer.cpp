// Fuzz target: the desktop game service's achievements file, "achievements.txt" in the storage
// directory, as the local service reads it when the game loads the player's achievements and
// before every report. The input is the file. Whatever it holds:
//   - what loads is well formed: identifiers not empty and without control characters,
//     percentages from 0 (never NaN);
//   - a report succeeds, keeps every achievement that loaded (the higher percentage of the
//     reported and the stored one) and writes a file that loads back whole.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/HeadlessRuntime.h"
#include "host/platform/LocalGameService.h"
#include "host/platform/systemLog.h"
#include "host/trace.h"

namespace {

using host::platform::Achievement;
using host::platform::LocalGameService;
using host::platform::ServiceError;

void check(bool ok) {
    if (!ok) abort();
}

struct World {
    World() {
        host::setTraceSink([](const std::string&) {});
        host::platform::setSystemLogSink([](const std::string&) {});
        // Every report replaces the file and flushes it to the disk: in memory that costs nothing.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "km2fuzz-achievements-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) abort();
        storage = pattern;
        host::Runtime::setCurrent(&runtime);
    }
    ~World() {
        host::Runtime::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(storage, ignored);
    }

    // The service's answer to loading, after it came on the runtime clock.
    std::optional<std::vector<Achievement>> load(LocalGameService& service) {
        std::optional<std::vector<Achievement>> list;
        bool answered = false;
        service.loadAchievements([&](std::optional<std::vector<Achievement>> l, std::optional<ServiceError>) {
            list = std::move(l);
            answered = true;
        });
        runtime.advance(1);
        check(answered);
        return list;
    }

    host::headless::HeadlessRuntime runtime;
    std::filesystem::path storage;
};

const Achievement* find(const std::vector<Achievement>& list, const lang::String& id) {
    for (const Achievement& a : list)
        if (a.identifier == id) return &a;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    LocalGameService service(world.storage.string(), 0.0, "fuzz");
    {
        std::ofstream out(service.achievementsPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    const auto loaded = world.load(service);
    check(loaded.has_value());  // the file is there and readable: damage is skipped, not an error
    for (const Achievement& a : *loaded) {
        check(!a.identifier.empty());
        for (unsigned char c : a.identifier.value()) check(c >= 0x20 && c != 0x7F);
        check(a.percentComplete >= 0);
    }

    const lang::String reported("Intro");
    bool reportAnswered = false;
    service.reportAchievements({Achievement{reported, 1.0, false}}, [&](const std::optional<ServiceError>& error) {
        check(!error);
        reportAnswered = true;
    });
    world.runtime.advance(1);
    check(reportAnswered);

    const auto after = world.load(service);
    check(after.has_value());
    check(after->size() == loaded->size() + (find(*loaded, reported) ? 0 : 1));
    for (const Achievement& a : *loaded) check(find(*after, a.identifier) != nullptr);
    check(find(*after, reported)->percentComplete >= 1.0);
    return 0;
}
