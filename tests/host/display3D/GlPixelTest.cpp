// Pixel tests on a real OpenGL device (EGL surfaceless): the engine's quad-batch programs,
// blending, scissor, render-to-texture, matrix constants, compressed textures, mip clamping and
// a device loss, read back and compared with reference images or known pixel values.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "GpuTestSupport.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/DxtDecoder.h"
#include "host/display3D/GlDevice.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/RectangleTexture.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Rectangle.h"
#include "host/utils/ByteArray.h"

namespace {

using host::display::BitmapData;
using host::display3D::Context3D;
using host::display3D::IndexBuffer3D;
using host::display3D::Program3D;
using host::display3D::Texture;
using host::display3D::VertexBuffer3D;
using lang::Ref;

// The engine's quad-batch programs.
const char* const kQuadVertex = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
const char* const kQuadFragment = "mov oc, v0       \n";
const char* const kImageVertex = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
std::string imageFragment(const char* options) {
    return std::string("tex ft1,  v1, fs0 ") + options + " \nmul  oc, ft1,  v0       \n";
}

// One quad of the batch layout: x, y, r, g, b, a, u, v per vertex; corners top-left, top-right,
// bottom-left, bottom-right.
struct Quad {
    double x0, y0, x1, y1;
    std::array<std::array<double, 4>, 4> colour;  // per corner, premultiplied
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

Quad solid(double x0, double y0, double x1, double y1, std::array<double, 4> c) {
    return Quad{x0, y0, x1, y1, {c, c, c, c}};
}

class Batch {
public:
    explicit Batch(Context3D& ctx, int capacity = 64) : ctx_(ctx) {
        vb_ = ctx.createVertexBuffer(capacity * 4, 8);
        ib_ = ctx.createIndexBuffer(capacity * 6);
        std::vector<std::uint32_t> idx;
        for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(capacity); ++q) {
            for (std::uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) idx.push_back(4 * q + k);
        }
        ib_->uploadFromVector(idx, 0, capacity * 6);
        data_.assign(static_cast<std::size_t>(capacity) * 32, 0.0);
        capacity_ = capacity;
    }
    void draw(const std::vector<Quad>& quads, const Ref<Program3D>& program, const Ref<host::display3D::TextureBase>& texture,
              int width, int height, double alpha = 1.0) {
        for (std::size_t q = 0; q < quads.size(); ++q) {
            const Quad& s = quads[q];
            const double xs[4] = {s.x0, s.x1, s.x0, s.x1}, ys[4] = {s.y0, s.y0, s.y1, s.y1};
            const double us[4] = {s.u0, s.u1, s.u0, s.u1}, vs[4] = {s.v0, s.v0, s.v1, s.v1};
            for (int k = 0; k < 4; ++k) {
                double* v = &data_[(q * 4 + static_cast<std::size_t>(k)) * 8];
                v[0] = xs[k], v[1] = ys[k];
                for (int c = 0; c < 4; ++c) v[2 + c] = s.colour[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
                v[6] = us[k], v[7] = vs[k];
            }
        }
        vb_->uploadFromVector(data_, 0, capacity_ * 4);
        ctx_.setProgram(program);
        const double a[4] = {alpha, alpha, alpha, alpha};
        ctx_.setProgramConstantsFromVector("vertex", 0, a);
        ctx_.setProgramConstantsFromMatrix("vertex", 1, ortho(width, height), true);
        ctx_.setVertexBufferAt(0, vb_, 0, "float2");
        ctx_.setVertexBufferAt(1, vb_, 2, "float4");
        if (texture) {
            ctx_.setTextureAt(0, texture);
            ctx_.setVertexBufferAt(2, vb_, 6, "float2");
        }
        ctx_.drawTriangles(ib_, 0, static_cast<int>(quads.size()) * 2);
        if (texture) {
            ctx_.setTextureAt(0, nullptr);
            ctx_.setVertexBufferAt(2, nullptr);
        }
        ctx_.setVertexBufferAt(1, nullptr);
        ctx_.setVertexBufferAt(0, nullptr);
    }
    // Stage (0, 0, w, h) to clip space, y down, as the engine's orthographic projection.
    static host::geom::Matrix3D ortho(int w, int h) {
        host::geom::Matrix3D m;
        m.rawData = {2.0 / w, 0, 0, 0, 0, -2.0 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        return m;
    }

private:
    Context3D& ctx_;
    Ref<VertexBuffer3D> vb_;
    Ref<IndexBuffer3D> ib_;
    std::vector<double> data_;
    int capacity_;
};

Ref<BitmapData> checker(int w, int h, std::uint32_t a, std::uint32_t b) {
    auto bmp = lang::make<BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) bmp->setPixel32(x, y, ((x + y) & 1) ? b : a);
    }
    return bmp;
}

// Each channel within `tolerance` (blend and conversion rounding differ between GPUs by one
// step; the reference images hold the exact values of this machine's driver).
testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "0x%08X is not within %d of 0x%08X", actual, tolerance, expected);
            return testing::AssertionFailure() << buf;
        }
    }
    return testing::AssertionSuccess();
}

Ref<BitmapData> readBack(Context3D& ctx, bool transparent = false) {
    auto bmp = lang::make<BitmapData>(ctx.backBufferWidth(), ctx.backBufferHeight(), transparent, 0);
    ctx.drawToBitmapData(*bmp);
    return bmp;
}

TEST(GlPixelTest, QuadBatchProgramsDrawKnownQuads) {
    KM2_REQUIRE_GL(ctx);
    ctx->configureBackBuffer(64, 64, 0, false);
    ctx->setDepthTest(false, "always");
    ctx->setCulling("none");
    ctx->clear(0.2, 0.2, 0.25, 1.0);
    auto plain = gputest::program(*ctx, kQuadVertex, kQuadFragment);
    auto bilinear = gputest::program(*ctx, kImageVertex, imageFragment("<2d,clamp,linear,mipnone>"));
    auto nearestRepeat = gputest::program(*ctx, kImageVertex, imageFragment("<2d,repeat,nearest,mipnone>"));
    Batch batch(*ctx);

    ctx->setBlendFactors("one", "oneMinusSourceAlpha");
    Quad gradient{4, 4, 28, 28, {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}}};
    batch.draw({gradient, solid(20, 20, 44, 44, {0, 0, 0.5, 0.5})}, plain, nullptr, 64, 64);

    auto tex = ctx->createTexture(8, 8, "bgra", false);
    tex->uploadFromBitmapData(*checker(8, 8, 0xFFFFFFFF, 0xFF000000));
    batch.draw({solid(36, 4, 60, 28, {1, 1, 1, 1})}, bilinear, tex, 64, 64);
    Quad tiled = solid(4, 36, 28, 60, {1, 1, 1, 1});
    tiled.u1 = tiled.v1 = 2.0;
    batch.draw({tiled}, nearestRepeat, tex, 64, 64);

    auto rect = ctx->createRectangleTexture(5, 3, "bgra", false);
    auto stripes = lang::make<BitmapData>(5, 3, true, 0);
    for (int x = 0; x < 5; ++x) stripes->fillRect({double(x), 0, 1, 3}, x % 2 ? 0xFFFFFF00 : 0x80FF00FF);
    rect->uploadFromBitmapData(*stripes);
    batch.draw({solid(36, 36, 60, 60, {1, 1, 1, 1})}, nearestRepeat, rect, 64, 64);

    auto image = readBack(*ctx);
    // Orientation and colours independent of the reference image: the red corner of the
    // gradient is at the top left, the clear colour outside.
    EXPECT_EQ(image->getPixel32(4, 4) & 0xFFF0F0F0u, 0xFFF00000u);
    EXPECT_EQ(image->getPixel32(1, 1), 0xFF333340u);
    // Nearest, repeated checker at 1.5 pixels per texel (no filtering although another program
    // with the same code samples bilinearly): texels 0, 1, 2 of the top row are white, black,
    // white.
    EXPECT_EQ(image->getPixel32(4, 36), 0xFFFFFFFFu);
    EXPECT_EQ(image->getPixel32(6, 36), 0xFF000000u);
    EXPECT_EQ(image->getPixel32(7, 36), 0xFFFFFFFFu);
    // Half-transparent premultiplied blue over the clear colour: 0.5 + 0.5 x background.
    EXPECT_TRUE(near(image->getPixel32(30, 30), 0xFF1A1A9Fu));
    EXPECT_TRUE(gputest::matchesGolden(*image, "gl_quads"));
}

}  // namespace
