/*
 * Keeps the stage's state and turns back-end input into native events. The setters ignore or clamp
 * values that would break later arithmetic. Each send* builds its event with the bubbling and
 * cancelable flags it needs and dispatches it on the stage itself. stage3Ds builds its four
 * surfaces on first use.
 */
#include "host/display/Stage.h"

#include <algorithm>
#include <cmath>

#include "host/display/Stage3D.h"
#include "host/events/KeyboardEvent.h"
#include "host/events/MouseEvent.h"
#include "host/events/TouchEvent.h"

namespace host::display {

Stage::Stage() = default;
Stage::~Stage() = default;

void Stage::setFrameRate(double fps) noexcept {
    // NaN would pass through std::clamp unchanged, so it is dropped first; otherwise 0 becomes
    // 0.01 and 5000 becomes 1000.
    if (std::isnan(fps)) return;
    frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

void Stage::setStageSize(std::int32_t width, std::int32_t height) {
    // A minimised or collapsed window reports no area; the stage keeps its last size, so that
    // nothing above divides by a zero or negative extent.
    if (width < 1 || height < 1) return;
    // "resize" is sent only when the size actually changes.
    if (width == stageWidth_ && height == stageHeight_) return;
    stageWidth_ = width;
    stageHeight_ = height;
    dispatchNativeEvent(lang::make<events::Event>(events::Event::RESIZE));
}

void Stage::setFullScreenSize(std::int32_t width, std::int32_t height) noexcept {
    // Zero marks the display size as unknown, and the getters then fall back to the stage size.
    const bool known = width >= 1 && height >= 1;
    fullScreenWidth_ = known ? width : 0;
    fullScreenHeight_ = known ? height : 0;
}

const std::vector<lang::Ref<Stage3D>>& Stage::stage3Ds() {
    // The surfaces are made on the first call, so they take the device factory in force at that
    // moment.
    if (stage3Ds_.empty()) {
        for (int i = 0; i < 4; ++i) stage3Ds_.push_back(lang::make<Stage3D>());
    }
    return stage3Ds_;
}

void Stage::sendMouseEvent(const std::string& type, double stageX, double stageY, bool buttonDown, std::int32_t delta,
                           bool ctrlKey, bool altKey, bool shiftKey) {
    // The position is set before dispatch, so listeners reading mouseX and mouseY see the event's
    // position.
    setMousePosition(stageX, stageY);
    auto e = lang::make<events::MouseEvent>(type, true, false, stageX, stageY, ctrlKey, altKey, shiftKey, buttonDown,
                                            delta);
    dispatchNativeEvent(e);
}

void Stage::sendMouseLeave() {
    dispatchNativeEvent(lang::make<events::Event>(events::Event::MOUSE_LEAVE));
}

void Stage::sendTouchEvent(const std::string& type, std::int32_t touchPointID, bool isPrimaryTouchPoint,
                           double stageX, double stageY, double pressure, double sizeX, double sizeY) {
    // The TouchEvent constructor takes the sizes before the pressure, unlike this method's
    // parameters.
    auto e = lang::make<events::TouchEvent>(type, true, false, touchPointID, isPrimaryTouchPoint, stageX, stageY,
                                            sizeX, sizeY, pressure);
    dispatchNativeEvent(e);
}

bool Stage::sendKeyEvent(const std::string& type, std::uint32_t charCode, std::uint32_t keyCode,
                         std::uint32_t keyLocation, bool ctrlKey, bool altKey, bool shiftKey) {
    auto e = lang::make<events::KeyboardEvent>(type, true, true, charCode, keyCode, keyLocation, ctrlKey, altKey,
                                               shiftKey);
    // The dispatch result is returned: false when a listener prevented the default action.
    return dispatchNativeEvent(e);
}

}  // namespace host::display
