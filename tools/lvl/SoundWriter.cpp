/*
 * Generates a stereo sine tone and encodes interleaved 44.1 kHz float samples into
 * constant-bit-rate MP3 with LAME, and encodeMp3Tone chains the two steps.
 */
#include "lvl/SoundWriter.h"

#include <lame/lame.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace lvl {

std::vector<float> toneSamples(double hz, double ms, double amplitude) {
    // A frame is one left/right pair, and there are 44.1 frames per millisecond at 44100 Hz, so
    // 100 ms gives 4410 frames and 8820 floats.
    const auto frames = static_cast<std::size_t>(std::lround(ms * 44.1));
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / 44100.0));
        out[i * 2] = v;
        out[i * 2 + 1] = v;
    }
    return out;
}

std::vector<std::uint8_t> encodeMp3(const std::vector<float>& stereo, int kbps) {
    lame_t lame = lame_init();
    if (!lame) throw std::runtime_error("LAME cannot start");
    lame_set_in_samplerate(lame, 44100);
    lame_set_out_samplerate(lame, 44100);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, STEREO);
    lame_set_brate(lame, kbps);
    // Turns off the VBR info tag, so the stream holds only audio frames.
    lame_set_bWriteVbrTag(lame, 0);
    // Each failure path closes the encoder before throwing, so no handle leaks.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME refused the parameters");
    }
    // An odd trailing float has no partner and is dropped.
    const std::size_t frames = stereo.size() / 2;
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = stereo[i * 2];
        right[i] = stereo[i * 2 + 1];
    }
    // Room for an encode of up to 1.25 × frames + 7200 bytes, plus 16384 bytes for the flush that
    // writes after it.
    std::vector<std::uint8_t> out(frames + frames / 4 + 7200 + 16384);
    const int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(frames), out.data(),
                                                static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME could not encode");
    }
    // The flush writes after the n encoded bytes, into whatever space is left.
    const int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    if (m < 0) throw std::runtime_error("LAME could not flush");
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

std::vector<std::uint8_t> encodeMp3Tone(double hz, double ms, int kbps) { return encodeMp3(toneSamples(hz, ms), kbps); }

}  // namespace lvl
