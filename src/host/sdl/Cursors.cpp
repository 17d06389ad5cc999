/*
 * Turns cursor names into SDL cursors and keeps the one on screen in step with host::ui::Mouse. A
 * name's registered pictures become colour cursors through colourCursors(), which builds them once
 * per name and caches the result in made_. A name with no usable pictures falls back to a shared
 * system cursor. cursorShown() only records the name and marks it dirty; update(), called every
 * frame, starts the animation clock and hands over to show(). show() calls SDL_SetCursor only when
 * the cursor or frame actually changes.
 */
#include "host/sdl/Cursors.h"

#include <SDL.h>

#include <array>
#include <cmath>

#include "host/trace.h"

namespace host::sdl {

namespace {

// System cursors for names without pictures, made on first use and kept for the process.
SDL_Cursor* systemCursor(const std::string& name) {
    // Indexed by SDL_SystemCursor; each entry is created on first request and never freed.
    static std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors{};
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    // Every name not matched here or on the next line falls through to the arrow.
    if (name == "button" || name == "buttonDown" || name == "hand") id = SDL_SYSTEM_CURSOR_HAND;
    if (name == "ibeam") id = SDL_SYSTEM_CURSOR_IBEAM;
    if (!cursors[id]) cursors[id] = SDL_CreateSystemCursor(id);
    return cursors[id];
}

SDL_Cursor* colourCursor(const display::BitmapData& picture, const geom::Point& hotSpot) {
    const int w = picture.width(), h = picture.height();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < h; ++y) {
        // Rows are addressed through the surface pitch, which can be wider than w * 4 bytes.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = picture.getPixel32(x, y);
    }
    SDL_UnlockSurface(surface);
    // A hot spot outside the picture is clamped to its edge.
    const auto clampTo = [](double v, int size) {
        // A NaN or infinite hot spot becomes 0. For example, an x of 40.7 on a 32-wide picture
        // truncates to 40 and is clamped to 31.
        const int i = std::isfinite(v) ? static_cast<int>(v) : 0;
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    };
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, clampTo(hotSpot.x, w), clampTo(hotSpot.y, h));
    SDL_FreeSurface(surface);
    return cursor;
}

}  // namespace

Cursors::~Cursors() {
    for (auto& entry : made_) {
        for (SDL_Cursor* c : entry.second) {
            if (c) SDL_FreeCursor(c);
        }
    }
}

const std::vector<SDL_Cursor*>* Cursors::colourCursors(const std::string& name) {
    // A cached empty vector marks a name that failed or had no pictures, so it is not rebuilt
    // until release() drops it.
    if (auto it = made_.find(name); it != made_.end()) return it->second.empty() ? nullptr : &it->second;
    const lang::Ref<ui::MouseCursorData> data = ui::Mouse::registeredCursor(name);
    if (!data) return nullptr;
    std::vector<SDL_Cursor*> cursors;
    for (const auto& picture : data->data) {
        SDL_Cursor* c = picture ? colourCursor(*picture, data->hotSpot) : nullptr;
        // One bad picture discards the whole animation, so a cursor never shows with some of its
        // frames missing.
        if (!c) {
            trace("[Mouse] cursor \"" + name + "\" not shown: " + SDL_GetError());
            for (SDL_Cursor* made : cursors) SDL_FreeCursor(made);
            cursors.clear();
            break;
        }
        cursors.push_back(c);
    }
    // Failure is cached too, as an empty entry, so the error is traced once instead of every
    // frame.
    auto& slot = made_[name];
    slot = std::move(cursors);
    return slot.empty() ? nullptr : &slot;
}

void Cursors::release(const std::string& name) {
    auto it = made_.find(name);
    if (it == made_.end()) return;
    // The cursor on screen must not be freed while SDL shows it: switch first.
    if (name == name_) SDL_SetCursor(systemCursor(name));
    for (SDL_Cursor* c : it->second) SDL_FreeCursor(c);
    made_.erase(it);
    if (name == name_) dirty_ = true;
}

void Cursors::cursorRegistered(const std::string& name, const lang::Ref<ui::MouseCursorData>&) {
    release(name);
    // release() returns early for a name that was never made, so the shown name must be marked
    // dirty here as well.
    if (name == name_) dirty_ = true;
}

void Cursors::cursorUnregistered(const std::string& name) {
    release(name);
}

void Cursors::cursorShown(const std::string& name) {
    if (name == name_) return;  // an animation goes on when its name is chosen again
    name_ = name;
    // The animation clock starts at the next update(), not at this call.
    shownAt_ = -1.0;
    dirty_ = true;
}

void Cursors::update(double nowMs) {
    // The first update after cursorShown() fixes time zero for frameAt().
    if (shownAt_ < 0.0) shownAt_ = nowMs;
    show(nowMs, dirty_);
    dirty_ = false;
}

void Cursors::show(double nowMs, bool force) {
    const std::vector<SDL_Cursor*>* cursors = colourCursors(name_);
    if (!cursors) {
        if (force) SDL_SetCursor(systemCursor(name_));
        colour_ = false;
        frame_ = 0;
        return;
    }
    const lang::Ref<ui::MouseCursorData> data = ui::Mouse::registeredCursor(name_);
    std::size_t frame = data ? data->frameAt(nowMs - shownAt_) : 0;
    // A frame index past the built cursors falls back to the first picture.
    if (frame >= cursors->size()) frame = 0;
    if (force || !colour_ || frame != frame_) SDL_SetCursor((*cursors)[frame]);
    colour_ = true;
    frame_ = frame;
}

}  // namespace host::sdl
