/*
 * A sound backed by decoded MPEG samples or by "sampleData" listeners: loading decodes through
 * Mp3Decoder, extract() copies frames out as little-endian float32 pairs, and play() starts a
 * mixer voice on the current runtime and returns its channel. With no decoded data, play() streams
 * when a listener exists and otherwise returns a channel that is already over.
 */
#include "host/media/Sound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "host/Runtime.h"
#include "host/events/SampleDataEvent.h"
#include "host/media/Mixer.h"
#include "host/media/Mp3Decoder.h"
#include "host/media/SoundChannel.h"
#include "host/trace.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::media {

Sound::Sound() = default;
Sound::~Sound() = default;

void Sound::loadCompressedDataFromByteArray(const lang::Ref<utils::ByteArray>& bytes, std::uint32_t bytesLength) {
    if (!bytes) lang::throwNullReference();
    // Decoding starts at the array's current position, which the code here does not move.
    if (bytesLength > bytes->bytesAvailable()) {
        throw lang::EOFError("Error #2030: End of file was encountered.", 2030);
    }
    std::string error;
    SharedSoundData decoded = Mp3Decoder::decode(bytes->data() + bytes->position(), bytesLength, &error);
    // Undecodable input only traces: the sound becomes empty, so play() streams or ends at once.
    if (!decoded) {
        trace("[Sound] " + std::to_string(bytesLength) + " bytes hold no playable audio (" + error +
              "); the sound stays empty");
        data_ = nullptr;
        bytesLoaded_ = 0;
        return;
    }
    data_ = std::move(decoded);
    bytesLoaded_ = bytesLength;
    extractPosition_ = 0;
}

double Sound::extract(const lang::Ref<utils::ByteArray>& target, double length, double startPosition) {
    if (!target) lang::throwNullReference();
    if (!data_ || !(length > 0.0)) return 0.0;
    std::uint64_t start = extractPosition_;
    // -1 continues where the last extract() stopped; other negatives and NaN copy nothing and
    // leave that position; a start past the end clamps to the end.
    if (startPosition != -1.0) {
        if (!(startPosition >= 0.0)) return 0.0;
        start = startPosition >= static_cast<double>(data_->frames()) ? data_->frames()
                                                                      : static_cast<std::uint64_t>(startPosition);
    }
    const std::uint64_t available = data_->frames() - std::min(start, data_->frames());
    // Example: with 1000 frames left, length 400.7 copies 400 frames and length 5000 copies 1000.
    const std::uint64_t wanted = length >= static_cast<double>(available) ? available : static_cast<std::uint64_t>(length);
    // Bounded by the data, so the target grows by at most the decoded size.
    const std::uint64_t bytes = wanted * 8;
    // The target must stay within a 32-bit length after the write.
    if (std::uint64_t(target->position()) + bytes > 0xFFFFFFFFu) {
        throw lang::MemoryError("Error #1000: The system is out of memory.", 1000);
    }
    if (wanted > 0) {
        const float* from = data_->samples() + start * 2;
        if constexpr (std::endian::native == std::endian::little) {
            target->writeRawBytes(from, static_cast<std::size_t>(bytes));
        } else {
            for (std::uint64_t i = 0; i < wanted * 2; ++i) {
                std::uint32_t bits;
                std::memcpy(&bits, from + i, sizeof bits);
                bits = __builtin_bswap32(bits);
                target->writeRawBytes(&bits, sizeof bits);
            }
        }
    }
    // A following extract() with -1 resumes after the last frame copied.
    extractPosition_ = start + wanted;
    return static_cast<double>(wanted);
}

lang::Ref<SoundChannel> Sound::play(double startTime, std::int32_t loops, const lang::Ref<SoundTransform>& transform) {
    Runtime* runtime = Runtime::current();
    if (!runtime) return nullptr;
    const std::shared_ptr<Mixer>& mixer = runtime->mixer();
    lang::Ref<SoundChannel> channel = lang::make<SoundChannel>(mixer, transform.get());
    const Gains gains = transform ? transform->gains() : Gains{};
    Mixer::VoiceId voice = 0;
    if (data_) {
        // Example: 500 ms gives 22050 frames; non-finite or non-positive times start at frame 0,
        // and a start past the end gives a voice that ends at once.
        const double frames = std::isfinite(startTime) && startTime > 0.0 ? startTime * Mixer::kSampleRate / 1000.0 : 0.0;
        const std::uint64_t startFrame = frames >= static_cast<double>(data_->frames())
                                             ? data_->frames()
                                             : static_cast<std::uint64_t>(std::llround(frames));
        // Negative loop counts play once.
        voice = mixer->play(data_, startFrame, static_cast<std::uint32_t>(std::max(loops, 0)), gains, channel.get());
        // With every voice taken, no channel is returned.
        if (voice == 0) return nullptr;
    } else if (hasEventListener(events::SampleDataEvent::SAMPLE_DATA)) {
        voice = mixer->playStream(this, gains, channel.get());
        if (voice == 0) return nullptr;
    } else {
        // Nothing to play: it is over at once, and says so on a later turn.
        channel->voiceEnded(0);
        runtime->post([channel] { channel->deliverComplete(); });
        return channel;
    }
    // The channel learns its voice id only after the mixer accepted the voice.
    channel->start(voice);
    return channel;
}

bool Sound::requestSamples(double position, const lang::Ref<utils::ByteArray>& data) {
    // Without a listener nothing is dispatched and the mixer ends the stream.
    if (!hasEventListener(events::SampleDataEvent::SAMPLE_DATA)) return false;
    dispatchNativeEvent(lang::make<events::SampleDataEvent>(events::SampleDataEvent::SAMPLE_DATA, false, false,
                                                            position, data));
    return true;
}

}  // namespace host::media
