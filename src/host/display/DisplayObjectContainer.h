#pragma once
// A display object with an ordered list of children (index 0 drawn first). Parents own their
// children; adding a child that has a parent moves it.
//
// Adding dispatches "added" (bubbling) on the child and, when the container is on the stage,
// "addedToStage" on the child and each of its descendants; removing dispatches "removed" and
// "removedFromStage" the same way before the child leaves. These are plain dispatches: an
// exception of a listener reaches the caller.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/display/DisplayObject.h"

namespace host::display {

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    std::int32_t numChildren() const noexcept { return static_cast<std::int32_t>(children_.size()); }
    // Errors as the runtime raises them: TypeError for null, ArgumentError for adding an object
    // to itself or to its own descendant and for a child not of this container, RangeError for
    // an index out of bounds.
    lang::Ref<DisplayObject> addChild(const lang::Ref<DisplayObject>& child);
    lang::Ref<DisplayObject> addChildAt(const lang::Ref<DisplayObject>& child, std::int32_t index);
    lang::Ref<DisplayObject> removeChild(const lang::Ref<DisplayObject>& child);
    lang::Ref<DisplayObject> removeChildAt(std::int32_t index);
    lang::Ref<DisplayObject> getChildAt(std::int32_t index) const;
    std::int32_t getChildIndex(const lang::Ref<DisplayObject>& child) const;
    // The children's bounds in this container's space, united.
    geom::Rectangle localBounds() const override;
    // True for the container itself and for any descendant.
    bool contains(const DisplayObject* child) const noexcept;
    // Stops the timeline of every movie clip in this subtree, the container itself included.
    void stopAllMovieClips();

private:
    // Announces `type` to `object` and to every descendant of it (added/removed from stage).
    static void dispatchDown(DisplayObject* object, const char* type);

    std::vector<lang::Ref<DisplayObject>> children_;
};

}  // namespace host::display
