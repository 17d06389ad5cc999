/*
 * Draws a container either through its children or through quad batches compiled from them,
 * optionally limited by a clip rectangle. flatten only sets a request that the next render
 * consumes: it compiles the subtree with QuadBatch::compile (and optimize when child order may be
 * ignored) and from then on draws the stored batches directly. unflatten and dispose clear the
 * request and dispose the batches. The clip rectangle is mapped into a target space by
 * transforming its four corners and taking their axis-aligned bounds, and render, getBounds and
 * hitTest all consult it.
 */
#include "engine/display/Sprite.h"

#include <limits>

#include "engine/core/RenderSupport.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"

namespace engine::display {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

void Sprite::dispose() {
    // Unflattened afterwards: no batches and no pending compilation.
    unflatten();
    DisplayObjectContainer::dispose();
}

void Sprite::disposeFlattenedContents() {
    // Without compiled batches there is nothing to dispose.
    if (!mFlattenedContents) return;
    // Taken out first: a batch's dispose never reaches back into this sprite, but the vector
    // must not change while it is walked.
    const std::unique_ptr<std::vector<lang::Ref<QuadBatch>>> contents = std::move(mFlattenedContents);
    for (const lang::Ref<QuadBatch>& batch : *contents) batch->dispose();
}

void Sprite::flatten(bool ignoreChildOrder) {
    // Only recorded here; the compilation happens in the next render, after listeners of the
    // broadcast have updated their contents.
    mFlattenRequested = true;
    mFlattenOptimized = ignoreChildOrder;
    broadcastEventWith(events::Event::FLATTEN);
}

void Sprite::unflatten() {
    mFlattenRequested = false;
    disposeFlattenedContents();
}

void Sprite::setClipRect(const Rectangle* value) {
    if (mClipRect && value) {
        mClipRect->setTo(value->x, value->y, value->width, value->height);
    } else if (value) {
        mClipRect = *value;
    } else {
        mClipRect.reset();
    }
}

Rectangle* Sprite::getClipRect(DisplayObject* targetSpace, Rectangle& resultRect) {
    if (!mClipRect) return nullptr;
    const Rectangle clip = *mClipRect;
    Matrix matrix;
    getTransformationMatrix(targetSpace, matrix);

    // Starting at the extremes lets the first corner set every bound. Example: with a 90° rotation
    // mapping (x,y) to (-y,x), clip (0,0,10,5) has corners (0,0),(0,5),(10,0),(10,5) mapping to
    // (0,0),(-5,0),(0,10),(-5,10), giving the rectangle (-5,0,5,10).
    double minX = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    const double xs[4] = {clip.x, clip.x, clip.right(), clip.right()};
    const double ys[4] = {clip.y, clip.bottom(), clip.y, clip.bottom()};
    Point point;
    for (int i = 0; i < 4; ++i) {
        utils::MatrixUtil::transformCoords(matrix, xs[i], ys[i], point);
        if (minX > point.x) minX = point.x;
        if (maxX < point.x) maxX = point.x;
        if (minY > point.y) minY = point.y;
        if (maxY < point.y) maxY = point.y;
    }
    resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
    return &resultRect;
}

std::optional<Rectangle> Sprite::getClipRect(DisplayObject* targetSpace) {
    Rectangle result;
    if (!getClipRect(targetSpace, result)) return std::nullopt;
    return result;
}

Rectangle& Sprite::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    DisplayObjectContainer::getBounds(targetSpace, resultRect);
    Rectangle clip;
    // Without a clip rectangle the container's bounds stand unchanged.
    if (getClipRect(targetSpace, clip)) utils::RectangleUtil::intersect(resultRect, clip, &resultRect);
    return resultRect;
}

DisplayObject* Sprite::hitTest(const Point& localPoint, bool forTouch) {
    // localPoint is in the sprite's space, the same space as the stored clip, so points outside it
    // miss before any child is asked.
    if (mClipRect && !mClipRect->containsPoint(localPoint)) return nullptr;
    return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

void Sprite::render(core::RenderSupport& support, double parentAlpha) {
    if (mClipRect) {
        Rectangle clip;
        // The clip is pushed in stage coordinates; when the rectangle pushClipRect returns is
        // empty nothing would show, so it is popped at once to keep the stack balanced and the
        // subtree is skipped.
        getClipRect(stage(), clip);
        if (support.pushClipRect(clip).isEmpty()) {
            support.popClipRect();
            return;
        }
    }

    if (mFlattenedContents || mFlattenRequested) {
        // Created on the first render after flatten.
        if (!mFlattenedContents) mFlattenedContents = std::make_unique<std::vector<lang::Ref<QuadBatch>>>();
        if (mFlattenRequested) {
            QuadBatch::compile(this, *mFlattenedContents);
            if (mFlattenOptimized) QuadBatch::optimize(*mFlattenedContents);
            // The compilation may have drawn through the render state and changed the scissor.
            support.applyClipRect();
            mFlattenRequested = false;
        }

        // The parent's and the sprite's alpha are applied when the batches are drawn.
        const double alpha = parentAlpha * mAlpha;
        const std::size_t numBatches = mFlattenedContents->size();
        const Matrix mvpMatrix = support.mvpMatrix();
        // Flushes the render state's pending batch so quads collected before this sprite are drawn
        // before its batches.
        support.finishQuadBatch();
        support.raiseDrawCount(static_cast<std::uint32_t>(numBatches));
        // The count is taken up front, but the loop also stops if the contents disappear or shrink
        // while drawing.
        for (std::size_t i = 0; i < numBatches && mFlattenedContents && i < mFlattenedContents->size(); ++i) {
            QuadBatch& batch = *(*mFlattenedContents)[i];
            const std::string& batchMode = batch.blendMode();
            // A batch with "auto" blend mode takes the render state's current mode.
            const std::string& blendMode = batchMode == "auto" ? support.blendMode() : batchMode;
            batch.renderCustom(mvpMatrix, alpha, &blendMode);
        }
    } else {
        DisplayObjectContainer::render(support, parentAlpha);
    }

    // Matches the push made at the top when a clip exists.
    if (mClipRect) support.popClipRect();
}

}  // namespace engine::display
