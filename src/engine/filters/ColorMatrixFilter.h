#pragma once
// A filter that transforms the colour of every pixel with a 4 x 5 colour matrix: with straight
// (not premultiplied) channels in 0..255,
//     R' = m0 R + m1 G + m2 B + m3 A + m4,  G' = m5 R + ... + m9,  B' = ..., A' = ... + m19,
// the offsets m4, m9, m14, m19 in the same 0..255 units. The adjustments (invert, saturation,
// contrast, brightness, hue, tint) are applied after the current matrix; `matrix` sets it whole.
//
// The GPU receives the "shader matrix": the 4 x 4 factors row by row (fc0..fc3) and the offsets
// divided by 255 (fc4); it is rebuilt only when the matrix changes. setShaderColorMatrix writes
// per-channel multipliers and offsets (in 0..1) straight into it for simple colour transforms;
// the user matrix stays as it was, and the next change of the matrix replaces those values.
//
// All filters of an engine instance share the program "CMF" of its registry. Filters are
// pooled without limit: release puts the filter into the pool with its GPU resources, and
// fromPool hands the most recently pooled one out again with a fresh matrix.
//
// A matrix whose length is not 20 is an ArgumentError "Invalid matrix length: must be 20" and
// changes nothing; concat checks nothing beyond the runtime's index error.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/filters/FragmentFilter.h"

namespace engine::filters {

class ColorMatrixFilter : public FragmentFilter {
public:
    static constexpr const char* PROGRAM_NAME = "CMF";
    static constexpr double LUMA_R = 0.299;
    static constexpr double LUMA_G = 0.587;
    static constexpr double LUMA_B = 0.114;
    static const std::array<double, 20> IDENTITY;
    static const std::array<double, 4> MIN_COLOR;

    // Null: the identity. Needs a current engine instance.
    explicit ColorMatrixFilter(const std::vector<double>* matrix = nullptr);
    ~ColorMatrixFilter() override;

    // Into the pool; nothing is disposed.
    void release() override;

    // Each applies its matrix after the current one and returns the filter.
    ColorMatrixFilter& invert();
    // -1 grey .. 0 unchanged .. more saturated.
    ColorMatrixFilter& adjustSaturation(double sat);
    // -1 no contrast .. 0 unchanged.
    ColorMatrixFilter& adjustContrast(double value);
    // -1 black .. 0 unchanged .. 1 white.
    ColorMatrixFilter& adjustBrightness(double value);
    // -1 .. 1: half a turn either way (FastMath's sine and cosine).
    ColorMatrixFilter& adjustHue(double value);
    // Towards the luminance-weighted colour 0xRRGGBB by amount.
    ColorMatrixFilter& tint(std::uint32_t color, double amount = 1.0);
    // As the matrix setter.
    ColorMatrixFilter& reset(const std::vector<double>* newMatrix = nullptr);
    // The user matrix becomes `matrix` applied after it (null: null-reference error; shorter
    // than 20: the runtime's index error; both before anything changes).
    ColorMatrixFilter& concat(const std::vector<double>* matrix);
    ColorMatrixFilter& concat(const std::vector<double>& matrix) { return concat(&matrix); }
    ColorMatrixFilter& concatValues(double m0, double m1, double m2, double m3, double m4, double m5, double m6,
                                    double m7, double m8, double m9, double m10, double m11, double m12, double m13,
                                    double m14, double m15, double m16, double m17, double m18, double m19);
    // Entries 0..19 of one array into the other (the target grows one entry at a time).
    void copyMatrix(const std::vector<double>& from, std::vector<double>& to);
    void updateShaderMatrix();
    void setShaderColorMatrix(double multR, double multG, double multB, double multA, double addR, double addG,
                              double addB, double addA);

    // The user matrix itself, not a copy.
    std::vector<double>& matrix() noexcept { return mUserMatrix; }
    // Null: the identity. Copied entry by entry (the caller keeps its array).
    void setMatrix(const std::vector<double>* value);
    void setMatrix(const std::vector<double>& value) { setMatrix(&value); }
    // The constants of fc0..fc4 as they go to the GPU.
    const std::vector<double>& shaderMatrix() const noexcept { return mShaderMatrix; }

    static lang::Ref<ColorMatrixFilter> fromPool(const std::vector<double>* matrix = nullptr);
    static void toPool(const lang::Ref<ColorMatrixFilter>& filter);
    // For tests: the number of pooled filters, and an empty pool of 10 entries again.
    static std::int32_t poolSize() noexcept { return sPoolTop; }
    static void resetPool();

protected:
    void createPrograms() override;
    void activate(std::int32_t pass, host::display3D::Context3D& context, textures::Texture& texture) override;

private:
    lang::Ref<host::display3D::Program3D> mShaderProgram;
    std::vector<double> mUserMatrix;
    std::vector<double> mShaderMatrix;

    static std::array<double, 20> sTmpMatrix1;
    static std::vector<double> sTmpMatrix2;
    static std::vector<lang::Ref<ColorMatrixFilter>> sPool;
    static std::int32_t sPoolTop;
};

}  // namespace engine::filters
