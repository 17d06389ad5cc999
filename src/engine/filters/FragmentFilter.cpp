/*
 * Renders a display object through one or more GPU passes over offscreen textures, then draws the
 * last pass to the screen's target or into a cached batch. render chooses between drawing the
 * cache and running the pipeline; renderPasses computes the bounds, sizes the quad and the pass
 * textures, saves the render state and calls drawPasses, restoring that state if anything throws.
 * Subclasses supply createPrograms and activate, and may override deactivate; the last two run
 * around one textured-quad draw per pass. A new Context3D drops the buffers and pass textures,
 * recreates the programs and has the cache rebuilt at the next render.
 */
#include "engine/filters/FragmentFilter.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/Texture.h"
#include "engine/utils/FastMath.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/SystemUtil.h"
#include "engine/utils/getNextPowerOfTwo.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/events/Event.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::filters {

using host::display3D::Context3D;
using host::geom::Matrix;
using host::geom::Rectangle;
using lang::Ref;
using textures::Texture;

// Scratch values shared by all filters, overwritten by each bounds calculation and each cache
// build.
Rectangle FragmentFilter::sStageBounds;
Matrix FragmentFilter::sTransformationMatrix;

namespace {

constexpr const char* kNotImplemented = "Method has to be implemented in subclass!";

core::EngineContext& currentEngine() {
    core::EngineContext* engine = core::EngineContext::current();
    if (!engine) lang::throwNullReference();
    return *engine;
}

}  // namespace

FragmentFilter::FragmentFilter(std::int32_t numPasses, double resolution)
    : mNumPasses(numPasses), mResolution(resolution), mVertexData(4, false) {
    core::EngineContext& engine = currentEngine();
    if (numPasses < 1) throw lang::ArgumentError("At least one pass is required.");

    // Corners in the order top-left, top-right, bottom-left, bottom-right, matching the positions
    // updateBuffers writes.
    mVertexData.setTexCoords(0, 0, 0);
    mVertexData.setTexCoords(1, 1, 0);
    mVertexData.setTexCoords(2, 0, 1);
    mVertexData.setTexCoords(3, 1, 1);

    // A bare engine context of the tests may have no surface; then there is no new context to hear of.
    mStage3D = engine.stage3D();
    if (mStage3D) {
        mStage3D->addEventListener(host::events::Event::CONTEXT3D_CREATE,
                                   lang::Function::bind(this, &FragmentFilter::onContextCreated), false, 0, true);
    }
}

// Destruction also detaches the context listener.
FragmentFilter::~FragmentFilter() { stopListening(); }

void FragmentFilter::stopListening() {
    if (!mStage3D) return;
    mStage3D->removeEventListener(host::events::Event::CONTEXT3D_CREATE,
                                  lang::Function::bind(this, &FragmentFilter::onContextCreated));
    mStage3D = nullptr;
}

void FragmentFilter::dispose() {
    stopListening();
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    disposePassTextures();
    disposeCache();
}

// The base release disposes everything; ColorMatrixFilter overrides it to pool the filter instead.
void FragmentFilter::release() { dispose(); }

void FragmentFilter::onContextCreated(host::events::Event*) {
    // Holds a reference to the filter for the length of the handler, so nothing it calls can drop
    // the last one mid-way.
    const Ref<FragmentFilter> keep(this);
    // The old buffers belonged to the lost context.
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    // The pass textures belonged to the lost context too; the emptied list makes
    // updatePassTextures create new ones at the next render.
    disposePassTextures();
    createPrograms();
    if (mCache) {
        // The cache batch listens for this same event and may still be called by the running
        // dispatch: it is disposed now but kept in memory until the next render.
        mRetiredCache = mCache;
        // cache() drops mCache and sets the request flag, so the next render rebuilds it with the
        // new context.
        cache();
    }
}

// --- rendering ---

void FragmentFilter::render(display::DisplayObject* object, core::RenderSupport& support, double parentAlpha) {
    const Ref<FragmentFilter> keep(this);
    // A batch retired by a context change is released only here, once the dispatch that retired it
    // has finished.
    mRetiredCache = nullptr;
    // With "above" the object is drawn first and the filter output lands on top of it; with
    // "below" the object is drawn afterwards, over the output.
    if (mMode == "above") object->render(support, parentAlpha);

    // A requested cache is rendered once at alpha 1, so parentAlpha can be applied on each frame
    // when the batch is drawn; after that, the pass textures are no longer needed.
    if (mCacheRequested) {
        mCacheRequested = false;
        mCache = renderPasses(object, support, 1.0, true);
        disposePassTextures();
    }

    if (mCache) {
        mCache->render(support, parentAlpha);
    } else {
        renderPasses(object, support, parentAlpha, false);
    }

    if (mMode == "below") object->render(support, parentAlpha);
}

Ref<display::QuadBatch> FragmentFilter::compile(display::DisplayObject* object) {
    if (!object) lang::throwNullReference();
    const Ref<FragmentFilter> keep(this);
    display::Stage* stage = object->stage();
    // A private RenderSupport whose model-view matrix maps the object into stage coordinates; it
    // is disposed on both success and failure.
    core::RenderSupport support;
    try {
        object->getTransformationMatrix(stage, support.modelViewMatrix());
        Ref<display::QuadBatch> result = renderPasses(object, support, 1.0, true);
        support.dispose();
        return result;
    } catch (...) {
        support.dispose();
        throw;
    }
}

Ref<display::QuadBatch> FragmentFilter::renderPasses(display::DisplayObject* object, core::RenderSupport& support,
                                                     double parentAlpha, bool intoCache) {
    if (!object) lang::throwNullReference();
    display::Stage* stage = object->stage();
    core::EngineContext* engine = core::EngineContext::current();
    Context3D* context = engine ? engine->context().get() : nullptr;
    if (!engine) lang::throwNullReference();
    const double scale = engine->contentScaleFactor();

    if (!stage) throw lang::Error("Filtered object must be on the stage.");
    if (!context) throw errors::MissingContextError();

    // Intersected with the stage only when drawing live, so a cache covers the whole object even
    // where it lies off-screen.
    calculateBounds(object, *stage, mResolution * scale, !intoCache, mHelperRect, mHelperRect2);
    // Nothing to draw: a cache request still gets an empty batch, so render draws that instead of
    // running the pipeline on every frame; a live render draws nothing.
    if (mHelperRect.isEmpty()) {
        disposePassTextures();
        return intoCache ? lang::make<display::QuadBatch>() : nullptr;
    }

    updateBuffers(*context, mHelperRect2);
    updatePassTextures(mHelperRect2.width, mHelperRect2.height, mResolution * scale);

    // What to put back when the pipeline fails half-way.
    const std::int32_t matrixDepth = support.matrixStackSize();
    const std::int32_t clipDepth = support.clipRectStackSize();
    const std::string blendMode = support.blendMode();
    const Matrix projection = support.projectionMatrix();
    const Ref<Texture> targetOnEntry(support.renderTarget());
    Ref<Texture> previousTarget;
    Ref<Texture> cacheTexture;
    bool bound = false;
    try {
        return drawPasses(object, *stage, support, *context, parentAlpha, scale, intoCache, previousTarget,
                          cacheTexture, bound);
    } catch (...) {
        try {
            // bound is true only between binding and unbinding the vertex streams, so the context
            // is touched only while streams may still be set.
            if (bound) {
                context->setVertexBufferAt(mVertexPosAtID, nullptr, 0, "float4");
                context->setVertexBufferAt(mTexCoordsAtID, nullptr, 0, "float4");
                context->setTextureAt(mBaseTextureID, nullptr);
            }
        } catch (...) {
            // The context itself may be what failed; the render state below is ours to restore.
        }
        try {
            while (support.clipRectStackSize() > clipDepth) support.popClipRect();
            while (support.matrixStackSize() > matrixDepth) support.popMatrix();
            support.setProjectionMatrix(projection);
            if (support.renderTarget() != targetOnEntry.get()) support.setRenderTarget(targetOnEntry.get());
            support.setBlendMode(blendMode);
        } catch (...) {
        }
        // A cache texture made before the failure belongs to no batch and is freed here;
        // drawPasses clears the reference once the batch holds it.
        if (cacheTexture) cacheTexture->dispose();
        throw;
    }
}

Ref<display::QuadBatch> FragmentFilter::drawPasses(display::DisplayObject* object, display::Stage& stage,
                                                   core::RenderSupport& support, Context3D& context,
                                                   double parentAlpha, double scale, bool intoCache,
                                                   Ref<Texture>& previousTarget, Ref<Texture>& cacheTexture,
                                                   bool& bound) {
    const Rectangle& bounds = mHelperRect;
    const Rectangle& boundsPot = mHelperRect2;

    support.finishQuadBatch();
    // One draw call is counted per pass.
    support.raiseDrawCount(static_cast<std::uint32_t>(mNumPasses));
    support.pushMatrix();

    mHelperMatrix = support.projectionMatrix();
    previousTarget = support.renderTarget();

    // Nesting, that is rendering while another target is already set, is refused before anything
    // is drawn when the relaxed target-clear support is missing.
    if (previousTarget && !utils::SystemUtil::supportsRelaxedTargetClearRequirement())
        throw lang::IllegalOperationError("To nest filters, you need at least Flash Player / AIR version 15.");

    if (intoCache) {
        cacheTexture = Texture::empty(boundsPot.width, boundsPot.height, PMA, false, true, mResolution * scale,
                                      "bgra", false);
    }

    // The object into pass texture 0.
    support.setRenderTarget(mPassTextures[0].get());
    core::RenderSupport::clear();
    support.setBlendMode("normal");
    // The origin is the corner of the bounds, so the object lands at the top-left of a pass
    // texture of the padded size.
    support.setOrthographicProjection(bounds.x, bounds.y, boundsPot.width, boundsPot.height);
    object->render(support, parentAlpha);
    support.finishQuadBatch();

    // The passes: one quad in stage points.
    core::RenderSupport::setBlendFactors(PMA, "normal");
    // From here on the model-view matrix is the identity: the quad's vertices are already in stage
    // coordinates from updateBuffers, and drawing is clipped to the unpadded bounds.
    support.loadIdentity();
    support.pushClipRect(bounds);

    bound = true;
    context.setVertexBufferAt(mVertexPosAtID, mVertexBuffer, 0, "float2");
    context.setVertexBufferAt(mTexCoordsAtID, mVertexBuffer, 6, "float2");

    // Passes alternate between the two pass textures: with three passes, pass 0 reads texture 0
    // into 1, pass 1 reads 1 into 0 (getPassTexture(2)), and pass 2 reads 0 into the final target.
    for (std::int32_t i = 0; i < mNumPasses; ++i) {
        if (i < mNumPasses - 1) {
            support.setRenderTarget(&getPassTexture(i + 1));
            core::RenderSupport::clear();
        } else if (intoCache) {
            support.setRenderTarget(cacheTexture.get());
            core::RenderSupport::clear();
        } else {
            // The last live pass returns to the caller's projection and target, shifted by the
            // filter's offsets and drawn with the object's blend mode.
            support.setProjectionMatrix(mHelperMatrix);
            support.setRenderTarget(previousTarget.get());
            utils::MatrixUtil::prependTranslation(support.modelViewMatrix(), mOffsetX, mOffsetY);
            support.setBlendMode(object->blendMode());
            support.applyBlendMode(PMA);
        }

        Texture& passTexture = getPassTexture(i);
        // Uploaded on every pass because the last pass changes both projection and model-view.
        context.setProgramConstantsFromMatrix("vertex", mMvpConstantID, support.mvpMatrix3D(), true);
        context.setTextureAt(mBaseTextureID, passTexture.base());
        // activate sets the subclass's program and constants; deactivate runs after the draw.
        activate(i, context, passTexture);
        context.drawTriangles(mIndexBuffer, 0, 2);
        deactivate(i, context, passTexture);
    }

    context.setVertexBufferAt(mVertexPosAtID, nullptr, 0, "float4");
    context.setVertexBufferAt(mTexCoordsAtID, nullptr, 0, "float4");
    context.setTextureAt(mBaseTextureID, nullptr);
    bound = false;
    support.popMatrix();
    support.popClipRect();

    if (!intoCache) return nullptr;

    support.setRenderTarget(previousTarget.get());
    support.setProjectionMatrix(mHelperMatrix);

    Ref<display::QuadBatch> quadBatch = lang::make<display::QuadBatch>();
    const Ref<display::Image> image = lang::make<display::Image>(cacheTexture);
    // The stage-to-object matrix, with the bounds origin and the offsets prepended, places the
    // cached image where the live passes would have drawn it when the batch is rendered in the
    // object's place.
    stage.getTransformationMatrix(object, sTransformationMatrix);
    utils::MatrixUtil::prependTranslation(sTransformationMatrix, bounds.x + mOffsetX, bounds.y + mOffsetY);
    quadBatch->addImage(*image, 1.0, &sTransformationMatrix);
    // The batch holds the texture now; nothing is left to clean up on a later error.
    cacheTexture = nullptr;
    return quadBatch;
}

// --- bounds, buffers, textures ---

void FragmentFilter::calculateBounds(display::DisplayObject* object, display::Stage& stage, double scale,
                                     bool intersectWithStage, Rectangle& resultRect, Rectangle& resultPotRect) {
    double marginX = mMarginX;
    double marginY = mMarginY;
    core::Engine* engine = core::EngineContext::current() ? core::EngineContext::current()->engine() : nullptr;
    // The stage itself and the engine root take the full stage size and no margins.
    if (object == &stage || (engine && object == engine->root())) {
        marginX = marginY = 0.0;
        resultRect.setTo(0, 0, stage.stageWidth(), stage.stageHeight());
    } else {
        object->getBounds(&stage, resultRect);
    }

    if (intersectWithStage) {
        sStageBounds.setTo(0, 0, stage.stageWidth(), stage.stageHeight());
        utils::RectangleUtil::intersect(resultRect, sStageBounds, &resultRect);
    }

    if (!resultRect.isEmpty()) {
        resultRect.inflate(marginX, marginY);
        // MIN_TEXTURE_SIZE is in native pixels; divided by the scale it gives points, truncated to
        // an integer.
        const auto minSize = static_cast<double>(lang::toInt32(MIN_TEXTURE_SIZE / scale));
        const double minWidth = resultRect.width > minSize ? resultRect.width : minSize;
        const double minHeight = resultRect.height > minSize ? resultRect.height : minSize;
        // Width and height go through getNextPowerOfTwo in native pixels (points × scale) and back
        // to points; x and y are kept.
        resultPotRect.setTo(resultRect.x, resultRect.y, utils::getNextPowerOfTwo(minWidth * scale) / scale,
                            utils::getNextPowerOfTwo(minHeight * scale) / scale);
    }
}

void FragmentFilter::updateBuffers(Context3D& context, const Rectangle& bounds) {
    mVertexData.setPosition(0, bounds.x, bounds.y);
    mVertexData.setPosition(1, bounds.right(), bounds.y);
    mVertexData.setPosition(2, bounds.x, bounds.bottom());
    mVertexData.setPosition(3, bounds.right(), bounds.bottom());

    // Created once per context, since onContextCreated clears them; the index data is uploaded
    // only on creation, while the vertices are uploaded every time.
    if (!mVertexBuffer) {
        mVertexBuffer = context.createVertexBuffer(4, utils::VertexData::ELEMENTS_PER_VERTEX, "staticDraw");
        mIndexBuffer = context.createIndexBuffer(6, "staticDraw");
        mIndexBuffer->uploadFromVector(mIndexData, 0, 6);
    }
    mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, 4);
}

void FragmentFilter::updatePassTextures(double width, double height, double scale) {
    const std::size_t numPassTextures = mNumPasses > 1 ? 2 : 1;
    // An empty list fails the size test first, so mPassTextures[0] is read only when it exists;
    // sizes are compared in native pixels within 0.1, so at scale 2 a 128-point width keeps a
    // texture 256 pixels wide.
    const bool needsUpdate = mPassTextures.size() != numPassTextures ||
                             utils::FastMath::abs(mPassTextures[0]->nativeWidth() - width * scale) > 0.1 ||
                             utils::FastMath::abs(mPassTextures[0]->nativeHeight() - height * scale) > 0.1;
    if (!needsUpdate) return;

    disposePassTextures();
    for (std::size_t i = 0; i < numPassTextures; ++i) {
        mPassTextures.push_back(Texture::empty(width, height, PMA, false, true, scale, "bgra", false));
    }
}

// pass % 2 alternates between two textures; with a single pass only index 0 is used.
Texture& FragmentFilter::getPassTexture(std::int32_t pass) { return *mPassTextures[static_cast<std::size_t>(pass % 2)]; }

void FragmentFilter::disposePassTextures() {
    for (const Ref<Texture>& texture : mPassTextures) texture->dispose();
    mPassTextures.clear();
}

void FragmentFilter::disposeCache() {
    if (!mCache) return;
    // The batch's texture is the cache texture that drawPasses made, and it is disposed together
    // with the batch.
    if (Texture* texture = mCache->texture()) texture->dispose();
    mCache->dispose();
    mCache = nullptr;
}

void FragmentFilter::cache() {
    // The cache itself is built by the next render.
    mCacheRequested = true;
    disposeCache();
}

void FragmentFilter::clearCache() {
    mCacheRequested = false;
    disposeCache();
}

// --- for subclasses ---

void FragmentFilter::createPrograms() { throw lang::Error(kNotImplemented); }

// Like createPrograms, this must be overridden, since both base versions throw.
void FragmentFilter::activate(std::int32_t, Context3D&, Texture&) { throw lang::Error(kNotImplemented); }

void FragmentFilter::deactivate(std::int32_t, Context3D&, Texture&) {}

Ref<host::display3D::Program3D> FragmentFilter::assembleAgal(const char* fragmentShader, const char* vertexShader) {
    // The fragment shader comes first here but second in RenderSupport::assembleAgal; a null
    // shader selects the standard one.
    return core::RenderSupport::assembleAgal(vertexShader ? vertexShader : STD_VERTEX_SHADER,
                                             fragmentShader ? fragmentShader : STD_FRAGMENT_SHADER);
}

void FragmentFilter::setResolution(double value) {
    // Zero and negative values are refused; the new value takes effect at the next bounds and
    // texture calculation.
    if (value <= 0) throw lang::ArgumentError("Resolution must be > 0");
    mResolution = value;
}

}  // namespace engine::filters
