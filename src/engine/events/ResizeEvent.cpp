/*
 * Stores a resize's width and height as a PointObject in the event data and reads them back as
 * 32-bit integers through lang::toInt32.
 */
#include "engine/events/ResizeEvent.h"

#include "engine/events/PointObject.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::events {

namespace {

// Any data whose object is not a PointObject makes the cast yield null and raises the
// null-reference error.
const PointObject& pointOf(const lang::Value& data) {
    const auto* point = dynamic_cast<const PointObject*>(data.object());
    if (!point) lang::throwNullReference();
    return *point;
}

}  // namespace

ResizeEvent::ResizeEvent(std::string_view type, std::int32_t width, std::int32_t height, bool bubbles)
    : Event(type, bubbles, lang::Value(lang::make<PointObject>(width, height))) {}

ResizeEvent::~ResizeEvent() = default;

std::int32_t ResizeEvent::width() const { return lang::toInt32(pointOf(mData).x()); }

std::int32_t ResizeEvent::height() const { return lang::toInt32(pointOf(mData).y()); }

}  // namespace engine::events
