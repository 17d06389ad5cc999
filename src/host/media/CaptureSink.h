#pragma once
// The null sound output: renders the mixer on the main thread as far as a clock says the time has
// passed (the headless runtime's virtual clock, or the real clock when no audio device opened),
// and throws the result away or, while capturing, keeps it for tests to read. Streamed sounds are
// refilled before every block, so what is mixed depends only on the clock.

#include <array>
#include <cstdint>
#include <vector>

#include "host/media/Mixer.h"

namespace host::media {

class CaptureSink {
public:
    // Frames rendered at a time.
    static constexpr std::uint32_t kBlockFrames = 512;

    // Starts at clock time `startMs` (nothing before it is rendered).
    explicit CaptureSink(media::Mixer& mixer, double startMs = 0.0);

    // Renders the frames up to clock time `ms` (frame k plays at k / 44.1 ms).
    void advanceTo(double ms);
    std::uint64_t framesRendered() const noexcept { return rendered_; }

    // While capturing, rendered frames are appended to captured() (interleaved stereo).
    bool capturing() const noexcept { return capturing_; }
    void setCapturing(bool value) noexcept { capturing_ = value; }
    const std::vector<float>& captured() const noexcept { return captured_; }
    // Frame index in the whole rendered output of captured()'s first frame.
    std::uint64_t capturedFrom() const noexcept { return capturedFrom_; }
    void clearCaptured() {
        captured_.clear();
        capturedFrom_ = rendered_;
    }

private:
    media::Mixer& mixer_;
    std::uint64_t startFrame_;
    std::uint64_t rendered_ = 0;
    bool capturing_ = false;
    std::vector<float> captured_;
    std::uint64_t capturedFrom_ = 0;
    std::array<float, kBlockFrames * 2> block_{};
};

}  // namespace host::media
