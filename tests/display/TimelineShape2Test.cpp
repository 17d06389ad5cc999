// Vector shapes drawn from their level's shape buffers with the program "TimelineShape2", watched
// through the GPU context's call log; damaged buffers and ranges, bounds, the class pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "core/Assets.h"
#include "display/TimelineShape2.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Stage.h"
#include "host/display3D/Context3D.h"

namespace {

using display::TimelineShape2;
using lang::Ref;

// Every test gets the same level: buffer 0 holds the red square, and buffer 1 holds one triangle
// whose index 5 points past its 3 vertices; four shape definitions use them.
class TimelineShape2Test : public km2test::TimelineTest {
protected:
    TimelineShape2Test() {
        const auto square = shapes.rect(0, 0, 10, 10, 0xFF0000);
        shapes.newBuffer();
        const lvl::ShapeBufferWriter::Vertex v[] = {{0, 0, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1}};
        // Index 5 with only 3 vertices makes the loader reject buffer 1 and log it, as the second
        // test checks.
        const std::uint16_t past[] = {0, 1, 5};
        shapes.triangles(v, past);
        block.shape2(80, square.buffer, square.firstIndex, square.numTriangles)
            .shape2(81, 1, 0, 1)   // its buffer pair was left out
            .shape2(82, 0, 3, 5)   // more triangles than the index buffer holds
            .shape2(83, 7, 0, 1);  // no such buffer
        load();
        // Logging starts after the load, so the counts and sequences the tests check begin with
        // the tests' own GPU calls.
        context().setCallLogEnabled(true);
    }
    host::display3D::Context3D& context() { return *engine->context(); }
    Ref<TimelineShape2> shape(std::uint32_t id) { return lang::as<TimelineShape2>(core::Assets::getTimelineShapeByID(id)); }
    std::vector<std::string> calls() const { return engine->context()->callLog(); }
    // Counts log lines that contain the text anywhere, so a prefix such as "createProgram" matches
    // whatever arguments follow it.
    int count(const std::string& part) const {
        const auto log = calls();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }
};

TEST_F(TimelineShape2Test, AShapeDrawsItsTriangleRangeWithItsProgramAndAlpha) {
    // Registering twice must still create the program only once.
    TimelineShape2::registerPrograms();
    TimelineShape2::registerPrograms();
    EXPECT_TRUE(engine->hasProgram("TimelineShape2"));
    EXPECT_EQ(count("createProgram"), 1);

    const Ref<TimelineShape2> s = shape(80);
    ASSERT_TRUE(s);
    s->setAlpha(0.5);
    context().clearCallLog();
    // The shape's alpha of 0.5 times the parent alpha of 0.5 passed here gives the 0.25 in the
    // vertex constant below.
    s->render(engine->support(), 0.5);
    const std::string vb = s->mVertexBuffer->logName(), ib = s->mIndexBuffer->logName();
    // Positions are two floats at offset 0 and colours four floats at offset 2 of the same buffer.
    // The draw starts at index 0 and covers the square's 2 triangles, and then both attributes are
    // unbound.
    const std::vector<std::string> expected = {
        "setProgram(",
        "setVertexBufferAt(0, " + vb + ", 0, float2)",
        "setVertexBufferAt(1, " + vb + ", 2, float4)",
        "setProgramConstantsFromMatrix(vertex, 0, ",
        "setProgramConstantsFromVector(vertex, 4, [1, 1, 1, 0.25], 1)",
        "drawTriangles(" + ib + ", 0, 2)",
        "setVertexBufferAt(0, null",
        "setVertexBufferAt(1, null",
    };
    // In this order, with blend factors set for colours that are not premultiplied.
    const auto log = calls();
    // Each part is searched for from where the previous one was found, so the parts must appear in
    // this order, while other lines may lie between them.
    auto at = log.begin();
    for (const std::string& part : expected) {
        at = std::find_if(at, log.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
        ASSERT_NE(at, log.end()) << part;
    }
    EXPECT_EQ(count("setBlendFactors(sourceAlpha, oneMinusSourceAlpha)"), 1);

    // The same square around its origin, whatever the space asked for.
    for (engine::display::DisplayObject* space : {static_cast<engine::display::DisplayObject*>(nullptr),
                                                   static_cast<engine::display::DisplayObject*>(engine->stage())}) {
        // The same rectangle comes back both for no target space and for the stage.
        const host::geom::Rectangle r = s->getBounds(space);
        EXPECT_EQ(r.x, -100);
        EXPECT_EQ(r.y, -100);
        EXPECT_EQ(r.width, 200);
        EXPECT_EQ(r.height, 200);
    }
}

TEST_F(TimelineShape2Test, ShapesWithoutValidBuffersAreSkippedWithOneLogLine) {
    TimelineShape2::registerPrograms();
    // The loader wrote this line during the fixture's load, before the test body ran.
    EXPECT_TRUE(logged("[ASSETS] Shape buffer 1 of Test: index 5 past its 3 vertices"));
    for (std::uint32_t id : {81u, 82u, 83u}) {
        SCOPED_TRACE(id);
        const Ref<TimelineShape2> s = shape(id);
        ASSERT_TRUE(s);
        s->setName("Tvar" + std::to_string(id));
        context().clearCallLog();
        // There are two renders but only one expected log line, so the warning is written once per
        // shape.
        s->render(engine->support(), 1);
        s->render(engine->support(), 1);
        EXPECT_EQ(count("drawTriangles"), 0);
        const std::string line = "[TimelineShape2] Tvar" + std::to_string(id) + " has no valid buffers";
        EXPECT_EQ(std::count_if(trace.lines().begin(), trace.lines().end(),
                                [&](const std::string& l) { return l.find(line) != std::string::npos; }),
                  1);
    }
}

TEST_F(TimelineShape2Test, ThePoolReBindsShapesAndUpdateBuffersFollowsTheLevelRecord) {
    const Ref<TimelineShape2> s = shape(80);
    // The level is kept as a raw pointer because toPool clears the shape's own reference to it.
    core::AssetsPerLevel* level = s->mPerLevelData.get();
    TimelineShape2::toPool(s);
    EXPECT_EQ(TimelineShape2::poolSize(), 1);
    EXPECT_FALSE(s->mPerLevelData);
    EXPECT_FALSE(s->mVertexBuffer);
    // The pool holds only this shape, so the same shape comes back, now bound to buffer 0 of that
    // level with first index 3.
    const Ref<TimelineShape2> again = TimelineShape2::fromPool(level, 0, 3, 1);
    EXPECT_EQ(again, s);
    EXPECT_EQ(again->mVertexBuffer, level->vertexBuffers[0]);
    EXPECT_EQ(again->firstIndex, 3u);

    // After a lost context the loader builds new buffers; the shape takes them when told.
    level->vertexBuffers[0] = context().createVertexBuffer(4, 6);
    EXPECT_NE(again->mVertexBuffer, level->vertexBuffers[0]);
    again->updateBuffers();
    EXPECT_EQ(again->mVertexBuffer, level->vertexBuffers[0]);
}

}  // namespace
