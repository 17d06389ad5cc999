#pragma once
// The root of the display tree: the logical stage size in points, the clear colour, and the
// list of nodes that receive "enterFrame", with the one event object reused for it every frame.
//
// - Its placement cannot be scaled, skewed or rotated, and its size cannot be set through
//   width/height: those setters throw lang::IllegalOperationError and change nothing.
// - The hit test is bounded by the stage area (edges included); inside it, a point that hits no
//   child hits the stage itself.
// - Enter-frame delivery: advanceTime broadcasts the shared event to the registered nodes in
//   registration order (a node registered twice receives it twice). The receivers are taken
//   before any of them runs, so registrations made during a frame count from the next frame.
//   Nothing is delivered while the stage's dispatching flag is clear (no listener was ever
//   registered on the stage itself).
// - The enter-frame list keeps its nodes alive (a node taken off the stage keeps receiving the
//   event until its last "enterFrame" listener goes); the stage's own entry does not count.
// - engineStage() is the stage of the current engine instance: the one that display objects
//   register their enter-frame listeners with. The engine sets it when it becomes current.
// - drawToBitmapData renders the whole tree into the back buffer of the current engine and reads
//   it back: a snapshot at the back buffer's pixel size (or into a given bitmap).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/EnterFrameEvent.h"
#include "host/display/BitmapData.h"
#include "lang/Object.h"

namespace engine::display {

class Stage : public DisplayObjectContainer {
public:
    Stage(std::int32_t width, std::int32_t height, std::uint32_t color = 0);
    ~Stage() override;

    // Resets the shared enter-frame event with the frame's passed time (seconds) and broadcasts it.
    void advanceTime(double passedTime);

    // Called by the enter-frame registration of DisplayObject only: appends the node (again, when
    // it is listed already) / removes its first entry (nothing when it is not listed).
    void addEnterFrameListener(DisplayObject* listener);
    void removeEnterFrameListener(DisplayObject* listener);
    // Number of entries of the enter-frame list (tests).
    std::size_t numEnterFrameListeners() const noexcept { return mEnterFrameListeners.size(); }

    // For the stage itself and "enterFrame": the enter-frame list, without walking the tree.
    void getChildEventListeners(DisplayObject* object, std::string_view eventType,
                                std::vector<lang::Ref<DisplayObject>>& listeners) override;

    DisplayObject* hitTest(const host::geom::Point& localPoint, bool forTouch = false) override;

    // Renders the stage into the current engine's back buffer, cleared to transparent black (or,
    // opaque, to the stage colour), and copies it into `destination`, or into a new bitmap of the
    // back buffer's pixel size filled with opaque white; then presents and clears the context.
    // Returns the bitmap. Without a current engine or GPU context: the null-reference error.
    lang::Ref<host::display::BitmapData> drawToBitmapData(lang::Ref<host::display::BitmapData> destination = nullptr,
                                                          bool transparent = true);

    void setWidth(double value) override;
    void setHeight(double value) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    void setSkewX(double value) override;
    void setSkewY(double value) override;
    void setRotation(double value) override;

    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t value) noexcept { mColor = value; }
    std::int32_t stageWidth() const noexcept { return mWidth; }
    void setStageWidth(std::int32_t value) noexcept { mWidth = value; }
    std::int32_t stageHeight() const noexcept { return mHeight; }
    void setStageHeight(std::int32_t value) noexcept { mHeight = value; }

    // The stage of the current engine instance (null when there is none).
    static Stage* engineStage() noexcept { return sEngineStage; }
    static void setEngineStage(Stage* stage) noexcept { sEngineStage = stage; }

private:
    std::int32_t mWidth;
    std::int32_t mHeight;
    std::uint32_t mColor;
    lang::Ref<events::EnterFrameEvent> mEnterFrameEvent;
    // Retained entries, except the stage's own (which would keep it alive forever).
    std::vector<DisplayObject*> mEnterFrameListeners;

    static inline Stage* sEngineStage = nullptr;
};

}  // namespace engine::display
