#pragma once
// Plays a decoded sound as an endless loop without the silence that compressed audio carries at
// its start (the encoder delay) and end (the padding). It is itself a sound without data: while
// it plays, each "sampleData" event receives the next BUFFER_READ_SIZE frames of the wrapped
// sound's section [delay, length - padding), the section's end joined to its start within the
// same event.
//
// Every event holds exactly BUFFER_READ_SIZE frames. The section length is computed in 64 bits
// and is never negative: a sound no longer than delay plus padding has an empty section, and its
// events hold silence. Where the wrapped sound gives fewer frames than its length promised, the
// section ends there and the loop wraps at that point; a sound without any data gives silence.

#include <cstdint>

#include "host/events/SampleDataEvent.h"
#include "host/media/Sound.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace engine::extensions {

class GaplessLoopedSound : public host::media::Sound {
public:
    static constexpr double MP3_SAMPLES_PER_FRAME = 1152.0;
    static constexpr double SAMPLE_RATE = 44100.0;
    // Frames per "sampleData" event.
    const double BUFFER_READ_SIZE = 4608.0;

    explicit GaplessLoopedSound(const lang::Ref<host::media::Sound>& snd,
                                std::uint32_t delay = static_cast<std::uint32_t>(MP3_SAMPLES_PER_FRAME * 1.5),
                                std::uint32_t padding = static_cast<std::uint32_t>(MP3_SAMPLES_PER_FRAME * 0.5));
    ~GaplessLoopedSound() override;

    // Stops supplying samples and lets the wrapped sound go.
    void dispose();

    // The section length for a sound of `lengthMs`: its frames less delay and padding, 0 when
    // that is not positive, at most the largest unsigned 32-bit count. A length that is a whole
    // number of frames counts as that number, even where milliseconds cannot hold it exactly.
    static std::uint32_t sampleCountFor(double lengthMs, std::uint32_t delay, std::uint32_t padding);

    const lang::Ref<host::media::Sound>& sound() const noexcept { return mSound; }
    std::uint32_t delay() const noexcept { return mDelay; }
    std::uint32_t sampleCount() const noexcept { return mSampleCount; }
    std::uint32_t offset() const noexcept { return mOffset; }

private:
    void onSampleData(host::events::SampleDataEvent* event);

    lang::Ref<host::media::Sound> mSound;
    std::uint32_t mDelay;
    std::uint32_t mSampleCount;
    std::uint32_t mOffset = 0;
    lang::Function mOnSampleData;
};

}  // namespace engine::extensions
