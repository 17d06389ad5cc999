/*
 * Plays a clip's frame sounds. gotoAndStop clamps the frame and, only when it differs from the
 * current one, runs that frame's actions: starting a sound with the clip's transform, or stopping
 * this clip's channels of a sound. channels_ pairs each started channel with the sound that made
 * it, so stop actions, stopSounds and setSoundTransform reach this clip's channels only.
 */
#include "host/display/MovieClip.h"

#include <algorithm>

#include "lang/Error.h"

namespace host::display {

// A null or frameless timeline is replaced by one empty frame, so totalFrames is at least 1 and
// the clamp in enterFrame always has a valid range.
MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline)
    : timeline_(timeline && !timeline->empty() ? std::move(timeline) : std::make_shared<const Timeline>(1)),
      transform_(lang::make<media::SoundTransform>()) {}

MovieClip::~MovieClip() = default;

std::int32_t MovieClip::totalFrames() const noexcept { return static_cast<std::int32_t>(timeline_->size()); }

void MovieClip::gotoAndStop(std::int32_t frame) { enterFrame(frame); }

void MovieClip::enterFrame(std::int32_t frame) {
    frame = std::clamp(frame, 1, totalFrames());
    // currentFrame_ starts at 1, so on a new clip gotoAndStop(1), or gotoAndStop(0) which clamps
    // to 1, runs no actions.
    if (frame == currentFrame_) return;
    currentFrame_ = frame;
    // Channels that have finished are pruned first, so the list does not grow with each frame
    // entered.
    std::erase_if(channels_, [](const Playing& p) { return !p.channel->playing(); });
    for (const SoundAction& action : (*timeline_)[static_cast<std::size_t>(frame - 1)]) {
        if (!action.sound) continue;
        if (action.stop) {
            for (const Playing& p : channels_)
                if (p.sound == action.sound.get()) p.channel->stop();
            std::erase_if(channels_, [&](const Playing& p) { return p.sound == action.sound.get(); });
            continue;
        }
        // play may return null; only channels it actually returns are recorded.
        if (lang::Ref<media::SoundChannel> channel = action.sound->play(0, action.loops, transform_))
            channels_.push_back({action.sound.get(), channel});
    }
}

// Hands out a clone rather than the clip's own transform; edits to it take effect only when passed
// back to setSoundTransform.
lang::Ref<media::SoundTransform> MovieClip::soundTransform() const { return transform_->clone(); }

void MovieClip::setSoundTransform(const lang::Ref<media::SoundTransform>& transform) {
    if (!transform) throw lang::TypeError("Error #2007: Parameter soundTransform must be non-null.", 2007);
    // The values are copied into the clip's transform, which is then applied to each of its
    // channels still playing.
    transform_->assign(*transform);
    for (const Playing& p : channels_)
        if (p.channel->playing()) p.channel->setSoundTransform(transform_);
}

void MovieClip::stopSounds() {
    for (const Playing& p : channels_) p.channel->stop();
    channels_.clear();
}

std::size_t MovieClip::playingSounds() const {
    return static_cast<std::size_t>(
        std::count_if(channels_.begin(), channels_.end(), [](const Playing& p) { return p.channel->playing(); }));
}

}  // namespace host::display
