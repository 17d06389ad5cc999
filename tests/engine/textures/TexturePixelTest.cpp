// Real pixels (OpenGL through EGL, skipped where there is none): a region of an atlas texture
// made from bitmap data, its texture coordinates mapped by the sub-texture, drawn with a program
// from RenderSupport::assembleAgal under a clip rectangle turned into a scissor.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Rectangle.h"
#include "host/gl/GlDevice.h"
#include "support/HeadlessEngine.h"

namespace {

using engine::core::EngineContext;
using engine::core::RenderSupport;
using engine::textures::SubTexture;
using engine::textures::Texture;
using engine::utils::VertexData;
using host::display::BitmapData;
using host::geom::Rectangle;
using lang::Ref;

TEST(TexturePixels, ASubTextureShowsOnlyItsRegionInsideTheScissor) {
    std::string why;
    // The test needs a real EGL context with OpenGL 3.3 and is skipped without one, reporting the
    // reason.
    if (!km2test::HeadlessHost::glAvailable(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context for pixel tests: " << why;
    // The 64 x 64 back buffer matches the orthographic projection below, so one point is one
    // pixel.
    km2test::HeadlessEngine gpu({.gpu = km2test::Gpu::Gl, .width = 64, .height = 64});
    Ref<host::display3D::Context3D> context = gpu.engine->context();

    // An atlas of four 16 x 16 quadrants: red, green / blue, half-transparent white.
    Ref<BitmapData> pixels = lang::make<BitmapData>(32, 32, true, 0xFFFF0000);
    pixels->fillRect(Rectangle(16, 0, 16, 16), 0xFF00FF00);
    pixels->fillRect(Rectangle(0, 16, 16, 16), 0xFF0000FF);
    pixels->fillRect(Rectangle(16, 16, 16, 16), 0x80FFFFFF);
    // The green and white quadrants become sub-textures of one atlas texture, so each draw must
    // pick its region out of the shared pixels.
    Ref<Texture> atlas = Texture::fromBitmapData(pixels, false);
    const Rectangle greenRegion(16, 0, 16, 16);
    Ref<Texture> green = Texture::fromTexture(atlas, &greenRegion);
    const Rectangle whiteRegion(16, 16, 16, 16);
    Ref<Texture> white = Texture::fromTexture(atlas, &whiteRegion);

    RenderSupport support;
    support.setOrthographicProjection(0, 0, 64, 64);
    // The fragment program samples fs0 at the coordinates in v1, with flags that match the atlas
    // format, then multiplies by the vertex colour in v0.
    const std::string fragment = "tex ft1,  v1, fs0 " +
                                 RenderSupport::getTextureLookupFlags(atlas->format(), false, false, "none") +
                                 " \nmul  oc, ft1,  v0       \n";
    Ref<host::display3D::Program3D> program =
        RenderSupport::assembleAgal("m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n", fragment);

    Ref<host::display3D::IndexBuffer3D> indices = context->createIndexBuffer(6);
    // Two triangles, 0-1-2 and 1-3-2, cover the quad whose vertices are top-left, top-right,
    // bottom-left and bottom-right.
    indices->uploadFromVector(std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}, 0, 6);
    auto drawQuad = [&](Texture& texture, double x0, double y0, double x1, double y1) {
        VertexData quad(4, true);
        quad.setPosition(0, x0, y0);
        quad.setPosition(1, x1, y0);
        quad.setPosition(2, x0, y1);
        quad.setPosition(3, x1, y1);
        quad.setUniformColor(0xFFFFFF);
        quad.setTexCoords(1, 1, 0);
        quad.setTexCoords(2, 0, 1);
        quad.setTexCoords(3, 1, 1);
        // adjustVertexData maps the 0..1 coordinates into the region, so only that quadrant is
        // sampled.
        texture.adjustVertexData(quad, 0, 4);
        // Each vertex is 8 numbers: the position at 0, the colour at 2 (four values) and the
        // texture coordinates at 6.
        Ref<host::display3D::VertexBuffer3D> vertices = context->createVertexBuffer(4, 8);
        vertices->uploadFromVector(quad.rawData(), 0, 4);
        RenderSupport::setBlendFactors(true, "normal");
        context->setProgram(program);
        // A constant of 1 in every channel leaves the vertex colour unchanged.
        const double alpha[4] = {1, 1, 1, 1};
        context->setProgramConstantsFromVector("vertex", 0, alpha, 1);
        context->setProgramConstantsFromMatrix("vertex", 1, support.mvpMatrix3D(), true);
        context->setVertexBufferAt(0, vertices, 0, "float2");
        context->setVertexBufferAt(1, vertices, 2, "float4");
        context->setVertexBufferAt(2, vertices, 6, "float2");
        context->setTextureAt(0, Ref<host::display3D::TextureBase>(texture.base()));
        context->drawTriangles(indices, 0, 2);
    };

    RenderSupport::clear(0x000000, 1.0);
    // The scissor covers x 0 to 32, so the green quad from 8 to 56 is drawn only up to x 32.
    support.pushClipRect(Rectangle(0, 0, 32, 64));  // the right half stays clear
    drawQuad(*green, 8, 8, 56, 56);
    support.popClipRect();
    drawQuad(*white, 40, 40, 60, 60);  // premultiplied white at half alpha over black

    Ref<BitmapData> frame = lang::make<BitmapData>(64, 64, true, 0);
    context->drawToBitmapData(*frame);
    // Pixels inside the quad and left of 32 are green. x 33 lies past the scissor and (4, 4) lies
    // outside the quad, so both keep the clear colour.
    EXPECT_EQ(frame->getPixel32(20, 30), 0xFF00FF00u);  // the region only: green, no red
    EXPECT_EQ(frame->getPixel32(9, 9), 0xFF00FF00u);
    EXPECT_EQ(frame->getPixel32(31, 55), 0xFF00FF00u);
    EXPECT_EQ(frame->getPixel32(33, 30), 0xFF000000u);  // cut by the scissor
    EXPECT_EQ(frame->getPixel32(4, 4), 0xFF000000u);
    // Drawn after popClipRect, the white quad is not clipped. Black adds nothing, so red comes out
    // near 0x80, and alpha stays at 0xFF over the opaque clear.
    const std::uint32_t grey = frame->getPixel32(50, 50);
    EXPECT_NEAR(static_cast<int>((grey >> 16) & 0xFF), 0x80, 1);
    EXPECT_EQ(grey & 0xFF000000u, 0xFF000000u);

    green->dispose();
    white->dispose();
    atlas->dispose();
}

}  // namespace
