// Clears on the OpenGL device are held back and applied only when the target's contents are
// next needed. Seen through Context3D nothing may differ from clearing at once: a draw lands on
// the cleared target, a later clear wins, a target switch, an upload, present and read-back all
// see the clear, a clear of some planes keeps the others of an earlier one, and a clear held for
// a texture that goes away never reaches another target.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Rectangle.h"
#include "host/gl/EglPlatform.h"
#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"
#include "support/Shaders.h"

namespace {

using host::display::BitmapData;
using host::display3D::Context3D;
using lang::Ref;

constexpr int kSize = 32;

// A headless context whose presents are kept, as a window would show them.
class RecordingPlatform final : public host::gl::GlPlatform {
public:
    RecordingPlatform(std::unique_ptr<host::gl::EglPlatform> inner, std::vector<std::uint32_t>* shown)
        : inner_(std::move(inner)), shown_(shown) {}
    void* getProcAddress(const char* name) override { return inner_->getProcAddress(name); }
    void makeCurrent() override { inner_->makeCurrent(); }
    std::string name() const override { return inner_->name(); }
    void present(const host::gl::GlFunctions& gl, GLuint framebuffer, int width, int height, double,
                 double) override {
        shown_->assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, shown_->data());
    }

private:
    std::unique_ptr<host::gl::EglPlatform> inner_;
    std::vector<std::uint32_t>* shown_;
};

// Each channel within one step (blending rounds either way).
testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > 1 || e - a > 1) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "0x%08X is not within 1 of 0x%08X", actual, expected);
            return testing::AssertionFailure() << buf;
        }
    }
    return testing::AssertionSuccess();
}

// A 32 x 32 back buffer, a flat-colour and a textured program, and rectangles in pixels.
class ClearScene : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto egl = host::gl::EglPlatform::create(&why);
        if (!egl) GTEST_SKIP() << "no EGL/OpenGL 3.3 context for pixel tests: " << why;
        auto device = host::gl::GlDevice::create(std::make_unique<RecordingPlatform>(std::move(egl), &shown), &why);
        ASSERT_TRUE(device) << why;
        ctx = lang::make<Context3D>(std::move(device), "baseline");
        ctx->configureBackBuffer(kSize, kSize, 0, true);
        ctx->setDepthTest(false, "always");
        ctx->setBlendFactors("one", "zero");
        flat = km2test::program(*ctx, "mov op, va0", "mov oc, fc0");
        textured = km2test::program(*ctx, "mov op, va0\nmov v0, va1", "tex oc, v0, fs0 <2d,clamp,nearest,mipnone>");
        vb = ctx->createVertexBuffer(4, 5);
        ib = ctx->createIndexBuffer(6);
        const std::uint32_t idx[] = {0, 1, 2, 1, 3, 2};
        ib->uploadFromVector(idx, 0, 6);
    }

    // Pixels (x0, y0)-(x1, y1) of the current target (`size` pixels square) at depth z, in a
    // flat premultiplied colour or showing all of `texture`.
    void rect(double x0, double y0, double x1, double y1, std::array<double, 4> colour,
              const Ref<host::display3D::TextureBase>& texture = nullptr, double z = 0, int size = kSize) {
        const double h = size / 2.0;
        const double l = x0 / h - 1, r = x1 / h - 1, t = 1 - y0 / h, b = 1 - y1 / h;
        const double data[] = {l, t, z, 0, 0, r, t, z, 1, 0, l, b, z, 0, 1, r, b, z, 1, 1};
        vb->uploadFromVector(data, 0, 4);
        ctx->setProgram(texture ? textured : flat);
        ctx->setProgramConstantsFromVector("fragment", 0, colour);
        ctx->setVertexBufferAt(0, vb, 0, "float3");
        ctx->setVertexBufferAt(1, vb, 3, "float2");
        ctx->setTextureAt(0, texture);
        ctx->drawTriangles(ib);
        ctx->setTextureAt(0, nullptr);
    }

    Ref<BitmapData> readBack() {
        auto shot = lang::make<BitmapData>(kSize, kSize, false, 0);
        ctx->drawToBitmapData(*shot);
        return shot;
    }

    std::uint32_t shownAt(int x, int y) const {
        return shown.empty() ? 0u : shown[static_cast<std::size_t>(y * kSize + x)];
    }

    std::vector<std::uint32_t> shown;  // the last presented frame, top row first
    Ref<Context3D> ctx;
    Ref<host::display3D::Program3D> flat, textured;
    Ref<host::display3D::VertexBuffer3D> vb;
    Ref<host::display3D::IndexBuffer3D> ib;
};

// The engine's frame: clear, draw, present, clear again. Each presented frame has its own clear
// colour under a half-transparent quad, and what is left after the last present is the clear
// that followed it.
TEST_F(ClearScene, EachFrameDrawsOverItsOwnClear) {
    ctx->setBlendFactors("one", "oneMinusSourceAlpha");
    const std::array<std::array<double, 4>, 2> backgrounds = {{{0.2, 0.4, 0.6, 1}, {1, 1, 0, 1}}};
    const std::array<std::uint32_t, 2> outside = {0xFF336699u, 0xFFFFFF00u};
    const std::array<std::uint32_t, 2> under = {0xFF99334Cu, 0xFFFF7F00u};  // 0.5 red + 0.5 x background
    for (std::size_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const auto& c = backgrounds[frame];
        ctx->clear(c[0], c[1], c[2], c[3]);
        rect(8, 8, 24, 24, {0.5, 0, 0, 0.5});
        ctx->present();
        ctx->clear();
        EXPECT_EQ(shownAt(2, 2), outside[frame]);
        EXPECT_EQ(shownAt(30, 30), outside[frame]);
        EXPECT_TRUE(near(shownAt(16, 16), under[frame]));
    }
    auto after = readBack();
    EXPECT_EQ(after->getPixel32(2, 2), 0xFF000000u) << "the clear after the last present";
    EXPECT_EQ(after->getPixel32(16, 16), 0xFF000000u);
}

// Present and read-back both show a clear that nothing drew over; of two clears in a row the
// second one wins, also over a clear held since before the last present.
TEST_F(ClearScene, PresentAndReadBackShowTheLatestClear) {
    ctx->clear(0, 0, 1, 1);
    ctx->present();
    EXPECT_EQ(shownAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(shownAt(31, 31), 0xFF0000FFu);
    EXPECT_EQ(readBack()->getPixel32(5, 5), 0xFF0000FFu);

    ctx->clear(1, 0, 0, 1);
    ctx->clear(0, 1, 0, 1);
    auto shot = readBack();
    EXPECT_EQ(shot->getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(shot->getPixel32(31, 31), 0xFF00FF00u);
    ctx->clear(1, 0, 0, 1);
    ctx->present();
    EXPECT_EQ(shownAt(7, 7), 0xFFFF0000u);
}

// A clear held for one target is applied when rendering moves to another, in both directions:
// the back buffer keeps its clear while a texture is drawn, and the texture shows its clear
// when it is sampled later.
TEST_F(ClearScene, SwitchingTargetsKeepsEachTargetsClear) {
    auto target = ctx->createTexture(16, 16, "bgra", true);
    ctx->clear(1, 0, 0, 1);
    ctx->setRenderToTexture(target);
    ctx->clear(0, 0, 1, 1);
    rect(0, 0, 8, 16, {0, 1, 0, 1}, nullptr, 0, 16);  // left half of the texture green
    ctx->setRenderToBackBuffer();
    auto before = readBack();
    EXPECT_EQ(before->getPixel32(0, 0), 0xFFFF0000u) << "the back buffer's clear, not the texture's";
    EXPECT_EQ(before->getPixel32(20, 20), 0xFFFF0000u);

    rect(0, 0, 16, 16, {1, 1, 1, 1}, target);  // the texture on the top-left quarter
    auto shot = readBack();
    EXPECT_EQ(shot->getPixel32(2, 2), 0xFF00FF00u);
    EXPECT_EQ(shot->getPixel32(13, 2), 0xFF0000FFu) << "the texture's clear";
    EXPECT_EQ(shot->getPixel32(20, 2), 0xFFFF0000u);

    // A texture cleared and left without a draw shows its clear as well.
    ctx->setRenderToTexture(target);
    ctx->clear(1, 1, 0, 1);
    ctx->setRenderToBackBuffer();
    rect(0, 0, 16, 16, {1, 1, 1, 1}, target);
    EXPECT_EQ(readBack()->getPixel32(2, 2), 0xFFFFFF00u);
}

// An upload into the current render target lands on the cleared texture: the earlier clear does
// not wipe it; a later clear does.
TEST_F(ClearScene, UploadIntoTheTargetComesAfterTheClear) {
    auto target = ctx->createTexture(16, 16, "bgra", true);
    for (bool clearAfter : {false, true}) {
        SCOPED_TRACE(clearAfter ? "clear after the upload" : "clear before the upload");
        ctx->setRenderToTexture(target);
        ctx->clear(1, 0, 0, 1);
        target->uploadFromBitmapData(BitmapData(16, 16, true, 0xFF00FF00));
        if (clearAfter) ctx->clear(0, 0, 1, 1);
        ctx->setRenderToBackBuffer();
        ctx->clear(0, 0, 0, 1);
        rect(0, 0, 16, 16, {1, 1, 1, 1}, target);
        EXPECT_EQ(readBack()->getPixel32(8, 8), clearAfter ? 0xFF0000FFu : 0xFF00FF00u);
    }
}

// A clear of some planes after a clear of others (or all) still held: each plane ends with the
// value of the last clear that covered it. Depth is probed with a quad at z = 0.5 drawn with
// "less": it shows where the depth buffer holds more than 0.5.
TEST_F(ClearScene, ClearsOfDifferentPlanesCombine) {
    struct Clear {
        std::array<double, 4> colour;
        double depth;
        std::uint32_t mask;
    };
    struct Case {
        const char* name;
        std::vector<Clear> clears;
        std::uint32_t colour;  // expected background
        bool depthAboveHalf;   // expected depth > 0.5
    };
    const std::array<double, 4> red = {1, 0, 0, 1}, blue = {0, 0, 1, 1}, green = {0, 1, 0, 1};
    const Case cases[] = {
        {"colour only after a full clear", {{red, 0.25, 7}, {blue, 1.0, 1}}, 0xFF0000FFu, false},
        {"depth only after a full clear", {{red, 0.25, 7}, {blue, 1.0, 2}}, 0xFFFF0000u, true},
        {"depth only after colour only", {{red, 1.0, 1}, {blue, 0.25, 2}}, 0xFFFF0000u, false},
        {"full clear after depth only", {{red, 0.25, 2}, {blue, 1.0, 7}}, 0xFF0000FFu, true},
        {"full after full", {{red, 1.0, 7}, {blue, 0.25, 7}}, 0xFF0000FFu, false},
        {"nothing after a full clear", {{red, 0.25, 7}, {blue, 1.0, 0}}, 0xFFFF0000u, false},
        {"three clears", {{red, 1.0, 7}, {blue, 0.25, 1}, {green, 0.25, 2}}, 0xFF0000FFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a known state: everything drawn over, depth 1.
        ctx->clear(0.5, 0.5, 0.5, 1, 1.0);
        ctx->setDepthTest(false, "always");
        rect(0, 0, kSize, kSize, {1, 1, 1, 1});
        for (const Clear& k : c.clears) ctx->clear(k.colour[0], k.colour[1], k.colour[2], k.colour[3], k.depth, 0, k.mask);
        ctx->setDepthTest(false, "less");
        rect(0, 0, 16, kSize, {1, 1, 1, 1}, nullptr, 0.5);
        auto shot = readBack();
        EXPECT_EQ(shot->getPixel32(24, 16), c.colour);
        EXPECT_EQ(shot->getPixel32(8, 16), c.depthAboveHalf ? 0xFFFFFFFFu : c.colour);
    }
}

// The clear covers the whole target whatever the scissor, held or not, and the scissor still
// limits the draw that applies the clear (also when the scissor was already in force before).
TEST_F(ClearScene, ScissorNeitherLimitsTheClearNorIsLostByIt) {
    const host::geom::Rectangle box(8, 8, 8, 8);
    ctx->setScissorRectangle(&box);
    rect(0, 0, kSize, kSize, {0, 1, 0, 1});
    ctx->clear(1, 0, 0, 1);
    rect(0, 0, kSize, kSize, {1, 1, 1, 1});
    auto shot = readBack();
    EXPECT_EQ(shot->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(31, 31), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(7, 8), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(shot->getPixel32(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(shot->getPixel32(16, 15), 0xFFFF0000u);
    ctx->clear(0, 0, 1, 1);
    ctx->setScissorRectangle(nullptr);
    ctx->present();
    EXPECT_EQ(shownAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(shownAt(8, 8), 0xFF0000FFu);
}

// A clear held for a texture that is disposed while it is the target goes with the texture: it
// never reaches the back buffer, which the device falls back to. A clear held when the device
// is lost or the context disposed goes with the device.
TEST_F(ClearScene, AClearHeldForAGoneTargetIsDropped) {
    ctx->clear(0, 1, 0, 1);
    ctx->present();
    auto target = ctx->createTexture(16, 16, "bgra", true);
    ctx->setRenderToTexture(target);
    ctx->clear(1, 0, 0, 1);
    target->dispose();
    ctx->setRenderToBackBuffer();
    EXPECT_EQ(readBack()->getPixel32(4, 4), 0xFF00FF00u);

    ctx->clear(1, 0, 0, 1);
    ctx->loseDevice();
    EXPECT_EQ(ctx->driverInfo(), "Disposed");
    ctx->present();
    EXPECT_EQ(shownAt(4, 4), 0xFF00FF00u) << "a lost device presents nothing more";
}

}  // namespace
