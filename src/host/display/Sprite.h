#pragma once
// A container of the native display list with vector drawing of its own (graphics), drawn
// beneath its children.

#include "host/display/DisplayObjectContainer.h"
#include "host/display/Graphics.h"

namespace host::display {

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    Graphics& graphics() const noexcept { return *graphics_; }
    // The graphics and the children.
    geom::Rectangle localBounds() const override;

private:
    lang::Ref<Graphics> graphics_;
};

}  // namespace host::display
