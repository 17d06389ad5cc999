/*
 * Builds base events, their clones and their string form. clone copies only the type and flags, so
 * the copy starts undispatched. formatToString writes the common fields, then each extra field in
 * the order given.
 */
#include "host/events/Event.h"

#include "lang/Number.h"

namespace host::events {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

Event::~Event() = default;

lang::Ref<Event> Event::clone() const {
    return lang::make<Event>(type_, bubbles_, cancelable_);
}

std::string Event::toString() const {
    return formatToString("Event");
}

std::string Event::formatToString(const char* className, std::initializer_list<Field> extra) const {
    std::string s = "[";
    s += className;
    s += " type=\"" + type_ + "\" bubbles=" + lang::str(bubbles_) + " cancelable=" + lang::str(cancelable_) +
         " eventPhase=" + lang::str(eventPhase_);
    for (const Field& f : extra) {
        s += ' ';
        s += f.name;
        s += '=';
        // Only fields marked quoted get double quotes, as in text="x".
        if (f.quoted) s += '"';
        s += f.text;
        if (f.quoted) s += '"';
    }
    s += ']';
    return s;
}

}  // namespace host::events
