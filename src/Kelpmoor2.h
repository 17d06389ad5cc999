#pragma once
// The engine root: the running scene at index 0, the fade quad, the menu on top.
//
// It finishes the start-up (the global state, the keys, the device check, the first two packs),
// starts the game once with the logo scene and the menu, turns a level name into a running
// scene (the level's packs through the loader, then the scene class of that name), and handles
// the keyboard shortcuts for the menu, full screen and the camera.
//
// Scene table: the fifteen level names in their fixed order, each with the factory of its scene
// class. Scene classes register their factory under their name (registerScene); a name of the
// table whose class is not registered gets a plain scene that stands in for it. Level names that
// reach loadLevel from anywhere are checked against the table, and pack names are only ever
// built from the table's own strings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/display/Sprite.h"
#include "engine/events/Event.h"
#include "host/events/KeyboardEvent.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "scenes/Scene.h"

namespace game {

class Kelpmoor2 : public engine::display::Sprite {
public:
    using SceneFactory = std::function<lang::Ref<scenes::Scene>()>;

    // The level names of the scene table, in order.
    static const std::vector<std::string>& sceneNames();
    // The index of `name` in the table (exact comparison), or -1.
    static std::int32_t sceneIndex(const std::string& name);
    // Makes `factory` the maker of the scene class of table name `name`; false for a name
    // outside the table.
    static bool registerScene(const std::string& name, SceneFactory factory);
    // Whether a scene class is registered under `name`.
    static bool hasScene(const std::string& name);
    // A new scene of that table name (the stand-in when no class is registered); null outside
    // the table.
    static lang::Ref<scenes::Scene> createScene(const std::string& name);

    // Device-model identifiers that are refused (the trailing comma keeps "iPhone14," apart).
    static const std::vector<std::string>& refusedDevices();
    static constexpr const char* kRefusedMessage =
        "We are sorry, your device is not supported.\n"
        "To play this game you need at least iPad 3, iPad mini 2, iPhone 5 or iPod touch 6.\n"
        "You can ask for a refund.";

    Kelpmoor2();
    ~Kelpmoor2() override;

    // After the engine created the root: the global state, keys, device check; one engine frame
    // later (init) the packs "Univerzal" and "Logo" are queued.
    void onAddedToStage();
    void init(engine::events::Event* e = nullptr);
    void onIntroAssetsLoaded() {}
    // Once: the logo scene at the bottom, the menu faded in over 1.5 s, the scene's onInit.
    void startGame();
    void onIntroVisible();
    void onUniverzalAssetsLoaded();
    // Records the level and, on the next engine frame, queues its packs; the scene is built when
    // they are in. The current level again is ignored; a name outside the table is refused.
    void loadLevel(const std::string& id);
    void loadLevelAssets(engine::events::Event* e = nullptr);
    void loadScene();
    // Goes with the engine's stage when the engine is disposed: the key listener leaves the
    // native stage, which outlives the game.
    void dispose() override;
    // "keyDown" on the native stage.
    void onKey(host::events::KeyboardEvent* event);

    // The scene built last.
    lang::Ref<scenes::Scene> scene;

    static inline bool bStarted = false;
    static bool isGameStarted() noexcept { return bStarted; }
    // The registered scene classes and the started flag back to the start (tests).
    static void resetForTests();

private:
    // The menu made and faded in over 1.5 s.
    void addMenu();
    lang::Function keyListener() { return lang::Function::bind(this, &Kelpmoor2::onKey); }
};

}  // namespace game
