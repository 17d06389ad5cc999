// TextureAtlas: parsing regions with frames, rotation and scale, names in order, lookups, and
// entries that do not fit their texture.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "support/TraceCapture.h"

namespace {

using engine::textures::SubTexture;
using engine::textures::Texture;
using engine::textures::TextureAtlas;
using host::geom::Rectangle;
using lang::Ref;

// An atlas texture of a given size in points and scale, without a GPU object.
class SheetTexture : public Texture {
public:
    // Reports a fixed size and scale, and counts dispose calls so tests can tell whether the atlas
    // disposed it.
    SheetTexture(double w, double h, double scale) : w_(w), h_(h), scale_(scale) {}
    double width() const override { return w_; }
    double height() const override { return h_; }
    double scale() const override { return scale_; }
    void dispose() override { ++disposals; }
    int disposals = 0;

private:
    double w_, h_, scale_;
};

class TextureAtlasTest : public testing::Test {
protected:
    // A 256 x 256 sheet at scale 1, so atlas coordinates are used as given.
    Ref<SheetTexture> sheet = lang::make<SheetTexture>(256, 256, 1);
};

TEST_F(TextureAtlasTest, ParsesRegionsFramesAndRotation) {
    const char* xml = R"(<TextureAtlas imagePath="atlas.png">
        <SubTexture name="plain" x="0" y="0" width="64" height="32"/>
        <SubTexture name="trimmed" x="64" y="0" width="30" height="40" frameX="-5" frameY="-2" frameWidth="40" frameHeight="50"/>
        <SubTexture name="turned" x="100" y="0" width="20" height="60" rotated="TRUE"/>
        <SubTexture name="zeroFrame" x="0" y="40" width="8" height="8" frameX="0" frameY="0" frameWidth="0" frameHeight="8"/>
        <Other name="ignored" x="0" y="0" width="1" height="1"/>
        <SubTexture name="plain" x="0" y="100" width="16" height="16"/>
    </TextureAtlas>)";
    // Only SubTexture elements become regions. A repeated name replaces the earlier entry, rotated
    // is accepted in upper case, and frameWidth 0 leaves an entry without a frame.
    TextureAtlas atlas(sheet, lang::String(xml));
    EXPECT_EQ(atlas.texture(), sheet);

    ASSERT_TRUE(atlas.getRegion("plain"));
    EXPECT_TRUE(atlas.getRegion("plain")->equals(Rectangle(0, 100, 16, 16)));  // the later entry wins
    EXPECT_EQ(atlas.getFrame("plain"), nullptr);
    EXPECT_FALSE(atlas.getRotation("plain"));

    ASSERT_TRUE(atlas.getFrame("trimmed"));
    EXPECT_TRUE(atlas.getFrame("trimmed")->equals(Rectangle(-5, -2, 40, 50)));

    EXPECT_TRUE(atlas.getRotation("turned"));
    Texture* turned = atlas.getTexture("turned");
    ASSERT_TRUE(turned);
    // A rotated 20 x 60 region reports its sides swapped.
    EXPECT_EQ(turned->width(), 60);
    EXPECT_EQ(turned->height(), 20);

    EXPECT_EQ(atlas.getFrame("zeroFrame"), nullptr);  // a zero frame width means no frame

    // Textures are made directly over the sheet without owning it, so the pool stays empty.
    auto* sub = lang::as<SubTexture>(atlas.getTexture("trimmed"));
    ASSERT_TRUE(sub);
    EXPECT_FALSE(sub->ownsParent());
    EXPECT_EQ(sub->parent(), sheet);
    EXPECT_EQ(SubTexture::poolSize(), 0);  // made directly, not from the pool

    EXPECT_EQ(atlas.getTexture("ignored"), nullptr);
    EXPECT_EQ(atlas.getRegion("missing"), nullptr);
    EXPECT_EQ(atlas.getFrame("missing"), nullptr);
    EXPECT_FALSE(atlas.getRotation("missing"));
}

TEST_F(TextureAtlasTest, CoordinatesAreDividedByTheTextureScale) {
    // At scale 2, every coordinate, frame included, is halved: x 100 becomes 50 and frameWidth 60
    // becomes 30.
    Ref<SheetTexture> retina = lang::make<SheetTexture>(128, 128, 2);
    TextureAtlas atlas(retina, lang::String(R"(<a><SubTexture name="x" x="100" y="20" width="50" height="40"
        frameX="-4" frameY="0" frameWidth="60" frameHeight="40"/></a>)"));
    EXPECT_TRUE(atlas.getRegion("x")->equals(Rectangle(50, 10, 25, 20)));
    EXPECT_TRUE(atlas.getFrame("x")->equals(Rectangle(-2, 0, 30, 20)));
}

TEST_F(TextureAtlasTest, NamesAreSortedIgnoringCaseAndFilteredByPrefix) {
    TextureAtlas atlas(sheet);
    const Rectangle r(0, 0, 1, 1);
    // The names are inserted out of order; listing sorts them ignoring case, so A comes before b.
    for (const char* name : {"b", "A", "C"}) atlas.addRegion(name, r);
    EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"A", "b", "C"}));
    // Prefix filtering is case-sensitive: "b" matches but "B" does not.
    EXPECT_EQ(atlas.getNames("b"), std::vector<std::string>{"b"});
    EXPECT_TRUE(atlas.getNames("B").empty());

    // aa sorts after A, since A is a prefix of aa when case is ignored.
    atlas.addRegion("aa", r);  // after a listing: the next one has it in place
    EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"A", "aa", "b", "C"}));

    std::vector<Ref<Texture>> result = {Ref<Texture>(sheet)};
    // getTextures appends in name order to what the vector already holds, so the sheet stays first
    // and the four textures follow it.
    atlas.getTextures("", result);
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0], sheet);  // earlier entries stay
    EXPECT_EQ(result[1].get(), atlas.getTexture("A"));
    EXPECT_EQ(result[4].get(), atlas.getTexture("C"));
    // Only aa starts with a lower-case a.
    EXPECT_EQ(atlas.getTextures("a").size(), 1u);

    atlas.removeRegion("aa");
    EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"A", "b", "C"}));
    // Removing an entry disposes its sub-texture, which lands in the pool; a missing name is
    // ignored.
    EXPECT_EQ(SubTexture::poolSize(), 1);  // the removed sub-texture was disposed
    atlas.removeRegion("nothing");
    EXPECT_EQ(atlas.getNames().size(), 3u);
}

TEST_F(TextureAtlasTest, DisposeDisposesTheAtlasTextureOnly) {
    TextureAtlas atlas(sheet, lang::String(R"(<a><SubTexture name="x" x="0" y="0" width="5" height="5"/></a>)"));
    // dispose calls the sheet's dispose once, leaves the sub-textures out of the pool and keeps
    // them reachable.
    atlas.dispose();
    EXPECT_EQ(sheet->disposals, 1);
    EXPECT_EQ(SubTexture::poolSize(), 0);
    EXPECT_TRUE(atlas.getTexture("x"));
}

// One bad entry must not cost a description its good regions: entries outside the texture or
// without numeric geometry are registered as they stand, each named on the trace output.
TEST_F(TextureAtlasTest, EntriesThatDoNotFitTheTextureAreKeptAndReported) {
    km2test::TraceCapture trace;
    // The trace names wide, left, nosize and text in document order; good and edge fit and are not
    // reported.
    TextureAtlas atlas(sheet, lang::String(R"(<a>
        <SubTexture name="good" x="0" y="0" width="10" height="10"/>
        <SubTexture name="wide" x="200" y="0" width="57" height="10"/>
        <SubTexture name="left" x="-1" y="0" width="10" height="10"/>
        <SubTexture name="nosize" x="0" y="0"/>
        <SubTexture name="text" x="left" y="0" width="10" height="10"/>
        <SubTexture name="edge" x="200px" y=" 1e1" width="56" height="246"/>
    </a>)"));
    EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"edge", "good", "left", "nosize", "text", "wide"}));
    // wide ends at 200 + 57 = 257, one point past the 256-point sheet; left starts at -1.
    EXPECT_TRUE(atlas.getRegion("wide")->equals(Rectangle(200, 0, 57, 10)));
    EXPECT_TRUE(atlas.getRegion("left")->equals(Rectangle(-1, 0, 10, 10)));
    // A missing attribute, or one that does not start with a number, reads as NaN.
    EXPECT_TRUE(std::isnan(atlas.getRegion("nosize")->width));
    EXPECT_TRUE(std::isnan(atlas.getRegion("text")->x));
    EXPECT_DOUBLE_EQ(atlas.getTexture("wide")->width(), 57);
    // The edges themselves are inside; numbers are read from the start of the text.
    EXPECT_TRUE(atlas.getRegion("edge")->equals(Rectangle(200, 10, 56, 246)));
    ASSERT_EQ(trace.lines().size(), 4u);
    EXPECT_EQ(trace.lines()[0],
              "[Engine] Texture atlas region \"wide\" (200, 0, 57, 10) lies outside its texture of 256x256 points");
    EXPECT_NE(trace.lines()[2].find("\"nosize\" (0, 0, NaN, NaN)"), std::string::npos) << trace.lines()[2];

    TextureAtlas direct(sheet);
    // addRegion stores a region as given, even one 300 points wide on a 256-point sheet.
    direct.addRegion("x", Rectangle(0, 0, 300, 1));
    EXPECT_TRUE(direct.getRegion("x")->equals(Rectangle(0, 0, 300, 1)));
    // XML cut off inside a tag is refused with a TypeError.
    EXPECT_THROW(TextureAtlas(sheet, lang::String("<a><SubTexture name=")), lang::TypeError);
}

TEST_F(TextureAtlasTest, AnUnnamedEntryIsCalledNull) {
    TextureAtlas atlas(sheet, lang::String(R"(<a><SubTexture x="1" y="2" width="3" height="4"/></a>)"));
    // A SubTexture without a name attribute is registered under the name "null".
    EXPECT_EQ(atlas.getNames(), std::vector<std::string>{"null"});
}

}  // namespace
