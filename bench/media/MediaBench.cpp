// Sound costs: decoding one minute of 44.1 kHz stereo MP3 through Sound (ratio to libmpg123
// decoding alone), and mixing 32 playing channels, reported as the share of one core that
// mixing in real time takes (it must stay well under 0.01).
#include <benchmark/benchmark.h>

#include <mpg123.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/headless/HeadlessRuntime.h"
#include "host/media/Mixer.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundTransform.h"
#include "host/utils/ByteArray.h"
#include "support/AudioFixtures.h"

namespace {

const std::vector<std::uint8_t>& minuteOfMp3() {
    static const std::vector<std::uint8_t> bytes =
        km2test::encodeMp3(km2test::tone(440.0, 44100 * 60, 44100, 2, 0.5, 660.0), 128);
    return bytes;
}

// libmpg123 alone: every frame decoded to float, nothing kept.
double decodeAloneSeconds(const std::vector<std::uint8_t>& bytes) {
    const auto start = std::chrono::steady_clock::now();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(h);
    mpg123_feed(h, bytes.data(), bytes.size());
    std::size_t total = 0;
    for (;;) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        std::size_t got = 0;
        const int r = mpg123_decode_frame(h, &frame, &audio, &got);
        if (r == MPG123_NEW_FORMAT) continue;
        if (r != MPG123_OK) break;
        total += got;
    }
    mpg123_delete(h);
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeMinuteOfMp3(benchmark::State& state) {
    const auto& mp3 = minuteOfMp3();
    const auto bytes = lang::make<host::utils::ByteArray>(mp3);
    double soundSeconds = 0.0;
    double aloneSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto sound = lang::make<host::media::Sound>();
        sound->loadCompressedDataFromByteArray(bytes, bytes->length());
        benchmark::DoNotOptimize(sound->length());
        soundSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        aloneSeconds += decodeAloneSeconds(mp3);
        state.ResumeTiming();
    }
    state.counters["ratio"] = soundSeconds / aloneSeconds;
}
BENCHMARK(BM_DecodeMinuteOfMp3)->Unit(benchmark::kMillisecond);

// 32 channels of looping tones with transforms, mixed one 60 Hz frame (735 frames) at a time.
void BM_Mix32Channels(benchmark::State& state) {
    host::headless::HeadlessRuntime rt;
    host::Runtime::setCurrent(&rt);
    const auto sound = lang::make<host::media::Sound>();
    const auto bytes = km2test::bytesOf(km2test::encodeMp3(km2test::tone(440.0, 44100 * 2)));
    sound->loadCompressedDataFromByteArray(bytes, bytes->length());
    std::vector<lang::Ref<host::media::SoundChannel>> channels;
    for (std::uint32_t i = 0; i < host::media::Mixer::kVoices; ++i) {
        channels.push_back(sound->play(i * 10.0, 1000000, lang::make<host::media::SoundTransform>(0.03, (i % 3) - 1.0)));
    }
    std::vector<float> out(735 * 2);
    host::media::Mixer& mixer = *rt.mixer();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mixer.render(out.data(), 735);
        benchmark::DoNotOptimize(out.data());
    }
    const double mixing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double heard = static_cast<double>(state.iterations()) * 735.0 / 44100.0;
    // The same share in percent, as a plain figure (the target is below 1).
    state.counters["corePercent"] = 100.0 * mixing / heard;
    // Seconds of mixing per second of sound: the share of one core taken in real time.
    state.counters["coreShare"] = benchmark::Counter(static_cast<double>(state.iterations()) * 735.0 / 44100.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    host::Runtime::setCurrent(nullptr);
}
BENCHMARK(BM_Mix32Channels);

}  // namespace
