// Decoding MP3 into 44.1 kHz stereo, length, extract, and bytes that are not MP3.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/events/Event.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundMixer.h"
#include "host/utils/ByteArray.h"
#include "host/utils/Endian.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/AudioFixtures.h"
#include "support/TraceCapture.h"

namespace {

using host::media::Sound;
using host::utils::ByteArray;
using km2test::channelOf;
using km2test::floatsOf;

// The length of one 44.1 kHz frame in milliseconds. Dividing a length in ms by it gives a frame
// count: 1000 ms gives 44100 frames.
constexpr double kFrameMs = 1000.0 / 44100.0;

// Creates a new Sound and loads the whole byte vector into it, passing the array's full length as
// the byte count.
lang::Ref<Sound> decoded(const std::vector<std::uint8_t>& mp3) {
    lang::Ref<Sound> sound = lang::make<Sound>();
    const lang::Ref<ByteArray> bytes = km2test::bytesOf(mp3);
    sound->loadCompressedDataFromByteArray(bytes, bytes->length());
    return sound;
}

// All frames of a sound, as extract gives them.
std::vector<float> allFrames(Sound& sound) {
    // Asks for 1e12 frames from frame 0. Extract clips the request at the end of the sound, so the
    // result holds every frame as two floats (left, right).
    const lang::Ref<ByteArray> out = lang::make<ByteArray>();
    sound.extract(out, 1e12, 0);
    return floatsOf(*out);
}

TEST(SoundDecodeTest, ToneKeepsItsLengthAndFrequencyAtEveryInputFormat) {
    struct Case {
        int rate;
        int channels;
        double hz;
    };
    // These cases mix mono and stereo and several rates besides 44100, so every conversion path
    // into the output format is exercised.
    const Case cases[] = {{44100, 2, 440.0}, {44100, 1, 1000.0}, {22050, 1, 440.0}, {48000, 2, 1000.0},
                          {32000, 2, 660.0}, {11025, 1, 300.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channel(s)");
        // One second is as many frames as the rate, e.g. 22050 frames at 22050 Hz.
        const std::size_t frames = static_cast<std::size_t>(c.rate);  // one second
        const auto mp3 = km2test::encodeMp3(km2test::tone(c.hz, frames, c.rate, c.channels), 128);
        const lang::Ref<Sound> sound = decoded(mp3);
        EXPECT_EQ(sound->bytesLoaded(), mp3.size());
        // One second of tone, plus the coder's delay and padding: less than three MP3 frames.
        EXPECT_GT(sound->length(), 1000.0);
        // Each MP3 frame holds 1152 samples at the input rate. Three frames at 22050 Hz therefore
        // add 3 * 1152 * 1000 / 22050 ≈ 156.7 ms to the bound.
        EXPECT_LT(sound->length(), 1000.0 + 3 * 1152 * 1000.0 / c.rate);
        const std::vector<float> all = allFrames(*sound);
        // The float count must equal the length converted to 44.1 kHz frames, times two channels,
        // whatever the input rate. For example, 1100 ms gives 48510 frames and 97020 floats.
        ASSERT_EQ(all.size(), std::size_t(std::llround(sound->length() / kFrameMs)) * 2);
        // Takes the frames from 0.1 s to 0.9 s at 44.1 kHz, clear of the coder's delay at the
        // start and its padding at the end.
        const std::vector<float> left = channelOf(all, 0, 4410, 35280);
        const std::vector<float> right = channelOf(all, 1, 4410, 35280);
        EXPECT_NEAR(km2test::frequencyOf(left), c.hz, c.hz * 0.005);
        // A sine of peak 0.5 has an RMS of 0.5 / √2 ≈ 0.354.
        EXPECT_NEAR(km2test::rms(left), 0.5 / std::sqrt(2.0), 0.02);
        // Mono input goes to both output channels, so the two must match sample for sample.
        if (c.channels == 1) {
            EXPECT_EQ(left, right);
        }
    }
}

TEST(SoundDecodeTest, StreamsThatChangeFormatKeepTheirPartsInOrder) {
    // 44.1 kHz stereo, then 22.05 kHz mono, then 44.1 kHz stereo again, one after the other.
    const auto first = km2test::encodeMp3(km2test::tone(440.0, 22050, 44100, 2));
    // 11025 frames at 22050 Hz last half a second, the same as the 22050-frame outer parts at
    // 44100 Hz.
    const auto middle = km2test::encodeMp3(km2test::tone(1000.0, 11025, 22050, 1));
    std::vector<std::uint8_t> joined = first;
    joined.insert(joined.end(), middle.begin(), middle.end());
    joined.insert(joined.end(), first.begin(), first.end());
    // Each part is decoded alone to get its frame count at 44.1 kHz. The expected boundaries
    // therefore include each part's own delay and padding.
    const auto firstFrames = static_cast<std::size_t>(std::llround(decoded(first)->length() / kFrameMs));
    const auto middleFrames = static_cast<std::size_t>(std::llround(decoded(middle)->length() / kFrameMs));
    const std::vector<float> all = allFrames(*decoded(joined));
    // The joined stream must decode to the sum of its parts, within one frame of rounding.
    ASSERT_NEAR(static_cast<double>(all.size() / 2), static_cast<double>(2 * firstFrames + middleFrames), 1.0);
    const std::size_t starts[] = {0, firstFrames, firstFrames + middleFrames};
    const double hz[] = {440.0, 1000.0, 440.0};
    for (int part = 0; part < 3; ++part) {
        // Starts 2205 frames (50 ms) into each part to avoid its edges, then reads 13230 frames
        // (0.3 s).
        const std::vector<float> left = channelOf(all, 0, starts[part] + 2205, 13230);
        EXPECT_NEAR(km2test::frequencyOf(left), hz[part], hz[part] * 0.01) << "part " << part;
    }

    // Bytes after the audio change nothing, however many there are.
    std::vector<std::uint8_t> trailed = first;
    // Appends 400000 zero bytes after a complete stream. The decoded floats must be identical, not
    // merely close.
    trailed.resize(trailed.size() + 400000, 0);
    EXPECT_EQ(allFrames(*decoded(trailed)), allFrames(*decoded(first)));
}

TEST(SoundDecodeTest, StereoChannelsStayApart) {
    // The last argument puts a 1320 Hz tone on the second channel, three times the first channel's
    // 440 Hz. Any leakage between channels would shift the measured frequencies.
    const auto mp3 = km2test::encodeMp3(km2test::tone(440.0, 44100, 44100, 2, 0.5, 1320.0), 192);
    const lang::Ref<Sound> sound = decoded(mp3);
    const std::vector<float> all = allFrames(*sound);
    // Both tolerances are about 0.45 % of their frequency: 2 / 440 and 6 / 1320.
    EXPECT_NEAR(km2test::frequencyOf(channelOf(all, 0, 4410, 35280)), 440.0, 2.0);
    EXPECT_NEAR(km2test::frequencyOf(channelOf(all, 1, 4410, 35280)), 1320.0, 6.0);
}

// The level files' loops: delay 1728, padding 576, and a section of length * 44.1 - 2304 frames.
TEST(SoundDecodeTest, ExtractFindsTheLoopSectionAtTheLevelFilesDelayAndPadding) {
    // Twenty MP3 frames of 1152 samples each give 23040 frames.
    const std::size_t section = 1152 * 20;
    const km2test::Pcm pcm = km2test::tone(441.0, section, 44100, 2, 0.5);
    const lang::Ref<Sound> sound = decoded(km2test::encodeLoopMp3(pcm));
    // Delay plus padding is 2304 frames, so the decoded length must be 25344 frames, about 574.69
    // ms.
    EXPECT_EQ(std::llround(sound->length() / 1000.0 * 44100.0) - 1728 - 576, std::int64_t(section));

    const lang::Ref<ByteArray> out = lang::make<ByteArray>();
    // Reading from frame 1728 ends at frame 24768, inside the 25344 decoded frames. Extract
    // therefore returns the full count.
    EXPECT_EQ(sound->extract(out, double(section), 1728), double(section));
    const std::vector<float> loop = floatsOf(*out);
    // Sample for sample the tone, within the coder's error.
    double error = 0.0;
    // Compares floats at the same index, so the interleaved left/right order must match the source
    // PCM exactly.
    for (std::size_t i = 0; i < loop.size(); ++i) error += std::pow(loop[i] - pcm.samples[i], 2);
    EXPECT_LT(std::sqrt(error / double(loop.size())), 0.02);

    // Before the delay and after the section only the coder's silence and ringing remain.
    const std::vector<float> all = allFrames(*sound);
    // The first 1700 frames lie before the 1728-frame delay.
    EXPECT_LT(km2test::rms(channelOf(all, 0, 0, 1700)), 0.01);
    // Skips 64 frames of ringing after the section, then reads 512 frames. These end at 1728 +
    // 23040 + 64 + 512 = 25344, the last decoded frame.
    EXPECT_LT(km2test::rms(channelOf(all, 0, 1728 + section + 64, 512)), 0.02);
}

TEST(SoundExtractTest, PositionsCountsAndByteOrder) {
    const lang::Ref<Sound> sound = decoded(km2test::encodeMp3(km2test::tone(440.0, 44100)));
    const std::vector<float> all = allFrames(*sound);
    const auto frames = static_cast<double>(all.size() / 2);

    struct Case {
        const char* name;
        double length;
        double start;
        double expected;
        double firstFrame;  // of the result, in the whole sound
    };
    // A length is clipped to the frames left after the start. A start at or past the end, a
    // negative length or a NaN length each give zero frames. A fractional length is truncated, so
    // 2.9 becomes 2. When nothing is read, firstFrame is not used because got is empty.
    const Case cases[] = {
        {"from the start", 100, 0, 100, 0},
        {"in the middle", 256, 5000, 256, 5000},
        {"clipped at the end", 1000, frames - 10, 10, frames - 10},
        {"at the end", 10, frames, 0, 0},
        {"beyond the end", 10, frames + 5000, 0, 0},
        {"negative length", -5, 0, 0, 0},
        {"NaN length", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {"fraction of a frame", 2.9, 100, 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lang::Ref<ByteArray> out = lang::make<ByteArray>();
        out->setEndian(host::utils::Endian::bigEndian);  // the format does not follow the array
        // This 4-byte marker must survive, so extract has to append at the array's position rather
        // than overwrite it.
        out->writeUnsignedInt(0xDEADBEEF);
        EXPECT_EQ(sound->extract(out, c.length, c.start), c.expected);
        // Each frame takes 8 bytes, two 32-bit floats. "In the middle" leaves both position and
        // length at 4 + 8 * 256 = 2052.
        EXPECT_EQ(out->position(), 4 + 8 * c.expected);
        EXPECT_EQ(out->length(), 4 + 8 * c.expected);
        // Copies the bytes after the marker into a separate array so that floatsOf reads only the
        // extracted floats.
        const ByteArray body(std::vector<std::uint8_t>(out->data() + 4, out->data() + out->length()));
        const std::vector<float> got = floatsOf(body);
        const auto first = static_cast<std::size_t>(c.firstFrame) * 2;
        EXPECT_EQ(got, std::vector<float>(all.begin() + std::ptrdiff_t(first),
                                          all.begin() + std::ptrdiff_t(first + got.size())));
    }

    // -1 goes on where the previous extract ended.
    const lang::Ref<ByteArray> a = lang::make<ByteArray>();
    // Reads frames 1000 to 1299. The call without a start and the call with -1 both continue from
    // there. Together that makes 600 frames from frame 1000, which is floats 2000 to 3199.
    sound->extract(a, 300, 1000);
    sound->extract(a, 200);
    sound->extract(a, 100, -1);
    EXPECT_EQ(floatsOf(*a), std::vector<float>(all.begin() + 2000, all.begin() + 2000 + 1200));
}

TEST(SoundDecodeTest, DecodesFromTheArraysPositionAndChecksTheLength) {
    const auto mp3 = km2test::encodeMp3(km2test::tone(440.0, 22050));
    const lang::Ref<ByteArray> bytes = lang::make<ByteArray>();
    // "level header" is 12 bytes, so position 12 is the first MP3 byte.
    bytes->writeUTFBytes("level header");
    bytes->writeRawBytes(mp3.data(), mp3.size());
    bytes->writeUTFBytes("next command");
    bytes->setPosition(12);

    const lang::Ref<Sound> sound = lang::make<Sound>();
    // Asking for the whole array's length from position 12 runs past its end. The load throws and
    // leaves nothing loaded.
    EXPECT_THROW(sound->loadCompressedDataFromByteArray(bytes, bytes->length()), lang::EOFError);
    EXPECT_EQ(sound->bytesLoaded(), 0u);
    sound->loadCompressedDataFromByteArray(bytes, std::uint32_t(mp3.size()));
    EXPECT_EQ(sound->bytesLoaded(), mp3.size());
    // Loading reads from the array's position without moving it.
    EXPECT_EQ(bytes->position(), 12u);
    // Matching the bare MP3's length shows that the trailing text was not decoded.
    EXPECT_EQ(sound->length(), decoded(mp3)->length());
}

TEST(SoundDecodeTest, BytesThatAreNotMp3GiveAnEmptySoundAndATrace) {
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(15);
    std::vector<std::uint8_t> noise(20000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const std::string text(5000, 'x');
    const auto mp3 = km2test::encodeMp3(km2test::tone(440.0, 44100));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"zeros", std::vector<std::uint8_t>(4096, 0)},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"a PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}},
        {"the first 40 bytes of an MP3", std::vector<std::uint8_t>(mp3.begin(), mp3.begin() + 40)},
    };
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
    // Makes a headless runtime current so that play() works and runFrame can deliver the
    // completion. It is unset after the loop.
    host::Runtime::setCurrent(&rt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that each failed load must trace exactly one line of its own.
        traced.clear();
        const lang::Ref<Sound> sound = decoded(c.bytes);
        EXPECT_EQ(sound->bytesLoaded(), 0u);
        EXPECT_EQ(sound->length(), 0.0);
        ASSERT_EQ(traced.lines().size(), 1u);
        EXPECT_NE(traced.lines()[0].find("[Sound]"), std::string::npos);
        EXPECT_EQ(sound->extract(lang::make<ByteArray>(), 100, 0), 0.0);
        // Playing it plays nothing and is over on the next turn.
        const auto channel = sound->play();
        ASSERT_TRUE(channel);
        int completes = 0;
        channel->addEventListener(host::events::Event::SOUND_COMPLETE, lang::Function([&] { ++completes; }));
        // Completion must not fire inside play(). It waits for the next runFrame.
        EXPECT_EQ(completes, 0);
        rt.runFrame();
        EXPECT_EQ(completes, 1);
    }
    host::Runtime::setCurrent(nullptr);

    // Random bytes may hold chance frame headers: whatever comes out, nothing breaks.
    const lang::Ref<Sound> sound = decoded(noise);
    // Only bounds how much comes out of noise, below one second; the exact amount is not fixed.
    EXPECT_LT(sound->length(), 1000.0);

    // Damage inside a stream costs the damaged frames only.
    std::vector<std::uint8_t> damaged = mp3;
    // Overwrites 600 bytes a third of the way into the stream, using the same generator.
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 600; ++i) damaged[i] = static_cast<std::uint8_t>(random());
    const lang::Ref<Sound> repaired = decoded(damaged);
    // Most of the one-second tone must survive, and the result can never be longer than the
    // undamaged stream.
    EXPECT_GT(repaired->length(), 800.0);
    EXPECT_LE(repaired->length(), decoded(mp3)->length());
}

TEST(SoundDecodeTest, LoadingAgainReplacesTheData) {
    const lang::Ref<Sound> sound = decoded(km2test::encodeMp3(km2test::tone(440.0, 44100)));
    const double first = sound->length();
    const lang::Ref<ByteArray> shorter = km2test::bytesOf(km2test::encodeMp3(km2test::tone(440.0, 11025)));
    sound->loadCompressedDataFromByteArray(shorter, shorter->length());
    // 11025 frames is a quarter second, so a length under half the first shows the data was
    // replaced, not appended.
    EXPECT_LT(sound->length(), first / 2);
    km2test::TraceCapture traced;
    const lang::Ref<ByteArray> junk = km2test::bytesOf(std::vector<std::uint8_t>(100, 7));
    sound->loadCompressedDataFromByteArray(junk, junk->length());
    // Junk bytes empty the sound rather than keeping the previous data. The capture above collects
    // the trace this load produces.
    EXPECT_EQ(sound->length(), 0.0);
}

}  // namespace
