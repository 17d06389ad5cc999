#pragma once
// Sound data for tests, made at test time so that no audio file lives in the tree: tones as
// PCM, MP3 encoded with LAME, and measurements of mixed or extracted samples.
//
// Layout of decoded MP3 (LAME's 576-frame encoder delay plus the decoder's 529): the first PCM
// frame comes out at decoded frame 1105. encodeLoopMp3 adds the lead-in that moves it to 1728,
// the delay the level files' loops use; for a PCM length that is a multiple of 1152 frames it
// also leaves exactly 576 frames (the loops' padding) after the last PCM frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace km2test {

struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<float> samples;  // interleaved
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// A sine of `hz` for `frames` frames; every channel the same unless `rightHz` is given (> 0).
Pcm tone(double hz, std::size_t frames, int rate = 44100, int channels = 2, double amplitude = 0.5,
         double rightHz = 0.0);

inline constexpr std::size_t kMp3LeadFrames = 1105;
inline constexpr std::size_t kLoopDelayFrames = 1728;
inline constexpr std::size_t kLoopPaddingFrames = 576;

// Constant bit rate MP3 of the PCM, without a metadata frame.
std::vector<std::uint8_t> encodeMp3(const Pcm& pcm, int kbps = 128);
// As encodeMp3, with the lead-in of the loop layout (44.1 kHz PCM).
std::vector<std::uint8_t> encodeLoopMp3(const Pcm& pcm, int kbps = 128);

lang::Ref<host::utils::ByteArray> bytesOf(const std::vector<std::uint8_t>& bytes);

// One channel (0 left, 1 right) of interleaved stereo, from frame `first`, `count` frames.
std::vector<float> channelOf(const std::vector<float>& stereo, int channel, std::size_t first = 0,
                             std::size_t count = static_cast<std::size_t>(-1));
// Float32 little-endian stereo frames as Sound.extract writes them, from the array's start.
std::vector<float> floatsOf(const host::utils::ByteArray& bytes);
// Root mean square.
double rms(const std::vector<float>& samples);
// Frequency from the mean distance of rising zero crossings.
double frequencyOf(const std::vector<float>& samples, int rate = 44100);
// Index of the first sample whose magnitude reaches `threshold`, or samples.size().
std::size_t firstAbove(const std::vector<float>& samples, float threshold);

}  // namespace km2test
