// Channels on the mixer, rendered by the headless runtime's null sink on the virtual clock:
// mixing with transforms, the master transform, positions, loops, "soundComplete" timing,
// channel exhaustion, sounds fed by "sampleData" listeners, and sample data that outlives its
// sound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/events/Event.h"
#include "host/events/SampleDataEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Mixer.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundMixer.h"
#include "host/media/SoundTransform.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/AudioFixtures.h"
#include "support/TraceCapture.h"

namespace {

using host::events::Event;
using host::events::SampleDataEvent;
using host::media::Mixer;
using host::media::Sound;
using host::media::SoundChannel;
using host::media::SoundMixer;
using host::media::SoundTransform;
using host::utils::ByteArray;

// A sound fed by a listener with `framesPerEvent` frames of (left, right) per event, for
// `events` events (then an empty one, which ends it); -1 feeds for ever.
struct ConstantSource {
    // The listener records every request's position first, even once eventsLeft has reached 0, so
    // the final empty event is counted too. With events = 3 it fills three requests and leaves the
    // fourth empty; with -1, eventsLeft is never decremented and every request is filled.
    ConstantSource(float left, float right, std::uint32_t framesPerEvent = 4096, int events = -1)
        : sound(lang::make<Sound>()), left(left), right(right), framesPerEvent(framesPerEvent), eventsLeft(events) {
        // The lambda captures only `this` and reads the fields through it, so the object must live
        // as long as the sound can ask for data. Changes to left, right or framesPerEvent after
        // construction apply to later events.
        sound->addEventListener(SampleDataEvent::SAMPLE_DATA, lang::Function([this](SampleDataEvent* e) {
                                    positions.push_back(e->position());
                                    // An event left without data is the one that ends the stream.
                                    if (eventsLeft == 0) return;
                                    if (eventsLeft > 0) --eventsLeft;
                                    // `this->` names the members; the constructor's parameters of
                                    // the same names are not captured by the lambda.
                                    for (std::uint32_t i = 0; i < this->framesPerEvent; ++i) {
                                        // Frames are written interleaved, left then right, one
                                        // float each.
                                        e->data()->writeFloat(this->left);
                                        e->data()->writeFloat(this->right);
                                    }
                                }));
    }
    lang::Ref<Sound> sound;
    float left, right;
    std::uint32_t framesPerEvent;
    int eventsLeft;
    std::vector<double> positions;
};

// The default matrix arguments (ll = 1, rr = 1, cross terms 0) leave the channels unrouted, so
// transform(v) or transform(v, p) only scales and pans.
lang::Ref<SoundTransform> transform(double volume, double pan = 0.0, double ll = 1, double lr = 0, double rl = 0,
                                    double rr = 1) {
    auto t = lang::make<SoundTransform>(volume, pan);
    t->setLeftToLeft(ll);
    t->setLeftToRight(lr);
    t->setRightToLeft(rl);
    t->setRightToRight(rr);
    return t;
}

class MixerTest : public ::testing::Test {
protected:
    // A current runtime is what lets Sound::play find a mixer; without one it gives null.
    // Capturing makes the null sink keep what it renders, so captured() and lastFrame() have data.
    MixerTest() {
        host::Runtime::setCurrent(&rt);
        rt.audio().setCapturing(true);
    }

    // The tone is encoded as MP3 at 44100 Hz in stereo and decoded by the sound. Tests read its
    // length from sound->length() rather than from `frames`.
    static lang::Ref<Sound> toneSound(double hz, std::size_t frames, double amplitude = 0.5) {
        lang::Ref<Sound> sound = lang::make<Sound>();
        const auto bytes = km2test::bytesOf(km2test::encodeMp3(km2test::tone(hz, frames, 44100, 2, amplitude)));
        sound->loadCompressedDataFromByteArray(bytes, bytes->length());
        return sound;
    }
    // Counts "soundComplete" on the channel.
    static void countCompletes(SoundChannel& channel, int& count) {
        // `count` is captured by reference, so the int must outlive every event the channel can
        // still dispatch.
        channel.addEventListener(Event::SOUND_COMPLETE, lang::Function([&count] { ++count; }));
    }
    // The last captured frame.
    std::pair<float, float> lastFrame() {
        // captured() is interleaved stereo, so the last two floats are the last frame's left and
        // right. At least one frame must have been rendered.
        const auto& c = rt.audio().captured();
        return {c[c.size() - 2], c[c.size() - 1]};
    }

    // Being declared before `rt`, the trace capture is constructed before the runtime and
    // destroyed after it.
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
};

TEST_F(MixerTest, TransformsRouteAndScaleAChannel) {
    struct Case {
        const char* name;
        lang::Ref<SoundTransform> t;
        float left, right;  // output for the input (0.4, 0.2)
    };
    // Each case gives the output for the input (0.4, 0.2). For the last case the matrix gives left
    // = 0.4 + 0.2 = 0.6 and right = 0.2. Volume 0.5 makes that (0.3, 0.1), and pan -0.5 halves the
    // right side to 0.05.
    const Case cases[] = {
        {"none", nullptr, 0.4f, 0.2f},
        {"volume 0.5", transform(0.5), 0.2f, 0.1f},
        {"volume 0", transform(0.0), 0.0f, 0.0f},
        {"pan left", transform(1.0, -1.0), 0.4f, 0.0f},
        {"pan half right", transform(1.0, 0.5), 0.2f, 0.2f},
        {"swapped", transform(1.0, 0.0, 0, 1, 1, 0), 0.2f, 0.4f},
        {"left to both", transform(1.0, 0.0, 1, 1, 0, 0), 0.4f, 0.4f},
        {"volume, pan and matrix", transform(0.5, -0.5, 1, 0, 1, 1), 0.3f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh constant source, so the last frame depends only on that case's
        // transform.
        ConstantSource source(0.4f, 0.2f);
        const auto channel = source.sound->play(0, 0, c.t);
        ASSERT_TRUE(channel);
        rt.advance(20);
        const auto [l, r] = lastFrame();
        EXPECT_FLOAT_EQ(l, c.left);
        EXPECT_FLOAT_EQ(r, c.right);
        channel->stop();
        rt.runFrame();
    }
}

// Channel a gives 0.5 x (0.4, 0.2) = (0.2, 0.1). Channel b, panned fully right, gives (0, -0.3).
// Their sum is (0.2, -0.2).
TEST_F(MixerTest, ChannelsAddUpUnderTheMasterTransformAndClip) {
    ConstantSource a(0.4f, 0.2f);
    ConstantSource b(0.1f, -0.3f);
    const auto ca = a.sound->play(0, 0, transform(0.5));
    const auto cb = b.sound->play(0, 0, transform(1.0, 1.0));
    rt.advance(10);
    EXPECT_FLOAT_EQ(lastFrame().first, 0.2f + 0.0f);
    EXPECT_FLOAT_EQ(lastFrame().second, 0.1f - 0.3f);

    // The master applies after the channels, to the sum, and at once.
    SoundMixer::setSoundTransform(transform(0.5, 0.0, 0, 1, 1, 0));
    rt.advance(10);
    EXPECT_FLOAT_EQ(lastFrame().first, 0.5f * (0.1f - 0.3f));
    EXPECT_FLOAT_EQ(lastFrame().second, 0.5f * 0.2f);
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 0.5);

    // A channel's transform is read as a copy and applied when assigned.
    const auto copy = ca->soundTransform();
    copy->setVolume(4.0);
    rt.advance(10);
    EXPECT_FLOAT_EQ(lastFrame().second, 0.1f);
    EXPECT_EQ(ca->soundTransform()->volume(), 0.5);
    // With volume 4, a gives (1.6, 0.8) and b is muted. The identity master then leaves 1.6, which
    // the mixer clips to 1.0.
    ca->setSoundTransform(copy);
    cb->setSoundTransform(transform(0.0));
    SoundMixer::setSoundTransform(transform(1.0));
    rt.advance(10);
    EXPECT_FLOAT_EQ(lastFrame().first, 1.0f);  // 1.6 clipped
    EXPECT_FLOAT_EQ(lastFrame().second, 0.8f);
    EXPECT_THROW(ca->setSoundTransform(nullptr), lang::TypeError);

    // A runtime made later starts with the master transform.
    SoundMixer::setSoundTransform(transform(0.25));
    // The master transform outlives a runtime, so a runtime created afterwards starts from its
    // gains.
    host::headless::HeadlessRuntime later;
    EXPECT_EQ(later.mixer()->master(), transform(0.25)->gains());
}

// At 22050 frames the tone lasts about 500 ms. The end falls inside advance(2), but
// "soundComplete" is only dispatched by the following runFrame.
TEST_F(MixerTest, PositionAndSoundCompleteFollowTheVirtualClock) {
    const lang::Ref<Sound> sound = toneSound(440.0, 22050);
    const double length = sound->length();
    const auto channel = sound->play();
    int completes = 0;
    countCompletes(*channel, completes);

    EXPECT_EQ(channel->position(), 0.0);
    rt.advance(100);
    // Positions advance in whole frames: 100 ms is 4410 frames, which converts back to exactly 100
    // ms.
    EXPECT_DOUBLE_EQ(channel->position(), 4410 * 1000.0 / 44100);
    rt.advance(length - 100 - 1);
    rt.runFrame();
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(channel->playing());
    rt.advance(2);
    EXPECT_EQ(completes, 0);  // never inside advance: on the next turn
    EXPECT_DOUBLE_EQ(channel->position(), length);
    rt.runFrame();
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(channel->playing());
    rt.runFrames(5);
    EXPECT_EQ(completes, 1);
    EXPECT_DOUBLE_EQ(channel->position(), length);  // stays at the end

    // What played is the tone.
    const auto left = km2test::channelOf(rt.audio().captured(), 0, 2000, 15000);
    EXPECT_NEAR(km2test::frequencyOf(left), 440.0, 2.0);
    const auto after = km2test::channelOf(rt.audio().captured(), 0, std::size_t(length * 44.1) + 1);
    EXPECT_EQ(km2test::rms(after), 0.0);
}

TEST_F(MixerTest, LoopsStartOverFromTheStartTime) {
    const lang::Ref<Sound> sound = toneSound(440.0, 11025);
    // The frame count is rounded from the length, so the cases below are measured in whole frames.
    const auto frames = static_cast<double>(std::llround(sound->length() * 44.1));
    struct Case {
        double startMs;
        std::int32_t loops;
        double playedFrames;
    };
    // A loop count of n plays n + 1 passes, and a negative count plays one. With a start of 100 ms
    // each pass skips 4410 frames, so loops 1 plays 2 x (frames - 4410).
    const Case cases[] = {
        {0, 0, frames},
        {0, 2, 3 * frames},
        {100, 1, 2 * (frames - 4410)},
        {0, -3, frames},  // negative counts play once
        {1e9, 5, 0},      // beyond the end: over at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startMs) + " ms, loops " + std::to_string(c.loops));
        const auto channel = sound->play(c.startMs, c.loops);
        ASSERT_TRUE(channel);
        int completes = 0;
        countCompletes(*channel, completes);
        if (c.playedFrames > 0) {
            // This brackets the end between 1.5 frames before it, where there is no event yet, and
            // 1.5 frames after it.
            rt.advance((c.playedFrames - 1.5) * 1000.0 / 44100);
            rt.runFrame();
            EXPECT_EQ(completes, 0);
            rt.advance(3 * 1000.0 / 44100);
        }
        // A start beyond the end plays nothing, and the first turn reports completion.
        rt.runFrame();
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(MixerTest, PositionRunsWithinEachPassOfALoop) {
    const lang::Ref<Sound> sound = toneSound(440.0, 11025);
    const double length = sound->length();
    const auto channel = sound->play(0, 3);
    // Position restarts with each pass: 50 ms into the second pass reads 50, and one more length
    // lands 50 ms into the third.
    rt.advance(length + 50);
    EXPECT_NEAR(channel->position(), 50.0, 0.05);
    rt.advance(length);
    EXPECT_NEAR(channel->position(), 50.0, 0.05);
}

TEST_F(MixerTest, StoppedChannelsStayWhereTheyStoppedAndNeverComplete) {
    const lang::Ref<Sound> sound = toneSound(440.0, 11025);
    const auto a = sound->play();
    const auto b = sound->play();
    int completesA = 0, completesB = 0;
    countCompletes(*a, completesA);
    countCompletes(*b, completesB);
    rt.advance(50);
    a->stop();
    EXPECT_NEAR(a->position(), 50.0, 0.05);
    // b ends, and is stopped before its event is delivered.
    rt.advance(sound->length());
    b->stop();
    rt.runFrames(3);
    EXPECT_NEAR(a->position(), 50.0, 0.05);
    EXPECT_DOUBLE_EQ(b->position(), sound->length());
    EXPECT_EQ(completesA + completesB, 0);
    a->stop();  // again: nothing
}

TEST_F(MixerTest, EveryChannelTakenGivesNullUntilOneIsFree) {
    const lang::Ref<Sound> sound = toneSound(440.0, 4410);
    std::vector<lang::Ref<SoundChannel>> channels;
    // With 1000 loops each channel keeps its voice for the whole test, so every voice is taken.
    for (std::uint32_t i = 0; i < Mixer::kVoices; ++i) {
        channels.push_back(sound->play(0, 1000));
        ASSERT_TRUE(channels.back()) << i;
    }
    EXPECT_FALSE(sound->play());
    ConstantSource stream(0.1f, 0.1f);
    // Streamed sounds draw on the same voices and get null as well.
    EXPECT_FALSE(stream.sound->play());

    channels[7]->stop();
    channels[7] = sound->play();
    EXPECT_TRUE(channels[7]);
    EXPECT_FALSE(sound->play());

    // A sound that played out frees its channel on the turn that reports it.
    for (const auto& c : channels) c->stop();
    // stop() frees the voice at once, without waiting for a turn.
    EXPECT_EQ(rt.mixer()->voicesInUse(), 0u);
    // These channels are held by nobody, yet they keep their voices until their end is reported.
    for (std::uint32_t i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(sound->play());
    rt.advance(sound->length() + 1);
    // The sounds have ended inside advance, but their voices stay taken until runFrame reports the
    // ends.
    EXPECT_FALSE(sound->play());
    rt.runFrame();
    EXPECT_TRUE(sound->play());
}

TEST_F(MixerTest, AChannelOutlivesItsSoundAndItsData) {
    lang::Ref<Sound> sound = toneSound(660.0, 22050);
    const double length = sound->length();
    const auto channel = sound->play();
    int completes = 0;
    countCompletes(*channel, completes);
    rt.advance(50);
    // The level is released: the sound is loaded anew with other data, then dropped.
    const auto other = km2test::bytesOf(km2test::encodeMp3(km2test::tone(220.0, 4410)));
    // The channel keeps playing the 660 Hz data it started with, even after the sound is reloaded
    // with a 220 Hz tone and then dropped.
    sound->loadCompressedDataFromByteArray(other, other->length());
    sound = nullptr;
    rt.runFrames(3);
    rt.advance(length);
    rt.runFrame();
    EXPECT_EQ(completes, 1);
    const auto left = km2test::channelOf(rt.audio().captured(), 0, 2205, 17640);
    EXPECT_NEAR(km2test::frequencyOf(left), 660.0, 3.0);
}

TEST_F(MixerTest, ChannelsNobodyHoldsStillComplete) {
    const lang::Ref<Sound> sound = toneSound(440.0, 4410);
    int completes = 0;
    // The only reference to the channel is the temporary returned by play(), and the channel still
    // completes.
    sound->play()->addEventListener(Event::SOUND_COMPLETE, lang::Function([&] { ++completes; }));
    rt.advance(sound->length() + 1);
    rt.runFrame();
    EXPECT_EQ(completes, 1);
}

TEST_F(MixerTest, PausingHoldsEveryChannelWhereItIs) {
    ConstantSource source(0.5f, 0.5f);
    const lang::Ref<Sound> sound = toneSound(440.0, 22050);
    const auto channel = sound->play();
    const auto streamed = source.sound->play();
    rt.advance(100);
    // While paused, the positions of both the decoded and the streamed channel hold and the output
    // is silence. They resume from where they stopped.
    rt.mixer()->setPaused(true);
    rt.advance(200);
    EXPECT_NEAR(channel->position(), 100.0, 0.05);
    EXPECT_NEAR(streamed->position(), 100.0, 0.05);
    EXPECT_EQ(lastFrame(), std::make_pair(0.0f, 0.0f));
    rt.mixer()->setPaused(false);
    rt.advance(50);
    EXPECT_NEAR(channel->position(), 150.0, 0.05);
    EXPECT_NEAR(streamed->position(), 150.0, 0.05);
    // The constant 0.5 source alone would give an RMS of 0.5, so a level above 0.4 shows that
    // sound returned after the pause.
    EXPECT_GT(km2test::rms(km2test::channelOf(rt.audio().captured(), 0, 13300)), 0.4);
}

TEST_F(MixerTest, StreamsAskForTheirDataAheadAndEndOnAShortEvent) {
    ConstantSource source(0.25f, -0.25f, 4096, 3);
    const auto channel = source.sound->play();
    int completes = 0;
    countCompletes(*channel, completes);
    EXPECT_TRUE(source.positions.empty());  // asked on a later turn, not inside play
    // Within 1 ms the stream has asked ahead for all four events: three full ones and the empty
    // fourth. Positions are frame counts.
    rt.advance(1);
    // Positions count frames from the start of the playback.
    EXPECT_EQ(source.positions, (std::vector<double>{0, 4096, 8192, 12288}));
    // Together with the 1 ms already advanced, this stops 0.5 ms short of 3 x 4096 frames; the
    // next millisecond passes the end.
    rt.advance(3 * 4096 * 1000.0 / 44100 - 1.5);
    rt.runFrame();
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(lastFrame().first, 0.25f);
    rt.advance(1);
    rt.runFrame();
    EXPECT_EQ(completes, 1);
    EXPECT_DOUBLE_EQ(channel->position(), 3 * 4096 * 1000.0 / 44100);
    EXPECT_EQ(source.positions.size(), 4u);

    // Fewer than 2048 frames end the stream after they played; more than 8192 are cut.
    struct Case {
        std::uint32_t perEvent;
        double playedFrames;
    };
    // An event of 2047 frames (fewer than 2048) ends the stream once it has played, so -1 events
    // is enough. Four events of 9000 frames play only 8192 each, 4 x 8192 frames in all.
    for (const Case c : {Case{2047, 2047}, Case{9000, 8192 * 4.0}}) {
        SCOPED_TRACE(c.perEvent);
        ConstantSource s(0.5f, 0.5f, c.perEvent, c.perEvent < 2048 ? -1 : 4);
        const auto ch = s.sound->play();
        int done = 0;
        countCompletes(*ch, done);
        rt.advance(1000);
        rt.runFrame();
        EXPECT_EQ(done, 1);
        EXPECT_DOUBLE_EQ(ch->position(), c.playedFrames * 1000.0 / 44100);
    }
}

TEST_F(MixerTest, AStreamWithoutListenerIsOverAtOnce) {
    // A sound with neither a listener nor loaded data still gives a channel, which completes on
    // the first turn and frees its voice.
    const lang::Ref<Sound> sound = lang::make<Sound>();
    const auto channel = sound->play();
    ASSERT_TRUE(channel);
    int completes = 0;
    countCompletes(*channel, completes);
    rt.runFrame();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(rt.mixer()->voicesInUse(), 0u);
}

TEST_F(MixerTest, AListenerThatStopsItsOwnChannelOrThrowsLeavesTheMixerSound) {
    const lang::Ref<Sound> sound = lang::make<Sound>();
    lang::Ref<SoundChannel> channel;
    int calls = 0;
    sound->addEventListener(SampleDataEvent::SAMPLE_DATA, lang::Function([&](SampleDataEvent* e) {
                                // The first request writes 4096 frames and then throws; the second
                                // stops the channel. No further request follows, the error is
                                // reported once, and the voice is freed.
                                if (++calls == 2) {
                                    channel->stop();
                                    return;
                                }
                                for (int i = 0; i < 4096 * 2; ++i) e->data()->writeFloat(0.5);
                                throw lang::Error("listener failed");
                            }));
    channel = sound->play();
    rt.advance(1000);
    rt.runFrames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(channel->playing());
    EXPECT_EQ(rt.reportedErrors().size(), 1u);
    EXPECT_EQ(rt.mixer()->voicesInUse(), 0u);
}

TEST_F(MixerTest, PlayWithoutARuntimeGivesNull) {
    // This is set back to rt before the test ends.
    host::Runtime::setCurrent(nullptr);
    const lang::Ref<Sound> sound = toneSound(440.0, 4410);
    EXPECT_FALSE(sound->play());
    host::Runtime::setCurrent(&rt);
}

TEST_F(MixerTest, ChannelsOutlivingTheirRuntimeStayStopped) {
    lang::Ref<SoundChannel> channel;
    {
        // The channel is made under another runtime that is destroyed after 30 ms. It then reports
        // not playing, keeps its position, and still accepts stop() and a new transform.
        host::headless::HeadlessRuntime other;
        host::Runtime::setCurrent(&other);
        channel = toneSound(440.0, 44100)->play();
        other.advance(30);
        host::Runtime::setCurrent(&rt);
    }
    EXPECT_FALSE(channel->playing());
    EXPECT_NEAR(channel->position(), 30.0, 0.05);
    channel->stop();
    channel->setSoundTransform(transform(0.5));
    EXPECT_EQ(channel->soundTransform()->volume(), 0.5);
}

}  // namespace
