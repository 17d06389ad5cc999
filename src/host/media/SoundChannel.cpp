/*
 * Tracks one channel through the states Playing, Stopped and Complete. stop, voiceEnded and detach
 * each leave Playing at most once, and each records in finalFrames_ the frame count where the
 * sound ended. While the channel plays, position and transform changes reach the mixer's voice
 * through a weak pointer, and a mixer that is gone is skipped. The mixer calls voiceEnded, then
 * deliverComplete on a later turn to dispatch the end event.
 */
#include "host/media/SoundChannel.h"

#include "host/events/Event.h"
#include "lang/Error.h"

namespace host::media {

SoundChannel::SoundChannel(std::weak_ptr<Mixer> mixer, const SoundTransform* transform) : mixer_(std::move(mixer)) {
    if (transform) transform_.assign(*transform);
}

SoundChannel::~SoundChannel() = default;

void SoundChannel::start(Mixer::VoiceId voice) { voice_ = voice; }

double SoundChannel::position() const {
    std::uint64_t frames = finalFrames_;
    if (state_ == State::Playing) {
        if (const std::shared_ptr<Mixer> mixer = mixer_.lock()) {
            if (const auto at = mixer->position(voice_)) frames = *at;
        }
    }
    // Frames become milliseconds at the mixer's rate: 22050 frames at 44100 per second give 500
    // ms.
    return static_cast<double>(frames) * 1000.0 / Mixer::kSampleRate;
}

void SoundChannel::stop() {
    // This is cleared before the state check, so a stop that comes after voiceEnded but before
    // deliverComplete still drops the pending event.
    completePending_ = false;
    if (state_ != State::Playing) return;
    state_ = State::Stopped;
    if (const std::shared_ptr<Mixer> mixer = mixer_.lock()) {
        if (const auto at = mixer->stop(voice_)) finalFrames_ = *at;
    }
    voice_ = 0;
}

lang::Ref<SoundTransform> SoundChannel::soundTransform() const { return transform_.clone(); }

void SoundChannel::setSoundTransform(const lang::Ref<SoundTransform>& transform) {
    if (!transform) throw lang::TypeError("Error #2007: Parameter soundTransform must be non-null.", 2007);
    transform_.assign(*transform);
    if (state_ != State::Playing) return;
    if (const std::shared_ptr<Mixer> mixer = mixer_.lock()) mixer->setGains(voice_, transform_.gains());
}

void SoundChannel::voiceEnded(std::uint64_t frames) {
    if (state_ != State::Playing) return;
    state_ = State::Complete;
    finalFrames_ = frames;
    voice_ = 0;
    completePending_ = true;
}

void SoundChannel::deliverComplete() {
    if (!completePending_) return;
    completePending_ = false;
    dispatchNativeEvent(lang::make<events::Event>(events::Event::SOUND_COMPLETE));
}

void SoundChannel::detach(std::uint64_t frames) {
    if (state_ == State::Playing) {
        finalFrames_ = frames;
        state_ = State::Stopped;
    }
    voice_ = 0;
    completePending_ = false;
    mixer_.reset();
}

}  // namespace host::media
