/*
 * QuadBatch gathers the transformed vertices of many quads into one VertexData and draws them with
 * one shared index list in a single drawTriangles call. addQuad and addQuadBatch append vertices,
 * growing the capacity and marking the GPU buffers out of date. renderCustom then syncs the
 * buffers, picks a program from the texture settings, sets constants and streams, and draws.
 * compile walks a display tree and starts a new batch whenever isStateChange reports a texture,
 * smoothing or blend difference; optimize then folds later compatible batches into earlier ones. A
 * listener for context creation rebuilds the buffers from the data kept on the CPU side.
 */
#include "engine/display/QuadBatch.h"

#include <cstdio>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/errors/MissingContextError.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/utils/MatrixUtil.h"
#include "host/display3D/Context3D.h"
#include "host/events/Event.h"
#include "lang/Error.h"

namespace engine::display {

using host::display3D::Context3D;
using host::geom::Matrix;
using host::geom::Rectangle;
using lang::Ref;
using textures::Texture;

// sRenderAlpha and sRenderMatrix are shared scratch, rewritten by each renderCustom.
Matrix QuadBatch::sHelperMatrix;
std::array<double, 4> QuadBatch::sRenderAlpha = {1.0, 1.0, 1.0, 1.0};
host::geom::Matrix3D QuadBatch::sRenderMatrix;

namespace {

constexpr const char* kContextCreate = host::events::Event::CONTEXT3D_CREATE;

// The shader texts. Every blank belongs to the text.
constexpr const char* kQuadVertexShader = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
constexpr const char* kQuadFragmentShader = "mov oc, v0       \n";
constexpr const char* kImageVertexShader = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
constexpr const char* kImageFragmentShader = "tex ft1,  v1, fs0 <\?\?\?> \nmul  oc, ft1,  v0       \n";

lang::Function contextListener(QuadBatch* batch) {
    // The same binding is built for adding and for removing the listener.
    return lang::Function::bind(batch, &QuadBatch::onContextCreated);
}

// Writes the six indices of quads [from, to).
void writeIndices(std::vector<std::uint32_t>& indices, std::int32_t from, std::int32_t to) {
    // Quad i uses vertices 4i..4i+3, as two triangles (v, v+1, v+2) and (v+1, v+3, v+2) that share
    // the edge v+1 to v+2. For example, quad 2 gives 8, 9, 10, 9, 11, 10.
    for (std::int32_t i = from; i < to; ++i) {
        const auto v = static_cast<std::uint32_t>(i) * 4;
        std::uint32_t* out = &indices[static_cast<std::size_t>(i) * 6];
        out[0] = v;
        out[1] = v + 1;
        out[2] = v + 2;
        out[3] = v + 1;
        out[4] = v + 3;
        out[5] = v + 2;
    }
}

}  // namespace

// The vertex data starts with no vertices; capacity grows on the first add.
QuadBatch::QuadBatch() : mVertexData(0, true) {
    if (core::EngineContext* engine = core::EngineContext::current()) mStage3D = engine->stage3D();
    if (mStage3D) mStage3D->addEventListener(kContextCreate, contextListener(this), false, 0, true);
}

QuadBatch::~QuadBatch() { stopListening(); }

void QuadBatch::stopListening() {
    if (!mStage3D) return;
    mStage3D->removeEventListener(kContextCreate, contextListener(this));
    mStage3D = nullptr;
}

void QuadBatch::dispose() {
    // Stops listening, releases the GPU buffers and empties both arrays, so nothing is kept for a
    // later context.
    stopListening();
    destroyBuffers();
    mVertexData.setNumVertices(0);
    mIndexData.clear();
    mNumQuads = 0;
    DisplayObject::dispose();
}

void QuadBatch::onContextCreated(host::events::Event*) { createBuffers(); }

Ref<QuadBatch> QuadBatch::clone() const {
    Ref<QuadBatch> clone = lang::make<QuadBatch>();
    // Only the quads in use are copied, mNumQuads * 4 vertices and mNumQuads * 6 indices. The
    // clone has no buffers, and the sync flag makes its first render create them.
    const std::int32_t numVertices = mNumQuads * 4;
    clone->mVertexData.setPremultipliedAlpha(mVertexData.premultipliedAlpha(), false);
    clone->mVertexData.setNumVertices(numVertices);
    mVertexData.copyTo(clone->mVertexData, 0, 0, numVertices);
    clone->mIndexData.assign(mIndexData.begin(), mIndexData.begin() + static_cast<std::ptrdiff_t>(mNumQuads) * 6);
    clone->mNumQuads = mNumQuads;
    clone->mTinted = mTinted;
    clone->mTexture = mTexture;
    clone->mSmoothing = mSmoothing;
    clone->mSyncRequired = true;
    clone->setBlendMode(blendMode());
    clone->setAlpha(alpha());
    return clone;
}

void QuadBatch::setCapacity(std::int32_t value) {
    const std::int32_t oldCapacity = capacity();
    // Asking for the current capacity returns at once, before the value is checked.
    if (value == oldCapacity) return;
    if (value <= 0) throw lang::Error("Capacity must be > 0");
    if (value > MAX_NUM_QUADS) value = MAX_NUM_QUADS;
    // Shrinking below the count drops the last quads from the batch.
    if (mNumQuads > value) mNumQuads = value;

    mVertexData.setNumVertices(value * 4);
    mIndexData.resize(static_cast<std::size_t>(value) * 6);
    // Only indices for the new quads are written. For example, growing from 16 to 32 fills quads
    // 16..31. When shrinking, from > to and the loop writes nothing.
    writeIndices(mIndexData, oldCapacity, value);

    // The buffer sizes no longer match, so the buffers are dropped; the next sync creates them
    // again.
    destroyBuffers();
    mSyncRequired = true;
}

void QuadBatch::expand() {
    const std::int32_t oldCapacity = capacity();
    if (oldCapacity >= MAX_NUM_QUADS) throw lang::Error("Exceeded maximum number of quads!");
    // Capacities below 8 jump to 16; larger ones double (16, 32, 64 and on). Growth stops with an
    // error once MAX_NUM_QUADS is reached.
    setCapacity(oldCapacity < 8 ? 16 : oldCapacity * 2);
}

void QuadBatch::createBuffers() {
    destroyBuffers();
    const std::int32_t numVertices = mVertexData.numVertices();
    const auto numIndices = static_cast<std::int32_t>(mIndexData.size());
    // With no vertices no buffers are made, and the sync flag stays set.
    if (numVertices == 0) return;
    Context3D* context = core::EngineContext::currentContext();
    if (!context) throw errors::MissingContextError();

    // Buffers are sized to the whole capacity, not just the used quads.
    mVertexBuffer = context->createVertexBuffer(numVertices, utils::VertexData::ELEMENTS_PER_VERTEX, "staticDraw");
    mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, numVertices);
    mIndexBuffer = context->createIndexBuffer(numIndices, "staticDraw");
    mIndexBuffer->uploadFromVector(mIndexData, 0, numIndices);
    mSyncRequired = false;
}

void QuadBatch::destroyBuffers() {
    if (mVertexBuffer) {
        mVertexBuffer->dispose();
        mVertexBuffer = nullptr;
    }
    if (mIndexBuffer) {
        mIndexBuffer->dispose();
        mIndexBuffer = nullptr;
    }
}

void QuadBatch::syncBuffers() {
    if (!mVertexBuffer) {
        createBuffers();
    } else {
        // The whole buffer, so that a lost context can be refilled from the same data.
        mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, mVertexData.numVertices());
        mSyncRequired = false;
    }
}

void QuadBatch::renderCustom(const Matrix& mvpMatrix, double parentAlpha, const std::string* blendMode) {
    // An empty batch returns before the context is looked up.
    if (mNumQuads == 0) return;
    if (mSyncRequired) syncBuffers();

    const bool pma = mVertexData.premultipliedAlpha();
    Context3D* context = core::EngineContext::currentContext();
    if (!context) lang::throwNullReference();

    // With premultiplied alpha the colours already carry alpha, so all four channels scale. For
    // example, parentAlpha 0.5 gives {0.5, 0.5, 0.5, 0.5} with premultiplied alpha and {1, 1, 1,
    // 0.5} without.
    const double m = pma ? parentAlpha : 1.0;
    sRenderAlpha = {m, m, m, parentAlpha};
    utils::MatrixUtil::convertTo3D(mvpMatrix, sRenderMatrix);
    core::RenderSupport::setBlendFactors(pma, blendMode ? *blendMode : this->blendMode());

    // Always the tinted program, matching Quad's rule that every quad counts as tinted.
    host::display3D::Program3D* program = getProgram(true);
    context->setProgram(Ref<host::display3D::Program3D>(program));
    // Register 0 gets the alpha vector and registers from 1 on get the matrix, as the vertex
    // shader texts read them.
    context->setProgramConstantsFromVector("vertex", 0, sRenderAlpha, 1);
    context->setProgramConstantsFromMatrix("vertex", 1, sRenderMatrix, true);
    context->setVertexBufferAt(0, mVertexBuffer, utils::VertexData::POSITION_OFFSET, "float2");
    context->setVertexBufferAt(1, mVertexBuffer, utils::VertexData::COLOR_OFFSET, "float4");

    if (mTexture) {
        context->setTextureAt(0, Ref<host::display3D::TextureBase>(mTexture->base()));
        context->setVertexBufferAt(2, mVertexBuffer, utils::VertexData::TEXCOORD_OFFSET, "float2");
        // Two triangles per quad.
        context->drawTriangles(mIndexBuffer, 0, mNumQuads * 2);
        context->setTextureAt(0, nullptr);
        context->setVertexBufferAt(2, nullptr);
    } else {
        context->drawTriangles(mIndexBuffer, 0, mNumQuads * 2);
    }

    // Streams are unset so that the next draw does not inherit this batch's buffers.
    context->setVertexBufferAt(1, nullptr);
    context->setVertexBufferAt(0, nullptr);
}

void QuadBatch::reset() {
    // The vertex data, indices and buffers are kept for reuse. Only the count and the batch's
    // state are cleared.
    mNumQuads = 0;
    mTexture = nullptr;
    mSmoothing = lang::String();
    mSyncRequired = true;
}

void QuadBatch::addImage(Image& image, double parentAlpha, const Matrix* modelViewMatrix,
                         const std::string* blendMode) {
    addQuad(image, parentAlpha, image.texture(), image.smoothing(), modelViewMatrix, blendMode);
}

void QuadBatch::addQuad(Quad& quad, double parentAlpha, Texture* texture, const lang::String& smoothing,
                        const Matrix* modelViewMatrix, const std::string* blendMode) {
    const Matrix& matrix = modelViewMatrix ? *modelViewMatrix : quad.transformationMatrix();
    const double alpha = parentAlpha * quad.alpha();
    // vertexID is taken before expand. Growing keeps quads 0..mNumQuads-1, so the slot it names
    // stays valid.
    const std::int32_t vertexID = mNumQuads * 4;

    if (mNumQuads + 1 > capacity()) expand();
    // The first quad decides the batch's blend mode, texture, smoothing and premultiplied setting.
    // Later quads are assumed to match, which callers check with isStateChange.
    if (mNumQuads == 0) {
        setBlendMode(blendMode ? *blendMode : quad.blendMode());
        mTexture = texture;
        mSmoothing = smoothing;
        mVertexData.setPremultipliedAlpha(quad.premultipliedAlpha(), true);
    }

    quad.copyVertexDataTransformedTo(mVertexData, vertexID, &matrix);
    // The alpha lives in the vertices, so parent and object alpha are baked into the copy.
    if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, 4);

    mSyncRequired = true;
    ++mNumQuads;
}

void QuadBatch::addQuadBatch(QuadBatch& quadBatch, double parentAlpha, const Matrix* modelViewMatrix,
                             const std::string* blendMode) {
    const Matrix& matrix = modelViewMatrix ? *modelViewMatrix : quadBatch.transformationMatrix();
    const double alpha = parentAlpha * quadBatch.alpha();
    const std::int32_t vertexID = mNumQuads * 4;
    const std::int32_t numQuads = quadBatch.numQuads();

    // Unlike addQuad, this grows to exactly the needed count and does not double.
    if (mNumQuads + numQuads > capacity()) setCapacity(mNumQuads + numQuads);
    if (mNumQuads == 0) {
        setBlendMode(blendMode ? *blendMode : quadBatch.blendMode());
        mTexture = quadBatch.mTexture;
        mSmoothing = quadBatch.mSmoothing;
        mVertexData.setPremultipliedAlpha(quadBatch.mVertexData.premultipliedAlpha(), false);
    }

    quadBatch.mVertexData.copyTransformedTo(mVertexData, vertexID, &matrix, 0, numQuads * 4);
    if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, numQuads * 4);

    mSyncRequired = true;
    mNumQuads += numQuads;
}

bool QuadBatch::isStateChange(double, Texture* texture, const lang::String& smoothing, const std::string& blendMode,
                              std::int32_t numQuads) {
    // An empty batch accepts anything. The alpha argument plays no part in the result.
    if (mNumQuads == 0) return false;
    // For example, an untextured batch meeting an untextured quad differs only if the blend modes
    // differ. Two textures must share base, repeat and smoothing before the blend mode is
    // compared.
    if (mNumQuads + numQuads > MAX_NUM_QUADS) return true;
    if (!mTexture && !texture) return blendMode != this->blendMode();
    if (!mTexture || !texture) return true;
    if (mTexture->base() != texture->base() || mTexture->repeat() != texture->repeat() || mSmoothing != smoothing) {
        return true;
    }
    return blendMode != this->blendMode();
}

// --- per quad ---

void QuadBatch::transformQuad(std::int32_t quadID, const Matrix& matrix) {
    // quadID must name a quad already in the batch.
    mVertexData.transformVertex(quadID * 4, matrix, 4);
    mSyncRequired = true;
}

std::uint32_t QuadBatch::getVertexColor(std::int32_t quadID, std::int32_t vertexID) const {
    return mVertexData.getColor(quadID * 4 + vertexID);
}

void QuadBatch::setVertexColor(std::int32_t quadID, std::int32_t vertexID, std::uint32_t color) {
    mVertexData.setColor(quadID * 4 + vertexID, color);
    mSyncRequired = true;
}

double QuadBatch::getVertexAlpha(std::int32_t quadID, std::int32_t vertexID) const {
    return mVertexData.getAlpha(quadID * 4 + vertexID);
}

void QuadBatch::setVertexAlpha(std::int32_t quadID, std::int32_t vertexID, double alpha) {
    mVertexData.setAlpha(quadID * 4 + vertexID, alpha);
    mSyncRequired = true;
}

std::uint32_t QuadBatch::getQuadColor(std::int32_t quadID) const { return mVertexData.getColor(quadID * 4); }

void QuadBatch::setQuadColor(std::int32_t quadID, std::uint32_t color) {
    for (std::int32_t i = 0; i < 4; ++i) mVertexData.setColor(quadID * 4 + i, color);
    mSyncRequired = true;
}

double QuadBatch::getQuadAlpha(std::int32_t quadID) const { return mVertexData.getAlpha(quadID * 4); }

void QuadBatch::setQuadAlpha(std::int32_t quadID, double alpha) {
    for (std::int32_t i = 0; i < 4; ++i) mVertexData.setAlpha(quadID * 4 + i, alpha);
    mSyncRequired = true;
}

void QuadBatch::setQuad(double quadID, Quad& quad) {
    const Matrix& matrix = quad.transformationMatrix();
    const double alpha = quad.alpha();
    // quadID is a double and the vertex index is truncated. This uses the quad's own matrix and
    // alpha; mNumQuads and capacity are unchanged, so the slot must already exist.
    const std::int32_t vertexID = static_cast<std::int32_t>(quadID * 4);
    quad.copyVertexDataTransformedTo(mVertexData, vertexID, &matrix);
    if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, 4);
    mSyncRequired = true;
}

Rectangle& QuadBatch::getQuadBounds(std::int32_t quadID, const Matrix* transformationMatrix,
                                    Rectangle& resultRect) const {
    return mVertexData.getBounds(transformationMatrix, quadID * 4, 4, resultRect);
}

// --- display object ---

Rectangle& QuadBatch::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    // With no matrix, the result is the local bounds. Only the used vertices count, not the unused
    // capacity.
    const Matrix* matrix = nullptr;
    if (targetSpace != this) matrix = &getTransformationMatrix(targetSpace, sHelperMatrix);
    return mVertexData.getBounds(matrix, 0, mNumQuads * 4, resultRect);
}

void QuadBatch::render(core::RenderSupport& support, double parentAlpha) {
    if (mNumQuads == 0) return;
    // A batchable batch is merged into the render state's current batch. Otherwise that batch is
    // flushed first, so drawing order is kept, and this one draws itself as one more draw call.
    if (mBatchable) {
        support.batchQuadBatch(*this, parentAlpha);
    } else {
        support.finishQuadBatch();
        support.raiseDrawCount();
        renderCustom(support.mvpMatrix(), alpha() * parentAlpha, &support.blendMode());
    }
}

// --- programs ---

host::display3D::Program3D* QuadBatch::getProgram(bool tinted) {
    core::EngineContext* engine = core::EngineContext::current();
    if (!engine) lang::throwNullReference();
    static const std::string sQuadProgramName = QUAD_PROGRAM_NAME;
    // All untextured batches share one program. Textured ones are named by their settings, and
    // each program is registered with the engine on first use.
    const std::string& name = mTexture ? getImageProgramName(tinted, mTexture->mipMapping(), mTexture->repeat(),
                                                             mTexture->format(), mSmoothing.value())
                                       : sQuadProgramName;
    if (host::display3D::Program3D* program = engine->getProgram(name)) return program;

    if (!mTexture) return engine->registerProgramFromSource(name, kQuadVertexShader, kQuadFragmentShader).get();
    std::string fragment = kImageFragmentShader;
    const std::string flags = core::RenderSupport::getTextureLookupFlags(mTexture->format(), mTexture->mipMapping(),
                                                                         mTexture->repeat(), mSmoothing.value());
    fragment.replace(fragment.find("<\?\?\?>"), 5, flags);
    return engine->registerProgramFromSource(name, kImageVertexShader, fragment).get();
}

const std::string& QuadBatch::getImageProgramName(bool tinted, bool mipMap, bool repeat, std::string_view format,
                                                  std::string_view smoothing) {
    // For example, tinted, repeat and smoothing "none" with a plain format give 1 + 4 + 8 = 13,
    // which is named "QB_i.d".
    std::uint32_t bits = 0;
    if (tinted) bits |= 1;
    if (mipMap) bits |= 1 << 1;
    if (repeat) bits |= 1 << 2;
    if (smoothing == "none") {
        bits |= 1 << 3;
    } else if (smoothing == "trilinear") {
        bits |= 1 << 4;
    }
    if (format == "compressed") {
        bits |= 1 << 5;
    } else if (format == "compressedAlpha") {
        bits |= 1 << 6;
    }
    // Every bit field fits below 128: one slot each, named once.
    static std::array<std::string, 128> sProgramNameCache;
    std::string& name = sProgramNameCache[bits];
    if (name.empty()) {
        char hex[16];
        // At most two hex digits, so the buffer is ample.
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(bits));
        name = std::string("QB_i.") + hex;
    }
    return name;
}

// --- compiling ---

void QuadBatch::compile(DisplayObject* object, std::vector<Ref<QuadBatch>>& quadBatches) {
    const Matrix identity;
    // quadBatchID -1 marks the root call.
    compileObject(object, quadBatches, -1, identity, 1.0, nullptr, false);
}

std::int32_t QuadBatch::compileObject(DisplayObject* object, std::vector<Ref<QuadBatch>>& quadBatches,
                                      std::int32_t quadBatchID, const Matrix& transformationMatrix, double alpha,
                                      const std::string* blendMode, bool ignoreCurrentFilter) {
    if (!object) lang::throwNullReference();
    const Ref<DisplayObject> keep(object);
    bool isRootObject = false;
    double objectAlpha = object->alpha();

    // The root's own alpha, transform and filter are left out; its blend mode becomes the default
    // for the tree. Batch 0 is reused after a reset, or created.
    if (quadBatchID == -1) {
        isRootObject = true;
        quadBatchID = 0;
        objectAlpha = 1.0;
        blendMode = &object->blendMode();
        ignoreCurrentFilter = true;
        if (quadBatches.empty()) {
            quadBatches.push_back(lang::make<QuadBatch>());
        } else {
            quadBatches[0]->reset();
        }
    }

    filters::FragmentFilter* filter = object->filter();
    // A filter compiles in order. With "above", the object comes first and the filtered batch is
    // drawn over it; with "below", the filtered batch comes first. The nested calls pass true so
    // the same filter is not applied again.
    if (filter && !ignoreCurrentFilter) {
        const Ref<filters::FragmentFilter> keepFilter(filter);
        const std::string& mode = filter->mode();
        if (mode == "above") {
            quadBatchID = compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, blendMode, true);
        }
        const Ref<QuadBatch> filtered = filter->compile(object);
        quadBatchID = compileObject(filtered.get(), quadBatches, quadBatchID, transformationMatrix, alpha, blendMode);
        if (mode == "below") {
            quadBatchID = compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, blendMode, true);
        }
    } else if (auto* container = dynamic_cast<DisplayObjectContainer*>(object)) {
        // A nested sprite counts as a plain container: its clip and its own flattened contents
        // play no part.
        Matrix childMatrix;
        const std::int32_t numChildren = container->numChildren();
        // The count is checked again on each pass, so children removed during compilation are not
        // read past the end.
        for (std::int32_t i = 0; i < numChildren && i < container->numChildren(); ++i) {
            DisplayObject* child = container->getChildAt(i);
            if (!child->hasVisibleArea()) continue;
            // "auto" takes the blend mode handed down from the parent.
            const std::string* childBlendMode = child->blendMode() == "auto" ? blendMode : &child->blendMode();
            childMatrix = transformationMatrix;
            // The child's matrix is applied before the parent's accumulated one.
            utils::MatrixUtil::prependMatrix(childMatrix, child->transformationMatrix());
            quadBatchID = compileObject(child, quadBatches, quadBatchID, childMatrix, alpha * objectAlpha,
                                        childBlendMode);
        }
    } else {
        auto* quad = dynamic_cast<Quad*>(object);
        auto* batch = quad ? nullptr : dynamic_cast<QuadBatch*>(object);
        if (!quad && !batch) {
            throw lang::Error("Unsupported display object: " + Texture::qualifiedClassName(*object));
        }
        Texture* texture = nullptr;
        lang::String smoothing;
        std::int32_t numQuads = 1;
        if (quad) {
            if (auto* image = dynamic_cast<Image*>(quad)) {
                texture = image->texture();
                smoothing = image->smoothing();
            }
        } else {
            texture = batch->texture();
            smoothing = batch->smoothing();
            numQuads = batch->numQuads();
        }
        static const std::string sAuto = "auto";
        const std::string& mode = blendMode ? *blendMode : sAuto;
        // On a state change the next batch is used: a leftover one after a reset, or a new one.
        if (quadBatches[static_cast<std::size_t>(quadBatchID)]->isStateChange(alpha * objectAlpha, texture, smoothing,
                                                                              mode, numQuads)) {
            ++quadBatchID;
            if (static_cast<std::int32_t>(quadBatches.size()) <= quadBatchID) {
                quadBatches.push_back(lang::make<QuadBatch>());
            }
            quadBatches[static_cast<std::size_t>(quadBatchID)]->reset();
        }
        QuadBatch& target = *quadBatches[static_cast<std::size_t>(quadBatchID)];
        if (quad) {
            // The quad's own alpha is not multiplied in here, because addQuad and addQuadBatch
            // multiply by the object's alpha themselves.
            target.addQuad(*quad, alpha, texture, smoothing, &transformationMatrix, blendMode);
        } else {
            target.addQuadBatch(*batch, alpha, &transformationMatrix, blendMode);
        }
    }

    if (isRootObject) {
        // Batches behind the last one used are gone.
        for (auto i = static_cast<std::int32_t>(quadBatches.size()) - 1; i > quadBatchID; --i) {
            const Ref<QuadBatch> unused = quadBatches.back();
            quadBatches.pop_back();
            unused->dispose();
        }
    }
    return quadBatchID;
}

void QuadBatch::optimize(std::vector<Ref<QuadBatch>>& quadBatches) {
    // Each batch absorbs every later batch that shows no state change. A merged batch is disposed
    // and erased, and j is not advanced after an erase because the next batch has moved into slot
    // j.
    for (std::size_t i = 0; i < quadBatches.size(); ++i) {
        QuadBatch& batch = *quadBatches[i];
        for (std::size_t j = i + 1; j < quadBatches.size();) {
            const Ref<QuadBatch> other = quadBatches[j];
            if (!batch.isStateChange(1.0, other->texture(), other->smoothing(), other->blendMode(),
                                     other->numQuads())) {
                batch.addQuadBatch(*other, 1.0, nullptr, nullptr);
                other->dispose();
                quadBatches.erase(quadBatches.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

}  // namespace engine::display
