#pragma once
// The global game state: one instance (instance()) with the references the shell shares (the
// engine root, the menu, the fade quad, the arrival position) and the scene switch behind a fade
// to black, and static services: the running scene and level, the level table, the timeline
// callbacks handed to the running scene, achievements and the sign-in to the game service, the
// screen scale factors, the sound service (effects, ambience loops, music; GlobalSound.cpp), and
// the touch hooks and cursor state that the engine's touch processing drives (installed as the
// engine's game hooks together with `log`).
//
// Scene switch: zatmeni(true, t, "Les", ...) darkens the root (the quad lies directly below the
// menu, above the scene); when the fade ends, onZatmeni calls loadScene, which unloads the
// running scene and its level's assets and, 17 ms later, asks the root to load the level; the
// new scene's constructor ends the loading guard and fades in from black.
//
// Sign-in: the first read of instance() starts it; a failure is retried once, a success resets
// the count. A game service that refuses the call (none on this device) ends it quietly.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/TweenSound.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/events/TouchEvent.h"
#include "engine/extensions/GaplessLoopedSound.h"
#include "host/display/DisplayObject.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundTransform.h"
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
namespace host::events {
class Event;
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
    // sensors).
    static inline std::vector<lang::Ref<engine::display::DisplayObject>> mSensors;
    // Scratch point of hitTestSensor: the local coordinates of the last point tested.
    static inline host::geom::Point sPoint;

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


    // ===================== touch hooks and cursor (GlobalCursors.cpp) =====================
    // The native cursors: twelve names, each a picture of the application in two sizes (set 1
    // normal, set 2 large, the picture names ending in "B"), "walk" a flip book of twelve
    // pictures at 30 frames per second; the four arrows under two names each.
    struct CursorPictures {
        std::vector<const char*> names;
        std::vector<std::string> set1, set2;
        host::geom::Point hotSpot1, hotSpot2;
        double frameRate;
    };
    static const std::vector<CursorPictures>& cursorTable();
    // Registers cursor set `type` (1 normal, anything else large) with the native mouse, unless
    // it is the set registered now; the cursor then becomes "auto". Each registration draws new
    // pictures of the set.
    static void updateNativeCursor(std::int32_t type);
    // Cursor set registered now: 0 none yet, 1 normal, 2 large.
    static inline std::int32_t nativeCursorType = 0;
    // The native cursor becomes `cursor`, and sCursor with it.
    static void setCursor(const lang::String& cursor);
    // The hover rule for the object under a hovering pointer (the engine's touch processing
    // applies the same rule to every hover sample): its cursor, "auto" for none, "buttonDown"
    // over a button while a touch is down; "ignore" changes nothing.
    static void onHover(engine::display::DisplayObject* target);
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

    // ===================== sound service (GlobalSound.cpp) =====================
    // Effects by "level/name" (the sounds of Assets) play once; the 32 latest effect channels
    // stay in a table so that a change of the global factor and a scene change reach them.
    // Ambience loops run by name until stopped; music is one piece at a time, with cross-fades,
    // fade-outs that a new request for the same piece takes back, and a notice to the running
    // scene when a piece ends. Volumes are 0..1, fade times seconds, lengths, positions and start
    // times milliseconds; every fade is a linear sound tween on the engine's main juggler (without
    // one, volumes are set and channels stopped at once). The global factor scales effects and
    // ambience, never music.
    using SoundChannelRef = lang::Ref<host::media::SoundChannel>;
    static constexpr std::size_t kSoundSlots = 32;

    // Plays the effect once at `volume` x the global factor (without a transform when both are
    // 1) in the highest slot that is free: empty, or its sound within its last second. With
    // none free, slot 0 is taken over and the channel it held plays on, untracked. A missing name
    // plays the fallback sound (Assets); null, and the table unchanged, when no sound results;
    // null in the slot when the mixer has no free channel.
    static SoundChannelRef playSound(const std::string& name, double volume = 1.0);
    static void playSoundLong(const std::string& name, double volume);
    // `name` + the nearest integer to random x variants (0..variants).
    static SoundChannelRef playSoundVariation(const std::string& name, std::int32_t variants, double volume);
    // `name` + the next value of a counter modulo variants + 1 (1, 2, ..., variants, 0, 1, ...).
    static SoundChannelRef playSoundVariationLinear(const std::string& name, std::int32_t variants, double volume);
    // At full volume, outside the table and the global factor.
    static SoundChannelRef playMenuSound(const std::string& name);
    // `volume` x the global factor for anything with a sound transform (a channel, a movie clip),
    // faded or at once; the slot holding it keeps `volume`. Nothing for null.
    static void volumeChannel(const lang::Ref<lang::Object>& channel, double volume, double fadeTime = 0.0);
    // Leaves the table, then fades to 0 and stops, or stops at once. Nothing for null.
    static void stopChannel(const lang::Ref<lang::Object>& channel, double fadeTime = 0.0);
    // stopChannel for every channel of the table (also those that have ended); empties it.
    static void stopLastLongChanels(double fadeTime = 0.0);
    // The factor (read by the timeline players) and its change: effects that still play go to
    // their own volume x the new factor, slots within their last second are let go untouched, and
    // every ambience loop is set through volumeChannel, so a loop plays at stored x factor²
    // (the menu lowers the factor while it is open). The same factor again changes nothing.
    static double globalVolume() noexcept { return sGlobalVolume; }
    static void setGlobalVolume(double volume, double fadeTime = 0.0);
    // 1 / factor (1 while it is 0): the menu's click at this volume sounds unreduced.
    static double menuVolume() noexcept { return sMenuVolume; }
    // Milliseconds of play: the stored game time less the time at the last load, plus the run.
    static double getCurrentGameTime();
    // The gnome's voice lines; one within half a second (juggler time) of the last is ignored.
    // rekniSound: `snd` at volume + up to 0.2; rekniNevim: "Univerzal/SkretNevim1_" (2),
    // "Univerzal/SkretNevim2_" (3) or "Univerzal/SkretNe_" + 0..3; rekniNe: rekniNevim(0).
    void rekniNevim(std::int32_t v);
    void rekniNe();
    void rekniSound(const std::string& snd, double volume = 0.8);

    // Ambience: one endless channel per name at stored volume x the factor; fading in from 0
    // when a fade time is given. A loop that is fading out is taken back by playing it again.
    static void playAtmoLoop(const std::string& name, double volume = 1.0, double fadeTime = 0.0);
    // Fades out (then onStopAtmoLoop) or stops at once and lets the asset release its samples.
    static void stopAtmoLoop(const std::string& name, double fadeTime = 0.0);
    static void stopAllAtmoLoop(double fadeTime = 0.0);
    // Sets a playing loop to `volume` itself (not scaled by the factor) and stores it.
    static void volumeAtmoLoop(const std::string& name, double volume, double fadeTime = 0.0);
    static void onStopAtmoLoop(const lang::Ref<lang::Object>& sound, const std::string& name);
    static lang::Ref<lang::Object> getAtmoLoop(const std::string& name);
    static bool isAtmoLoop(const std::string& name);
    static void resetAtmoLoopVolumes(double fadeTime);
    static void volumeAtmoMusic(const std::string& name, double volume, double fadeTime = 0.0);
    static void onStopAtmoMusic(const lang::Ref<lang::Object>& channel, const std::string& name);
    // Loops carried by the movie clip "<name>Loop" (frame 2 plays, frame 1 is silent).
    static void playMovieLoop(const std::string& name, double volume = 1.0, double fadeTime = 0.0);
    static void stopMovieLoop(const std::string& name, double fadeTime = 0.0);
    static void stopAllMovieLoop(double fadeTime = 0.0);
    static void onStopMovieLoop(const lang::Ref<lang::Object>& movie, const std::string& name);

    // Music: plays `name` once from `startTime`, fading in over `fadeTime`; the piece that
    // played fades out over fadeTime x fadeOutRatio and is then stopped, and the scene hears
    // its name. The same piece again only fades to `volume`; a piece fading out after stopMusic
    // is taken back and becomes current again. Unregistered names do nothing.
    static void playMusic(const std::string& name, double fadeTime = 0.0, double volume = 1.0,
                          double startTime = 0.0, double fadeOutRatio = 1.0);
    // Fades the current piece out (the scene hears its name at the end when `callBack` is true
    // and no other piece is current by then) or stops it at once (no notice); its position is
    // kept in States.musicEndPositions.
    static void stopMusic(double fadeTime = 0.0, bool callBack = true);
    static void volumeMusic(double volume, double fadeTime = 0.0, bool store = true);
    static void resetVolumeMusic(double fadeTime = 0.0);
    static bool isStoppingSound(const std::string& name);
    static std::int32_t numPlayingMusics() noexcept { return static_cast<std::int32_t>(sMusicChannels.size()); }
    static void delayMusic(std::int32_t time);
    static void playDelayMusicSound(const std::string& name, std::int32_t delay);
    static void cancelDelayMusicSound();
    static SoundChannelRef playMusicSound(const std::string& name, const lang::String& music);
    static void playFletna(const std::string& name);

    // Music channels started and not yet released (the current one among them).
    static inline std::vector<SoundChannelRef> sMusicChannels;
    static inline SoundChannelRef currentMusic;
    static inline lang::String currentMusicName;
    static inline double currentMusicVolume = std::numeric_limits<double>::quiet_NaN();
    static inline SoundChannelRef chFletna;
    // Gapless loops by channel (weak keys: the channel is not kept); nothing fills it.
    static inline std::map<const lang::Object*, lang::Ref<engine::extensions::GaplessLoopedSound>> sGaplessSounds;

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

    // ---- sound service ----
    static void _volumeChannel(const lang::Ref<lang::Object>& channel, double volume, double fadeTime);
    static void onStopChannel(const lang::Ref<lang::Object>& channel);
    // "soundComplete" of a music channel.
    static void onMusicEnded(host::events::Event* e);
    // Completions of a cross-fade's fade-out and of stopMusic's fade-out.
    static void onMusicSwitched(const SoundChannelRef& channel, const lang::String& name);
    static void onMusicStopped(const SoundChannelRef& channel, const lang::String& name, bool callBack);
    static void releaseStoppingSound(const lang::String& name);
    static void registerMusicChannel(const SoundChannelRef& channel, const lang::String& name);
    static void releaseMusicChannel(const host::media::SoundChannel* channel);
    static void onContinueMusic() {}
    // The sound statics back to their start values (part of reset).
    static void resetSound();

    static inline std::map<std::string, lang::Ref<lang::Object>> sPlayingAtmoMusic;
    static inline std::map<std::string, lang::Ref<lang::Object>> sPlayingAtmoLoop;
    static inline std::map<std::string, lang::Ref<lang::Object>> sStopingAtmoLoop;
    static inline std::map<std::string, double> sPlayingAtmoLoopVolume;
    static inline lang::Ref<host::media::SoundTransform> sVolumeTransform = lang::make<host::media::SoundTransform>();
    static inline std::vector<lang::Ref<engine::animation::TweenSound>> sStoppingSounds;
    // The name each entry of sMusicChannels plays, so that an ending piece is known by its own.
    static inline std::vector<lang::String> sMusicChannelNames;
    static inline std::uint32_t mDelayMusic = 0;
    static inline std::uint32_t iDelaySound = 0;
    static inline std::int32_t sSoundVariantCounter = 0;
    static inline double sGlobalVolume = 1.0;
    static inline double sMenuVolume = 1.0;
    static inline std::array<SoundChannelRef, kSoundSlots> sLastSoundChannels;
    static inline std::array<double, kSoundSlots> sLastSoundVolumes{};
    static inline std::array<double, kSoundSlots> sLastSoundLengths{};
    static inline std::int32_t sLastSoundChannelNum = -1;
    // Juggler time (s) at which the last voice line started.
    double numNevim = 0;
};

}  // namespace core
