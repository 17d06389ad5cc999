#pragma once
// A rectangular region of another texture, its parent: one image of an atlas, a glyph of a
// bitmap font, or the requested area of a larger power-of-two texture. It holds no GPU object:
// it forwards its parent's and maps texture coordinates from its own 0..1 space into the
// parent's. A region may be stored rotated by 90 degrees, and may carry a frame (the untrimmed
// image's rectangle relative to the region) that moves a quad's vertices so that a trimmed
// image is drawn where the untrimmed one would be.
//
// Instances are pooled (at most 2048, last in first out). `dispose` returns an instance to the
// pool; one that owns its parent disposes the parent first, so that the GPU texture made for it
// goes with it. Returning an instance that is already pooled changes nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/textures/Texture.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"

namespace engine::textures {

class SubTexture : public Texture {
public:
    static constexpr std::int32_t MAX_POOL_SIZE = 2048;

    // Region and frame are copied; without a region the sub-texture covers its whole parent.
    explicit SubTexture(const lang::Ref<Texture>& parent, const host::geom::Rectangle* region = nullptr,
                        bool ownsParent = false, const host::geom::Rectangle* frame = nullptr, bool rotated = false);
    ~SubTexture() override;

    // Sets the instance up again as construction does and clears the in-pool flag.
    SubTexture& reset(const lang::Ref<Texture>& parentTexture, const host::geom::Rectangle* region,
                      bool ownsParent = false, const host::geom::Rectangle* frame = nullptr, bool rotated = false);
    // Drops parent and frame; the mapping becomes the identity. The pool is not touched.
    void release();
    // Disposes an owned parent, then returns the instance to the pool.
    void dispose() override;

    void adjustVertexData(utils::VertexData& vertexData, std::int32_t vertexID, std::int32_t count) override;
    void adjustTexCoords(std::span<double> texCoords, std::int32_t startIndex = 0, std::int32_t stride = 0,
                         std::int32_t count = -1) override;

    const host::geom::Rectangle* frame() const override { return mFrame ? &*mFrame : nullptr; }
    // Forwarded from the parent: a released or pooled instance throws the null-reference error.
    bool repeat() const override { return mParent->repeat(); }
    double scale() const override { return mParent->scale(); }
    host::display3D::TextureBase* base() const override { return mParent->base(); }
    ConcreteTexture* root() const override { return mParent->root(); }
    const std::string& format() const override { return mParent->format(); }
    bool mipMapping() const override { return mParent->mipMapping(); }
    bool premultipliedAlpha() const override { return mParent->premultipliedAlpha(); }
    // Points: the region's size, exchanged when rotated.
    double width() const override { return mWidth; }
    double height() const override { return mHeight; }
    // Pixels, fractional when the region is.
    double nativeWidth() const override { return mWidth * scale(); }
    double nativeHeight() const override { return mHeight * scale(); }

    const lang::Ref<Texture>& parent() const noexcept { return mParent; }
    bool ownsParent() const noexcept { return mOwnsParent; }
    bool rotated() const noexcept { return mRotated; }
    // The region in the parent's points (not rotated).
    const host::geom::Rectangle& region() const noexcept { return mRegion; }
    // The area of the parent's texture-coordinate space this sub-texture covers.
    host::geom::Rectangle clipping() const;
    // Maps this sub-texture's texture coordinates (0..1) to the parent's.
    const host::geom::Matrix& transformationMatrix() const noexcept { return mTransformationMatrix; }
    bool inPool() const noexcept { return _inPool; }

    // The most recently pooled instance set up with these arguments, or a new one.
    static lang::Ref<SubTexture> fromPool(const lang::Ref<Texture>& parentTexture,
                                          const host::geom::Rectangle* region, bool ownsParent = false,
                                          const host::geom::Rectangle* frame = nullptr, bool rotated = false);
    // Releases the instance and keeps it while fewer than 2048 are pooled (a full pool drops it).
    static void toPool(SubTexture* texture);
    static std::int32_t poolSize() noexcept { return sPoolTop; }
    // Tests: an empty pool.
    static void resetPool();

protected:
    // Disposes the parent when this sub-texture owns it; parent and frame become null.
    void disposeParent();

private:
    void setUp(const lang::Ref<Texture>& parent, const host::geom::Rectangle* region, bool ownsParent,
               const host::geom::Rectangle* frame, bool rotated);

    lang::Ref<Texture> mParent;
    bool mOwnsParent = false;
    host::geom::Rectangle mRegion;
    std::optional<host::geom::Rectangle> mFrame;
    bool mRotated = false;
    double mWidth = 0.0;
    double mHeight = 0.0;
    host::geom::Matrix mTransformationMatrix;
    bool _inPool = false;

    static host::geom::Point sTexCoords;
    static host::geom::Matrix sMatrix;
    static std::vector<lang::Ref<SubTexture>> sPool;
    static std::int32_t sPoolTop;
};

}  // namespace engine::textures
