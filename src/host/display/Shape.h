#pragma once
// A display object that shows vector drawing (graphics) and has no children.

#include "host/display/DisplayObject.h"
#include "host/display/Graphics.h"

namespace host::display {

class Shape : public DisplayObject {
public:
    Shape();
    ~Shape() override;

    Graphics& graphics() const noexcept { return *graphics_; }
    geom::Rectangle localBounds() const override { return graphics_->bounds(); }

private:
    lang::Ref<Graphics> graphics_;
};

}  // namespace host::display
