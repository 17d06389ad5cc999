#pragma once
// GPU contexts for tests without an engine: one on a headless OpenGL device (EGL surfaceless,
// the same pixels as a window) where this machine can make one, or one on the null device.
// KM2_REQUIRE_GL(ctx) declares `ctx` and skips the test where there is no GL.

#include <gtest/gtest.h>

#include <string>

#include "host/display3D/Context3D.h"
#include "lang/Object.h"

namespace km2test {

// A Context3D on a headless GL device, or null with the reason in `why`.
lang::Ref<host::display3D::Context3D> makeGlContext(std::string* why, const std::string& profile = "baseline");
// A Context3D on a NullDevice.
lang::Ref<host::display3D::Context3D> makeNullContext(const std::string& profile = "baseline");

}  // namespace km2test

// Skips the test when no EGL display can be opened here.
#define KM2_REQUIRE_GL(ctx)                                                              \
    std::string km2_gl_why;                                                              \
    auto ctx = km2test::makeGlContext(&km2_gl_why);                                      \
    if (!ctx) GTEST_SKIP() << "no EGL/OpenGL 3.3 context for pixel tests: " << km2_gl_why
