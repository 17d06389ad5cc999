#pragma once
// Announces a new size: its data is a PointObject whose x is the new width and y the new height.

#include <cstdint>
#include <string_view>

#include "engine/events/Event.h"

namespace engine::events {

class ResizeEvent : public Event {
public:
    static constexpr const char* RESIZE = "resize";

    ResizeEvent(std::string_view type, std::int32_t width, std::int32_t height, bool bubbles = false);
    ~ResizeEvent() override;

    // The point's x and y as integers. Data that is not a point is the null-reference error.
    std::int32_t width() const;
    std::int32_t height() const;
};

}  // namespace engine::events
