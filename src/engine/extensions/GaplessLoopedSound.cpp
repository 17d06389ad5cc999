#include "engine/extensions/GaplessLoopedSound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace engine::extensions {

namespace {

double lengthOf(const lang::Ref<host::media::Sound>& snd) {
    if (!snd) lang::throwNullReference();
    return snd->length();
}

}  // namespace

GaplessLoopedSound::GaplessLoopedSound(const lang::Ref<host::media::Sound>& snd, std::uint32_t delay,
                                       std::uint32_t padding)
    : mSound(snd),
      mDelay(delay),
      mSampleCount(sampleCountFor(lengthOf(snd), delay, padding)),
      mOnSampleData(lang::Function::bind(this, &GaplessLoopedSound::onSampleData)) {
    addEventListener(host::events::SampleDataEvent::SAMPLE_DATA, mOnSampleData);
}

GaplessLoopedSound::~GaplessLoopedSound() = default;

std::uint32_t GaplessLoopedSound::sampleCountFor(double lengthMs, std::uint32_t delay, std::uint32_t padding) {
    // In 64-bit floating point and clamped: a sound shorter than delay plus padding has no section
    // (instead of a count wrapped round to billions). The small allowance keeps a whole number of
    // frames whole after its trip through milliseconds (46080 frames come back as 46079.99...).
    const double frames =
        std::floor(lengthMs / 1000.0 * SAMPLE_RATE - static_cast<double>(delay) - static_cast<double>(padding) + 1e-6);
    if (!(frames > 0.0)) return 0;
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    return frames >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(frames);
}

void GaplessLoopedSound::dispose() {
    removeEventListener(host::events::SampleDataEvent::SAMPLE_DATA, mOnSampleData);
    mSound = nullptr;
}

void GaplessLoopedSound::onSampleData(host::events::SampleDataEvent* event) {
    if (!event) lang::throwNullReference();
    const lang::Ref<host::utils::ByteArray>& data = event->data();
    if (!data) lang::throwNullReference();
    auto remaining = static_cast<std::uint32_t>(BUFFER_READ_SIZE);
    while (remaining > 0) {
        if (mSampleCount == 0 || !mSound) {
            // Nothing to loop: silence keeps the event at its full size.
            for (std::uint32_t i = 0; i < remaining * 2; ++i) data->writeFloat(0.0);
            return;
        }
        const std::uint32_t wanted = std::min(remaining, mSampleCount - mOffset);
        const auto got = static_cast<std::uint32_t>(
            mSound->extract(data, wanted, static_cast<double>(mDelay) + static_cast<double>(mOffset)));
        if (got < wanted) {
            // The sound is shorter than its length said: its section ends here.
            mSampleCount = mOffset + got;
        }
        mOffset += got;
        remaining -= got;
        if (mOffset >= mSampleCount) mOffset = 0;
    }
}

}  // namespace engine::extensions
