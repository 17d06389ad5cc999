/*
 * Each sprite owns a Graphics, and its bounds cover that drawing together with the children.
 */
#include "host/display/Sprite.h"

namespace host::display {

Sprite::Sprite() : graphics_(lang::make<Graphics>()) {}
Sprite::~Sprite() = default;

geom::Rectangle Sprite::localBounds() const {
    return graphics_->bounds().unionWith(DisplayObjectContainer::localBounds());
}

}  // namespace host::display
