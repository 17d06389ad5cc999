#pragma once
// The phases of a touch. A name class: constructing one throws AbstractClassError.

namespace engine::events {

class TouchPhase {
public:
    // The mouse pointer moves over the stage with no button down.
    static constexpr const char* HOVER = "hover";
    // A finger touched the screen or the mouse button went down.
    static constexpr const char* BEGAN = "began";
    // The finger or the pressed mouse moved.
    static constexpr const char* MOVED = "moved";
    // The touch is down and did not move in this pass.
    static constexpr const char* STATIONARY = "stationary";
    // The finger was lifted, the mouse button released, or the touch was cancelled.
    static constexpr const char* ENDED = "ended";

    TouchPhase();
};

}  // namespace engine::events
