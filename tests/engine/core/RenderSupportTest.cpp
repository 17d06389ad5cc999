// RenderSupport: projection and matrix stack, clip rectangles into scissor rectangles for the
// back buffer and for render targets, blend modes, the batch pool with its draw count and
// trimming, shader assembly, texture sampling flags, and the calls that need a context.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/Texture.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/TextureBase.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingDevice.h"

namespace {

using engine::core::RenderSupport;
using engine::display::Quad;
using engine::display::QuadBatch;
using engine::textures::Texture;
using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;
using km2test::HeadlessEngine;
using km2test::RecordingDevice;
using lang::Ref;

// Drives RenderSupport through a headless engine whose recording device keeps each scissor, draw
// and clear, and whose context can log calls by name, so each test compares those records with
// numbers worked out from the default 400 x 300 stage projection on an 800 x 600 back buffer.
// Tests that touch the GPU call withEngine and then build their RenderSupport; the tests that skip
// it check the matrix arithmetic alone or the errors raised with no context. Quad batches are
// built with incoming and fed to batchQuadBatch, and the results are read back through
// quadBatchAt, drawCount and the device's draw list.
class RenderSupportTest : public testing::Test {
protected:
    // An engine for the test (drawing a batch needs its context).
    HeadlessEngine& withEngine() {
        // Replaces any earlier harness; the fixture owns the engine until teardown, so the
        // reference handed back stays valid for the whole test.
        harness = std::make_unique<HeadlessEngine>();
        return *harness;
    }

    // A batch of `n` 10 x 10 quads with this state, to be merged into the render state's pool.
    static Ref<QuadBatch> incoming(Texture* texture = nullptr, const char* smoothing = nullptr, std::int32_t n = 1) {
        Ref<QuadBatch> batch = lang::make<QuadBatch>();
        Ref<Quad> quad = lang::make<Quad>(10, 10);
        // A null smoothing becomes a default-constructed lang::String rather than an empty name;
        // each of the n quads is the same 10 x 10 quad added at alpha 1.
        const lang::String smooth = smoothing ? lang::String(smoothing) : lang::String();
        for (std::int32_t i = 0; i < n; ++i) batch->addQuad(*quad, 1.0, texture, smooth);
        return batch;
    }

    // Needs at least one recorded scissor, so each use follows a clip or render-target change.
    static RecordingDevice::Scissor lastScissor(const HeadlessEngine& gpu) { return gpu.device().scissors.back(); }

    std::unique_ptr<HeadlessEngine> harness;
};

// Applies m to the point (x, y), translation included.
Point map(const Matrix& m, double x, double y) { return m.transformPoint(Point(x, y)); }

TEST_F(RenderSupportTest, ProjectionMapsTheStageToClipSpace) {
    RenderSupport support;
    // With no projection set the stage is 400 x 300: (0, 0) lands on clip (-1, 1) and (400, 300)
    // on (1, -1), so y is flipped.
    EXPECT_TRUE(map(support.projectionMatrix(), 0, 0).equals(Point(-1, 1)));
    EXPECT_TRUE(map(support.projectionMatrix(), 400, 300).equals(Point(1, -1)));
    // A projection at (100, 50), 200 wide and 100 tall, moves the top-left corner to (100, 50) and
    // the bottom-right to (300, 150).
    support.setOrthographicProjection(100, 50, 200, 100);
    EXPECT_TRUE(map(support.projectionMatrix(), 100, 50).equals(Point(-1, 1)));
    EXPECT_TRUE(map(support.projectionMatrix(), 300, 150).equals(Point(1, -1)));
    EXPECT_EQ(support.numQuadBatches(), 1);  // the pool starts with one batch
}

TEST_F(RenderSupportTest, MatrixStackAndModelViewOperations) {
    RenderSupport support;
    support.translateMatrix(10, 20);
    support.pushMatrix();
    // Scaling applies in local space, before the earlier translation: (1, 1) scales to (2, 3),
    // then moves to (12, 23).
    support.scaleMatrix(2, 3);
    EXPECT_TRUE(map(support.modelViewMatrix(), 1, 1).equals(Point(12, 23)));
    support.pushMatrix();
    // The prepended translation also acts first: (0, 0) goes to (5, 5), scales to (10, 15), then
    // moves to (20, 35).
    support.prependMatrix(Matrix(1, 0, 0, 1, 5, 5));
    EXPECT_TRUE(map(support.modelViewMatrix(), 0, 0).equals(Point(20, 35)));
    // A zero rotation leaves the matrix unchanged.
    support.rotateMatrix(0.0);
    EXPECT_TRUE(map(support.modelViewMatrix(), 0, 0).equals(Point(20, 35)));
    // Each pop restores the matrix saved by the matching push: first translate-and-scale, then the
    // bare translation, where (1, 1) goes to (11, 21).
    support.popMatrix();
    EXPECT_TRUE(map(support.modelViewMatrix(), 1, 1).equals(Point(12, 23)));
    support.popMatrix();
    EXPECT_TRUE(map(support.modelViewMatrix(), 1, 1).equals(Point(11, 21)));
    // A third pop has nothing saved and throws RangeError.
    EXPECT_THROW(support.popMatrix(), lang::RangeError);

    // Stack entries are reused; resetMatrix forgets them.
    support.pushMatrix();
    support.pushMatrix();
    // matrixStackSize counts saved entries; resetMatrix empties the stack and sets the model view
    // to identity, so (3, 4) stays put.
    EXPECT_EQ(support.matrixStackSize(), 2);
    support.resetMatrix();
    EXPECT_EQ(support.matrixStackSize(), 0);
    EXPECT_TRUE(map(support.modelViewMatrix(), 3, 4).equals(Point(3, 4)));

    // Rotation with FastMath's sine and cosine: a quarter turn maps (1, 0) to about (0, 1).
    support.rotateMatrix(1.5707963267948966);
    const Point turned = map(support.modelViewMatrix(), 1, 0);
    EXPECT_NEAR(turned.x, 0, 1e-3);
    EXPECT_NEAR(turned.y, 1, 1e-3);
}

TEST_F(RenderSupportTest, MvpAppliesTheModelViewFirstAndIsOneObject) {
    RenderSupport support;
    // The model view moves (0, 0) to the stage centre (200, 150), which the projection maps to
    // clip (0, 0); (200, 150) moves to (400, 300), the bottom-right corner at (1, -1).
    support.translateMatrix(200, 150);
    const Matrix& mvp = support.mvpMatrix();
    EXPECT_TRUE(map(mvp, 0, 0).equals(Point(0, 0)));
    EXPECT_TRUE(map(mvp, 200, 150).equals(Point(1, -1)));
    // Each call returns a reference to the same stored matrix.
    EXPECT_EQ(&mvp, &support.mvpMatrix());
    const host::geom::Matrix3D& m3 = support.mvpMatrix3D();
    // The 3D form holds the 2D matrix in a 16-element array: a at index 0, d at 5, tx and ty at 12
    // and 13, and 1 for z at 10.
    EXPECT_EQ(m3.rawData[0], mvp.a);
    EXPECT_EQ(m3.rawData[5], mvp.d);
    EXPECT_EQ(m3.rawData[12], mvp.tx);
    EXPECT_EQ(m3.rawData[13], mvp.ty);
    EXPECT_EQ(m3.rawData[10], 1.0);
}

TEST_F(RenderSupportTest, ClipRectanglesBecomeScissorsOfTheBackBuffer) {
    HeadlessEngine& gpu = withEngine();
    RenderSupport support;  // projection 400 x 300 onto an 800 x 600 back buffer
    struct Row {
        Rectangle clip;
        int x, y, w, h;
    };
    // Each row pairs a clip in stage points with the scissor expected in back-buffer pixels; the
    // factor is 2 because 400 x 300 points fill 800 x 600 pixels, so (100, 75, 50, 75) becomes
    // (200, 150, 100, 150).
    const Row rows[] = {
        {{0, 0, 200, 150}, 0, 0, 400, 300},
        {{-100, -100, 1000, 1000}, 0, 0, 800, 600},  // cut to the buffer
        {{500, 400, 10, 10}, 0, 0, 1, 1},            // outside: the top-left pixel only
        {{10.25, 20, 0.1, 5}, 0, 0, 1, 1},           // below one pixel wide
        {{100, 75, 50, 75}, 200, 150, 100, 150},
    };
    // Each clip is pushed and popped on its own, so the stack is empty at every push and each pop
    // switches the scissor off again.
    for (const Row& row : rows) {
        support.pushClipRect(row.clip);
        // A clip that leaves no area, or is narrower than a pixel (0.1 points is 0.2 pixels),
        // still yields a 1 x 1 scissor at the origin.
        const RecordingDevice::Scissor s = lastScissor(gpu);
        EXPECT_TRUE(s.enabled);
        EXPECT_EQ(s.x, row.x) << row.clip.toString();
        EXPECT_EQ(s.y, row.y) << row.clip.toString();
        EXPECT_EQ(s.width, row.w) << row.clip.toString();
        EXPECT_EQ(s.height, row.h) << row.clip.toString();
        support.popClipRect();
        EXPECT_FALSE(lastScissor(gpu).enabled);
    }
}

TEST_F(RenderSupportTest, NestedClipsIntersectAndPopRestoresTheOuterScissor) {
    HeadlessEngine& gpu = withEngine();
    RenderSupport support;
    // pushClipRect returns the stored rectangle, already met with the clip below it; the outer one
    // has nothing to meet.
    Rectangle& outer = support.pushClipRect(Rectangle(0, 0, 200, 150));
    EXPECT_TRUE(outer.equals(Rectangle(0, 0, 200, 150)));
    // (100, 75, 200, 200) met with (0, 0, 200, 150) leaves (100, 75, 100, 75), which doubles to
    // the scissor (200, 150, 200, 150).
    const Rectangle inner = support.pushClipRect(Rectangle(100, 75, 200, 200));
    EXPECT_TRUE(inner.equals(Rectangle(100, 75, 100, 75)));
    EXPECT_EQ(lastScissor(gpu).x, 200);
    EXPECT_EQ(lastScissor(gpu).y, 150);
    EXPECT_EQ(lastScissor(gpu).width, 200);
    EXPECT_EQ(lastScissor(gpu).height, 150);
    // A clip wholly outside the current one intersects to an empty rectangle.
    EXPECT_TRUE(support.pushClipRect(Rectangle(300, 0, 10, 10)).isEmpty());
    support.popClipRect();
    support.popClipRect();
    // Two pops bring back the outer scissor: 200 x 150 points as 400 x 300 pixels.
    EXPECT_EQ(lastScissor(gpu).width, 400);
    EXPECT_EQ(lastScissor(gpu).height, 300);
    support.popClipRect();
    EXPECT_FALSE(lastScissor(gpu).enabled);
    // Counts the scissor calls so far, to show that the extra pop makes none.
    const std::size_t calls = gpu.device().scissors.size();
    support.popClipRect();  // an empty stack: nothing happens
    EXPECT_EQ(gpu.device().scissors.size(), calls);
    EXPECT_EQ(support.clipRectStackSize(), 0);
}

TEST_F(RenderSupportTest, ARenderTargetSizesTheScissorAndReceivesTheDrawing) {
    HeadlessEngine& gpu = withEngine();
    // Turns on the context's call log so the render-to-texture call can be read back by name.
    gpu.context().setCallLogEnabled(true);
    RenderSupport support;
    // 200 x 100 points at scale 2: a 400 x 200 pixel rectangle texture.
    Ref<Texture> target = Texture::empty(200, 100, true, false, true, 2);
    support.pushClipRect(Rectangle(0, 0, 200, 150));  // back buffer: (0, 0, 400, 300)
    EXPECT_EQ(lastScissor(gpu).width, 400);

    support.setRenderTarget(target.get());
    EXPECT_EQ(support.renderTarget(), target.get());
    // Recomputed for the target: half of 400 x 300 stage points on 400 x 200 pixels.
    EXPECT_EQ(lastScissor(gpu).width, 200);
    EXPECT_EQ(lastScissor(gpu).height, 100);
    // The logged call names the target by its base texture's logName.
    EXPECT_EQ(gpu.context().callLog().back(), "setRenderToTexture(" + target->base()->logName() + ", false, 0, 0, 0)");

    // The projection now spans the target's 200 x 100 points, a factor of 2 onto 400 x 200 pixels;
    // the clip's 400 x 300 pixels are cut to the target, giving 400 x 200.
    support.setOrthographicProjection(0, 0, 200, 100);
    EXPECT_EQ(lastScissor(gpu).width, 400);
    EXPECT_EQ(lastScissor(gpu).height, 200);

    // Back on the back buffer, the same 200 x 100 projection stretches by 4 across and 6 down onto
    // 800 x 600, so the clip becomes 800 x 900 and is cut to 800 x 600.
    support.setRenderTarget(nullptr);
    EXPECT_EQ(support.renderTarget(), nullptr);
    EXPECT_EQ(gpu.context().callLog().back(), "setRenderToBackBuffer()");
    EXPECT_EQ(lastScissor(gpu).width, 800);
    EXPECT_EQ(lastScissor(gpu).height, 600);
    target->dispose();
}

TEST_F(RenderSupportTest, BlendModesReachTheContext) {
    HeadlessEngine& gpu = withEngine();
    gpu.context().setCallLogEnabled(true);
    RenderSupport support;
    // A new support starts in "normal".
    EXPECT_EQ(support.blendMode(), "normal");
    // "auto" is not stored: the mode stays whatever was set before, "normal" here and "add" after
    // the next call.
    support.setBlendMode("auto");
    EXPECT_EQ(support.blendMode(), "normal");
    support.setBlendMode("add");
    support.setBlendMode("auto");
    EXPECT_EQ(support.blendMode(), "add");
    // The flag picks the premultiplied or straight table for the current mode: "add" sends one,
    // one premultiplied and sourceAlpha, destinationAlpha straight.
    support.applyBlendMode(true);
    EXPECT_EQ(gpu.context().callLog().back(), "setBlendFactors(one, one)");
    support.applyBlendMode(false);
    EXPECT_EQ(gpu.context().callLog().back(), "setBlendFactors(sourceAlpha, destinationAlpha)");
    // The default factors are "normal"'s pair, here from the premultiplied table.
    RenderSupport::setDefaultBlendFactors(true);
    EXPECT_EQ(gpu.context().callLog().back(), "setBlendFactors(one, oneMinusSourceAlpha)");

    support.setBlendMode("sparkle");  // stored unchecked, refused when applied
    EXPECT_EQ(support.blendMode(), "sparkle");
    EXPECT_THROW(support.applyBlendMode(true), lang::ArgumentError);
}

TEST_F(RenderSupportTest, BatchesDrawOncePerStateRun) {
    HeadlessEngine& gpu = withEngine();
    RenderSupport support;
    // a and b are views onto one 64 x 64 atlas, while other has a base of its own, so only a
    // switch to other ends a run by texture.
    Ref<Texture> atlas = Texture::empty(64, 64, true, false);
    Ref<Texture> a = Texture::fromTexture(atlas, nullptr);
    Ref<Texture> b = Texture::fromTexture(atlas, nullptr);  // same GPU texture as a
    Ref<Texture> other = Texture::empty(32, 32, true, false);
    // Only draws recorded from here on belong to this test.
    const std::size_t drawsBefore = gpu.device().draws.size();

    support.finishQuadBatch();  // empty: nothing drawn or counted
    EXPECT_EQ(support.drawCount(), 0);
    EXPECT_EQ(support.currentQuadBatchID(), 0);

    // The translation (5, 6) is applied to the quads' vertices as they join the pool's batch.
    support.translateMatrix(5, 6);
    support.batchQuadBatch(*incoming(a.get(), "bilinear"), 0.5);
    support.batchQuadBatch(*incoming(b.get(), "bilinear"), 1.0);  // joins: same base, smoothing, mode
    // Batch 0 of the pool is the one collecting quads at this point.
    QuadBatch& first = *support.quadBatchAt(0);
    EXPECT_EQ(first.numQuads(), 2);
    EXPECT_DOUBLE_EQ(first.getQuadAlpha(0), 0.5);  // each joins at its own parent alpha
    EXPECT_DOUBLE_EQ(first.getQuadAlpha(1), 1.0);
    Rectangle bounds;
    first.getQuadBounds(1, nullptr, bounds);
    EXPECT_TRUE(bounds.equals(Rectangle(5, 6, 10, 10)));  // moved by the model-view matrix
    // The texture change flushes the run of two quads as one draw of 4 triangles, two per quad,
    // and empties the batch for reuse.
    support.batchQuadBatch(*incoming(other.get(), "bilinear"), 1.0);  // another texture: the first run is drawn
    EXPECT_EQ(support.drawCount(), 1);
    ASSERT_EQ(gpu.device().draws.size(), drawsBefore + 1);
    EXPECT_EQ(gpu.device().draws.back().numTriangles, 4);
    EXPECT_EQ(first.numQuads(), 0);  // reset after drawing
    // Smoothing and blend mode each end a run too: bilinear, none, then none under "add" make
    // three more draws, the last flushed by finishQuadBatch, for 4 in all.
    support.batchQuadBatch(*incoming(other.get(), "none"), 1.0);  // other smoothing
    support.setBlendMode("add");
    support.batchQuadBatch(*incoming(other.get(), "none"), 1.0);  // other blend mode
    support.finishQuadBatch();
    EXPECT_EQ(support.drawCount(), 4);
    EXPECT_EQ(gpu.device().draws.size(), drawsBefore + 4);
    // Each flush moves on to the next pooled batch, so after 4 draws the current ID is 4 and the
    // pool holds 5 batches.
    EXPECT_EQ(support.currentQuadBatchID(), 4);
    EXPECT_EQ(support.numQuadBatches(), 5);

    // Drawn with the projection alone (vertices are in stage coordinates) at alpha 1, in the blend
    // mode the batch was filled under: vc0 is the alpha, vc1 and vc2 the matrix's rows.
    const RecordingDevice::Draw& added = gpu.device().draws.back();
    // Index 3 is vc0's last component, the alpha; indices 4 and 7 are vc1's x scale 2/400 and
    // offset -1, and 9 and 11 are vc2's y scale -2/300 and offset 1: the default projection with
    // no model view.
    EXPECT_FLOAT_EQ(added.vertexConstants[3], 1.0f);
    EXPECT_FLOAT_EQ(added.vertexConstants[4], 2.0f / 400);
    EXPECT_FLOAT_EQ(added.vertexConstants[7], -1.0f);
    EXPECT_FLOAT_EQ(added.vertexConstants[9], -2.0f / 300);
    EXPECT_FLOAT_EQ(added.vertexConstants[11], 1.0f);
    // The last draw was filled under "add" (premultiplied one, one); the first used "normal"'s
    // destination factor.
    EXPECT_EQ(added.source, host::display3D::BlendFactor::One);
    EXPECT_EQ(added.destination, host::display3D::BlendFactor::One);
    EXPECT_EQ(gpu.device().draws[drawsBefore].destination, host::display3D::BlendFactor::OneMinusSourceAlpha);

    // raiseDrawCount adds without drawing: 4 + 3 = 7.
    support.raiseDrawCount(3);
    EXPECT_EQ(support.drawCount(), 7);
    // nextFrame zeroes the draw count and batch ID and returns the blend mode to "normal".
    support.nextFrame();
    EXPECT_EQ(support.drawCount(), 0);
    EXPECT_EQ(support.currentQuadBatchID(), 0);
    EXPECT_EQ(support.blendMode(), "normal");
    EXPECT_EQ(support.numQuadBatches(), 5);  // kept for the next frame
    support.dispose();
    other->dispose();
    atlas->dispose();
}

TEST_F(RenderSupportTest, AClipChangeDrawsTheQuadsCollectedBeforeIt) {
    HeadlessEngine& gpu = withEngine();
    RenderSupport support;
    // One quad waits in the pool, not yet drawn, before the clip arrives.
    support.batchQuadBatch(*incoming(), 1.0);
    const std::size_t drawsBefore = gpu.device().draws.size();
    // Pushing the clip first draws the waiting quad under the old scissor, then sets a 20-pixel
    // scissor for the 10-point clip.
    support.pushClipRect(Rectangle(0, 0, 10, 10));
    EXPECT_EQ(support.drawCount(), 1);
    EXPECT_EQ(gpu.device().draws.size(), drawsBefore + 1);
    EXPECT_EQ(gpu.device().scissors.back().width, 20);
    support.dispose();
}

TEST_F(RenderSupportTest, ThePoolIsTrimmedOnlyWhenLargeAndLessThanHalfUsed) {
    withEngine();
    RenderSupport support;
    std::vector<Ref<QuadBatch>> pool;  // the batches as they were after each frame
    // frame(n) fills and flushes n batches, ends the frame, and snapshots the pool so batch
    // identities can be compared across frames.
    auto frame = [&](int draws) {
        for (int i = 0; i < draws; ++i) {
            support.batchQuadBatch(*incoming(), 1.0);
            support.finishQuadBatch();
        }
        support.nextFrame();
        pool.clear();
        for (int i = 0; i < support.numQuadBatches(); ++i) pool.push_back(Ref<QuadBatch>(support.quadBatchAt(i)));
    };
    // 19 flushes move to batch 19, so 20 batches exist.
    frame(19);
    EXPECT_EQ(support.numQuadBatches(), 20);
    frame(11);  // 12 used of 20: kept
    EXPECT_EQ(support.numQuadBatches(), 20);
    const std::vector<Ref<QuadBatch>> before = pool;
    frame(4);  // 5 used of 20: the rest goes, the first five stay
    EXPECT_EQ(support.numQuadBatches(), 5);
    // Trimming drops batches from the end; the five survivors are the same objects as before.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(pool[i].get(), before[i].get());

    frame(14);
    EXPECT_EQ(support.numQuadBatches(), 15);
    // 15 batches do not count as large, so even a frame with no draws leaves them all.
    frame(0);  // 15 batches are never trimmed
    EXPECT_EQ(support.numQuadBatches(), 15);
    support.dispose();
}

TEST_F(RenderSupportTest, DisposeReleasesBatchesTargetAndStacks) {
    HeadlessEngine& gpu = withEngine();
    RenderSupport support;
    support.batchQuadBatch(*incoming(), 1.0);
    support.finishQuadBatch();  // the first batch now has GPU buffers
    Ref<QuadBatch> first(support.quadBatchAt(0));
    Ref<Texture> target = Texture::empty(16, 16, true, false, true);
    support.setRenderTarget(target.get());
    support.pushMatrix();
    support.pushClipRect(Rectangle(0, 0, 1, 1));
    support.setBlendMode("add");
    // The log starts only now, so any dispose it records comes from support.dispose.
    gpu.context().setCallLogEnabled(true);
    support.dispose();
    EXPECT_EQ(first->capacity(), 0);  // its quads and buffers are gone
    bool buffersDisposed = false;
    // Matches any call containing ".dispose()" rather than one particular buffer's name.
    for (const std::string& call : gpu.context().callLog()) buffersDisposed |= call.find(".dispose()") != std::string::npos;
    EXPECT_TRUE(buffersDisposed);
    // dispose also drops the render target and both stacks and resets the blend mode to "normal".
    EXPECT_EQ(support.renderTarget(), nullptr);
    EXPECT_EQ(support.matrixStackSize(), 0);
    EXPECT_EQ(support.clipRectStackSize(), 0);
    EXPECT_EQ(support.blendMode(), "normal");
    target->dispose();
}

TEST_F(RenderSupportTest, ClearUsesTheColourChannelsAndAlpha) {
    HeadlessEngine& gpu = withEngine();
    // 0x336699 splits into red 0x33, green 0x66 and blue 0x99, each divided by 255; the alpha
    // passes through unchanged.
    RenderSupport::clear(0x336699, 0.5);
    const RecordingDevice::Clear c = gpu.device().clears.back();
    EXPECT_FLOAT_EQ(c.red, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.green, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(c.blue, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(c.alpha, 0.5f);
}

TEST_F(RenderSupportTest, WithoutAContextTheScissorIsLeftAloneAndGpuCallsFail) {
    // No withEngine call, so there is no engine context here.
    RenderSupport support;
    support.pushClipRect(Rectangle(0, 0, 10, 10));  // no context: nothing to set
    support.popClipRect();
    // Calls that must reach the GPU throw TypeError here, while assembleAgal throws the engine's
    // MissingContextError with a fixed message.
    EXPECT_THROW(support.setRenderTarget(nullptr), lang::TypeError);
    EXPECT_THROW(RenderSupport::clear(), lang::TypeError);
    EXPECT_THROW(support.applyBlendMode(true), lang::TypeError);
    try {
        RenderSupport::assembleAgal("mov op, va0\n", "mov oc, v0\n");
        ADD_FAILURE() << "assembled without a context";
    } catch (const engine::errors::MissingContextError& e) {
        EXPECT_EQ(e.message(), "Engine context is missing");
    }
}

TEST_F(RenderSupportTest, AssembleAgalUploadsIntoANewOrAGivenProgram) {
    HeadlessEngine& gpu = withEngine();
    const char* vertex = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
    const char* fragment = "mov oc, v0       \n";
    // With no program given, a new one is created, uploaded and returned.
    Ref<host::display3D::Program3D> program = RenderSupport::assembleAgal(vertex, fragment);
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->isUploaded());

    Ref<host::display3D::Program3D> given = gpu.context().createProgram();
    // A given program is uploaded and handed back as the same object.
    EXPECT_EQ(RenderSupport::assembleAgal(vertex, fragment, given), given);
    EXPECT_TRUE(given->isUploaded());

    // Faulty text is not looked at: the upload of its empty byte code fails.
    EXPECT_THROW(RenderSupport::assembleAgal("xyz op, va9\n", fragment), lang::Error);
}

TEST_F(RenderSupportTest, TextureLookupFlags) {
    struct Row {
        const char* format;
        bool mipMapping;
        bool repeat;
        const char* smoothing;
        const char* flags;
    };
    // Each row gives format, mip-mapping, repeat and smoothing with the flags expected:
    // "compressed" adds dxt1 and "compressedAlpha" dxt5; "none" samples nearest and any other name
    // linear; without mip-mapping it is mipnone, with it mipnearest for "none" and "bilinear" and
    // miplinear for "trilinear" or an unknown name.
    const Row rows[] = {
        {"bgra", true, false, "trilinear", "<2d,clamp,linear,miplinear>"},
        {"bgra", false, false, "none", "<2d,clamp,nearest,mipnone>"},
        {"compressed", true, true, "bilinear", "<2d,repeat,dxt1,linear,mipnearest>"},
        {"compressedAlpha", false, true, "none", "<2d,repeat,dxt5,nearest,mipnone>"},
        {"bgra", true, false, "none", "<2d,clamp,nearest,mipnearest>"},
        {"bgra", false, false, "trilinear", "<2d,clamp,linear,mipnone>"},
        {"bgra", true, false, "anything", "<2d,clamp,linear,miplinear>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RenderSupport::getTextureLookupFlags(row.format, row.mipMapping, row.repeat, row.smoothing), row.flags);
    }
    // The defaults give clamp and linear with mipnearest, the same as repeat off and "bilinear".
    EXPECT_EQ(RenderSupport::getTextureLookupFlags("bgra", true), "<2d,clamp,linear,mipnearest>");
}

}  // namespace
