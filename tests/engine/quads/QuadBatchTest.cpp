// QuadBatch: capacity and indices, state changes, alpha, program names, compiling and merging a
// subtree, batching through the render state on a recording GPU, and lost contexts; Sprite
// flattening.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../textures/GpuTestEngine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/display/BitmapData.h"
#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"

namespace km2test {
// A leaf the compiler does not know.
class Leaf : public engine::display::DisplayObject {
public:
    // Draws nothing; it exists only as a Sprite child that compile rejects, and the expected error
    // text below names this class with its namespace, so renaming or moving it changes that test.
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
using km2test::GpuTestEngine;
using km2test::RecordingDevice;
using lang::Ref;

// Returns the message of a lang::Error thrown by f, or a fixed marker when f returns normally, so
// a test can check both that something was thrown and what it said with one string comparison;
// other exception types are not caught.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const lang::Error& e) {
        return e.message();
    }
    return "(nothing thrown)";
}

class QuadBatchTest : public testing::Test {
protected:
    // Makes RenderSupport build QuadBatch objects for its batching; TearDown clears the factory
    // and empties the Image and SubTexture pools so no state carries into the next test.
    void SetUp() override { QuadBatch::installAsRenderBatch(); }
    void TearDown() override {
        RenderSupport::setQuadBatchFactory(nullptr);
        Image::resetPool();
        engine::textures::SubTexture::resetPool();
    }

    // Each region is a sub-texture of the one atlas, so regions share a GPU base; the tests rely
    // on that to show that two regions need no state change.
    Ref<Texture> region(double x, double y, double w, double h) {
        const Rectangle r(x, y, w, h);
        return Texture::fromTexture(atlas, &r);
    }

    // Declared before atlas, so the recording engine is constructed first and destroyed last;
    // atlas is created while the test engine already exists.
    GpuTestEngine gpu;
    Ref<Texture> atlas = Texture::fromColor(64, 64, 0xFFFF0000);
};

// A fresh batch has no capacity, is tinted and premultiplied by default, and neither render nor
// renderCustom issues a draw when it holds no quads.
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

// The first quad allocates 16 slots, and each quad that no longer fits doubles the capacity. The
// last step is clipped at MAX_NUM_QUADS: doubling 8192 would give 16384, but capacity stops at
// 16383.
TEST_F(QuadBatchTest, CapacityGrowsGeometricallyUpToTheLimit) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    Ref<Quad> quad = lang::make<Quad>(4, 4);
    // Only the quad counts at which capacity changed are kept, so the comparison below lists the
    // growth steps rather than every add.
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
    // A full batch throws on the next add and keeps its count unchanged.
    EXPECT_EQ(errorText([&] { batch->addQuad(*quad); }), "Exceeded maximum number of quads!");
    EXPECT_EQ(batch->numQuads(), QuadBatch::MAX_NUM_QUADS);
}

TEST_F(QuadBatchTest, CapacitySetterLimitsCutsAndWritesIndices) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    batch->setCapacity(2);
    // Each quad i uses vertices 4i..4i+3 as two triangles, (4i, 4i+1, 4i+2) and (4i+1, 4i+3,
    // 4i+2). Quad 1 therefore gives 4, 5, 6, 5, 7, 6.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    EXPECT_EQ(batch->indexData(), indices);

    EXPECT_EQ(errorText([&] { batch->setCapacity(0); }), "Capacity must be > 0");
    // A request above the limit is clamped rather than rejected. Entry 6 * 16382 + 5 is the last
    // index of the last quad, which by the pattern above is 4 * 16382 + 2.
    batch->setCapacity(20000);
    EXPECT_EQ(batch->capacity(), QuadBatch::MAX_NUM_QUADS);
    EXPECT_EQ(batch->indexData()[6 * 16382 + 5], 4u * 16382 + 2);

    Ref<Quad> quad = lang::make<Quad>(4, 4);
    for (int i = 0; i < 5; ++i) batch->addQuad(*quad);
    // Shrinking below the current count drops the extra quads: 5 become 3, with 3 * 6 = 18
    // indices.
    batch->setCapacity(3);
    EXPECT_EQ(batch->numQuads(), 3);
    EXPECT_EQ(batch->indexData().size(), 18u);
}

// isStateChange answers whether a quad with these settings must start a new batch. Here alpha
// never decides, and an empty batch accepts anything.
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
    // An untextured quad goes in with an empty smoothing value; the nullptr after it is left at
    // its default in every call here.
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
        // A null smoothing entry becomes the default lang::String, the same empty value the
        // untextured batches were filled with.
        const lang::String smoothing = c.smoothing ? lang::String(c.smoothing) : lang::String();
        EXPECT_EQ(c.batch->isStateChange(c.alpha, c.texture, smoothing, c.blend), c.change) << c.name;
    }

    // No room: a change even for an identical quad.
    Ref<QuadBatch> full = lang::make<QuadBatch>();
    // Filling to the limit makes even an identical quad a state change, because there is no room
    // left.
    for (int i = 0; i < QuadBatch::MAX_NUM_QUADS; ++i) full->addQuad(*plain, 1.0, nullptr, {}, nullptr, &normal);
    EXPECT_TRUE(full->isStateChange(1.0, nullptr, {}, normal));
    // The last argument is the number of quads to be added. untextured holds 1, so 1 + 16382 =
    // 16383 still fits, while 1 + 16383 would exceed the limit.
    EXPECT_FALSE(untextured->isStateChange(1.0, nullptr, {}, normal, QuadBatch::MAX_NUM_QUADS - 1));
    EXPECT_TRUE(untextured->isStateChange(1.0, nullptr, {}, normal, QuadBatch::MAX_NUM_QUADS));
}

// The quad's own alpha and the parent alpha passed to addQuad multiply, 0.5 * 0.5 = 0.25, into
// every vertex. The batch takes its premultiplied flag from the quad. With premultiplication, the
// white quad's stored red is scaled to 0.25; without it, red stays 1.0.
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

// The name is built from the tinted, mipmap, repeat, format and smoothing settings, so equal
// settings always select the same program.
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
    // The single-argument form returns a reference to one stored string, so repeated calls yield
    // the same object.
    EXPECT_EQ(&QuadBatch::getImageProgramName(true), &QuadBatch::getImageProgramName(true));
}

// compile walks the children in order and opens a new batch at each state change. The untextured
// quad between the two images therefore splits them into three batches, even though both images
// come from one atlas.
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

    // optimize merges compatible batches regardless of their order, so both images end up in the
    // first batch and the untextured quad stays alone.
    QuadBatch::optimize(batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->numQuads(), 2);  // both images first, then the quad
    EXPECT_EQ(batches[1]->texture(), nullptr);
    Rectangle bounds;
    // Quad 1 is the last image. Its vertices already carry its x of 100, so merging moved no
    // geometry.
    batches[0]->getQuadBounds(1, nullptr, bounds);
    EXPECT_EQ(bounds.x, 100);  // the merged quad keeps its place in the sprite

    // Adjacent images of one atlas share a batch already; a second compile reuses the vector
    // and disposes the batches it no longer needs.
    sprite->removeChild(middle.get());
    // With the middle quad gone the images are adjacent and compatible, and the reused vector
    // shrinks from 2 to 1.
    QuadBatch::compile(sprite.get(), batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->numQuads(), 2);
}

// inner's alpha 0.5 times a's 0.5 gives 0.25, while b gets 1.0 * 0.5 = 0.5. b's own "multiply"
// overrides the inherited "add" and opens a second batch. hidden is skipped; otherwise it would
// inherit "add" after b and make a third batch.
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
    // The container's x of 10 is baked into the vertex positions of its children.
    EXPECT_EQ(bounds.x, 10);

    Ref<Sprite> withLeaf = lang::make<Sprite>();
    withLeaf->addChild(lang::make<km2test::Leaf>());
    EXPECT_EQ(errorText([&] { QuadBatch::compile(withLeaf.get(), batches); }),
              "Unsupported display object: km2test::Leaf");
}

// Renders the tree as one frame of the engine would: batches collected, the rest drawn at the end.
void renderFrame(RenderSupport& support, engine::display::DisplayObject& tree) {
    // finishQuadBatch draws the batch still open at the end of the tree; without it the last state
    // group would never reach the device.
    support.nextFrame();
    support.setOrthographicProjection(0, 0, 800, 600);
    tree.render(support, 1.0);
    support.finishQuadBatch();
}

// The six children form four groups. The two atlas regions share a draw (2 quads, 4 triangles).
// "other" with "auto" forms the second, the two "add" images the third (4 triangles), and the
// untextured quad, with texture id 0, the last.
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
    EXPECT_EQ(draws[0].texture, draws[0].texture);
    EXPECT_NE(draws[0].texture, draws[1].texture);
    EXPECT_EQ(draws[3].texture, 0u);
    // "add" uses One as destination factor, while the quad with the default blend mode gets
    // OneMinusSourceAlpha.
    EXPECT_EQ(draws[2].destination, host::display3D::BlendFactor::One);  // "add"
    EXPECT_EQ(draws[3].destination, host::display3D::BlendFactor::OneMinusSourceAlpha);

    // The next frame reuses the batches and programs: no new program is made.
    const int programs = gpu.device().programsCreated;
    renderFrame(support, *tree);
    EXPECT_EQ(draws.size(), 8u);
    EXPECT_EQ(gpu.device().programsCreated, programs);
}

// All images share one texture, so only the room rule splits them: the first draw holds 16383
// quads (32766 triangles), and the one extra quad goes to a second draw.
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

TEST_F(QuadBatchTest, ABatchDrawsAgainAfterALostContextWithoutBeingRefilled) {
    Ref<QuadBatch> batch = lang::make<QuadBatch>();
    Ref<Quad> quad = lang::make<Quad>(10, 10);
    const std::string normal = "normal";
    // Three quads give the batch its first growth step, a capacity of 16.
    for (int i = 0; i < 3; ++i) batch->addQuad(*quad, 1.0, nullptr, {}, nullptr, &normal);
    batch->renderCustom(Matrix());
    EXPECT_TRUE(gpu.engine->hasProgram(QuadBatch::QUAD_PROGRAM_NAME));

    // Losing the context drops the registered program. On restore the batch uploads its whole
    // capacity, 16 quads * 4 = 64 vertices, from the data it still holds, and is left needing no
    // sync.
    gpu.loseAndRestoreDevice();
    EXPECT_FALSE(gpu.engine->hasProgram(QuadBatch::QUAD_PROGRAM_NAME));
    RecordingDevice& fresh = gpu.device();
    EXPECT_EQ(fresh.verticesUploaded, 16 * 4);  // the whole buffer, rebuilt on the announcement
    EXPECT_FALSE(batch->syncRequired());

    // Drawing on the new context registers the program once and uploads nothing further; the count
    // stays at 64, and 3 quads give 6 triangles.
    batch->renderCustom(Matrix());
    ASSERT_EQ(fresh.draws.size(), 1u);
    EXPECT_EQ(fresh.draws[0].numTriangles, 6);
    EXPECT_EQ(fresh.programsCreated, 1);  // registered again on the new context
    EXPECT_EQ(fresh.verticesUploaded, 16 * 4);

    // A disposed batch no longer listens.
    batch->dispose();
    gpu.loseAndRestoreDevice();
    EXPECT_EQ(gpu.device().verticesUploaded, 0);
}

// The three images of one region form one compiled batch and the quad a second. The untextured
// quad after the sprite still gets its own draw rather than joining the sprite's untextured batch,
// which gives three draws.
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
    // The added quad is ignored until the next flatten, so the sprite's second draw still has 1
    // quad (2 triangles); after flattening again it has 2 quads (4 triangles).
    EXPECT_EQ(gpu.device().draws[1].numTriangles, 2);
    sprite->flatten();
    gpu.device().draws.clear();
    renderFrame(support, *stage);
    EXPECT_EQ(gpu.device().draws[1].numTriangles, 4);

    // Holding a Ref keeps the first compiled batch inspectable after unflatten releases it; a
    // count of 0 shows it was disposed.
    const Ref<QuadBatch> compiled = (*sprite->flattenedContents())[0];
    sprite->unflatten();
    EXPECT_FALSE(sprite->isFlattened());
    EXPECT_EQ(compiled->numQuads(), 0);  // disposed
    gpu.device().draws.clear();
    // Unflattened children go through the render state again, so `after` joins the sprite's
    // untextured quads in one draw instead of drawing on its own.
    renderFrame(support, *stage);
    // The children are drawn again: the images, then both untextured quads in one draw.
    EXPECT_EQ(gpu.device().draws.size(), 2u);
}

}  // namespace
