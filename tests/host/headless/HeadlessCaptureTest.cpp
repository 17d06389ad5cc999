// The headless runtime's GPU picture (real GL through EGL; skipped where there is none): frames
// keep their presented back buffer on the GPU without reading it, and a screenshot reads the
// last one when it is taken, from whichever device and context presented it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/headless/HeadlessRuntime.h"

namespace {

using host::display::BitmapData;
using host::display::Stage3D;
using host::headless::CapturedFrame;
using host::headless::HeadlessRuntime;
using lang::Ref;

class HeadlessCapture : public testing::Test {
protected:
    void SetUp() override {
        host::Runtime::Options options;
        options.width = 64;
        options.height = 32;
        std::string why;
        runtime = HeadlessRuntime::create(options, &why);
        if (!runtime->capturedFrame()) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
        runtime->stage().setColor(0x336699);
    }

    void TearDown() override {
        for (const auto& stage3D : runtime->stage().stage3Ds()) {
            if (stage3D->context3D()) stage3D->context3D()->dispose(false);
        }
        runtime.reset();
    }

    // The n-th Stage3D with a context whose 32 x 32 back buffer is shown at (x, 0).
    Ref<host::display3D::Context3D> context(std::size_t n, double x) {
        const Ref<Stage3D>& stage3D = runtime->stage().stage3Ds().at(n);
        stage3D->setX(x);
        stage3D->requestContext3D("auto", "baseline");
        runtime->runCompletions();
        const auto& ctx = stage3D->context3D();
        if (ctx) ctx->configureBackBuffer(32, 32, 0, false);
        return ctx;
    }

    // One frame as the engine draws it: the picture, present, and the clear that follows.
    static void frame(host::display3D::Context3D& ctx, double r, double g, double b) {
        ctx.clear(r, g, b, 1.0);
        ctx.present();
        ctx.clear(1.0, 0.0, 0.0, 1.0);
    }

    CapturedFrame& captured() { return *runtime->capturedFrame(); }

    std::unique_ptr<HeadlessRuntime> runtime;
};

TEST_F(HeadlessCapture, FramesReadNothingBackUntilAScreenshotAsks) {
    auto ctx = context(0, 32.0);
    ASSERT_TRUE(ctx);
    for (int i = 0; i < 10; ++i) {
        if (i % 2) {
            frame(*ctx, 0.0, 1.0, 1.0);
        } else {
            frame(*ctx, 1.0, 0.0, 1.0);
        }
        runtime->runFrames(1);
    }
    EXPECT_EQ(captured().presents(), 10u);
    EXPECT_EQ(captured().readBacks(), 0u);

    Ref<BitmapData> shot = runtime->screenshot();
    EXPECT_EQ(shot->getPixel32(40, 10), 0xFF00FFFFu);  // the last present, not the clear after it
    EXPECT_EQ(shot->getPixel32(10, 10), 0xFF336699u);  // the stage beside the Stage3D
    EXPECT_EQ(captured().readBacks(), 1u);

    // Without a new present the picture read before serves again.
    EXPECT_EQ(runtime->screenshot()->getPixel32(40, 10), 0xFF00FFFFu);
    EXPECT_EQ(captured().readBacks(), 1u);

    frame(*ctx, 1.0, 1.0, 0.0);
    EXPECT_EQ(runtime->screenshot()->getPixel32(40, 10), 0xFFFFFF00u);
    EXPECT_EQ(captured().readBacks(), 2u);
}

TEST_F(HeadlessCapture, AnUnreadPictureOutlivesItsDevice) {
    auto ctx = context(0, 0.0);
    ASSERT_TRUE(ctx);
    frame(*ctx, 0.0, 1.0, 0.0);
    EXPECT_EQ(captured().readBacks(), 0u);
    ctx->dispose(false);  // the device and its context go
    EXPECT_EQ(runtime->screenshot()->getPixel32(5, 5), 0xFF00FF00u);
}

TEST_F(HeadlessCapture, AScreenshotLeavesTheOtherDevicesContextUsable) {
    auto first = context(0, 0.0);
    auto second = context(1, 32.0);
    ASSERT_TRUE(first && second);
    frame(*first, 0.0, 1.0, 0.0);
    second->clear(0.0, 0.0, 1.0, 1.0);
    BitmapData before(32, 32, false, 0);
    second->drawToBitmapData(before);  // the second device's context is the current one now
    EXPECT_EQ(before.getPixel32(5, 5), 0xFF0000FFu);
    Ref<BitmapData> shot = runtime->screenshot();  // reads through the first device's context
    EXPECT_EQ(shot->getPixel32(5, 5), 0xFF00FF00u);
    // The second device must read its own back buffer again, not the first one's.
    BitmapData after(32, 32, false, 0);
    second->drawToBitmapData(after);
    EXPECT_EQ(after.getPixel32(5, 5), 0xFF0000FFu);
}

}  // namespace
