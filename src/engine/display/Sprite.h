#pragma once
// The general-purpose container, with a clip rectangle and flattening.
//
// - The clip rectangle (local coordinates, a private copy) limits rendering (through the render
//   state's clip stack), bounds and hit tests. The getter hands out the stored rectangle itself:
//   changing it changes the clipping.
// - flatten() requests that the subtree be compiled into quad batches at the next render and
//   broadcasts "flatten" (only while the dispatching flag is set) so that listeners bring their
//   contents up to date first; unflatten() drops the request and the compiled batches. The next
//   render compiles the subtree into quad batches in the sprite's space (merged regardless of
//   child order when asked), and from then on draws those batches, one call each, instead of
//   the children: changes to the children show only after the next flatten().

#include <memory>
#include <optional>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace engine::display {

class QuadBatch;

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    void dispose() override;

    void flatten(bool ignoreChildOrder = false);
    void unflatten();
    // Compiled batches exist or a compilation is requested.
    bool isFlattened() const noexcept { return mFlattenedContents || mFlattenRequested; }
    // The compiled batches, or null (tests).
    const std::vector<lang::Ref<QuadBatch>>* flattenedContents() const noexcept { return mFlattenedContents.get(); }

    // The stored clip rectangle itself, or null.
    host::geom::Rectangle* clipRect() noexcept { return mClipRect ? &*mClipRect : nullptr; }
    // With a clip stored and a value given, copies the value into it; otherwise stores a copy of
    // the value, or no clip for null.
    void setClipRect(const host::geom::Rectangle* value);

    // The axis-aligned bounds of the clip rectangle mapped into targetSpace, written into
    // resultRect; null (and resultRect untouched) without a clip rectangle.
    host::geom::Rectangle* getClipRect(DisplayObject* targetSpace, host::geom::Rectangle& resultRect);
    std::optional<host::geom::Rectangle> getClipRect(DisplayObject* targetSpace);

    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect) override;
    DisplayObject* hitTest(const host::geom::Point& localPoint, bool forTouch = false) override;
    void render(core::RenderSupport& support, double parentAlpha) override;

protected:
    // Disposes the compiled batches and forgets them.
    void disposeFlattenedContents();

    std::unique_ptr<std::vector<lang::Ref<QuadBatch>>> mFlattenedContents;
    bool mFlattenRequested = false;
    bool mFlattenOptimized = false;
    std::optional<host::geom::Rectangle> mClipRect;
};

}  // namespace engine::display
