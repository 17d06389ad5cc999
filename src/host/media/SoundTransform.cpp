/*
 * Reduces a transform's volume, pan and matrix values to the four gains the mixer applies.
 */
#include "host/media/SoundTransform.h"

#include <algorithm>
#include <cmath>

namespace host::media {

namespace {
float finite(double v) noexcept { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; }
}  // namespace

Gains SoundTransform::gains() const noexcept {
    const double pan = std::isnan(pan_) ? 0.0 : std::clamp(pan_, -1.0, 1.0);
    const float volume = finite(volume_);
    // Pan 0.5 gives a left factor of 0.5 and a right factor of 1, each times volume. Each matrix
    // gain then takes the factor of the output side it feeds.
    const float left = volume * static_cast<float>(pan > 0.0 ? 1.0 - pan : 1.0);
    const float right = volume * static_cast<float>(pan < 0.0 ? 1.0 + pan : 1.0);
    return Gains{finite(leftToLeft_) * left, finite(leftToRight_) * right, finite(rightToLeft_) * left,
                 finite(rightToRight_) * right};
}

}  // namespace host::media
