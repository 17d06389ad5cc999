/*
 * Quad keeps its four vertices in mVertexData, which the constructor lays out from the size and
 * colour. Every colour or alpha setter writes the vertex data and then calls the
 * onVertexDataChanged hook. getBounds picks the cheapest way that fits the target space. The copy
 * methods pass the vertices on to batches.
 */
#include "engine/display/Quad.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObjectContainer.h"

namespace engine::display {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

// Shared scratch objects for all quads, overwritten by each getBounds call.
Point Quad::sHelperPoint;
Matrix Quad::sHelperMatrix;

Quad::Quad(double width, double height, std::uint32_t color, bool premultipliedAlpha)
    : mVertexData(4, premultipliedAlpha) {
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
    mVertexData.setUniformColor(color);
    // A virtual call made in a constructor reaches Quad's empty version, not a subclass override,
    // so Image sets its own stale flag.
    onVertexDataChanged();
}

Quad::~Quad() = default;

Rectangle& Quad::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    if (targetSpace == this) {
        // Vertex 3 holds (width, height), so the local bounds are (0, 0, width, height).
        mVertexData.getPosition(3, sHelperPoint);
        resultRect.setTo(0.0, 0.0, sHelperPoint.x, sHelperPoint.y);
    } else if (targetSpace == parent() && mRotation == 0.0) {
        // Neither rotated nor (as far as this shortcut cares) skewed: position, pivot and scale.
        const double scaleX = mScaleX;
        const double scaleY = mScaleY;
        mVertexData.getPosition(3, sHelperPoint);
        // For example, with x 100, pivotX 10, scaleX -2 and width 50: rect.x = 100 + 20 = 120 and
        // width = -100. The flip below makes width 100 and x 20, so the rect spans 20..120.
        resultRect.setTo(mX - mPivotX * scaleX, mY - mPivotY * scaleY, sHelperPoint.x * scaleX,
                         sHelperPoint.y * scaleY);
        if (scaleX < 0) {
            resultRect.width *= -1;
            resultRect.x -= resultRect.width;
        }
        if (scaleY < 0) {
            resultRect.height *= -1;
            resultRect.y -= resultRect.height;
        }
    } else {
        // General case: the full matrix to the target space, then the bounds of the four
        // transformed vertices.
        getTransformationMatrix(targetSpace, sHelperMatrix);
        mVertexData.getBounds(&sHelperMatrix, 0, 4, resultRect);
    }
    return resultRect;
}

void Quad::render(core::RenderSupport& support, double parentAlpha) {
    support.batchQuad(*this, parentAlpha);
}

void Quad::setAlpha(double value) { DisplayObject::setAlpha(value); }

void Quad::setVertexColor(std::int32_t vertexID, std::uint32_t color) {
    mVertexData.setColor(vertexID, color);
    onVertexDataChanged();
}

void Quad::setVertexAlpha(std::int32_t vertexID, double alpha) {
    mVertexData.setAlpha(vertexID, alpha);
    onVertexDataChanged();
}

void Quad::setColor(std::uint32_t value) {
    // Only colours change; every vertex keeps its alpha.
    for (std::int32_t i = 0; i < 4; ++i) mVertexData.setColor(i, value);
    onVertexDataChanged();
}

void Quad::copyVertexDataTo(utils::VertexData& targetData, std::int32_t targetVertexID) {
    mVertexData.copyTo(targetData, targetVertexID);
}

void Quad::copyVertexDataTransformedTo(utils::VertexData& targetData, std::int32_t targetVertexID,
                                       const Matrix* matrix) {
    mVertexData.copyTransformedTo(targetData, targetVertexID, matrix, 0, 4);
}

}  // namespace engine::display
