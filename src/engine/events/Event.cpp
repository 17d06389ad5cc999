/*
 * Implements the event record's stop flags, its text form, its reset and the static pool of
 * reusable events. fromPool hands back the most recently pooled event after resetting it, or makes
 * a new one, and toPool strips the event's links before storing it. A caller therefore takes an
 * event with fromPool, dispatches it, and returns it with toPool once the dispatch has finished.
 */
#include "engine/events/Event.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "engine/utils/formatString.h"

namespace engine::events {

std::vector<lang::Ref<Event>> Event::sEventPool;

namespace {

// The dynamic class name without its namespace ("engine::events::TouchEvent" -> "TouchEvent").
std::string shortClassName(const std::type_info& type) {
    // Falls back to the raw type name when demangling fails; std::free accepts the null pointer
    // that a failed demangle leaves.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string qualified = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    // Only the text after the last "::" is kept; a name without one is returned whole.
    const std::size_t colons = qualified.rfind("::");
    return colons == std::string::npos ? qualified : qualified.substr(colons + 2);
}

}  // namespace

Event::Event(std::string_view type, bool bubbles, lang::Value data)
    : mType(type), mBubbles(bubbles), mData(std::move(data)) {}

Event::~Event() = default;

void Event::stopPropagation() { mStopsPropagation = true; }

// Both flags are set, so the current dispatcher's remaining listeners are skipped and no further
// dispatcher up the bubble chain is visited.
void Event::stopImmediatePropagation() {
    mStopsPropagation = true;
    mStopsImmediatePropagation = true;
}

std::string Event::toString() const {
    return utils::formatString("[{0} type=\"{1}\" bubbles={2}]", shortClassName(typeid(*this)), mType, mBubbles);
}

Event* Event::reset(std::string_view type, bool bubbles, lang::Value data) {
    mType.assign(type);
    mBubbles = bubbles;
    mData = std::move(data);
    mTarget = nullptr;
    mCurrentTarget = nullptr;
    mStopsPropagation = false;
    mStopsImmediatePropagation = false;
    return this;
}

lang::Ref<Event> Event::fromPool(std::string_view type, bool bubbles, const lang::Value& data) {
    // A new event made here is always a plain Event, whatever class the caller may have in mind.
    if (sEventPool.empty()) return lang::make<Event>(type, bubbles, data);
    lang::Ref<Event> event = std::move(sEventPool.back());
    sEventPool.pop_back();
    event->reset(type, bubbles, data);
    return event;
}

void Event::toPool(Event* event) {
    if (!event) lang::throwNullReference();
    // Clearing target, current target and data leaves a pooled event pointing at no dispatcher and
    // holding no payload alive until it is reused.
    event->mTarget = nullptr;
    event->mCurrentTarget = nullptr;
    event->mData = lang::Value();
    sEventPool.emplace_back(event);
}

std::size_t Event::poolSize() noexcept { return sEventPool.size(); }

void Event::resetPool() { sEventPool.clear(); }

}  // namespace engine::events
