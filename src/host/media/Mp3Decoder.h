#pragma once
// Decodes MPEG audio (layer III, and layers I and II, which the same decoder reads) held in
// memory into SoundData: every decoded frame, with the encoder's delay and padding kept (no
// gapless trimming, so sample positions are those of the whole stream; the metadata frame of an
// encoder is not audio and gives no samples). Mono becomes two equal channels, other sample
// rates are converted to 44.1 kHz by linear interpolation.
//
// Damaged frames inside a stream are skipped by the decoder's resynchronisation; bytes with no
// decodable frame at all, or a result longer than kMaxFrames, give no data and a reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/media/SoundData.h"

namespace host::media {

class Mp3Decoder {
public:
    // Thirty minutes at 44.1 kHz: a bound on what a few megabytes of input may expand to.
    static constexpr std::uint64_t kMaxFrames = std::uint64_t(SoundData::kSampleRate) * 60 * 30;

    // The decoded sound, or null with the reason in `error`.
    static SharedSoundData decode(const std::uint8_t* bytes, std::size_t count, std::string* error = nullptr);
};

}  // namespace host::media
