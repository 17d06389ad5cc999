// Sound assets: lookups by name with the fallback sound, big sounds decoded on first use and
// released, sounds without data, and sound groups with their volumes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "host/media/Mixer.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "lvl/LevelWriter.h"
#include "lvl/SoundWriter.h"

namespace {

using core::Assets;
using km2test::AssetsTest;
using km2test::FakeSound;
using lang::Ref;
using lvl::LevelWriter;
using lvl::TimelineBlock;

// Counts the lines that contain the text anywhere, not exact matches, so a check can require that
// a trace message appears exactly once.
int count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// The pack defines sound 3 and sound 4; a sound is found only under its level-qualified name, here
// "Univerzal/MenuKlik".
TEST_F(AssetsTest, Mp3SoundsAreFoundByNameAndMissingNamesGetTheFallback) {
    const std::vector<std::uint8_t> tone = lvl::encodeMp3Tone(660, 100);
    writePack("Univerzal_B", LevelWriter()
                                 .useLevel("Univerzal")
                                 .defineSound("SkretLek01v0", 3, lvl::encodeMp3Tone(440, 50))
                                 .defineSound("MenuKlik", 4, tone)
                                 .end());
    loadPacks({"Univerzal_B"});
    EXPECT_TRUE(Assets::existsSoundByName("Univerzal/MenuKlik"));
    // The bare name is not found because the level prefix is part of the key.
    EXPECT_FALSE(Assets::existsSoundByName("MenuKlik"));
    auto klik = lang::as<host::media::Sound>(Assets::getSoundByName("Univerzal/MenuKlik"));
    ASSERT_TRUE(klik);
    EXPECT_EQ(klik->bytesLoaded(), tone.size());
    // The tone is encoded as 100, and EXPECT_NEAR accepts any measured length from 40 to 160.
    EXPECT_NEAR(klik->length(), 100, 60);
    // The id lookup and the name lookup return the same object.
    EXPECT_EQ(Assets::getSound(4), klik);
    EXPECT_TRUE(klik->play());

    // A missing name returns whatever sits at id 3, which this pack filled with SkretLek01v0, and
    // it traces the miss.
    EXPECT_EQ(Assets::getSoundByName("Poklop/Nic"), Assets::mSounds[3]);
    EXPECT_TRUE(traced("!!!!!!!!!!!!!!!!!!!!!!! NO sound for: Poklop/Nic"));

    // Without the fallback sound: one shared silent sound, never null.
    Assets::resetForTests();
    // After resetForTests id 3 is empty, so a miss gets a shared object with no bytes instead of
    // the fallback.
    const Ref<lang::Object> silent = Assets::getSoundByName("Poklop/Nic");
    ASSERT_TRUE(silent);
    // A different missing name returns the very same object.
    EXPECT_EQ(Assets::getSoundByName("Les/Nic"), silent);
    auto sound = lang::as<host::media::Sound>(silent);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->bytesLoaded(), 0u);
    EXPECT_TRUE(sound->play());  // plays as silence
}

// The 1000001-byte sound is stored undecoded at load and the 1000-byte one is decoded at once;
// codec.decodings counts the calls to the fake codec.
TEST_F(AssetsTest, BigSoundsAreDecodedOnFirstUseAndReleasedBackToTheirBlock) {
    km2test::FakeCodec codec(runtime);
    // The codec must be installed before loadPacks so that the pack's sounds go through it.
    Assets::sSoundCodec = &codec;
    writePack("Tuleni_B", LevelWriter()
                              .useLevel("Tuleni")
                              .defineSound("More", 450, FakeSound::encode(5000, 1000001))
                              .defineSound("Plesk", 451, FakeSound::encode(200, 1000))
                              .end());
    loadPacks({"Tuleni_B"});
    EXPECT_EQ(codec.decodings, 1);  // only the small one
    // Slot 450 already holds an object before its first use, only undecoded.
    const Ref<lang::Object> empty = Assets::mSounds[450];
    ASSERT_TRUE(empty);
    EXPECT_FALSE(codec.decoded(*empty));

    const Ref<lang::Object> big = Assets::getSoundByName("Tuleni/More");
    // The first lookup decodes into the object already in the slot rather than storing a new one.
    EXPECT_EQ(big, empty);
    EXPECT_TRUE(codec.decoded(*big));
    EXPECT_EQ(Assets::getSoundByName("Tuleni/More"), big);
    EXPECT_EQ(codec.decodings, 2);  // decoded once

    // Release puts a new undecoded object in slot 450, so the old reference no longer matches. The
    // name stays known, and the next lookup decodes again from the kept 1000001-byte block, which
    // makes three decodings.
    Assets::releaseSoundIfPossible("Tuleni/More");
    ASSERT_NE(Assets::mSounds[450], big);
    EXPECT_FALSE(codec.decoded(*Assets::mSounds[450]));
    EXPECT_TRUE(Assets::existsSoundByName("Tuleni/More"));
    EXPECT_TRUE(codec.decoded(*Assets::getSoundByName("Tuleni/More")));
    EXPECT_EQ(codec.decodings, 3);  // again from the same block
    EXPECT_EQ(static_cast<FakeSound&>(*Assets::mSounds[450]).bytes.size(), 1000001u);

    // Small sounds, and names without a sound, are left alone.
    const Ref<lang::Object> small = Assets::mSounds[451];
    // Releasing a small sound or an unknown name changes nothing.
    Assets::releaseSoundIfPossible("Tuleni/Plesk");
    Assets::releaseSoundIfPossible("Tuleni/Nic");
    EXPECT_EQ(Assets::mSounds[451], small);
}

// 300 bytes of 0x55 give no sound data. Every lookup returns the same non-null object, and the
// trace line is written only on the first lookup.
TEST_F(AssetsTest, SoundsWithNoDataBehindThemPlaySilenceAndTraceOnce) {
    writePack("Kompotarna_B", LevelWriter()
                                  .useLevel("Kompotarna")
                                  .defineSound("Rozbity", 401, std::vector<std::uint8_t>(300, 0x55))
                                  .end());
    loadPacks({"Kompotarna_B"});
    const Ref<lang::Object> broken = Assets::getSoundByName("Kompotarna/Rozbity");
    ASSERT_TRUE(broken);
    EXPECT_EQ(Assets::getSoundByName("Kompotarna/Rozbity"), broken);
    EXPECT_EQ(count(trace.lines(), "No sound data for: Kompotarna/Rozbity"), 1);
    // play still reports true on an object without data.
    EXPECT_TRUE(lang::as<host::media::Sound>(broken)->play());

    // A big sound below the released ids whose level is gone: its block is freed, it stays silent.
    km2test::FakeCodec codec(runtime);
    Assets::sSoundCodec = &codec;
    writePack("Poklop_B", LevelWriter().useLevel("Poklop").defineSound("Vitr", 10, FakeSound::encode(100, 1000001)).end());
    loadPacks({"Poklop_B"});
    const std::uint64_t loaded = freeHeapBytes();
    // Unloading the level raises the free heap by exactly the 1000001 bytes of the undecoded
    // block.
    Assets::unloadLevel("Poklop");
    EXPECT_EQ(freeHeapBytes(), loaded + 1000001u);
    // Because the block is gone, the lookup returns an object the codec never decoded, and a
    // second lookup adds no second trace line.
    const Ref<lang::Object> vitr = Assets::getSoundByName("Poklop/Vitr");
    ASSERT_TRUE(vitr);
    EXPECT_FALSE(codec.decoded(*vitr));
    Assets::getSoundByName("Poklop/Vitr");
    EXPECT_EQ(count(trace.lines(), "No sound data for: Poklop/Vitr"), 1);
}

// The timeline declares groups 1 "fx", 2 "voices" and 0 "base". Setting a volume for group 0 or
// for an undeclared name is ignored, and reading an undeclared name reads group 0, which stays at
// 1.0.
TEST_F(AssetsTest, GroupVolumesAreSetByNameAndResetWhenAGroupIsDeclaredAgain) {
    const LevelWriter groups = LevelWriter()
                                   .useLevel("Sopouch")
                                   .timelineData(TimelineBlock().soundGroup(1, "fx").soundGroup(2, "voices").soundGroup(0, "base"))
                                   .end();
    writePack("Sopouch_A", groups);
    loadPacks({"Sopouch_A"});
    Assets::setSoundGroupVolume("fx", 0.3);
    Assets::setSoundGroupVolume("base", 0.2);    // group 0 never changes
    Assets::setSoundGroupVolume("unknown", 0.1);  // nor does an undeclared name
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolume(1), 0.3);
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolumeByName("fx"), 0.3);
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolume(0), 1.0);
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolumeByName("voices"), 1.0);
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolumeByName("unknown"), 1.0);  // group 0

    // It outlives the level; a pack that declares the group again resets it.
    Assets::unloadLevel("Sopouch");
    // The volume of 0.3 survives unloadLevel. Declaring group 1 again in Sopouch_B puts it back to
    // 1.0.
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolume(1), 0.3);
    writePack("Sopouch_B", LevelWriter().useLevel("Sopouch").timelineData(TimelineBlock().soundGroup(1, "fx")).end());
    loadPacks({"Sopouch_B"});
    EXPECT_DOUBLE_EQ(Assets::getSoundGroupVolume(1), 1.0);
}

}  // namespace
