// The sound service of Global on the null sink and the virtual clock: effect slots and their
// take-over, volumes under the global factor, fades and stops, voice lines, ambience loops and
// music with cross-fades, fade-outs taken back and end notices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "core/ShellProbe.h"
#include "engine/animation/Juggler.h"
#include "host/display/MovieClip.h"
#include "host/events/Event.h"
#include "host/media/Mixer.h"
#include "host/utils/timers.h"
#include "lang/Random.h"
#include "support/SoundServiceFixture.h"

namespace {

using core::Global;
using host::media::SoundChannel;
using km2test::SoundServiceTest;
using lang::Ref;

// One frame of the virtual clock in milliseconds; tests add it after a fade's length so that the
// frame which completes the fade also runs before the check.
constexpr double kFrame = SoundServiceTest::kFrameMs;

// Value handed back by fixedRandom, which the tests install with lang::setRandomSource; each test
// sets it just before the call whose random draw it wants to fix.
double sRandomValue = 0.0;
double fixedRandom() { return sRandomValue; }

// Returns, in trace order, the text after the missing-sound prefix on each trace line that
// contains it (anywhere in the line). The test sounds have no such names, so this trace is how the
// tests see which sound name a call chose.
std::vector<std::string> missingSounds(const std::vector<std::string>& lines) {
    const std::string prefix = "!!!!!!!!!!!!!!!!!!!!!!! NO sound for: ";
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        if (const auto at = line.find(prefix); at != std::string::npos) names.push_back(line.substr(at + prefix.size()));
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------------------------

class EffectsTest : public SoundServiceTest {
protected:
    // The 800 ms sound is under one second and the 3000 ms one is not, which the short-effect and
    // last-second rules below depend on.
    EffectsTest() {
        addSound("Les/Dlouhy", 3000);
        addSound("Les/Kratky", 800);
    }
};

TEST_F(EffectsTest, SlotsFillFromTheTopAndSlotZeroIsTakenOverWithoutStoppingItsChannel) {
    std::vector<Ref<SoundChannel>> tracked;
    // Thirty-one long effects fill the table's slots from the top down, each one still holding its
    // channel.
    for (int i = 0; i < 31; ++i) tracked.push_back(Global::playSound("Les/Dlouhy"));
    // The thirty-second effect lands in slot 0.
    const Ref<SoundChannel> inSlot0 = Global::playSound("Les/Dlouhy");
    ASSERT_TRUE(inSlot0);
    for (const auto& c : tracked) ASSERT_TRUE(c);

    // Every mixer voice plays: the next effect gets no channel, and slot 0 lets its own go.
    EXPECT_FALSE(Global::playSound("Les/Dlouhy"));
    Global::setGlobalVolume(0.5);
    // The failed call above released slot 0. Only the 31 channels still in the table follow the
    // factor, so slot 0's channel keeps 1.0 while it goes on playing.
    for (const auto& c : tracked) EXPECT_EQ(volume(c), 0.5);
    EXPECT_EQ(volume(inSlot0), 1.0);
    EXPECT_TRUE(inSlot0->playing());

    // A channel stopped behind the table's back still holds its slot (its position stays low),
    // so the next effect takes slot 0 again.
    tracked[0]->stop();
    const Ref<SoundChannel> taker = Global::playSound("Les/Dlouhy", 0.8);
    ASSERT_TRUE(taker);
    // The asked volume is scaled by the factor: 0.8 x 0.5 = 0.4; at 0.25 it becomes 0.8 x 0.25 =
    // 0.2.
    EXPECT_EQ(volume(taker), 0.4);
    Global::setGlobalVolume(0.25);
    EXPECT_EQ(volume(taker), 0.2);
    EXPECT_EQ(volume(tracked[1]), 0.25);
    EXPECT_EQ(volume(inSlot0), 1.0);
}

TEST_F(EffectsTest, ShortEffectsAndEffectsInTheirLastSecondLeaveTheTable) {
    // An effect under a second counts as free at once: the next one takes its slot.
    const Ref<SoundChannel> shortOne = Global::playSound("Les/Kratky");
    const Ref<SoundChannel> longOne = Global::playSound("Les/Dlouhy");
    Global::setGlobalVolume(0.5);
    // The 800 ms effect was never kept in the table, so the factor leaves it at 1.0, while the
    // 3000 ms one is rescaled to 1.0 x 0.5.
    EXPECT_EQ(volume(shortOne), 1.0);
    EXPECT_EQ(volume(longOne), 0.5);

    // Within its last second a change of the factor lets the slot go and the channel alone.
    const Ref<host::media::Sound> sound = lang::as<host::media::Sound>(core::Assets::getSoundByName("Les/Dlouhy"));
    // Runs the clock to 100 ms into the sound's last second: 3000 - 1000 + 100 = 2100 ms.
    play(sound->length() - 1000 + 100);
    ASSERT_TRUE(longOne->playing());
    Global::setGlobalVolume(0.25);
    EXPECT_EQ(volume(longOne), 0.5);
    // The slot was already let go, so emptying the table with no fade does not reach this channel.
    Global::stopLastLongChanels(0);
    EXPECT_TRUE(longOne->playing());
}

TEST_F(EffectsTest, EffectsPlayAtTheirVolumeTimesTheGlobalFactor) {
    struct Case {
        double volume, factor, expected;
    };
    // The last case shows that a factor of 0 silences even a 0.8 effect: 0.8 x 0 = 0.
    for (const Case& c : {Case{1, 1, 1}, Case{0.5, 1, 0.5}, Case{1, 0.5, 0.5}, Case{0.5, 0.5, 0.25}, Case{0.8, 0, 0}}) {
        Global::setGlobalVolume(c.factor);
        const Ref<SoundChannel> channel = Global::playSound("Les/Dlouhy", c.volume);
        EXPECT_DOUBLE_EQ(volume(channel), c.expected) << c.volume << " x " << c.factor;
        // Empties the table after each case so the five effects never compete for slots.
        Global::stopLastLongChanels(0);
    }

    // The menu's factor: its click sounds unreduced.
    Global::setGlobalVolume(0.5);
    // Under a factor of 0.5 the menu factor is its inverse, 2.0, so a click asked at 2.0 plays at
    // 2.0 x 0.5 = 1.0. Under 0 it falls back to 1.0.
    EXPECT_EQ(Global::menuVolume(), 2.0);
    EXPECT_EQ(volume(Global::playSound("Les/Kratky", Global::menuVolume())), 1.0);
    Global::setGlobalVolume(0);
    EXPECT_EQ(Global::menuVolume(), 1.0);

    // The same factor again changes nothing, not even a channel changed by other means.
    Global::setGlobalVolume(0.5);
    const Ref<SoundChannel> channel = Global::playSound("Les/Dlouhy", 0.4);
    // The volume is set directly on the channel, bypassing the service; the stored 0.4 is
    // untouched.
    channel->setSoundTransform(lang::make<host::media::SoundTransform>(0.9));
    Global::setGlobalVolume(0.5);
    // Had the factor been reapplied, the channel would have been reset to 0.4 x 0.5 = 0.2.
    EXPECT_EQ(volume(channel), 0.9);

    // A missing name plays the fallback sound (here the silent one) and says which was missing.
    EXPECT_TRUE(Global::playSound("Les/Nic"));
    // The list holds exactly one entry, so the fallback trace is written once per missing name.
    EXPECT_EQ(missingSounds(trace.lines()), std::vector<std::string>{"Les/Nic"});
}

TEST_F(EffectsTest, VolumeChangesFadeLinearlyAndStopsFadeOutFirst) {
    const Ref<SoundChannel> channel = Global::playSound("Les/Dlouhy");
    // A fade from 1.0 to 0.5 over one second. At 500 ms it is linearly halfway, 1.0 - 0.5 x 0.5 =
    // 0.75.
    Global::volumeChannel(channel, 0.5, 1.0);
    play(500);
    EXPECT_NEAR(volume(channel), 0.75, 1e-9);
    play(500);
    EXPECT_NEAR(volume(channel), 0.5, 1e-9);
    // The slot keeps the asked volume, so the factor applies to it.
    Global::setGlobalVolume(0.5);
    EXPECT_DOUBLE_EQ(volume(channel), 0.25);

    // A stop with a fade leaves the table at once: a change of the factor meanwhile neither
    // re-volumes it nor cancels the fade.
    Global::stopChannel(channel, 0.5);
    play(250);
    EXPECT_NEAR(volume(channel), 0.125, 1e-9);
    Global::setGlobalVolume(1);
    // If the channel were still in the table, a factor of 1 would have set it back to 0.5.
    EXPECT_NEAR(volume(channel), 0.125, 1e-9);
    EXPECT_TRUE(channel->playing());
    // The fade ends at 500 ms; the extra frame lets the step that stops the channel run.
    play(250 + kFrame);
    EXPECT_FALSE(channel->playing());

    // Null channels are accepted and ignored.
    Global::stopChannel(nullptr, 1);
    Global::volumeChannel(nullptr, 1, 1);
}

TEST_F(EffectsTest, LeavingASceneFadesOutEveryTrackedEffectEvenOnesThatEnded) {
    addSound("Les/Lusk", 300);
    // A 300 ms effect that has finished by the 500 ms mark; the fade-out below must cope with it
    // still being tracked without failing.
    const Ref<SoundChannel> ended = Global::playSound("Les/Lusk");
    play(500);
    ASSERT_FALSE(ended->playing());
    const Ref<SoundChannel> a = Global::playSound("Les/Dlouhy");
    const Ref<SoundChannel> b = Global::playSound("Les/Dlouhy", 0.6);
    // Taken out of the table by its own two-second stop, so the table-wide fade that follows does
    // not shorten it.
    Global::stopChannel(b, 2.0);
    // Fades every effect left in the table from its volume to 0 over half a second: a is at 1.0 -
    // 0.5 = 0.5 after 250 ms.
    Global::stopLastLongChanels(0.5);
    play(250);
    EXPECT_NEAR(volume(a), 0.5, 1e-9);
    play(250 + kFrame);
    EXPECT_FALSE(a->playing());
    EXPECT_TRUE(b->playing());  // out of the table: its own two-second fade goes on
    // b's fade began 500 ms plus a frame earlier; 1500 ms more reach its two seconds.
    play(1500);
    EXPECT_FALSE(b->playing());
    // Emptied: a change of the factor finds nothing.
    Global::setGlobalVolume(0.5);
    EXPECT_EQ(volume(a), 0.0);
}

TEST_F(EffectsTest, VoiceLinesPickTheirSoundAndKeepHalfASecondApart) {
    // Every random draw in this test returns sRandomValue, so the sound chosen by each voice line
    // is known in advance.
    lang::setRandomSource(&fixedRandom);
    Global& global = Global::instance();
    auto* juggler = engine->juggler();
    // Moves the animation clock one second past its start, so the first line below is not within
    // half a second of time 0.
    juggler->advanceTime(1.0);

    sRandomValue = 0.9;
    // The draw is scaled by 3 and rounded to give the name's suffix. The argument picks the name's
    // stem: 1 gives SkretNe, 2 gives SkretNevim1, 3 gives SkretNevim2.
    global.rekniNevim(1);  // 2.7 rounds to 3
    juggler->advanceTime(0.5);
    sRandomValue = 0.1;
    global.rekniNevim(2);  // exactly half a second later: ignored
    juggler->advanceTime(0.01);
    // 0.51 s after the last line, just over the half second: plays, with 0.1 x 3 = 0.3 rounding to
    // suffix 0.
    global.rekniNevim(2);
    juggler->advanceTime(0.6);
    sRandomValue = 0.5;
    global.rekniNevim(3);  // 1.5 rounds to 2
    juggler->advanceTime(0.6);
    sRandomValue = 0.2;
    // 0.2 x 3 = 0.6 rounds to 1, giving SkretNe_1 in the expected list.
    global.rekniNe();
    EXPECT_EQ(missingSounds(trace.lines()),
              (std::vector<std::string>{"Univerzal/SkretNe_3", "Univerzal/SkretNevim1_0", "Univerzal/SkretNevim2_2",
                                        "Univerzal/SkretNe_1"}));

    // rekniSound adds up to 0.2 to the volume: 0.3 + 0.2 x 0.5 sounds as an effect at 0.4.
    juggler->advanceTime(0.6);
    sRandomValue = 0.5;
    global.rekniSound("Les/Dlouhy", 0.3);
    global.rekniSound("Les/Kratky", 1.0);  // too soon: ignored
    play(100);
    // The level of the mix with the voice line playing is later divided by the level for a plain
    // effect at 0.4; a ratio within 0.02 of 1 shows the two play at the same volume.
    const double voice = mixedLevel(300);
    // Removes the voice line's channel before the reference effect plays, so only the reference is
    // measured.
    Global::stopLastLongChanels(0);
    Global::playSound("Les/Dlouhy", 0.4);
    play(100);
    EXPECT_NEAR(voice / mixedLevel(300), 1.0, 0.02);
}

// ---------------------------------------------------------------------------------------------
// Ambience loops
// ---------------------------------------------------------------------------------------------

class AmbienceTest : public SoundServiceTest {
protected:
    AmbienceTest() {
        // Release checks in this fixture are made only on Les/Vitr, the one name marked here.
        addSound("Les/Vitr", 1000);
        addSound("Les/Dest", 1000, 660);
        addSound("Les/Dlouhy", 3000, 550);
        markBig("Les/Vitr");
    }
    // Looks up, by name, the channel the service keeps for an ambience loop.
    static Ref<SoundChannel> loop(const std::string& name) { return lang::as<SoundChannel>(Global::getAtmoLoop(name)); }
};

TEST_F(AmbienceTest, ALoopRunsOnOneChannelAndPlayingItAgainOnlyFadesIt) {
    // Volume 1 reached over a 3 s fade from 0, so after 1500 ms the volume is 0.5.
    Global::playAtmoLoop("Les/Vitr", 1, 3);
    const Ref<SoundChannel> channel = loop("Les/Vitr");
    ASSERT_TRUE(channel);
    play(1500);
    EXPECT_NEAR(volume(channel), 0.5, 1e-9);
    // The same name again starts no second channel. It fades from the current 0.5 to 1 over a
    // fresh 3 s: 0.5 + 0.5 x 1500/3000 = 0.75 after 1500 ms.
    Global::playAtmoLoop("Les/Vitr", 1, 3);
    EXPECT_EQ(loop("Les/Vitr"), channel);
    play(1500);
    EXPECT_NEAR(volume(channel), 0.75, 1e-9);
    // By now 3000 ms plus a frame have passed since the second call, so the fade has reached its
    // target.
    play(1500 + kFrame);
    EXPECT_NEAR(volume(channel), 1.0, 1e-9);
    // Far beyond the sound's length it still plays, on the one voice.
    EXPECT_TRUE(channel->playing());
    // About 4.5 s of play on a 1000 ms sound, still on a single mixer voice, shows the loop
    // repeats on its one channel.
    EXPECT_EQ(runtime->mixer()->voicesInUse(), 1u);
    EXPECT_TRUE(Global::isAtmoLoop("Les/Vitr"));
    EXPECT_FALSE(Global::isAtmoLoop("Les/Dest"));
}

TEST_F(AmbienceTest, AFadingLoopIsTakenBackAndOnlyAStoppedOneReleasesItsSamples) {
    Global::playAtmoLoop("Les/Vitr", 1);
    const Ref<SoundChannel> channel = loop("Les/Vitr");
    // A 2 s fade-out from 1; the name stops counting as a loop at once, while the channel keeps
    // sounding.
    Global::stopAtmoLoop("Les/Vitr", 2);
    EXPECT_FALSE(Global::isAtmoLoop("Les/Vitr"));
    play(1000);
    EXPECT_NEAR(volume(channel), 0.5, 1e-9);
    // Asking for the name during the fade-out reuses the fading channel. The new fade runs from
    // the current 0.5 to 0.5 over 1 s, so the volume holds.
    Global::playAtmoLoop("Les/Vitr", 0.5, 1);
    EXPECT_EQ(loop("Les/Vitr"), channel);
    play(1000 + kFrame);
    EXPECT_NEAR(volume(channel), 0.5, 1e-9);
    // The old fade-out would have reached 0 a second ago; playing on shows the play call cancelled
    // it.
    play(2000);  // the fade-out never completes
    EXPECT_TRUE(channel->playing());
    EXPECT_FALSE(released("Les/Vitr"));

    // Stopping a name that does not play does nothing, not even a release.
    Global::stopAtmoLoop("Les/Dest", 0);
    Global::stopAtmoLoop("Les/Nic", 1);

    // A stop at once while the loop fades out: the fade goes on and ends it.
    Global::stopAtmoLoop("Les/Vitr", 2);
    play(500);
    // Asked 500 ms into the 2 s fade-out, a stop with no fade does not cut the loop short; it ends
    // when the fade does, 1500 ms later.
    Global::stopAtmoLoop("Les/Vitr", 0);
    EXPECT_TRUE(channel->playing());
    EXPECT_FALSE(released("Les/Vitr"));
    play(1500 + kFrame);
    EXPECT_FALSE(channel->playing());
    // The samples are released only once the channel has actually stopped.
    EXPECT_TRUE(released("Les/Vitr"));

    // Stopped at once.
    Global::playAtmoLoop("Les/Dest", 1);
    const Ref<SoundChannel> dest = loop("Les/Dest");
    Global::stopAtmoLoop("Les/Dest");
    EXPECT_FALSE(dest->playing());
    EXPECT_FALSE(Global::isAtmoLoop("Les/Dest"));
}

TEST_F(AmbienceTest, TheGlobalFactorReachesLoopsSquaredAndEffectsOnce) {
    // The loop is stored at 0.8 and the effect at 0.6; neither is scaled yet, since the factor is
    // still 1.
    Global::playAtmoLoop("Les/Vitr", 0.8);
    const Ref<SoundChannel> effect = Global::playSound("Les/Dlouhy", 0.6);
    Global::setGlobalVolume(0.5);
    // Loops are scaled by the factor twice, 0.8 x 0.5 x 0.5 = 0.2, effects once, 0.6 x 0.5 = 0.3.
    EXPECT_DOUBLE_EQ(volume(loop("Les/Vitr")), 0.2);
    EXPECT_DOUBLE_EQ(volume(effect), 0.3);

    // Started under the factor: scaled once; set by name: not scaled at all.
    Global::playAtmoLoop("Les/Dest", 0.8);
    // Scaled once on start, 0.8 x 0.5 = 0.4, and the stored volume stays 0.8.
    EXPECT_DOUBLE_EQ(volume(loop("Les/Dest")), 0.4);
    Global::volumeAtmoLoop("Les/Vitr", 0.3);
    // Setting a volume by name replaces the stored volume with 0.3 and plays it unscaled.
    EXPECT_DOUBLE_EQ(volume(loop("Les/Vitr")), 0.3);

    // Back at 1 every loop returns to its stored volume.
    Global::setGlobalVolume(1);
    EXPECT_DOUBLE_EQ(volume(loop("Les/Vitr")), 0.3);
    EXPECT_DOUBLE_EQ(volume(loop("Les/Dest")), 0.8);
    EXPECT_DOUBLE_EQ(volume(effect), 0.6);
    // Fades the Dest loop to 0.2 over 1 s and stores 0.2 as its volume.
    Global::volumeAtmoLoop("Les/Dest", 0.2, 1);
    play(1000 + kFrame);
    EXPECT_NEAR(volume(loop("Les/Dest")), 0.2, 1e-9);
    loop("Les/Dest")->setSoundTransform(lang::make<host::media::SoundTransform>(0.9));
    Global::resetAtmoLoopVolumes(0);  // back to the volume volumeAtmoLoop stored
    EXPECT_DOUBLE_EQ(volume(loop("Les/Dest")), 0.2);
}

TEST_F(AmbienceTest, TheMixHearsALoopAtAQuarterUnderHalfTheFactor) {
    Global::playAtmoLoop("Les/Dest", 1);
    // The length of the Dest sound in milliseconds. Both levels are measured over this span, so
    // each measurement covers one full pass of the loop.
    const double pass = lang::as<host::media::Sound>(core::Assets::getSoundByName("Les/Dest"))->length();
    const double full = mixedLevel(pass);
    // Guards the ratio below against a near-silent reference.
    ASSERT_GT(full, 0.1);
    Global::setGlobalVolume(0.5);
    // Half the factor, applied twice to a loop, gives 0.5 x 0.5 = 0.25 of the level.
    EXPECT_NEAR(mixedLevel(pass) / full, 0.25, 0.01);
}

TEST_F(AmbienceTest, StopAllFadesThePlayingLoopsAndLetsFadingOnesFinish) {
    Global::playAtmoLoop("Les/Vitr");
    Global::playAtmoLoop("Les/Dest");
    const Ref<SoundChannel> vitr = loop("Les/Vitr");
    const Ref<SoundChannel> dest = loop("Les/Dest");
    // Dest is already fading out over 2 s when the stop-all comes 500 ms later.
    Global::stopAtmoLoop("Les/Dest", 2);
    play(500);
    // Gives the playing Vitr loop a half-second fade. Dest's own 2 s fade goes on and ends at 500
    // + 500 + frame + 1000 ms.
    Global::stopAllAtmoLoop(0.5);
    EXPECT_FALSE(Global::isAtmoLoop("Les/Vitr"));
    play(500 + kFrame);
    EXPECT_FALSE(vitr->playing());
    EXPECT_TRUE(dest->playing());
    play(1000);
    EXPECT_FALSE(dest->playing());
}

TEST_F(AmbienceTest, LeavingASceneFadesItsLoopsAndEffectsOut) {
    Global::playAtmoLoop("Les/Vitr");
    const Ref<SoundChannel> vitr = loop("Les/Vitr");
    const Ref<SoundChannel> effect = Global::playSound("Les/Dlouhy");
    Global::instance().zatmeni(true, 1.0, nullptr, nullptr, true);  // ambience over 1.5 s
    play(1000);
    // 1000 ms into the 1.5 s fade, 1 - 1000/1500 leaves a third of the volume.
    EXPECT_NEAR(volume(vitr), 1.0 / 3.0, 1e-9);
    Global::instance().unloadScene();  // effects over 0.5 s
    // Half a second plus a frame completes both the effects' fade and the rest of the ambience
    // fade.
    play(500 + kFrame);
    EXPECT_FALSE(vitr->playing());
    EXPECT_FALSE(effect->playing());
    EXPECT_FALSE(Global::isAtmoLoop("Les/Vitr"));
}

TEST_F(AmbienceTest, AProbeHearsWhatIsAskedOfTheSoundService) {
    // Keeps each line the probe is given, so the test can compare them in call order.
    struct Lines : core::ShellProbe {
        void record(const std::string& line) override { lines.push_back(line); }
        std::vector<std::string> lines;
    } probe;
    core::ShellProbe::install(&probe);
    Global::playAtmoLoop("Les/Vitr", 1, 6);
    Global::volumeAtmoLoop("Les/Vitr", 0.5);
    Global::stopAtmoLoop("Les/Vitr", 0.4);
    Global::playSound("Les/Dlouhy", 0.6);
    Global::playMusic("Les/Dest", 2, 0.7);
    Global::stopMusic(0.4, false);
    // Each call is echoed with all its arguments, including those left at their defaults: the fade
    // of volumeAtmoLoop appears as 0, and playMusic gains 0 and 1.
    EXPECT_EQ(probe.lines, (std::vector<std::string>{
                               R"(playAtmoLoop("Les/Vitr", 1, 6))", R"(volumeAtmoLoop("Les/Vitr", 0.5, 0))",
                               R"(stopAtmoLoop("Les/Vitr", 0.4))", R"(playSound("Les/Dlouhy", 0.6))",
                               R"(playMusic("Les/Dest", 2, 0.7, 0, 1))", R"(stopMusic(0.4, false))"}));
}

TEST_F(AmbienceTest, MovieLoopsPlayOnTheirSecondFrame) {
    auto clip = lang::make<host::display::MovieClip>(std::make_shared<host::display::MovieClip::Timeline>(2));
    // Registered under the name with Loop appended, which is the key playMovieLoop finds for
    // Les/Voda.
    core::Assets::mFlashMovies["Les/VodaLoop"] = clip;
    Global::playMovieLoop("Les/Voda", 0.6, 1);
    EXPECT_EQ(clip->currentFrame(), 2);
    // The clip jumps to frame 2 and starts silent, then fades to 0.6 over the one-second fade.
    EXPECT_EQ(clip->soundTransform()->volume(), 0.0);
    play(1000 + kFrame);
    EXPECT_NEAR(clip->soundTransform()->volume(), 0.6, 1e-9);
    Global::stopMovieLoop("Les/Voda", 0.5);
    play(500 + kFrame);
    // After its half-second fade-out, the stopped clip is back on frame 1 and no longer counts as
    // a loop.
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(Global::isAtmoLoop("Les/Voda"));
}

// ---------------------------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------------------------

class MusicTest : public SoundServiceTest {
protected:
    MusicTest() {
        // The 1500 ms piece is short enough to end inside a test; only the marked names have
        // release checks below.
        addSound("Hudba/A", 6000, 440);
        addSound("Hudba/B", 6000, 660);
        addSound("Hudba/Kratka", 1500, 550);
        markBig("Hudba/A");
        markBig("Hudba/Kratka");
    }
    // Builds the expected end notices in the form the fixture's record holds them, one per name,
    // in the given order.
    std::vector<std::string> ended(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const char* n : names) out.push_back(std::string("Les.musicEnded:") + n);
        return out;
    }
};

TEST_F(MusicTest, ANewPieceCrossFadesAndTheSceneHearsTheOldOnesEnd) {
    Global::playMusic("Hudba/A", 2);
    const Ref<SoundChannel> a = Global::currentMusic;
    ASSERT_TRUE(a);
    // A fade-in starts the new piece at 0, reaching 1.0 at 2 s.
    EXPECT_EQ(volume(a), 0.0);
    play(2000 + kFrame);
    EXPECT_NEAR(volume(a), 1.0, 1e-9);

    // A different piece cross-fades: A goes from 1 to 0 while B rises from 0 to 1, so both are at
    // 0.5 after 1 s.
    Global::playMusic("Hudba/B", 2);
    const Ref<SoundChannel> b = Global::currentMusic;
    ASSERT_NE(b, a);
    EXPECT_EQ(Global::currentMusicName, "Hudba/B");
    play(1000);
    EXPECT_NEAR(volume(a), 0.5, 1e-9);
    EXPECT_NEAR(volume(b), 0.5, 1e-9);
    // The old piece's end is noticed only when its channel stops, not when the cross-fade begins.
    EXPECT_TRUE(record.empty());
    play(1000 + kFrame);
    EXPECT_FALSE(a->playing());
    EXPECT_NEAR(volume(b), 1.0, 1e-9);
    EXPECT_EQ(record, ended({"Hudba/A"}));
    EXPECT_EQ(Global::numPlayingMusics(), 1);
    EXPECT_EQ(Global::currentMusicVolume, 1.0);

    // The same piece again only fades it to the new volume.
    Global::playMusic("Hudba/B", 1, 0.4);
    EXPECT_EQ(Global::currentMusic, b);
    play(1000 + kFrame);
    EXPECT_NEAR(volume(b), 0.4, 1e-9);
    EXPECT_EQ(Global::numPlayingMusics(), 1);
}

TEST_F(MusicTest, AFadeOutAfterStopMusicIsTakenBackWhereItStands) {
    Global::playMusic("Hudba/A");
    const Ref<SoundChannel> a = Global::currentMusic;
    play(500);
    // A 2 s fade-out from 1. The piece stops being current at once but counts as stopping until
    // the fade ends.
    Global::stopMusic(2);
    EXPECT_FALSE(Global::currentMusic);
    EXPECT_TRUE(Global::isStoppingSound("Hudba/A"));
    play(1000);
    EXPECT_NEAR(volume(a), 0.5, 1e-9);

    // Takes back the fading channel: it fades from the current 0.5 to 1 over 1 s, so it is at 0.75
    // after 500 ms.
    Global::playMusic("Hudba/A", 1);
    EXPECT_EQ(Global::currentMusic, a);
    EXPECT_FALSE(Global::isStoppingSound("Hudba/A"));
    play(500);
    EXPECT_NEAR(volume(a), 0.75, 1e-9);
    play(500 + kFrame);
    EXPECT_NEAR(volume(a), 1.0, 1e-9);
    // Two more seconds: the old fade-out would have ended long ago.
    play(2000);
    EXPECT_TRUE(a->playing());
    EXPECT_TRUE(record.empty());
    // A taken-back fade-out neither sends an end notice nor stores an end position.
    EXPECT_EQ(game::States::musicEndPositions.count("Hudba/A"), 0u);
    EXPECT_EQ(Global::numPlayingMusics(), 1);
}

TEST_F(MusicTest, StopMusicNoticesTheSceneOnlyWhenAskedAndNothingElsePlays) {
    struct Case {
        double fadeTime;
        bool callBack;
        bool playOther;
        bool notice;
    };
    // The cases give four outcomes. Only a faded stop that asks for a call-back, with no other
    // piece started meanwhile, is noticed; a stop with no fade is not noticed even when asked.
    for (const Case& c : {Case{0.4, false, false, false}, Case{0.4, true, false, true}, Case{0.4, true, true, false},
                          Case{0, true, false, false}}) {
        record.clear();
        game::States::musicEndPositions.clear();
        Global::playMusic("Hudba/A");
        const Ref<SoundChannel> a = Global::currentMusic;
        play(1000);
        Global::stopMusic(c.fadeTime, c.callBack);
        if (c.playOther) Global::playMusic("Hudba/B");
        play(400 + kFrame);
        EXPECT_FALSE(a->playing());
        EXPECT_EQ(record, c.notice ? ended({"Hudba/A"}) : std::vector<std::string>{});
        // The stored end position is where the piece stood when its channel stopped: 1000 ms at
        // once, or 1000 + 400 ms after the fade.
        EXPECT_NEAR(game::States::musicEndPositions["Hudba/A"], c.fadeTime == 0 ? 1000 : 1400, 20)
            << c.fadeTime << c.callBack << c.playOther;
        EXPECT_EQ(Global::numPlayingMusics(), c.playOther ? 1 : 0);
        // Stops whatever the case left current, so the next case starts from no music.
        Global::stopMusic(0);
    }
}

TEST_F(MusicTest, APieceThatPlaysToItsEndIsNoticedAndReleased) {
    // No fade: the piece starts straight at its 0.7 volume.
    Global::playMusic("Hudba/Kratka", 0, 0.7);
    EXPECT_EQ(volume(Global::currentMusic), 0.7);
    // The 1500 ms piece plus a 200 ms margin for it to play out.
    play(1500 + 200);
    EXPECT_EQ(record, ended({"Hudba/Kratka"}));
    EXPECT_FALSE(Global::currentMusic);
    EXPECT_TRUE(Global::currentMusicName.isNull());
    EXPECT_EQ(Global::numPlayingMusics(), 0);
    EXPECT_TRUE(released("Hudba/Kratka"));
}

TEST_F(MusicTest, APieceLeftPlayingByATakeBackEndsOnItsOwnAndTheCurrentOnePlaysOn) {
    Global::playMusic("Hudba/A");
    const Ref<SoundChannel> a = Global::currentMusic;
    // A fades out over 3 s and Kratka becomes current.
    Global::stopMusic(3);
    Global::playMusic("Hudba/Kratka");
    const Ref<SoundChannel> kratka = Global::currentMusic;
    // A's fade-out is taken back, but Kratka gets no fade-out of its own and keeps playing.
    Global::playMusic("Hudba/A", 0.5);  // taken back: current again; the short piece plays on
    EXPECT_EQ(Global::currentMusic, a);
    EXPECT_TRUE(kratka->playing());

    play(1500 + 200);
    EXPECT_FALSE(kratka->playing());
    EXPECT_EQ(record, ended({"Hudba/Kratka"}));
    EXPECT_EQ(Global::currentMusic, a);
    EXPECT_EQ(Global::currentMusicName, "Hudba/A");
    // The taken-back piece keeps its completion listener, so its own end still sends a notice.
    EXPECT_TRUE(a->hasEventListener(host::events::Event::SOUND_COMPLETE));
    EXPECT_FALSE(released("Hudba/A"));
    EXPECT_TRUE(released("Hudba/Kratka"));
    EXPECT_EQ(Global::numPlayingMusics(), 1);

    // 1700 + 4600 = 6300 ms passes the 6000 ms length of A, so A plays out on its own.
    play(4600);
    EXPECT_EQ(record, ended({"Hudba/Kratka", "Hudba/A"}));
    EXPECT_FALSE(Global::currentMusic);
    EXPECT_TRUE(released("Hudba/A"));
    EXPECT_EQ(Global::numPlayingMusics(), 0);
}

TEST_F(MusicTest, AnOldFadeOutOfThePieceThatIsBackDoesNotClearItsName) {
    Global::playMusic("Hudba/A", 1);
    const Ref<SoundChannel> first = Global::currentMusic;
    play(1000);
    Global::playMusic("Hudba/B", 1);
    play(300);
    // 300 ms into B's one-second cross-fade, the old A channel fades out. A new channel rises
    // instead, and the old one still ends and is noticed 700 ms later, before B.
    Global::playMusic("Hudba/A", 1);  // a cross-fade cannot be taken back: a new channel
    const Ref<SoundChannel> second = Global::currentMusic;
    ASSERT_NE(second, first);
    play(1000 + kFrame);
    EXPECT_EQ(record, ended({"Hudba/A", "Hudba/B"}));
    EXPECT_FALSE(first->playing());
    // The old A channel ending does not clear the name, because the current piece goes by the same
    // name.
    EXPECT_EQ(Global::currentMusicName, "Hudba/A");
    // Asked again once no cross-fade is running, the current channel is reused.
    Global::playMusic("Hudba/A", 1, 0.5);
    EXPECT_EQ(Global::currentMusic, second);
    EXPECT_EQ(Global::numPlayingMusics(), 1);
}

TEST_F(MusicTest, APieceThatPlayedOutWhileFadingStartsAnewWhenAskedFor) {
    Global::playMusic("Hudba/Kratka");
    const Ref<SoundChannel> old = Global::currentMusic;
    play(1000);
    // A 2 s fade-out begins 1000 ms into a 1500 ms piece, so the piece plays out 500 ms before the
    // fade would end.
    Global::stopMusic(2);
    play(700);
    ASSERT_FALSE(old->playing());
    // The ended channel cannot be taken back, so the request starts a fresh channel that is not
    // marked as stopping.
    Global::playMusic("Hudba/Kratka", 0.5);
    ASSERT_TRUE(Global::currentMusic);
    EXPECT_NE(Global::currentMusic, old);
    EXPECT_TRUE(Global::currentMusic->playing());
    EXPECT_EQ(Global::numPlayingMusics(), 1);
    EXPECT_FALSE(Global::isStoppingSound("Hudba/Kratka"));
    play(2000);
    // Only one notice arrives in all, from the fresh channel ending; the first channel's end sent
    // none.
    EXPECT_EQ(record, ended({"Hudba/Kratka"}));
}

TEST_F(MusicTest, AStartTimeSkipsIntoThePieceAndResetsItsEndPosition) {
    for (const double fadeTime : {0.0, 1.0}) {
        // A stale end position that the start time must overwrite.
        game::States::musicEndPositions["Hudba/A"] = 1234;
        // Starts 5000 ms into the piece; after one frame the position is 5000 + kFrame, within 2
        // ms.
        Global::playMusic("Hudba/A", fadeTime, 1, 5000);
        play(kFrame);
        EXPECT_NEAR(Global::currentMusic->position(), 5000 + kFrame, 2) << fadeTime;
        EXPECT_EQ(game::States::musicEndPositions["Hudba/A"], 0);
        Global::stopMusic(0);
    }
}

TEST_F(MusicTest, FailuresLeaveTheServiceAsItWas) {
    // Unlike effects, a missing music or ambience name plays no fallback and writes no
    // missing-sound trace.
    Global::playMusic("Hudba/Nic", 1);
    Global::playAtmoLoop("Les/Nic", 1);
    EXPECT_FALSE(Global::currentMusic);
    EXPECT_FALSE(Global::isAtmoLoop("Les/Nic"));
    EXPECT_TRUE(missingSounds(trace.lines()).empty());

    std::vector<Ref<SoundChannel>> busy;
    // Menu sounds take every mixer voice, so the loop and the music below find no channel.
    for (std::uint32_t i = 0; i < host::media::Mixer::kVoices; ++i) busy.push_back(Global::playMenuSound("Hudba/B"));
    Global::playAtmoLoop("Hudba/A", 1, 1);
    EXPECT_TRUE(traced("[GLOBAL][ASSERT] No atmo channel available!"));
    EXPECT_FALSE(Global::isAtmoLoop("Hudba/A"));
    Global::playMusic("Hudba/A", 1);
    EXPECT_TRUE(traced("[GLOBAL][ASSERT] No music channel available!"));
    EXPECT_FALSE(Global::currentMusic);
    EXPECT_TRUE(Global::currentMusicName.isNull());
    // A failed start leaves no current piece, no name and no playing music.
    EXPECT_EQ(Global::numPlayingMusics(), 0);
}

TEST_F(MusicTest, TheSceneStartsTheMusicItWasHandedOnInit) {
    game::States::musicName = "Hudba/Nic";
    // A name with no sound starts nothing and is left in place.
    scene->scenes::Scene::onInit();
    EXPECT_EQ(game::States::musicName, "Hudba/Nic");
    EXPECT_FALSE(Global::currentMusic);

    game::States::musicName = "Hudba/A";
    game::States::musicVolume = 0.7;
    game::States::musicStart = 0;
    scene->scenes::Scene::onInit();
    // A started piece clears the handed-over name. Its volume, 0.7, is reached within 2 s plus a
    // frame.
    EXPECT_TRUE(game::States::musicName.isNull());
    EXPECT_EQ(Global::currentMusicName, "Hudba/A");
    play(2000 + kFrame);
    EXPECT_NEAR(volume(Global::currentMusic), 0.7, 1e-9);
}

TEST_F(MusicTest, TheSmallerMembers) {
    lang::setRandomSource(&fixedRandom);
    // Variants by counter and by chance.
    for (int i = 0; i < 4; ++i) Global::playSoundVariationLinear("Les/Krok", 2, 1);
    sRandomValue = 0.9;
    // The draw is scaled by the count and rounded: 0.9 x 4 = 3.6 gives suffix 4.
    Global::playSoundVariation("Les/Krok", 4, 1);
    EXPECT_EQ(missingSounds(trace.lines()),
              (std::vector<std::string>{"Les/Krok1", "Les/Krok2", "Les/Krok0", "Les/Krok1", "Les/Krok4"}));

    // The menu sound ignores the factor and the table.
    Global::setGlobalVolume(0.5);
    const Ref<SoundChannel> menu = Global::playMenuSound("Hudba/Kratka");
    Global::setGlobalVolume(0.25);
    EXPECT_EQ(volume(menu), 1.0);

    // One flute at a time.
    Global::playFletna("Hudba/Kratka");
    const Ref<SoundChannel> flute = Global::chFletna;
    // A second flute stops the first before playing, so only one flute channel plays.
    Global::playFletna("Hudba/Kratka");
    EXPECT_FALSE(flute->playing());
    EXPECT_TRUE(Global::chFletna->playing());

    // Music volume: not stored, then back to the stored one.
    Global::playMusic("Hudba/A", 0, 0.8);
    // The final false keeps the stored 0.8, which resetVolumeMusic then restores.
    Global::volumeMusic(0.3, 0, false);
    EXPECT_EQ(volume(Global::currentMusic), 0.3);
    Global::resetVolumeMusic();
    EXPECT_EQ(volume(Global::currentMusic), 0.8);

    // A sound over the music, later, while the same music is current; stopMusic cancels it.
    const std::uint32_t voices = runtime->mixer()->voicesInUse();
    Global::playDelayMusicSound("Hudba/Kratka", 500);
    play(500 + kFrame);
    EXPECT_EQ(runtime->mixer()->voicesInUse(), voices + 1);
    // A sound meant for another piece returns no channel while Hudba/A is current.
    EXPECT_FALSE(Global::playMusicSound("Hudba/Kratka", "Hudba/B"));
    Global::playDelayMusicSound("Hudba/Kratka", 500);
    Global::stopMusic(0);
    play(500 + kFrame);
    // The first delayed sound still plays and takes one voice, while the stopped music gives one
    // back.
    EXPECT_EQ(runtime->mixer()->voicesInUse(), voices);  // the music went, and no sound came

    // Over the finale the sound becomes the music, cross-fading.
    addSound("PlanetaMnisi/Finale", 6000);
    Global::playMusic("PlanetaMnisi/Finale");
    // Over the finale, the sound becomes the current music and cross-fades with the finale, so two
    // pieces play, though no channel is returned.
    EXPECT_FALSE(Global::playMusicSound("Hudba/B", "PlanetaMnisi/Finale"));
    EXPECT_EQ(Global::currentMusicName, "Hudba/B");
    EXPECT_EQ(Global::numPlayingMusics(), 2);

    // Silence of the level, and the game time.
    Global::currentLevel = "Les";
    Global::delayMusic(3000);
    // The level's silence ends 3000 ms after the current timer reading.
    EXPECT_EQ(game::States::silenceEnding["Les"], 3000 + host::utils::getTimer());
    game::States::gameTime = 5000;
    game::States::gameTimeSinceLoad = 2000;
    // Game time is the stored total minus the time since load plus the timer: 5000 - 2000 + timer.
    EXPECT_EQ(Global::getCurrentGameTime(), 3000 + host::utils::getTimer());
}

}  // namespace
