#pragma once
// The window's native cursor: colour cursors made from the pictures registered with
// host::ui::Mouse (each picture of an animated cursor becomes one SDL cursor, switched as the
// clock moves on), and SDL's system cursors for names without pictures (the hand for "button"
// and "buttonDown", the arrow for the rest). SDL cursors are made on first use and freed when
// their name is registered again or removed, and with this object.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "host/ui/Mouse.h"

struct SDL_Cursor;

namespace host::sdl {

class Cursors : public ui::CursorHost {
public:
    Cursors() = default;
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;
    ~Cursors() override;

    void cursorRegistered(const std::string& name, const lang::Ref<ui::MouseCursorData>& cursor) override;
    void cursorUnregistered(const std::string& name) override;
    void cursorShown(const std::string& name) override;

    // Shows the picture due at `nowMs` (animated cursors); called every frame.
    void update(double nowMs);

    // The name shown and the index of its picture (0 for still and system cursors).
    const std::string& shownName() const noexcept { return name_; }
    std::size_t shownFrame() const noexcept { return frame_; }
    // Whether the name shown is drawn from registered pictures.
    bool shownIsColour() const noexcept { return colour_; }

private:
    // The SDL cursors of `name`'s pictures, made on first use; empty when it has none or SDL
    // refused them.
    const std::vector<SDL_Cursor*>* colourCursors(const std::string& name);
    void release(const std::string& name);
    void show(double nowMs, bool force);

    std::map<std::string, std::vector<SDL_Cursor*>> made_;
    std::string name_ = "auto";
    double shownAt_ = -1.0;  // clock when name_ was chosen; -1 until the next update
    std::size_t frame_ = 0;
    bool colour_ = false;
    bool dirty_ = true;
};

}  // namespace host::sdl
