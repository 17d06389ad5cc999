#pragma once
// One playing sound, as Sound::play returns it: its position, its transform and "stop".
//
// - position: milliseconds into the sound while it plays (of the current pass when it loops; for
//   a sound fed by "sampleData" events, the time of the frames played so far). It stays where it
//   was at stop(), and at the end once the sound has played out.
// - soundTransform: read as a copy; assigning copies the values and applies them at once.
// - "soundComplete" is dispatched on the runtime turn after the sound has played out (after
//   its last loop), never for a channel that was stopped, not even when stop() comes between the
//   end and the event.
// The mixer holds the channel while its sound plays, so its listeners hear the end even when
// nothing else keeps the channel.

#include <cstdint>
#include <memory>

#include "host/events/EventDispatcher.h"
#include "host/media/Mixer.h"
#include "host/media/SoundTransform.h"
#include "lang/Object.h"

namespace host::media {

class SoundChannel : public events::EventDispatcher, public SoundTransformTarget {
public:
    // Made by Sound::play, playing nothing yet.
    SoundChannel(std::weak_ptr<Mixer> mixer, const SoundTransform* transform);
    ~SoundChannel() override;

    double position() const;
    void stop();
    lang::Ref<SoundTransform> soundTransform() const override;
    void setSoundTransform(const lang::Ref<SoundTransform>& transform) override;

    // Whether the sound still plays (neither stopped nor played out).
    bool playing() const noexcept { return state_ == State::Playing; }

private:
    friend class Mixer;
    friend class Sound;
    enum class State : std::uint8_t { Playing, Stopped, Complete };

    // Sound::play: the voice that plays it (0: nothing to play, so it ends at once).
    void start(Mixer::VoiceId voice);
    // Mixer::update: the voice played out at `frames`.
    void voiceEnded(std::uint64_t frames);
    // The runtime turn after voiceEnded.
    void deliverComplete();
    // The mixer goes away: the channel counts as stopped at `frames`.
    void detach(std::uint64_t frames);

    std::weak_ptr<Mixer> mixer_;
    Mixer::VoiceId voice_ = 0;
    State state_ = State::Playing;
    bool completePending_ = false;
    std::uint64_t finalFrames_ = 0;
    SoundTransform transform_;
};

}  // namespace host::media
