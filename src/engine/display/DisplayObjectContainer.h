#pragma once
// A display-tree node with an ordered list of children (index 0 at the back, drawn first).
//
// - The container owns its children (Refs) and sets and clears their parent links; adding or
//   removing children sends no events. removeChildren disposes by default, removeAllChildren
//   always, and dispose disposes every child.
// - Indexes given to addChildAt and setChildIndex are checked before anything changes
//   (lang::RangeError outside 0..numChildren; setChildIndex with a node that is not a child is
//   a lang::ArgumentError), so a failed call never detaches the child. removeChildAt ignores an
//   index outside the list; getChildAt and swapChildrenAt raise the range error.
// - Bounds are the union of the children's; hit tests run front to back; rendering back to
//   front, saving and restoring the render state's matrix and blend mode around each child.
// - Broadcasts collect their receivers (depth first, a node before its children) before any of
//   them runs, and hold them by Ref, so listeners may change the tree meanwhile. A container
//   broadcasts only while its dispatching flag is set.
// - A node must never be added to itself or one of its descendants (not tested).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace engine::display {

class DisplayObjectContainer : public DisplayObject {
public:
    using CompareFunction = std::function<double(DisplayObject*, DisplayObject*)>;

    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Detaches and disposes every child, then releases the filter and listeners.
    void dispose() override;

    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect) override;
    DisplayObject* hitTest(const host::geom::Point& localPoint, bool forTouch = false) override;
    void render(core::RenderSupport& support, double parentAlpha) override;

    DisplayObject* addChild(const lang::Ref<DisplayObject>& child);
    // A child of this container moves to the index; any other node leaves its former parent
    // (not disposed) and is inserted. index must lie in 0..numChildren.
    DisplayObject* addChildAt(const lang::Ref<DisplayObject>& child, std::int32_t index);
    // The child takes the place at index (appended when index >= the count before the call); the
    // node it replaces loses its parent and is disposed when asked.
    DisplayObject* replaceChildAt(const lang::Ref<DisplayObject>& child, std::int32_t index, bool dispose = false);
    // Nothing happens for a node that is not a child.
    void removeChild(DisplayObject* child, bool dispose = false);
    // Nothing happens for an index outside the list.
    void removeChildAt(std::int32_t index, bool dispose = false);
    // Removes the range [beginIndex, endIndex] from its front (endIndex below 0 or past the end:
    // the last index), disposing unless told otherwise.
    void removeChildren(std::int32_t beginIndex = 0, std::int32_t endIndex = -1, bool dispose = true);
    // Detaches and disposes every child, last to first.
    void removeAllChildren();
    // Leaves the parent and disposes this container.
    void removeAndDispose();

    // lang::RangeError outside the list.
    DisplayObject* getChildAt(std::int32_t index) const;
    // The first child of that name (null matches null), or null.
    DisplayObject* getChildByName(const lang::String& name) const;
    // -1 for a node that is not a child.
    std::int32_t getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, std::int32_t index);
    void swapChildren(DisplayObject* child1, DisplayObject* child2);
    void swapChildrenAt(std::int32_t index1, std::int32_t index2);
    // Stable merge sort; compareFunction(a, b) <= 0 keeps a before b.
    void sortChildren(const CompareFunction& compareFunction);
    // Whether the node is this container or one of its descendants (false for null).
    bool contains(const DisplayObject* child) const;

    // Sends the event to every node of the subtree that listens to its type.
    void broadcastEvent(events::Event* event);
    // The same with a pooled event of that type (not bubbling) and data.
    void broadcastEventWith(std::string_view type, const lang::Value& data = lang::Value());

    std::int32_t numChildren() const noexcept { return static_cast<std::int32_t>(mChildren.size()); }
    bool touchGroup() const noexcept { return mTouchGroup; }
    void setTouchGroup(bool value) noexcept { mTouchGroup = value; }

    // Appends to `listeners` the nodes of object's subtree that listen to eventType, depth first.
    virtual void getChildEventListeners(DisplayObject* object, std::string_view eventType,
                                        std::vector<lang::Ref<DisplayObject>>& listeners);
    // The container operations `setDispatching` and `setTouchable`, named apart from the
    // property setters they share a name with: the flag of this container and, recursively, of
    // its child containers (children that are not containers keep theirs).
    void setDispatchingRecursive(bool value);
    void setTouchableRecursive(bool value);

    static void mergeSort(std::vector<lang::Ref<DisplayObject>>& input, const CompareFunction& compareFunc,
                          std::size_t startIndex, std::size_t length, std::vector<lang::Ref<DisplayObject>>& buffer);

protected:
    // Removes up to deleteCount children from startIndex on (a negative start counts from the
    // end; both are clamped to the list) and inserts the insertee, when given, in their place,
    // in the list's own storage. Parent links are left as they are: the caller keeps them.
    void spliceChildren(std::int32_t startIndex, std::uint32_t deleteCount = 0xFFFFFFFFu,
                        const lang::Ref<DisplayObject>& insertee = nullptr);

    std::vector<lang::Ref<DisplayObject>> mChildren;
    bool mTouchGroup = false;

private:
    // Receivers of running broadcasts, used as a stack (a nested broadcast appends above).
    static std::vector<lang::Ref<DisplayObject>> sBroadcastListeners;
    static std::vector<lang::Ref<DisplayObject>> sSortBuffer;
};

}  // namespace engine::display
