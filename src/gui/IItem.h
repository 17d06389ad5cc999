#pragma once
// A draggable inventory item as the item hooks of the global state and the scene base take it.

#include <string>

#include "engine/events/Touch.h"
#include "host/geom/Point.h"
#include "lang/String.h"

namespace gui {

class IItem {
public:
    virtual ~IItem() = default;

    virtual void moveTo(double x, double y, double duration = 0.5) = 0;
    virtual void setScale(double value) = 0;
    virtual void stopTween() = 0;
    virtual void release() = 0;
    virtual void onStartDrag(engine::events::Touch* touch) = 0;
    virtual void onStopDrag() = 0;
    virtual void onDrag(const host::geom::Point& pos) = 0;
    virtual lang::String name() const = 0;
    virtual bool isTouched() const = 0;
    virtual void setIsTouched(bool value) = 0;
    virtual double initWidth() const = 0;
};

}  // namespace gui
