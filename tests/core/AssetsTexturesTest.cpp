// Texture packs: ATF and image base textures, atlas definitions cut into sub-textures and
// texture-animation lists, movie files, and damaged atlas blocks, images and movies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "host/display/Loader.h"
#include "host/display/MovieClip.h"
#include "lang/Error.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/ImageWriter.h"
#include "lvl/LevelWriter.h"
#include "lvl/MovieWriter.h"

namespace {

using core::Assets;
using engine::textures::SubTexture;
using engine::textures::Texture;
using lang::Ref;
using lvl::AtlasWriter;
using lvl::LevelWriter;

// Both helpers encode the same 32x32 quadrant pixels, as ATF BGRA and as PNG, so the atlas entries
// can cut the same 16x16 regions from either one.
std::vector<std::uint8_t> atf32() { return lvl::encodeAtfBgra(32, 32, km2test::quadrantAtlasPixels()); }
std::vector<std::uint8_t> png32() { return lvl::encodePng(32, 32, km2test::quadrantAtlasPixels()); }

// Holds the arguments of one textureAnim factory call; the recorder appends one record per call,
// in call order.
struct AnimRecord {
    std::string name;
    std::vector<Ref<Texture>> textures;
    double fps;
    std::vector<std::pair<std::uint32_t, std::string>> labels;
};

class AssetsTexturesTest : public km2test::AssetsTest {
protected:
    // The engine is started before the recorder is installed. The damaged-block test installs the
    // recorder again after each resetForTests.
    AssetsTexturesTest() {
        startEngine();
        installAnimRecorder();
    }
    void installAnimRecorder() {
        // The factory returns a fresh plain object, so each texture animation gets a non-null
        // entry without a real display object being built.
        Assets::sDisplayFactories.textureAnim = [this](const std::string& name, const std::vector<Ref<Texture>>& t,
                                                       double fps, const auto& labels) {
            anims.push_back({name, t, fps, labels});
            return lang::make<lang::Object>();
        };
    }
    // at() throws std::out_of_range for an id with no entry. An entry that is null or not a
    // SubTexture throws a runtime_error that names the id.
    const SubTexture& sub(std::uint32_t id) {
        auto* s = dynamic_cast<SubTexture*>(Assets::mSubTextures.at(id).get());
        if (!s) throw std::runtime_error("no sub-texture " + std::to_string(id));
        return *s;
    }
    // Returns only the first line of the first reported error, or an empty string when none was
    // reported, so tests can compare the message head alone.
    std::string firstError() const {
        if (runtime.reportedErrors().empty()) return "";
        const std::string& e = runtime.reportedErrors()[0];
        return e.substr(0, e.find('\n'));
    }
    std::vector<AnimRecord> anims;
};

// The comparisons are exact because every expected value is a whole number taken straight from the
// atlas entries.
void expectRect(const host::geom::Rectangle& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST_F(AssetsTexturesTest, AtfTexturesAreCutIntoImagesAndAnimationListsAndEndTheirSlice) {
    // The free heap is read before the pack is written; the check at the end shows that the
    // definition blocks read from it were all freed.
    const std::uint64_t freeBefore = freeHeapBytes();
    writePack("Poklop_A", LevelWriter()
                              .useLevel("Poklop")
                              .textureData("Poklop/atlas0", 1, atf32())
                              .stringPool({{7, "after the upload"}})
                              .packedAssets("Poklop/atlas0", AtlasWriter()
                                                                 .image(1400, 0, 0, 16, 16)
                                                                 .image(5, 16, 0, 16, 16)
                                                                 .startMovie("Blink")
                                                                 .frame(0, 16, 16, 16)
                                                                 .frame(16, 16, 8, 8, -2, -3, 12, 12)
                                                                 .endMovie({{1, "open"}, {2, "shut"}})
                                                                 .startMovie("Empty")
                                                                 .endMovie()
                                                                 .finish())
                              .end());
    Assets::addAssetFileToPreloadQue("Poklop_A");
    bool done = false;
    assets().preloadFiles([&] { done = true; });
    // After one frame the texture is registered and one ATF upload is pending. String 7, whose
    // command comes after the upload, is still null, which shows that the upload ended the frame's
    // slice.
    runFrames(1);
    // The texture exists at once; its upload ended the slice before the next command.
    ASSERT_TRUE(Assets::mBaseTextures.count("Poklop/atlas0"));
    EXPECT_EQ(assets().mNumATFUploads, 1);
    EXPECT_TRUE(Assets::mPoolStrings[7].isNull());
    // At most ten more frames are run for the rest of the pack; on failure the first reported
    // error is printed.
    for (int i = 0; i < 10 && !done; ++i) runFrames(1);
    ASSERT_TRUE(done) << firstError();
    EXPECT_EQ(assets().mNumATFUploads, 0);
    EXPECT_EQ(Assets::mPoolStrings[7], "after the upload");

    const Ref<Texture> atlas = Assets::mBaseTextures.at("Poklop/atlas0");
    EXPECT_EQ(atlas->nativeWidth(), 32);
    EXPECT_EQ(atlas->format(), "bgra");
    EXPECT_FALSE(atlas->mipMapping());
    EXPECT_FALSE(atlas->root()->onRestore());  // the packs are read again after a lost context
    EXPECT_EQ(Assets::mLevels.at("Poklop")->textureNames, std::vector<std::string>{"Poklop/atlas0"});
    EXPECT_EQ(sub(1400).parent(), atlas);
    expectRect(sub(1400).region(), 0, 0, 16, 16);
    expectRect(sub(5).region(), 16, 0, 16, 16);
    // The last atlas that definitions were cut from stays recorded as the active one.
    EXPECT_EQ(assets().activeAtlasTexture, atlas);

    // Each movie leads to one factory call, in definition order; "Empty" is still created, with no
    // frames.
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(anims[0].name, "Blink");
    // The atlas entries give no frame rate, and the factory receives 25.
    EXPECT_EQ(anims[0].fps, 25);
    ASSERT_EQ(anims[0].textures.size(), 2u);
    const auto* framed = dynamic_cast<SubTexture*>(anims[0].textures[1].get());
    // The eight-number frame gives a 16,16,8,8 region plus a -2,-3,12,12 frame rectangle. The
    // four-number frame before it has no frame rectangle.
    ASSERT_TRUE(framed && framed->frame());
    expectRect(framed->region(), 16, 16, 8, 8);
    expectRect(*framed->frame(), -2, -3, 12, 12);  // negative frame positions kept
    EXPECT_FALSE(anims[0].textures[0]->frame());
    EXPECT_EQ(anims[0].labels, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "open"}, {2, "shut"}}));
    EXPECT_EQ(anims[1].name, "Empty");
    EXPECT_TRUE(anims[1].textures.empty());
    EXPECT_EQ(Assets::mPoolTextureAnims.size(), 2u);
    // The movie under construction is cleared once endMovie has been read.
    EXPECT_FALSE(assets().activeMovieTextures);
    EXPECT_EQ(freeHeapBytes(), freeBefore);  // the definition blocks were freed

    // The same ATF texture again (another pack of the level) is passed over.
    writePack("Poklop_B", LevelWriter().useLevel("Poklop").textureData("Poklop/atlas0", 1, atf32()).end());
    // The same texture name from another pack of the level keeps the existing texture and is not
    // listed twice in textureNames.
    loadPacks({"Poklop_B"});
    EXPECT_EQ(Assets::mBaseTextures.at("Poklop/atlas0"), atlas);
    EXPECT_EQ(Assets::mLevels.at("Poklop")->textureNames.size(), 1u);
}

TEST_F(AssetsTexturesTest, ImageTexturesArriveWhenDecodedAndTheirAtlasDefinitionsWaitForThem) {
    writePack("Les_A", LevelWriter()
                           .useLevel("Les")
                           .textureData("Les/pic", 0, png32())
                           .packedAssets("Les/pic", AtlasWriter().image(1500, 16, 16, 16, 16).finish())
                           .textureData("Les/photo", 2, lvl::encodeJpeg(16, 16, std::vector<std::uint32_t>(256, 0xFF806040u)))
                           .end());
    const std::uint64_t freeBefore = freeHeapBytes();
    Assets::addAssetFileToPreloadQue("Les_A");
    bool done = false;
    assets().preloadFiles([&] { done = true; });
    // After this frame there are two loaders in flight, one per image, and neither the texture nor
    // sub-texture 1500 exists yet.
    runtime.runFrame();  // opens and reads the pack; the decodings are still in flight
    EXPECT_FALSE(Assets::mBaseTextures.count("Les/pic"));
    EXPECT_FALSE(Assets::mSubTextures[1500]);
    EXPECT_EQ(assets().loadersCounter, 2);
    for (int i = 0; i < 10 && !done; ++i) runFrames(1);
    ASSERT_TRUE(done) << firstError();

    const Ref<Texture> pic = Assets::mBaseTextures.at("Les/pic");
    EXPECT_EQ(pic->nativeWidth(), 32);
    // The atlas definition for "Les/pic" waited for its image and was then cut from the decoded
    // texture.
    EXPECT_EQ(sub(1500).parent(), pic);  // the deferred definitions ran against it
    expectRect(sub(1500).region(), 16, 16, 16, 16);
    EXPECT_EQ(Assets::mBaseTextures.at("Les/photo")->nativeWidth(), 16);
    EXPECT_TRUE(Assets::mLevels.at("Les")->textureNames.empty());  // image textures are not released by name
    EXPECT_EQ(freeHeapBytes(), freeBefore);

    // Decoded again into the texture that exists.
    writePack("Les_B", LevelWriter().useLevel("Les").textureData("Les/pic", 0, png32()).end());
    loadPacks({"Les_B"});
    // The second decode goes into the existing texture object and does not replace it.
    EXPECT_EQ(Assets::mBaseTextures.at("Les/pic"), pic);
}

TEST_F(AssetsTexturesTest, DamagedAtlasBlocksRaiseTheDefinitionErrorAndAreFreed) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::string atlas;  // the texture the block names
        Bytes block;
        bool definesFirst;  // the block's first entry is valid and stays registered
    };
    const Bytes image = AtlasWriter().image(1301, 0, 0, 8, 8).bytes();
    // Appends the given bytes after a valid image entry for 1301, so cases built with it expect
    // 1301 to stay registered.
    auto after = [&](Bytes rest) {
        Bytes b = image;
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    const std::vector<Case> cases = {
        {"no terminator", "T", image, true},
        {"an image crossing the end", "T", after({3, 1, 0, 0, 0}), true},
        {"a movie frame without a movie", "T", {6, 0, 0, 0, 0, 4, 0, 4, 0, 0}, false},
        {"a framed movie frame without a movie", "T",
         {7, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0}, false},
        {"an end without a movie", "T", {5, 0, 0, 0}, false},
        {"sub-command 1", "T", after({1, 0}), true},
        {"sub-command 8", "T", {8, 0}, false},
        {"a movie name crossing the end", "T", {4, 9, 0, 'a', 'b'}, false},
        {"a label crossing the end", "T", {4, 1, 0, 'a', 5, 1, 0, 1, 0, 9, 0, 'x', 0}, false},
        {"an image id beyond its table", "T", {3, 0xFF, 0xFF, 0, 0, 0, 0, 4, 0, 4, 0, 0}, false},
        {"an image of an atlas that does not exist", "Missing", image, false},
        {"a movie frame of an atlas that does not exist", "Missing", AtlasWriter().startMovie("m").frame(0, 0, 1, 1).finish(),
         false},
    };
    // Each case starts from reset assets, hooks installed again, the recorder installed again and
    // no reported errors.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assets::resetForTests();
        installHooks();
        installAnimRecorder();
        runtime.clearReportedErrors();
        writePack("Atlas", LevelWriter()
                               .useLevel("Budoar")
                               .textureData("T", 1, lvl::encodeAtfBgra(8, 8, std::vector<std::uint32_t>(64, ~0u)))
                               .packedAssets(c.atlas, c.block)
                               .end());
        Assets::addAssetFileToPreloadQue("Atlas");
        assets().preloadFiles([] {});
        runFrames(1);  // up to the upload
        // The heap is read after the upload frame. The later frames must leave it unchanged, so
        // nothing read from the damaged block stays allocated.
        const std::uint64_t freeBefore = freeHeapBytes();
        runFrames(3);
        EXPECT_EQ(firstError(), "Error: Invalid texture data definition command");
        EXPECT_EQ(freeHeapBytes(), freeBefore);
        // Sub-texture 1301 exists only in the cases where the valid first entry came before the
        // damage.
        EXPECT_EQ(static_cast<bool>(Assets::mSubTextures[1301]), c.definesFirst);
        // No animation is created, even in the cases that had begun a movie.
        EXPECT_TRUE(anims.empty());
        anims.clear();
    }

    // A block that starts with its terminator defines nothing, with or without an atlas.
    Assets::resetForTests();
    installHooks();
    runtime.clearReportedErrors();
    writePack("Empty", LevelWriter().useLevel("Budoar").packedAssets("Missing", AtlasWriter().finish()).end());
    // A block made of just the terminator, naming the atlas "Missing", leaves the heap unchanged
    // and cuts nothing.
    const std::uint64_t freeBefore = freeHeapBytes();
    loadPacks({"Empty"});
    EXPECT_EQ(freeHeapBytes(), freeBefore);
}

TEST_F(AssetsTexturesTest, ADamagedImageOrMovieLosesOnlyItselfAndItsWaitingDefinitions) {
    const std::vector<std::uint8_t> png = png32();
    const std::vector<std::uint8_t> movie = lvl::MovieWriter().finish();
    // The PNG loses its last 30 bytes and the movie keeps only its first 10 bytes, so both fail to
    // decode.
    writePack("Nora_A", LevelWriter()
                            .useLevel("Nora")
                            .textureData("Nora/cut", 0, std::vector<std::uint8_t>(png.begin(), png.end() - 30))
                            .packedAssets("Nora/cut", AtlasWriter().image(1310, 0, 0, 4, 4).finish())
                            .loadSWF("film", std::vector<std::uint8_t>(movie.begin(), movie.begin() + 10))
                            .stringPool({{9, "still read"}})
                            .end());
    const std::uint64_t freeBefore = freeHeapBytes();
    loadPacks({"Nora_A"});
    // The decoding failures are only logged, not reported as errors. The string pool after them is
    // still read, and the waiting sub-texture 1310 is never created.
    EXPECT_TRUE(runtime.reportedErrors().empty());
    EXPECT_EQ(Assets::mPoolStrings[9], "still read");
    EXPECT_FALSE(Assets::mBaseTextures.count("Nora/cut"));
    EXPECT_FALSE(Assets::mSubTextures[1310]);
    EXPECT_TRUE(logged("[ASSETS] Cannot decode texture Nora/cut: Invalid PNG image")) << trace.text();
    EXPECT_TRUE(logged("[ASSETS] Cannot decode movie film:")) << trace.text();
    // The heap returns to where it was before the pack was loaded.
    EXPECT_EQ(freeHeapBytes(), freeBefore);
}

TEST_F(AssetsTexturesTest, MovieFilesRegisterTheirNamedClipsWithTheirLevel) {
    lvl::MovieWriter m;
    // The clip has two frames. It is placed at depths 1, 2 and 3, and the unnamed child at depth 2
    // is not registered.
    const auto clip = m.clip({{}, {}});
    m.place(clip, 1, "MoreLoop");
    m.place(clip, 2, "");
    m.place(clip, 3, "VitrLoop");
    writePack("Majak_A", LevelWriter().useLevel("Majak").loadSWF("sounds", m.finish()).end());
    loadPacks({"Majak_A"});

    const auto& record = *Assets::mLevels.at("Majak");
    // The names are listed from the last child to the first, so "VitrLoop" at depth 3 comes before
    // "MoreLoop" at depth 1.
    EXPECT_EQ(record.flashMovies, (std::vector<std::string>{"VitrLoop", "MoreLoop"}));  // last child first
    ASSERT_EQ(record.loaders.size(), 1u);
    EXPECT_EQ(Assets::mFlashMovies.size(), 2u);
    auto more = lang::as<host::display::MovieClip>(Assets::getFlashMovie("MoreLoop"));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->totalFrames(), 2);
    EXPECT_FALSE(more->isPlaying());

    // The loader is kept in a local reference so it can be checked after unloadLevel. The unload
    // clears its content, detaches the clip, and makes a later lookup of the name throw
    // lang::Error.
    const Ref<host::display::Loader> loader = record.loaders[0];
    Assets::unloadLevel("Majak");
    EXPECT_TRUE(Assets::mFlashMovies.empty());
    EXPECT_FALSE(loader->content());
    EXPECT_FALSE(more->parent());
    EXPECT_TRUE(traced("Disposing loader: "));
    try {
        Assets::getFlashMovie("MoreLoop");
        ADD_FAILURE() << "no error";
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "Unknown FlashMovie with name: MoreLoop");
    }
}

}  // namespace
