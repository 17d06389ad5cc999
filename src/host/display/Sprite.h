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

    bool mouseChildren() const noexcept { return mouseChildren_; }
    void setMouseChildren(bool value) noexcept { mouseChildren_ = value; }
    bool mouseEnabled() const noexcept { return mouseEnabled_; }
    void setMouseEnabled(bool value) noexcept { mouseEnabled_ = value; }

private:
    lang::Ref<Graphics> graphics_;
    bool mouseChildren_ = true;
    bool mouseEnabled_ = true;
};

}  // namespace host::display
