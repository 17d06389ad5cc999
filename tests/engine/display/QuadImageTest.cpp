// Quad and Image: vertices, colours, bounds, textures and their coordinate cache, smoothing, and
// the image pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/HeadlessEngine.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "lang/Function.h"

namespace {

using engine::display::Image;
using engine::display::Quad;
using engine::display::Sprite;
using engine::textures::Texture;
using engine::utils::VertexData;
using host::geom::Point;
using host::geom::Rectangle;
using lang::Ref;

// A texture of a given size (and optional frame) without a GPU object; it counts how often it
// adjusts vertex data and shifts the texture coordinates by +10 so that the adjustment shows.
class CountingTexture : public Texture {
public:
    CountingTexture(double w, double h, bool pma = true) : w_(w), h_(h), pma_(pma) {}
    double width() const override { return w_; }
    double height() const override { return h_; }
    bool premultipliedAlpha() const override { return pma_; }
    const Rectangle* frame() const override { return hasFrame_ ? &frame_ : nullptr; }
    void setFrame(const Rectangle& frame) {
        frame_ = frame;
        hasFrame_ = true;
    }
    void adjustVertexData(VertexData& data, std::int32_t vertexID, std::int32_t count) override {
        ++adjustments;
        for (std::int32_t i = vertexID; i < vertexID + count; ++i) {
            Point uv;
            data.getTexCoords(i, uv);
            data.setTexCoords(i, uv.x + 10, uv.y + 10);
        }
    }
    int adjustments = 0;

private:
    double w_;
    double h_;
    bool pma_;
    Rectangle frame_;
    bool hasFrame_ = false;
};

Point position(const VertexData& data, int vertex) {
    Point p;
    data.getPosition(vertex, p);
    return p;
}

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

TEST(Quad, ConstructionGivesFourWhiteOpaqueVerticesAtTheCorners) {
    Ref<Quad> quad = lang::make<Quad>(100, 50);
    VertexData copy(4);
    quad->copyVertexDataTo(copy);
    // The expected corners run top-left, top-right, bottom-left, bottom-right, so vertex 2 is the
    // bottom-left corner and vertex 3 the bottom-right one.
    const double expected[4][2] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(position(copy, i).x, expected[i][0]);
        EXPECT_EQ(position(copy, i).y, expected[i][1]);
        EXPECT_EQ(quad->getVertexColor(i), 0xFFFFFFu);
        EXPECT_EQ(quad->getVertexAlpha(i), 1.0);
    }
    // Even a plain white, fully opaque quad is expected to report itself as tinted.
    EXPECT_TRUE(quad->tinted());
    EXPECT_TRUE(quad->premultipliedAlpha());
    EXPECT_EQ(quad->color(), 0xFFFFFFu);

    // Zero and negative sizes are accepted as they are.
    Ref<Quad> empty = lang::make<Quad>(0, -5, 0x123456, false);
    // Bounds taken in the quad's own space keep the negative height, so this gives (0, 0, 0, -5).
    expectRect(empty->getBounds(empty.get()), 0, 0, 0, -5);
    EXPECT_FALSE(empty->premultipliedAlpha());
}

TEST(Quad, ColourChangesKeepVertexAlphaAndTheObjectAlphaStaysOutOfTheVertices) {
    Ref<Quad> quad = lang::make<Quad>(10, 10);
    // Vertex 2 gets its alpha before the colour changes, so the following checks show that
    // setColor leaves per-vertex alpha alone.
    quad->setVertexAlpha(2, 0.5);
    quad->setColor(0x336699);
    EXPECT_EQ(quad->getVertexAlpha(2), 0.5);
    EXPECT_EQ(quad->color(), 0x336699u);
    // Premultiplied storage divides the colour back out: a channel may read one lower.
    const std::uint32_t c = quad->getVertexColor(2);
    // Each channel is shifted out of the 0xRRGGBB value; the tolerance of 1 allows for the
    // rounding that comes from dividing premultiplied values back out.
    EXPECT_NEAR(static_cast<int>(c >> 16), 0x33, 1);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x66, 1);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 0x99, 1);

    // The object alpha only changes what alpha() returns; the loop confirms that every vertex
    // alpha still holds its earlier value.
    quad->setAlpha(0.5);
    EXPECT_EQ(quad->alpha(), 0.5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quad->getVertexAlpha(i), i == 2 ? 0.5 : 1.0);
}

TEST(Quad, BoundsInItsOwnItsParentsAndAnotherSpace) {
    Ref<Sprite> parent = lang::make<Sprite>();
    Ref<Quad> quad = lang::make<Quad>(100, 50);
    parent->addChild(quad);
    quad->setX(10);
    quad->setY(20);
    quad->setPivotX(50);
    quad->setPivotY(25);
    quad->setScaleX(-1);
    quad->setScaleY(2);

    // Bounds in the quad's own space ignore x, y, pivot and scale entirely.
    expectRect(quad->getBounds(quad.get()), 0, 0, 100, 50);
    // Mirrored: the width's sign is fixed and the left edge moves.
    expectRect(quad->getBounds(parent.get()), -40, -30, 100, 100);

    // Rotated by 90 degrees: the general path encloses all four rotated corners.
    quad->setScaleX(1);
    quad->setScaleY(1);
    quad->setPivotX(0);
    quad->setPivotY(0);
    // At a quarter turn with no pivot, x = 10 - ly and y = 20 + lx, so the bounds are x -40..10
    // and y 20..120; the 0.1 tolerance absorbs the floating error of cos(pi/2).
    quad->setRotation(3.141592653589793 / 2);
    const Rectangle rotated = quad->getBounds(parent.get());
    EXPECT_NEAR(rotated.x, 10 - 50, 0.1);
    EXPECT_NEAR(rotated.y, 20, 0.1);
    EXPECT_NEAR(rotated.width, 50, 0.1);
    EXPECT_NEAR(rotated.height, 100, 0.1);
}

class ImageTest : public testing::Test {
protected:
    // The red value a vertex holds as stored (premultiplied or not), as a batch would copy it.
    static double storedRed(Image& image, int vertex) {
        // The image copies its four vertices into this buffer, and the red element is read
        // straight from the raw array at the vertex's colour offset, with no conversion.
        VertexData copy(4, true);
        image.copyVertexDataTo(copy);
        return copy.rawData()[static_cast<std::size_t>(vertex * VertexData::ELEMENTS_PER_VERTEX + VertexData::COLOR_OFFSET)];
    }

    // Each test gets a fresh 64x32 premultiplied texture with no frame and its adjustment count at
    // zero.
    Ref<CountingTexture> texture = lang::make<CountingTexture>(64, 32);
};

TEST_F(ImageTest, SizeCoordinatesAndSmoothingComeFromTheTexture) {
    Ref<Image> image = lang::make<Image>(texture);
    expectRect(image->getBounds(image.get()), 0, 0, 64, 32);
    // The texture coordinates follow the same corner order as the positions, spanning the full
    // 0..1 range.
    const double uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image->getTexCoords(i).x, uv[i][0]);
        EXPECT_EQ(image->getTexCoords(i).y, uv[i][1]);
    }
    EXPECT_EQ(image->smoothing(), "bilinear");

    Ref<CountingTexture> framed = lang::make<CountingTexture>(64, 32);
    framed->setFrame(Rectangle(-8, -4, 80, 40));
    // With a frame, the image takes its size from the frame's width and height (80x40) instead of
    // the texture's 64x32, and its bounds still start at the origin.
    expectRect(lang::make<Image>(framed)->getBounds(nullptr), 0, 0, 80, 40);

    // A null texture at construction raises TypeError, whereas setTexture(nullptr) further down
    // raises ArgumentError.
    EXPECT_THROW(lang::make<Image>(Ref<Texture>()), lang::TypeError);
}

TEST_F(ImageTest, ANewTextureKeepsTheSizeUntilReadjusted) {
    Ref<Image> image = lang::make<Image>(texture);
    image->setColor(0xFF8000);
    image->setAlpha(1.0);
    image->setVertexAlpha(2, 0.5);
    // Straight alpha: the stored colours are converted (divided) and read the same.
    image->setTexture(lang::make<CountingTexture>(128, 128, false));
    expectRect(image->getBounds(image.get()), 0, 0, 64, 32);
    EXPECT_FALSE(image->premultipliedAlpha());
    EXPECT_EQ(image->getVertexColor(2), 0xFF8000u);
    // Red 0xFF reads as 1.0 in straight storage; after the switch back to premultiplied, the same
    // red is stored as 1.0 * 0.5 = 0.5 at vertex 2.
    EXPECT_DOUBLE_EQ(storedRed(*image, 2), 1.0);
    // And back: multiplied again.
    image->setTexture(lang::make<CountingTexture>(16, 16, true));
    EXPECT_TRUE(image->premultipliedAlpha());
    EXPECT_EQ(image->getVertexColor(2), 0xFF8000u);
    EXPECT_DOUBLE_EQ(storedRed(*image, 2), 0.5);
    image->setTexture(lang::make<CountingTexture>(128, 128, false));
    // readjustSize takes the current texture's 128x128 as the new size.
    image->readjustSize();
    expectRect(image->getBounds(image.get()), 0, 0, 128, 128);

    try {
        image->setTexture(nullptr);
        FAIL() << "null texture accepted";
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Texture cannot be null");
    }
}

TEST_F(ImageTest, SmoothingNamesAreChecked) {
    Ref<Image> image = lang::make<Image>(texture);
    image->setSmoothing("trilinear");
    EXPECT_EQ(image->smoothing(), "trilinear");
    try {
        image->setSmoothing("blurry");
        FAIL() << "unknown smoothing accepted";
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid smoothing mode: blurry");
    }
    // A rejected name leaves the previous smoothing mode in place.
    EXPECT_EQ(image->smoothing(), "trilinear");
}

TEST_F(ImageTest, TheTextureAdjustsTheCopiedVerticesOnlyAfterAChange) {
    Ref<Image> image = lang::make<Image>(texture);
    // The target holds eight vertices, so the image can be copied twice, at vertex offsets 0 and
    // 4.
    VertexData target(8, true);
    image->copyVertexDataTransformedTo(target, 0);
    image->copyVertexDataTransformedTo(target, 4);
    // Two copies but only one adjustment: the adjusted coordinates are cached and reused until
    // something invalidates them.
    EXPECT_EQ(texture->adjustments, 1);
    Point uv;
    target.getTexCoords(7, uv);
    // Vertex 7 is vertex 3 of the second copy: its stored u of 1, plus the texture's +10, gives
    // 11.
    EXPECT_EQ(uv.x, 11);  // adjusted copy
    EXPECT_EQ(image->getTexCoords(3).x, 1);  // the stored coordinates stay unadjusted

    image->setTexture(texture);  // the same texture: nothing to redo
    image->copyVertexDataTo(target);
    EXPECT_EQ(texture->adjustments, 1);

    // Changing a texture coordinate invalidates the cache, so the next copy adjusts again; vertex
    // 1's u becomes 0.5 + 10 = 10.5.
    image->setTexCoordsTo(1, 0.5, 0);
    image->copyVertexDataTo(target);
    EXPECT_EQ(texture->adjustments, 2);
    target.getTexCoords(1, uv);
    EXPECT_EQ(uv.x, 10.5);
}

TEST_F(ImageTest, DisposeForReuseKeepsTheTextureAndDropsListeners) {
    Ref<Image> image = lang::make<Image>(texture);
    image->setColor(0xFF0000);
    int calls = 0;
    image->addEventListener("custom", lang::Function([&calls] { ++calls; }));
    EXPECT_TRUE(image->dispatching());
    // This plain dispose keeps the texture but resets the colour to white and drops every
    // listener, so dispatching() turns false.
    image->dispose();
    EXPECT_FALSE(image->dispatching());
    EXPECT_EQ(image->texture(), texture.get());
    EXPECT_EQ(image->color(), 0xFFFFFFu);
    image->dispatchEventWith("custom");
    EXPECT_EQ(calls, 0);
}

// The reuse form of disposal lets go of a filter: released once, and gone from the image.
TEST_F(ImageTest, DisposeReleasesTheFilter) {
    // The filter only counts release calls; its render does nothing.
    class CountingFilter : public engine::filters::FragmentFilter {
    public:
        void release() override { ++releases; }
        void render(engine::display::DisplayObject*, engine::core::RenderSupport&, double) override {}
        int releases = 0;
    };
    km2test::HeadlessEngine gpu;  // a filter belongs to the engine that is current when it is made
    Ref<Image> image = lang::make<Image>(texture);
    Ref<CountingFilter> filter = lang::make<CountingFilter>();
    image->setFilter(filter);
    image->dispose();
    EXPECT_EQ(filter->releases, 1);
    EXPECT_EQ(image->filter(), nullptr);
    // A second dispose finds no filter left, so release is not called again.
    image->dispose();
    EXPECT_EQ(filter->releases, 1);
}

TEST_F(ImageTest, ThePoolKeepsAtMost2048ReleasedImages) {
    std::vector<Ref<Image>> images;
    // 2049 images, one more than the pool keeps.
    for (int i = 0; i < 2049; ++i) images.push_back(lang::make<Image>(texture));
    // toPool clears the texture of every image it is given, including the one the pool then
    // declines to keep.
    for (const Ref<Image>& image : images) Image::toPool(image);
    EXPECT_EQ(Image::poolSize(), 2048);
    for (const Ref<Image>& image : images) EXPECT_EQ(image->texture(), nullptr);
    EXPECT_TRUE(images[0]->_inPool);
    // The 2049th image finds the pool full and is not marked as pooled.
    EXPECT_FALSE(images[2048]->_inPool);  // released, but not kept

    // Last in, first out.
    Ref<CountingTexture> other = lang::make<CountingTexture>(16, 16);
    // The pool hands back the most recently added image that it kept, images[2047], and shrinks by
    // one.
    EXPECT_EQ(Image::fromPool(other).get(), images[2047].get());
    EXPECT_EQ(Image::poolSize(), 2047);
}

TEST_F(ImageTest, APooledImageComesBackResetForItsNewTexture) {
    Ref<Sprite> parent = lang::make<Sprite>();
    Ref<Image> image = lang::make<Image>(texture);
    parent->addChild(image);
    image->setName("old");
    image->setAlpha(0.3);
    image->setX(40);
    image->setBlendMode("add");
    image->setSmoothing("none");
    image->setColor(0x00FF00);
    image->setVertexAlpha(1, 0.5);
    image->setTexCoordsTo(3, 0.25, 0.25);
    int calls = 0;
    image->addEventListener("custom", lang::Function([&calls] { ++calls; }));

    Image::toPool(image);
    // Pooling removes the image from its parent first, which also disposes it.
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(image->parent(), nullptr);
    image->dispatchEventWith("custom");
    EXPECT_EQ(calls, 0);  // the parent disposed it: listeners gone

    Ref<CountingTexture> other = lang::make<CountingTexture>(20, 10);
    Ref<Image> again = Image::fromPool(other);
    ASSERT_EQ(again.get(), image.get());
    EXPECT_EQ(again->texture(), other.get());
    // Reuse resets the name, alpha, position, blend mode, smoothing and pooled flag to their
    // defaults.
    EXPECT_TRUE(again->name().isNull());
    EXPECT_EQ(again->alpha(), 1.0);
    EXPECT_EQ(again->x(), 0.0);
    EXPECT_EQ(again->blendMode(), "auto");
    EXPECT_EQ(again->smoothing(), "bilinear");
    EXPECT_FALSE(again->_inPool);
    // The size comes from the new 20x10 texture, not from the old 64x32 one.
    expectRect(again->getBounds(again.get()), 0, 0, 20, 10);
    // Only the RGB bits are compared; each vertex colour is back to white.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again->getVertexColor(i) & 0xFFFFFF, 0xFFFFFFu) << i;
    EXPECT_EQ(again->getVertexAlpha(1), 0.5);  // vertex alphas survive pooling
    // The texture coordinate set to 0.25 earlier is back at its corner value of 1.0.
    EXPECT_EQ(again->getTexCoords(3).x, 1.0);

    // An empty pool makes a new image.
    Ref<Image> fresh = Image::fromPool(other);
    // The check only asks for a different object, so it holds whether or not images pooled by
    // other tests remain in the shared pool.
    EXPECT_NE(fresh.get(), image.get());
}

}  // namespace
