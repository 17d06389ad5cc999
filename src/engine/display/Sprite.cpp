#include "engine/display/Sprite.h"

#include <limits>

#include "engine/core/RenderSupport.h"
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
    unflatten();
    DisplayObjectContainer::dispose();
}

void Sprite::flatten(bool ignoreChildOrder) {
    mFlattenRequested = true;
    mFlattenOptimized = ignoreChildOrder;
    broadcastEventWith(events::Event::FLATTEN);
}

void Sprite::unflatten() { mFlattenRequested = false; }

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
    if (getClipRect(targetSpace, clip)) utils::RectangleUtil::intersect(resultRect, clip, &resultRect);
    return resultRect;
}

DisplayObject* Sprite::hitTest(const Point& localPoint, bool forTouch) {
    if (mClipRect && !mClipRect->containsPoint(localPoint)) return nullptr;
    return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

void Sprite::render(core::RenderSupport& support, double parentAlpha) {
    if (mClipRect) {
        Rectangle clip;
        getClipRect(stage(), clip);
        if (support.pushClipRect(clip).isEmpty()) {
            support.popClipRect();
            return;
        }
    }
    // A requested flattening is compiled here once quad batches exist; until then the children
    // are drawn one by one.
    DisplayObjectContainer::render(support, parentAlpha);
    if (mClipRect) support.popClipRect();
}

}  // namespace engine::display
