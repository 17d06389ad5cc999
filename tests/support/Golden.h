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

}  // namespace km2test
