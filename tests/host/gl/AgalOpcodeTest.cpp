// Every opcode of the assembler's table, translated to GLSL and run on the GL device: each case
// computes a colour from constants (or from the position varying) and the pixel read back must
// match the runtime semantics of the opcode (8-bit precision).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "support/GlContext.h"
#include "support/Shaders.h"

namespace {

using host::display3D::Context3D;
using V4 = std::array<double, 4>;

// One opcode check: fragment is the AGAL source of the fragment program, constants fill
// consecutive fragment registers from fc0, and version is passed to km2test::program; the ddx, ddy
// and conditional cases set it to 2.
struct Case {
    const char* name;
    std::string fragment;
    std::vector<V4> constants;  // fc0, fc1, ...
    V4 expected;                // colour in 0..1
    std::uint32_t version = 1;
};

// Angles for sin and cos are fractions of pi chosen so that most results are exact, such as
// sin(pi/6) = .5.
const double kPi = 3.141592653589793;

// Expected values follow each opcode's meaning: frc of -0.25 is 0.75 (x - floor x), and log and
// exp are base 2 (exp of -1 is .5). The sgn result is mapped by *.5 + .5, so -1, 0, 1 read as 0,
// .5, 1. m44 dots fc0 with fc1..fc4 in turn, giving .5, 1, .25 + .125 = .375 and .25.
std::vector<Case> cases() {
    return {
        {"mov", "mov oc, fc0", {{.1, .2, .3, .4}}, {.1, .2, .3, .4}},
        {"add", "add oc, fc0, fc1", {{.1, .2, .3, .4}, {.3, .3, .3, .3}}, {.4, .5, .6, .7}},
        {"sub", "sub oc, fc0, fc1", {{.5, .6, .7, .8}, {.1, .2, .3, .4}}, {.4, .4, .4, .4}},
        {"mul", "mul oc, fc0, fc1", {{.5, .5, .5, .5}, {.2, .4, .6, .8}}, {.1, .2, .3, .4}},
        {"div", "div oc, fc0, fc1", {{.1, .2, .3, .4}, {.5, .5, .5, 1}}, {.2, .4, .6, .4}},
        {"rcp", "rcp oc, fc0", {{2, 4, 8, 1.25}}, {.5, .25, .125, .8}},
        {"min", "min oc, fc0, fc1", {{.1, .9, .3, .7}, {.5, .5, .5, .5}}, {.1, .5, .3, .5}},
        {"max", "max oc, fc0, fc1", {{.1, .9, .3, .7}, {.5, .5, .5, .5}}, {.5, .9, .5, .7}},
        {"frc", "frc oc, fc0", {{1.25, 2.5, -0.25, 3.75}}, {.25, .5, .75, .75}},
        {"sqt", "sqt oc, fc0", {{.04, .25, .49, .81}}, {.2, .5, .7, .9}},
        {"rsq", "rsq oc, fc0", {{4, 16, 100, 1}}, {.5, .25, .1, 1}},
        {"pow", "pow oc, fc0, fc1", {{.25, .5, .81, .9}, {.5, 2, .5, 1}}, {.5, .25, .9, .9}},
        {"log", "log oc, fc0", {{1, 2, 1.5, 1.25}}, {0, 1, std::log2(1.5), std::log2(1.25)}},
        {"exp", "exp oc, fc0", {{-1, 0, -2, -.5}}, {.5, 1, .25, std::exp2(-.5)}},
        {"nrm", "nrm ft0.xyz, fc0\nmov ft0.w, fc1.w\nmov oc, ft0", {{3, 4, 0, 9}, {0, 0, 0, .5}}, {.6, .8, 0, .5}},
        {"sin", "sin oc, fc0", {{0, kPi / 6, kPi / 2, kPi / 3}}, {0, .5, 1, std::sin(kPi / 3)}},
        {"cos", "cos oc, fc0", {{0, kPi / 3, kPi / 2, kPi / 4}}, {1, .5, 0, std::cos(kPi / 4)}},
        {"crs", "crs ft0.xyz, fc0, fc1\nmov ft0.w, fc2.w\nmov oc, ft0", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, .5}},
         {0, 0, 1, .5}},
        {"dp3", "dp3 oc, fc0, fc1", {{.1, .2, .3, 9}, {1, 1, 1, 9}}, {.6, .6, .6, .6}},
        {"dp4", "dp4 oc, fc0, fc1", {{.1, .1, .1, .1}, {1, 1, 1, 1}}, {.4, .4, .4, .4}},
        {"abs", "abs oc, fc0", {{-.1, -.2, .3, -.4}}, {.1, .2, .3, .4}},
        {"neg", "neg oc, fc0", {{-.1, -.2, -.3, -.4}}, {.1, .2, .3, .4}},
        {"sat", "sat oc, fc0", {{-1, .5, 2, .25}}, {0, .5, 1, .25}},
        {"m33", "m33 ft0.xyz, fc0, fc1\nmov ft0.w, fc0.w\nmov oc, ft0",
         {{.5, .25, 1, .75}, {1, 0, 0, 0}, {0, 0, 1, 0}, {.5, .5, 0, 9}}, {.5, 1, .375, .75}},
        {"m44", "m44 oc, fc0, fc1", {{.5, .25, 1, 1}, {1, 0, 0, 0}, {0, 0, 1, 0}, {.5, .5, 0, 0}, {0, 0, 0, .25}},
         {.5, 1, .375, .25}},
        {"m34", "m34 ft0.xyz, fc0, fc1\nmov ft0.w, fc0.w\nmov oc, ft0",
         {{.5, .25, 1, .5}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, .5}}, {.5, 1, .25, .5}},
        {"sge", "sge oc, fc0, fc1", {{.5, .2, .7, .1}, {.3, .3, .7, .3}}, {1, 0, 1, 0}},
        {"slt", "slt oc, fc0, fc1", {{.5, .2, .7, .1}, {.3, .3, .7, .3}}, {0, 1, 0, 1}},
        {"seq", "seq oc, fc0, fc1", {{.5, .2, .7, .1}, {.3, .3, .7, .3}}, {0, 0, 1, 0}},
        {"sne", "sne oc, fc0, fc1", {{.5, .2, .7, .1}, {.3, .3, .7, .3}}, {1, 1, 0, 1}},
        {"sgn", "sgn ft1, fc0\nmul ft1, ft1, fc1\nadd oc, ft1, fc1", {{-2, 0, 3, -.5}, {.5, .5, .5, .5}}, {0, .5, 1, 0}},
        {"swizzle and mask", "mov ft0, fc1\nmov ft0.yw, fc0.wzyx\nmov oc, ft0", {{.1, .2, .3, .4}, {.5, .5, .5, .5}},
         {.5, .3, .5, .1}},  // each written component takes the swizzle position of its own place
        {"kil kept", "kil fc0.x\nmov oc, fc1", {{1, 0, 0, 0}, {.2, .4, .6, .8}}, {.2, .4, .6, .8}},
        {"kil discards", "kil fc0.y\nmov oc, fc1", {{1, -1, 0, 0}, {.2, .4, .6, .8}}, {0, 0, 0, 1}},
        // Derivatives of the clip-space position per pixel of a 32-pixel target: x grows by
        // 2/32 to the right; y falls by 2/32 downwards (screen y points down).
        {"ddx", "ddx ft0, v0\nmov ft0.zw, fc0\nmov oc, ft0", {{0, 0, 0, 1}}, {.0625, 0, 0, 1}, 2},
        {"ddy", "ddy ft0, v0\nneg ft0, ft0\nmov ft0.zw, fc0\nmov oc, ft0", {{0, 0, 0, 1}}, {0, .0625, 0, 1}, 2},
        {"ifg taken", "ifg fc0.x, fc0.y\nmov ft0, fc1\nels\nmov ft0, fc2\neif\nmov oc, ft0",
         {{.5, .2, 0, 0}, {.1, .2, .3, .4}, {.9, .8, .7, .6}}, {.1, .2, .3, .4}, 2},
        {"ifl else", "ifl fc0.x, fc0.y\nmov ft0, fc1\nels\nmov ft0, fc2\neif\nmov oc, ft0",
         {{.5, .2, 0, 0}, {.1, .2, .3, .4}, {.9, .8, .7, .6}}, {.9, .8, .7, .6}, 2},
        {"ife", "mov ft0, fc2\nife fc0.z, fc0.w\nmov ft0, fc1\neif\nmov oc, ft0",
         {{0, 0, .5, .5}, {.1, .2, .3, .4}, {.9, .8, .7, .6}}, {.1, .2, .3, .4}, 2},
        {"ine", "mov ft0, fc2\nine fc0.z, fc0.w\nmov ft0, fc1\neif\nmov oc, ft0",
         {{0, 0, .5, .5}, {.1, .2, .3, .4}, {.9, .8, .7, .6}}, {.9, .8, .7, .6}, 2},
    };
}

TEST(AgalOpcodeTest, EveryOpcodeComputesItsRuntimeResult) {
    std::string why;
    auto ctx = km2test::makeGlContext(&why, "standard");
    // Without a GL context the test is skipped rather than failed.
    if (!ctx) GTEST_SKIP() << "no EGL/OpenGL 3.3 context for pixel tests: " << why;
    // The ddx and ddy expectations assume 32 pixels: clip space spans 2 over 32 pixels, a step of
    // .0625.
    ctx->configureBackBuffer(32, 32, 0, false);
    // Blending one/zero writes the shader's colour unchanged, alpha included, so translucent
    // results are not mixed with the clear.
    ctx->setBlendFactors("one", "zero");
    auto vb = ctx->createVertexBuffer(4, 2);
    // Four clip-space corners; indices 0,1,2 and 1,3,2 make two triangles that cover the whole
    // target.
    const double corners[] = {-1, 1, 1, 1, -1, -1, 1, -1};
    vb->uploadFromVector(corners, 0, 4);
    auto ib = ctx->createIndexBuffer(6);
    const std::uint32_t idx[] = {0, 1, 2, 1, 3, 2};
    ib->uploadFromVector(idx, 0, 6);
    auto bitmap = lang::make<host::display::BitmapData>(32, 32, true, 0);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto prog = km2test::program(*ctx, "mov op, va0\nmov v0, va0", c.fragment, c.version);
        ctx->setProgram(prog);
        std::vector<double> consts;
        // Flattens the registers into fc0.xyzw, fc1.xyzw and so on, four values each.
        for (const V4& v : c.constants) consts.insert(consts.end(), v.begin(), v.end());
        ctx->setProgramConstantsFromVector("fragment", 0, consts);
        ctx->setVertexBufferAt(0, vb, 0, "float2");
        // Opaque black is what a discarded fragment leaves, hence the kil discards case expects
        // (0, 0, 0, 1).
        ctx->clear(0, 0, 0, 1);
        ctx->drawTriangles(ib);
        ctx->drawToBitmapData(*bitmap);
        // The pixel at column 16, row 16, near the centre of the target.
        const std::uint32_t p = bitmap->premultipliedPixels()[16 * 32 + 16];
        // Bits 16-23, 8-15, 0-7 and 24-31 become components 0 to 3, matching the order of
        // Case::expected; the premultiplied word is used as stored, with no division by alpha.
        const double got[4] = {((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0,
                               (p >> 24) / 255.0};
        for (int k = 0; k < 4; ++k) {
            // 1.5/255 allows one 8-bit rounding step either way, plus a little slack.
            EXPECT_NEAR(got[k], c.expected[static_cast<std::size_t>(k)], 1.5 / 255) << "component " << k;
        }
    }
}

// Relative addressing in a vertex program: vc[va1.x + 1] picks a register by an attribute.
TEST(AgalOpcodeTest, RelativeConstantAddressingReadsTheIndexedRegister) {
    KM2_REQUIRE_GL(ctx);
    ctx->configureBackBuffer(32, 32, 0, false);
    ctx->setBlendFactors("one", "zero");
    auto vb = ctx->createVertexBuffer(4, 3);
    // Each vertex holds x, y and then 2; attribute 1 reads that third value as float1, so va1.x +
    // 1 = 3 selects vc3.
    const double data[] = {-1, 1, 2, 1, 1, 2, -1, -1, 2, 1, -1, 2};
    vb->uploadFromVector(data, 0, 4);
    auto ib = ctx->createIndexBuffer(6);
    const std::uint32_t idx[] = {0, 1, 2, 1, 3, 2};
    ib->uploadFromVector(idx, 0, 6);
    auto prog = km2test::program(*ctx, "mov op, va0\nmov v0, vc[va1.x+1]", "mov oc, v0");
    ctx->setProgram(prog);
    // Registers vc0 to vc3, four values each; vc1 and vc2 hold other colours, so a wrong index
    // would show in the result.
    const double regs[] = {0, 0, 0, 0, .9, .9, .9, .9, .1, .1, .1, .1, .2, .4, .6, 1.0};
    ctx->setProgramConstantsFromVector("vertex", 0, regs);
    ctx->setVertexBufferAt(0, vb, 0, "float2");
    ctx->setVertexBufferAt(1, vb, 2, "float1");
    ctx->clear();
    ctx->drawTriangles(ib);
    auto bitmap = lang::make<host::display::BitmapData>(32, 32, true, 0);
    ctx->drawToBitmapData(*bitmap);
    // vc3 = (.2, .4, .6, 1) is 51, 102, 153, 255 in 8 bits, read back as 0xFF336699; pixel 100 is
    // row 3, column 4.
    EXPECT_EQ(bitmap->premultipliedPixels()[100], 0xFF336699u);
}

}  // namespace
