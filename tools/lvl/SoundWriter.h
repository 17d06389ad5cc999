#pragma once
// Compressed sounds for level files and movie files: MP3 at 44.1 kHz stereo, constant bit rate,
// encoded with LAME, and a generated tone to encode.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lvl {

// Interleaved stereo float samples of a sine of `hz` for `ms` milliseconds at 44.1 kHz.
std::vector<float> toneSamples(double hz, double ms, double amplitude = 0.5);
// MP3 of interleaved stereo samples at 44.1 kHz; a std::runtime_error when LAME fails.
std::vector<std::uint8_t> encodeMp3(const std::vector<float>& stereo, int kbps = 128);
// encodeMp3(toneSamples(hz, ms)).
std::vector<std::uint8_t> encodeMp3Tone(double hz, double ms, int kbps = 128);

}  // namespace lvl
