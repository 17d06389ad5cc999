/*
 * Renders the mixer in blocks of at most kBlockFrames up to a clock time, counted from the frame
 * at which the sink started, and appends each block to the capture buffer while capturing.
 */
#include "host/media/CaptureSink.h"

#include <algorithm>
#include <cmath>

namespace host::media {

namespace {
std::uint64_t frameAt(double ms) {
    // Zero, negative and NaN times all map to frame 0.
    if (!(ms > 0.0)) return 0;
    return static_cast<std::uint64_t>(std::floor(ms * media::Mixer::kSampleRate / 1000.0));
}
}  // namespace

CaptureSink::CaptureSink(media::Mixer& mixer, double startMs) : mixer_(mixer), startFrame_(frameAt(startMs)) {}

void CaptureSink::advanceTo(double ms) {
    const std::uint64_t now = frameAt(ms);
    // A clock still behind the start renders nothing.
    const std::uint64_t target = now > startFrame_ ? now - startFrame_ : 0;
    while (rendered_ < target) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockFrames, target - rendered_));
        mixer_.fillStreams();
        mixer_.render(block_.data(), n);
        if (capturing_) {
            if (captured_.empty()) capturedFrom_ = rendered_;
            captured_.insert(captured_.end(), block_.begin(), block_.begin() + std::ptrdiff_t(n) * 2);
        }
        rendered_ += n;
    }
}

}  // namespace host::media
