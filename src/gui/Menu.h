#pragma once
// The pull-down menu: a sprite on top of the engine root, opened and closed by the keys, told
// about resizes, and the keeper of the save slots and of the progress on disk.
//
// Progress is two numbers, the highest slot reached (States::maxLevel, -1 for none) and the slot
// to resume (States::resumeLevel). They live in the save file "k2save.bin" of the storage
// directory (8 bytes: both as big-endian int32) and in the cloud key-value store under the same
// key (the Base64 text of both as little-endian int32). Both copies are outside input: a file of
// another size, or a cloud text that is not exactly eight bytes of strict Base64, counts as no
// progress; numbers are clamped to their ranges before anything uses them. The file is replaced
// atomically (temporary file, flushed, renamed), so a crash or a full disk leaves the old one. Of
// the file and the cloud, the higher slot count wins and is written back to both: an older copy
// from another device never takes progress away.
//
// Slots: a level reached enables its slot (the slot page's child n becomes the button "Slot<n>")
// and raises the highest level; a slot tapped loads its level behind a fade to black.

#include <cstdint>
#include <string>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "host/filesystem/File.h"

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

    // Puts the menu on top of `target`, scaled by `scale`.
    virtual void addToTarget(engine::display::DisplayObjectContainer* target, double scale);
    virtual void onResize() {}
    virtual void open(bool animate, bool completely);
    virtual void close(bool animate);
    bool isOpen() const noexcept { return mOpenState == kOpen; }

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
    // The slot chosen by the last tap, loaded when the fade has ended.
    std::int32_t slotToLoad = -1;
    // The slot page (its child n is slot n's button) and the credits page; null without art.
    lang::Ref<engine::display::DisplayObjectContainer> menuSlots;
    lang::Ref<engine::display::DisplayObjectContainer> menuCredits;

    // Directory of the save file, chosen by initSaves (null until then, or when there is none).
    static inline lang::Ref<host::filesystem::File> saveDirectory;

    // The save file's bytes for these values, and the cloud text.
    static std::string saveFileBytes(std::int32_t maxLevel, std::int32_t resumeLevel);
    static std::string cloudText(std::int32_t maxLevel, std::int32_t resumeLevel);
    // The highest slot of a cloud text: exactly 12 characters of strict Base64 for 8 bytes, the
    // first little-endian int32, clamped to -1..12. Anything else is an Error naming the fault.
    static std::int32_t cloudMaxLevel(const std::string& text);

    static void resetForTests();

private:
    // The save file, or null when no storage directory can be had (traced).
    static lang::Ref<host::filesystem::File> saveFile();
    // Replaces the save file with these values; false (traced) when it could not.
    static bool writeSaveFile(std::int32_t maxLevel, std::int32_t resumeLevel);
    bool savesRead_ = false;

    // Temporary files that a crash during a save left beside the save file.
    static void removeStaleTemporaries();
};

}  // namespace gui
