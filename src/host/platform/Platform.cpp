/*
 * Holds the installed services in one function-local static, created on first use, and hands out
 * raw pointers into it. install and reset replace the whole set at once.
 */
#include "host/platform/Platform.h"

#include <utility>

#include "host/platform/LocalGameService.h"
#include "host/platform/LocalKeyValueStore.h"

namespace host::platform {

namespace {

struct Services {
    std::shared_ptr<GameService> gameService;
    std::shared_ptr<KeyValueStore> keyValueStore;
    std::shared_ptr<Device> device;
};

Services& services() {
    static Services s;
    return s;
}

}  // namespace

GameService* Platform::gameService() noexcept {
    return services().gameService.get();
}

KeyValueStore* Platform::keyValueStore() noexcept {
    return services().keyValueStore.get();
}

Device& Platform::device() {
    Services& s = services();
    // device() never returns null: a desktop Device is made on first use when none was installed.
    if (!s.device) s.device = std::make_shared<Device>();
    return *s.device;
}

bool Platform::classExists(std::string_view name) noexcept {
    return name == "GKLocalPlayer" && services().gameService != nullptr;
}

void Platform::install(std::shared_ptr<GameService> gameService, std::shared_ptr<KeyValueStore> keyValueStore,
                       std::shared_ptr<Device> device) {
    Services& s = services();
    s.gameService = std::move(gameService);
    s.keyValueStore = std::move(keyValueStore);
    // A null device gets a fresh Device rather than keeping the old one. Objects that lose their
    // last owner here are destroyed, so raw pointers returned earlier may no longer be valid.
    s.device = device ? std::move(device) : std::make_shared<Device>();
}

void Platform::installDesktop(const std::string& storageDirectory) {
    install(std::make_shared<LocalGameService>(storageDirectory), std::make_shared<LocalKeyValueStore>(storageDirectory));
}

void Platform::reset() {
    install(nullptr, nullptr);
}

}  // namespace host::platform
