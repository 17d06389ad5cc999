#include "host/display/Sprite.h"

namespace host::display {

Sprite::Sprite() : graphics_(lang::make<Graphics>()) {}
Sprite::~Sprite() = default;

}  // namespace host::display
