#pragma once
// Base of the GPU post-processing filters. A display object that has a filter is not drawn by
// itself: its container hands it to the filter's `render`, which draws the object into an
// off-screen pass texture, runs the subclass's fragment program over it once per pass (each
// pass reading the previous result, two textures alternating), and draws the last pass into
// the render target that was current before. The mode says whether the unfiltered object is
// drawn as well: "above" (object first, output over it), "below" (output first) or anything
// else, "replace" (output only).
//
// - Bounds: the object's bounds on the stage (the whole stage for the stage itself and the
//   engine's root, margins ignored), clipped to the stage unless a cache is being built,
//   enlarged by the margins; pass textures extend them to the right and downward to a
//   power-of-two pixel size of at least 64 at resolution x content scale. Pass textures live
//   from frame to frame and are made again only when the needed size moves by more than 0.1
//   pixel.
// - Cache: `cache` asks the next `render` to draw the output once into a texture of its own;
//   from then on `render` draws only that texture, until `clearCache`. `compile` returns the
//   same kind of output as a new quad batch placed in the object's space (for flattening).
// - Errors: "Filtered object must be on the stage.", MissingContextError without a context,
//   IllegalOperationError for nested filters on a runtime older than version 15. An error in
//   the middle of the pipeline (from the object's own drawing, a pass, or a failed texture)
//   leaves the render state as it was found: matrix and clip stacks back to their depth,
//   projection, render target and blend mode restored, bindings reset, the half-made cache
//   texture disposed. Otherwise later frames would stay scissored or drawn off-screen.
// - Context loss: the filter listens to its Stage3D's "context3DCreate" (after the engine) and
//   drops its buffers (they belonged to the lost context), pass textures and programs, and asks
//   for its cache to be built again. The registration does not keep the filter alive: dispose
//   and the destructor remove it.
//
// Subclasses override createPrograms (called from their constructor when the context is valid,
// as a base constructor cannot reach the override, and after every new context) and activate
// (set the program and its constants for a pass); deactivate and release are optional. Before
// activate, the base has bound the quad's positions (float2) to vertexPosAtID, its texture
// coordinates (float2) to texCoordsAtID, the pass input to sampler baseTextureID, and the
// model-view-projection matrix (transposed) to the vertex constants from mvpConstantID.
//
// Lifetime: owned by Refs. The filter owns its pass textures, GPU buffers and cache, not the
// filtered object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utils/VertexData.h"
#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace host::display {
class Stage3D;
}
namespace host::display3D {
class Context3D;
class IndexBuffer3D;
class Program3D;
class VertexBuffer3D;
}  // namespace host::display3D
namespace host::events {
class Event;
}
namespace engine::core {
class RenderSupport;
}
namespace engine::display {
class DisplayObject;
class QuadBatch;
class Stage;
}  // namespace engine::display
namespace engine::textures {
class Texture;
}

namespace engine::filters {

class FragmentFilter : public lang::Object {
public:
    ~FragmentFilter() override;
    FragmentFilter(const FragmentFilter&) = delete;
    FragmentFilter& operator=(const FragmentFilter&) = delete;

    // Ends the filter: the context listener, the GPU buffers, the pass textures and the cache.
    virtual void dispose();
    // Called by a display object that drops the filter; the base disposes, a pooled subclass
    // returns itself to its pool instead.
    virtual void release();
    // Draws the object through the filter into the support's current render target.
    virtual void render(display::DisplayObject* object, core::RenderSupport& support, double parentAlpha);
    // The next render builds the cache (an existing one is dropped now).
    virtual void cache();
    virtual void clearCache();
    // The object rendered through the filter once, at alpha 1, into a new texture, as a new quad
    // batch holding one image of it placed in the object's space. The caller owns the result.
    virtual lang::Ref<display::QuadBatch> compile(display::DisplayObject* object);

    // A cache exists or is requested.
    bool isCached() const noexcept { return mCache || mCacheRequested; }
    double resolution() const noexcept { return mResolution; }
    // ArgumentError "Resolution must be > 0" for 0 or less (NaN is stored).
    virtual void setResolution(double value);
    const std::string& mode() const noexcept { return mMode; }
    virtual void setMode(std::string value) { mMode = std::move(value); }
    double offsetX() const noexcept { return mOffsetX; }
    virtual void setOffsetX(double value) { mOffsetX = value; }
    double offsetY() const noexcept { return mOffsetY; }
    virtual void setOffsetY(double value) { mOffsetY = value; }

    // For tests: the pass textures as they stand (one for a single pass, else two; empty
    // before the first render and after they were dropped) and the cache.
    const std::vector<lang::Ref<textures::Texture>>& passTextures() const noexcept { return mPassTextures; }
    display::QuadBatch* cachedBatch() const noexcept { return mCache.get(); }

protected:
    static constexpr std::int32_t MIN_TEXTURE_SIZE = 64;
    static constexpr bool PMA = true;
    static constexpr const char* STD_VERTEX_SHADER = "m44 op, va0, vc0 \nmov v0, va1      \n";
    static constexpr const char* STD_FRAGMENT_SHADER = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

    // Needs a current engine instance (null-reference error without one); numPasses below 1 is
    // an ArgumentError "At least one pass is required.". The resolution is stored unchecked.
    explicit FragmentFilter(std::int32_t numPasses = 1, double resolution = 1.0);

    // Creates or looks up the subclass's programs. The base throws Error "Method has to be
    // implemented in subclass!".
    virtual void createPrograms();
    // Sets the program and its constants for one pass. The base throws like createPrograms.
    virtual void activate(std::int32_t pass, host::display3D::Context3D& context, textures::Texture& texture);
    // After each pass's draw; the base does nothing.
    virtual void deactivate(std::int32_t pass, host::display3D::Context3D& context, textures::Texture& texture);
    // Assembles the texts (the standard ones for null) into a new program of the current context.
    lang::Ref<host::display3D::Program3D> assembleAgal(const char* fragmentShader = nullptr,
                                                       const char* vertexShader = nullptr);

    double marginX() const noexcept { return mMarginX; }
    virtual void setMarginX(double value) { mMarginX = value; }
    double marginY() const noexcept { return mMarginY; }
    virtual void setMarginY(double value) { mMarginY = value; }
    std::int32_t numPasses() const noexcept { return mNumPasses; }
    virtual void setNumPasses(std::int32_t value) { mNumPasses = value; }
    std::int32_t vertexPosAtID() const noexcept { return mVertexPosAtID; }
    void setVertexPosAtID(std::int32_t value) noexcept { mVertexPosAtID = value; }
    std::int32_t texCoordsAtID() const noexcept { return mTexCoordsAtID; }
    void setTexCoordsAtID(std::int32_t value) noexcept { mTexCoordsAtID = value; }
    std::int32_t baseTextureID() const noexcept { return mBaseTextureID; }
    void setBaseTextureID(std::int32_t value) noexcept { mBaseTextureID = value; }
    std::int32_t mvpConstantID() const noexcept { return mMvpConstantID; }
    void setMvpConstantID(std::int32_t value) noexcept { mMvpConstantID = value; }

private:
    void onContextCreated(host::events::Event* event);
    void stopListening();
    // The pipeline; with intoCache the final pass goes into a new texture, returned as a quad
    // batch in the object's space (an empty batch for empty bounds), else null.
    lang::Ref<display::QuadBatch> renderPasses(display::DisplayObject* object, core::RenderSupport& support,
                                               double parentAlpha, bool intoCache = false);
    // The part of renderPasses that changes the render state (the caller restores it on error).
    lang::Ref<display::QuadBatch> drawPasses(display::DisplayObject* object, display::Stage& stage,
                                             core::RenderSupport& support, host::display3D::Context3D& context,
                                             double parentAlpha, double scale, bool intoCache,
                                             lang::Ref<textures::Texture>& previousTarget,
                                             lang::Ref<textures::Texture>& cacheTexture, bool& bound);
    void updateBuffers(host::display3D::Context3D& context, const host::geom::Rectangle& bounds);
    void updatePassTextures(double width, double height, double scale);
    textures::Texture& getPassTexture(std::int32_t pass);
    void calculateBounds(display::DisplayObject* object, display::Stage& stage, double scale, bool intersectWithStage,
                         host::geom::Rectangle& resultRect, host::geom::Rectangle& resultPotRect);
    void disposePassTextures();
    void disposeCache();

    std::int32_t mVertexPosAtID = 0;
    std::int32_t mTexCoordsAtID = 1;
    std::int32_t mBaseTextureID = 0;
    std::int32_t mMvpConstantID = 0;
    std::int32_t mNumPasses;
    std::vector<lang::Ref<textures::Texture>> mPassTextures;
    std::string mMode = "replace";
    double mResolution;
    double mMarginX = 0.0;
    double mMarginY = 0.0;
    double mOffsetX = 0.0;
    double mOffsetY = 0.0;
    utils::VertexData mVertexData;
    lang::Ref<host::display3D::VertexBuffer3D> mVertexBuffer;
    std::uint32_t mIndexData[6] = {0, 1, 2, 1, 3, 2};
    lang::Ref<host::display3D::IndexBuffer3D> mIndexBuffer;
    bool mCacheRequested = false;
    lang::Ref<display::QuadBatch> mCache;
    // A cache dropped while a new context is announced, alive until the announcement is over.
    lang::Ref<display::QuadBatch> mRetiredCache;
    host::geom::Matrix mHelperMatrix;
    host::geom::Rectangle mHelperRect;
    host::geom::Rectangle mHelperRect2;
    // The surface whose "context3DCreate" the filter listens to.
    lang::Ref<host::display::Stage3D> mStage3D;

    static host::geom::Rectangle sStageBounds;
    static host::geom::Matrix sTransformationMatrix;
};

}  // namespace engine::filters
