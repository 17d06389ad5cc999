#pragma once
// The pull-down menu: a sprite on top of the engine root, opened and closed by the keys, told
// about resizes, and the keeper of the save slots and of the progress on disk.
//
// Progress is two numbers, the highest slot reached (States::maxLevel, -1 for none) and the slot
// to resume (States::resumeLevel). They live in the save file "k2save.bin" of the storage
// directory (8 bytes: both as big-endian int32) and in the cloud key-value store under the same
// key (the Base64 text of both as little-endian int32). Both copies are outside input. A file
// of 4 to 7 bytes (what an interrupted write leaves) gives the highest slot and keeps the start
// value of the slot to resume; bytes after the first 8 are ignored, and the next save writes 8
// again; a shorter file, an unreadable one, or a cloud text that is not exactly eight bytes of
// strict Base64 counts as no progress and a file is then left as it is. Numbers are clamped to
// their ranges before anything uses them. The file is replaced atomically (temporary file,
// flushed, renamed), so a crash or a full disk leaves the old one. Of the file and the cloud, the
// higher slot count wins and is written back to both: an older copy from another device never
// takes progress away.
//
// Slots: a level reached enables its slot (the slot page's child n becomes the button "Slot<n>")
// and raises the highest level; a slot tapped loads its level behind a fade to black.
//
// The panel hangs above the top edge with the star handle showing at the top right. A touch on
// the menu shows the panel's bar; a tap opens the panel (a tap on the star of an open panel
// closes it), a drag follows the finger and opens or closes by the direction of its last step.
// While the panel is open the game's sound is turned down to sMenuVolume, following the panel's
// position while it is dragged. One touch is followed at a time. Missing pictures or timeline
// objects in the shared pack leave their pieces out (traced); the menu still works.

#include <cstdint>
#include <limits>
#include <string>

#include "engine/animation/Tween.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/events/TouchEvent.h"
#include "host/filesystem/File.h"
#include "host/geom/Point.h"
#include "gui/Hvezda.h"

namespace gui {

class Menu : public engine::display::Sprite {
public:
    static constexpr std::int32_t kClosed = 0;
    static constexpr std::int32_t kOpen = 2;
    // Slots with a button; the slot 12 (the ending) can be reached but has none.
    static constexpr std::int32_t kLastSlot = 11;
    static constexpr std::int32_t kFinished = 12;

    Menu();
    ~Menu() override;

    // Puts the menu on top of `target`; the first time it builds the panel and reads the saves.
    // Then lays it out and listens to touches.
    virtual void addToTarget(engine::display::DisplayObjectContainer* target, double scale);
    // Lays the panel out for the stage's size and the open state.
    virtual void onResize();
    // Opens the panel; false, changing nothing, when not `completely` or while a touch on the
    // menu is followed.
    virtual bool open(bool animate = false, bool completely = true);
    virtual void close(bool animate = false);
    // close(animate) after `delay` ms, unless a touch begins on the menu first.
    virtual void closeDelayed(double delay, bool animate = true);
    // End of every close that moved the panel: sound back up, slot page, panel hidden.
    virtual void onMenuClosed();
    virtual void onMenuOpen();
    virtual void onTouch(engine::events::TouchEvent* event);
    bool isOpen() const noexcept { return mOpenState == kOpen; }
    std::int32_t touchId() const noexcept { return mMenuTouchID; }
    void releaseTouch() noexcept { mMenuTouchID = -1; }
    // The layout scale; moves a menu on stage to its bar height and scales the star.
    void setMenuScale(double value);

    // Chooses the save directory, reads the save file (creating it on a first start) and the
    // cloud copy, and enables the reached slots. Never throws: a file or cloud that cannot be
    // used is traced and counts as no progress.
    virtual void initSaves();
    // Writes both progress values to the save file and to the cloud. A failure is traced; the
    // previous file then stays as it was.
    virtual void doSave();
    // Enables the slots `slots` down to 0 (the higher of `slots` and States::maxLevel).
    virtual void enableSaveSlots(std::int32_t slots);
    // A level of slot `num` (0..11, others ignored) is reached: its button is enabled,
    // States::maxLevel rises to it, and the progress is saved when it rose or when `save` is set.
    virtual void enableSlot(std::int32_t num, bool save = true);
    // With `zatmeni` (a tap on the slot): fade to black with the arrival "Load", the ambience and
    // the music fading out, and remember the slot. Without (at the end of that fade): close, and
    // load the slot's level. False while a scene loads or for a slot outside 0..11.
    virtual bool loadFromSlot(std::int32_t num, bool zatmeni = false);
    // The slot page (true) or the credits page (false).
    virtual void showSavesMenu(bool state);

    std::int32_t mOpenState = kClosed;
    // The current touch has become a drag.
    bool bWasMoved = false;
    // Id of the followed touch; -1 none.
    std::int32_t mMenuTouchID = -1;
    // The slot chosen by the last tap, loaded when the fade has ended.
    std::int32_t slotToLoad = -1;
    // The panel's black sheet, the handle, the page bar's two buttons (one shows at a time) and
    // the exit button (made and scaled, never shown). Null pictures when the pack lacks them.
    lang::Ref<engine::display::Quad> imgBackground;
    lang::Ref<Hvezda> btnHvezda;
    lang::Ref<engine::display::Image> btnInfo;
    lang::Ref<engine::display::Image> btnClose;
    lang::Ref<engine::display::Image> btnExit;
    // The panel, moved inside the menu.
    lang::Ref<engine::display::Sprite> container = lang::make<engine::display::Sprite>();
    // Touch position in the menu's space at touch begin, and the latest in the parent's space.
    host::geom::Point mDragOffset;
    host::geom::Point mPoint;
    // The slot page (its child n is slot n's button) and the credits page; null without art.
    lang::Ref<engine::display::DisplayObjectContainer> menuSlots;
    lang::Ref<engine::display::DisplayObjectContainer> menuCredits;
    // Layout scale S of the panel's contents, the menu's y when open, the extra bottom margin of
    // a device with a safe area, the panel's target y, the menu's y at touch begin, and the last
    // vertical step of a drag (positive down).
    double mScale = 1.0;
    double mMaxY = std::numeric_limits<double>::quiet_NaN();
    double mMaxYOfs = 0.0;
    double ofsContainer = std::numeric_limits<double>::quiet_NaN();
    double mYBeforeMove = std::numeric_limits<double>::quiet_NaN();
    double mYDiff = std::numeric_limits<double>::quiet_NaN();

    static inline std::uint32_t mCloseTimeout = 0;
    // Set for good by a resize on a wide screen.
    static inline bool sVerticalMenu = false;
    // The two slides (panel, menu), made once and reset for every slide.
    static inline lang::Ref<engine::animation::Tween> mTweenMove1;
    static inline lang::Ref<engine::animation::Tween> mTweenMove2;
    // Directory of the save file, chosen by initSaves (null until then, or when there is none).
    static inline lang::Ref<host::filesystem::File> saveDirectory;
    // The game's sound factor while the panel is open.
    static inline double sMenuVolume = 0.2;

    // The save file's bytes for these values, and the cloud text.
    static std::string saveFileBytes(std::int32_t maxLevel, std::int32_t resumeLevel);
    static std::string cloudText(std::int32_t maxLevel, std::int32_t resumeLevel);
    // The highest slot of a cloud text: exactly 12 characters of strict Base64 for 8 bytes, the
    // first little-endian int32, clamped to -1..12. Anything else is an Error naming the fault.
    static std::int32_t cloudMaxLevel(const std::string& text);

    static void resetForTests();

private:
    double stageWidth() const;
    double stageHeight() const;
    // Height of the panel's bar.
    double barHeight() const;
    // Slides `target` to `y` over 0.2 s with the reused tween.
    void slide(const lang::Ref<engine::animation::Tween>& tween, engine::display::DisplayObject* target, double y,
               const lang::Function& onComplete = {});
    void stopSlides();

    // The save file, or null when no storage directory can be had (traced).
    static lang::Ref<host::filesystem::File> saveFile();
    // Replaces the save file with these values; false (traced) when it could not.
    static bool writeSaveFile(std::int32_t maxLevel, std::int32_t resumeLevel);
    // Temporary files that a crash during a save left beside the save file.
    static void removeStaleTemporaries();
};

}  // namespace gui
