#pragma once
// The pull-down menu as the shell uses it: a sprite on top of the engine root, opened and closed
// by the keys, told about resizes, and the keeper of the save slots (a level reached enables its
// slot and raises the highest level; a slot chosen loads its level behind a fade to black).
//
// This holds the shell's side only: the open state, the slot bookkeeping on the progress record
// and the two-step load through the fade. The menu's artwork, its drag gesture, the volume it
// lowers while open, the slot buttons and the save file with its cloud copy belong to the full
// menu, which builds on this class (doSave is where the save file is written).

#include <cstdint>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"

namespace gui {

class Menu : public engine::display::Sprite {
public:
    static constexpr std::int32_t kClosed = 0;
    static constexpr std::int32_t kOpen = 2;

    Menu();
    ~Menu() override;

    // Puts the menu on top of `target`, scaled by `scale`.
    virtual void addToTarget(engine::display::DisplayObjectContainer* target, double scale);
    virtual void onResize() {}
    virtual void open(bool animate, bool completely);
    virtual void close(bool animate);
    bool isOpen() const noexcept { return mOpenState == kOpen; }

    // A level of slot `num` (0..11, others ignored) is reached: States::maxLevel rises to it, and
    // the progress is saved when it rose or when `save` is set.
    virtual void enableSlot(std::int32_t num, bool save = true);
    // With `zatmeni` (a tap on the slot): fade to black with the arrival "Load" and remember the
    // slot. Without (at the end of that fade): close, and load the slot's level. False while a
    // scene loads or for a slot outside 0..11.
    virtual bool loadFromSlot(std::int32_t num, bool zatmeni = false);
    // Writes the progress (the save file and its cloud copy).
    virtual void doSave() {}

    std::int32_t mOpenState = kClosed;
    std::int32_t slotToLoad = 0;
};

}  // namespace gui
