// Pixel tests on a real OpenGL device (EGL surfaceless): the engine's quad-batch programs,
// blending, scissor, render-to-texture, matrix constants, compressed textures, mip clamping and
// a device loss, read back and compared with reference images or known pixel values; and a
// frame of many draws, which must not make the renderer fault its memory in again every frame.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/DxtDecoder.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/RectangleTexture.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Rectangle.h"
#include "host/gl/GlDevice.h"
#include "host/utils/ByteArray.h"
#include "support/GlContext.h"
#include "support/Golden.h"
#include "support/Shaders.h"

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
    auto plain = km2test::program(*ctx, kQuadVertex, kQuadFragment);
    auto bilinear = km2test::program(*ctx, kImageVertex, imageFragment("<2d,clamp,linear,mipnone>"));
    auto nearestRepeat = km2test::program(*ctx, kImageVertex, imageFragment("<2d,repeat,nearest,mipnone>"));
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
    EXPECT_TRUE(km2test::matchesGolden(*image, "gl_quads"));
}

// Blend factors, the scissor rectangle and render-to-texture in one scene.
TEST(GlPixelTest, BlendScissorAndRenderToTextureScene) {
    KM2_REQUIRE_GL(ctx);
    auto plain = km2test::program(*ctx, kQuadVertex, kQuadFragment);
    auto image = km2test::program(*ctx, kImageVertex, imageFragment("<2d,clamp,nearest,mipnone>"));
    Batch batch(*ctx);
    ctx->configureBackBuffer(64, 64, 0, false);

    // Off screen: a 32x32 texture, transparent, with an opaque red square in its top-left
    // quarter and a green one added over its bottom-right quarter.
    auto target = ctx->createTexture(32, 32, "bgra", true);
    ctx->setRenderToTexture(target);
    ctx->clear(0, 0, 0, 0);
    ctx->setBlendFactors("one", "zero");
    batch.draw({solid(0, 0, 16, 16, {1, 0, 0, 1})}, plain, nullptr, 32, 32);
    ctx->setBlendFactors("one", "one");
    batch.draw({solid(16, 16, 32, 32, {0, 1, 0, 1}), solid(8, 8, 24, 24, {0, 0, 0.5, 0.5})}, plain, nullptr, 32, 32);
    ctx->setRenderToBackBuffer();

    // On screen: a grey background, the texture stretched over the whole buffer but cut by the
    // scissor to the rows 8..31 and columns 8..55.
    ctx->clear(0.5, 0.5, 0.5, 1);
    ctx->setBlendFactors("one", "oneMinusSourceAlpha");
    const host::geom::Rectangle scissor(8, 8, 48, 24);
    ctx->setScissorRectangle(&scissor);
    batch.draw({solid(0, 0, 64, 64, {1, 1, 1, 1})}, image, target, 64, 64);
    ctx->setScissorRectangle(nullptr);

    // One strip per remaining blend factor pair, over a background of two colours.
    ctx->setBlendFactors("one", "zero");
    batch.draw({solid(0, 40, 64, 52, {0.2, 0.6, 1.0, 1}), solid(0, 52, 64, 64, {0.8, 0.4, 0.0, 1})}, plain, nullptr,
               64, 64);
    const char* pairs[][2] = {{"destinationColor", "oneMinusSourceAlpha"}, {"sourceAlpha", "one"},
                              {"one", "oneMinusSourceColor"},              {"zero", "oneMinusSourceAlpha"},
                              {"oneMinusDestinationAlpha", "destinationAlpha"}, {"sourceColor", "oneMinusDestinationColor"},
                              {"destinationAlpha", "zero"},                {"oneMinusDestinationColor", "sourceColor"}};
    for (int i = 0; i < 8; ++i) {
        ctx->setBlendFactors(pairs[i][0], pairs[i][1]);
        batch.draw({solid(i * 8.0, 40, i * 8.0 + 8, 64, {0.5, 0.25, 0.125, 0.5})}, plain, nullptr, 64, 64);
    }

    auto shot = readBack(*ctx);
    // Outside the scissor: the clear colour; inside: the texture's top-left is the red square,
    // so render-to-texture is read back with v = 0 at the top.
    EXPECT_EQ(shot->getPixel32(4, 4), 0xFF808080u);
    EXPECT_EQ(shot->getPixel32(60, 20), 0xFF808080u);
    EXPECT_EQ(shot->getPixel32(9, 9), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(28, 12), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(8, 8), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(7, 8), 0xFF808080u);
    EXPECT_EQ(shot->getPixel32(8, 7), 0xFF808080u);
    EXPECT_EQ(shot->getPixel32(40, 9), 0xFF808080u) << "transparent texels leave the background";
    // "add" in the texture: blue (0, 0, 0.5, 0.5) added to red at texel (10, 10) -> screen (20, 20).
    EXPECT_TRUE(near(shot->getPixel32(20, 20), 0xFFFF0080u));
    // Scissor bottom edge: row 31 inside, row 32 outside (the red square would reach it).
    EXPECT_EQ(shot->getPixel32(10, 31), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(10, 32), 0xFF808080u);
    // "multiply" strip over the blue background: dst x src + dst x (1 - 0.5).
    // (0.2, 0.6, 1.0) x (0.5, 0.25, 0.125) + (0.2, 0.6, 1.0) x 0.5
    EXPECT_TRUE(near(shot->getPixel32(2, 44), 0xFF33739Fu));
    EXPECT_TRUE(km2test::matchesGolden(*shot, "gl_blend_scissor_rtt"));
}

// Matrix constants as the engine uploads them: a 2D matrix at raw indices 0, 1, 4, 5, 12, 13,
// transposed, maps stage (x, y) for "m44 op, va0, vc0"; the same values in transposed order
// without the flag give the same picture.
TEST(GlPixelTest, TransposedMatrixConstantsMapStagePoints) {
    KM2_REQUIRE_GL(ctx);
    ctx->configureBackBuffer(64, 64, 0, false);
    ctx->setBlendFactors("one", "zero");
    auto prog = km2test::program(*ctx, "m44 op, va0, vc0", "mov oc, fc0");
    auto vb = ctx->createVertexBuffer(4, 2);
    const double quad[] = {0, 0, 8, 0, 0, 8, 8, 8};
    vb->uploadFromVector(quad, 0, 4);
    auto ib = ctx->createIndexBuffer(6);
    const std::uint32_t idx[] = {0, 1, 2, 1, 3, 2};
    ib->uploadFromVector(idx, 0, 6);
    // Model: scale 2, then move by (16, 8); projection: stage 64x64 to clip space.
    const double a = 2 * 2.0 / 64, d = 2 * -2.0 / 64, tx = 16 * 2.0 / 64 - 1, ty = 8 * -2.0 / 64 + 1;
    host::geom::Matrix3D mvp;
    mvp.rawData = {a, 0, 0, 0, 0, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    host::geom::Matrix3D rows;
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 4; ++c) rows.rawData[static_cast<std::size_t>(4 * k + c)] = mvp.rawData[static_cast<std::size_t>(k + 4 * c)];
    }
    for (bool transposed : {true, false}) {
        SCOPED_TRACE(transposed ? "transposed" : "rows given directly");
        ctx->clear(0, 0, 0, 1);
        ctx->setProgram(prog);
        ctx->setProgramConstantsFromMatrix("vertex", 0, transposed ? mvp : rows, transposed);
        const double colour[] = {1, 1, 0, 1};
        ctx->setProgramConstantsFromVector("fragment", 0, colour);
        ctx->setVertexBufferAt(0, vb, 0, "float2");
        ctx->drawTriangles(ib);
        auto shot = readBack(*ctx);
        EXPECT_EQ(shot->getPixel32(16, 8), 0xFFFFFF00u);
        EXPECT_EQ(shot->getPixel32(31, 23), 0xFFFFFF00u);
        EXPECT_EQ(shot->getPixel32(15, 8), 0xFF000000u);
        EXPECT_EQ(shot->getPixel32(32, 8), 0xFF000000u);
        EXPECT_EQ(shot->getPixel32(16, 7), 0xFF000000u);
        EXPECT_EQ(shot->getPixel32(16, 24), 0xFF000000u);
    }
}

// ATF with DXT1 and DXT5 levels: the S3TC upload and the software decoder give the same texels,
// and those are the decoder's.
TEST(GlPixelTest, CompressedTexturesMatchSoftwareDecoding) {
    std::string why;
    auto s3tc = host::gl::GlDevice::createHeadless(&why);
    if (!s3tc) GTEST_SKIP() << "no EGL/OpenGL 3.3 context for pixel tests: " << why;
    auto software = host::gl::GlDevice::createHeadless(&why);
    ASSERT_TRUE(software);
    software->setCompressedTexturesEnabled(false);
    // 8x8 DXT1: four blocks, two in four-colour mode, two in three-colour mode with transparent
    // texels; 8x8 DXT5 with alpha ramps in both alpha modes.
    std::vector<std::uint8_t> dxt1 = {
        0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0x1B, 0x1B,  // red / blue, 4 colours
        0xE0, 0x07, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF,  // green / red, 4 colours
        0x1F, 0x00, 0xE0, 0x07, 0xE4, 0xE4, 0xE4, 0xE4,  // blue < green: 3 colours + transparent
        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xAA, 0x55,  // black < white: 3 colours + transparent
    };
    std::vector<std::uint8_t> dxt5;
    for (int b = 0; b < 4; ++b) {
        const std::uint8_t alphaBlock[8] = {static_cast<std::uint8_t>(b % 2 ? 40 : 250), static_cast<std::uint8_t>(b % 2 ? 200 : 10),
                                            0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
        dxt5.insert(dxt5.end(), alphaBlock, alphaBlock + 8);
        dxt5.insert(dxt5.end(), dxt1.begin() + 8 * b, dxt1.begin() + 8 * b + 8);
    }
    auto atf = [](std::uint8_t format, const std::vector<std::uint8_t>& level) {
        lang::Ref<host::utils::ByteArray> bytes = lang::make<host::utils::ByteArray>();
        const std::uint8_t header[10] = {'A', 'T', 'F', 0, 0, 0, format, 3, 3, 1};
        bytes->writeRawBytes(header, sizeof header);
        bytes->setEndian("littleEndian");
        bytes->writeUnsignedInt(static_cast<std::uint32_t>(level.size()));
        bytes->writeRawBytes(level.data(), level.size());
        return bytes;
    };
    std::vector<std::vector<std::uint32_t>> results;
    for (int pass = 0; pass < 2; ++pass) {
        auto ctx = lang::make<Context3D>(pass == 0 ? std::move(s3tc) : std::move(software), "baseline");
        ctx->configureBackBuffer(32, 32, 0, false);
        ctx->setBlendFactors("one", "zero");
        auto prog1 = km2test::program(*ctx, "mov op, va0\nmov v0, va1", "tex oc, v0, fs0 <2d,clamp,nearest,mipnone,dxt1>");
        auto prog5 = km2test::program(*ctx, "mov op, va0\nmov v0, va1", "tex oc, v0, fs0 <2d,clamp,nearest,mipnone,dxt5>");
        auto vb = ctx->createVertexBuffer(4, 4);
        const double data[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
        vb->uploadFromVector(data, 0, 4);
        auto ib = ctx->createIndexBuffer(6);
        const std::uint32_t idx[] = {0, 1, 2, 1, 3, 2};
        ib->uploadFromVector(idx, 0, 6);
        std::vector<std::uint32_t> texels;
        for (bool alpha : {false, true}) {
            auto tex = ctx->createTexture(8, 8, alpha ? "compressedAlpha" : "compressed", false);
            tex->uploadCompressedTextureFromByteArray(*atf(alpha ? 4 : 2, alpha ? dxt5 : dxt1), 0);
            ctx->clear(0, 0, 0, 0);
            ctx->setProgram(alpha ? prog5 : prog1);
            ctx->setTextureAt(0, tex);
            ctx->setVertexBufferAt(0, vb, 0, "float2");
            ctx->setVertexBufferAt(1, vb, 2, "float2");
            ctx->drawTriangles(ib);
            auto shot = readBack(*ctx, true);
            // Each texel covers 4x4 pixels; sample the centre of each.
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) texels.push_back(shot->premultipliedPixels()[(4 * y + 2) * 32 + 4 * x + 2]);
            }
        }
        results.push_back(texels);
    }
    ASSERT_EQ(results.size(), 2u);
    std::vector<std::uint32_t> expected(128);
    host::display3D::DxtDecoder::decode(dxt1.data(), 8, 8, false, expected.data());
    host::display3D::DxtDecoder::decode(dxt5.data(), 8, 8, true, expected.data() + 64);
    EXPECT_EQ(results[1], expected) << "the software path samples what the decoder produced";
    // Drivers approximate the interpolated colours and alphas of S3TC their own way (llvmpipe
    // by up to two steps).
    ASSERT_EQ(results[0].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(near(results[0][i], expected[i], 2)) << "texel " << i % 64 << (i < 64 ? " of DXT1" : " of DXT5");
    }
    EXPECT_EQ(expected[3 * 8 + 4], 0u) << "DXT1 three-colour mode has transparent texels";
    EXPECT_EQ(results[0][3 * 8 + 4], 0u);
}

// Sampling with mip filtering never reaches levels that were not uploaded.
TEST(GlPixelTest, MipSamplingIsClampedToUploadedLevels) {
    KM2_REQUIRE_GL(ctx);
    ctx->configureBackBuffer(32, 32, 0, false);
    ctx->setBlendFactors("one", "zero");
    auto prog = km2test::program(*ctx, kImageVertex, imageFragment("<2d,clamp,nearest,mipnearest>"));
    Batch batch(*ctx);
    auto tex = ctx->createTexture(16, 16, "bgra", false);
    tex->uploadFromBitmapData(host::display::BitmapData(16, 16, true, 0xFFFF0000));
    // 16 texels onto 2 pixels: level 3 would be chosen; only level 0 exists.
    ctx->clear(0, 0, 0, 1);
    batch.draw({solid(0, 0, 2, 2, {1, 1, 1, 1})}, prog, tex, 32, 32);
    EXPECT_EQ(readBack(*ctx)->getPixel32(0, 0), 0xFFFF0000u);
    // With level 1 (blue) as well, the minified quad reads level 1, the largest one filled.
    tex->uploadFromBitmapData(host::display::BitmapData(8, 8, true, 0xFF0000FF), 1);
    ctx->clear(0, 0, 0, 1);
    batch.draw({solid(0, 0, 2, 2, {1, 1, 1, 1})}, prog, tex, 32, 32);
    EXPECT_EQ(readBack(*ctx)->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(tex->uploadedLevels(), 3u);
}

// Whether malloc is the C library's (the address sanitizer brings an allocator with a heap policy
// of its own).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainMalloc = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPlainMalloc = false;
#else
constexpr bool kPlainMalloc = true;
#endif
#else
constexpr bool kPlainMalloc = true;
#endif

// Page faults of the calling thread so far.
long threadFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The engine's frame with many batches: one upload, then 100 draws switching between two
// textures. The software renderer allocates and frees scratch memory for every draw; once the
// frames are warm, none of it may have to be faulted in again (when the heap gave it back to the
// kernel at each frame's end, this cost ~10 faults and 0.2-0.5 ms per draw).
TEST(GlPixelTest, FramesOfManyDrawsReuseTheRendererMemory) {
    KM2_REQUIRE_GL(ctx);
    constexpr int kSize = 512, kDraws = 100, kQuadsPerDraw = 20, kQuads = kDraws * kQuadsPerDraw;
    ctx->configureBackBuffer(kSize, kSize, 0, false);
    ctx->setDepthTest(false, "always");
    ctx->setCulling("none");
    ctx->setBlendFactors("one", "oneMinusSourceAlpha");
    auto prog = km2test::program(*ctx, kImageVertex, imageFragment("<2d,clamp,linear,mipnone>"));
    Ref<Texture> textures[2];
    for (int t = 0; t < 2; ++t) {
        textures[t] = ctx->createTexture(64, 64, "bgra", false);
        textures[t]->uploadFromBitmapData(BitmapData(64, 64, true, t ? 0xFF20C040 : 0xFFC02040));
    }
    auto vb = ctx->createVertexBuffer(kQuads * 4, 8, "dynamicDraw");
    auto ib = ctx->createIndexBuffer(kQuads * 6);
    std::vector<std::uint32_t> idx;
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(kQuads); ++q) {
        for (std::uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) idx.push_back(4 * q + k);
    }
    ib->uploadFromVector(idx, 0, kQuads * 6);
    // The quads of draw d lie on one 16 x 16 square of a 10 x 10 grid, 50 pixels apart.
    std::vector<double> data(static_cast<std::size_t>(kQuads) * 32);
    for (int q = 0; q < kQuads; ++q) {
        const int d = q / kQuadsPerDraw;
        const double x = (d % 10) * 50.0, y = (d / 10) * 50.0;
        const double xs[4] = {x, x + 16, x, x + 16}, ys[4] = {y, y, y + 16, y + 16};
        for (int k = 0; k < 4; ++k) {
            double* v = &data[static_cast<std::size_t>(q * 4 + k) * 8];
            const double corner[8] = {xs[k], ys[k], 1, 1, 1, 1, double(k & 1), double(k >> 1)};
            std::copy(corner, corner + 8, v);
        }
    }
    // Reading a pixel back waits for the frame, as showing it in a window would.
    BitmapData probe(1, 1, true, 0);
    const auto frame = [&] {
        ctx->clear(0, 0, 0, 1);
        vb->uploadFromVector(data, 0, kQuads * 4);
        for (int d = 0; d < kDraws; ++d) {
            ctx->setProgram(prog);
            const double alpha[4] = {1, 1, 1, 1};
            ctx->setProgramConstantsFromVector("vertex", 0, alpha);
            ctx->setProgramConstantsFromMatrix("vertex", 1, Batch::ortho(kSize, kSize), true);
            ctx->setVertexBufferAt(0, vb, 0, "float2");
            ctx->setVertexBufferAt(1, vb, 2, "float4");
            ctx->setVertexBufferAt(2, vb, 6, "float2");
            ctx->setTextureAt(0, textures[d & 1]);
            ctx->drawTriangles(ib, d * kQuadsPerDraw * 6, kQuadsPerDraw * 2);
        }
        ctx->present();
        ctx->drawToBitmapData(probe);
    };
    for (int i = 0; i < 4; ++i) frame();
    const long before = threadFaults();
    constexpr int kFrames = 8;
    for (int i = 0; i < kFrames; ++i) frame();
    const long perFrame = (threadFaults() - before) / kFrames;
    if (kPlainMalloc) {
        EXPECT_LT(perFrame, 64) << "page faults per frame of " << kDraws << " draws";
    }
    auto image = readBack(*ctx);
    // The draws alternate textures: even draws show the red one, odd draws the green one.
    for (int d : {0, 1, 42, 99}) {
        EXPECT_EQ(image->getPixel32((d % 10) * 50 + 8, (d / 10) * 50 + 8), d & 1 ? 0xFF20C040u : 0xFFC02040u) << d;
    }
}

}  // namespace
