/*
 * Holds the render state of a frame: a model-view matrix with a push/pop stack, a projection
 * matrix, a stack of clip rectangles turned into a GPU scissor, the blend mode, and a pool of quad
 * batches. Quads join the current batch until their state differs. finishQuadBatch then draws that
 * batch with the projection alone, since its vertices already carry the model-view transform, and
 * moves on to the next batch. Changing the projection, clip or render target first flushes the
 * pending quads through applyClipRect, so they are drawn under the old state. nextFrame rewinds
 * the pool and trims it when most batches went unused.
 */
#include "engine/core/RenderSupport.h"

#include "com/gpu/utils/MiniAssembler.h"
#include "engine/core/EngineContext.h"
#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/QuadBatch.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/Color.h"
#include "engine/utils/FastMath.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/Program3D.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::core {

using host::display3D::Context3D;
using host::geom::Matrix;
using host::geom::Rectangle;
using utils::MatrixUtil;

// Scratch objects shared by all instances; applyClipRect overwrites them on each call.
host::geom::Point RenderSupport::sPoint;
Rectangle RenderSupport::sClipRect;
Rectangle RenderSupport::sBufferRect;
Rectangle RenderSupport::sScissorRect;

namespace {

Context3D& requireContext() {
    Context3D* context = EngineContext::currentContext();
    if (!context) lang::throwNullReference();
    return *context;
}

// The shared assembler of the engine's programs (debugging off).
com::gpu::utils::MiniAssembler& assembler() {
    static com::gpu::utils::MiniAssembler sAssembler(false);
    return sAssembler;
}

}  // namespace

RenderSupport::RenderSupport() {
    // There is always at least one batch, plus a default 400x300 stage projection.
    appendQuadBatch();
    loadIdentity();
    setOrthographicProjection(0, 0, 400, 300);
}

RenderSupport::~RenderSupport() = default;

void RenderSupport::appendQuadBatch() { mQuadBatches.push_back(lang::make<display::QuadBatch>()); }

display::QuadBatch& RenderSupport::currentQuadBatch() {
    // The pool grows by one when the index has run past its end.
    if (static_cast<std::size_t>(mCurrentQuadBatchID) >= mQuadBatches.size()) appendQuadBatch();
    return *mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)];
}

display::QuadBatch* RenderSupport::quadBatchAt(std::int32_t index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= mQuadBatches.size()) return nullptr;
    return mQuadBatches[static_cast<std::size_t>(index)].get();
}

void RenderSupport::dispose() {
    for (const lang::Ref<display::QuadBatch>& batch : mQuadBatches) batch->dispose();
    mRenderTarget = nullptr;
    mMatrixStack.clear();
    mMatrixStackSize = 0;
    mClipRectStack.clear();
    mClipRectStackSize = 0;
    mBlendMode = "normal";
}

// --- matrices ---

void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
    // For (0,0,400,300): a=0.005, d=-1/150, tx=-1, ty=1, so the stage point (0,0) maps to clip
    // (-1,1) and (400,300) maps to (1,-1), with y flipped.
    mProjectionMatrix.setTo(2.0 / width, 0, 0, -2.0 / height, -(2 * x + width) / width, (2 * y + height) / height);
    applyClipRect();
}

void RenderSupport::loadIdentity() { mModelViewMatrix.identity(); }

void RenderSupport::translateMatrix(double dx, double dy) { MatrixUtil::prependTranslation(mModelViewMatrix, dx, dy); }

void RenderSupport::rotateMatrix(double angle) {
    const double s = utils::FastMath::sin(angle);
    const double k = utils::FastMath::cos(angle);
    Matrix& m = mModelViewMatrix;
    // Multiplies the linear part by the rotation on the right, so the rotation acts in local space
    // before the current transform; tx and ty stay as they are.
    m.setTo(m.a * k + m.c * s, m.b * k + m.d * s, m.c * k - m.a * s, m.d * k - m.b * s, m.tx, m.ty);
}

void RenderSupport::scaleMatrix(double sx, double sy) {
    Matrix& m = mModelViewMatrix;
    // Scaling the columns is the same as prepending a scale matrix.
    m.a *= sx;
    m.b *= sx;
    m.c *= sy;
    m.d *= sy;
}

void RenderSupport::prependMatrix(const Matrix& matrix) { MatrixUtil::prependMatrix(mModelViewMatrix, matrix); }

void RenderSupport::transformMatrix(display::DisplayObject& object) {
    transformMatrixForObject(mModelViewMatrix, object);
}

void RenderSupport::pushMatrix() {
    // The vector only grows; mMatrixStackSize marks the top, so freed slots are reused without
    // allocation.
    if (static_cast<std::size_t>(mMatrixStackSize) >= mMatrixStack.size()) mMatrixStack.emplace_back();
    mMatrixStack[static_cast<std::size_t>(mMatrixStackSize++)] = mModelViewMatrix;
}

void RenderSupport::popMatrix() {
    if (mMatrixStackSize <= 0) {
        // Popping an empty stack throws RangeError code 1125.
        throw lang::RangeError("Error #1125: The index -1 is out of range " + std::to_string(mMatrixStack.size()) + ".",
                               1125);
    }
    mModelViewMatrix = mMatrixStack[static_cast<std::size_t>(--mMatrixStackSize)];
}

void RenderSupport::resetMatrix() {
    // Forgets all pushed matrices without releasing their slots.
    mMatrixStackSize = 0;
    loadIdentity();
}

const Matrix& RenderSupport::mvpMatrix() {
    mMvpMatrix = mModelViewMatrix;
    // concat applies the projection after the model-view transform.
    mMvpMatrix.concat(mProjectionMatrix);
    return mMvpMatrix;
}

const host::geom::Matrix3D& RenderSupport::mvpMatrix3D() {
    return MatrixUtil::convertTo3D(mvpMatrix(), mMvpMatrix3D);
}

void RenderSupport::setProjectionMatrix(const Matrix& value) {
    mProjectionMatrix = value;
    applyClipRect();
}

void RenderSupport::transformMatrixForObject(Matrix& matrix, display::DisplayObject& object) {
    MatrixUtil::prependMatrix(matrix, object.transformationMatrix());
}

// --- blend mode ---

void RenderSupport::applyBlendMode(bool premultipliedAlpha) { setBlendFactors(premultipliedAlpha, mBlendMode); }

void RenderSupport::setBlendMode(const std::string& value) {
    // "auto" keeps the current mode, so the object inherits its parent's mode.
    if (value != "auto") mBlendMode = value;
}

void RenderSupport::setDefaultBlendFactors(bool premultipliedAlpha) { setBlendFactors(premultipliedAlpha, "normal"); }

void RenderSupport::setBlendFactors(bool premultipliedAlpha, std::string_view blendMode) {
    const display::BlendMode::Factors& factors = display::BlendMode::getBlendFactors(blendMode, premultipliedAlpha);
    requireContext().setBlendFactors(factors[0], factors[1]);
}

// --- render target ---

void RenderSupport::setRenderTarget(textures::Texture* target, std::int32_t antiAliasing) {
    mRenderTarget = target;
    // The target is stored first so the scissor is sized for it; the flush inside applyClipRect
    // runs before the switch, so pending quads still go to the old target.
    applyClipRect();
    Context3D& context = requireContext();
    if (target) {
        context.setRenderToTexture(lang::Ref<host::display3D::TextureBase>(target->base()), false, antiAliasing, 0, 0);
    } else {
        context.setRenderToBackBuffer();
    }
}

// --- clipping ---

Rectangle& RenderSupport::pushClipRect(const Rectangle& rectangle) {
    if (static_cast<std::size_t>(mClipRectStackSize) >= mClipRectStack.size()) mClipRectStack.emplace_back();
    Rectangle& entry = mClipRectStack[static_cast<std::size_t>(mClipRectStackSize)];
    entry = rectangle;
    if (mClipRectStackSize > 0) {
        // Each new clip is intersected with the one below it, so nested clips can only shrink.
        utils::RectangleUtil::intersect(entry, mClipRectStack[static_cast<std::size_t>(mClipRectStackSize - 1)], &entry);
    }
    ++mClipRectStackSize;
    applyClipRect();
    return entry;
}

void RenderSupport::popClipRect() {
    // Popping an empty stack does nothing.
    if (mClipRectStackSize > 0) {
        --mClipRectStackSize;
        applyClipRect();
    }
}

void RenderSupport::applyClipRect() {
    finishQuadBatch();
    Context3D* context = EngineContext::currentContext();
    // Without a context, only the flush happens and the scissor is left as it is.
    if (!context) return;
    if (mClipRectStackSize == 0) {
        context->setScissorRectangle(nullptr);
        return;
    }

    std::int32_t width;
    std::int32_t height;
    if (mRenderTarget) {
        const textures::ConcreteTexture* root = mRenderTarget->root();
        if (!root) lang::throwNullReference();
        width = lang::toInt32(root->nativeWidth());
        height = lang::toInt32(root->nativeHeight());
    } else {
        // The back-buffer size comes from the current instance.
        const EngineContext& engine = *EngineContext::current();
        width = engine.backBufferWidth();
        height = engine.backBufferHeight();
    }

    const Rectangle& rect = mClipRectStack[static_cast<std::size_t>(mClipRectStackSize - 1)];
    MatrixUtil::transformCoords(mProjectionMatrix, rect.x, rect.y, sPoint);
    // With a 400x300 projection and an 800x600 buffer, the stage point (100,75) maps to clip
    // (-0.5,0.5), which gives pixel x=(−0.25+0.5)*800=200 and y=(0.5−0.25)*600=150.
    sClipRect.x = (sPoint.x * 0.5 + 0.5) * width;
    sClipRect.y = (0.5 - sPoint.y * 0.5) * height;
    MatrixUtil::transformCoords(mProjectionMatrix, rect.right(), rect.bottom(), sPoint);
    sClipRect.setRight((sPoint.x * 0.5 + 0.5) * width);
    sClipRect.setBottom((0.5 - sPoint.y * 0.5) * height);

    sBufferRect.setTo(0, 0, width, height);
    // Keeps the scissor inside the pixel bounds of the target.
    utils::RectangleUtil::intersect(sClipRect, sBufferRect, &sScissorRect);
    // An empty scissor is not allowed: such a clip keeps only the top-left pixel.
    if (sScissorRect.width < 1 || sScissorRect.height < 1) sScissorRect.setTo(0, 0, 1, 1);
    context->setScissorRectangle(&sScissorRect);
}

// --- batching ---

void RenderSupport::batchQuad(display::Quad& quad, double parentAlpha, textures::Texture* texture,
                              const lang::String& smoothing) {
    // A batch that cannot take the quad is drawn first; the quad then starts the next batch, with
    // its vertices transformed by the current model-view matrix.
    if (currentQuadBatch().isStateChange(parentAlpha, texture, smoothing, mBlendMode, 1)) finishQuadBatch();
    currentQuadBatch().addQuad(quad, parentAlpha, texture, smoothing, &mModelViewMatrix, &mBlendMode);
}

void RenderSupport::batchQuadBatch(display::QuadBatch& quadBatch, double parentAlpha) {
    if (currentQuadBatch().isStateChange(parentAlpha, quadBatch.texture(), quadBatch.smoothing(), mBlendMode,
                                         quadBatch.numQuads())) {
        finishQuadBatch();
    }
    currentQuadBatch().addQuadBatch(quadBatch, parentAlpha, &mModelViewMatrix, &mBlendMode);
}

void RenderSupport::finishQuadBatch() {
    if (static_cast<std::size_t>(mCurrentQuadBatchID) >= mQuadBatches.size()) return;
    display::QuadBatch& current = *mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)];
    // An empty batch is not drawn and the index does not move.
    if (current.numQuads() == 0) return;
    // Its vertices are already in stage coordinates, and it uses its own blend mode.
    current.renderCustom(mProjectionMatrix, 1.0, nullptr);
    current.reset();
    // Moves to a fresh batch instead of reusing this one, so the pool holds one batch per draw
    // call of the frame; mDrawCount counts those calls.
    ++mCurrentQuadBatchID;
    ++mDrawCount;
    // Keeps a batch ready at the new index.
    if (static_cast<std::size_t>(mCurrentQuadBatchID) >= mQuadBatches.size()) appendQuadBatch();
}

void RenderSupport::nextFrame() {
    resetMatrix();
    // Runs before the index is rewound, because trimming reads it as the count of batches used.
    trimQuadBatches();
    mCurrentQuadBatchID = 0;
    mBlendMode = "normal";
    mDrawCount = 0;
}

void RenderSupport::trimQuadBatches() {
    // With 20 batches and ID 3, used is 4 and 20 > 8, so the last 16 are disposed and 4 remain; a
    // pool of 12 is never trimmed.
    const std::size_t used = static_cast<std::size_t>(mCurrentQuadBatchID) + 1;
    const std::size_t total = mQuadBatches.size();
    if (total >= 16 && total > 2 * used) {
        for (std::size_t n = total - used; n > 0; --n) {
            const lang::Ref<display::QuadBatch> batch = std::move(mQuadBatches.back());
            mQuadBatches.pop_back();
            batch->dispose();
        }
    }
}

// --- statics ---

void RenderSupport::clear(std::uint32_t rgb, double alpha) {
    // Turns 0..255 channels into 0..1, clears depth to 1 and stencil to 0, and clears all buffers
    // with the full mask.
    requireContext().clear(utils::Color::getRed(rgb) / 255.0, utils::Color::getGreen(rgb) / 255.0,
                           utils::Color::getBlue(rgb) / 255.0, alpha, 1.0, 0, 0xFFFFFFFF);
}

lang::Ref<host::display3D::Program3D> RenderSupport::assembleAgal(std::string_view vertexShader,
                                                                  std::string_view fragmentShader,
                                                                  lang::Ref<host::display3D::Program3D> resultProgram) {
    // A program passed in is reused; a new one is made only when none is given, and
    // MissingContextError is thrown when there is no context.
    if (!resultProgram) {
        Context3D* context = EngineContext::currentContext();
        if (!context) throw errors::MissingContextError();
        resultProgram = context->createProgram();
    }
    // Both shaders are assembled with version 1 by the one shared assembler.
    const lang::Ref<host::utils::ByteArray> vertex = assembler().assemble("vertex", vertexShader, 1);
    const lang::Ref<host::utils::ByteArray> fragment = assembler().assemble("fragment", fragmentShader, 1);
    resultProgram->upload(*vertex, *fragment);
    return resultProgram;
}

std::string RenderSupport::getTextureLookupFlags(std::string_view format, bool mipMapping, bool repeat,
                                                 std::string_view smoothing) {
    // For format "compressedAlpha", mipMapping true, repeat false and smoothing "trilinear", the
    // result is "<2d,clamp,dxt5,linear,miplinear>"; any smoothing other than "none" or "bilinear"
    // takes the last branch.
    std::string options = "<2d,";
    options += repeat ? "repeat" : "clamp";
    if (format == "compressed") options += ",dxt1";
    else if (format == "compressedAlpha") options += ",dxt5";
    if (smoothing == "none") {
        options += ",nearest,";
        options += mipMapping ? "mipnearest" : "mipnone";
    } else if (smoothing == "bilinear") {
        options += ",linear,";
        options += mipMapping ? "mipnearest" : "mipnone";
    } else {
        options += ",linear,";
        options += mipMapping ? "miplinear" : "mipnone";
    }
    return options + ">";
}

}  // namespace engine::core
