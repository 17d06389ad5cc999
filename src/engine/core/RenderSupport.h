#pragma once
// The state that a traversal of the display tree carries while it draws one frame: the
// projection, the model-view matrix with its stack, the blend mode, the render target, the
// stack of clip rectangles that becomes the GPU scissor rectangle, and a pool of quad batches
// into which quads are collected, so that consecutive quads with the same state cost one draw.
//
// The engine drives one per frame (nextFrame before, finishQuadBatch after the tree); off-screen
// renderings make their own. The static members are shared services: blend factors, clearing,
// shader assembly into a GPU program and the sampling flags of shader texts.
//
// "The current context" is that of the current engine (core::EngineContext); without one the
// scissor is left alone, and the calls that need a context fail with the null-reference error.
//
// The members the display tree calls during `render` are virtual, so that a traversal can be
// checked against a recording stand-in. Nothing is allocated per frame in the steady state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/geom/Matrix.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace host::display3D {
class Program3D;
}
namespace engine::display {
class DisplayObject;
class Quad;
class QuadBatch;
}
namespace engine::textures {
class Texture;
}

namespace engine::core {

class RenderSupport {
public:
    // Identity model-view, projection (0, 0, 400, 300), one batch in the pool, blend mode
    // "normal".
    RenderSupport();
    RenderSupport(const RenderSupport&) = delete;
    RenderSupport& operator=(const RenderSupport&) = delete;
    virtual ~RenderSupport();

    // Disposes every batch of the pool, forgets the render target and both stacks.
    virtual void dispose();

    // --- matrices ---
    // Maps the rectangle to clip space -1..1 with y pointing down, then applies the clip.
    void setOrthographicProjection(double x, double y, double width, double height);
    void loadIdentity();
    void translateMatrix(double dx, double dy);
    // With FastMath's sine and cosine.
    void rotateMatrix(double angle);
    void scaleMatrix(double sx, double sy);
    // model-view = model-view with `matrix` prepended.
    void prependMatrix(const host::geom::Matrix& matrix);
    // Prepends the object's transformation matrix.
    void transformMatrix(display::DisplayObject& object);
    // Saves the model-view matrix on the stack; popMatrix restores the last saved one (an empty
    // stack is a RangeError).
    virtual void pushMatrix();
    virtual void popMatrix();
    // Empties the stack and loads the identity.
    void resetMatrix();
    // The model-view matrix followed by the projection; the same object every call.
    virtual const host::geom::Matrix& mvpMatrix();
    // mvpMatrix as a 4x4 matrix; the same object every call.
    const host::geom::Matrix3D& mvpMatrix3D();
    // The live model-view matrix (local coordinates of the object drawn to stage coordinates).
    virtual host::geom::Matrix& modelViewMatrix() { return mModelViewMatrix; }
    const host::geom::Matrix& projectionMatrix() const noexcept { return mProjectionMatrix; }
    // Copies the matrix into the projection and applies the clip.
    void setProjectionMatrix(const host::geom::Matrix& value);

    // --- blend mode ---
    void applyBlendMode(bool premultipliedAlpha);
    virtual const std::string& blendMode() const { return mBlendMode; }
    // "auto" keeps the current mode; any other name is stored unchecked.
    virtual void setBlendMode(const std::string& value);

    // --- render target ---
    // Null means the back buffer.
    textures::Texture* renderTarget() const noexcept { return mRenderTarget.get(); }
    // Stores the target, applies the clip for its size, and renders to it (or the back buffer).
    void setRenderTarget(textures::Texture* target, std::int32_t antiAliasing = 0);

    // --- clipping ---
    // Pushes a clip rectangle in stage coordinates, intersected with the enclosing one; returns
    // the entry (callers skip drawing when it is empty). Valid until the next push.
    virtual host::geom::Rectangle& pushClipRect(const host::geom::Rectangle& rectangle);
    // Drops the top clip rectangle (nothing when the stack is empty).
    virtual void popClipRect();
    // Draws what was collected, then brings the GPU scissor in line with the top clip rectangle
    // (in pixels of the render target or the back buffer; never empty: at least the top-left
    // pixel), or switches it off when there is none.
    virtual void applyClipRect();

    // --- batching ---
    // Adds the quad to the current batch, drawing that batch first when the state changes.
    void batchQuad(display::Quad& quad, double parentAlpha, textures::Texture* texture = nullptr,
                   const lang::String& smoothing = lang::String());
    void batchQuadBatch(display::QuadBatch& quadBatch, double parentAlpha);
    // Draws the quads collected so far (anything that draws by itself calls this first); an
    // empty batch draws and counts nothing.
    virtual void finishQuadBatch();
    // Start of a frame: matrices reset, pool trimmed, first batch current, "normal", no draws.
    void nextFrame();
    // Drops the unused end of a pool of 16 or more batches when less than half of it was used.
    void trimQuadBatches();
    virtual void raiseDrawCount(std::uint32_t value = 1) { mDrawCount += static_cast<std::int32_t>(value); }
    std::int32_t drawCount() const noexcept { return mDrawCount; }

    // For tests and statistics.
    std::int32_t numQuadBatches() const noexcept { return static_cast<std::int32_t>(mQuadBatches.size()); }
    std::int32_t currentQuadBatchID() const noexcept { return mCurrentQuadBatchID; }
    display::QuadBatch* quadBatchAt(std::int32_t index) const noexcept;
    std::int32_t matrixStackSize() const noexcept { return mMatrixStackSize; }
    std::int32_t clipRectStackSize() const noexcept { return mClipRectStackSize; }

    // --- statics ---
    // Prepends the object's transformation matrix to `matrix`.
    static void transformMatrixForObject(host::geom::Matrix& matrix, display::DisplayObject& object);
    static void setDefaultBlendFactors(bool premultipliedAlpha);
    // The pair of BlendMode::getBlendFactors on the current context ("Invalid blend mode" for
    // an unknown name).
    static void setBlendFactors(bool premultipliedAlpha, std::string_view blendMode = "normal");
    // Clears the current context's render target to the colour and alpha.
    static void clear(std::uint32_t rgb = 0, double alpha = 0.0);
    // Assembles both texts (AGAL 1, limits enforced) and uploads them into `resultProgram`, or
    // into a new program of the current context (MissingContextError without one). Faulty
    // text fails only at the upload.
    static lang::Ref<host::display3D::Program3D> assembleAgal(
        std::string_view vertexShader, std::string_view fragmentShader,
        lang::Ref<host::display3D::Program3D> resultProgram = nullptr);
    // "<2d,clamp,linear,mipnearest>" and the like for a texture's sampling state.
    static std::string getTextureLookupFlags(std::string_view format, bool mipMapping, bool repeat = false,
                                             std::string_view smoothing = "bilinear");

private:
    void appendQuadBatch();
    display::QuadBatch& currentQuadBatch();

    host::geom::Matrix mProjectionMatrix;
    host::geom::Matrix mModelViewMatrix;
    host::geom::Matrix mMvpMatrix;
    host::geom::Matrix3D mMvpMatrix3D;
    std::vector<host::geom::Matrix> mMatrixStack;
    std::int32_t mMatrixStackSize = 0;
    std::int32_t mDrawCount = 0;
    std::string mBlendMode = "normal";
    lang::Ref<textures::Texture> mRenderTarget;
    std::vector<host::geom::Rectangle> mClipRectStack;
    std::int32_t mClipRectStackSize = 0;
    std::vector<lang::Ref<display::QuadBatch>> mQuadBatches;
    std::int32_t mCurrentQuadBatchID = 0;

    static host::geom::Point sPoint;
    static host::geom::Rectangle sClipRect;
    static host::geom::Rectangle sBufferRect;
    static host::geom::Rectangle sScissorRect;
};

}  // namespace engine::core
