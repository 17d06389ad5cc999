#pragma once
// The engine's root object until the game shell exists: an empty sprite, so that the window
// shows the engine stage's colour drawn by the engine's own frame loop.

#include "engine/display/Sprite.h"

namespace app {

class EmptyRoot : public engine::display::Sprite {
public:
    EmptyRoot();
    ~EmptyRoot() override;
};

}  // namespace app
