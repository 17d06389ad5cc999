/*
 * Implements the child list with runtime-style errors and the added/removed event sequence.
 * Listeners run partway through addChildAt and removeChildAt and can rearrange any list. So each
 * step after a dispatch checks the state again: it copies a list before walking it, searches for
 * the child again and clamps the index. The parent link is set on insertion and cleared on removal
 * or when the container dies.
 */
#include "host/display/DisplayObjectContainer.h"

#include <algorithm>

#include "host/display/MovieClip.h"
#include "host/display/Stage.h"
#include "lang/Error.h"

namespace host::display {

namespace {

const char* const kIndexOutOfBounds = "Error #2006: The supplied index is out of bounds.";
const char* const kNotAChild = "Error #2025: The supplied DisplayObject must be a child of the caller.";

}  // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children may still be held by other Refs after the container dies, so their parent_ must not
    // dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

lang::Ref<DisplayObject> DisplayObjectContainer::addChild(const lang::Ref<DisplayObject>& child) {
    // The child is already counted, so its last position is numChildren()-1. Among three children,
    // one at index 0 moves to index 2.
    if (child && child->parent_ == this) {
        return addChildAt(child, numChildren() - 1);
    }
    return addChildAt(child, numChildren());
}

lang::Ref<DisplayObject> DisplayObjectContainer::addChildAt(const lang::Ref<DisplayObject>& child, std::int32_t index) {
    if (!child) throw lang::TypeError("Error #2007: Parameter child must be non-null.", 2007);
    if (child.get() == this) throw lang::ArgumentError("Error #2024: An object cannot be added as a child of itself.", 2024);
    // self->contains(this) is true when the child is an ancestor of this container; adding it
    // would make a cycle.
    if (auto* self = dynamic_cast<const DisplayObjectContainer*>(child.get()); self && self->contains(this)) {
        throw lang::ArgumentError(
            "Error #2150: An object cannot be added as a child to one of it's children (or children's children, etc.).", 2150);
    }
    if (child->parent_ == this) {
        // Only the order changes; no events.
        if (index < 0 || index >= numChildren()) throw lang::RangeError(kIndexOutOfBounds, 2006);
        auto it = std::find(children_.begin(), children_.end(), child);
        lang::Ref<DisplayObject> keep = *it;
        children_.erase(it);
        children_.insert(children_.begin() + index, keep);
        return child;
    }
    // A new child may go at numChildren(), which appends it.
    if (index < 0 || index > numChildren()) throw lang::RangeError(kIndexOutOfBounds, 2006);
    // The old parent's removed events run before this insertion.
    if (child->parent_) child->parent_->removeChild(child);
    index = std::min(index, numChildren());  // a removal listener may have shortened this list
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    if (child->willTrigger(events::Event::ADDED)) {
        child->dispatchEvent(lang::make<events::Event>(events::Event::ADDED, true));
    }
    // An "added" listener may already have moved the child elsewhere; then it gets no addedToStage
    // from here.
    if (stage() && child->parent_ == this) dispatchDown(child.get(), events::Event::ADDED_TO_STAGE);
    return child;
}

lang::Ref<DisplayObject> DisplayObjectContainer::removeChild(const lang::Ref<DisplayObject>& child) {
    if (!child) throw lang::TypeError("Error #2007: Parameter child must be non-null.", 2007);
    // getChildIndex throws 2025 for a stranger before any event is dispatched.
    const std::int32_t index = getChildIndex(child);
    return removeChildAt(index);
}

lang::Ref<DisplayObject> DisplayObjectContainer::removeChildAt(std::int32_t index) {
    if (index < 0 || index >= numChildren()) throw lang::RangeError(kIndexOutOfBounds, 2006);
    // The Ref keeps the child alive while listeners run, even if they drop every other reference.
    lang::Ref<DisplayObject> child = children_[static_cast<std::size_t>(index)];
    if (child->willTrigger(events::Event::REMOVED)) {
        child->dispatchEvent(lang::make<events::Event>(events::Event::REMOVED, true));
    }
    if (stage()) dispatchDown(child.get(), events::Event::REMOVED_FROM_STAGE);
    // Listeners may have moved the child already; take it out of wherever it is now in this list.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a listener already took the child out, its parent_ belongs to that move and is left as it
    // is.
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
    }
    return child;
}

lang::Ref<DisplayObject> DisplayObjectContainer::getChildAt(std::int32_t index) const {
    if (index < 0 || index >= numChildren()) throw lang::RangeError(kIndexOutOfBounds, 2006);
    return children_[static_cast<std::size_t>(index)];
}

std::int32_t DisplayObjectContainer::getChildIndex(const lang::Ref<DisplayObject>& child) const {
    if (!child) throw lang::TypeError("Error #2007: Parameter child must be non-null.", 2007);
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) throw lang::ArgumentError(kNotAChild, 2025);
    return static_cast<std::int32_t>(it - children_.begin());
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const noexcept {
    // Walks up from `child`, so a container contains itself, and null gives false.
    for (const DisplayObject* o = child; o; o = o->parent_) {
        if (o == this) return true;
    }
    return false;
}

void DisplayObjectContainer::dispatchDown(DisplayObject* object, const char* type) {
    // Dispatches to the parent before its children, and only builds an event when there is a
    // listener.
    if (object->hasEventListener(type)) object->dispatchEvent(lang::make<events::Event>(type));
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(object)) {
        // A copy: listeners may change the list.
        const std::vector<lang::Ref<DisplayObject>> children = container->children_;
        for (const auto& c : children) dispatchDown(c.get(), type);
    }
}

geom::Rectangle DisplayObjectContainer::localBounds() const {
    geom::Rectangle bounds;
    for (const auto& child : children_) {
        // Each child adds only its own content seen through its position and scale; empty children
        // are skipped. A child with (0,0,10,10) at x 5 and scaleX 2 adds (5,0,20,10).
        const geom::Rectangle r = child->localBounds();
        if (r.isEmpty()) continue;
        const geom::Matrix m(child->scaleX(), 0.0, 0.0, child->scaleY(), child->x(), child->y());
        const geom::Point a = m.transformPoint(geom::Point(r.x, r.y));
        const geom::Point b = m.transformPoint(geom::Point(r.x + r.width, r.y + r.height));
        const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        bounds = bounds.unionWith(geom::Rectangle(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0));
    }
    return bounds;
}

void DisplayObjectContainer::stopAllMovieClips() {
    if (auto* clip = dynamic_cast<MovieClip*>(this)) clip->stop();
    // Walks a copy, so a stop() that changes the children cannot break the iteration.
    for (const lang::Ref<DisplayObject>& child : std::vector<lang::Ref<DisplayObject>>(children_)) {
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(child.get())) container->stopAllMovieClips();
    }
}

}  // namespace host::display
