#pragma once
// A picture for a native cursor: one bitmap, or several shown one after the other at frameRate
// frames per second (an animated cursor, repeating), with the hot spot in pixels from the
// pictures' top-left corner. Registered under a name with Mouse::registerCursor.

#include <cstddef>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/geom/Point.h"
#include "lang/Object.h"

namespace host::ui {

class MouseCursorData : public lang::Object {
public:
    std::vector<lang::Ref<display::BitmapData>> data;
    geom::Point hotSpot;
    // Frames per second of an animated cursor; 0 shows the first picture only.
    double frameRate = 0.0;

    // The index of the picture shown `ms` after the cursor was first shown: the pictures in
    // order, repeating. 0 for a still cursor or a clock before its start.
    std::size_t frameAt(double ms) const noexcept;
};

}  // namespace host::ui
