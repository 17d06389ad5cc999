#pragma once
// The runtime's sound: compressed audio decoded into samples, or, without data of its own, a
// source fed by its "sampleData" listeners while it plays.
//
// - loadCompressedDataFromByteArray decodes MP3 bytes synchronously (Mp3Decoder) into 44.1 kHz
//   stereo. Bytes that hold no audio leave the sound without data (bytesLoaded 0) and write a
//   trace line; they never throw. Loading again replaces the data; channels that play the old
//   data go on with it.
// - length is the duration in milliseconds; extract copies frames out as float32 stereo, little
//   endian (the platform's extraction format), whatever the target array's byte order.
// - play(startTime, loops, transform) starts a channel on the current runtime's mixer: from
//   startTime (ms), and `loops` more times from startTime again (0 plays once). Null when every
//   channel is taken or no runtime runs. A sound with neither data nor "sampleData" listener
//   gives a channel that completes at once.

#include <cstdint>

#include "host/events/EventDispatcher.h"
#include "host/media/SoundData.h"
#include "host/media/SoundTransform.h"
#include "lang/Object.h"

namespace host::utils {
class ByteArray;
}

namespace host::media {

class SoundChannel;

class Sound : public events::EventDispatcher {
public:
    Sound();
    ~Sound() override;

    // Decodes `bytesLength` bytes from the array's position (the position does not move). A length
    // beyond the bytes available is the end-of-file error (id 2030), and nothing is read.
    void loadCompressedDataFromByteArray(const lang::Ref<utils::ByteArray>& bytes, std::uint32_t bytesLength);
    // Compressed bytes behind the decoded data; 0 while the sound has none.
    std::uint32_t bytesLoaded() const noexcept { return data_ ? bytesLoaded_ : 0; }
    // Milliseconds; 0 without data.
    double length() const noexcept { return data_ ? data_->lengthMs() : 0.0; }

    // Writes up to `length` frames from frame `startPosition` (-1: where the previous extract
    // ended) at the target's position, moving it on. Returns the frames written: fewer near the
    // end, 0 beyond it, for a negative or NaN length, and without data.
    double extract(const lang::Ref<utils::ByteArray>& target, double length, double startPosition = -1);

    lang::Ref<SoundChannel> play(double startTime = 0.0, std::int32_t loops = 0,
                                 const lang::Ref<SoundTransform>& transform = nullptr);

    // Host: the decoded samples (shared), null without data.
    const SharedSoundData& data() const noexcept { return data_; }
    // Host (the mixer): dispatches one "sampleData" event for the frames from `position` on, with
    // `data` to fill. False when no listener heard it.
    bool requestSamples(double position, const lang::Ref<utils::ByteArray>& data);

private:
    SharedSoundData data_;
    std::uint32_t bytesLoaded_ = 0;
    std::uint64_t extractPosition_ = 0;
};

}  // namespace host::media
