#pragma once
// A vector shape: a range of triangles with a colour per vertex in one of its level's shape
// buffer pairs (built by the level loader), drawn with its own program "TimelineShape2". Placing
// a shape uploads nothing; pooled shapes are re-bound with reset.
//
// Vertex layout: six floats (x, y, then red, green, blue, alpha, not premultiplied); indices are
// 16-bit, three per triangle. A shape whose buffers are missing, or whose triangle range does not
// lie inside its index buffer, draws nothing and says so once in the log.

#include <cstdint>
#include <string>
#include <vector>

#include "core/AssetsPerLevel.h"
#include "engine/display/DisplayObject.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "lang/Object.h"

namespace display {

class TimelineShape2 : public engine::display::DisplayObject {
public:
    static constexpr const char* PROGRAM_NAME = "TimelineShape2";
    static constexpr std::int32_t kPoolSize = 1024;

    TimelineShape2(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber, std::uint32_t firstIndex = 0,
                   std::uint32_t numTriangles = 1);
    ~TimelineShape2() override;

    // Back to the initial display state, bound to the new range; returns this.
    TimelineShape2& reset(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber, std::uint32_t firstIndex = 0,
                          std::uint32_t numTriangles = 1);
    // Takes the buffers again from the level record (after a restored context).
    void updateBuffers();
    // Drops the record and the buffers, then the display object's disposal.
    void completeDispose();
    std::int32_t bufferNumber() const noexcept { return mBufferNumber; }

    // Always x -100, y -100, 200 x 200, whatever the target space.
    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(engine::display::DisplayObject* targetSpace,
                                     host::geom::Rectangle& resultRect) override;
    void render(engine::core::RenderSupport& support, double parentAlpha) override;

    // Registers the program "TimelineShape2" with the current engine unless it has it (nothing
    // without a usable GPU context).
    static void registerPrograms();
    static lang::Ref<TimelineShape2> fromPool(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber,
                                              std::uint32_t firstIndex = 0, std::uint32_t numTriangles = 1);
    // Leaves the parent (not disposed), completeDispose, and keeps the shape unless 1024 are pooled.
    static void toPool(const lang::Ref<TimelineShape2>& shape);
    static std::int32_t poolSize() noexcept { return static_cast<std::int32_t>(sPool.size()); }
    static void resetPool();

    // The vertex and fragment program texts.
    static constexpr const char* VERTEX_PROGRAM = "m44 op, va0, vc0 \nmul v0, va1, vc4 \n";
    static constexpr const char* FRAGMENT_PROGRAM = "mov oc, v0       \n";

    lang::Ref<host::display3D::IndexBuffer3D> mIndexBuffer;
    lang::Ref<host::display3D::VertexBuffer3D> mVertexBuffer;
    lang::Ref<core::AssetsPerLevel> mPerLevelData;
    std::uint32_t firstIndex = 0;
    std::uint32_t numTriangles = 0;

private:
    void bind(core::AssetsPerLevel* perLevelData, std::int32_t bufferNumber, std::uint32_t first, std::uint32_t count);
    // Whether the buffers exist and hold the triangle range.
    bool drawable() const;

    std::int32_t mBufferNumber = 0;
    bool mReportedInvalid = false;

    static std::vector<double> sRenderAlpha;
    static std::vector<lang::Ref<TimelineShape2>> sPool;
};

}  // namespace display
