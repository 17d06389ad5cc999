#pragma once
// The platform services in force for this run: the game service, the cloud key-value store and
// the device. Either service may be absent (null). The application installs the desktop
// services at start-up; tests install fakes.
//
// The desktop services keep their files in the storage directory: the local game service signs
// in as the local user and keeps achievements in "achievements.txt"; the local cloud store keeps
// its shared copy in "cloud-store.txt".

#include <memory>
#include <string>
#include <string_view>

#include "host/platform/Device.h"
#include "host/platform/GameService.h"
#include "host/platform/KeyValueStore.h"

namespace host::platform {

class Platform {
public:
    Platform() = delete;

    static GameService* gameService() noexcept;
    static KeyValueStore* keyValueStore() noexcept;
    static Device& device();
    // Whether a platform class of that name exists: "GKLocalPlayer" exactly when a game service is
    // installed.
    static bool classExists(std::string_view name) noexcept;

    static void install(std::shared_ptr<GameService> gameService, std::shared_ptr<KeyValueStore> keyValueStore,
                        std::shared_ptr<Device> device = nullptr);
    // The local game service and cloud store on storageDirectory, and a desktop device.
    static void installDesktop(const std::string& storageDirectory);
    // No services and a fresh desktop device.
    static void reset();
};

}  // namespace host::platform
