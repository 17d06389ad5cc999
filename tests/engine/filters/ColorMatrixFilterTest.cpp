// The colour matrix: each adjustment's values, the order of concatenation, the GPU constants,
// errors, the pool and the shared program.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "support/HeadlessEngine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/utils/FastMath.h"
#include "host/display3D/Program3D.h"
#include "lang/Error.h"

namespace {

using engine::core::RenderSupport;
using engine::display::Quad;
using engine::display::QuadBatch;
using engine::display::Stage;
using engine::filters::ColorMatrixFilter;
using engine::utils::FastMath;
using lang::make;
using lang::Ref;
using Matrix20 = std::vector<double>;

// Each of the four rows holds four channel factors and then an offset. The identity has 1 on the
// diagonal and all offsets 0.
const Matrix20 kIdentity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// Each test gets its own headless engine, which the filters need for their shared GPU program.
class ColorMatrixFilterTest : public testing::Test {
protected:
    km2test::HeadlessEngine gpu;
};

TEST_F(ColorMatrixFilterTest, EachAdjustmentAppliedToTheIdentityGivesItsMatrix) {
    // hue: half a turn at 1, with FastMath's sine and cosine.
    const double c = FastMath::cos(0.5 * 3.141592653589793);
    const double s = FastMath::sin(0.5 * 3.141592653589793);
    struct Case {
        const char* name;
        void (*apply)(ColorMatrixFilter&);
        // Tint 0xFF8000 by 0.5 uses red 1, green 128/255 and blue 0. Each row keeps 1 - 0.5 on its
        // diagonal and adds 0.5 x channel x luminance weight, e.g. 0.5 + 0.5 x 0.299 = 0.6495. The
        // blue row, whose channel is 0, keeps only 0.5.
        Matrix20 expected;
    };
    // Invert gives factor -1 and offset 255, so out = 255 - in. Brightness 0.5 adds 0.5 x 255 =
    // 127.5. Contrast 0.5 scales by 1.5 and offsets by 128 x (1 - 1.5) = -64. Saturation -1 turns
    // every row into the luminance weights. Saturation 0.5 puts 0.299 x (1 - 1.5) + 1.5 = 1.3505
    // on the red diagonal.
    const Case cases[] = {
        {"invert", [](ColorMatrixFilter& f) { f.invert(); },
         {-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0}},
        {"brightness 0.5", [](ColorMatrixFilter& f) { f.adjustBrightness(0.5); },
         {1, 0, 0, 0, 127.5, 0, 1, 0, 0, 127.5, 0, 0, 1, 0, 127.5, 0, 0, 0, 1, 0}},
        {"contrast 0.5", [](ColorMatrixFilter& f) { f.adjustContrast(0.5); },
         {1.5, 0, 0, 0, -64, 0, 1.5, 0, 0, -64, 0, 0, 1.5, 0, -64, 0, 0, 0, 1, 0}},
        {"saturation -1 (grey)", [](ColorMatrixFilter& f) { f.adjustSaturation(-1); },
         {0.299, 0.587, 0.114, 0, 0, 0.299, 0.587, 0.114, 0, 0, 0.299, 0.587, 0.114, 0, 0, 0, 0, 0, 1, 0}},
        {"saturation 0.5", [](ColorMatrixFilter& f) { f.adjustSaturation(0.5); },
         {1.3505, -0.2935, -0.057, 0, 0, -0.1495, 1.2065000000000001, -0.057, 0, 0, -0.1495, -0.2935, 1.443, 0, 0,
          0, 0, 0, 1, 0}},
        {"tint 0xFF8000 by half", [](ColorMatrixFilter& f) { f.tint(0xFF8000, 0.5); },
         {0.6495, 0.2935, 0.057, 0, 0, 0.07504313725490196, 0.6473254901960784, 0.028611764705882354, 0, 0, 0, 0,
          0.5, 0, 0, 0, 0, 0, 1, 0}},
        {"hue 0.5", [](ColorMatrixFilter& f) { f.adjustHue(0.5); },
         {0.299 + 0.7010000000000001 * c - 0.299 * s, 0.587 - 0.587 * c - 0.587 * s, 0.114 - 0.114 * c + 0.886 * s,
          0, 0, 0.299 - 0.299 * c + 0.143 * s, 0.587 + 0.41300000000000003 * c + 0.14 * s,
          0.114 - 0.114 * c - 0.283 * s, 0, 0, 0.299 - 0.299 * c - 0.7010000000000001 * s,
          0.587 - 0.587 * c + 0.587 * s, 0.114 + 0.886 * c + 0.114 * s, 0, 0, 0, 0, 0, 1, 0}},
    };
    // Each case starts from a fresh identity filter. EXPECT_EQ on the vectors compares every
    // double exactly, which is why some expected values carry floating-point tails.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Ref<ColorMatrixFilter> filter = make<ColorMatrixFilter>();
        k.apply(*filter);
        EXPECT_EQ(filter->matrix(), k.expected);
    }
}

TEST_F(ColorMatrixFilterTest, ConcatAppliesTheNewMatrixAfterTheCurrentOne) {
    const Ref<ColorMatrixFilter> filter = make<ColorMatrixFilter>();
    EXPECT_EQ(filter->matrix(), kIdentity);
    // The adjust methods return the filter for chaining. Brightness first, then invert: out = 255
    // - (in + 127.5) = 127.5 - in. Had invert run first, the offset would be 382.5.
    filter->adjustBrightness(0.5).invert();
    const Matrix20 r(filter->matrix().begin(), filter->matrix().begin() + 5);
    EXPECT_EQ(r, Matrix20({-1, 0, 0, 0, 127.5}));

    const Matrix20 before = filter->matrix();
    // Concatenating the identity leaves the matrix as it was.
    filter->concat(kIdentity);
    EXPECT_EQ(filter->matrix(), before);

    // reset restores the identity and returns the filter, and inverting twice cancels out.
    filter->reset().invert().invert();
    EXPECT_EQ(filter->matrix(), kIdentity);

    // A general product, row by column, offsets added.
    Matrix20 a(20), b(20);
    for (int i = 0; i < 20; ++i) {
        // a holds 1 to 20 and b holds 20 down to 1, so each product element can be checked by
        // hand.
        a[i] = i + 1;
        b[i] = 20 - i;
    }
    filter->setMatrix(a);
    filter->concat(b);
    // Row R of b (20, 19, 18, 17 | 16) times the columns of a.
    EXPECT_EQ(filter->matrix()[0], 20 * 1 + 19 * 6 + 18 * 11 + 17 * 16);
    EXPECT_EQ(filter->matrix()[4], 20 * 5 + 19 * 10 + 18 * 15 + 17 * 20 + 16);
    EXPECT_EQ(filter->matrix()[19], 5 * 5 + 4 * 10 + 3 * 15 + 2 * 20 + 1);
}

TEST_F(ColorMatrixFilterTest, TheShaderMatrixHoldsTheFactorsRowByRowAndTheOffsetsIn0To1) {
    const Ref<ColorMatrixFilter> filter = make<ColorMatrixFilter>();
    // A fresh filter's shader constants are the sixteen factors row by row, then four zero
    // offsets.
    EXPECT_EQ(filter->shaderMatrix(), Matrix20({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    filter->adjustBrightness(0.5).adjustContrast(0.5);
    const Matrix20& m = filter->matrix();
    // After brightness and then contrast, the red offset is 1.5 x 127.5 - 64 = 127.25, so the
    // shader holds 127.25 / 255 for it.
    EXPECT_EQ(filter->shaderMatrix(),
              Matrix20({m[0], m[1], m[2], m[3], m[5], m[6], m[7], m[8], m[10], m[11], m[12], m[13], m[15], m[16],
                        m[17], m[18], m[4] / 255, m[9] / 255, m[14] / 255, m[19] / 255}));

    // The fast path writes the GPU constants only; the next change of the matrix replaces them.
    filter->reset();
    // The eight arguments land as the four diagonal factors and then the four offsets, already in
    // 0 to 1 with no division. matrix() stays the identity.
    filter->setShaderColorMatrix(0.5, 1, 1, 1, 0.25, 0, 0, 0);
    EXPECT_EQ(filter->shaderMatrix(), Matrix20({0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.25, 0, 0, 0}));
    EXPECT_EQ(filter->matrix(), kIdentity);
    // Even a brightness change of zero rebuilds the constants from the matrix, which discards the
    // fast-path values.
    filter->adjustBrightness(0);
    EXPECT_EQ(filter->shaderMatrix(), Matrix20({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST_F(ColorMatrixFilterTest, MatrixInputIsCopiedAndChecked) {
    Matrix20 given = kIdentity;
    given[4] = 10;
    // The constructor copies the pointed-to vector, so the later write to given does not reach the
    // filter.
    const Ref<ColorMatrixFilter> filter = make<ColorMatrixFilter>(&given);
    given[4] = 99;
    EXPECT_EQ(filter->matrix()[4], 10);
    // The getter gives the matrix itself.
    filter->matrix()[0] = 2;
    EXPECT_EQ(filter->matrix()[0], 2);

    const Matrix20 shortOne(19, 1.0);
    const Matrix20 before = filter->matrix();
    const Matrix20 shaderBefore = filter->shaderMatrix();
    // Each rejected call must throw ArgumentError with this message and leave both the matrix and
    // the shader constants as they were.
    const auto expectLengthError = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "accepted 19 values";
        } catch (const lang::ArgumentError& e) {
            EXPECT_EQ(e.message(), "Invalid matrix length: must be 20");
        }
        EXPECT_EQ(filter->matrix(), before);
        EXPECT_EQ(filter->shaderMatrix(), shaderBefore);
    };
    // setMatrix, reset with a matrix and the constructor all check the length before changing
    // anything.
    expectLengthError([&] { filter->setMatrix(shortOne); });
    expectLengthError([&] { filter->reset(&shortOne); });
    expectLengthError([&] { make<ColorMatrixFilter>(&shortOne); });

    // concat reports its faults with other types: TypeError for null and RangeError for a wrong
    // length. The matrix still does not change.
    EXPECT_THROW(filter->concat(nullptr), lang::TypeError);
    EXPECT_THROW(filter->concat(shortOne), lang::RangeError);
    EXPECT_EQ(filter->matrix(), before);

    // copyMatrix grows a shorter target.
    Matrix20 target = {7};
    // copyMatrix writes all 20 values and resizes the one-element target to hold them.
    filter->copyMatrix(kIdentity, target);
    EXPECT_EQ(target, kIdentity);
}

TEST_F(ColorMatrixFilterTest, ReleasedFiltersComeBackLastInFirstOut) {
    const Ref<ColorMatrixFilter> a = make<ColorMatrixFilter>();
    const Ref<ColorMatrixFilter> b = make<ColorMatrixFilter>();
    a->invert();
    // a is released with its inverted matrix, and b goes in after it.
    a->release();
    b->release();
    EXPECT_EQ(ColorMatrixFilter::poolSize(), 2);
    // The pool hands back the last released filter first.
    EXPECT_EQ(ColorMatrixFilter::fromPool(), b);
    const Ref<ColorMatrixFilter> again = ColorMatrixFilter::fromPool();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->matrix(), kIdentity);  // handed out with a fresh matrix
    // With a and b taken out, the pool is empty and yields a filter that is neither.
    const Ref<ColorMatrixFilter> fresh = ColorMatrixFilter::fromPool();
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);

    // Beyond the first ten entries.
    std::vector<Ref<ColorMatrixFilter>> many;
    for (int i = 0; i < 12; ++i) many.push_back(make<ColorMatrixFilter>());
    // toPool takes a Ref directly. All twelve entries come back in the reverse of their insertion
    // order.
    for (const auto& f : many) ColorMatrixFilter::toPool(f);
    EXPECT_EQ(ColorMatrixFilter::poolSize(), 12);
    for (int i = 11; i >= 0; --i) EXPECT_EQ(ColorMatrixFilter::fromPool(), many[i]);

    // A bad matrix fails after the filter left the pool.
    a->release();
    const Matrix20 shortOne(19, 0.0);
    // The filter leaves the pool before its matrix is checked, so the ArgumentError still leaves
    // the pool empty.
    EXPECT_THROW(ColorMatrixFilter::fromPool(&shortOne), lang::ArgumentError);
    EXPECT_EQ(ColorMatrixFilter::poolSize(), 0);

    // A display object that drops its filter pools it.
    const Ref<Quad> quad = make<Quad>(10, 10);
    // Replacing b with nullptr puts b into the pool, and the next fromPool returns it.
    quad->setFilter(b);
    quad->setFilter(nullptr);
    EXPECT_EQ(ColorMatrixFilter::poolSize(), 1);
    EXPECT_EQ(ColorMatrixFilter::fromPool(), b);
}

TEST_F(ColorMatrixFilterTest, FiltersShareOneProgramAndUploadTheirMatrixForThePass) {
    const Ref<ColorMatrixFilter> first = make<ColorMatrixFilter>();
    // programsCreated counts the programs made on the recording device. The second filter reuses
    // the one registered under PROGRAM_NAME.
    const int programs = gpu.device().programsCreated;
    const Ref<ColorMatrixFilter> second = make<ColorMatrixFilter>();
    EXPECT_EQ(gpu.device().programsCreated, programs);
    ASSERT_NE(gpu.engine->getProgram(ColorMatrixFilter::PROGRAM_NAME), nullptr);

    // A new context has an empty registry: the filters register the program again.
    gpu.loseAndRestoreDevice();
    EXPECT_NE(gpu.engine->getProgram(ColorMatrixFilter::PROGRAM_NAME), nullptr);
    // On the new device the counter reads 1, so one program again serves both filters.
    EXPECT_EQ(gpu.device().programsCreated, 1);

    RenderSupport support;
    const Ref<Stage> stage = make<Stage>(400, 300);
    const Ref<Quad> quad = make<Quad>(20, 20, 0x808080);
    stage->addChild(quad);
    quad->setFilter(first);
    first->adjustBrightness(0.5);
    support.nextFrame();
    stage->render(support, 1.0);
    support.finishQuadBatch();

    const auto& draws = gpu.device().draws;
    // Two draws: the quad into the pass texture, then the filter's pass with the shared program.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].program, gpu.engine->getProgram(ColorMatrixFilter::PROGRAM_NAME)->handle());
    // The first 16 floats are the identity factors. Next come the offsets 127.5 / 255 = 0.5 for
    // red, green and blue and 0 for alpha, followed by four more constants the filter uploads.
    const std::array<float, 24> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5, 0.5, 0.5, 0,
                                            0, 0, 0, 0.0001f};
    EXPECT_EQ(draws[1].fragmentConstants, expected);
    // Stage and support are disposed here, while the fixture's engine still exists.
    stage->dispose();
    support.dispose();
}

}  // namespace
