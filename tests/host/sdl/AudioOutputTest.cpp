// Smoke test of the SDL sound output under SDL's dummy audio driver: the device's thread renders
// the mixer in real time, and the main thread sees positions move and hears "soundComplete".

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/events/Event.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/sdl/AudioOutput.h"
#include "lang/Function.h"
#include "support/AudioFixtures.h"
#include "support/TraceCapture.h"

namespace {

TEST(AudioOutputTest, TheDummyDeviceRendersTheMixerInRealTime) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;  // its clock is never advanced: only the device renders
    host::Runtime::setCurrent(&rt);
    std::string why;
    auto output = host::sdl::AudioOutput::open(rt.mixer(), &why);
    if (!output) {
        host::Runtime::setCurrent(nullptr);
        GTEST_SKIP() << "SDL's dummy audio driver opens no device here: " << why;
    }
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
    host::Runtime::setCurrent(nullptr);
    if (previous) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
