/*
 * Draws one range of triangles from a level's shared index and vertex buffers, using its own
 * shader program instead of the quad batch. bind looks the buffer pair up by number, and render
 * checks that the range fits before it flushes the batch, sets the program, streams and constants,
 * draws, and unbinds. registerPrograms must have put PROGRAM_NAME into the current context before
 * a draw. Shapes are recycled through a static pool, and completeDispose drops the buffer
 * references before a shape goes back into the pool.
 */
#include "display/TimelineShape2.h"

#include "com/gpu/utils/MiniAssembler.h"
#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/errors/MissingContextError.h"
#include "host/display3D/Context3D.h"
#include "log.h"

namespace display {

using lang::Ref;

// Only the fourth entry changes, once per draw; it is sent as vertex constant 4.
std::vector<double> TimelineShape2::sRenderAlpha{1.0, 1.0, 1.0, 1.0};
std::vector<Ref<TimelineShape2>> TimelineShape2::sPool;

TimelineShape2::TimelineShape2(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber, std::uint32_t first,
                               std::uint32_t count) {
    bind(perLevelData, bufferNumber, first, count);
}

TimelineShape2::~TimelineShape2() = default;

void TimelineShape2::bind(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber, std::uint32_t first,
                          std::uint32_t count) {
    mBufferNumber = bufferNumber;
    mPerLevelData = perLevelData;
    firstIndex = first;
    numTriangles = count;
    mReportedInvalid = false;
    updateBuffers();
}

TimelineShape2& TimelineShape2::reset(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber,
                                      std::uint32_t first, std::uint32_t count) {
    resetBase();
    bind(perLevelData, bufferNumber, first, count);
    return *this;
}

void TimelineShape2::updateBuffers() {
    mIndexBuffer = nullptr;
    mVertexBuffer = nullptr;
    // Clearing the flag means a shape that is rebound logs a fresh "not drawn" line once.
    mReportedInvalid = false;
    // With no level data, a negative number or an index past either list, that buffer stays null
    // and render skips the shape.
    if (!mPerLevelData || mBufferNumber < 0) return;
    const auto k = static_cast<std::size_t>(mBufferNumber);
    if (k < mPerLevelData->indexBuffers.size()) mIndexBuffer = mPerLevelData->indexBuffers[k];
    if (k < mPerLevelData->vertexBuffers.size()) mVertexBuffer = mPerLevelData->vertexBuffers[k];
}

void TimelineShape2::completeDispose() {
    // The level's buffers are let go before the base dispose, so a pooled shape holds none of
    // them.
    mPerLevelData = nullptr;
    mIndexBuffer = nullptr;
    mVertexBuffer = nullptr;
    dispose();
}

host::geom::Rectangle& TimelineShape2::getBounds(engine::display::DisplayObject*, host::geom::Rectangle& resultRect) {
    // Always returns a 200 by 200 box centred on the origin, whatever the triangles or the target
    // space.
    resultRect.setTo(-100, -100, 200, 200);
    return resultRect;
}

bool TimelineShape2::drawable() const {
    if (!mIndexBuffer || !mVertexBuffer) return false;
    // The sum is done in 64 bits so a large count cannot wrap. With first 6 and 4 triangles, end
    // is 18, and the buffer needs at least 18 indices.
    const std::uint64_t end = std::uint64_t(firstIndex) + std::uint64_t(numTriangles) * 3;
    return end <= static_cast<std::uint64_t>(mIndexBuffer->numIndices());
}

void TimelineShape2::render(engine::core::RenderSupport& support, double parentAlpha) {
    if (!drawable()) {
        if (!mReportedInvalid) {
            mReportedInvalid = true;
            game::log("[TimelineShape2] " + name().str() + " has no valid buffers for triangles " +
                      std::to_string(firstIndex) + "+" + std::to_string(numTriangles) + " of buffer " +
                      std::to_string(mBufferNumber) + ": not drawn");
        }
        return;
    }
    // The pending quads are flushed first, so they draw with their own state before the program
    // changes.
    support.finishQuadBatch();
    sRenderAlpha[3] = alpha() * parentAlpha;
    engine::core::EngineContext* engine = engine::core::EngineContext::current();
    host::display3D::Context3D* context = engine ? engine->context().get() : nullptr;
    // Throws when there is no current engine or that engine has no context.
    if (!context) throw engine::errors::MissingContextError();
    support.applyBlendMode(false);
    context->setProgram(Ref<host::display3D::Program3D>(engine->getProgram(PROGRAM_NAME)));
    context->setVertexBufferAt(0, mVertexBuffer, 0, "float2");
    context->setVertexBufferAt(1, mVertexBuffer, 2, "float4");
    // The matrix fills vertex registers 0 to 3, which is why alpha goes to register 4.
    context->setProgramConstantsFromMatrix("vertex", 0, support.mvpMatrix3D(), true);
    context->setProgramConstantsFromVector("vertex", 4, sRenderAlpha, 1);
    context->drawTriangles(mIndexBuffer, static_cast<int>(firstIndex), static_cast<int>(numTriangles));
    // Both streams are unbound so later draws with other programs find no stale attributes.
    context->setVertexBufferAt(0, nullptr);
    context->setVertexBufferAt(1, nullptr);
}

void TimelineShape2::registerPrograms() {
    // Without a usable context there is nothing to register into; every completed load and the
    // restore after a lost context call this again.
    engine::core::EngineContext* engine = engine::core::EngineContext::current();
    if (!engine || !engine->contextValid()) return;
    // The program is assembled only once for each context that lacks it.
    if (engine->hasProgram(PROGRAM_NAME)) return;
    com::gpu::utils::MiniAssembler vertex;
    com::gpu::utils::MiniAssembler fragment;
    vertex.assemble("vertex", VERTEX_PROGRAM, 1);
    fragment.assemble("fragment", FRAGMENT_PROGRAM, 1);
    engine->registerProgram(PROGRAM_NAME, *vertex.agalcode(), *fragment.agalcode());
}

Ref<TimelineShape2> TimelineShape2::fromPool(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber,
                                             std::uint32_t first, std::uint32_t count) {
    if (!sPool.empty()) {
        Ref<TimelineShape2> shape = std::move(sPool.back());
        sPool.pop_back();
        shape->reset(perLevelData, bufferNumber, first, count);
        return shape;
    }
    return lang::make<TimelineShape2>(perLevelData, bufferNumber, first, count);
}

void TimelineShape2::toPool(const Ref<TimelineShape2>& shape) {
    if (!shape) return;
    shape->removeFromParent(false);
    shape->completeDispose();
    // The shape is already removed and disposed even when the pool is full and it is dropped.
    if (static_cast<std::int32_t>(sPool.size()) >= kPoolSize) return;
    sPool.push_back(shape);
}

void TimelineShape2::resetPool() {
    sPool.clear();
    sPool.shrink_to_fit();
    // Resetting the pool also restores the shared alpha vector.
    sRenderAlpha = {1.0, 1.0, 1.0, 1.0};
}

}  // namespace display
