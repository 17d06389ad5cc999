// Textures of level packs drawn through the engine with real pixels (OpenGL through EGL
// surfaceless; skipped where there is none): an atlas region of an ATF pack, a trimmed movie
// frame with its frame rectangle, and a region of a PNG atlas whose definitions waited for its
// decoding, compared with tests/golden/assets_atlas_regions.png.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "support/Golden.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/ImageWriter.h"
#include "lvl/LevelWriter.h"

namespace {

using core::Assets;
using engine::display::Image;
using engine::textures::Texture;
using lang::Ref;
using lvl::AtlasWriter;
using lvl::LevelWriter;

class AssetsGoldenTest : public km2test::AssetsTest {
protected:
    void SetUp() override {
        std::string why;
        runtime.stage().setColor(0x203040);
        // The stage colour is set before `startGlEngine`. When that call returns false it fills
        // `why`, and `GTEST_SKIP` ends the test as skipped instead of failed.
        if (!startGlEngine(96, 96, &why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
    }
};

TEST_F(AssetsGoldenTest, AtlasRegionsAndATrimmedMovieFrame) {
    std::vector<Ref<Texture>> frames;
    // This replaces the movie-clip factory so the test can capture the trimmed movie's frame
    // textures. It returns a plain object because only the captured textures are used.
    Assets::sDisplayFactories.textureAnim = [&](const std::string&, const std::vector<Ref<Texture>>& textures, double,
                                                const auto&) {
        frames = textures;
        return lang::make<lang::Object>();
    };
    // Two atlases of the same 32×32 quadrant pixels. The ATF one holds image 1400 at (0,0,16,16)
    // and movie "Trimmed" with one frame cut at (17,17,14,14), whose frame rectangle (-3,-3,20,20)
    // places it inside a 20×20 frame. The PNG one holds image 1401 at (16,16,16,16).
    writePack("Gold_A", LevelWriter()
                            .useLevel("Gold")
                            .textureData("Gold/atf", 1, lvl::encodeAtfBgra(32, 32, km2test::quadrantAtlasPixels()))
                            .packedAssets("Gold/atf", AtlasWriter()
                                                          .image(1400, 0, 0, 16, 16)
                                                          .startMovie("Trimmed")
                                                          .frame(17, 17, 14, 14, -3, -3, 20, 20)
                                                          .endMovie()
                                                          .finish())
                            .textureData("Gold/png", 0, lvl::encodePng(32, 32, km2test::quadrantAtlasPixels()))
                            .packedAssets("Gold/png", AtlasWriter().image(1401, 16, 16, 16, 16).finish())
                            .end());
    loadPacks({"Gold_A"});
    // One captured texture means the movie's single frame reached the factory.
    ASSERT_EQ(frames.size(), 1u);

    auto* root = static_cast<engine::display::Sprite*>(engine->root());
    auto place = [&](const Ref<engine::display::DisplayObject>& object, double x, double y) {
        object->setX(x);
        object->setY(y);
        // At scale 2 a 16-pixel region covers 32 pixels, so objects placed at 4 and 50 stay apart
        // inside the 96×96 stage (4 + 32 = 36 < 50).
        object->setScale(2);
        root->addChild(object);
    };
    place(Assets::getTimelineImageByID(1400), 4, 4);
    place(lang::make<Image>(frames[0]), 50, 4);
    place(Assets::getTimelineImageByID(1401), 4, 50);

    runtime.advance(16);
    runtime.runFrame();
    // At least one present shows the frame was drawn before the picture is read back and compared.
    ASSERT_GT(glFrame->presents(), 0u);
    EXPECT_TRUE(km2test::matchesGolden(*glPicture(), "assets_atlas_regions"));
}

}  // namespace
