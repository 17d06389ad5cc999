/*
 * Implements per-object geometry, mask pairing and the registry behind the three broadcast events.
 * listenersChanged adds an object to a static per-type list when it gains a listener for that type
 * and takes it out when the last one goes; the destructor takes it out as well. broadcast copies
 * the list before delivering, so listeners may add or remove listeners safely. Positions combine
 * only scale and translation per ancestor; rotation plays no part.
 */
#include "host/display/DisplayObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/display/DisplayObjectContainer.h"
#include "host/display/Stage.h"

namespace host::display {

namespace {

// The position of a type here is its bit in broadcastMask_: ACTIVATE is index 1, bit 2. Three
// types fit the 8-bit mask.
constexpr std::array<const char*, 3> kBroadcastTypes = {events::Event::ENTER_FRAME, events::Event::ACTIVATE,
                                                        events::Event::DEACTIVATE};

int broadcastIndex(const std::string& type) noexcept {
    for (std::size_t i = 0; i < kBroadcastTypes.size(); ++i) {
        if (type == kBroadcastTypes[i]) return static_cast<int>(i);
    }
    return -1;
}

// Per broadcast type, the listening objects in the order of their first listener.
std::array<std::vector<DisplayObject*>, kBroadcastTypes.size()>& registry() {
    // A function-local static, so the lists exist at the first registration whatever order other
    // statics are built in.
    static std::array<std::vector<DisplayObject*>, kBroadcastTypes.size()> r;
    return r;
}

struct Recipient {
    DisplayObject* object;
    lang::Ref<DisplayObject> keep;  // null for an object no Ref holds (it cannot be freed by a listener)
};

// Reused between frames so that the frame broadcast allocates nothing; a nested broadcast
// (from inside a listener) takes its own list.
std::vector<Recipient> gScratch;
// Counts broadcasts in progress; only at depth 0 is gScratch free to use.
int gBroadcastDepth = 0;

}  // namespace

DisplayObject::DisplayObject() = default;

// Unlinks this object from its mask's back link and from every broadcast list it joined, so
// neither keeps pointing at freed memory.
DisplayObject::~DisplayObject() {
    if (mask_) mask_->masked_ = nullptr;
    for (std::size_t i = 0; i < kBroadcastTypes.size(); ++i) {
        if (broadcastMask_ & (1u << i)) std::erase(registry()[i], this);
    }
}

Stage* DisplayObject::stage() const noexcept {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    // Null when the topmost ancestor is not a Stage.
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

geom::Rectangle DisplayObject::localBounds() const {
    return geom::Rectangle();
}

geom::Matrix DisplayObject::concatenatedMatrix() const {
    geom::Matrix m;
    for (const DisplayObject* o = this; o; o = o->parent_) {
        m.concat(geom::Matrix(o->scaleX_, 0.0, 0.0, o->scaleY_, o->x_, o->y_));
    }
    return m;
}

// A null target leaves the full chain to the topmost ancestor, and the object itself gives its
// local bounds (identity). Without rotation, two opposite corners bound the result; min/max
// reorder them under negative scale. For example, local (0,0,10,10) with scaleX -1 gives a.x 0 and
// b.x -10, so x0 is -10 and the width is 10.
geom::Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    geom::Matrix m = concatenatedMatrix();
    if (targetSpace && targetSpace != this) {
        geom::Matrix toTarget = targetSpace->concatenatedMatrix();
        toTarget.invert();
        m.concat(toTarget);
    } else if (targetSpace == this) {
        m.identity();
    }
    const geom::Rectangle local = localBounds();
    if (local.isEmpty()) {
        const geom::Point origin = m.transformPoint(geom::Point(0.0, 0.0));
        return geom::Rectangle(origin.x, origin.y, 0.0, 0.0);
    }
    const geom::Point a = m.transformPoint(geom::Point(local.x, local.y));
    const geom::Point b = m.transformPoint(geom::Point(local.x + local.width, local.y + local.height));
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return geom::Rectangle(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
}

double DisplayObject::width() const {
    // fabs keeps a mirrored object's width positive; parent scales are not included.
    return localBounds().width * std::fabs(scaleX_);
}

double DisplayObject::height() const {
    return localBounds().height * std::fabs(scaleY_);
}

void DisplayObject::setMask(const lang::Ref<DisplayObject>& mask) {
    // Setting the same mask again is a no-op, so the back link is not broken and rebuilt.
    if (mask.get() == mask_.get()) return;
    if (mask_) mask_->masked_ = nullptr;
    if (mask) {
        // A mask serves one object: it leaves the one it masked before.
        if (mask->masked_) mask->masked_->mask_ = nullptr;
        mask->masked_ = this;
    }
    mask_ = mask;
}

void DisplayObject::localToGlobal(double& x, double& y) const noexcept {
    for (const DisplayObject* o = this; o; o = o->parent_) {
        // Each ancestor applies its own scale, then its offset. A child at x 10 with scaleX 2,
        // inside a parent at x 5 with scaleX 3, maps x 1 to 12 and then to 41.
        x = o->x_ + o->scaleX_ * x;
        y = o->y_ + o->scaleY_ * y;
    }
}

events::EventDispatcher* DisplayObject::propagationParent() const {
    return parent_;
}

void DisplayObject::listenersChanged(const std::string& type) {
    const int i = broadcastIndex(type);
    if (i < 0) return;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    const bool listening = hasEventListener(type);
    // The mask bit keeps an object from being listed twice, so its place stays that of its first
    // listener.
    if (listening && !(broadcastMask_ & bit)) {
        registry()[i].push_back(this);
        broadcastMask_ |= bit;
    } else if (!listening && (broadcastMask_ & bit)) {
        std::erase(registry()[i], this);
        broadcastMask_ &= static_cast<std::uint8_t>(~bit);
    }
}

void DisplayObject::broadcast(const lang::Ref<events::Event>& event) {
    if (!event) lang::throwNullReference();
    const int i = broadcastIndex(event->type());
    if (i < 0) return;
    const auto& listening = registry()[i];
    if (listening.empty()) return;

    std::vector<Recipient> nested;
    std::vector<Recipient>& recipients = gBroadcastDepth == 0 ? gScratch : nested;
    // Objects with a reference count are held by a Ref for the whole delivery, so a listener that
    // drops the last outside reference cannot free one mid-loop.
    for (DisplayObject* o : listening) recipients.push_back({o, o->refCount() > 0 ? lang::Ref<DisplayObject>(o) : nullptr});
    ++gBroadcastDepth;
    // Clears the list and lowers the depth even when a listener throws, so gScratch starts the
    // next frame empty.
    struct Done {
        std::vector<Recipient>& list;
        ~Done() {
            list.clear();
            --gBroadcastDepth;
        }
    } done{recipients};
    for (const Recipient& r : recipients) r.object->dispatchNativeEvent(event, true);
}

}  // namespace host::display
