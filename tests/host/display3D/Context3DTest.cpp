// Context3D on the NullDevice: the call log, the checks that turn misuse into clear errors, and
// the behaviour after a device loss.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"
#include "lang/Gcc12Quirks.h"
#include "support/GlContext.h"
#include "support/Shaders.h"

namespace {

using host::display3D::Context3D;
using lang::Ref;
using testing::HasSubstr;

// The vertex program reads attributes va0 to va2 and constants vc0 and vc1, and the fragment
// program samples fs0. The misuse cases below break exactly these bindings, so changing either
// string changes which errors they expect.
const char* const kImageVertex = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
const char* const kImageFragment = "tex ft1,  v1, fs0 <2d,clamp,linear,mipnone> \nmul  oc, ft1,  v0       \n";

// A context with everything a textured quad draw needs, bound as the engine binds it.
struct QuadSetup {
    // The default profile is the one the AGAL version 2 case reports as "baseline". Its 28
    // fragment constants set the limit the constants case expects.
    Ref<Context3D> ctx = km2test::makeNullContext();
    Ref<host::display3D::Program3D> program;
    Ref<host::display3D::VertexBuffer3D> vb;
    Ref<host::display3D::IndexBuffer3D> ib;
    Ref<host::display3D::Texture> texture;

    QuadSetup() {
        ctx->configureBackBuffer(64, 64, 0, false);
        program = km2test::program(*ctx, kImageVertex, kImageFragment);
        // Four vertices of eight values each. The three attributes bound below start at offsets 0,
        // 2 and 6 with widths 2, 4 and 2, so together they fill a vertex exactly (6 + 2 = 8).
        vb = ctx->createVertexBuffer(4, 8);
        ib = ctx->createIndexBuffer(6);
        // Two triangles sharing the edge from vertex 1 to vertex 2, six indices in all. The
        // triangle-count and index cases below count against these six.
        const std::uint32_t idx[] = {0, 1, 2, 1, 3, 2};
        ib->uploadFromVector(idx, 0, 6);
        // 8x8 is a power of two; 100x64 is refused below with Error #3683.
        texture = ctx->createTexture(8, 8, "bgra", false);
        // Every slot the two programs read is bound, so a draw right after construction passes all
        // checks and each misuse case breaks exactly one thing.
        ctx->setProgram(program);
        ctx->setVertexBufferAt(0, vb, 0, "float2");
        ctx->setVertexBufferAt(1, vb, 2, "float4");
        ctx->setVertexBufferAt(2, vb, 6, "float2");
        ctx->setTextureAt(0, texture);
    }
};

// Only drawTriangles adds to drawCount; the state calls and present leave it at one.
TEST(Context3DTest, CallLogRecordsTheCallsWithTheirArguments) {
    QuadSetup s;
    // Only calls made after enabling are logged, so the construction calls are absent and the
    // expected list starts at setBlendFactors.
    s.ctx->setCallLogEnabled(true);
    s.ctx->setBlendFactors("one", "oneMinusSourceAlpha");
    const double alpha[] = {1, 1, 1, 0.5};
    // The call is logged with a trailing -1 that was not passed, so the log records the full
    // argument list, defaults included.
    s.ctx->setProgramConstantsFromVector("vertex", 0, alpha);
    // The fractional x appears in the log as 1.5, unrounded.
    const host::geom::Rectangle clip(1.5, 2, 30, 40);
    s.ctx->setScissorRectangle(&clip);
    s.ctx->drawTriangles(s.ib, 0, 2);
    s.ctx->setTextureAt(0, nullptr);
    s.ctx->present();
    EXPECT_THAT(s.ctx->callLog(),
                testing::ElementsAre("setBlendFactors(one, oneMinusSourceAlpha)",
                                     "setProgramConstantsFromVector(vertex, 0, [1, 1, 1, 0.5], -1)",
                                     "setScissorRectangle(1.5, 2, 30, 40)", "drawTriangles(ib3, 0, 2)",
                                     "setTextureAt(0, null)", "present()"));
    EXPECT_EQ(s.ctx->drawCount(), 1u);
}

// Each case either fails a check at the moment it is called or fails at the draw that follows, and
// each one must throw lang::Error with the given text.
TEST(Context3DTest, MisuseIsReportedClearly) {
    struct Case {
        const char* name;
        std::function<void(QuadSetup&)> act;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unbound attribute", [](QuadSetup& s) { s.ctx->setVertexBufferAt(1, nullptr); s.ctx->drawTriangles(s.ib); },
         "reads va1 but no vertex buffer is set at index 1"},
        {"unbound sampler", [](QuadSetup& s) { s.ctx->setTextureAt(0, nullptr); s.ctx->drawTriangles(s.ib); },
         "samples fs0 but no texture is set at sampler 0"},
        {"no program", [](QuadSetup& s) { s.ctx->setProgram(nullptr); s.ctx->drawTriangles(s.ib); }, "no program is set"},
        {"program never uploaded", [](QuadSetup& s) { s.ctx->setProgram(s.ctx->createProgram()); s.ctx->drawTriangles(s.ib); },
         "was never uploaded"},
        {"too many triangles", [](QuadSetup& s) { s.ctx->drawTriangles(s.ib, 0, 3); }, "read past the 6 indices"},
        {"index past the vertices",
         [](QuadSetup& s) {
             // Overwrites the first three of the six indices. Index 4 lies past vertices 0 to 3.
             const std::uint32_t idx[] = {0, 1, 4};
             s.ib->uploadFromVector(idx, 0, 3);
             // One triangle reads only indices 0 to 2, so the unchanged indices 3 to 5 play no
             // part.
             s.ctx->drawTriangles(s.ib, 0, 1);
         },
         "index 4 is past the 4 vertices"},
        {"compressed texture with a bgra sampler",
         [](QuadSetup& s) {
             // The sampler in kImageFragment has no format option. That suits bgra but not a
             // compressed texture.
             s.ctx->setTextureAt(0, s.ctx->createTexture(8, 8, "compressed", false));
             s.ctx->drawTriangles(s.ib);
         },
         "declared with no format option but the texture tex"},
        {"sampling the render target",
         [](QuadSetup& s) { s.ctx->setRenderToTexture(s.texture); s.ctx->drawTriangles(s.ib); },
         "is the current render target"},
        {"disposed vertex buffer", [](QuadSetup& s) { s.vb->dispose(); s.ctx->drawTriangles(s.ib); }, "Error #3694"},
        {"disposed texture upload",
         [](QuadSetup& s) {
             s.texture->dispose();
             s.texture->uploadFromBitmapData(host::display::BitmapData(8, 8));
         },
         "Error #3694"},
        {"buffer of another context",
         [](QuadSetup& s) {
             auto other = km2test::makeNullContext();
             // The error comes from the bind itself, before any draw.
             s.ctx->setVertexBufferAt(0, other->createVertexBuffer(4, 2), 0, "float2");
         },
         "belongs to another Context3D"},
        {"attribute past the vertex", [](QuadSetup& s) { s.ctx->setVertexBufferAt(2, s.vb, 7, "float2"); },
         "reads past the 8 values of a vertex"},
        {"unknown blend factor", [](QuadSetup& s) { s.ctx->setBlendFactors("one", "half"); },
         "Error #2008: Parameter destinationFactor"},
        {"unknown vertex format", [](QuadSetup& s) { s.ctx->setVertexBufferAt(0, s.vb, 0, "float5"); },
         "Parameter format"},
        {"constants past the profile's registers",
         [](QuadSetup& s) {
             // Eight values fill registers 27 and 28, but the baseline profile's 28 fragment
             // constants end at 27.
             const double v[8] = {};
             s.ctx->setProgramConstantsFromVector("fragment", 27, v);
         },
         "outside the fragment constants 0 to 27"},
        {"constants not in whole registers",
         [](QuadSetup& s) {
             // Six values are one and a half registers of four.
             const double v[6] = {};
             s.ctx->setProgramConstantsFromVector("vertex", 0, v);
         },
         "do not fill whole registers"},
        {"texture not a power of two", [](QuadSetup& s) { s.ctx->createTexture(100, 64, "bgra", false); },
         "Error #3683"},
        {"bitmap smaller than the level",
         [](QuadSetup& s) { s.texture->uploadFromBitmapData(host::display::BitmapData(4, 8)); },
         "the bitmap is 4x8, mip level 0 needs 8x8"},
        {"back buffer too small", [](QuadSetup& s) { s.ctx->configureBackBuffer(16, 64, 0, false); }, "Error #3669"},
        {"compressed render target",
         [](QuadSetup& s) { s.ctx->setRenderToTexture(s.ctx->createTexture(8, 8, "compressedAlpha", false)); },
         "cannot be rendered into"},
        {"fragment reads an unwritten varying",
         [](QuadSetup& s) { km2test::program(*s.ctx, "mov op, va0", "mov oc, v1"); }, "reads varying v1"},
        {"temporary read before written",
         [](QuadSetup& s) { km2test::program(*s.ctx, "mov vt0.xy, va0\nmov op, vt0", "mov oc, fc0"); },
         "is read (first operand) before all the components read were written"},
        {"version 2 opcode in a baseline context",
         [](QuadSetup& s) {
             // Assembled as version 2 and refused at upload by the baseline context. Similar code
             // passes in the standard context further down.
             km2test::program(*s.ctx, "mov op, va0", "ife fc0.x, fc0.y\nmov oc, fc0\neif", 2);
         },
         "AGAL version 2 is not available in the \"baseline\" profile"},
        {"fragment output never written", [](QuadSetup& s) { km2test::program(*s.ctx, "mov op, va0", "mov ft0, fc0"); },
         "never writes the colour output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh setup per case, so a disposed buffer or cleared slot from one case cannot cause
        // or hide the error of the next.
        QuadSetup s;
        try {
            c.act(s);
            // Reached only when act returned normally.
            ADD_FAILURE() << "no error";
        } catch (const lang::Error& e) {
            // A substring match ties each case to the distinctive part of its message, such as the
            // register or the count.
            EXPECT_THAT(e.message(), HasSubstr(c.message));
        }
    }
}

TEST(Context3DTest, ValidDrawsPassTheChecks) {
    QuadSetup s;
    // This draw must pass, since every misuse case relies on the setup being valid.
    s.ctx->drawTriangles(s.ib);
    // The same texture bound again after rendering into another one.
    auto target = s.ctx->createRectangleTexture(50, 30, "bgra", true);
    // Rendering into target while s.texture stays bound at sampler 0 is allowed because they are
    // different textures. Binding the sampled texture itself as the target is the refused case
    // above.
    s.ctx->setRenderToTexture(target);
    s.ctx->clear();
    // First index 3 with one triangle reads indices 3 to 5, the last of the six. A count of 3 from
    // index 0 is the refused case.
    s.ctx->drawTriangles(s.ib, 3, 1);
    s.ctx->setRenderToBackBuffer();
    // Both draws count, including the one into the texture.
    EXPECT_EQ(s.ctx->drawCount(), 2u);
}

TEST(Context3DTest, AfterTheDeviceIsLostEveryCallIsANoOp) {
    QuadSetup s;
    // Filled with a known colour, so the check at the end shows that drawToBitmapData wrote
    // nothing.
    auto bitmap = lang::make<host::display::BitmapData>(64, 64, true, 0xFF345678);
    s.ctx->loseDevice();
    EXPECT_EQ(s.ctx->driverInfo(), "Disposed");
    EXPECT_TRUE(s.ctx->isDisposed());
    // Even calls that would fail the misuse checks, such as a null index buffer or a 2x2 bitmap
    // into an 8x8 texture, must return quietly. createTexture and createProgram must still return
    // objects, because their results are used at once.
    EXPECT_NO_THROW({
        s.ctx->configureBackBuffer(64, 64, 0, false);
        s.ctx->clear();
        s.ctx->drawTriangles(s.ib);
        s.ctx->drawTriangles(nullptr);
        s.ctx->setTextureAt(0, s.texture);
        s.texture->uploadFromBitmapData(host::display::BitmapData(2, 2));
        s.vb->uploadFromVector(std::vector<double>(32), 0, 4);
        auto tex = s.ctx->createTexture(16, 16, "bgra", false);
        tex->uploadFromBitmapData(host::display::BitmapData(16, 16));
        auto p = s.ctx->createProgram();
        p->upload(km2test::agal("vertex", "mov op, va0"), km2test::agal("fragment", "mov oc, fc0"));
        s.ctx->drawToBitmapData(*bitmap);
        s.ctx->present();
        s.ctx->dispose();
    });
    EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFF345678u);
    // Draws after the loss are not counted.
    EXPECT_EQ(s.ctx->drawCount(), 0u);
}

TEST(Context3DTest, DisposeFreesEveryObjectAndReportsDisposed) {
    QuadSetup s;
    // Disposing the context disposes the objects it created, even though the test still holds
    // references to them.
    s.ctx->dispose(false);
    EXPECT_EQ(s.ctx->driverInfo(), "Disposed");
    EXPECT_TRUE(s.vb->isDisposed());
    EXPECT_TRUE(s.texture->isDisposed());
    // Drawing with the freed objects is a no-op, not an error.
    EXPECT_NO_THROW(s.ctx->drawTriangles(s.ib));
}

TEST(Context3DTest, LiveResourcesCountWhatStillHoldsADeviceObject) {
    QuadSetup s;  // a program, two buffers and a texture
    // The program, the vertex buffer, the index buffer and the texture.
    EXPECT_EQ(s.ctx->liveResources(), 4u);
    // A disposed texture stops counting even though s still holds a reference to it.
    s.texture->dispose();
    EXPECT_EQ(s.ctx->liveResources(), 3u);
    // All three slots held vb; clearing them leaves s.vb as its last reference.
    s.ctx->setVertexBufferAt(0, nullptr);
    s.ctx->setVertexBufferAt(1, nullptr);
    s.ctx->setVertexBufferAt(2, nullptr);
    s.vb = nullptr;  // dropped without dispose: gone with its last reference
    EXPECT_EQ(s.ctx->liveResources(), 2u);
    // Releases the program and the index buffer, which are still held.
    s.ctx->dispose(false);
    EXPECT_EQ(s.ctx->liveResources(), 0u);
}

TEST(Context3DTest, ObjectsOutlivingTheirContextAreInert) {
    Ref<host::display3D::VertexBuffer3D> vb;
    {
        auto ctx = km2test::makeNullContext();
        // The context is released at the end of this block while vb still holds the buffer.
        vb = ctx->createVertexBuffer(4, 2);
    }
    // The buffer no longer reports a context, and later calls on it return quietly.
    EXPECT_EQ(vb->context(), nullptr);
    EXPECT_NO_THROW(vb->uploadFromVector(std::vector<double>(8), 0, 4));
    EXPECT_NO_THROW(vb->dispose());
}

TEST(Context3DTest, ProfileSetsTheRegisterLimits) {
    // 28 fragment constants, the limit behind the "0 to 27" message in the misuse cases.
    EXPECT_EQ(km2test::makeNullContext("baseline")->fragmentConstantLimit(), 28);
    EXPECT_EQ(km2test::makeNullContext("baselineConstrained")->vertexConstantLimit(), 128);
    auto standard = km2test::makeNullContext("standard");
    EXPECT_EQ(standard->fragmentConstantLimit(), 64);
    EXPECT_EQ(standard->vertexConstantLimit(), 250);
    EXPECT_EQ(standard->maxAgalVersion(), 2u);
    // AGAL 2 is accepted there.
    EXPECT_NO_THROW(km2test::program(*standard, "mov op, va0", "ife fc0.x, fc0.y\nmov ft0, fc0\neif\nmov oc, fc1", 2));
}

// Version 3 byte code names up to 16 attributes, the context has 8 slots: a program reaching past
// them is refused at upload, before a draw could look it up past the attribute table.
TEST(Context3DTest, UploadRefusesAttributesPastTheContextsSlots) {
    // "mov op, va<n>" and "mov oc, fc0" in AGAL 3, written out so that no assembler limit hides the case.
    const auto code = [](std::uint8_t kind, std::uint8_t sourceType, std::uint8_t sourceIndex) {
        // Header bytes followed by one 24-byte instruction. kind is placed in the header, and
        // sourceType and sourceIndex go into bytes 8 and 12 of the instruction. The upload error
        // reports sourceIndex as the attribute number.
        std::vector<std::uint8_t> c = {0xA0, 3, 0, 0, 0, 0xA1, kind};
        const std::uint8_t instruction[24] = {0, 0, 0, 0,  0, 0, 0x0F, 3,
                                              sourceIndex, 0, 0, 0xE4, sourceType, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0};
        // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
        KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN
        c.insert(c.end(), std::begin(instruction), std::end(instruction));
        KM2_GCC12_QUIET_END
        return c;
    };
    // A profile that accepts version 3 byte code, as the va7 upload succeeding shows.
    auto ctx = km2test::makeNullContext("standardExtended");
    const std::vector<std::uint8_t> fragment = code(1, 1, 0);
    // va7 is the last of the eight slots and must be accepted.
    EXPECT_NO_THROW(ctx->createProgram()->upload(code(0, 0, 7), fragment));
    // 8 is the first index past the slots, and 15 is the highest of the 16 attributes the byte
    // code can name.
    for (std::uint8_t va : {8, 15}) {
        SCOPED_TRACE(va);
        try {
            ctx->createProgram()->upload(code(0, 0, va), fragment);
            ADD_FAILURE() << "no error";
        } catch (const lang::Error& e) {
            EXPECT_THAT(e.message(), HasSubstr("reads va" + std::to_string(va) + "; this context has 8 vertex attributes"));
        }
    }
}

}  // namespace
