#pragma once
// Golden-image comparison: a bitmap against tests/golden/<name>.png, pixel for pixel. With
// KM2_UPDATE_GOLDEN=1 in the environment the reference is (re)written instead; on a mismatch
// the actual image is written to the temporary directory and its path named in the failure.
// References are few and come from the GL device (llvmpipe through EGL).

#include <gtest/gtest.h>

#include <string>

#include "host/display/BitmapData.h"
#include "lang/Object.h"

namespace km2test {

// Reads a PNG (8-bit RGB or RGBA) into an opaque or transparent bitmap; null when unreadable.
lang::Ref<host::display::BitmapData> readPng(const std::string& path);
testing::AssertionResult matchesGolden(const host::display::BitmapData& actual, const std::string& name);

// How far apart two pictures are, for pictures that should look alike but need not match to
// the bit (another GL driver, another way to the screen): the share of pixels in which some
// channel differs by more than `tolerance` (0..255), and the mean absolute channel difference
// over all pixels. Pictures of different sizes are wholly apart (1 and 255).
struct PictureDistance {
    double differingShare = 1.0;
    double meanChannelDifference = 255.0;
};
PictureDistance pictureDistance(const host::display::BitmapData& a, const host::display::BitmapData& b,
                                int tolerance);
// The number of distinct colours in the picture, counted up to `limit`.
int distinctColours(const host::display::BitmapData& picture, int limit);

}  // namespace km2test
