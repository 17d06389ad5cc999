/*
 * A SubTexture maps texture coordinates from its own 0..1 space into its parent's, and a static
 * pool of instances is handed out last in, first out. The constructor and reset both go through
 * setUp, which copies the region and frame and builds mTransformationMatrix from scratch.
 * adjustTexCoords chains the matrices of every SubTexture up the parent chain and applies the
 * result to each (u, v) pair. adjustVertexData also shifts a quad's corners by the frame. dispose
 * and toPool release an instance into the pool, and fromPool takes it out again and calls reset on
 * it.
 */
#include "engine/textures/SubTexture.h"

#include "engine/utils/RectangleUtil.h"
#include "engine/utils/VertexData.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::textures {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

// Scratch values shared by all instances and overwritten on every adjustTexCoords call, so each
// call must finish before another starts.
Point SubTexture::sTexCoords;
Matrix SubTexture::sMatrix;
// Sized to MAX_POOL_SIZE up front; only slots 0 to sPoolTop - 1 hold pooled instances, and the
// rest are null.
std::vector<lang::Ref<SubTexture>> SubTexture::sPool(MAX_POOL_SIZE);
std::int32_t SubTexture::sPoolTop = 0;

SubTexture::SubTexture(const lang::Ref<Texture>& parent, const Rectangle* region, bool ownsParent,
                       const Rectangle* frame, bool rotated) {
    setUp(parent, region, ownsParent, frame, rotated);
}

SubTexture::~SubTexture() = default;

void SubTexture::setUp(const lang::Ref<Texture>& parent, const Rectangle* region, bool ownsParent,
                       const Rectangle* frame, bool rotated) {
    Texture& p = *parent;
    mParent = parent;
    if (region) mRegion = *region;
    else mRegion.setTo(0, 0, p.width(), p.height());
    if (frame) mFrame = *frame;
    else mFrame.reset();
    mOwnsParent = ownsParent;
    mRotated = rotated;
    // A 30x50 region stored rotated yields width 50 and height 30, the size of the image as drawn.
    mWidth = rotated ? mRegion.height : mRegion.width;
    mHeight = rotated ? mRegion.width : mRegion.height;

    // Set up from the identity every time, so that a reset of a live instance does not compound.
    mTransformationMatrix.identity();
    // The translate and quarter turn come before scale and offset, so they act on the
    // sub-texture's own 0..1 coordinates before these are placed in the region.
    if (rotated) {
        mTransformationMatrix.translate(0, -1);
        mTransformationMatrix.rotate(1.5707963267948966);
    }
    // Region (32, 64, 64, 32) in a 256x128 parent scales by (0.25, 0.25) and offsets by (0.125,
    // 0.5), so (0, 0) maps to (0.125, 0.5) and (1, 1) to (0.375, 0.75).
    mTransformationMatrix.scale(mRegion.width / p.width(), mRegion.height / p.height());
    mTransformationMatrix.translate(mRegion.x / p.width(), mRegion.y / p.height());
}

SubTexture& SubTexture::reset(const lang::Ref<Texture>& parentTexture, const Rectangle* region, bool ownsParent,
                              const Rectangle* frame, bool rotated) {
    setUp(parentTexture, region, ownsParent, frame, rotated);
    // Clearing the flag lets a later dispose pool this instance again.
    _inPool = false;
    return *this;
}

void SubTexture::release() {
    mParent = nullptr;
    mFrame.reset();
    mTransformationMatrix.identity();
}

void SubTexture::disposeParent() {
    // This is the same owned-parent step as dispose, but the instance is not pooled.
    if (mOwnsParent && mParent) mParent->dispose();
    mParent = nullptr;
    mFrame.reset();
}

void SubTexture::dispose() {
    // A second dispose neither disposes the parent again nor pools the instance twice.
    if (_inPool) return;
    // An owned parent (the larger texture that Texture::empty made) goes with its sub-texture;
    // otherwise every dispose would leave one GPU texture behind.
    if (mOwnsParent && mParent) mParent->dispose();
    toPool(this);
}

Rectangle SubTexture::clipping() const {
    Point topLeft = mTransformationMatrix.transformPoint(Point(0, 0));
    Point bottomRight = mTransformationMatrix.transformPoint(Point(1, 1));
    // The mapped corners need not be top-left and bottom-right when rotated, so width or height
    // can come out negative until normalize.
    Rectangle clip(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    utils::RectangleUtil::normalize(clip);
    return clip;
}

void SubTexture::adjustTexCoords(std::span<double> texCoords, std::int32_t startIndex, std::int32_t stride,
                                 std::int32_t count) {
    // The step is computed in 64 bits so a large stride cannot overflow. A stride of -1 gives step
    // 1 (overlapping pairs), and anything lower is rejected.
    const std::int64_t step = static_cast<std::int64_t>(stride) + 2;
    if (step <= 0) throw lang::ArgumentError("adjustTexCoords: stride " + std::to_string(stride) + " is below -1");
    if (count < 0) {
        // With 20 values, startIndex 2 and stride 6 (step 8): (20 - 2 - 2) / 8 + 1 = 3 pairs, at
        // 2, 10 and 18.
        count = lang::toInt32((static_cast<double>(texCoords.size()) - startIndex - 2) / static_cast<double>(step) + 1);
    }
    if (count <= 0) return;
    // This is the index of the last pair's v. In the example it is 18 + 1 = 19, which is below the
    // size 20, so the call passes.
    const std::int64_t last = startIndex + (static_cast<std::int64_t>(count) - 1) * step + 1;
    if (startIndex < 0 || last >= static_cast<std::int64_t>(texCoords.size())) {
        throw lang::RangeError("Error #1125: The index " + std::to_string(startIndex < 0 ? startIndex : last) +
                                   " is out of range " + std::to_string(texCoords.size()) + ".",
                               1125);
    }

    sMatrix.identity();
    // Concatenation starts at this texture and walks up the parents, so its own mapping applies
    // first. The walk stops at the first parent that is not a SubTexture, which leaves the
    // coordinates in that texture's space.
    for (const SubTexture* texture = this; texture; texture = lang::as<SubTexture>(texture->mParent.get())) {
        sMatrix.concat(texture->mTransformationMatrix);
    }
    const std::int64_t endIndex = startIndex + static_cast<std::int64_t>(count) * step;
    for (std::int64_t i = startIndex; i < endIndex; i += step) {
        double& u = texCoords[static_cast<std::size_t>(i)];
        double& v = texCoords[static_cast<std::size_t>(i) + 1];
        // Both results are computed before either is written, because v's new value needs the old
        // u.
        sTexCoords.setTo(sMatrix.a * u + sMatrix.c * v + sMatrix.tx, sMatrix.b * u + sMatrix.d * v + sMatrix.ty);
        u = sTexCoords.x;
        v = sTexCoords.y;
    }
}

void SubTexture::adjustVertexData(utils::VertexData& vertexData, std::int32_t vertexID, std::int32_t count) {
    adjustTexCoords(vertexData.rawData(),
                    vertexID * utils::VertexData::ELEMENTS_PER_VERTEX + utils::VertexData::TEXCOORD_OFFSET, 6, count);
    // Vertices 0 to 3 are treated as top-left, top-right, bottom-left and bottom-right.
    if (mFrame) {
        if (count != 4) throw lang::ArgumentError("Textures with a frame can only be used on quads");
        const Rectangle& frame = *mFrame;
        // Frame (-2, -3, 40, 50) on a 30x40 texture gives deltaRight 8 and deltaBottom 7. Vertex 0
        // moves by (2, 3) and vertex 3 by (-8, -7).
        const double deltaRight = frame.width + frame.x - mWidth;
        const double deltaBottom = frame.height + frame.y - mHeight;
        vertexData.translateVertex(vertexID, -frame.x, -frame.y);
        vertexData.translateVertex(vertexID + 1, -deltaRight, -frame.y);
        vertexData.translateVertex(vertexID + 2, -frame.x, -deltaBottom);
        vertexData.translateVertex(vertexID + 3, -deltaRight, -deltaBottom);
    }
}

lang::Ref<SubTexture> SubTexture::fromPool(const lang::Ref<Texture>& parentTexture, const Rectangle* region,
                                           bool ownsParent, const Rectangle* frame, bool rotated) {
    if (sPoolTop != 0) {
        // The slot is emptied: a live instance is owned by its user alone.
        lang::Ref<SubTexture> texture = std::move(sPool[static_cast<std::size_t>(--sPoolTop)]);
        texture->reset(parentTexture, region, ownsParent, frame, rotated);
        return texture;
    }
    return lang::make<SubTexture>(parentTexture, region, ownsParent, frame, rotated);
}

void SubTexture::toPool(SubTexture* texture) {
    // A null pointer raises the null-reference error.
    if (!texture) lang::throwNullReference();
    // Storing a pooled instance twice would hand it out to two users later.
    if (texture->_inPool) return;
    texture->release();
    // When the pool is full the instance stays released but is not kept, and its flag stays false.
    if (sPoolTop < MAX_POOL_SIZE) {
        texture->_inPool = true;
        sPool[static_cast<std::size_t>(sPoolTop++)] = texture;
    }
}

void SubTexture::resetPool() {
    for (std::int32_t i = 0; i < sPoolTop; ++i) {
        // The flag is cleared so that instances dropped here can be disposed and pooled again.
        sPool[static_cast<std::size_t>(i)]->_inPool = false;
        sPool[static_cast<std::size_t>(i)] = nullptr;
    }
    sPoolTop = 0;
}

}  // namespace engine::textures
