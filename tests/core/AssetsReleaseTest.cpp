// The per-level release: which id ranges go whatever level filled them, which blocks, sounds,
// textures and movies go only with their own level, and the heap back to where it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/utils/memory/Memory.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/LevelWriter.h"
#include "lvl/MovieWriter.h"

namespace {

using core::Assets;
using engine::utils::memory::Memory;
using km2test::FakeSound;
using lang::Ref;
using lvl::AtlasWriter;
using lvl::LevelWriter;
using lvl::TimelineBlock;

// A 16 x 16 ATF texture, 256 pixels of one colour, is enough for the atlas regions to cut
// sub-textures from.
std::vector<std::uint8_t> atf() { return lvl::encodeAtfBgra(16, 16, std::vector<std::uint32_t>(256, 0xFF00FF00u)); }

// A level's pack holding one entry on each side of every release threshold.
LevelWriter levelPack(const std::string& level, bool big = true) {
    const std::vector<std::uint8_t> code = {2, 0, 0};
    LevelWriter w;
    w.useLevel(level)
        .textureData(level + "/atlas", 1, atf())
        .packedAssets(level + "/atlas", AtlasWriter().image(1299, 0, 0, 8, 8).image(1300, 8, 8, 8, 8).finish())
        .timelineData(TimelineBlock()
                          .object(599, code)
                          .object(600, code)
                          .shape2(99, 0, 0, 1)
                          .shape2(100, 0, 0, 1))
        .defineSound("Low", 389, FakeSound::encode(10, 100))
        .defineSound("Mid", 395, FakeSound::encode(10, 100))
        .defineSound("High", 400, FakeSound::encode(10, 100))
        .defineSoundRAW("Data", std::vector<std::uint8_t>(5000, 7));
    // The optional big sound lets a second load of the same level run without it.
    if (big) w.defineSound("Big", 401, FakeSound::encode(10, 1000001));
    lvl::MovieWriter movie;
    // The clip is registered under the level name plus "Loop", the key the release test looks up
    // in mFlashMovies.
    movie.place(movie.clip({{}}), 1, level + "Loop");
    w.loadSWF("movie", movie.finish()).end();
    return w;
}

class AssetsReleaseTest : public km2test::AssetsTest {
protected:
    AssetsReleaseTest() {
        startEngine();
        // The fake codec stands in as the sound decoder, so the defined sounds are decoded inside
        // the test runtime.
        Assets::sSoundCodec = &codec;
    }
    km2test::FakeCodec codec{runtime};
};

TEST_F(AssetsReleaseTest, IdRangesGoWhateverLevelFilledThemAndNamedDataOnlyWithItsLevel) {
    // Univerzal is loaded next to Poklop so the test can show that another level's texture and raw
    // sound survive Poklop's release.
    writePack("Univerzal_A", LevelWriter()
                                 .useLevel("Univerzal")
                                 .textureData("Univerzal/atlas", 1, atf())
                                 .defineSoundRAW("HvezdyVB", std::vector<std::uint8_t>(64, 9))
                                 .end());
    writePack("Poklop_A", levelPack("Poklop"));
    loadPacks({"Univerzal_A", "Poklop_A"});
    const Ref<engine::display::DisplayObject> kept = Assets::getTimelineImageByID(1299);
    const Ref<engine::display::DisplayObject> released = Assets::getTimelineImageByID(1300);
    auto parent = lang::make<engine::display::Sprite>();
    // The image at the threshold is placed on display, so the release has to take it out of its
    // parent.
    parent->addChild(released);
    // References kept here let the test inspect the sub-texture and atlas after the tables have
    // dropped them.
    const Ref<engine::textures::Texture> releasedSub = Assets::mSubTextures[1300];
    const Ref<engine::textures::Texture> poklopAtlas = Assets::mBaseTextures.at("Poklop/atlas");
    const Ref<display::TimelineMemoryBlock> universal = Assets::getSoundRAWMemory("Univerzal/HvezdyVB");
    ASSERT_TRUE(universal);

    Assets::unloadLevel("Poklop");
    EXPECT_TRUE(logged("[ASSETS] unloadLevel(Poklop)"));
    // Ids below the thresholds stay, those at them go.
    EXPECT_TRUE(Assets::mSubTextures[1299]);
    EXPECT_FALSE(Assets::mSubTextures[1300]);
    // The released sub-texture went back to its class pool rather than just being dropped.
    EXPECT_TRUE(static_cast<engine::textures::SubTexture&>(*releasedSub).inPool());
    EXPECT_EQ(Assets::mPoolImages[1299].size(), 1u);
    EXPECT_TRUE(Assets::mPoolImages[1300].empty());
    EXPECT_FALSE(released->parent());  // a pooled image is on display nowhere
    // Ids below the threshold keep their pooled image, which is handed out again unchanged.
    EXPECT_EQ(Assets::getTimelineImageByID(1299), kept);
    EXPECT_TRUE(Assets::spriteDefinitions[599]);
    EXPECT_FALSE(Assets::spriteDefinitions[600]);
    EXPECT_TRUE(Assets::shape2Definitions[99]);
    EXPECT_FALSE(Assets::shape2Definitions[100]);
    EXPECT_TRUE(Assets::mSounds[389]);
    // Sound 395 stays for an ordinary level; only the special levels release it.
    EXPECT_TRUE(Assets::mSounds[395]);
    EXPECT_FALSE(Assets::mSounds[400]);
    EXPECT_FALSE(Assets::mSounds[401]);
    EXPECT_TRUE(Assets::mSoundSources.empty());
    EXPECT_TRUE(Assets::existsSoundByName("Poklop/High"));  // names are never released
    // Textures, movies and the record of the level go; Univerzal's stay.
    EXPECT_FALSE(Assets::mBaseTextures.count("Poklop/atlas"));
    // The atlas's base texture is disposed, not just removed from the map.
    EXPECT_TRUE(poklopAtlas->root()->base()->isDisposed());
    EXPECT_TRUE(Assets::mBaseTextures.count("Univerzal/atlas"));
    EXPECT_FALSE(Assets::mFlashMovies.count("PoklopLoop"));
    ASSERT_TRUE(Assets::mLevels.count("Poklop"));
    // The level's key stays in mLevels with a null record, which the reload replaces.
    EXPECT_FALSE(Assets::mLevels.at("Poklop"));
    EXPECT_FALSE(assets().isFileLoaded("Poklop"));
    EXPECT_TRUE(assets().isFileLoaded("Univerzal"));
    EXPECT_TRUE(Assets::mDataBlocks.empty());
    EXPECT_EQ(Memory::li8(universal->head()), 9);  // left in place, not freed

    // Loading the level again makes a new record and fills the tables again.
    writePack("Poklop_B", levelPack("Poklop", false));
    loadPacks({"Poklop_B"});
    ASSERT_TRUE(Assets::mLevels.at("Poklop"));
    EXPECT_TRUE(Assets::mSubTextures[1300]);
    EXPECT_TRUE(Assets::mFlashMovies.count("PoklopLoop"));
}

TEST_F(AssetsReleaseTest, TheTwoSpecialLevelsReleaseTenMoreSoundsAndKeepTheirBlocks) {
    writePack("PlanetaMnisi_A", levelPack("PlanetaMnisi"));
    loadPacks({"PlanetaMnisi_A"});
    // The block count before the release; the special level must leave it unchanged.
    const std::size_t blocks = Assets::mDataBlocks.size();
    ASSERT_GT(blocks, 0u);
    Assets::unloadLevel("PlanetaMnisi");
    EXPECT_TRUE(Assets::mSounds[389]);
    // The special level's release reaches from a lower id, so 395 goes with 400 and 401, while 389
    // stays.
    EXPECT_FALSE(Assets::mSounds[395]);
    EXPECT_EQ(Assets::mDataBlocks.size(), blocks);
    EXPECT_TRUE(Assets::mSoundSources.empty());  // big sounds go with any level
}

TEST_F(AssetsReleaseTest, AnUnknownLevelOnlyLogs) {
    writePack("Les_A", levelPack("Les"));
    loadPacks({"Les_A"});
    // Free heap bytes before the call; an unknown level must neither free nor allocate anything.
    const std::uint64_t freeBefore = freeHeapBytes();
    Assets::unloadLevel("Nora");
    EXPECT_TRUE(logged("[ASSETS] unloadLevel(Nora)"));
    EXPECT_EQ(freeHeapBytes(), freeBefore);
    // Les's released-range data is untouched, since only Poklop-named levels were asked for.
    EXPECT_TRUE(Assets::mSubTextures[1300]);
}

TEST_F(AssetsReleaseTest, HeapUsageReturnsToItsStartAfterEachLoadAndUnload) {
    writePack("Strojovna_A", levelPack("Strojovna"));
    const std::uint64_t freeBefore = freeHeapBytes();
    // The count of free areas shows whether the heap is back in as few pieces after each release.
    const std::size_t areasBefore = Memory::freeAreaLengths().size();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        loadPacks({"Strojovna_A"});
        // The load itself takes heap, so a release that frees nothing would fail the next check.
        EXPECT_LT(freeHeapBytes(), freeBefore);
        Assets::unloadLevel("Strojovna");
        EXPECT_EQ(freeHeapBytes(), freeBefore);
        EXPECT_EQ(Memory::freeAreaLengths().size(), areasBefore);  // compacted again
        EXPECT_TRUE(logged("[MEM] Free bytes:"));  // the heap report
    }
}

}  // namespace
