#pragma once
// The base of the native display list that the host draws over the GPU frame (the loader cover,
// the fatal-error box) and of the native stage.
//
// It keeps what the display list needs of every object: name, position, scale, alpha,
// visibility and the parent link (a plain pointer, cleared on removal). Events dispatched to a
// display object capture and bubble along its parents.
//
// Bounds: an object's own content (localBounds: a bitmap's pixels, a shape's graphics, a text
// field's box, a container's graphics and children) seen through positions and scales. width
// and height are the bounds in the parent's space; setting one scales the object to it.
//
// Masks: an object with a mask is drawn only inside the mask's bounds on the stage (the runtime
// clips to the mask's shape; our masks are rectangles, bitmaps and sprites, for which the bounds
// are that shape). An object in use as a mask is not drawn itself. One object masks at most one
// other: giving it to a second releases the first.
//
// Broadcast events: "enterFrame", "activate" and "deactivate" are not dispatched along the
// list. Every display object that listens for one of them is registered, in the order of its
// first listener, and broadcast() delivers the event to each of them, on the stage or not.

#include <cstdint>
#include <string>

#include "host/events/EventDispatcher.h"
#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"

namespace host::display {

class DisplayObjectContainer;
class Stage;

class DisplayObject : public events::EventDispatcher {
public:
    DisplayObject();
    ~DisplayObject() override;

    const std::string& name() const noexcept { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    double x() const noexcept { return x_; }
    void setX(double v) noexcept { x_ = v; }
    double y() const noexcept { return y_; }
    void setY(double v) noexcept { y_ = v; }
    double scaleX() const noexcept { return scaleX_; }
    void setScaleX(double v) noexcept { scaleX_ = v; }
    double scaleY() const noexcept { return scaleY_; }
    void setScaleY(double v) noexcept { scaleY_ = v; }
    double alpha() const noexcept { return alpha_; }
    void setAlpha(double v) noexcept { alpha_ = v; }
    bool visible() const noexcept { return visible_; }
    void setVisible(bool v) noexcept { visible_ = v; }

    // The bounds of what this object shows, in its own coordinates (empty: nothing).
    virtual geom::Rectangle localBounds() const;
    // The bounds in `targetSpace`'s coordinates (in the space of the topmost ancestor when null).
    // An empty content gives an empty rectangle at the object's origin.
    geom::Rectangle getBounds(const DisplayObject* targetSpace) const;
    // The size of the bounds in the parent's space.
    double width() const;
    double height() const;
    // From this object's coordinates to the topmost ancestor's.
    geom::Matrix concatenatedMatrix() const;

    const lang::Ref<DisplayObject>& mask() const noexcept { return mask_; }
    void setMask(const lang::Ref<DisplayObject>& mask);
    // The object this one masks, or null.
    DisplayObject* maskedObject() const noexcept { return masked_; }

    DisplayObjectContainer* parent() const noexcept { return parent_; }
    // Maps a point of this object's coordinates to the stage's (position and scale of this
    // object and its parents).
    void localToGlobal(double& x, double& y) const noexcept;
    // The stage this object is on, or null.
    Stage* stage() const noexcept;

    events::EventDispatcher* propagationParent() const override;

    // Delivers a broadcast event ("enterFrame", "activate", "deactivate") to every display
    // object listening for its type, each as its target, guarded like any native event. The
    // recipients are those registered when the broadcast begins.
    static void broadcast(const lang::Ref<events::Event>& event);

protected:
    void listenersChanged(const std::string& type) override;

private:
    friend class DisplayObjectContainer;

    std::string name_;
    double x_ = 0.0;
    double y_ = 0.0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    double alpha_ = 1.0;
    bool visible_ = true;
    std::uint8_t broadcastMask_ = 0;  // the broadcast types it is registered for
    DisplayObjectContainer* parent_ = nullptr;
    lang::Ref<DisplayObject> mask_;
    DisplayObject* masked_ = nullptr;  // back link of a mask to the object it masks
};

}  // namespace host::display
