/*
 * Generates sine-tone PCM, encodes it to MP3 through LAME with an optional silent lead-in, and
 * reads back and measures samples. tone fills interleaved floats. encode splits them into left and
 * right planes after leadFrames zeros, hands them to LAME and flushes into the same buffer.
 * floatsOf, channelOf, rms, frequencyOf and firstAbove turn extracted bytes into numbers a test
 * can compare.
 */
#include "support/AudioFixtures.h"

#include <lame/lame.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace km2test {

Pcm tone(double hz, std::size_t frames, int rate, int channels, double amplitude, double rightHz) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // rightHz applies only to channel 1; every other channel, the left included, uses hz.
            const double f = c == 1 && rightHz > 0.0 ? rightHz : hz;
            pcm.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate));
        }
    }
    return pcm;
}

namespace {

std::vector<std::uint8_t> encode(const Pcm& pcm, int kbps, std::size_t leadFrames) {
    lame_t lame = lame_init();
    if (!lame) throw std::runtime_error("LAME cannot start");
    lame_set_in_samplerate(lame, pcm.rate);
    lame_set_out_samplerate(lame, pcm.rate);
    lame_set_num_channels(lame, pcm.channels);
    lame_set_mode(lame, pcm.channels == 1 ? MONO : STEREO);
    lame_set_brate(lame, kbps);
    lame_set_bWriteVbrTag(lame, 0);
    // Every failure path closes the encoder before throwing, so a failing test does not keep it
    // open.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME refused the parameters");
    }
    const std::size_t frames = leadFrames + pcm.frames();
    std::vector<float> left(frames, 0.0f);
    std::vector<float> right(frames, 0.0f);
    for (std::size_t i = 0; i < pcm.frames(); ++i) {
        const std::size_t at = i * static_cast<std::size_t>(pcm.channels);
        left[leadFrames + i] = pcm.samples[at];
        // For mono input the right plane repeats the left sample, because both planes are handed
        // to LAME.
        right[leadFrames + i] = pcm.samples[at + (pcm.channels > 1 ? 1 : 0)];
    }
    std::vector<std::uint8_t> out(frames + frames / 4 + 7200 + 16384);
    const int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(frames),
                                                out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME could not encode");
    }
    // The flush appends the encoder's remaining output right after the n bytes already written, so
    // the buffer must leave room for both.
    const int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    if (m < 0) throw std::runtime_error("LAME could not flush");
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodeMp3(const Pcm& pcm, int kbps) { return encode(pcm, kbps, 0); }

std::vector<std::uint8_t> encodeLoopMp3(const Pcm& pcm, int kbps) {
    // The lead-in is 1728 - 1105 = 623 silent frames, which with the codec delay puts the first
    // PCM frame at decoded frame 1728.
    return encode(pcm, kbps, kLoopDelayFrames - kMp3LeadFrames);
}

lang::Ref<host::utils::ByteArray> bytesOf(const std::vector<std::uint8_t>& bytes) {
    return lang::make<host::utils::ByteArray>(bytes);
}

std::vector<float> channelOf(const std::vector<float>& stereo, int channel, std::size_t first, std::size_t count) {
    std::vector<float> out;
    const std::size_t frames = stereo.size() / 2;
    // Stops at whichever comes first, the end of the frames or `count`; a `first` past the end
    // returns an empty vector.
    for (std::size_t i = first; i < frames && i - first < count; ++i) out.push_back(stereo[i * 2 + static_cast<std::size_t>(channel)]);
    return out;
}

std::vector<float> floatsOf(const host::utils::ByteArray& bytes) {
    std::vector<float> out(bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t bits = 0;
        // Bytes go in from the highest index down, so byte 3 ends up most significant: 00 00 80 3F
        // becomes 0x3F800000, which is 1.0f.
        for (int b = 3; b >= 0; --b) bits = (bits << 8) | bytes.data()[i * 4 + static_cast<std::size_t>(b)];
        std::memcpy(&out[i], &bits, sizeof bits);
    }
    return out;
}

double rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double frequencyOf(const std::vector<float>& samples, int rate) {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // The rising crossings from first to last span crossings - 1 periods: ten crossings 100
    // samples apart at 44100 Hz give 44100 * 9 / 900 = 441 Hz. Fewer than two crossings give 0.
    return static_cast<double>(rate) * static_cast<double>(crossings - 1) / static_cast<double>(last - first);
}

std::size_t firstAbove(const std::vector<float>& samples, float threshold) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) >= threshold) return i;
    }
    return samples.size();
}

}  // namespace km2test
