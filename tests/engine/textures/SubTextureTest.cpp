// SubTexture: regions, rotation, nesting, frames on quads, the pool, and owned parents.

#include <gtest/gtest.h>

#include <vector>

#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/display3D/TextureBase.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "support/HeadlessEngine.h"

namespace {

using engine::textures::SubTexture;
using engine::textures::Texture;
using engine::utils::VertexData;
using host::geom::Point;
using host::geom::Rectangle;
using km2test::HeadlessEngine;
using lang::Ref;

// A texture of a given size in points without a GPU object.
class SizedTexture : public Texture {
public:
    SizedTexture(double w, double h) : w_(w), h_(h) {}
    double width() const override { return w_; }
    double height() const override { return h_; }

private:
    double w_;
    double h_;
};

class SubTextureTest : public testing::Test {
protected:
    // Passes one (u, v) pair through adjustTexCoords and returns where it lands in the parent's
    // coordinates.
    static Point mapped(SubTexture& texture, double u, double v) {
        std::vector<double> coords = {u, v};
        texture.adjustTexCoords(coords);
        return Point(coords[0], coords[1]);
    }
    static void expectNear(const Point& p, double x, double y) {
        EXPECT_NEAR(p.x, x, 1e-12);
        EXPECT_NEAR(p.y, y, 1e-12);
    }

    // A 100 x 100 parent, so dividing region points by 100 gives texture coordinates.
    Ref<Texture> parent = lang::make<SizedTexture>(100, 100);
};

TEST_F(SubTextureTest, RegionsMapTextureCoordinatesIntoTheParent) {
    const Rectangle region(10, 20, 30, 40);
    SubTexture sub(parent, &region);
    EXPECT_EQ(sub.width(), 30);
    EXPECT_EQ(sub.height(), 40);
    // (0, 0) lands on the region's corner (10/100, 20/100), and (1, 1) lands on (40/100, 60/100).
    expectNear(mapped(sub, 0, 0), 0.1, 0.2);
    expectNear(mapped(sub, 1, 1), 0.4, 0.6);
    const Rectangle clip = sub.clipping();
    EXPECT_NEAR(clip.x, 0.1, 1e-12);
    EXPECT_NEAR(clip.y, 0.2, 1e-12);
    EXPECT_NEAR(clip.width, 0.3, 1e-12);
    EXPECT_NEAR(clip.height, 0.4, 1e-12);

    // Without a region, the sub-texture covers the whole parent and maps coordinates unchanged.
    SubTexture whole(parent);
    EXPECT_TRUE(whole.region().equals(Rectangle(0, 0, 100, 100)));
    expectNear(mapped(whole, 0.25, 0.75), 0.25, 0.75);
}

TEST_F(SubTextureTest, RotatedRegionsSwapTheirSides) {
    const Rectangle region(10, 20, 30, 40);
    SubTexture sub(parent, &region, false, nullptr, true);
    EXPECT_EQ(sub.width(), 40);
    EXPECT_EQ(sub.height(), 30);
    // The expected points fit x = 0.1 + 0.3·(1 − v) and y = 0.2 + 0.4·u, so u runs down the region
    // and v runs from its right edge to its left.
    expectNear(mapped(sub, 0, 0), 0.4, 0.2);
    expectNear(mapped(sub, 1, 1), 0.1, 0.6);
    const Rectangle clip = sub.clipping();  // normalised
    EXPECT_NEAR(clip.x, 0.1, 1e-12);
    EXPECT_NEAR(clip.y, 0.2, 1e-12);
    EXPECT_NEAR(clip.width, 0.3, 1e-12);
    EXPECT_NEAR(clip.height, 0.4, 1e-12);
}

TEST_F(SubTextureTest, NestedRegionsMapThroughTheInnerOneFirst) {
    const Rectangle outerRegion(50, 0, 50, 100);
    Ref<SubTexture> outer = lang::make<SubTexture>(parent, &outerRegion);
    const Rectangle innerRegion(0, 50, 25, 50);  // in the outer one's points
    SubTexture inner(outer, &innerRegion);
    // Inner (0, 50, 25, 50) of the 50 x 100 outer maps (0, 0) to (0, 0.5) and (1, 1) to (0.5, 1).
    // The outer then maps these into its half of the parent, giving 0.5 + 0.5·0.5 = 0.75 for x.
    expectNear(mapped(inner, 0, 0), 0.5, 0.5);
    expectNear(mapped(inner, 1, 1), 0.75, 1.0);
}

TEST_F(SubTextureTest, AdjustTexCoordsCountsAndStrides) {
    const Rectangle region(0, 0, 50, 50);
    SubTexture sub(parent, &region);
    // 16 numbers, start 6, stride 6: pairs at 6 and 14.
    std::vector<double> values(16, 1.0);
    // The 50 x 50 region of a 100 x 100 parent halves each coordinate, so mapped values become
    // 0.5; after each pair, stride numbers are skipped before the next.
    sub.adjustTexCoords(values, 6, 6);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(values[i], (i == 6 || i == 7 || i == 14 || i == 15) ? 0.5 : 1.0) << i;
    }
    std::vector<double> three(6, 1.0);
    // Count 3 with stride 0 needs pairs at 2, 4 and 6, and the last of these lies past the six
    // values.
    EXPECT_THROW(sub.adjustTexCoords(three, 2, 0, 3), lang::RangeError);
    EXPECT_EQ(three[2], 1.0);  // nothing mapped before the range error
}

TEST_F(SubTextureTest, FramesMoveTheCornersOfAQuad) {
    const Rectangle region(0, 0, 100, 80);
    const Rectangle frame(-5, -3, 110, 90);
    Ref<Texture> big = lang::make<SizedTexture>(200, 160);
    SubTexture sub(big, &region, false, &frame);
    ASSERT_TRUE(sub.frame());
    EXPECT_TRUE(sub.frame()->equals(frame));

    VertexData quad(4);
    // Coordinates (0,0), (1,0), (0,1) and (1,1) make the vertices the quad's top-left, top-right,
    // bottom-left and bottom-right corners; all positions start at 0.
    quad.setTexCoords(1, 1, 0);
    quad.setTexCoords(2, 0, 1);
    quad.setTexCoords(3, 1, 1);
    sub.adjustVertexData(quad, 0, 4);
    // Left corners move by -frame.x = 5 and top ones by -frame.y = 3. Right ones move by 100 - 110
    // - (-5) = -5, and bottom ones by 80 - 90 - (-3) = -7.
    const Point moves[] = {{5, 3}, {-5, 3}, {5, -7}, {-5, -7}};
    Point p;
    for (int i = 0; i < 4; ++i) {
        quad.getPosition(i, p);
        EXPECT_TRUE(p.equals(moves[i])) << i << ": " << p.toString();
    }
    // The bottom-right corner maps to (100/200, 80/160).
    quad.getTexCoords(3, p);
    expectNear(p, 0.5, 0.5);

    VertexData two(2);
    try {
        sub.adjustVertexData(two, 0, 2);
        ADD_FAILURE();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Textures with a frame can only be used on quads");
    }
}

TEST_F(SubTextureTest, ThePoolIsLastInFirstOutAndHoldsAtMost2048) {
    const Rectangle region(0, 0, 10, 10);
    Ref<SubTexture> fresh = SubTexture::fromPool(parent, &region);
    EXPECT_FALSE(fresh->inPool());
    // dispose puts the sub-texture in the pool and drops its parent, so forwarding calls such as
    // base() have nothing to reach.
    fresh->dispose();
    EXPECT_TRUE(fresh->inPool());
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_EQ(SubTexture::poolSize(), 1);
    EXPECT_THROW(fresh->base(), lang::TypeError);  // released: nothing to forward to

    fresh->dispose();  // already pooled: not stored twice
    EXPECT_EQ(SubTexture::poolSize(), 1);

    const Rectangle other(5, 5, 20, 20);
    // The pool hands back the same object, set up afresh. The rotated 20 x 20 region at (5, 5)
    // puts corner (0, 0) at (0.05 + 0.2, 0.05).
    Ref<SubTexture> again = SubTexture::fromPool(parent, &other, false, nullptr, true);
    EXPECT_EQ(again, fresh);
    EXPECT_FALSE(again->inPool());
    EXPECT_EQ(again->width(), 20);
    expectNear(mapped(*again, 0, 0), 0.25, 0.05);
    EXPECT_EQ(SubTexture::poolSize(), 0);

    std::vector<Ref<SubTexture>> many;
    // The pool was emptied above, so all 2049 are new. Returning them fills the pool to 2048, and
    // the last one is turned away.
    for (int i = 0; i < 2049; ++i) many.push_back(SubTexture::fromPool(parent, &region));
    for (const Ref<SubTexture>& s : many) SubTexture::toPool(s.get());
    EXPECT_EQ(SubTexture::poolSize(), 2048);
    EXPECT_FALSE(many.back()->inPool());  // not kept
    // Last in, first out: the newest stored entry, many[2047], comes back first.
    EXPECT_EQ(SubTexture::fromPool(parent, &region), many[2047]);
    EXPECT_THROW(SubTexture::toPool(nullptr), lang::TypeError);
}

TEST_F(SubTextureTest, AnOwnedParentIsDisposedWithItsSubTexture) {
    HeadlessEngine gpu;
    // Texture::empty returns a sub-texture over a parent it owns, so disposing it also disposes
    // that parent's GPU texture.
    Ref<Texture> texture = Texture::empty(100, 100);
    auto* sub = lang::as<SubTexture>(texture.get());
    ASSERT_TRUE(sub);
    ASSERT_TRUE(sub->ownsParent());
    const auto handle = texture->base()->handle();
    Ref<Texture> parentTexture = sub->parent();
    texture->dispose();
    EXPECT_TRUE(parentTexture->base()->isDisposed());
    // The recording device logs exactly one destroyed handle: the one the sub-texture forwarded
    // from its root.
    ASSERT_EQ(gpu.device().destroyedTextures.size(), 1u);
    EXPECT_EQ(gpu.device().destroyedTextures[0], handle);
    EXPECT_TRUE(sub->inPool());

    // Sub-textures that do not own their parent leave it alone.
    Ref<Texture> shared = Texture::fromTexture(parentTexture);
    Ref<Texture> keep = Texture::empty(16, 16);
    Ref<Texture> view = Texture::fromTexture(keep);
    view->dispose();
    EXPECT_FALSE(keep->base()->isDisposed());
    keep->dispose();
    shared->dispose();
}

TEST_F(SubTextureTest, ForwardedPropertiesComeFromTheRoot) {
    HeadlessEngine gpu;
    Ref<Texture> root = Texture::empty(64, 64, false, true, false, 2, "bgra", true);
    const Rectangle region(8, 8, 16, 8);
    // Forwarded properties come from the root through every level of nesting. Native sizes are the
    // region's points times the root's scale of 2, so 16 x 8 gives 32 x 16.
    Ref<SubTexture> sub = lang::make<SubTexture>(root, &region);
    Ref<SubTexture> subSub = lang::make<SubTexture>(sub, nullptr);
    EXPECT_EQ(subSub->root(), root.get());
    EXPECT_EQ(subSub->base(), root->base());
    EXPECT_EQ(subSub->scale(), 2);
    EXPECT_TRUE(subSub->repeat());
    EXPECT_TRUE(subSub->mipMapping());
    EXPECT_FALSE(subSub->premultipliedAlpha());
    EXPECT_EQ(subSub->format(), "bgra");
    EXPECT_EQ(sub->nativeWidth(), 32);
    EXPECT_EQ(sub->nativeHeight(), 16);
    root->dispose();
}

}  // namespace
