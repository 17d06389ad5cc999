// The filter pipeline on a recording GPU: bounds and pass textures, the passes and their order,
// modes, the cache, compile, errors (the render state survives them) and context loss.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/HeadlessEngine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/SystemUtil.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/TextureBase.h"
#include "host/system/Capabilities.h"
#include "lang/Error.h"
#include "support/GeomExpect.h"

namespace {

using engine::core::EngineContext;
using engine::core::RenderSupport;
using engine::display::DisplayObject;
using engine::display::Quad;
using engine::display::QuadBatch;
using engine::display::Stage;
using engine::filters::FragmentFilter;
using engine::textures::Texture;
using host::display3D::Context3D;
using host::geom::Matrix;
using host::geom::Rectangle;
using km2test::RecordingDevice;
using lang::make;
using lang::Ref;

using Handle = host::display3D::Device::Handle;

// Gives the handle of the device texture behind a Texture, for comparing with the render targets
// and textures that the recording device logs.
Handle handleOf(const Texture& texture) { return texture.base()->handle(); }

// A filter whose passes only copy, and which logs what the base hands to each pass.
class CopyFilter : public FragmentFilter {
public:
    // Holds what the base passes to one activate call, plus the render target bound at that
    // moment.
    struct Pass {
        int pass;
        Texture* input;
        Handle target;  // the render target while the pass is set up
    };

    // device points at the fixture's own pointer, so the filter reads whichever recording device
    // the fixture holds now. Programs are made at once only when the context is usable.
    explicit CopyFilter(int numPasses = 1, double resolution = 1.0, RecordingDevice** device = nullptr)
        : FragmentFilter(numPasses, resolution), mDevice(device) {
        if (EngineContext::current()->contextValid()) createPrograms();
    }

    using FragmentFilter::numPasses;
    using FragmentFilter::setMarginX;
    using FragmentFilter::setMarginY;

    std::vector<Pass> passes;
    int programsMade = 0;
    int deactivated = 0;
    lang::Ref<host::display3D::Program3D> program;

protected:
    // Counted so that the context-loss test can see the base ask for programs again.
    void createPrograms() override {
        ++programsMade;
        program = assembleAgal();
    }
    // Logs the pass, its input texture and the current render target (0 with no device). It then
    // binds the program so that draws can be told apart by program handle.
    void activate(std::int32_t pass, Context3D& context, Texture& texture) override {
        passes.push_back({pass, &texture, mDevice && *mDevice ? (*mDevice)->renderTarget : 0});
        context.setProgram(program);
    }
    // Counted to check that each activate is followed by a deactivate.
    void deactivate(std::int32_t, Context3D&, Texture&) override { ++deactivated; }

private:
    RecordingDevice** mDevice;
};

// Overrides nothing a subclass must.
class HollowFilter : public FragmentFilter {
public:
    // Leaves createPrograms to the base, whose version throws. As a filter, it gives a pass that
    // has no program.
    HollowFilter() : FragmentFilter(1, 1.0) {}
    void callCreatePrograms() { createPrograms(); }
};

// A quad that breaks after it has queued itself.
class BrokenQuad : public Quad {
public:
    BrokenQuad() : Quad(10, 10) {}
    // The quad queues its geometry before the throw, so the failure comes with a batch pending.
    void render(RenderSupport& support, double parentAlpha) override {
        Quad::render(support, parentAlpha);
        throw lang::Error("broken");
    }
};

class FragmentFilterTest : public testing::Test {
protected:
    FragmentFilterTest() {
        support = std::make_unique<RenderSupport>();
        // The projection matches the 400 x 300 stage, so one point maps to one unit of the stage
        // area.
        support->setOrthographicProjection(0, 0, 400, 300);
        stage = make<Stage>(400, 300);
        // Starts as the current recording device; renderStage refreshes it.
        device = &gpu.device();
    }
    ~FragmentFilterTest() override {
        // Support is disposed and dropped before the stage. The fixture's engine is still alive
        // here because members are destroyed after the destructor body.
        support->dispose();
        support.reset();
        stage->dispose();
        stage = nullptr;
    }

    Ref<Quad> addQuad(double x, double y, double width, double height) {
        Ref<Quad> quad = make<Quad>(width, height, 0xFF0000);
        quad->setX(x);
        quad->setY(y);
        stage->addChild(quad);
        return quad;
    }
    Ref<CopyFilter> makeFilter(int numPasses = 1, double resolution = 1.0) {
        return make<CopyFilter>(numPasses, resolution, &device);
    }
    // One frame of the stage into the back buffer.
    void renderStage() {
        // A context loss swaps the recording device, so the pointer is read again before each
        // frame.
        device = &gpu.device();
        support->nextFrame();
        stage->render(*support, 1.0);
        support->finishQuadBatch();
    }

    km2test::HeadlessEngine gpu;
    RecordingDevice* device = nullptr;
    std::unique_ptr<RenderSupport> support;
    Ref<Stage> stage;
};

TEST_F(FragmentFilterTest, PassTexturesCoverTheBoundsAtAPowerOfTwoPixelSize) {
    struct Case {
        const char* name;
        Rectangle object;
        double contentScale, resolution, margin;
        double nativeWidth, nativeHeight, textureScale;
    };
    // 10 x 10 points need 10 pixels, which the minimum raises to 64. Content scale 2 at resolution
    // 0.5 is again 10 pixels. 40 x 10 points at scale 2 are 80 x 20 pixels, giving 128 x 64 with
    // texture scale 2. Margins of 4 make 108 x 38, giving 128 x 64. At (350, 250) the stage clips
    // 100 x 100 to 50 x 50, giving 64.
    const Case cases[] = {
        {"small object: the 64-pixel minimum", {5, 5, 10, 10}, 1, 1, 0, 64, 64, 1},
        {"content scale 2 at resolution 0.5", {5, 5, 10, 10}, 2, 0.5, 0, 64, 64, 1},
        {"content scale 2: 32 points are the minimum", {5, 5, 40, 10}, 2, 1, 0, 128, 64, 2},
        {"margins enlarge the bounds", {20, 20, 100, 30}, 1, 1, 4, 128, 64, 1},
        {"clipped to the stage", {350, 250, 100, 100}, 1, 1, 0, 64, 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The content scale factor is set per case, and the filter is made after it.
        gpu.setContentScaleFactor(c.contentScale);
        const Ref<Quad> quad = addQuad(c.object.x, c.object.y, c.object.width, c.object.height);
        const Ref<CopyFilter> filter = makeFilter(1, c.resolution);
        filter->setMarginX(c.margin);
        filter->setMarginY(c.margin);
        quad->setFilter(filter);
        renderStage();

        ASSERT_EQ(filter->passTextures().size(), 1u);
        const Texture& texture = *filter->passTextures()[0];
        EXPECT_EQ(texture.nativeWidth(), c.nativeWidth);
        EXPECT_EQ(texture.nativeHeight(), c.nativeHeight);
        EXPECT_EQ(texture.scale(), c.textureScale);
        // Removed so the next case renders a stage without it.
        quad->removeFromParent(true);
    }
}

TEST_F(FragmentFilterTest, PassesAlternateBetweenTwoTexturesAndTheLastDrawsIntoThePreviousTarget) {
    const Ref<Quad> quad = addQuad(10, 10, 20, 20);
    const Ref<CopyFilter> three = makeFilter(3);
    quad->setFilter(three);
    renderStage();

    ASSERT_EQ(three->passTextures().size(), 2u);
    Texture* t0 = three->passTextures()[0].get();
    Texture* t1 = three->passTextures()[1].get();
    ASSERT_EQ(three->passes.size(), 3u);
    // Pass 0 reads t0 and renders into t1, and pass 1 reads t1 into t0. The last pass reads t0
    // into the target bound before the filter ran, here 0, the back buffer.
    const CopyFilter::Pass expected[] = {{0, t0, handleOf(*t1)}, {1, t1, handleOf(*t0)}, {2, t0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three->passes[i].pass, expected[i].pass) << i;
        EXPECT_EQ(three->passes[i].input, expected[i].input) << i;
        EXPECT_EQ(three->passes[i].target, expected[i].target) << i;
    }
    // Every activate was matched by a deactivate.
    EXPECT_EQ(three->deactivated, 3);
    // The object into texture 0, then one draw of two triangles per pass.
    ASSERT_EQ(device->draws.size(), 4u);
    // Draws 1 to 3 are the passes, each with the filter's program and two triangles.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(device->draws[i].program, three->program->handle());
        EXPECT_EQ(device->draws[i].numTriangles, 2);
    }
    // The support counts four draws. Every stack it pushed is back at zero, and no render target
    // is left bound.
    EXPECT_EQ(support->drawCount(), 1 + 3);
    EXPECT_EQ(support->matrixStackSize(), 0);
    EXPECT_EQ(support->clipRectStackSize(), 0);
    EXPECT_EQ(support->renderTarget(), nullptr);

    // One pass: one texture, read by the final pass.
    const Ref<CopyFilter> one = makeFilter(1);
    quad->setFilter(one);
    renderStage();
    ASSERT_EQ(one->passTextures().size(), 1u);
    ASSERT_EQ(one->passes.size(), 1u);
    EXPECT_EQ(one->passes[0].input, one->passTextures()[0].get());
    // The only pass is also the final one, so it draws straight to the back buffer.
    EXPECT_EQ(one->passes[0].target, 0u);
}

TEST_F(FragmentFilterTest, PassTexturesAreKeptUntilTheNeededSizeChanges) {
    const Ref<Quad> quad = addQuad(10, 10, 20, 20);
    const Ref<CopyFilter> filter = makeFilter();
    quad->setFilter(filter);
    renderStage();
    const Ref<Texture> first = filter->passTextures()[0];

    // Moving the quad and widening it to 64 points still fits a 64-pixel texture, so the same
    // texture is kept.
    quad->setX(30);
    quad->setWidth(64);  // still 64 pixels
    renderStage();
    EXPECT_EQ(filter->passTextures()[0], first);

    // 65 points need more than 64 pixels, so a new 128-pixel texture replaces the old one.
    quad->setWidth(65);
    renderStage();
    ASSERT_EQ(filter->passTextures().size(), 1u);
    EXPECT_NE(filter->passTextures()[0], first);
    EXPECT_EQ(filter->passTextures()[0]->nativeWidth(), 128);

    // At content scale 3 the needed width (64 / 3 x 3) misses 64 by rounding only.
    gpu.setContentScaleFactor(3);
    // Ten points at scale 3 are 30 pixels, lifted to the 64-pixel minimum. A second frame must
    // reuse that texture rather than treat the gap as a size change.
    quad->setWidth(10);
    renderStage();
    const Ref<Texture> atScale3 = filter->passTextures()[0];
    EXPECT_EQ(atScale3->nativeWidth(), 64);
    renderStage();
    EXPECT_EQ(filter->passTextures()[0], atScale3);

    // Wholly off the stage: nothing is drawn and the textures go.
    quad->setX(500);
    const std::size_t drawsBefore = device->draws.size();
    renderStage();
    EXPECT_TRUE(filter->passTextures().empty());
    EXPECT_EQ(device->draws.size(), drawsBefore);
}

TEST_F(FragmentFilterTest, ModePlacesTheObjectAboveBelowOrNotAtAll) {
    struct Case {
        std::string mode;
        std::vector<std::string> draws;
    };
    // Draws are named by program and target: the filter's program or any other, drawing into the
    // back buffer or into a texture. An unknown mode such as sideways draws like replace.
    const Case cases[] = {
        {"replace", {"object>texture", "filter>screen"}},
        {"above", {"object>screen", "object>texture", "filter>screen"}},
        {"below", {"object>texture", "filter>screen", "object>screen"}},
        {"sideways", {"object>texture", "filter>screen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Ref<Quad> quad = addQuad(10, 10, 20, 20);
        const Ref<CopyFilter> filter = makeFilter();
        filter->setMode(c.mode);
        quad->setFilter(filter);
        // Draws from earlier frames are cleared, so only this frame's draws are compared.
        device->draws.clear();
        renderStage();
        std::vector<std::string> seen;
        for (const RecordingDevice::Draw& draw : device->draws) {
            seen.push_back(std::string(draw.program == filter->program->handle() ? "filter" : "object") +
                           (draw.target == 0 ? ">screen" : ">texture"));
        }
        EXPECT_EQ(seen, c.draws);
        quad->removeFromParent(true);
    }
    EXPECT_STREQ(engine::filters::FragmentFilterMode::ABOVE, "above");
    EXPECT_STREQ(engine::filters::FragmentFilterMode::BELOW, "below");
    EXPECT_STREQ(engine::filters::FragmentFilterMode::REPLACE, "replace");
    // FragmentFilterMode cannot be constructed; its names are static strings.
    EXPECT_THROW(engine::filters::FragmentFilterMode(), engine::errors::AbstractClassError);
}

TEST_F(FragmentFilterTest, ACacheIsBuiltOnceThenDrawnAsOneQuad) {
    // Partly off the stage: a cache is not clipped to it.
    const Ref<Quad> quad = addQuad(380, 10, 40, 20);
    const Ref<CopyFilter> filter = makeFilter(2);
    quad->setFilter(filter);
    // cache only marks the filter; the batch is built on the next render.
    filter->cache();
    EXPECT_TRUE(filter->isCached());
    EXPECT_EQ(filter->cachedBatch(), nullptr);

    renderStage();
    ASSERT_NE(filter->cachedBatch(), nullptr);
    // Once cached, the pass textures are released, and each of the two passes ran once.
    EXPECT_TRUE(filter->passTextures().empty());
    EXPECT_EQ(filter->passes.size(), 2u);
    // The cache texture holds the whole object: 40 points extend to 64, not the 20 on stage.
    ASSERT_NE(filter->cachedBatch()->texture(), nullptr);
    EXPECT_EQ(filter->cachedBatch()->texture()->nativeWidth(), 64);
    // The last pass renders into the cache texture instead of the back buffer.
    EXPECT_EQ(filter->passes.back().target, handleOf(*filter->cachedBatch()->texture()));

    // Later frames draw the cache only, even when the object changes.
    quad->setColor(0x00FF00);
    device->draws.clear();
    renderStage();
    EXPECT_EQ(filter->passes.size(), 2u);
    // One draw of the cache texture to the back buffer and no further passes, so the new colour
    // does not show.
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].texture, handleOf(*filter->cachedBatch()->texture()));
    EXPECT_EQ(device->draws[0].target, 0u);

    // Clearing the cache makes the next frame run both passes again, four in all.
    filter->clearCache();
    EXPECT_FALSE(filter->isCached());
    EXPECT_EQ(filter->cachedBatch(), nullptr);
    renderStage();
    EXPECT_EQ(filter->passes.size(), 4u);

    // An object with empty bounds caches an empty batch.
    quad->setScale(0.0);
    quad->setVisible(true);
    filter->cache();
    // Calling render directly with scale 0 builds the cache at once, and the empty bounds give a
    // batch with no quads.
    filter->render(quad.get(), *support, 1.0);
    ASSERT_NE(filter->cachedBatch(), nullptr);
    EXPECT_EQ(filter->cachedBatch()->numQuads(), 0);
}

TEST_F(FragmentFilterTest, CompileGivesTheOutputAsABatchInTheObjectsSpace) {
    const Ref<Quad> quad = addQuad(50, 40, 10, 10);
    const Ref<CopyFilter> filter = makeFilter();
    filter->setMarginX(4);
    filter->setMarginY(2);
    filter->setOffsetX(3);
    // compile runs the filter outside a frame and returns a batch with its own texture. The test
    // disposes both below.
    const Ref<QuadBatch> batch = filter->compile(quad.get());
    ASSERT_EQ(batch->numQuads(), 1);
    ASSERT_NE(batch->texture(), nullptr);
    const Rectangle bounds = batch->getBounds(batch.get());
    // Bounds (46, 38, 18, 14) on the stage, 64 x 64 for the texture, moved by the offset.
    EXPECT_EQ(bounds.x, -4 + 3);
    EXPECT_EQ(bounds.y, -2);
    EXPECT_EQ(bounds.width, 64);
    EXPECT_EQ(bounds.height, 64);
    // compile leaves no render target bound afterwards.
    EXPECT_EQ(support->renderTarget(), nullptr);
    batch->texture()->dispose();
    batch->dispose();

    const Ref<Quad> loose = make<Quad>(10, 10);
    try {
        // A quad that is not on the stage is rejected with this message.
        filter->compile(loose.get());
        FAIL() << "compiled an object off the stage";
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "Filtered object must be on the stage.");
    }
}

TEST_F(FragmentFilterTest, TheStageItselfIsFilteredWhole) {
    const Ref<CopyFilter> filter = makeFilter();
    filter->setMarginX(50);
    addQuad(10, 10, 20, 20);
    // render is called on the stage itself, outside a frame.
    filter->render(stage.get(), *support, 1.0);
    ASSERT_EQ(filter->passTextures().size(), 1u);
    // 400 x 300 points, margins ignored.
    EXPECT_EQ(filter->passTextures()[0]->nativeWidth(), 512);
    EXPECT_EQ(filter->passTextures()[0]->nativeHeight(), 512);
}

TEST_F(FragmentFilterTest, ConstructionAndPropertyErrors) {
    // Zero passes is rejected with ArgumentError; the second call reads its message.
    EXPECT_THROW(make<CopyFilter>(0), lang::ArgumentError);
    try {
        make<CopyFilter>(0);
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "At least one pass is required.");
    }
    // The constructor keeps a resolution of 0.
    const Ref<CopyFilter> filter = make<CopyFilter>(1, 0.0);
    EXPECT_EQ(filter->resolution(), 0.0);  // only the setter checks
    // setResolution refuses both 0 and negative values with this message.
    for (double bad : {0.0, -1.0}) {
        try {
            filter->setResolution(bad);
            ADD_FAILURE() << bad;
        } catch (const lang::ArgumentError& e) {
            EXPECT_EQ(e.message(), "Resolution must be > 0");
        }
    }
    // NaN fails no comparison, so it is stored as given.
    filter->setResolution(std::nan(""));
    EXPECT_TRUE(std::isnan(filter->resolution()));

    // What a subclass must supply.
    const Ref<HollowFilter> hollow = make<HollowFilter>();
    try {
        hollow->callCreatePrograms();
        ADD_FAILURE();
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "Method has to be implemented in subclass!");
    }

    // With no engine context, the constructor fails with a null-reference TypeError. The context
    // is restored afterwards so that the fixture can tear down.
    EngineContext::setCurrent(nullptr);
    try {
        make<CopyFilter>();
        ADD_FAILURE() << "made without an engine instance";
    } catch (const lang::TypeError& e) {
        EXPECT_EQ(e.errorID(), lang::kNullReferenceErrorId);
    }
    EngineContext::setCurrent(gpu.engine.get());
}

// A failure half-way through the pipeline leaves the render state as the filter found it.
TEST_F(FragmentFilterTest, AnErrorInThePipelineRestoresTheRenderState) {
    // A 128 x 128 texture bound as the outer render target in the nested case.
    const Ref<Texture> outer = Texture::empty(128, 128, true, false, true, 1);
    // Each of three failures runs with and without caching. HollowFilter has no program for its
    // pass, and BrokenQuad throws while it is drawn. In the third, a filter renders into an
    // already bound target on runtime 14, which fails because nesting needs runtime 15.
    for (const char* failure : {"pass without a program", "object breaks", "nested on runtime 14"}) {
        for (bool cache : {false, true}) {
            SCOPED_TRACE(std::string(failure) + (cache ? ", into the cache" : ""));
            Ref<DisplayObject> object;
            Ref<FragmentFilter> filter;
            const std::string what = failure;
            if (what == "object breaks") {
                object = make<BrokenQuad>();
                filter = makeFilter();
            } else {
                object = make<Quad>(10, 10);
                filter = what == "pass without a program" ? Ref<FragmentFilter>(make<HollowFilter>())
                                                          : Ref<FragmentFilter>(makeFilter());
            }
            object->setX(20);
            stage->addChild(object);
            if (cache) filter->cache();

            support->nextFrame();
            if (what == "nested on runtime 14") {
                // SystemUtil is reset so that it reads the runtime version set here.
                host::system::Capabilities::setVersion("LNX 14,0,0,0");
                engine::utils::SystemUtil::reset();
                support->setRenderTarget(outer.get());
            }
            // This is the state the filter must restore: one pushed matrix moved by (7, 9), one
            // clip rectangle and blend mode add. The current matrices, render target and last
            // scissor are also saved.
            support->pushMatrix();
            support->translateMatrix(7, 9);
            support->pushClipRect(Rectangle(0, 0, 200, 100));
            support->setBlendMode("add");
            const Matrix modelView = support->modelViewMatrix();
            const Matrix projection = support->projectionMatrix();
            Texture* target = support->renderTarget();
            ASSERT_FALSE(device->scissors.empty());
            const RecordingDevice::Scissor scissor = device->scissors.back();

            // Whatever fails, render must pass on a lang::Error.
            EXPECT_THROW(filter->render(object.get(), *support, 1.0), lang::Error);

            EXPECT_EQ(support->matrixStackSize(), 1);
            EXPECT_EQ(support->clipRectStackSize(), 1);
            const Matrix& mv = modelView;
            km2test::expectMatrix(support->modelViewMatrix(), mv.a, mv.b, mv.c, mv.d, mv.tx, mv.ty);
            const Matrix& p = projection;
            km2test::expectMatrix(support->projectionMatrix(), p.a, p.b, p.c, p.d, p.tx, p.ty);
            EXPECT_EQ(support->renderTarget(), target);
            EXPECT_EQ(device->renderTarget, target ? handleOf(*target) : 0u);
            EXPECT_EQ(support->blendMode(), "add");
            const RecordingDevice::Scissor now = device->scissors.back();
            EXPECT_EQ(now.enabled, scissor.enabled);
            EXPECT_EQ(now.width, scissor.width);
            EXPECT_EQ(now.height, scissor.height);
            // No cache batch survives a failed render, whether caching or not.
            EXPECT_FALSE(static_cast<bool>(filter->cachedBatch()));

            // Undoes this iteration's pushes, target and version, so the next iteration starts
            // from a clean support.
            support->popClipRect();
            support->popMatrix();
            support->setRenderTarget(nullptr);
            host::system::Capabilities::reset();
            engine::utils::SystemUtil::reset();
            filter->dispose();
            object->removeFromParent(true);
        }
    }
    outer->dispose();
}

TEST_F(FragmentFilterTest, NestedFiltersNeedRuntime15) {
    // The outer filter is on group and the inner one on a quad inside it; both render in one
    // frame.
    const Ref<engine::display::Sprite> group = make<engine::display::Sprite>();
    stage->addChild(group);
    const Ref<Quad> inner = make<Quad>(10, 10);
    group->addChild(inner);
    const Ref<CopyFilter> innerFilter = makeFilter();
    const Ref<CopyFilter> outerFilter = makeFilter();
    inner->setFilter(innerFilter);
    group->setFilter(outerFilter);
    renderStage();
    ASSERT_EQ(innerFilter->passes.size(), 1u);
    // The inner filter draws into the outer one's pass texture.
    EXPECT_EQ(innerFilter->passes[0].target, handleOf(*outerFilter->passTextures()[0]));
    // The outer filter runs its pass once, after the inner one has drawn into it.
    EXPECT_EQ(outerFilter->passes.size(), 1u);
}

TEST_F(FragmentFilterTest, ANewContextRebuildsBuffersProgramsAndTheCache) {
    const Ref<Quad> quad = addQuad(10, 10, 20, 20);
    const Ref<CopyFilter> filter = makeFilter();
    quad->setFilter(filter);
    filter->cache();
    renderStage();
    ASSERT_NE(filter->cachedBatch(), nullptr);
    EXPECT_EQ(filter->programsMade, 1);

    // Losing the context makes the base call createPrograms again. It also drops the cached batch
    // but keeps the filter marked as cached.
    gpu.loseAndRestoreDevice();
    EXPECT_EQ(filter->programsMade, 2);
    EXPECT_TRUE(filter->isCached());
    EXPECT_EQ(filter->cachedBatch(), nullptr);  // asked for again

    // The next frame rebuilds the cache, so passes reaches 2 in all.
    renderStage();
    ASSERT_NE(filter->cachedBatch(), nullptr);
    EXPECT_EQ(filter->passes.size(), 2u);
    EXPECT_FALSE(device->draws.empty());

    // A disposed filter, and one that is gone, hear of no further context.
    filter->dispose();
    {
        // A filter that is made and destroyed within this scope.
        const Ref<CopyFilter> dropped = makeFilter();
    }
    gpu.loseAndRestoreDevice();
    // After the second loss, the disposed filter's count stays at 2.
    EXPECT_EQ(filter->programsMade, 2);
}

}  // namespace
