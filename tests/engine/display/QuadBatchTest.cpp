// QuadBatch: capacity and indices, state changes, alpha, program names, compiling and merging a
// subtree, batching through the render state on a recording GPU, and lost contexts; Sprite
// flattening.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/display/BitmapData.h"
#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingDevice.h"

namespace km2test {
// A leaf the compiler does not know.
class Leaf : public engine::display::DisplayObject {
public:
    // Drawing does nothing. The class only gives compile a DisplayObject type it cannot handle, so
    // that compile reports this type's name.
    void render(engine::core::RenderSupport&, double) override {}
};
}  // namespace km2test

namespace {

using engine::core::RenderSupport;
using engine::display::Image;
using engine::display::Quad;
using engine::display::QuadBatch;
using engine::display::Sprite;
using engine::textures::Texture;
using host::geom::Matrix;
using host::geom::Rectangle;
using km2test::HeadlessEngine;
using km2test::RecordingDevice;
using lang::Ref;

// Runs f and returns the message of any lang::Error it throws, or a marker text if nothing is
// thrown. This lets an expected message be compared in one EXPECT_EQ. Exceptions of other types
// pass through.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const lang::Error& e) {
        return e.message();
    }
    return "(nothing thrown)";
}

// Members are built in declaration order, so the headless engine exists before atlas is created.
// region cuts sub-textures of that one atlas.
class QuadBatchTest : public testing::Test {
protected:
    Ref<Texture> region(double x, double y, double w, double h) {
        const Rectangle r(x, y, w, h);
        return Texture::fromTexture(atlas, &r);
    }

    HeadlessEngine gpu;
    Ref<Texture> atlas = Texture::fromColor(64, 64, 0xFFFF0000);
};

// A new batch has no quads and no capacity, and defaults tinted and premultipliedAlpha to true.
// Neither render path may reach the device.
TEST_F(QuadBatchTest, ANewBatchIsEmptyAndDrawsNothing) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    EXPECT_EQ(batch->numQuads(), 0);
    EXPECT_EQ(batch->capacity(), 0);
    EXPECT_TRUE(batch->tinted());
    EXPECT_TRUE(batch->premultipliedAlpha());
    RenderSupport support;
    batch->render(support, 1.0);
    batch->renderCustom(Matrix());
    EXPECT_TRUE(gpu.device().draws.empty());
}

// Capacity starts at 16 with the first quad and doubles whenever a quad does not fit, changing at
// quads 17, 33 and so on up to 8193. The last doubling, to 16384, is cut to MAX_NUM_QUADS, 16383.
// One more quad throws and leaves the count unchanged.
TEST_F(QuadBatchTest, CapacityGrowsGeometricallyUpToTheLimit) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    Ref<Quad> quad = lang::make<Quad>(4, 4);
    std::vector<std::pair<int, int>> steps;  // quads added -> capacity afterwards
    int last = 0;
    for (int n = 1; n <= QuadBatch::MAX_NUM_QUADS; ++n) {
        batch->addQuad(*quad);
        if (batch->capacity() != last) {
            last = batch->capacity();
            steps.emplace_back(n, last);
        }
    }
    const std::vector<std::pair<int, int>> expected = {
        {1, 16},     {17, 32},    {33, 64},     {65, 128},    {129, 256},
        {257, 512},  {513, 1024}, {1025, 2048}, {2049, 4096}, {4097, 8192},
        {8193, 16383}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(errorText([&] { batch->addQuad(*quad); }), "Exceeded maximum number of quads!");
    EXPECT_EQ(batch->numQuads(), QuadBatch::MAX_NUM_QUADS);
}

TEST_F(QuadBatchTest, CapacitySetterLimitsCutsAndWritesIndices) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    batch->setCapacity(2);
    // Quad q uses vertices 4q to 4q+3 as two triangles, (4q, 4q+1, 4q+2) and (4q+1, 4q+3, 4q+2),
    // so quad 1 gives 4, 5, 6, 5, 7, 6.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    EXPECT_EQ(batch->indexData(), indices);

    // Zero is rejected, and 20000 is cut to the limit. The last quad's index entry 6·16382 + 5
    // still follows the pattern, as 4·16382 + 2.
    EXPECT_EQ(errorText([&] { batch->setCapacity(0); }), "Capacity must be > 0");
    batch->setCapacity(20000);
    EXPECT_EQ(batch->capacity(), QuadBatch::MAX_NUM_QUADS);
    EXPECT_EQ(batch->indexData()[6 * 16382 + 5], 4u * 16382 + 2);

    Ref<Quad> quad = lang::make<Quad>(4, 4);
    for (int i = 0; i < 5; ++i) batch->addQuad(*quad);
    // Shrinking below numQuads drops the quads beyond the new capacity and leaves six indices per
    // remaining quad.
    batch->setCapacity(3);
    EXPECT_EQ(batch->numQuads(), 3);
    EXPECT_EQ(batch->indexData().size(), 18u);
}

// isStateChange says whether a quad with this alpha, texture, smoothing and blend mode needs a new
// batch. An empty batch never does. A change comes from textured against untextured, another GPU
// texture, smoothing, repeat or blend mode, while two regions of one atlas match. Alpha alone
// never causes one.
TEST_F(QuadBatchTest, StateChangesDependOnTextureBaseSmoothingRepeatBlendModeAndRoom) {
    Ref<Texture> a = region(0, 0, 32, 32);
    Ref<Texture> b = region(32, 0, 32, 32);
    Ref<Texture> other = Texture::fromColor(16, 16);
    Ref<Texture> repeating = Texture::fromBitmapData(lang::make<host::display::BitmapData>(16, 16), false, false, 1,
                                                     "bgra", true);
    Ref<Quad> plain = lang::make<Quad>(4, 4);
    Ref<Image> image = lang::make<Image>(a);

    Ref<QuadBatch> empty = lang::make<QuadBatch>();
    EXPECT_FALSE(empty->isStateChange(1.0, other.get(), "none", "add"));

    Ref<QuadBatch> untextured = lang::make<QuadBatch>();
    const std::string normal = "normal";
    // The third and fourth arguments are texture and smoothing. The last one sets the blend mode
    // that the cases below compare against.
    untextured->addQuad(*plain, 1.0, nullptr, {}, nullptr, &normal);
    Ref<QuadBatch> textured = lang::make<QuadBatch>();
    textured->addQuad(*image, 1.0, a.get(), "bilinear", nullptr, &normal);

    struct Case {
        const char* name;
        QuadBatch* batch;
        double alpha;
        Texture* texture;
        const char* smoothing;
        const char* blend;
        bool change;
    };
    const Case cases[] = {
        {"untextured, same blend", untextured.get(), 1.0, nullptr, nullptr, "normal", false},
        {"untextured, other blend", untextured.get(), 1.0, nullptr, nullptr, "add", true},
        {"untextured, alpha plays no part", untextured.get(), 0.5, nullptr, nullptr, "normal", false},
        {"texture joins untextured", untextured.get(), 1.0, a.get(), "bilinear", "normal", true},
        {"untextured joins textured", textured.get(), 1.0, nullptr, nullptr, "normal", true},
        {"two regions of one atlas", textured.get(), 1.0, b.get(), "bilinear", "normal", false},
        {"another GPU texture", textured.get(), 1.0, other.get(), "bilinear", "normal", true},
        {"another smoothing", textured.get(), 1.0, b.get(), "none", "normal", true},
        {"repeat differs", textured.get(), 1.0, repeating.get(), "bilinear", "normal", true},
        {"another blend mode", textured.get(), 0.5, b.get(), "bilinear", "multiply", true},
    };
    for (const Case& c : cases) {
        // A null smoothing becomes a default lang::String, the same value the untextured batch was
        // filled with through {}.
        const lang::String smoothing = c.smoothing ? lang::String(c.smoothing) : lang::String();
        EXPECT_EQ(c.batch->isStateChange(c.alpha, c.texture, smoothing, c.blend), c.change) << c.name;
    }

    // No room: a change even for an identical quad.
    Ref<QuadBatch> full = lang::make<QuadBatch>();
    for (int i = 0; i < QuadBatch::MAX_NUM_QUADS; ++i) full->addQuad(*plain, 1.0, nullptr, {}, nullptr, &normal);
    EXPECT_TRUE(full->isStateChange(1.0, nullptr, {}, normal));
    // The optional last argument is the number of quads to be added. Beside the one quad already
    // present, 16382 more still fit, while 16383 would exceed the limit.
    EXPECT_FALSE(untextured->isStateChange(1.0, nullptr, {}, normal, QuadBatch::MAX_NUM_QUADS - 1));
    EXPECT_TRUE(untextured->isStateChange(1.0, nullptr, {}, normal, QuadBatch::MAX_NUM_QUADS));
}

// Vertex alpha is the quad's alpha times the parent alpha given to addQuad: 0.5·0.5 = 0.25. With
// premultiplied alpha the colour channels are multiplied as well, so red 1 is stored as 0.25. With
// straight alpha it stays 1. The batch takes its premultiplied flag from the quad.
TEST_F(QuadBatchTest, AlphaOfTheParentAndTheQuadEndsInTheVertices) {
    for (bool pma : {false, true}) {
        Ref<Quad> quad = lang::make<Quad>(4, 4, 0xFFFFFF, pma);
        quad->setAlpha(0.5);
        Ref<QuadBatch> batch = lang::make<QuadBatch>();
        batch->addQuad(*quad, 0.5);
        EXPECT_EQ(batch->premultipliedAlpha(), pma);
        EXPECT_DOUBLE_EQ(batch->getVertexAlpha(0, 3), 0.25) << pma;
        const double red = batch->vertexData().rawData()[engine::utils::VertexData::COLOR_OFFSET];
        EXPECT_DOUBLE_EQ(red, pma ? 0.25 : 1.0) << "stored red, premultiplied " << pma;
    }
}

// Straight-alpha quads of 10 x 10 at the given places, one colour each, in one "normal" batch.
Ref<QuadBatch> batchOf(std::initializer_list<std::pair<double, double>> places, std::uint32_t color = 0x112233) {
    // One string shared by every call to batchOf.
    static const std::string normal = "normal";
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    for (const auto& [x, y] : places) {
        Ref<Quad> quad = lang::make<Quad>(10, 10, color, false);
        quad->setX(x);
        quad->setY(y);
        batch->addQuad(*quad, 1.0, nullptr, {}, nullptr, &normal);
    }
    return batch;
}

// Wraps the out-parameter getQuadBounds so that bounds can be compared inline.
Rectangle quadBounds(QuadBatch& batch, int quadID, const Matrix* matrix = nullptr) {
    Rectangle r;
    batch.getQuadBounds(quadID, matrix, r);
    return r;
}

// Each setter reaches only the named quad or vertex: setQuadColor paints all four vertices of quad
// 1, and setVertexColor only vertex 1 of quad 2. transformQuad moves quad 1 from (20, 0) by (100,
// 50) to (120, 50). A bounds matrix scaling by 2 doubles both place and size, giving (240, 100,
// 20, 20).
TEST_F(QuadBatchTest, PerQuadOperationsReachTheirQuadOnlyAndRequireASync) {
    Ref<QuadBatch> batch = batchOf({{0, 0}, {20, 0}, {40, 0}});
    batch->setQuadColor(1, 0xFF8000);
    EXPECT_EQ(batch->getQuadColor(1), 0xFF8000u);
    EXPECT_EQ(batch->getVertexColor(1, 3), 0xFF8000u);
    EXPECT_EQ(batch->getQuadColor(0), 0x112233u);
    EXPECT_EQ(batch->getQuadColor(2), 0x112233u);
    batch->setVertexColor(2, 1, 0x00FF00);
    EXPECT_EQ(batch->getVertexColor(2, 1), 0x00FF00u);
    EXPECT_EQ(batch->getVertexColor(2, 0), 0x112233u);
    batch->setQuadAlpha(0, 0.5);
    EXPECT_DOUBLE_EQ(batch->getQuadAlpha(0), 0.5);
    EXPECT_DOUBLE_EQ(batch->getVertexAlpha(0, 3), 0.5);
    EXPECT_DOUBLE_EQ(batch->getQuadAlpha(1), 1.0);
    batch->setVertexAlpha(1, 2, 0.25);
    EXPECT_DOUBLE_EQ(batch->getVertexAlpha(1, 2), 0.25);
    EXPECT_DOUBLE_EQ(batch->getVertexAlpha(1, 1), 1.0);

    batch->transformQuad(1, Matrix(1, 0, 0, 1, 100, 50));
    EXPECT_TRUE(quadBounds(*batch, 1).equals(Rectangle(120, 50, 10, 10)));
    EXPECT_TRUE(quadBounds(*batch, 0).equals(Rectangle(0, 0, 10, 10)));
    const Matrix twice(2, 0, 0, 2, 0, 0);
    EXPECT_TRUE(quadBounds(*batch, 1, &twice).equals(Rectangle(240, 100, 20, 20)));

    // setQuad overwrites quad 2 in place with the other quad's size, position, colour and alpha,
    // and the count stays at 3.
    Ref<Quad> replacement = lang::make<Quad>(5, 8, 0x445566, false);
    replacement->setX(30);
    replacement->setY(40);
    replacement->setAlpha(0.5);
    batch->setQuad(2, *replacement);
    EXPECT_TRUE(quadBounds(*batch, 2).equals(Rectangle(30, 40, 5, 8)));
    EXPECT_EQ(batch->getVertexColor(2, 1), 0x445566u);
    EXPECT_DOUBLE_EQ(batch->getVertexAlpha(2, 3), 0.5);
    EXPECT_EQ(batch->numQuads(), 3);

    // Every change reaches the GPU copy at the next draw.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"setQuadColor", [&] { batch->setQuadColor(0, 1); }},
        {"setVertexColor", [&] { batch->setVertexColor(0, 1, 2); }},
        {"setQuadAlpha", [&] { batch->setQuadAlpha(0, 0.75); }},
        {"setVertexAlpha", [&] { batch->setVertexAlpha(0, 1, 0.75); }},
        {"transformQuad", [&] { batch->transformQuad(0, Matrix()); }},
        {"setQuad", [&] { batch->setQuad(0, *replacement); }},
    };
    // Each round first draws, which uploads and clears syncRequired, then applies one change and
    // expects the flag to be set again. Every mutator must therefore mark the batch for upload.
    for (const auto& [name, change] : changes) {
        batch->renderCustom(Matrix());
        EXPECT_FALSE(batch->syncRequired()) << name;
        change();
        EXPECT_TRUE(batch->syncRequired()) << name;
    }
}

// Vertex alpha becomes the source's alpha times the given alpha, 0.5·0.5 = 0.25. The given matrix
// replaces the source's x of 100, so quad 1 at 20 lands at 2·20 + 5 = 45 with size 20. The empty
// target takes the source's blend mode and straight alpha, and grows to exactly the needed count.
TEST_F(QuadBatchTest, AddQuadBatchAppliesTheMatrixTheAlphaAndTakesTheState) {
    Ref<QuadBatch> source = batchOf({{0, 0}, {20, 0}});
    source->setAlpha(0.5);
    source->setBlendMode("add");
    source->setX(100);

    Ref<QuadBatch> target = lang::make<QuadBatch>();
    const Matrix matrix(2, 0, 0, 2, 5, 5);
    target->addQuadBatch(*source, 0.5, &matrix);
    EXPECT_EQ(target->numQuads(), 2);
    EXPECT_EQ(target->capacity(), 2);  // exactly what is needed
    EXPECT_TRUE(quadBounds(*target, 1).equals(Rectangle(45, 5, 20, 20)));
    EXPECT_DOUBLE_EQ(target->getVertexAlpha(1, 3), 0.25);
    EXPECT_EQ(target->blendMode(), "add");
    EXPECT_FALSE(target->premultipliedAlpha());
    EXPECT_TRUE(target->syncRequired());

    // Without a matrix, the other batch's own placement; the state stays the first batch's.
    const std::string multiply = "multiply";
    // Without a matrix the source's x of 100 applies, so quad 1 at 20 lands at 120. The given
    // multiply is ignored because the target already has quads, whereas the empty batch given
    // adopts it.
    target->addQuadBatch(*source, 1.0, nullptr, &multiply);
    EXPECT_EQ(target->numQuads(), 4);
    EXPECT_EQ(target->capacity(), 4);
    EXPECT_TRUE(quadBounds(*target, 3).equals(Rectangle(120, 0, 10, 10)));
    EXPECT_DOUBLE_EQ(target->getVertexAlpha(3, 0), 0.5);
    EXPECT_EQ(target->blendMode(), "add");

    Ref<QuadBatch> given = lang::make<QuadBatch>();
    given->addQuadBatch(*source, 1.0, nullptr, &multiply);
    EXPECT_EQ(given->blendMode(), "multiply");
}

// clone copies only the used quads, so capacity is 3 rather than 16, together with texture,
// smoothing, blend mode, alpha and tint. The copy still reports syncRequired after the original's
// draw has cleared the original's flag.
TEST_F(QuadBatchTest, CloneCopiesTheUsedQuadsAndTheState) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    Ref<Image> image = lang::make<Image>(region(0, 0, 16, 16));
    image->setSmoothing("none");
    for (int i = 0; i < 3; ++i) {
        image->setX(i * 20.0);
        batch->addImage(*image);
    }
    batch->setQuadColor(2, 0x00FF00);
    batch->setBlendMode("screen");
    batch->setAlpha(0.5);
    batch->renderCustom(Matrix());

    Ref<QuadBatch> copy = batch->clone();
    EXPECT_EQ(copy->numQuads(), 3);
    EXPECT_EQ(copy->capacity(), 3);
    EXPECT_EQ(copy->indexData().size(), 18u);
    EXPECT_EQ(copy->texture(), batch->texture());
    EXPECT_EQ(copy->smoothing(), "none");
    EXPECT_EQ(copy->blendMode(), "screen");
    EXPECT_DOUBLE_EQ(copy->alpha(), 0.5);
    EXPECT_TRUE(copy->tinted());
    EXPECT_TRUE(copy->syncRequired());
    EXPECT_EQ(copy->getQuadColor(2), 0x00FF00u);
    EXPECT_TRUE(quadBounds(*copy, 2).equals(quadBounds(*batch, 2)));

    copy->setQuadColor(2, 0xFF0000);  // a copy, not shared storage
    EXPECT_EQ(batch->getQuadColor(2), 0x00FF00u);
}

// Only numQuads vertices count. Quads at (20, 30) and (40, 50), each 10 wide, span (20, 30, 30,
// 30) in the batch's own space. In the parent, scale 2 and x 100 give (140, 60, 60, 60). The
// overload with an out rectangle returns that rectangle.
TEST_F(QuadBatchTest, BoundsCoverTheUsedQuadsInTheTargetSpace) {
    Ref<QuadBatch> batch = batchOf({{20, 30}, {40, 50}});
    batch->setCapacity(16);  // unused vertices lie at the origin and must not count
    Ref<Sprite> parent = lang::make<Sprite>();
    parent->addChild(batch);
    batch->setX(100);
    batch->setScale(2);
    EXPECT_TRUE(batch->getBounds(batch.get()).equals(Rectangle(20, 30, 30, 30)));
    EXPECT_TRUE(batch->getBounds(parent.get()).equals(Rectangle(140, 60, 60, 60)));
    Rectangle given;
    EXPECT_EQ(&batch->getBounds(parent.get(), given), &given);
}

// The context's call log from the last clear on, with the objects' numbers taken out.
std::vector<std::string> calls(host::display3D::Context3D& context) {
    // Removing the digits after prog, vb, ib and tex, and turning rtex into tex, lets the expected
    // logs stay the same whichever numbers the objects received.
    static const std::regex numbered(R"(\b(prog|vb|ib|tex)\d+\b)");
    static const std::regex rectangle(R"(\brtex\d+\b)");
    std::vector<std::string> result;
    for (const std::string& call : context.callLog()) {
        result.push_back(std::regex_replace(std::regex_replace(call, numbered, "$1"), rectangle, "tex"));
    }
    return result;
}

// The shader inputs (alpha vector, transposed matrix, streams and texture) and their release after
// the draw, so that no later draw finds a stream or texture bound that its program does not read.
TEST_F(QuadBatchTest, RenderCustomSetsTheShaderInputsAndUnbindsThemAfterTheDraw) {
    // The earlier draws create the buffers and programs, so the logged calls below are only the
    // per-draw state.
    Ref<QuadBatch> textured = lang::make<QuadBatch>();
    Ref<Image> image = lang::make<Image>(region(0, 0, 16, 16));
    textured->addImage(*image);
    textured->addImage(*image);
    textured->setBlendMode("normal");
    Ref<QuadBatch> plain = batchOf({{0, 0}});  // straight alpha
    textured->renderCustom(Matrix());  // buffers and programs exist from here on
    plain->renderCustom(Matrix());
    host::display3D::Context3D& context = gpu.context();
    context.setCallLogEnabled(true);

    // The 2D entries a, b, c, d, tx and ty go into a 4 × 4 matrix sent transposed: [a, b, 0, 0, c,
    // d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1].
    const Matrix mvp(2, 0.5, -0.25, 3, 10, 20);
    // This batch is premultiplied, so the factors are one and oneMinusSourceAlpha, and alpha 0.5
    // fills all four vector components. The texture and the coordinate stream at register 2,
    // offset 6, are bound only because the batch is textured. Everything bound is unbound in
    // reverse order after the four triangles.
    textured->renderCustom(mvp, 0.5);
    EXPECT_EQ(calls(context), (std::vector<std::string>{
                                  "setBlendFactors(one, oneMinusSourceAlpha)",
                                  "setProgram(prog)",
                                  "setProgramConstantsFromVector(vertex, 0, [0.5, 0.5, 0.5, 0.5], 1)",
                                  "setProgramConstantsFromMatrix(vertex, 1, [2, 0.5, 0, 0, -0.25, 3, 0, 0, 0, 0, 1, 0, "
                                  "10, 20, 0, 1], true)",
                                  "setVertexBufferAt(0, vb, 0, float2)",
                                  "setVertexBufferAt(1, vb, 2, float4)",
                                  "setTextureAt(0, tex)",
                                  "setVertexBufferAt(2, vb, 6, float2)",
                                  "drawTriangles(ib, 0, 4)",
                                  "setTextureAt(0, null)",
                                  "setVertexBufferAt(2, null, 0, float4)",
                                  "setVertexBufferAt(1, null, 0, float4)",
                                  "setVertexBufferAt(0, null, 0, float4)",
                              }));

    // Straight alpha keeps the colour factors at 1; a given blend mode wins over the batch's own.
    context.clearCallLog();
    const std::string add = "add";
    // Straight alpha sends [1, 1, 1, alpha], and add maps to sourceAlpha and destinationAlpha.
    // Without a texture only the position and colour streams are set and cleared.
    plain->renderCustom(mvp, 0.5, &add);
    EXPECT_EQ(calls(context), (std::vector<std::string>{
                                  "setBlendFactors(sourceAlpha, destinationAlpha)",
                                  "setProgram(prog)",
                                  "setProgramConstantsFromVector(vertex, 0, [1, 1, 1, 0.5], 1)",
                                  "setProgramConstantsFromMatrix(vertex, 1, [2, 0.5, 0, 0, -0.25, 3, 0, 0, 0, 0, 1, 0, "
                                  "10, 20, 0, 1], true)",
                                  "setVertexBufferAt(0, vb, 0, float2)",
                                  "setVertexBufferAt(1, vb, 2, float4)",
                                  "drawTriangles(ib, 0, 2)",
                                  "setVertexBufferAt(1, null, 0, float4)",
                                  "setVertexBufferAt(0, null, 0, float4)",
                              }));
}

// render: a batchable batch joins the render state's current batch; any other first has the quads
// collected before it drawn, counts its draw, and draws with the state's matrix, blend mode and
// its own alpha times the parent's.
TEST_F(QuadBatchTest, RenderJoinsTheCurrentBatchOrDrawsAloneAfterWhatCameBefore) {
    // The tree holds a quad, the three-quad batch and another quad. When batchable, all five quads
    // join one draw of 10 triangles. When alone, the first quad is flushed (2 triangles), the
    // batch draws its own 6, and the last quad follows.
    Ref<Sprite> tree = lang::make<Sprite>();
    tree->addChild(lang::make<Quad>(5, 5));
    Ref<QuadBatch> child = batchOf({{0, 0}, {20, 0}, {40, 0}});
    child->setBlendMode("auto");  // the state's mode
    child->setAlpha(0.5);
    tree->addChild(child);
    tree->addChild(lang::make<Quad>(5, 5));

    for (bool batchable : {false, true}) {
        SCOPED_TRACE(batchable ? "batchable" : "alone");
        child->setBatchable(batchable);
        RenderSupport support;
        gpu.device().draws.clear();
        gpu.context().setCallLogEnabled(true);
        gpu.context().clearCallLog();
        support.nextFrame();
        support.setOrthographicProjection(0, 0, 800, 600);
        support.setBlendMode("add");
        tree->render(support, 0.8);
        support.finishQuadBatch();
        const std::vector<RecordingDevice::Draw>& draws = gpu.device().draws;
        std::vector<int> triangles;
        for (const auto& d : draws) triangles.push_back(d.numTriangles);
        if (batchable) {
            EXPECT_EQ(triangles, std::vector<int>{10});
            EXPECT_EQ(support.drawCount(), 1);
        } else {
            EXPECT_EQ(triangles, (std::vector<int>{2, 6, 2}));
            EXPECT_EQ(support.drawCount(), 3);
            const std::vector<std::string> log = calls(gpu.context());
            // The batch's own draw marks the end of the search for the constants and blend factors
            // set just before it.
            const auto own = std::find(log.begin(), log.end(), "drawTriangles(ib, 0, 6)");
            ASSERT_NE(own, log.end());
            // Its own constants: alpha 0.5 x 0.8, colours straight; the state's blend mode.
            EXPECT_NE(std::find(log.begin(), own, "setProgramConstantsFromVector(vertex, 0, [1, 1, 1, 0.4], 1)"), own);
            EXPECT_NE(std::find(log.begin(), own, "setBlendFactors(sourceAlpha, destinationAlpha)"), own);
        }
    }
}

// Names are compared literally for each sampling combination. The last check shows that equal
// arguments return a reference to the same stored string.
TEST_F(QuadBatchTest, ImageProgramNamesFollowTheSamplingBits) {
    struct Case {
        bool tinted, mip, repeat;
        const char* format;
        const char* smoothing;
        const char* name;
    };
    const Case cases[] = {
        {true, true, false, "bgra", "bilinear", "QB_i.3"},
        {true, false, true, "bgra", "none", "QB_i.d"},
        {true, true, false, "compressedAlpha", "trilinear", "QB_i.53"},
        {false, false, false, "compressed", "bilinear", "QB_i.20"},
        {false, false, false, "bgra", "bilinear", "QB_i.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuadBatch::getImageProgramName(c.tinted, c.mip, c.repeat, c.format, c.smoothing), c.name);
    }
    EXPECT_EQ(&QuadBatch::getImageProgramName(true), &QuadBatch::getImageProgramName(true));
}

// compile walks the children in order and starts a batch at each state change, so image, quad,
// image gives three batches even though both images share an atlas. optimize merges batches of
// matching state across the batch between them, which moves both images ahead of the quad.
TEST_F(QuadBatchTest, CompileFollowsChildOrderAndOptimizeMergesAcrossIt) {
    Ref<Sprite> sprite = lang::make<Sprite>();
    Ref<Image> first = lang::make<Image>(region(0, 0, 32, 32));
    Ref<Quad> middle = lang::make<Quad>(8, 8, 0x00FF00);
    Ref<Image> last = lang::make<Image>(region(32, 32, 32, 32));
    last->setX(100);
    sprite->addChild(first);
    sprite->addChild(middle);
    sprite->addChild(last);

    std::vector<Ref<QuadBatch>> batches;
    QuadBatch::compile(sprite.get(), batches);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0]->texture(), first->texture());
    EXPECT_EQ(batches[1]->texture(), nullptr);
    EXPECT_EQ(batches[2]->numQuads(), 1);

    QuadBatch::optimize(batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->numQuads(), 2);  // both images first, then the quad
    EXPECT_EQ(batches[1]->texture(), nullptr);
    Rectangle bounds;
    batches[0]->getQuadBounds(1, nullptr, bounds);
    EXPECT_EQ(bounds.x, 100);  // the merged quad keeps its place in the sprite

    // Adjacent images of one atlas share a batch already; a second compile reuses the vector
    // and disposes the batches it no longer needs.
    sprite->removeChild(middle.get());
    QuadBatch::compile(sprite.get(), batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->numQuads(), 2);
}

// a's vertex alpha is inner's 0.5 times its own 0.5, 0.25, and b gets 0.5. The root's 0.25 is left
// out. a inherits inner's add, while b's own multiply starts a second batch. The hidden quad adds
// nothing, and inner's x of 10 moves a.
TEST_F(QuadBatchTest, CompileAppliesNestedAlphaBlendModesAndMatrices) {
    Ref<Sprite> root = lang::make<Sprite>();
    root->setAlpha(0.25);  // the compiled object's own alpha is applied at drawing time
    Ref<Sprite> inner = lang::make<Sprite>();
    inner->setAlpha(0.5);
    inner->setX(10);
    inner->setBlendMode("add");
    Ref<Quad> a = lang::make<Quad>(4, 4);
    a->setAlpha(0.5);
    Ref<Quad> b = lang::make<Quad>(4, 4);
    b->setBlendMode("multiply");
    Ref<Quad> hidden = lang::make<Quad>(4, 4);
    hidden->setVisible(false);
    inner->addChild(a);
    inner->addChild(b);
    inner->addChild(hidden);
    root->addChild(inner);

    std::vector<Ref<QuadBatch>> batches;
    QuadBatch::compile(root.get(), batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->blendMode(), "add");  // inherited from the container
    EXPECT_EQ(batches[1]->blendMode(), "multiply");
    EXPECT_DOUBLE_EQ(batches[0]->getVertexAlpha(0, 0), 0.25);
    EXPECT_DOUBLE_EQ(batches[1]->getVertexAlpha(0, 0), 0.5);
    Rectangle bounds;
    batches[0]->getQuadBounds(0, nullptr, bounds);
    EXPECT_EQ(bounds.x, 10);

    Ref<Sprite> withLeaf = lang::make<Sprite>();
    withLeaf->addChild(lang::make<km2test::Leaf>());
    // compile rejects a leaf type it cannot batch and names that type in the error.
    EXPECT_EQ(errorText([&] { QuadBatch::compile(withLeaf.get(), batches); }),
              "Unsupported display object: km2test::Leaf");
}

// A filter whose picture is one blue 10 x 10 quad at (50, 0), placed by its mode.
class PictureFilter : public engine::filters::FragmentFilter {
public:
    // Counts compiles and returns one fixed quad batch at (50, 0). release and render do nothing,
    // so only the compile path is exercised.
    explicit PictureFilter(std::string mode) { setMode(std::move(mode)); }
    void release() override {}
    void render(engine::display::DisplayObject*, RenderSupport&, double) override {}
    Ref<QuadBatch> compile(engine::display::DisplayObject*) override {
        ++compiles;
        return batchOf({{50, 0}}, 0x0000FF);
    }
    int compiles = 0;
};

// The filter is asked once for its picture, which is placed after the object for above, before it
// for below, and alone for replace. The picture moves by the object's matrix, so (50, 0) becomes
// (55, 0).
TEST_F(QuadBatchTest, CompilePlacesAFiltersPictureByItsModeAndTakesBatchesAsLeaves) {
    struct Case {
        const char* mode;
        std::vector<std::uint32_t> colours;  // of the compiled quads, in order
    };
    const Case cases[] = {
        {"above", {0xFF0000, 0x0000FF}},
        {"below", {0x0000FF, 0xFF0000}},
        {"replace", {0x0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Ref<Sprite> root = lang::make<Sprite>();
        Ref<Quad> filtered = lang::make<Quad>(10, 10, 0xFF0000, false);
        filtered->setX(5);
        Ref<PictureFilter> filter = lang::make<PictureFilter>(c.mode);
        filtered->setFilter(filter);
        root->addChild(filtered);
        std::vector<Ref<QuadBatch>> batches;
        QuadBatch::compile(root.get(), batches);
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0]->numQuads(), static_cast<int>(c.colours.size()));
        for (std::size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(batches[0]->getQuadColor(static_cast<int>(i)), c.colours[i]) << i;
        }
        EXPECT_EQ(filter->compiles, 1);
        // The picture is placed with the filtered object's matrix (its x of 5).
        const int picture = c.mode == std::string("below") ? 0 : static_cast<int>(c.colours.size()) - 1;
        EXPECT_TRUE(quadBounds(*batches[0], picture).equals(Rectangle(55, 0, 10, 10)));
    }

    // The root's own filter is not applied: the root is compiled as it is.
    Ref<Sprite> root = lang::make<Sprite>();
    root->addChild(lang::make<Quad>(10, 10, 0xFF0000, false));
    root->setFilter(lang::make<PictureFilter>("replace"));
    std::vector<Ref<QuadBatch>> batches;
    QuadBatch::compile(root.get(), batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->getQuadColor(0), 0xFF0000u);

    // A batch in the tree is a leaf of all its quads: they join, or start a batch of their own
    // when they do not fit beside the quads before them.
    Ref<Sprite> tree = lang::make<Sprite>();
    tree->addChild(lang::make<Quad>(10, 10, 0xFF0000, false));
    Ref<QuadBatch> leaf = batchOf({{0, 0}, {20, 0}, {40, 0}}, 0x00FF00);
    leaf->setBlendMode("auto");
    leaf->setX(100);
    tree->addChild(leaf);
    // A batch child's quads keep their places through its matrix: the last one at 40 plus the
    // leaf's x of 100 lands at 140. With auto, they join the first quad's batch.
    QuadBatch::compile(tree.get(), batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->numQuads(), 4);
    EXPECT_TRUE(quadBounds(*batches[0], 3).equals(Rectangle(140, 0, 10, 10)));
    // With its own add, the leaf no longer matches the first quad's state, so its three quads form
    // a second batch.
    leaf->setBlendMode("add");
    QuadBatch::compile(tree.get(), batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1]->numQuads(), 3);
    EXPECT_EQ(batches[1]->blendMode(), "add");
}

// Renders the tree as one frame of the engine would: batches collected, the rest drawn at the end.
void renderFrame(RenderSupport& support, engine::display::DisplayObject& tree) {
    // Starts a frame with an 800 × 600 projection. finishQuadBatch then draws the quads still
    // collected when the tree is done.
    support.nextFrame();
    support.setOrthographicProjection(0, 0, 800, 600);
    tree.render(support, 1.0);
    support.finishQuadBatch();
}

// Six children give four draws. a and b share an atlas (4 triangles), other is a new texture (2),
// the change to add groups two images (4), and the untextured quad ends the frame (2). Draw 2
// carries add's destination factor One, and the untextured quad the normal OneMinusSourceAlpha.
TEST_F(QuadBatchTest, TheRenderStateDrawsOncePerStateChange) {
    Ref<Texture> a = region(0, 0, 32, 32);
    Ref<Texture> b = region(32, 0, 32, 32);
    Ref<Texture> other = Texture::fromColor(16, 16);
    Ref<Sprite> tree = lang::make<Sprite>();
    const auto add = [&](const Ref<Texture>& texture, const char* blend) {
        Ref<Image> image = lang::make<Image>(texture);
        image->setBlendMode(blend);
        tree->addChild(image);
    };
    add(a, "auto");
    add(b, "auto");       // same atlas: same draw
    add(other, "auto");   // texture change
    add(other, "add");    // blend change
    add(other, "add");
    tree->addChild(lang::make<Quad>(5, 5));  // untextured

    RenderSupport support;
    renderFrame(support, *tree);
    const std::vector<RecordingDevice::Draw>& draws = gpu.device().draws;
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(support.drawCount(), 4);
    const int triangles[] = {4, 2, 4, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(draws[static_cast<std::size_t>(i)].numTriangles, triangles[i]) << i;
    EXPECT_NE(draws[0].texture, 0u);
    EXPECT_NE(draws[0].texture, draws[1].texture);
    EXPECT_EQ(draws[1].texture, draws[2].texture);
    EXPECT_EQ(draws[3].texture, 0u);
    EXPECT_EQ(draws[2].destination, host::display3D::BlendFactor::One);  // "add"
    EXPECT_EQ(draws[3].destination, host::display3D::BlendFactor::OneMinusSourceAlpha);

    // The next frame reuses the batches and programs: no new program is made.
    const int programs = gpu.device().programsCreated;
    // draws accumulates across frames, so 8 means exactly four more draws.
    renderFrame(support, *tree);
    EXPECT_EQ(draws.size(), 8u);
    EXPECT_EQ(gpu.device().programsCreated, programs);
}

// The one image past MAX_NUM_QUADS finds no room, so it starts a second batch despite identical
// state: 16383 quads give 32766 triangles, then 2 more.
TEST_F(QuadBatchTest, MoreThan16383QuadsSplitIntoTwoDraws) {
    Ref<Texture> texture = region(0, 0, 8, 8);
    Ref<Sprite> tree = lang::make<Sprite>();
    for (int i = 0; i < QuadBatch::MAX_NUM_QUADS + 1; ++i) tree->addChild(lang::make<Image>(texture));
    RenderSupport support;
    renderFrame(support, *tree);
    const std::vector<RecordingDevice::Draw>& draws = gpu.device().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].numTriangles, 2 * QuadBatch::MAX_NUM_QUADS);
    EXPECT_EQ(draws[1].numTriangles, 2);
}

// After the device is lost and restored, the program is gone and the batch re-uploads its whole
// 16-quad buffer (64 vertices) as the restore is announced, so no sync is pending. The next draw
// registers the program again without another upload.
TEST_F(QuadBatchTest, ABatchDrawsAgainAfterALostContextWithoutBeingRefilled) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    Ref<Quad> quad = lang::make<Quad>(10, 10);
    const std::string normal = "normal";
    for (int i = 0; i < 3; ++i) batch->addQuad(*quad, 1.0, nullptr, {}, nullptr, &normal);
    batch->renderCustom(Matrix());
    EXPECT_TRUE(gpu.engine->hasProgram(QuadBatch::QUAD_PROGRAM_NAME));

    gpu.loseAndRestoreDevice();
    EXPECT_FALSE(gpu.engine->hasProgram(QuadBatch::QUAD_PROGRAM_NAME));
    RecordingDevice& fresh = gpu.device();
    EXPECT_EQ(fresh.verticesUploaded, 16 * 4);  // the whole buffer, rebuilt on the announcement
    EXPECT_FALSE(batch->syncRequired());

    batch->renderCustom(Matrix());
    ASSERT_EQ(fresh.draws.size(), 1u);
    EXPECT_EQ(fresh.draws[0].numTriangles, 6);
    EXPECT_EQ(fresh.programsCreated, 1);  // registered again on the new context
    EXPECT_EQ(fresh.verticesUploaded, 16 * 4);

    // A disposed batch no longer listens.
    batch->dispose();
    gpu.loseAndRestoreDevice();
    // A disposed batch uploads nothing on the next restore.
    EXPECT_EQ(gpu.device().verticesUploaded, 0);
}

// After a frame, flattenedContents holds two batches, one for the three images of one atlas and
// one for the quad, and these are drawn in place of the children. A child added later shows only
// after the next flatten, which is when draw 1 grows from 2 to 4 triangles. unflatten disposes the
// compiled batches, leaving them empty.
TEST_F(QuadBatchTest, AFlattenedSpriteDrawsItsCompiledBatchesUntilFlattenedAgain) {
    Ref<Sprite> sprite = lang::make<Sprite>();
    Ref<Texture> texture = region(0, 0, 32, 32);
    for (int i = 0; i < 3; ++i) {
        Ref<Image> image = lang::make<Image>(texture);
        image->setX(i * 40);
        sprite->addChild(image);
    }
    sprite->addChild(lang::make<Quad>(10, 10));
    sprite->flatten();
    EXPECT_TRUE(sprite->isFlattened());
    Ref<Sprite> stage = lang::make<Sprite>();
    stage->addChild(sprite);
    Ref<Quad> after = lang::make<Quad>(5, 5);
    stage->addChild(after);

    RenderSupport support;
    renderFrame(support, *stage);
    ASSERT_NE(sprite->flattenedContents(), nullptr);
    EXPECT_EQ(sprite->flattenedContents()->size(), 2u);
    // Two compiled batches, then the quad drawn after the sprite.
    EXPECT_EQ(gpu.device().draws.size(), 3u);
    EXPECT_EQ(support.drawCount(), 3);

    // A new child shows only after the next flatten.
    sprite->addChild(lang::make<Quad>(10, 10));
    gpu.device().draws.clear();
    renderFrame(support, *stage);
    EXPECT_EQ(gpu.device().draws[1].numTriangles, 2);
    sprite->flatten();
    gpu.device().draws.clear();
    renderFrame(support, *stage);
    EXPECT_EQ(gpu.device().draws[1].numTriangles, 4);

    const Ref<QuadBatch> compiled = (*sprite->flattenedContents())[0];
    sprite->unflatten();
    EXPECT_FALSE(sprite->isFlattened());
    EXPECT_EQ(compiled->numQuads(), 0);  // disposed
    gpu.device().draws.clear();
    renderFrame(support, *stage);
    // The children are drawn again: the images, then both untextured quads in one draw.
    EXPECT_EQ(gpu.device().draws.size(), 2u);
}

}  // namespace
