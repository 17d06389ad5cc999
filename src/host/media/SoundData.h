#pragma once
// Decoded sound: interleaved stereo float samples at the mixer's rate (44.1 kHz), never changed
// after decoding. Sounds and the voices playing them share it (std::shared_ptr), so a sound that
// is released or loaded anew never frees samples that a channel still plays.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace host::media {

class SoundData {
public:
    static constexpr std::uint32_t kSampleRate = 44100;

    explicit SoundData(std::vector<float> interleavedStereo) : samples_(std::move(interleavedStereo)) {
        samples_.resize(samples_.size() & ~std::size_t(1));
    }

    std::uint64_t frames() const noexcept { return samples_.size() / 2; }
    // Left and right sample of each frame, one after the other.
    const float* samples() const noexcept { return samples_.data(); }
    // Duration in milliseconds.
    double lengthMs() const noexcept { return static_cast<double>(frames()) * 1000.0 / kSampleRate; }

private:
    std::vector<float> samples_;
};

using SharedSoundData = std::shared_ptr<const SoundData>;

}  // namespace host::media
