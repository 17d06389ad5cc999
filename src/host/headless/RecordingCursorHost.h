#pragma once
// The native cursor of headless runs: nothing is drawn, every call is recorded, so tests can see
// which cursor shows, how often it was chosen, and which picture of an animated cursor shows at
// a given time.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "host/ui/Mouse.h"

namespace host::headless {

class RecordingCursorHost : public ui::CursorHost {
public:
    void cursorRegistered(const std::string& name, const lang::Ref<ui::MouseCursorData>& cursor) override;
    void cursorUnregistered(const std::string& name) override;
    void cursorShown(const std::string& name) override;

    // Every cursor chosen, in order (the same name again is recorded again).
    const std::vector<std::string>& shown() const noexcept { return shown_; }
    // The cursor now chosen ("" before any).
    std::string current() const { return shown_.empty() ? std::string() : shown_.back(); }
    // The pictures now registered under each name.
    const std::map<std::string, lang::Ref<ui::MouseCursorData>>& registered() const noexcept { return registered_; }
    std::size_t registrations() const noexcept { return registrations_; }
    std::size_t removals() const noexcept { return removals_; }
    // The picture that shows `ms` after the current cursor was chosen: null when it has no
    // registered pictures (the standard cursor shows).
    lang::Ref<display::BitmapData> pictureAt(double ms) const;
    void clear();

private:
    std::vector<std::string> shown_;
    std::map<std::string, lang::Ref<ui::MouseCursorData>> registered_;
    std::size_t registrations_ = 0;
    std::size_t removals_ = 0;
};

}  // namespace host::headless
