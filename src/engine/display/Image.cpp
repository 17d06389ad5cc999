/*
 * Image draws a texture on Quad's four vertices, keeping the texture, a smoothing name and a
 * second, cached copy of the vertices with the texture's adjustment applied. Every vertex change
 * goes through onVertexDataChanged, which only marks the cache stale; copyVertexDataTransformedTo
 * rebuilds it on the next copy, so batches always read adjusted vertices. The pool is a fixed
 * array of 2048 slots with sPoolTop as its height: toPool releases an image and pushes it, and
 * fromPool pops the top one and resets it to a new texture.
 */
#include "engine/display/Image.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/textures/TextureSmoothing.h"
#include "lang/Error.h"

namespace engine::display {

using host::geom::Point;
using lang::Ref;
using textures::Texture;

namespace {

// A function-local static, so the string is built on first use and not during static
// initialisation.
const lang::String& bilinear() {
    static const lang::String sBilinear(textures::TextureSmoothing::BILINEAR);
    return sBilinear;
}

// The size an image of the texture gets: its frame's when it has one.
double textureWidth(const Texture& texture) {
    // With a frame the image takes the frame's size. For example, a 100 x 50 texture with a 120 x
    // 60 frame gives a 120 x 60 image.
    const host::geom::Rectangle* frame = texture.frame();
    return frame ? frame->width : texture.width();
}
double textureHeight(const Texture& texture) {
    const host::geom::Rectangle* frame = texture.frame();
    return frame ? frame->height : texture.height();
}
// Raises the null-reference error before anything dereferences the texture.
const Texture& require(const Ref<Texture>& texture) {
    if (!texture) lang::throwNullReference();
    return *texture;
}

}  // namespace

// A white quad of the texture's size with the texture's premultiplied-alpha setting. The cache is
// made with the same four vertices and the same setting.
Image::Image(const Ref<Texture>& texture)
    : Quad(textureWidth(require(texture)), textureHeight(*texture), 0xFFFFFF, texture->premultipliedAlpha()),
      mTexture(texture),
      mSmoothing(bilinear()),
      mVertexDataCache(4, texture->premultipliedAlpha()) {
    // These coordinates cover the whole texture. Sub-texture regions are applied later, in the
    // cache only.
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);
}

Image::~Image() = default;

// The vector starts with 2048 empty slots, so sPoolTop can index it directly and no push_back is
// needed.
std::vector<Ref<Image>>& Image::pool() {
    static std::vector<Ref<Image>> sPool(MAX_POOL_SIZE);
    return sPool;
}

// Only moves the four positions and does not notify. Both callers follow it with
// onVertexDataChanged or set the stale flag themselves.
void Image::setSize(double width, double height) {
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
}

void Image::dispose() {
    // Colours go back to white and the cache is marked stale; positions, texture coordinates and
    // the texture are kept.
    for (std::int32_t i = 0; i < 4; ++i) mVertexData.setColor(i, 0xFFFFFF);
    onVertexDataChanged();
    if (mFilter) {
        mFilter->release();
        mFilter = nullptr;
    }
    // Listeners are removed only while the dispatching flag is set, and the flag is then cleared.
    if (mIsDispatching) {
        removeEventListeners();
        mIsDispatching = false;
    }
}

void Image::render(core::RenderSupport& support, double parentAlpha) {
    support.batchQuad(*this, parentAlpha, mTexture.get(), mSmoothing);
}

void Image::onVertexDataChanged() { mVertexDataCacheInvalid = true; }

void Image::copyVertexDataTo(utils::VertexData& targetData, std::int32_t targetVertexID) {
    // The untransformed copy uses the transformed path with no matrix, so it also rebuilds a stale
    // cache first.
    copyVertexDataTransformedTo(targetData, targetVertexID, nullptr);
}

void Image::copyVertexDataTransformedTo(utils::VertexData& targetData, std::int32_t targetVertexID,
                                        const host::geom::Matrix* matrix) {
    // Rebuild steps: copy the raw vertices, then let the texture adjust all four in the copy.
    // Without this step a batch would get unadjusted coordinates.
    if (mVertexDataCacheInvalid) {
        if (!mTexture) lang::throwNullReference();
        mVertexDataCacheInvalid = false;
        mVertexData.copyTo(mVertexDataCache);
        mTexture->adjustVertexData(mVertexDataCache, 0, 4);
    }
    mVertexDataCache.copyTransformedTo(targetData, targetVertexID, matrix, 0, 4);
}

void Image::readjustSize() {
    const Texture& texture = require(mTexture);
    setSize(textureWidth(texture), textureHeight(texture));
    onVertexDataChanged();
}

void Image::setTexCoords(std::int32_t vertexID, const Point* coords) {
    if (!coords) lang::throwNullReference();
    setTexCoordsTo(vertexID, coords->x, coords->y);
}

void Image::setTexCoordsTo(std::int32_t vertexID, double u, double v) {
    mVertexData.setTexCoords(vertexID, u, v);
    onVertexDataChanged();
}

Point& Image::getTexCoords(std::int32_t vertexID, Point& resultPoint) const {
    mVertexData.getTexCoords(vertexID, resultPoint);
    return resultPoint;
}

Point Image::getTexCoords(std::int32_t vertexID) const {
    Point result;
    return getTexCoords(vertexID, result);
}

void Image::setTexture(const Ref<Texture>& value) {
    if (!value) throw lang::ArgumentError("Texture cannot be null");
    // Passing the current texture again returns early and leaves the cache valid.
    if (value == mTexture) return;
    mTexture = value;
    // The raw data and the cache get the new texture's premultiplied setting; the raw data's call
    // passes true and the cache's passes false. The cache is rebuilt from the raw data anyway
    // after the invalidation.
    mVertexData.setPremultipliedAlpha(value->premultipliedAlpha(), true);
    mVertexDataCache.setPremultipliedAlpha(value->premultipliedAlpha(), false);
    onVertexDataChanged();
}

void Image::setSmoothing(const lang::String& value) {
    if (!textures::TextureSmoothing::isValid(value)) {
        throw lang::ArgumentError("Invalid smoothing mode: " + value.str());
    }
    mSmoothing = value;
}

void Image::release() {
    // keep holds the image for the whole call, so removal from the parent (which also disposes it)
    // cannot end its life halfway through.
    const lang::KeepAlive keep(this);
    mName = lang::String();
    if (mParent) removeFromParent(true);
    mTexture = nullptr;
}

Image* Image::reset(const Ref<Texture>& texture) {
    const Texture& t = require(texture);
    setSize(textureWidth(t), textureHeight(t));
    // setColor changes only the colour, so each vertex keeps the alpha it had before.
    for (std::int32_t i = 0; i < 4; ++i) mVertexData.setColor(i, 0xFFFFFF);
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);
    mVertexData.setPremultipliedAlpha(t.premultipliedAlpha(), false);
    resetBase();
    mTexture = texture;
    mSmoothing = bilinear();
    // The flag is set directly, which has the same effect as onVertexDataChanged here.
    mVertexDataCacheInvalid = true;
    _inPool = false;
    return this;
}

Ref<Image> Image::fromBitmap(const Ref<host::display::Bitmap>& bitmap, bool generateMipMaps, double scale) {
    return lang::make<Image>(Texture::fromBitmap(bitmap, generateMipMaps, false, scale, "bgra", false));
}

Ref<Image> Image::fromPool(const Ref<Texture>& texture) {
    if (sPoolTop != 0) {
        Image* image = pool()[static_cast<std::size_t>(--sPoolTop)].get();
        // The slot keeps its reference until it is overwritten.
        return Ref<Image>(image->reset(texture));
    }
    return lang::make<Image>(texture);
}

// The image is released even when the pool is full; it is then simply not kept.
void Image::toPool(const Ref<Image>& image) {
    if (!image) lang::throwNullReference();
    image->release();
    if (sPoolTop >= MAX_POOL_SIZE) return;
    image->_inPool = true;
    // The slot at sPoolTop is overwritten, which drops whatever reference a popped image left
    // there.
    pool()[static_cast<std::size_t>(sPoolTop++)] = image;
}

void Image::resetPool() {
    // Every slot is cleared, including stale references above the top.
    for (Ref<Image>& slot : pool()) slot = nullptr;
    sPoolTop = 0;
}

}  // namespace engine::display
