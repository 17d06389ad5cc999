/*
 * Records cursor-host calls: a registration replaces any entry under that name and is counted, a
 * removal erases it and is counted even when the name was absent, and each shown name is appended;
 * clear() keeps the registered map.
 */
#include "host/headless/RecordingCursorHost.h"

namespace host::headless {

void RecordingCursorHost::cursorRegistered(const std::string& name, const lang::Ref<ui::MouseCursorData>& cursor) {
    registered_[name] = cursor;
    ++registrations_;
}

void RecordingCursorHost::cursorUnregistered(const std::string& name) {
    registered_.erase(name);
    ++removals_;
}

void RecordingCursorHost::cursorShown(const std::string& name) {
    shown_.push_back(name);
}

lang::Ref<display::BitmapData> RecordingCursorHost::pictureAt(double ms) const {
    // Looks the cursor up in ui::Mouse's registry, not in registered_.
    const lang::Ref<ui::MouseCursorData> cursor = ui::Mouse::registeredCursor(current());
    if (!cursor) return nullptr;
    return cursor->data[cursor->frameAt(ms)];
}

void RecordingCursorHost::clear() {
    shown_.clear();
    registrations_ = 0;
    removals_ = 0;
}

}  // namespace host::headless
