/*
 * Game-wide state and services that the engine, the timeline players and the scenes share through
 * Global's statics and its single instance. The hook objects forward engine and timeline callbacks
 * to those statics. Sign-in to GameCenter is tried at most twice. A scene switch runs as a chain:
 * zatmeni tweens a black quad, its completion onZatmeni calls loadScene, which unloads the current
 * scene and its level's assets and schedules the root's loadLevel 17 ms later. Sensors are kept as
 * display objects in mSensors, and every lookup by name or point runs from the newest entry down,
 * so the last one added wins.
 */
#include "core/Global.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Kelpmoor2.h"
#include "States.h"
#include "core/Assets.h"
#include "core/ShellProbe.h"
#include "display/Debug.h"
#include "display/ISensor.h"
#include "display/ITimelineShell.h"
#include "display/TimelineMovie.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/core/GameHooks.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "gui/Menu.h"
#include "host/Runtime.h"
#include "host/display/Stage.h"
#include "host/events/MouseEvent.h"
#include "host/system/Capabilities.h"
#include "host/trace.h"
#include "host/ui/Mouse.h"
#include "host/utils/timers.h"
#include "lang/Error.h"
#include "lang/Number.h"
#include "lang/Value.h"
#include "lang/Object.h"
#include "log.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "scenes/Scene.h"

namespace core {

using net::zorovovirezud::ANETolvaneIOS::GameCenter;

namespace {

// The native stage of the current engine instance; without one (start-up, tests of the hooks alone)
// the runtime's stage, which is the object the engine is given.
host::display::Stage* nativeStage() {
    // Prefers the current engine's own native stage; returns null only when there is neither an
    // engine stage nor a runtime.
    if (engine::core::Engine* current = engine::core::Engine::current()) {
        if (host::display::Stage* stage = current->nativeStage()) return stage;
    }
    host::Runtime* runtime = host::Runtime::current();
    return runtime ? &runtime->stage() : nullptr;
}

// What the engine calls in the game.
class GlobalHooks final : public engine::core::GameHooks {
public:
    // Each hook forwards to Global's static state, so the engine reads and writes the same cursor
    // and touch count the game keeps.
    void onMouseDown() override { Global::onMouseDown(); }
    void onMouseUp(engine::display::DisplayObject* target) override { Global::onMouseUp(target); }
    lang::String cursor() const override { return Global::sCursor; }
    void setCursor(const lang::String& name) override { Global::sCursor = name; }
    std::int32_t numPressedTouches() const override { return Global::sNumPressedTouches; }
    void log(const lang::String& text) override { game::log(text); }
};

// What the timeline players call in the game.
class GlobalTimelineShell final : public display::ITimelineShell {
public:
    void onGlobalAnimLabel(display::TimelineMovie* movie, const lang::String& label) override {
        Global::onGlobalAnimLabel(movie, label);
    }
    void onAddNamedObject(engine::display::DisplayObject* child) override {
        // Checked because reset() sets onAddNamedObject to null.
        if (Global::onAddNamedObject) Global::onAddNamedObject(child);
    }
    void playSound(const std::string& name, double volume) override { Global::playSound(name, volume); }
    double globalVolume() const override { return Global::globalVolume(); }
};

// A null string and an empty string both count as empty, so a missing scene name acts like "".
bool nonEmpty(const lang::String& s) {
    return !s.isNull() && !s.value().empty();
}

engine::animation::Juggler* juggler() {
    return engine::core::Engine::currentJuggler();
}

// Size of the engine stage the root is on (the root's base), or of the current engine's stage.
void engineStageSize(game::Kelpmoor2* root, double& width, double& height) {
    engine::display::Stage* stage = nullptr;
    // The root's base is used only when it is an engine stage; otherwise the current engine's
    // stage. With neither, both sizes are 0.
    if (root) stage = dynamic_cast<engine::display::Stage*>(root->base());
    if (!stage) {
        if (engine::core::Engine* e = engine::core::Engine::current()) stage = e->stage();
    }
    width = stage ? stage->stageWidth() : 0.0;
    height = stage ? stage->stageHeight() : 0.0;
}

}  // namespace

// The position in this list is the slot number: "Intro" is 0 and "Tuleni" 11, so slotOf gives
// "Les" 8, "Konec" 12 (one past the list) and any unknown name 0, the same as "Intro".
const std::vector<std::string> Global::levelNames = {"Intro",      "Poklop", "Snekoun", "Sopouch",
                                                     "Kompotarna", "Kanalizace", "Budoar", "Planina",
                                                     "Les",        "Nora",   "Majak",   "Tuleni"};

std::int32_t Global::slotOf(const std::string& name) {
    if (name == "Konec") return 12;
    const auto it = std::find(levelNames.begin(), levelNames.end(), name);
    return it == levelNames.end() ? 0 : static_cast<std::int32_t>(it - levelNames.begin());
}

// =============================================================================================
// The instance
// =============================================================================================

Global& Global::instance() {
    if (!_instance) {
        _instance = lang::make<Global>();
        // Sign-in and cloud check once the instance is in place, so that a listener finds it.
        _instance->authenticateLocalPlayer();
        if (GameCenter::isCloudSupported()) {
            // The cloud value stored under saveFileName is traced before the sync runs.
            host::trace("cloud supported " + GameCenter::iCloudGetValue(saveFileName).str());
            GameCenter::iCloudSync();
        }
    }
    return *_instance;
}

Global::Global() {
    // Only the first word of the OS string is compared, so every OS other than "Windows",
    // including an empty string, counts as mobile.
    std::istringstream words(host::system::Capabilities::os());
    std::string first;
    words >> first;
    isMobile = first != "Windows";
    GameCenter::init();
    onAnimLabel = lang::Function(&Global::onGlobalAnimLabel);
    onAddNamedObject = lang::Function(&Global::onGlobalAddNamedObject);
}

Global::~Global() = default;

// ---- sign-in with one retry ----

void Global::authenticateLocalPlayer() {
    // The counter goes up before every attempt; localPlayerNotAuthenticated retries only while it
    // is at most 1, so there are at most two attempts, and a success sets it back to 0.
    ++sGameCenterConnectionRetry;
    host::trace("GameCenter.authenticateLocalPlayer():");
    try {
        GameCenter::localPlayerAuthenticated->add(lang::Function::bind(this, &Global::localPlayerAuthenticated));
        GameCenter::localPlayerNotAuthenticated->add(lang::Function::bind(this, &Global::localPlayerNotAuthenticated));
        GameCenter::authenticateLocalPlayer();
    } catch (const lang::Error& e) {
        // The listeners come off again when the call throws, so a later attempt does not register
        // them twice.
        removeSignInListeners();
        host::trace(e.toString());
    }
}

void Global::removeSignInListeners() {
    GameCenter::localPlayerAuthenticated->remove(lang::Function::bind(this, &Global::localPlayerAuthenticated));
    GameCenter::localPlayerNotAuthenticated->remove(lang::Function::bind(this, &Global::localPlayerNotAuthenticated));
}

void Global::localPlayerAuthenticated() {
    sGameCenterConnectionRetry = 0;
    removeSignInListeners();
    host::trace(std::string("  localPlayerAuthenticated ") + (GameCenter::isAuthenticated() ? "true" : "false"));
    if (auto player = GameCenter::localPlayer()) {
        // The player's identifier stays out of the logs.
        host::trace("  id: (withheld)  alias: " + player->alias.str());
    }
}

void Global::localPlayerNotAuthenticated() {
    removeSignInListeners();
    host::trace("  localPlayerNotAuthenticated retry:" + lang::str(sGameCenterConnectionRetry));
    if (sGameCenterConnectionRetry <= 1) authenticateLocalPlayer();
}

// =============================================================================================
// Fades and the scene switch
// =============================================================================================

void Global::zatmeni(bool state, double time, const lang::String& scene, const lang::String& fromScene, bool stopAtmo) {
    ShellProbe::note("zatmeni", state, time, scene, fromScene, stopAtmo);
    double width = 0, height = 0;
    engineStageSize(kelpmoorRoot.get(), width, height);
    if (qZatmivacka) {
        // Removing the earlier fade's tween keeps its completion from calling onZatmeni for a
        // superseded switch.
        if (auto* j = juggler()) j->removeTweens(qZatmivacka.get());
        qZatmivacka->setWidth(width);
        qZatmivacka->setHeight(height);
    } else {
        // A new quad is at least 1 x 1, even when no stage size is known yet.
        qZatmivacka = lang::make<engine::display::Quad>(std::max(width, 1.0), std::max(height, 1.0), 0x000000u, true);
    }
    // Directly below the menu; on top while the menu is not (yet) in the root.
    if (kelpmoorRoot) {
        const std::int32_t menuIndex = guiMenu ? kelpmoorRoot->getChildIndex(guiMenu.get()) : -1;
        const std::int32_t own = kelpmoorRoot->getChildIndex(qZatmivacka.get());
        if (own < 0) {
            if (menuIndex < 0) kelpmoorRoot->addChild(qZatmivacka);
            else kelpmoorRoot->addChildAt(qZatmivacka, menuIndex);
        } else if (menuIndex < 0) {
            kelpmoorRoot->setChildIndex(qZatmivacka.get(), kelpmoorRoot->numChildren() - 1);
        } else {
            // When the quad already sits below the menu, taking it out shifts the menu down one
            // place, so the target is menuIndex - 1. For example, with the quad at 2 and the menu
            // at 5, the quad goes to 4 and the menu ends at 5, directly above it.
            kelpmoorRoot->setChildIndex(qZatmivacka.get(), own < menuIndex ? menuIndex - 1 : menuIndex);
        }
    }
    qZatmivacka->setVisible(true);
    // With state true the screen darkens from alpha 0 to 1; with false it lightens from 1 to 0.
    qZatmivacka->setAlpha(state ? 0.0 : 1.0);
    // Remembered for onZatmeni, which reloads the menu's slot when the switch came from "Load".
    if (nonEmpty(fromScene)) lastScenePosition = fromScene;

    const double end = state ? 1.0 : 0.0;
    // onZatmeni is reached only through this tween's completion; with no time or no juggler the
    // alpha jumps to its end and no scene switch follows.
    if (time > 0 && juggler()) {
        juggler()->tween(qZatmivacka, time,
                         {{"alpha", end},
                          {"transition", "easeIn"},
                          {"onComplete", lang::Function::bind(this, &Global::onZatmeni)},
                          {"onCompleteArgs", lang::Value::newArray({lang::Value(scene)})}});
    } else {
        qZatmivacka->setAlpha(end);
    }
    // The loader logo is shown only while darkening toward a named scene; every other fade hides
    // it over the same time.
    if (nonEmpty(scene) && state) showLoaderLogo(time);
    else hideLoaderLogo(time);
    if (stopAtmo) stopAllAtmoLoop(time + 0.5);
}

void Global::onZatmeni(const lang::String& scene) {
    host::trace("ONZATMENI " + scene.str());
    // After a fade to black (alpha 1) the quad stays up to cover the loading; only a quad that has
    // faded out is removed.
    if (qZatmivacka && qZatmivacka->alpha() < 1.0) qZatmivacka->removeFromParent();
    if (nonEmpty(scene)) {
        loadScene(scene.value());
    } else if (lastScenePosition == "Load") {
        if (guiMenu) guiMenu->loadFromSlot(guiMenu->slotToLoad, false);
    } else if (currentScene) {
        ShellProbe::note("label", nullptr, "onZatmeni");
        currentScene->onAnimLabel(nullptr, "onZatmeni");
    }
}

void Global::loadScene(const std::string& name) {
    // A second switch is ignored while isLoadingScene is set.
    if (isLoadingScene) return;
    isLoadingScene = true;
    ShellProbe::note("loadScene", name);
    if (qZatmivacka) {
        if (auto* j = juggler()) j->removeTweens(qZatmivacka.get());
    }
    // The old scene and its level go before the new level is scheduled.
    unloadScene();
    lang::Ref<game::Kelpmoor2> root = kelpmoorRoot;
    host::Runtime* runtime = host::Runtime::current();
    // The root is held by its own reference, so it stays alive until the delayed loadLevel runs.
    // Without a runtime or a root, nothing is scheduled.
    if (runtime && root) runtime->schedule([root, name] { root->loadLevel(name); }, 17);
    sTimeLastSave = -100000;
}

void Global::unloadScene() {
    if (!currentScene) return;
    game::log("UNLOAD SCENE: " + currentScene->toString());
    stopLastLongChanels(0.5);
    if (currentScene->_layerHvezdy && currentScene->_layerHvezdy->parent()) {
        currentScene->_layerHvezdy->removeFromParent();
    }
    // It is bound the same way as in addSensor, so that the listener added there can be removed
    // here.
    const lang::Function sensorListener = lang::Function::bind(this, &Global::onTouchSensor);
    for (auto it = mSensors.rbegin(); it != mSensors.rend(); ++it) {
        (*it)->removeFromParent();
        (*it)->removeEventListener("touch", sensorListener);
    }
    mSensors.clear();
    // The local reference keeps the scene alive through dispose, even if something dispose calls
    // clears currentScene.
    lang::Ref<scenes::Scene> scene = currentScene;
    scene->dispose();
    currentScene = nullptr;
    if (mDelayMusic) {
        // A pending delayed-music timeout is cleared, so it cannot fire after the scene has gone.
        if (host::Runtime* runtime = host::Runtime::current()) runtime->clearTimeout(mDelayMusic);
        mDelayMusic = 0;
    }
    // The level's assets go before the next level loads: the next level reuses the same id range,
    // so a pooled instance left behind would be handed out again with the old level's definition
    // (and read the old level's string-pool indexes against the new level's strings). The record
    // is forgotten too, so that the level loads again when it is entered again.
    if (!currentLevel.isNull()) {
        Assets::unloadLevel(currentLevel.value());
        Assets::mLevels.erase(currentLevel.value());
    }
    currentLevel = nullptr;
}

void Global::onTouchSensor(engine::events::TouchEvent* event) {
    if (currentScene) currentScene->onTouchSensor(event);
}

// =============================================================================================
// Sensor registry
// =============================================================================================

display::ISensor* Global::sensorAt(std::size_t index) {
    // Null when the entry is not an ISensor; index must be below mSensors.size().
    return dynamic_cast<display::ISensor*>(mSensors[index].get());
}

std::ptrdiff_t Global::lastIndexOf(const lang::String& name) {
    // Searches from the back, so of several sensors with the same name the last added is found; -1
    // when there is none.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(mSensors.size()) - 1; i >= 0; --i) {
        if (mSensors[static_cast<std::size_t>(i)]->name() == name) return i;
    }
    return -1;
}

void Global::addSensor(display::ISensor* sensor) {
    if (!sensor) return;
    engine::display::DisplayObject& object = sensor->sensorObject();
    // Stored as its display object; its touch events go to the current scene through
    // onTouchSensor.
    mSensors.emplace_back(&object);
    object.addEventListener("touch", lang::Function::bind(this, &Global::onTouchSensor));
}

display::ISensor* Global::getSensor(const lang::String& name) const {
    const std::ptrdiff_t i = lastIndexOf(name);
    return i < 0 ? nullptr : sensorAt(static_cast<std::size_t>(i));
}

void Global::removeSensor(display::ISensor* sensor) {
    if (!sensor) return;
    engine::display::DisplayObject* object = &sensor->sensorObject();
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(mSensors.size()) - 1; i >= 0; --i) {
        // Matched by object address, so only the last entry holding this object is removed.
        if (mSensors[static_cast<std::size_t>(i)].get() != object) continue;
        // Held by the entry until it is erased: a sensor that is being disposed stays alive.
        lang::Ref<engine::display::DisplayObject> entry = mSensors[static_cast<std::size_t>(i)];
        entry->removeEventListener("touch", lang::Function::bind(this, &Global::onTouchSensor));
        mSensors.erase(mSensors.begin() + i);
        return;
    }
}

void Global::removeSensorByName(const lang::String& name) {
    const std::ptrdiff_t i = lastIndexOf(name);
    if (i >= 0) removeSensor(sensorAt(static_cast<std::size_t>(i)));
}

display::ISensor* Global::hitTestSensor(const host::geom::Point& globalPoint) const {
    // Tests from the newest sensor down. The point is converted into each object's local space in
    // the shared sPoint, disabled sensors are passed over, and the first hit is returned.
    for (std::size_t i = mSensors.size(); i-- > 0;) {
        engine::display::DisplayObject& object = *mSensors[i];
        object.globalToLocal(globalPoint, sPoint);
        display::ISensor* sensor = sensorAt(i);
        if (sensor && sensor->enabled() && object.hitTest(sPoint, false)) return sensor;
    }
    return nullptr;
}

void Global::refreshCursorAfterSensors() {
    // The cursor is refreshed only while no touch is pressed.
    if (sNumPressedTouches == 0) updateCursor();
}

void Global::enableSensor(const lang::String& name) {
    display::ISensor* sensor = getSensor(name);
    if (!sensor) return;
    sensor->setEnabled(true);
    refreshCursorAfterSensors();
}

void Global::disableSensor(const lang::String& name) {
    display::ISensor* sensor = getSensor(name);
    if (!sensor) return;
    sensor->setEnabled(false);
    refreshCursorAfterSensors();
}

void Global::enableSensors(std::vector<lang::String>& names) {
    // Unknown names are skipped, and the caller's list is emptied afterwards.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (display::ISensor* sensor = getSensor(*it)) sensor->setEnabled(true);
    }
    names.clear();
    refreshCursorAfterSensors();
}

void Global::disableSensors(std::vector<lang::String>& names) {
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (display::ISensor* sensor = getSensor(*it)) sensor->setEnabled(false);
    }
    names.clear();
    refreshCursorAfterSensors();
}

void Global::enableAllSensors() {
    for (std::size_t i = mSensors.size(); i-- > 0;) {
        if (display::ISensor* sensor = sensorAt(i)) sensor->setEnabled(true);
    }
}

void Global::disableAllSensors(bool enableBG) {
    for (std::size_t i = mSensors.size(); i-- > 0;) {
        if (display::ISensor* sensor = sensorAt(i)) sensor->setEnabled(false);
    }
    // After everything is disabled, the sensor named "BG" is enabled again on request.
    if (enableBG) enableSensor("BG");
}

void Global::toggleSensorsVisibility() {
    bDebuggingSensors = !bDebuggingSensors;
    const double alpha = bDebuggingSensors ? 0.2 : 0.0;
    for (std::size_t i = mSensors.size(); i-- > 0;) {
        // Sensors named "BG" keep their alpha; all others show at 0.2 while debugging and are
        // invisible otherwise.
        if (!(mSensors[i]->name() == "BG")) mSensors[i]->setAlpha(alpha);
    }
}

// =============================================================================================
// Static services
// =============================================================================================

void Global::onResize() {
    // Falls back to the engine's or the runtime's stage; with no stage at all, nothing is changed.
    host::display::Stage* stage = main ? main->stage() : nullptr;
    if (!stage) stage = nativeStage();
    if (!stage) return;
    const double w = stage->stageWidth(), h = stage->stageHeight();
    const double d = std::sqrt(w * w + h * h);
    // The larger of the two ratios wins: a 1920 x 1080 stage gives max(1.8, 2.259) = 2.259.
    sScale = std::max(h / 600.0, w / 850.0);
    sScreenDPI = host::system::Capabilities::screenDPI();
    if (sScreenDPI <= 96.0) {
        sScaleByDPI = 1.0;
    } else {
        // This grows with DPI above 96 and shrinks with the stage diagonal d, capped at 1.8. For
        // 1920 x 1080 (d of about 2203) at 192 DPI: 1040.43 / 2203 x 0.0020833 x 96 + 1 gives
        // about 1.094.
        sScaleByDPI = 1040.43260233424 / d * 0.00208333333333333 * (sScreenDPI - 96.0) + 1.0;
        if (sScaleByDPI > 1.8) sScaleByDPI = 1.8;
    }
    // Only ever set true here; it goes back to false only in reset().
    if (w / h > 2.0) sUltraWide = true;
    game::log("Global onResize, sScreenDPI: " + lang::str(sScreenDPI) + " sScaleByDPI: " + lang::str(sScaleByDPI) +
              " stageWidth:" + lang::str(w) + " stageHeight:" + lang::str(h));
    if (_instance) {
        if (_instance->guiMenu) _instance->guiMenu->onResize();
        if (currentScene) currentScene->onResize();
        if (_instance->qZatmivacka) {
            double ew = 0, eh = 0;
            engineStageSize(_instance->kelpmoorRoot.get(), ew, eh);
            _instance->qZatmivacka->setWidth(ew);
            _instance->qZatmivacka->setHeight(eh);
        }
    }
    // A scale above 1 selects native cursor size 2.
    updateNativeCursor(sScale > 1.0 ? 2 : 1);
    if (LoaderLogo) {
        // The loader logo is kept centred on the native stage.
        LoaderLogo->setX(w * 0.5);
        LoaderLogo->setY(h * 0.5);
    }
}

void Global::addAchievement(const std::string& name) {
    ShellProbe::note("addAchievement", name);
    if (GameCenter::isAuthenticated()) {
        // A failing report must not cost the progress below.
        try {
            GameCenter::reportAchievement(name, 1.0, false);
        } catch (const lang::Error& e) {
            game::log("[GLOBAL] achievement " + name + " not reported: " + e.message());
        }
    }
    // An achievement named after a level opens that level's slot; any other name gives slot 0.
    const std::int32_t slot = slotOf(name);
    game::States::resumeLevel = slot;
    if (_instance && _instance->guiMenu) _instance->guiMenu->enableSlot(slot, true);
}

void Global::onGlobalAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    if (!currentScene) return;
    ShellProbe::note("label", anim ? anim->name() : lang::String(), label);
    currentScene->onAnimLabel(anim, label);
}

void Global::onGlobalAddNamedObject(engine::display::DisplayObject* object) {
    host::trace("GLOBAL NAMED: " + (object ? object->name().str() : std::string("null")));
    if (currentScene) currentScene->onAddNamedObject(object);
}

void Global::hideLoaderLogo(double duration) {
    if (!LoaderLogo || !LoaderLogo->parent()) return;
    // A running tween on the logo is removed first, so an earlier show or hide does not fight this
    // one.
    if (auto* j = juggler()) j->removeTweens(LoaderLogo.get());
    if (duration == 0 || !juggler()) {
        LoaderLogo->removeFromParent();
        return;
    }
    lang::Ref<engine::display::Sprite> logo = LoaderLogo;
    // The captured reference keeps the logo alive until the fade removes it.
    juggler()->tween(logo, duration, {{"alpha", 0.0}, {"transition", "easeInOut"}, {"onComplete", lang::Function([logo] {
                                          logo->removeFromParent();
                                      })}});
}

void Global::autosave(bool) {
    // The argument is ignored; only the time in ms from getTimer is recorded.
    sTimeLastSave = host::utils::getTimer();
}

bool Global::isSavePossible() {
    // Saving is refused only in "Intro" and "Outro".
    return currentLevel != "Intro" && currentLevel != "Outro";
}


// =============================================================================================
// Hooks
// =============================================================================================

void Global::installHooks() {
    // Function-local statics, so the installed pointers stay valid after this returns, and
    // repeated calls install the same objects.
    static GlobalHooks hooks;
    static GlobalTimelineShell timelineShell;
    engine::core::GameHooks::install(&hooks);
    display::ITimelineShell::install(&timelineShell);
    display::Debug::install();
}

void Global::reset() {
    if (_instance) {
        // The sign-in handlers bound to the instance are unregistered before the instance is
        // dropped.
        _instance->removeSignInListeners();
        _instance->kelpmoorRoot = nullptr;
        _instance->guiMenu = nullptr;
        _instance->qZatmivacka = nullptr;
    }
    _instance = nullptr;
    sCursor = nullptr;
    sNumPressedTouches = 0;
    sCurTouchCursorX = std::numeric_limits<double>::quiet_NaN();
    sCurTouchCursorY = std::numeric_limits<double>::quiet_NaN();
    sCurTouchCursorType = nullptr;
    main = nullptr;
    sEngine = nullptr;
    currentLevel = nullptr;
    currentScene = nullptr;
    sFullHD = true;
    sUltraWide = false;
    isLoadingScene = false;
    sTimeLastSave = 0;
    LoaderLogo = nullptr;
    onAnimLabel = nullptr;
    onAddNamedObject = nullptr;
    mSensors.clear();
    sPoint = host::geom::Point();
    resetSound();
    nativeCursorType = 0;
    // NaN until the next onResize computes the scale.
    sScale = std::numeric_limits<double>::quiet_NaN();
    sScreenDPI = 96.0;
    sScaleByDPI = 1.0;
    sGameCenterConnectionRetry = 0;
    display::Debug::resetForTests();
}

}  // namespace core
