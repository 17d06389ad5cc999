/*
 * Keeps the scene table and drives the game root through start-up, level switches and keyboard
 * shortcuts. The scene names are a fixed list, and registerScene, hasScene and createScene consult
 * a map of factories keyed by those names, so a name outside the list gets neither a factory nor a
 * scene. Start-up spans engine frames: onAddedToStage hooks the keys and checks the device, init
 * queues the first packs, and startGame builds the logo scene once. A level switch spans frames in
 * the same way: loadLevel records the name, loadLevelAssets queues the packs, and loadScene builds
 * the scene when the loader calls back.
 */
#include "Kelpmoor2.h"

#include <algorithm>
#include <map>

#include "core/Assets.h"
#include "core/Global.h"
#include "core/ShellProbe.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "gui/Menu.h"
#include "host/display/Stage.h"
#include "host/system/Capabilities.h"
#include "host/system/System.h"
#include "log.h"

namespace game {

using core::Global;

namespace {

// A function-local static, so the map is built on first use whatever order callers run in;
// resetForTests empties it.
std::map<std::string, Kelpmoor2::SceneFactory>& registry() {
    static std::map<std::string, Kelpmoor2::SceneFactory> r;
    return r;
}

// Key codes compared with keyCode() in onKey. kKeyBack toggles the menu together with kKeyDigit0
// and is also swallowed when no scene is current.
constexpr std::uint32_t kKeyEscape = 27;
constexpr std::uint32_t kKeySpace = 32;
constexpr std::uint32_t kKeyPageUp = 33;
constexpr std::uint32_t kKeyPageDown = 34;
constexpr std::uint32_t kKeyLeft = 37;
constexpr std::uint32_t kKeyUp = 38;
constexpr std::uint32_t kKeyRight = 39;
constexpr std::uint32_t kKeyDown = 40;
constexpr std::uint32_t kKeyDigit0 = 48;
constexpr std::uint32_t kKeyF = 70;
constexpr std::uint32_t kKeyBack = 16777238;

}  // namespace

// Only sceneIndex depends on this order; loadLevel stores the table's own string as the current
// level.
const std::vector<std::string>& Kelpmoor2::sceneNames() {
    static const std::vector<std::string> names = {"Logo",       "Intro",      "Sopouch",   "Poklop",  "Snekoun",
                                                   "Les",        "Nora",       "Majak",     "Tuleni",  "Kompotarna",
                                                   "Kanalizace", "Strojovna",  "Budoar",    "Planina", "Konec"};
    return names;
}

// A linear, case-sensitive search: "Les" gives 5, while "les" gives -1.
std::int32_t Kelpmoor2::sceneIndex(const std::string& name) {
    const auto& names = sceneNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<std::int32_t>(it - names.begin());
}

// Registering a name again replaces the earlier factory. An empty factory is stored as given, and
// hasScene and createScene then treat the name as unregistered.
bool Kelpmoor2::registerScene(const std::string& name, SceneFactory factory) {
    if (sceneIndex(name) < 0) return false;
    registry()[name] = std::move(factory);
    return true;
}

bool Kelpmoor2::hasScene(const std::string& name) {
    const auto it = registry().find(name);
    return it != registry().end() && static_cast<bool>(it->second);
}

lang::Ref<scenes::Scene> Kelpmoor2::createScene(const std::string& name) {
    // The table check comes first, so an unknown name yields null rather than a plain scene;
    // loadScene stops on that null.
    if (sceneIndex(name) < 0) return nullptr;
    const auto it = registry().find(name);
    if (it != registry().end() && it->second) return it->second();
    // No class for this level yet: a plain scene stands in, so the game still runs through it.
    log("[Kelpmoor2] no scene class for " + name + ", a plain scene stands in");
    return lang::make<scenes::Scene>(name);
}

// Each entry is matched as a substring of the OS string in onAddedToStage, so one entry covers a
// whole family of model numbers.
const std::vector<std::string>& Kelpmoor2::refusedDevices() {
    static const std::vector<std::string> ids = {"iPad2,",   "iPad1,", "iPhone4,", "iPhone3,", "iPhone2,", "iPhone1,",
                                                 "iPod5,",   "iPod4,", "iPod3,",   "iPod2,",   "iPod1,"};
    return ids;
}

// Only the factory map and the started flag are reset; the name and device lists are constants.
void Kelpmoor2::resetForTests() {
    registry().clear();
    bStarted = false;
}

Kelpmoor2::Kelpmoor2() = default;
Kelpmoor2::~Kelpmoor2() = default;

void Kelpmoor2::onAddedToStage() {
    // The root is published in Global before the device check, so Main::onStartGame can reach it.
    // A refused device returns before init is scheduled, so this root queues no packs.
    Global::instance().kelpmoorRoot = lang::Ref<Kelpmoor2>(this);
    Global::currentLevel = nullptr;
    engine::core::Engine* engine = engine::core::Engine::current();
    if (engine && engine->nativeStage()) engine->nativeStage()->addEventListener("keyDown", keyListener());
    if (engine) engine->setShowStats(false);
    const std::string& os = host::system::Capabilities::os();
    const bool refused = std::any_of(refusedDevices().begin(), refusedDevices().end(),
                                     [&](const std::string& id) { return os.find(id) != std::string::npos; });
    // Without an engine, a refused device is not reported and start-up goes on.
    if (refused && engine) {
        engine->showFatalError(kRefusedMessage);
        return;
    }
    // init removes its own listener first, so it runs once on the next frame.
    addEventListener(engine::events::Event::ENTER_FRAME, lang::Function::bind(this, &Kelpmoor2::init));
}

void Kelpmoor2::init(engine::events::Event*) {
    removeEventListener(engine::events::Event::ENTER_FRAME, lang::Function::bind(this, &Kelpmoor2::init));
    core::Assets::addAssetFileToPreload("Univerzal");
    core::Assets::addAssetFileToPreload("Logo");
    // One preloadFiles call covers both queued packs. The callback captures a Ref to the root
    // rather than a raw this.
    core::Assets::instance().preloadFiles([self = lang::Ref<Kelpmoor2>(this)] { self->onIntroAssetsLoaded(); });
}

void Kelpmoor2::startGame() {
    // bStarted is static, so it blocks every root in the process until resetForTests clears it.
    if (bStarted) return;
    bStarted = true;
    scene = createScene("Logo");
    Global::currentLevel = "Logo";
    Global::currentScene = scene;
    // Index 0 puts the scene below everything already on the root, and addMenu then lands the menu
    // above it.
    addChildAt(scene, 0);
    addMenu();
    core::ShellProbe::note("startScene", "Logo", Global::instance().lastScenePosition);
    scene->onInit();
    // Because addMenu has just set guiMenu, this call does not add a second menu.
    onUniverzalAssetsLoaded();
}

void Kelpmoor2::addMenu() {
    auto menu = lang::make<gui::Menu>();
    menu->addToTarget(this, 1.0);
    menu->setAlpha(0);
    // Without a current juggler the menu stays at alpha 0.
    if (auto* juggler = engine::core::Engine::currentJuggler()) {
        juggler->tween(menu, 1.5, {{"alpha", 1.0}, {"transition", "easeIn"}});
    }
    Global::instance().guiMenu = menu;
}

void Kelpmoor2::onIntroVisible() {
    onUniverzalAssetsLoaded();
}

void Kelpmoor2::onUniverzalAssetsLoaded() {
    log("onUniverzalAssetsLoaded");
    Global::onAssetsLoaded();
    // Both startGame and onIntroVisible reach this, so the guiMenu check keeps a single menu.
    if (!Global::instance().guiMenu) addMenu();
    host::system::System::pauseForGCIfCollectionImminent(0.75);
}

void Kelpmoor2::loadLevel(const std::string& id) {
    const std::int32_t index = sceneIndex(id);
    if (index < 0) {
        // Refused before anything is built from it: no pack path, no half-loaded level. The guard
        // is cleared, so the menu and later switches keep working.
        log("[Kelpmoor2] loadLevel: unknown level \"" + id + "\" refused");
        Global::isLoadingScene = false;
        return;
    }
    // A repeated request for the running level does nothing.
    if (Global::currentLevel == id) return;
    // currentLevel is null only between onAddedToStage and startGame; after that, the old scene is
    // unloaded before the new name is stored.
    if (!Global::currentLevel.isNull()) {
        Global::instance().unloadScene();
        scene = nullptr;
        log("UNLOAD DONE");
    }
    // Indexing cannot go out of range, because index was checked to be non-negative above.
    Global::currentLevel = sceneNames()[static_cast<std::size_t>(index)];
    // The packs are queued on the next frame by loadLevelAssets, which removes its own listener so
    // it runs once per request.
    addEventListener(engine::events::Event::ENTER_FRAME, lang::Function::bind(this, &Kelpmoor2::loadLevelAssets));
}

void Kelpmoor2::loadLevelAssets(engine::events::Event*) {
    removeEventListener(engine::events::Event::ENTER_FRAME, lang::Function::bind(this, &Kelpmoor2::loadLevelAssets));
    // If currentLevel was cleared after loadLevel, nothing is queued and no scene follows.
    if (Global::currentLevel.isNull()) return;
    core::Assets::addAssetFileToPreload(Global::currentLevel.value());
    core::Assets::instance().preloadFiles([self = lang::Ref<Kelpmoor2>(this)] { self->loadScene(); });
}

void Kelpmoor2::loadScene() {
    log("loadScene start: " + Global::currentLevel.str());
    scene = createScene(Global::currentLevel.value());
    // A null scene, from a name outside the table or a factory that returns null, leaves the root
    // without a new scene and the menu as it was.
    if (!scene) return;
    Global::currentScene = scene;
    // Labels are routed to the new scene before onInit, so any label sent through
    // Global::onAnimLabel during onInit reaches it.
    Global::onAnimLabel = lang::Function::bind(scene.get(), &scenes::Scene::onAnimLabel);
    addChildAt(scene, 0);
    core::ShellProbe::note("startScene", Global::currentLevel, Global::instance().lastScenePosition);
    scene->onInit();
    if (Global::instance().guiMenu) Global::instance().guiMenu->setVisible(true);
}

void Kelpmoor2::dispose() {
    if (engine::core::Engine* engine = engine::core::Engine::current()) {
        // The engine is looked up again, and the removal is skipped when the engine or its native
        // stage is gone. The base dispose runs in every case.
        if (engine->nativeStage()) engine->nativeStage()->removeEventListener("keyDown", keyListener());
    }
    engine::display::Sprite::dispose();
}

void Kelpmoor2::onKey(host::events::KeyboardEvent* event) {
    if (!event) return;
    engine::core::Engine* engine = engine::core::Engine::current();
    host::display::Stage* stage = engine ? engine->nativeStage() : nullptr;
    const std::uint32_t code = event->keyCode();
    // Escape keeps its default action only in interactive full screen. Elsewhere it is prevented,
    // and the scene keys below are still checked.
    if (code == kKeyEscape) {
        if (stage && stage->displayState() == "fullScreenInteractive") return;
        event->preventDefault();
    }
    const lang::Ref<scenes::Scene>& current = Global::currentScene;
    // Every key except Back is ignored while no scene is current.
    if (current) {
        // An open menu closes and a menu in any other state opens; both keys stop further
        // handlers.
        if (code == kKeyDigit0 || code == kKeyBack) {
            event->preventDefault();
            event->stopImmediatePropagation();
            if (gui::Menu* menu = Global::instance().guiMenu.get()) {
                if (menu->mOpenState == gui::Menu::kOpen) menu->close(true);
                else menu->open(true, true);
            }
        }
        if (code == kKeyF && stage) {
            stage->setDisplayState(stage->displayState() == "fullScreenInteractive" ? "normal"
                                                                                    : "fullScreenInteractive");
        }
        // These keys work only in scenes with zoom enabled. Space toggles between 0 and
        // zoomFactor: with zoomFactor 0.3, presses give 0.3, 0, 0.3. Left and Right set plus or
        // minus the stage centre, and Up and Down step the zoom by 0.05.
        if (current->zoomEnabled()) {
            switch (code) {
                case kKeySpace: current->_focusZoom = current->_focusZoom != 0 ? 0.0 : current->zoomFactor; break;
                case kKeyPageUp: current->_focusZoom = 0.4; break;
                case kKeyPageDown: current->_focusZoom = 0; break;
                case kKeyLeft: current->_focusX = current->stageCenterX; break;
                case kKeyUp: current->updateFocusZoom(0.05); break;
                case kKeyRight: current->_focusX = -current->stageCenterX; break;
                case kKeyDown: current->updateFocusZoom(-0.05); break;
                default: break;
            }
        }
    } else if (code == kKeyBack) {
        event->preventDefault();
        event->stopImmediatePropagation();
    }
}

}  // namespace game
