/*
 * Keeps a 20-entry user colour matrix, composes adjustments onto it through concat, and derives
 * the 20 shader constants that activate uploads to fc0..fc4, with MIN_COLOR going to fc5. Each
 * change of the user matrix ends in updateShaderMatrix, so both stay in step until
 * setShaderColorMatrix overwrites the shader side. The GPU program is fetched, or registered, by
 * name in the engine's registry. Pooled filters sit in a static stack, and two static scratch
 * arrays are shared by all instances within a single call.
 */
#include "engine/filters/ColorMatrixFilter.h"

#include <string>

#include "engine/core/EngineContext.h"
#include "engine/utils/Color.h"
#include "engine/utils/FastMath.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/Program3D.h"
#include "lang/Error.h"

namespace engine::filters {

using lang::Ref;

// Four rows of five: 1 on each channel's own factor and 0 for every offset, so pixels pass
// unchanged.
const std::array<double, 20> ColorMatrixFilter::IDENTITY = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                                            0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
// Goes to fc5: the shader's max lifts alpha to at least 0.0001 before the colour is divided by it,
// so a fully transparent pixel never divides by zero.
const std::array<double, 4> ColorMatrixFilter::MIN_COLOR = {0, 0, 0, 0.0001};

// Scratch space shared by every filter: concat writes the product here and copies it out before
// returning.
std::array<double, 20> ColorMatrixFilter::sTmpMatrix1{};
std::vector<double> ColorMatrixFilter::sTmpMatrix2;
// Starts with 10 empty slots; sPoolTop counts the filled ones from the bottom, and toPool appends
// a slot when all are filled.
std::vector<Ref<ColorMatrixFilter>> ColorMatrixFilter::sPool(10);
std::int32_t ColorMatrixFilter::sPoolTop = 0;

namespace {

// The fragment program: undo the premultiplication (alpha kept above 0 by fc5), apply the
// matrix and the offsets, premultiply again.
constexpr const char* kVertexShader = "m44 op, va0, vc0 \nmov v0, va1      \n";
// m44 applies fc0..fc3, one row of four factors each, and add applies fc4, whose offsets are
// already scaled to 0..1.
constexpr const char* kFragmentShader =
    "tex ft0, v0,  fs0 <2d, clamp, linear, mipnone>  \n"
    "max ft0, ft0, fc5              \n"
    "div ft0.xyz, ft0.xyz, ft0.www  \n"
    "m44 ft0, ft0, fc0              \n"
    "add ft0, ft0, fc4              \n"
    "mul ft0.xyz, ft0.xyz, ft0.www  \n"
    "mov oc, ft0                    \n";

void checkLength(const std::vector<double>& matrix) {
    if (matrix.size() != 20) throw lang::ArgumentError("Invalid matrix length: must be 20");
}

}  // namespace

ColorMatrixFilter::ColorMatrixFilter(const std::vector<double>* matrix) : FragmentFilter(1, 1.0) {
    mUserMatrix.reserve(20);
    mShaderMatrix.reserve(20);
    // A base constructor cannot reach the override, so the programs are made here.
    if (core::EngineContext::current()->contextValid()) createPrograms();
    setMatrix(matrix);
}

ColorMatrixFilter::~ColorMatrixFilter() = default;

// --- adjustments ---

ColorMatrixFilter& ColorMatrixFilter::invert() {
    // Each colour channel becomes 255 minus itself (55 gives 200); alpha keeps its value.
    return concatValues(-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0);
}

ColorMatrixFilter& ColorMatrixFilter::adjustSaturation(double sat) {
    // Shifted so that 0 means unchanged: sat becomes 1 and invSat 0, leaving the identity; with
    // -1, invSat is 1, every colour row becomes the luma weights 0.299, 0.587, 0.114, and the
    // pixel turns grey.
    sat += 1;
    const double invSat = 1 - sat;
    const double invLumR = invSat * LUMA_R;
    const double invLumG = invSat * LUMA_G;
    const double invLumB = invSat * LUMA_B;
    return concatValues(invLumR + sat, invLumG, invLumB, 0, 0, invLumR, invLumG + sat, invLumB, 0, 0, invLumR,
                        invLumG, invLumB + sat, 0, 0, 0, 0, 0, 1, 0);
}

ColorMatrixFilter& ColorMatrixFilter::adjustContrast(double value) {
    const double s = value + 1;
    // The offset keeps mid-grey fixed: with value 0.5, s is 1.5 and o is -64, so 128 maps to 1.5 ×
    // 128 - 64 = 128, while 200 maps to 236.
    const double o = 128 * (1 - s);
    return concatValues(s, 0, 0, 0, o, 0, s, 0, 0, o, 0, 0, s, 0, o, 0, 0, 0, 1, 0);
}

ColorMatrixFilter& ColorMatrixFilter::adjustBrightness(double value) {
    // From the -1..1 range to offsets in 0..255 units: 0.2 adds 51 to each colour channel.
    value *= 255;
    return concatValues(1, 0, 0, 0, value, 0, 1, 0, 0, value, 0, 0, 1, 0, value, 0, 0, 0, 1, 0);
}

ColorMatrixFilter& ColorMatrixFilter::adjustHue(double value) {
    // A turn of value × π radians; at 0, cos 1 and sin 0 reduce each row to its identity row
    // (LUMA_R + 1 - LUMA_R on red's own factor, LUMA_G - LUMA_G elsewhere).
    value *= 3.141592653589793;
    const double cos = utils::FastMath::cos(value);
    const double sin = utils::FastMath::sin(value);
    return concatValues(
        ((LUMA_R + (cos * (1 - LUMA_R))) + (sin * -(LUMA_R))), ((LUMA_G + (cos * -(LUMA_G))) + (sin * -(LUMA_G))),
        ((LUMA_B + (cos * -(LUMA_B))) + (sin * (1 - LUMA_B))), 0, 0,
        ((LUMA_R + (cos * -(LUMA_R))) + (sin * 0.143)), ((LUMA_G + (cos * (1 - LUMA_G))) + (sin * 0.14)),
        ((LUMA_B + (cos * -(LUMA_B))) + (sin * -0.283)), 0, 0,
        ((LUMA_R + (cos * -(LUMA_R))) + (sin * -((1 - LUMA_R)))), ((LUMA_G + (cos * -(LUMA_G))) + (sin * LUMA_G)),
        ((LUMA_B + (cos * (1 - LUMA_B))) + (sin * LUMA_B)), 0, 0,
        0, 0, 0, 1, 0);
}

ColorMatrixFilter& ColorMatrixFilter::tint(std::uint32_t color, double amount) {
    const double r = utils::Color::getRed(color) / 255.0;
    const double g = utils::Color::getGreen(color) / 255.0;
    const double b = utils::Color::getBlue(color) / 255.0;
    // q is the share of the original colour that is kept; for 0xFF0000 at amount 1, q is 0, red
    // becomes 0.299 R + 0.587 G + 0.114 B, and green and blue become 0.
    const double q = 1 - amount;
    const double rA = amount * r;
    const double gA = amount * g;
    const double bA = amount * b;
    return concatValues(q + rA * LUMA_R, rA * LUMA_G, rA * LUMA_B, 0, 0, gA * LUMA_R, q + gA * LUMA_G, gA * LUMA_B,
                        0, 0, bA * LUMA_R, bA * LUMA_G, q + bA * LUMA_B, 0, 0, 0, 0, 0, 1, 0);
}

// --- the matrix ---

ColorMatrixFilter& ColorMatrixFilter::reset(const std::vector<double>* newMatrix) {
    setMatrix(newMatrix);
    return *this;
}

ColorMatrixFilter& ColorMatrixFilter::concat(const std::vector<double>* matrix) {
    if (!matrix) lang::throwNullReference();
    const std::vector<double>& g = *matrix;
    if (g.size() < 20) {
        throw lang::RangeError("Error #1125: The index " + std::to_string(g.size()) + " is out of range " +
                                   std::to_string(g.size()) + ".",
                               1125);
    }
    const std::vector<double>& u = mUserMatrix;
    std::size_t i = 0;
    // Row y of the result is row y of g applied after the user matrix: its factors mix the user
    // matrix's columns, and in the offset column (x == 4) g's own offset is added. A user offset
    // of 51 followed by factor 1.5 and offset -64 gives 1.5 × 51 - 64 = 12.5.
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t x = 0; x < 5; ++x) {
            sTmpMatrix1[i + x] = g[i] * u[x] + g[i + 1] * u[x + 5] + g[i + 2] * u[x + 10] + g[i + 3] * u[x + 15] +
                                 (x == 4 ? g[i + 4] : 0);
        }
        i += 5;
    }
    // Copied out only once all 20 products exist, because every product reads the whole user
    // matrix.
    for (std::size_t k = 0; k < 20; ++k) mUserMatrix[k] = sTmpMatrix1[k];
    updateShaderMatrix();
    return *this;
}

ColorMatrixFilter& ColorMatrixFilter::concatValues(double m0, double m1, double m2, double m3, double m4, double m5,
                                                   double m6, double m7, double m8, double m9, double m10,
                                                   double m11, double m12, double m13, double m14, double m15,
                                                   double m16, double m17, double m18, double m19) {
    sTmpMatrix2.clear();
    sTmpMatrix2.insert(sTmpMatrix2.end(),
                       {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19});
    return concat(&sTmpMatrix2);
}

void ColorMatrixFilter::copyMatrix(const std::vector<double>& from, std::vector<double>& to) {
    for (std::size_t i = 0; i < 20; ++i) {
        if (i < to.size()) {
            to[i] = from[i];
        } else {
            to.push_back(from[i]);
        }
    }
}

void ColorMatrixFilter::updateShaderMatrix() {
    const std::vector<double>& m = mUserMatrix;
    mShaderMatrix.clear();
    // Rows of four factors with the offsets skipped, then the offsets divided by 255 because the
    // shader works in 0..1: a red offset of 51 becomes 0.2.
    mShaderMatrix.insert(mShaderMatrix.end(), {m[0], m[1], m[2], m[3], m[5], m[6], m[7], m[8], m[10], m[11], m[12],
                                               m[13], m[15], m[16], m[17], m[18], m[4] / 255, m[9] / 255,
                                               m[14] / 255, m[19] / 255});
}

void ColorMatrixFilter::setShaderColorMatrix(double multR, double multG, double multB, double multA, double addR,
                                             double addG, double addB, double addA) {
    mShaderMatrix.clear();
    mShaderMatrix.insert(mShaderMatrix.end(), {multR, 0, 0, 0, 0, multG, 0, 0, 0, 0, multB, 0, 0, 0, 0, multA,
                                               addR, addG, addB, addA});
}

void ColorMatrixFilter::setMatrix(const std::vector<double>* value) {
    // Checked before anything changes, so a rejected array leaves both matrices as they were.
    if (value) checkLength(*value);
    if (!value) {
        mUserMatrix.assign(IDENTITY.begin(), IDENTITY.end());
    } else if (value != &mUserMatrix) {
        copyMatrix(*value, mUserMatrix);
    }
    updateShaderMatrix();
}

// --- GPU ---

void ColorMatrixFilter::createPrograms() {
    core::EngineContext* engine = core::EngineContext::current();
    if (!engine) lang::throwNullReference();
    // Only the first filter of an engine instance registers the program; later filters reuse the
    // one registered under PROGRAM_NAME.
    if (host::display3D::Program3D* program = engine->getProgram(PROGRAM_NAME)) {
        mShaderProgram = program;
    } else {
        mShaderProgram = engine->registerProgramFromSource(PROGRAM_NAME, kVertexShader, kFragmentShader);
    }
}

void ColorMatrixFilter::activate(std::int32_t, host::display3D::Context3D& context, textures::Texture&) {
    // The 20 values fill five registers of four, fc0..fc4; the pass index is not used.
    context.setProgramConstantsFromVector("fragment", 0, mShaderMatrix, -1);
    context.setProgramConstantsFromVector("fragment", 5, MIN_COLOR, -1);
    context.setProgram(mShaderProgram);
}

// --- pool ---

void ColorMatrixFilter::release() { toPool(Ref<ColorMatrixFilter>(this)); }

Ref<ColorMatrixFilter> ColorMatrixFilter::fromPool(const std::vector<double>* matrix) {
    // An empty pool creates a fresh filter; otherwise the most recently pooled one is reused.
    if (sPoolTop == 0) return lang::make<ColorMatrixFilter>(matrix);
    --sPoolTop;
    // The entry keeps its reference, as the pool array did.
    const Ref<ColorMatrixFilter> filter = sPool[static_cast<std::size_t>(sPoolTop)];
    filter->reset(matrix);
    return filter;
}

void ColorMatrixFilter::toPool(const Ref<ColorMatrixFilter>& filter) {
    if (static_cast<std::size_t>(sPoolTop) == sPool.size()) sPool.emplace_back();
    sPool[static_cast<std::size_t>(sPoolTop)] = filter;
    ++sPoolTop;
}

void ColorMatrixFilter::resetPool() {
    sPool.clear();
    sPool.resize(10);
    sPoolTop = 0;
}

}  // namespace engine::filters
