#pragma once
// The native stage: the root of the native display list, with the window's size, colour and
// pointer position, and the object the host sends its input to.
//
// The properties are plain state that the application sets and the back end (or a test) keeps
// up to date. The send* operations are the back end's: each updates the state it concerns and
// dispatches the native event, guarded (a listener's exception is reported, the others run).
// Pointer events have no hit test yet: their target is the stage.

#include <cstdint>
#include <string>
#include <vector>

#include "host/display/DisplayObjectContainer.h"

namespace host::display {

class Stage3D;

class Stage : public DisplayObjectContainer {
public:
    Stage();
    ~Stage() override;

    // Frames per second of the "enterFrame" pulse; clamped to 0.01..1000, NaN ignored.
    double frameRate() const noexcept { return frameRate_; }
    void setFrameRate(double fps) noexcept;
    std::int32_t stageWidth() const noexcept { return stageWidth_; }
    std::int32_t stageHeight() const noexcept { return stageHeight_; }
    // Sets the size; when it changed, dispatches "resize". A size below 1 x 1 (a minimised
    // window) is ignored: the stage is never narrower or lower than 1 pixel.
    void setStageSize(std::int32_t width, std::int32_t height);
    // The size the stage takes in full screen: the display's size where the back end knows it
    // (it keeps it up to date), else the stage's own size. Never smaller than 1 x 1.
    std::int32_t fullScreenWidth() const noexcept { return fullScreenWidth_ > 0 ? fullScreenWidth_ : stageWidth_; }
    std::int32_t fullScreenHeight() const noexcept {
        return fullScreenHeight_ > 0 ? fullScreenHeight_ : stageHeight_;
    }
    // A size below 1 x 1 forgets the display's size: the stage's own size stands in again.
    void setFullScreenSize(std::int32_t width, std::int32_t height) noexcept;
    std::uint32_t color() const noexcept { return color_; }
    void setColor(std::uint32_t rgb) noexcept { color_ = rgb & 0xFFFFFFu; }
    const std::string& align() const noexcept { return align_; }
    void setAlign(std::string align) { align_ = std::move(align); }
    const std::string& scaleMode() const noexcept { return scaleMode_; }
    void setScaleMode(std::string mode) { scaleMode_ = std::move(mode); }
    const std::string& displayState() const noexcept { return displayState_; }
    void setDisplayState(std::string state) { displayState_ = std::move(state); }
    // Pixels per point of the display (2 on a high-density screen).
    double contentsScaleFactor() const noexcept { return contentsScaleFactor_; }
    void setContentsScaleFactor(double f) noexcept { contentsScaleFactor_ = f; }
    // The pointer's last position in stage pixels.
    double mouseX() const noexcept { return mouseX_; }
    double mouseY() const noexcept { return mouseY_; }
    void setMousePosition(double x, double y) noexcept {
        mouseX_ = x;
        mouseY_ = y;
    }

    // The GPU surfaces of the stage, drawn beneath the native display list. Made on first use
    // (four of them, as the runtime offers), so that they take the device factory in force then.
    const std::vector<lang::Ref<Stage3D>>& stage3Ds();

    // ---- input from the back end ----
    // A mouse event ("mouseDown", "mouseUp", "mouseMove", "mouseOver", "mouseWheel", ...) at a
    // stage position; moves the pointer there first. Bubbling, not cancelable.
    void sendMouseEvent(const std::string& type, double stageX, double stageY, bool buttonDown = false,
                        std::int32_t delta = 0, bool ctrlKey = false, bool altKey = false, bool shiftKey = false);
    // "mouseLeave": the pointer left the window.
    void sendMouseLeave();
    // A touch event ("touchBegin", "touchMove", "touchEnd"). Bubbling, not cancelable.
    void sendTouchEvent(const std::string& type, std::int32_t touchPointID, bool isPrimaryTouchPoint, double stageX,
                        double stageY, double pressure = 1.0, double sizeX = 1.0, double sizeY = 1.0);
    // A key event ("keyDown", "keyUp"), cancelable; returns false when a listener prevented the
    // default action (the back end then skips it, e.g. leaving full screen on Escape).
    bool sendKeyEvent(const std::string& type, std::uint32_t charCode, std::uint32_t keyCode,
                      std::uint32_t keyLocation = 0, bool ctrlKey = false, bool altKey = false,
                      bool shiftKey = false);

private:
    double frameRate_ = 60.0;
    std::int32_t stageWidth_ = 1024;
    std::int32_t stageHeight_ = 768;
    std::int32_t fullScreenWidth_ = 0;
    std::int32_t fullScreenHeight_ = 0;
    std::uint32_t color_ = 0xFFFFFF;
    std::string align_;
    std::string scaleMode_ = "showAll";
    std::string displayState_ = "normal";
    double contentsScaleFactor_ = 1.0;
    double mouseX_ = 0.0;
    double mouseY_ = 0.0;
    std::vector<lang::Ref<Stage3D>> stage3Ds_;
};

}  // namespace host::display
