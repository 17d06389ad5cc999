#pragma once
// The global game state: one instance (instance()) with the references the shell shares (the
// engine root, the menu, the fade quad, the arrival position) and the scene switch behind a fade
// to black, and static services: the running scene and level, the level table, the timeline
// callbacks handed to the running scene, achievements and the sign-in to the game service, the
// screen scale factors, and the touch hooks and cursor state that the engine's touch processing
// drives (installed as the engine's game hooks together with `log`).
//
// Scene switch: zatmeni(true, t, "Les", ...) darkens the root (the quad lies directly below the
// menu, above the scene); when the fade ends, onZatmeni calls loadScene, which unloads the
// running scene and its level's assets and, 17 ms later, asks the root to load the level; the
// new scene's constructor ends the loading guard and fades in from black.
//
// Sign-in: the first read of instance() starts it; a failure is retried once, a success resets
// the count. A game service that refuses the call (none on this device) ends it quietly.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/events/TouchEvent.h"
#include "host/display/DisplayObject.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "host/geom/Point.h"
#include "lang/String.h"
#include "scenes/Scene.h"

namespace display {
class ISensor;
}
namespace engine::core {
class Engine;
}
namespace game {
class Kelpmoor2;
}
namespace gui {
class Menu;
}

namespace core {

class Global : public lang::Object {
public:
    // ===================== the instance =====================
    // The singleton, made on the first call (see the construction steps in Global.cpp).
    static Global& instance();
    static bool hasInstance() noexcept { return static_cast<bool>(_instance); }

    // False when the system's name begins with the word "Windows"; nothing reads it.
    bool isMobile = true;
    // The engine root: the running scene at index 0, the fade quad, the menu on top.
    lang::Ref<game::Kelpmoor2> kelpmoorRoot;
    lang::Ref<gui::Menu> guiMenu;
    // Where the gnome arrives from, or "Load" while a save slot is being loaded.
    lang::String lastScenePosition;
    // The full-screen black quad of the fades; made by the first fade, kept for the run.
    lang::Ref<engine::display::Quad> qZatmivacka;
    bool bDebuggingSensors = false;

    // Fades to black (`state` true) or from black over `time` seconds. When a fade to black
    // ends, `scene` is loaded (see onZatmeni). A non-empty `fromScene` becomes the arrival
    // position; `stopAtmo` also fades the ambience out. A new fade replaces a running one, which
    // then never ends; a time of 0 or less jumps to the end without calling onZatmeni.
    void zatmeni(bool state, double time = 2.0, const lang::String& scene = nullptr,
                 const lang::String& fromScene = nullptr, bool stopAtmo = false);
    // End of a fade: after a fade from black the quad leaves the root; then the scene is loaded,
    // or the menu's chosen slot ("Load"), or the running scene gets the label "onZatmeni".
    void onZatmeni(const lang::String& scene = nullptr);
    // Guarded scene switch: ignored while one runs; unloads the running scene and 17 ms later
    // asks the root to load the level.
    void loadScene(const std::string& name);
    // Takes the running scene down: its sounds, star field and sensors, the scene itself and its
    // level's assets. Nothing without a running scene.
    void unloadScene();
    // "touch" listener of every sensor: hands the event to the running scene.
    void onTouchSensor(engine::events::TouchEvent* event);

    // ===================== sensor registry =====================
    // Searches run from the last registered sensor to the first, so of two sensors with one name
    // the later wins; one sensor may stand in the list more than once.
    // Appends the sensor and listens to its "touch" events (one registration per listener).
    void addSensor(display::ISensor* sensor);
    // The last sensor of that name, or null.
    display::ISensor* getSensor(const lang::String& name) const;
    // Takes the last entry of this very sensor out of the list, with its listener; nothing when
    // it is absent.
    void removeSensor(display::ISensor* sensor);
    // The same for the last sensor of that name (neither disposed nor taken from its parent).
    void removeSensorByName(const lang::String& name);
    // The last enabled sensor whose own rectangle holds the stage point (registration order, not
    // drawing order, decides); null when none does. Leaves the local point in sPoint.
    display::ISensor* hitTestSensor(const host::geom::Point& globalPoint) const;
    // Switch the last sensor of that name on / off, then refresh the cursor; an unknown name
    // does nothing at all.
    void enableSensor(const lang::String& name);
    void disableSensor(const lang::String& name);
    // Each name, from the last to the first: its last sensor on / off (unknown names skipped);
    // then the caller's list is emptied and the cursor refreshed.
    void enableSensors(std::vector<lang::String>& names);
    void disableSensors(std::vector<lang::String>& names);
    // Every sensor on (no cursor refresh) / off (then "BG" back on when enableBG).
    void enableAllSensors();
    void disableAllSensors(bool enableBG = true);
    // Debug view: every sensor but "BG" shows at alpha 0.2, or hides again at 0.
    void toggleSensorsVisibility();

    // ===================== statics =====================
    // The application's document object on the native display list; its "enterFrame" drives the
    // level loader, and its stage is the native stage whose size onResize reads.
    static inline lang::Ref<host::display::DisplayObject> main;
    static inline engine::core::Engine* sEngine = nullptr;
    // The level whose assets are loaded, and the scene that runs (both null between scenes).
    static inline lang::String currentLevel;
    static inline lang::Ref<scenes::Scene> currentScene;
    // Cleared on screens narrower than 1.6 : 1; set for good on one wider than 2 : 1.
    static inline bool sFullHD = true;
    static inline bool sUltraWide = false;
    // The scene switch is under way (set by loadScene, cleared by the new scene).
    static inline bool isLoadingScene = false;
    static inline std::int32_t sTimeLastSave = 0;
    // Hook for a loading indicator over the scenes (nothing assigns it).
    static inline lang::Ref<engine::display::Sprite> LoaderLogo;
    // The label callback and the named-child callback of the timeline players.
    static inline lang::Function onAnimLabel;
    static inline lang::Function onAddNamedObject;
    // The sensors registered by the running scene (the registry's own operations come with the
    // sensors), and the delayed-music timer.
    static inline std::vector<lang::Ref<engine::display::DisplayObject>> mSensors;
    // Scratch point of hitTestSensor: the local coordinates of the last point tested.
    static inline host::geom::Point sPoint;
    static inline std::uint32_t mDelayMusic = 0;

    // Level table: the level of each save slot 0..11; slotOf also knows "Konec" (12).
    static const std::vector<std::string> levelNames;
    static constexpr const char* saveFileName = "k2save.bin";
    // The slot of a level name; 0 for a name outside the table.
    static std::int32_t slotOf(const std::string& name);

    // Screen factors, recomputed by onResize: the scale that makes the 850 x 600 design cover the
    // stage, the size factor for touch-sized elements (1 up to 96 DPI, at most 1.8), and that
    // factor as 0..1.
    static double scale() noexcept { return sScale; }
    static double scaleByDPI() noexcept { return sScaleByDPI; }
    static double scaleByDPIinPercent() noexcept { return (sScaleByDPI - 1.0) / 0.8; }
    static double screenDPI() noexcept { return sScreenDPI; }
    static void onResize();

    // A level reached: reported to the game service when signed in (a failing report is logged
    // and changes nothing else), recorded as the level to resume, and its slot handed to the menu,
    // which raises the highest level and saves.
    static void addAchievement(const std::string& name);
    // Default timeline callbacks: to the running scene, when there is one.
    static void onGlobalAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label);
    static void onGlobalAddNamedObject(engine::display::DisplayObject* object);
    static void onAssetsLoaded() {}
    static void showLoaderLogo(double duration = 0) { (void)duration; }
    static void hideLoaderLogo(double duration = 0);
    // Stamps the time of the last save (the save file itself is the menu's).
    static void autosave(bool force = false);
    static bool isSavePossible();

    // Sound services that the timelines and the scene switch call (effects by "level/name", fades
    // of the ambience and of long sounds); they act once the sound service is there.
    static void playSound(const std::string& name, double volume);
    static void stopLastLongChanels(double fadeTime);
    static void stopAllAtmoLoop(double fadeTime);
    // Cursor set 1 (normal) or 2 (large) for the native cursors.
    static void updateNativeCursor(std::int32_t type);
    static inline std::int32_t nativeCursorType = 0;
    // Factor of the effects' and ambience's volume (the menu lowers it while open).
    static inline double sGlobalVolume = 1.0;

    // ===================== touch hooks and cursor =====================
    // Touch begin: counts the touch, turns a "button" cursor into "buttonDown" and remembers the
    // native pointer position.
    static void onMouseDown();
    // Touch end (also by cancellation): counts it off; when no touch is left, hovers the pointer
    // again so the cursor is re-read for whatever lies under it; remembers the target's cursor.
    static void onMouseUp(engine::display::DisplayObject* target);
    // Dispatches a synthetic "mouseOver" at the pointer position on the native stage, which the
    // engine takes as a hover sample. Does nothing without a native stage.
    static void updateCursor();

    // Makes these hooks and `log` the ones the engine calls, this state the timeline players'
    // shell (labels, named children, sounds, volume), and the debug log the output of `log`.
    static void installHooks();
    // Back to the start state, the instance dropped (tests).
    static void reset();

    // Name of the native cursor last set; null at start.
    static inline lang::String sCursor;
    // Touches now down (not clamped).
    static inline std::int32_t sNumPressedTouches = 0;
    // Native pointer position at the last touch begin.
    static inline double sCurTouchCursorX = std::numeric_limits<double>::quiet_NaN();
    static inline double sCurTouchCursorY = std::numeric_limits<double>::quiet_NaN();
    // Cursor name of the target of the last touch end.
    static inline lang::String sCurTouchCursorType;

    Global();
    ~Global() override;

private:
    // A cursor refresh unless a touch is down.
    static void refreshCursorAfterSensors();
    // The sensor behind a registry entry (entries are sensors only).
    static display::ISensor* sensorAt(std::size_t index);
    // Index of the last entry named `name`, or -1.
    static std::ptrdiff_t lastIndexOf(const lang::String& name);

    // Sign-in with one retry.
    void authenticateLocalPlayer();
    void localPlayerAuthenticated();
    void localPlayerNotAuthenticated();
    void removeSignInListeners();

    static inline lang::Ref<Global> _instance;
    static inline double sScale = std::numeric_limits<double>::quiet_NaN();
    static inline double sScreenDPI = 96.0;
    static inline double sScaleByDPI = 1.0;
    static inline std::int32_t sGameCenterConnectionRetry = 0;
};

}  // namespace core
