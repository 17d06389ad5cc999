#pragma once
// Helpers of the GPU tests: a GL context when EGL can give one, shader assembly, and
// comparison with the reference images in tests/golden.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/Program3D.h"

namespace gputest {

// A Context3D on a headless GL device, or null with the reason in `why`.
lang::Ref<host::display3D::Context3D> makeGlContext(std::string* why, const std::string& profile = "baseline");
// A Context3D on a NullDevice.
lang::Ref<host::display3D::Context3D> makeNullContext(const std::string& profile = "baseline");

// Shader text to byte code with the engine's assembler; fails the test on an assembly error.
std::vector<std::uint8_t> agal(const char* mode, const std::string& source, std::uint32_t version = 1);
lang::Ref<host::display3D::Program3D> program(host::display3D::Context3D& context, const std::string& vertex,
                                              const std::string& fragment, std::uint32_t version = 1);

// Reads a PNG (8-bit RGB or RGBA) into an opaque or transparent bitmap; null when unreadable.
lang::Ref<host::display::BitmapData> readPng(const std::string& path);
// Compares with tests/golden/<name>.png pixel for pixel. With KM2_UPDATE_GOLDEN=1 in the
// environment the reference is (re)written instead. On a mismatch the actual image is written
// to the temporary directory and its path named in the failure.
testing::AssertionResult matchesGolden(const host::display::BitmapData& actual, const std::string& name);

}  // namespace gputest

// Skips the test when no EGL display can be opened here.
#define KM2_REQUIRE_GL(ctx)                                                              \
    std::string km2_gl_why;                                                              \
    auto ctx = gputest::makeGlContext(&km2_gl_why);                                      \
    if (!ctx) GTEST_SKIP() << "no EGL/OpenGL 3.3 context for pixel tests: " << km2_gl_why
