#pragma once
// Looking up the named parts of a scene's layers: the level places them as named children of its
// timeline objects. Every lookup is null-safe (no parent, no such child, or a child of another
// class gives null), since which parts a layer holds depends on the arrival.

#include "display/TimelineMovie.h"
#include "engine/display/DisplayObjectContainer.h"
#include "lang/Object.h"

namespace scenes {

// The child of `parent` named `name` as a T, or null.
template <class T>
lang::Ref<T> childNamed(engine::display::DisplayObjectContainer* parent, const char* name) {
    if (!parent) return nullptr;
    return lang::Ref<T>(dynamic_cast<T*>(parent->getChildByName(name)));
}

inline lang::Ref<display::TimelineMovie> movieNamed(engine::display::DisplayObjectContainer* parent,
                                                    const char* name) {
    return childNamed<display::TimelineMovie>(parent, name);
}

// The first child of `parent` as a movie (the running action of a movie that holds one), or null.
inline display::TimelineMovie* firstMovie(engine::display::DisplayObjectContainer* parent) {
    if (!parent || parent->numChildren() == 0) return nullptr;
    return dynamic_cast<display::TimelineMovie*>(parent->getChildAt(0));
}

}  // namespace scenes
