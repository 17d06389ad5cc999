#pragma once
// A clip of a decoded movie file: a container with a timeline of frames, each of which may start
// or stop event sounds. It keeps what the game does with such clips: its name and frame count,
// going to a frame (which runs that frame's sounds, unless it is the frame shown already), and a
// sound transform that sets the volume of the sounds it started, at once and for later ones. The
// game moves clips with gotoAndStop only, so a clip never advances by itself.
//
// Sounds started by a clip are its own: stopSounds() (and a loader's unloadAndStop) stops them;
// stop() and stopAllMovieClips() only stop the timeline, as the runtime does.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/display/Sprite.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundTransform.h"

namespace host::display {

class MovieClip : public Sprite, public media::SoundTransformTarget {
public:
    // What one frame does with one sound.
    struct SoundAction {
        lang::Ref<media::Sound> sound;
        std::int32_t loops = 0;  // extra plays
        bool stop = false;       // stops this clip's channels of the sound
    };
    using Timeline = std::vector<std::vector<SoundAction>>;

    // A clip of these frames (shared between the instances of one definition; at least one).
    explicit MovieClip(std::shared_ptr<const Timeline> timeline);
    ~MovieClip() override;

    std::int32_t currentFrame() const noexcept { return currentFrame_; }
    std::int32_t totalFrames() const noexcept;
    // The timeline never runs (see above).
    bool isPlaying() const noexcept { return false; }

    // Stops the timeline, which does not run: nothing to do, and the sounds play on.
    void stop() noexcept {}
    // Frames outside 1..totalFrames are clamped to them.
    void gotoAndStop(std::int32_t frame);

    lang::Ref<media::SoundTransform> soundTransform() const override;
    void setSoundTransform(const lang::Ref<media::SoundTransform>& transform) override;
    // Stops every sound this clip started.
    void stopSounds();
    // The channels of this clip that still play.
    std::size_t playingSounds() const;

private:
    void enterFrame(std::int32_t frame);

    std::shared_ptr<const Timeline> timeline_;
    std::int32_t currentFrame_ = 1;
    lang::Ref<media::SoundTransform> transform_;
    struct Playing {
        media::Sound* sound;
        lang::Ref<media::SoundChannel> channel;
    };
    std::vector<Playing> channels_;
};

}  // namespace host::display
