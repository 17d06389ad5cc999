/*
 * Connects the game to an app::Application and takes it down again. attach registers operator() as
 * the start-up hook and fatalErrorShown as the fatal-error check, both capturing this. The hook
 * creates game::Main, keeps it in main_ and puts it on the native stage, and stop and
 * fatalErrorShown reach the engine through main_. missingLevelData needs no object and runs before
 * the application exists.
 */
#include "app/GameStart.h"

#include <filesystem>
#include <system_error>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/GameHooks.h"
#include "engine/core/Engine.h"
#include "host/display/Stage.h"
#include "host/filesystem/File.h"
#include "scenes/SceneTable.h"

namespace app {

std::string GameStart::missingLevelData(const std::string& dataRoot) {
    std::error_code ec;
    const std::filesystem::path root = dataRoot.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(dataRoot);
    const std::filesystem::path pack = std::filesystem::absolute(root / kFirstPack, ec);
    // The error_code overloads do not throw, and is_regular_file gives false on any error, so a
    // path that cannot be examined counts as missing; the absolute path is returned so the message
    // says where it looked.
    return std::filesystem::is_regular_file(pack, ec) ? std::string() : pack.string();
}

void GameStart::attach(Application& application) {
    application.setStart([this](Application& app) { (*this)(app); });
    application.setFatalErrorCheck([this] { return fatalErrorShown(); });
}

bool GameStart::fatalErrorShown() const {
    // Each link is tested because main_ is empty before the start-up hook and after stop(), and
    // stop() clears mEngine first.
    return main_ && main_->mEngine && main_->mEngine->fatalErrorShown();
}

void GameStart::operator()(Application& application) {
    if (!application.options().dataDirectory.empty()) {
        host::filesystem::File::setApplicationDirectory(application.options().dataDirectory);
    }
    core::Global::installHooks();
    scenes::registerSceneClasses();
    main_ = lang::make<game::Main>();
    application.nativeStage().addChild(main_);
}

void GameStart::stop() {
    // Calling stop() twice, or before the start-up hook ran, does nothing.
    if (!main_) return;
    if (main_->mEngine) main_->mEngine->dispose();
    main_->mEngine = nullptr;
    if (auto* parent = main_->parent()) parent->removeChild(main_);
    main_ = nullptr;
    // What the game keeps goes now, while the runtime and the native display list still exist.
    core::Assets::resetForTests();
    core::Global::reset();
    engine::core::GameHooks::install(nullptr);
}

}  // namespace app
