/*
 * Keeps the children as an ordered list of Refs, where index 0 is drawn first and the last child
 * is hit-tested first. The add, replace and remove paths keep the children's parent links in step
 * with that list. A node added here is first taken from its former parent. Broadcasts first gather
 * every listening node of the subtree into a shared static stack and only then dispatch, so
 * listeners that change the tree don't disturb the walk. Bounds, hit tests and drawing combine the
 * children's own results through their transformation matrices.
 */
#include "engine/display/DisplayObjectContainer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/RenderSupport.h"
#include "engine/events/Event.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/utils/MatrixUtil.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::display {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;
using lang::Ref;

namespace {

// RangeError 1125 with the index and the list length, for example "The index 5 is out of range 3."
// for index 5 on three children.
[[noreturn]] void throwIndexOutOfRange(std::int32_t index, std::size_t length) {
    throw lang::RangeError("The index " + lang::str(index) + " is out of range " +
                               lang::str(static_cast<std::uint32_t>(length)) + ".",
                           1125);
}

using lang::KeepAlive;

// Cuts a receiver stack back to its length at the start of a broadcast, also when a listener
// throws (the receivers are Refs and must not linger).
class StackMark {
public:
    // Records the stack height on entry; this broadcast owns only the entries above that mark.
    explicit StackMark(std::vector<Ref<DisplayObject>>& stack) noexcept : mStack(stack), mStart(stack.size()) {}
    ~StackMark() {
        // Only shrinks, so entries of an enclosing broadcast below the mark stay in place for its
        // loop.
        if (mStack.size() > mStart) mStack.resize(mStart);
    }
    std::size_t start() const noexcept { return mStart; }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;

private:
    std::vector<Ref<DisplayObject>>& mStack;
    std::size_t mStart;
};

}  // namespace

// Shared by nested broadcasts; each one reads only its own slice, from its mark to the end it saw
// after collecting.
std::vector<Ref<DisplayObject>> DisplayObjectContainer::sBroadcastListeners;
// Used only by the outermost sort; it is empty whenever no sort is running, and that emptiness is
// how the outermost sort is recognised.
std::vector<Ref<DisplayObject>> DisplayObjectContainer::sSortBuffer;

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children that live on (held elsewhere) must not point back here.
    for (const Ref<DisplayObject>& child : mChildren) {
        if (child->parent() == this) child->setParent(nullptr);
    }
}

// KeepAlive holds this node while the children are disposed, since a child's dispose may drop the
// last Ref to it. The base dispose (filter, listeners) runs only after the children are gone.
void DisplayObjectContainer::dispose() {
    KeepAlive keep(this);
    removeAllChildren();
    DisplayObject::dispose();
}

// --- child list ---

DisplayObject* DisplayObjectContainer::addChild(const Ref<DisplayObject>& child) {
    // Appends; when the node is already a child, setChildIndex moves it to the end instead.
    return addChildAt(child, numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(const Ref<DisplayObject>& child, std::int32_t index) {
    // A copy: the caller's Ref may be the entry of the former parent that is about to go.
    const Ref<DisplayObject> node = child;
    if (!node) lang::throwNullReference();
    // Already a child: only the order changes, and the parent link and Refs stay as they are.
    if (node->parent() == this) {
        setChildIndex(node.get(), index);
        return node.get();
    }
    // Checked before the node leaves its former parent, so a bad index leaves both trees
    // untouched; index == numChildren appends.
    if (index < 0 || index > numChildren()) throwIndexOutOfRange(index, mChildren.size());
    node->removeFromParent(false);
    // The removal may have changed this list (the former parent's removal is plain, but a
    // subclass may do more): clamp rather than insert past the end.
    const std::size_t at = std::min(static_cast<std::size_t>(index), mChildren.size());
    mChildren.insert(mChildren.begin() + static_cast<std::ptrdiff_t>(at), node);
    node->setParent(this);
    return node.get();
}

// Any index at or past the old count appends instead of throwing. Example: [A,B,C],
// replaceChildAt(C, 1): count is 3, C leaves, giving [A,B], so index 1 holds B. The list becomes
// [A,C] and B is unlinked.
DisplayObject* DisplayObjectContainer::replaceChildAt(const Ref<DisplayObject>& child, std::int32_t index,
                                                      bool dispose) {
    const Ref<DisplayObject> node = child;
    if (!node) lang::throwNullReference();
    const std::int32_t count = numChildren();
    node->removeFromParent(false);

    Ref<DisplayObject> previous;
    if (index < count) {
        // With the child taken from before the index, the list is one shorter now.
        if (index < 0 || static_cast<std::size_t>(index) >= mChildren.size()) {
            throwIndexOutOfRange(index, mChildren.size());
        }
        previous = mChildren[static_cast<std::size_t>(index)];
        mChildren[static_cast<std::size_t>(index)] = node;
    } else {
        mChildren.push_back(node);
    }
    node->setParent(this);

    // The old child is unlinked only after the new one is in place; the local Ref keeps it alive
    // through dispose.
    if (previous) {
        previous->setParent(nullptr);
        if (dispose) previous->dispose();
    }
    return node.get();
}

void DisplayObjectContainer::removeChild(DisplayObject* child, bool dispose) {
    // A node that is not a child gives -1, which removeChildAt ignores.
    removeChildAt(getChildIndex(child), dispose);
}

void DisplayObjectContainer::removeChildAt(std::int32_t index, bool dispose) {
    // Out-of-range indices are ignored here, unlike getChildAt, which throws.
    if (index < 0 || index >= numChildren()) return;
    // The copy keeps the child alive after the erase until its link is cleared and any dispose has
    // run.
    const Ref<DisplayObject> child = mChildren[static_cast<std::size_t>(index)];
    mChildren.erase(mChildren.begin() + index);
    child->setParent(nullptr);
    if (dispose) child->dispose();
}

void DisplayObjectContainer::removeChildren(std::int32_t beginIndex, std::int32_t endIndex, bool dispose) {
    // An endIndex that is negative or past the end means the last child.
    if (endIndex < 0 || endIndex >= numChildren()) endIndex = numChildren() - 1;
    // Each pass removes whatever now sits at beginIndex. Example: five children and (1, 3) remove
    // the original children 1, 2 and 3 in three passes.
    for (std::int32_t i = beginIndex; i <= endIndex; ++i) removeChildAt(beginIndex, dispose);
}

// Always disposes every child, with no flag, going from the back to the front.
void DisplayObjectContainer::removeAllChildren() {
    KeepAlive keep(this);
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;  // a child's dispose shortened the list
        const Ref<DisplayObject> child = mChildren[i];
        child->setParent(nullptr);
        child->dispose();
    }
    // Whatever a dispose added meanwhile goes too, without a stale link back here.
    for (const Ref<DisplayObject>& child : mChildren) {
        if (child->parent() == this) child->setParent(nullptr);
    }
    // Drops the list's Refs; children not held elsewhere are freed here.
    mChildren.clear();
}

void DisplayObjectContainer::removeAndDispose() {
    // The parent's removeChild may release the last Ref to this node before dispose returns.
    KeepAlive keep(this);
    if (DisplayObjectContainer* parent = mParent) {
        parent->removeChild(this, true);
    } else {
        dispose();
    }
}

DisplayObject* DisplayObjectContainer::getChildAt(std::int32_t index) const {
    if (index < 0 || index >= numChildren()) throwIndexOutOfRange(index, mChildren.size());
    return mChildren[static_cast<std::size_t>(index)].get();
}

// The first match from the front, or null when no child has that name.
DisplayObject* DisplayObjectContainer::getChildByName(const lang::String& name) const {
    for (const Ref<DisplayObject>& child : mChildren) {
        if (child->name() == name) return child.get();
    }
    return nullptr;
}

std::int32_t DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    const std::size_t n = mChildren.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compares by pointer identity only.
        if (mChildren[i].get() == child) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, std::int32_t index) {
    const std::int32_t oldIndex = getChildIndex(child);
    // ArgumentError 2025 when the node is not a child.
    if (oldIndex < 0) throw lang::ArgumentError("The supplied DisplayObject must be a child of the caller.", 2025);
    // numChildren itself means "at the end".
    if (index < 0 || index > numChildren()) throwIndexOutOfRange(index, mChildren.size());
    if (oldIndex == index) return;
    const Ref<DisplayObject> node = mChildren[static_cast<std::size_t>(oldIndex)];
    mChildren.erase(mChildren.begin() + oldIndex);
    // After the erase the list is one shorter. Example: [A,B,C] with setChildIndex(A, 3) erases to
    // [B,C], then at = min(3, 2) = 2, giving [B,C,A], the same as index 2.
    const std::size_t at = std::min(static_cast<std::size_t>(index), mChildren.size());
    mChildren.insert(mChildren.begin() + static_cast<std::ptrdiff_t>(at), node);
}

void DisplayObjectContainer::swapChildren(DisplayObject* child1, DisplayObject* child2) {
    // A node that is not a child gives -1, so getChildAt throws a RangeError.
    swapChildrenAt(getChildIndex(child1), getChildIndex(child2));
}

void DisplayObjectContainer::swapChildrenAt(std::int32_t index1, std::int32_t index2) {
    getChildAt(index1);  // range checks before anything moves
    getChildAt(index2);
    std::swap(mChildren[static_cast<std::size_t>(index1)], mChildren[static_cast<std::size_t>(index2)]);
}

void DisplayObjectContainer::sortChildren(const CompareFunction& compareFunction) {
    // A nested sort (from inside a compare function) gets its own buffer.
    std::vector<Ref<DisplayObject>> nested;
    const bool outermost = sSortBuffer.empty();
    // The local buffer also ends up empty, so only the outermost sort leaves sSortBuffer in use.
    std::vector<Ref<DisplayObject>>& buffer = outermost ? sSortBuffer : nested;
    buffer.resize(mChildren.size());
    // Empties the buffer on every exit, a throwing compare function included, so the static buffer
    // is free again and no Refs linger in it.
    struct Clear {
        std::vector<Ref<DisplayObject>>& b;
        ~Clear() { b.clear(); }
    } clear{buffer};
    // One buffer serves the whole recursion. Each merge fills buffer[0..length) and copies it back
    // before the next merge starts.
    mergeSort(mChildren, compareFunction, 0, mChildren.size(), buffer);
}

void DisplayObjectContainer::mergeSort(std::vector<Ref<DisplayObject>>& input, const CompareFunction& compareFunc,
                                       std::size_t startIndex, std::size_t length,
                                       std::vector<Ref<DisplayObject>>& buffer) {
    // A stable merge sort: on ties (compare <= 0) the left entry goes first, so equal children
    // keep their relative order.
    if (length < 2) return;
    const std::size_t half = length / 2;
    mergeSort(input, compareFunc, startIndex, half, buffer);
    mergeSort(input, compareFunc, startIndex + half, length - half, buffer);

    // Entries are copied, not moved: a compare function that throws leaves the list whole.
    const std::size_t endLeft = startIndex + half;
    const std::size_t endRight = startIndex + length;
    std::size_t l = startIndex;
    std::size_t r = endLeft;
    for (std::size_t i = 0; i < length; ++i) {
        // Takes from the left half while it has entries and either the right half is used up or
        // the compare function returns zero or less.
        if (l < endLeft && (r >= endRight || compareFunc(input[l].get(), input[r].get()) <= 0)) {
            buffer[i] = input[l++];
        } else {
            buffer[i] = input[r++];
        }
    }
    for (std::size_t i = 0; i < length; ++i) input[startIndex + i] = buffer[i];
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
    // True for this container itself and for any descendant, found by walking up the parent links;
    // a null child gives false.
    for (const DisplayObject* current = child; current; current = current->parent()) {
        if (current == this) return true;
    }
    return false;
}

// --- broadcast ---

void DisplayObjectContainer::broadcastEvent(events::Event* event) {
    if (!event) lang::throwNullReference();
    // A container whose dispatching flag is not set broadcasts nothing.
    if (!mIsDispatching) return;
    KeepAlive keep(this);
    StackMark mark(sBroadcastListeners);
    // Collects depth first: a container comes before its children, and children come front to
    // back. This container is included when it listens.
    getChildEventListeners(this, event->type(), sBroadcastListeners);
    // The end is fixed now, so receivers pushed later by nested broadcasts are not dispatched by
    // this loop.
    const std::size_t end = sBroadcastListeners.size();
    for (std::size_t i = mark.start(); i < end; ++i) {
        // A copy: a nested broadcast may grow (and move) the stack during the call.
        const Ref<DisplayObject> receiver = sBroadcastListeners[i];
        // Receivers collected earlier still get the event even if a listener has removed them from
        // the tree meanwhile.
        receiver->dispatchEvent(event);
    }
}

void DisplayObjectContainer::broadcastEventWith(std::string_view type, const lang::Value& data) {
    if (!mIsDispatching) return;
    // A pooled, non-bubbling event, returned to the pool once the broadcast is done.
    const Ref<events::Event> event = events::Event::fromPool(type, false, data);
    broadcastEvent(event.get());
    events::Event::toPool(event.get());
}

void DisplayObjectContainer::getChildEventListeners(DisplayObject* object, std::string_view eventType,
                                                    std::vector<Ref<DisplayObject>>& listeners) {
    if (!object) lang::throwNullReference();
    // The node is added once, whether it has one listener for the type or several.
    if (object->hasEventListener(eventType)) listeners.emplace_back(object);
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(object)) {
        // Nothing runs user code while collecting, so the list stays put.
        for (const Ref<DisplayObject>& child : container->mChildren) {
            getChildEventListeners(child.get(), eventType, listeners);
        }
    }
}

void DisplayObjectContainer::setDispatchingRecursive(bool value) {
    // The flag is set on containers only; leaf children keep their own.
    mIsDispatching = value;
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(mChildren[i].get())) {
            container->setDispatchingRecursive(value);
        }
    }
}

void DisplayObjectContainer::setTouchableRecursive(bool value) {
    // Only containers change; leaf children keep their own touchable value.
    setTouchable(value);
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(mChildren[i].get())) {
            container->setTouchableRecursive(value);
        }
    }
}

// --- geometry and drawing ---

Rectangle& DisplayObjectContainer::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    const std::size_t n = mChildren.size();
    // An empty container has zero size at its origin mapped into targetSpace. Example: a container
    // at (10, 20) measured in its parent's space gives (10, 20, 0, 0).
    if (n == 0) {
        Matrix matrix;
        getTransformationMatrix(targetSpace, matrix);
        Point origin;
        utils::MatrixUtil::transformCoords(matrix, 0.0, 0.0, origin);
        resultRect.setTo(origin.x, origin.y, 0.0, 0.0);
    } else if (n == 1) {
        mChildren[0]->getBounds(targetSpace, resultRect);
    } else {
        double minX = std::numeric_limits<double>::max();
        double maxX = -std::numeric_limits<double>::max();
        double minY = std::numeric_limits<double>::max();
        double maxY = -std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < n; ++i) {
            // resultRect doubles as scratch for each child before the union is written into it.
            mChildren[i]->getBounds(targetSpace, resultRect);
            minX = minX < resultRect.x ? minX : resultRect.x;
            maxX = maxX > resultRect.right() ? maxX : resultRect.right();
            minY = minY < resultRect.y ? minY : resultRect.y;
            maxY = maxY > resultRect.bottom() ? maxY : resultRect.bottom();
        }
        resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
    }
    return resultRect;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& localPoint, bool forTouch) {
    // For touch, an invisible or untouchable container hides its whole subtree. Other hit tests
    // ignore both flags at this level.
    if (forTouch && (!mVisible || !mTouchable)) return nullptr;
    // Read once into locals: the child tests below work on their own points, so a nested
    // container never sees a point that was already mapped for a sibling.
    const double x = localPoint.x;
    const double y = localPoint.y;
    // Back to front, so the child drawn last, and so on top, is found first.
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        DisplayObject* child = mChildren[i].get();
        Matrix matrix;
        // The matrix maps this container's space into the child's local space.
        getTransformationMatrix(child, matrix);
        Point childPoint;
        utils::MatrixUtil::transformCoords(matrix, x, y, childPoint);
        if (DisplayObject* target = child->hitTest(childPoint, forTouch)) {
            // A touch group reports itself instead of the child that was hit.
            return (forTouch && mTouchGroup) ? this : target;
        }
    }
    return nullptr;
}

void DisplayObjectContainer::render(core::RenderSupport& support, double parentAlpha) {
    const double alpha = parentAlpha * mAlpha;
    // A copy of the current blend mode, restored after each child so that siblings don't inherit a
    // child's mode.
    const std::string blendMode = support.blendMode();
    const std::size_t numChildren = mChildren.size();
    for (std::size_t i = 0; i < numChildren; ++i) {
        if (i >= mChildren.size()) break;  // a child's drawing shortened the list
        const Ref<DisplayObject> child = mChildren[i];
        // Skips children whose alpha is 0, that are invisible, or that have a scale of 0.
        if (!child->hasVisibleArea()) continue;

        // Push, prepend the child's matrix, draw, then pop: each child draws in its own space and
        // leaves the model-view matrix as it found it.
        support.pushMatrix();
        utils::MatrixUtil::prependMatrix(support.modelViewMatrix(), child->transformationMatrix());
        support.setBlendMode(child->blendMode());
        if (filters::FragmentFilter* filter = child->filter()) {
            // Holds the filter while it draws, since the child's filter may be replaced during
            // rendering.
            const Ref<filters::FragmentFilter> keep(filter);
            filter->render(child.get(), support, alpha);
        } else {
            child->render(support, alpha);
        }
        support.setBlendMode(blendMode);
        support.popMatrix();
    }
}

// Edits only the list: no parent link is set or cleared, and nothing is disposed. A negative start
// counts from the end. Example: four children and (-1, 2) give start 3 and removed = min(2, 1) =
// 1.
void DisplayObjectContainer::spliceChildren(std::int32_t startIndex, std::uint32_t deleteCount,
                                            const lang::Ref<DisplayObject>& insertee) {
    const std::int64_t n = static_cast<std::int64_t>(mChildren.size());
    std::int64_t start = startIndex < 0 ? startIndex + n : startIndex;
    start = std::clamp<std::int64_t>(start, 0, n);
    const std::int64_t removed = std::min<std::int64_t>(deleteCount, n - start);
    const auto first = mChildren.begin() + static_cast<std::ptrdiff_t>(start);
    if (insertee && removed > 0) {
        // Replace in place, then close the rest of the gap.
        *first = insertee;
        mChildren.erase(first + 1, first + static_cast<std::ptrdiff_t>(removed));
    } else if (insertee) {
        mChildren.insert(first, insertee);
    } else {
        mChildren.erase(first, first + static_cast<std::ptrdiff_t>(removed));
    }
}

}  // namespace engine::display
