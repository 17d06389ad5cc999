// The gapless loop: its section length, the samples and size of every event, short and empty
// sections, a wrapped sound that turns out shorter, and the loop played through the mixer.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/extensions/GaplessLoopedSound.h"
#include "host/events/Event.h"
#include "host/events/SampleDataEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/utils/ByteArray.h"
#include "host/utils/Endian.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/AudioFixtures.h"
#include "support/TraceCapture.h"

namespace {

using engine::extensions::GaplessLoopedSound;
using host::events::SampleDataEvent;
using host::media::Sound;
using host::utils::ByteArray;

constexpr std::uint32_t kEventFrames = 4608;

lang::Ref<Sound> decoded(const std::vector<std::uint8_t>& mp3) {
    lang::Ref<Sound> sound = lang::make<Sound>();
    const auto bytes = km2test::bytesOf(mp3);
    sound->loadCompressedDataFromByteArray(bytes, bytes->length());
    return sound;
}

// A stereo MP3 of `mp3Frames` whole MP3 frames whose loop section starts at 1728.
lang::Ref<Sound> loopSound(std::size_t mp3Frames, double hz = 441.0) {
    return decoded(km2test::encodeLoopMp3(km2test::tone(hz, 1152 * (mp3Frames - 2), 44100, 2, 0.5)));
}

// Frames [first, first + count) of a sound.
std::vector<float> framesOf(Sound& sound, double first, double count) {
    const auto out = lang::make<ByteArray>();
    sound.extract(out, count, first);
    return km2test::floatsOf(*out);
}

// One "sampleData" event as the mixer sends it; returns the frames delivered.
std::vector<float> event(Sound& looped, double position = 0) {
    const auto data = lang::make<ByteArray>();
    data->setEndian(host::utils::Endian::littleEndian);
    looped.dispatchEvent(lang::make<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, false, false, position, data));
    EXPECT_EQ(data->length(), kEventFrames * 8);
    return km2test::floatsOf(*data);
}

TEST(GaplessLoopedSoundTest, SectionLengthIsNeverNegativeNorWrapped) {
    struct Case {
        double lengthMs;
        std::uint32_t delay, padding;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1000.0, 1728, 576, 41796},
        {14976 * 1000.0 / 44100, 1728, 576, 14976 - 2304},  // whole frames stay whole
        {2304 * 1000.0 / 44100, 1728, 576, 0},                // exactly delay plus padding
        {20.0, 1728, 576, 0},                                 // shorter: 0, not 4294966 578
        {0.0, 0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 1728, 576, 0},
        {1e12, 1728, 576, std::numeric_limits<std::uint32_t>::max()},
        {1000.0, 0, 0, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthMs);
        EXPECT_EQ(GaplessLoopedSound::sampleCountFor(c.lengthMs, c.delay, c.padding), c.expected);
    }
}

TEST(GaplessLoopedSoundTest, EventsCarryTheSectionRoundAndRound) {
    // 40 MP3 frames: 46080 decoded; with padding 2556 the section is the 41796 frames of 1 s.
    const lang::Ref<Sound> wrapped = loopSound(40);
    const auto looped = lang::make<GaplessLoopedSound>(wrapped, 1728, 46080 - 1728 - 41796);
    EXPECT_EQ(looped->sampleCount(), 41796u);
    EXPECT_EQ(looped->BUFFER_READ_SIZE, 4608.0);
    const std::vector<float> section = framesOf(*wrapped, 1728, 41796);

    std::vector<float> delivered;
    for (int i = 0; i < 9; ++i) {
        const auto e = event(*looped);
        delivered.insert(delivered.end(), e.begin(), e.end());
    }
    EXPECT_EQ(looped->offset(), 41472u);
    // The tenth event: 324 frames to the end, then 4284 from the start.
    const auto tenth = event(*looped);
    delivered.insert(delivered.end(), tenth.begin(), tenth.end());
    EXPECT_EQ(looped->offset(), 4284u);
    ASSERT_EQ(delivered.size(), std::size_t(10) * kEventFrames * 2);
    for (std::size_t i = 0; i < delivered.size(); ++i) {
        ASSERT_EQ(delivered[i], section[i % section.size()]) << "sample " << i;
    }
}

TEST(GaplessLoopedSoundTest, AnEventThatEndsExactlyAtTheSectionEndStartsOverAtZero) {
    const lang::Ref<Sound> wrapped = loopSound(10);  // 11520 frames
    const auto looped = lang::make<GaplessLoopedSound>(wrapped, 1728, 11520 - 1728 - 2 * kEventFrames);
    event(*looped);
    event(*looped);
    EXPECT_EQ(looped->offset(), 0u);
    EXPECT_EQ(event(*looped), framesOf(*wrapped, 1728, kEventFrames));
}

TEST(GaplessLoopedSoundTest, ShortAndEmptySoundsGiveFullEventsOfSilence) {
    km2test::TraceCapture traced;
    const auto empty = lang::make<Sound>();
    // Two MP3 frames at 48 kHz: 2117 frames at 44.1 kHz, fewer than delay plus padding.
    const lang::Ref<Sound> shortSound = decoded(km2test::encodeMp3(km2test::tone(440.0, 200, 48000)));
    const lang::Ref<Sound> exact = loopSound(2);  // 2304 frames: delay plus padding, no section
    for (const lang::Ref<Sound>& wrapped : {empty, shortSound, exact}) {
        SCOPED_TRACE(wrapped->length());
        const auto looped = lang::make<GaplessLoopedSound>(wrapped);
        EXPECT_EQ(looped->sampleCount(), 0u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(event(*looped), std::vector<float>(kEventFrames * 2, 0.0f));
    }
    EXPECT_THROW(GaplessLoopedSound(nullptr), lang::TypeError);
}

TEST(GaplessLoopedSoundTest, AWrappedSoundThatTurnsOutShorterWrapsWhereItsDataEnds) {
    const lang::Ref<Sound> wrapped = loopSound(12);
    const auto looped = lang::make<GaplessLoopedSound>(wrapped);
    EXPECT_EQ(looped->sampleCount(), 1152u * 10);
    // Its data is replaced by a shorter sound while the loop plays.
    const auto bytes = km2test::bytesOf(km2test::encodeLoopMp3(km2test::tone(882.0, 1152 * 4)));
    wrapped->loadCompressedDataFromByteArray(bytes, bytes->length());
    const std::vector<float> shorter = framesOf(*wrapped, 1728, 1e9);  // 4608 + 576 frames after the delay
    ASSERT_EQ(shorter.size(), std::size_t(1152 * 4 + 576) * 2);
    std::vector<float> delivered;
    for (int i = 0; i < 4; ++i) {
        const auto e = event(*looped);
        delivered.insert(delivered.end(), e.begin(), e.end());
    }
    EXPECT_EQ(looped->sampleCount(), 1152u * 4 + 576);
    for (std::size_t i = 0; i < delivered.size(); ++i) {
        ASSERT_EQ(delivered[i], shorter[i % shorter.size()]) << "sample " << i;
    }
}

TEST(GaplessLoopedSoundTest, PlaysSeamlesslyThroughTheMixerUntilDisposed) {
    host::headless::HeadlessRuntime rt;
    host::Runtime::setCurrent(&rt);
    rt.audio().setCapturing(true);
    const lang::Ref<Sound> wrapped = loopSound(7, 630.0);  // a section of 5760 frames
    const auto looped = lang::make<GaplessLoopedSound>(wrapped);
    const std::vector<float> section = framesOf(*wrapped, 1728, looped->sampleCount());
    const auto channel = looped->play();
    ASSERT_TRUE(channel);
    rt.advance(1000);
    const auto& mixed = rt.audio().captured();
    ASSERT_EQ(mixed.size(), std::size_t(44100) * 2);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        ASSERT_EQ(mixed[i], section[i % section.size()]) << "sample " << i;
    }

    int completes = 0;
    channel->addEventListener(host::events::Event::SOUND_COMPLETE, lang::Function([&] { ++completes; }));
    looped->dispose();
    EXPECT_FALSE(looped->sound());
    rt.advance(1000);  // what was buffered plays out, then the stream ends
    rt.runFrame();
    EXPECT_EQ(completes, 1);
    host::Runtime::setCurrent(nullptr);
}

}  // namespace
