// The SDL sound output under SDL's dummy and disk audio drivers: the device's thread renders the
// mixer in real time, the main thread sees positions move and hears "soundComplete", and what
// reaches the device (written to a file by the disk driver) is the tone that was played.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <thread>

#include "host/events/Event.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/sdl/AudioOutput.h"
#include "lang/Function.h"
#include "support/AudioFixtures.h"
#include "support/ScopedEnv.h"
#include "support/TemporaryDirectory.h"
#include "support/TraceCapture.h"

namespace {

// Plays a sound through a freshly opened device and waits (in real time) for its end.
int playToTheEnd(host::headless::HeadlessRuntime& rt, const lang::Ref<host::media::Sound>& sound) {
    const auto channel = sound->play();
    if (!channel) return 0;
    int completes = 0;
    channel->addEventListener(host::events::Event::SOUND_COMPLETE, lang::Function([&] { ++completes; }));
    const auto start = std::chrono::steady_clock::now();
    while (completes == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        rt.runFrame();
    }
    return completes;
}

TEST(AudioOutputTest, TheDiskDeviceReceivesTheToneThatWasPlayed) {
    km2test::TemporaryDirectory dir;
    const std::string file = dir.file("device.raw");
    km2test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    km2test::ScopedEnv output("SDL_DISKAUDIOFILE", file);
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
    host::Runtime::setCurrent(&rt);
    std::string why;
    auto device = host::sdl::AudioOutput::open(rt.mixer(), &why);
    if (!device) GTEST_SKIP() << "SDL's disk audio driver opens no device here: " << why;
    ASSERT_EQ(device->driverName(), "disk");

    const auto sound = lang::make<host::media::Sound>();
    const auto bytes = km2test::bytesOf(km2test::encodeMp3(km2test::tone(440.0, 22050, 44100, 2, 0.5)));
    sound->loadCompressedDataFromByteArray(bytes, bytes->length());
    EXPECT_EQ(playToTheEnd(rt, sound), 1);
    device.reset();  // closes the device, which flushes the file

    // The device's own format: 44.1 kHz stereo float, as asked for.
    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    ASSERT_GE(samples.size(), 2u * 22050u);
    // The sounding stretch of the left channel: between the first and the last loud sample.
    std::size_t first = samples.size(), last = 0;
    float peak = 0.0f;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        peak = std::max(peak, std::fabs(samples[i]));
        if (std::fabs(samples[i]) > 0.05f) {
            first = std::min(first, i / 2);
            last = i / 2;
        }
    }
    ASSERT_LT(first, last);
    EXPECT_NEAR(peak, 0.5f, 0.08f);
    EXPECT_NEAR(double(last - first), 22050.0, 1500.0);  // half a second, give or take the encoder's edges
    // Its pitch: upward zero crossings per second.
    int crossings = 0;
    for (std::size_t f = first + 1; f <= last; ++f) {
        crossings += samples[2 * (f - 1)] < 0.0f && samples[2 * f] >= 0.0f;
    }
    EXPECT_NEAR(crossings * 44100.0 / double(last - first), 440.0, 10.0);
    // Both channels carry it.
    double right = 0.0;
    for (std::size_t f = first; f <= last; ++f) right += std::fabs(samples[2 * f + 1]);
    EXPECT_GT(right / double(last - first + 1), 0.2);
}

TEST(AudioOutputTest, TheDummyDeviceRendersTheMixerInRealTime) {
    km2test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;  // its clock is never advanced: only the device renders
    host::Runtime::setCurrent(&rt);
    std::string why;
    auto output = host::sdl::AudioOutput::open(rt.mixer(), &why);
    if (!output) GTEST_SKIP() << "SDL's dummy audio driver opens no device here: " << why;
    EXPECT_EQ(output->driverName(), "dummy");

    const auto sound = lang::make<host::media::Sound>();
    const auto bytes = km2test::bytesOf(km2test::encodeMp3(km2test::tone(440.0, 8820)));
    sound->loadCompressedDataFromByteArray(bytes, bytes->length());
    const auto channel = sound->play();
    ASSERT_TRUE(channel);
    int completes = 0;
    channel->addEventListener(host::events::Event::SOUND_COMPLETE, lang::Function([&] { ++completes; }));

    const auto start = std::chrono::steady_clock::now();
    double midway = 0.0;
    while (completes == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (midway == 0.0) midway = channel->position();
        rt.runFrame();
    }
    EXPECT_EQ(completes, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_LT(midway, sound->length());
    EXPECT_DOUBLE_EQ(channel->position(), sound->length());
    EXPECT_GE(double(output->framesRendered()), sound->length() * 44.1);

    output.reset();
}

}  // namespace
