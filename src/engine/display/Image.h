#pragma once
// A quad that shows a texture: the leaf through which nearly every picture reaches the screen.
//
// - Size: the texture's frame size when it has a frame, else its width and height. Texture
//   coordinates start at (0, 0), (1, 0), (0, 1), (1, 1) and are stored before the texture's
//   adjustment; a cache keeps the vertices with the adjustment applied (sub-texture region and
//   frame), rebuilt only after the vertex data changed, and that cache is what batches copy.
// - Changing the texture keeps the vertex positions; readjustSize fits them to the new one.
// - dispose is the reuse form of disposal: white vertices, no filter, no listeners; the texture
//   stays and the image remains usable.
// - The pool (fromPool / toPool) keeps up to 2048 released images, last in first out, so that
//   scene changes reuse objects. An image is handed to toPool once until fromPool returns it;
//   a pooled image (no texture) must not be drawn before fromPool reset it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Quad.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/geom/Point.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace host::display {
class Bitmap;
}

namespace engine::display {

class Image : public Quad {
public:
    static constexpr std::int32_t MAX_POOL_SIZE = 2048;

    // A null texture is the null-reference error.
    explicit Image(const lang::Ref<textures::Texture>& texture);
    ~Image() override;

    void dispose() override;
    void render(core::RenderSupport& support, double parentAlpha) override;
    void onVertexDataChanged() override;
    void copyVertexDataTo(utils::VertexData& targetData, std::int32_t targetVertexID = 0) override;
    void copyVertexDataTransformedTo(utils::VertexData& targetData, std::int32_t targetVertexID = 0,
                                     const host::geom::Matrix* matrix = nullptr) override;

    // Sets the vertex positions to the texture's size, as at construction.
    void readjustSize();
    // A null point is the null-reference error.
    void setTexCoords(std::int32_t vertexID, const host::geom::Point* coords);
    void setTexCoordsTo(std::int32_t vertexID, double u, double v);
    // The stored coordinates (before the texture's adjustment).
    host::geom::Point& getTexCoords(std::int32_t vertexID, host::geom::Point& resultPoint) const;
    host::geom::Point getTexCoords(std::int32_t vertexID) const;

    textures::Texture* texture() const noexcept { return mTexture.get(); }
    // ArgumentError "Texture cannot be null" for null; the same texture again changes nothing.
    void setTexture(const lang::Ref<textures::Texture>& value);
    const lang::String& smoothing() const noexcept { return mSmoothing; }
    // ArgumentError "Invalid smoothing mode: " + value for a name TextureSmoothing does not know.
    void setSmoothing(const lang::String& value);

    // No name, out of its parent (which disposes it), no texture.
    void release();
    // Ready for reuse with `texture`: its size, white vertices (alphas kept), default texture
    // coordinates and placement, smoothing "bilinear", out of the pool.
    Image* reset(const lang::Ref<textures::Texture>& texture);

    static lang::Ref<Image> fromBitmap(const lang::Ref<host::display::Bitmap>& bitmap, bool generateMipMaps = true,
                                       double scale = 1);
    // The most recently pooled image reset to `texture`, or a new image when the pool is empty.
    static lang::Ref<Image> fromPool(const lang::Ref<textures::Texture>& texture);
    // Releases the image and keeps it when fewer than 2048 are pooled.
    static void toPool(const lang::Ref<Image>& image);
    static std::int32_t poolSize() noexcept { return sPoolTop; }
    // Forgets every pooled image (tests).
    static void resetPool();

protected:
    lang::Ref<textures::Texture> mTexture;
    lang::String mSmoothing;
    utils::VertexData mVertexDataCache;
    bool mVertexDataCacheInvalid = true;

private:
    void setSize(double width, double height);

    static std::vector<lang::Ref<Image>>& pool();
    static inline std::int32_t sPoolTop = 0;
};

}  // namespace engine::display
