#include "host/geom/Matrix3D.h"

#include <cmath>
#include <utility>

#include "lang/Error.h"

namespace host::geom {

namespace {
constexpr int kIndexOutOfBoundsId = 2006;
const char* const kIndexOutOfBounds = "Error #2006: The supplied index is out of bounds.";
}  // namespace

Matrix3D::Matrix3D(std::span<const double> v) { copyRawDataFrom(v); }

void Matrix3D::identity() noexcept { rawData = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void Matrix3D::copyRawDataFrom(std::span<const double> vector, std::uint32_t index, bool transpose) {
    if (index > vector.size() || vector.size() - index < 16)
        throw lang::RangeError(kIndexOutOfBounds, kIndexOutOfBoundsId);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            rawData[c * 4 + r] = transpose ? vector[index + r * 4 + c] : vector[index + c * 4 + r];
}

void Matrix3D::copyRawDataTo(std::vector<double>& vector, std::uint32_t index, bool transpose) const {
    const std::size_t end = std::size_t(index) + 16;
    if (vector.size() < end) vector.resize(end, 0.0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            vector[index + c * 4 + r] = transpose ? rawData[r * 4 + c] : rawData[c * 4 + r];
}

std::array<double, 16> Matrix3D::multiply(const std::array<double, 16>& l, const std::array<double, 16>& r) noexcept {
    std::array<double, 16> out;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            out[c * 4 + row] = l[0 * 4 + row] * r[c * 4 + 0] + l[1 * 4 + row] * r[c * 4 + 1] +
                               l[2 * 4 + row] * r[c * 4 + 2] + l[3 * 4 + row] * r[c * 4 + 3];
    return out;
}

void Matrix3D::append(const Matrix3D& lhs) noexcept { rawData = multiply(lhs.rawData, rawData); }

void Matrix3D::prepend(const Matrix3D& rhs) noexcept { rawData = multiply(rawData, rhs.rawData); }

void Matrix3D::appendTranslation(double x, double y, double z) noexcept {
    // T * M: each row 0..2 gains the bottom row times the offset.
    for (int c = 0; c < 4; ++c) {
        const double bottom = rawData[c * 4 + 3];
        rawData[c * 4 + 0] += x * bottom;
        rawData[c * 4 + 1] += y * bottom;
        rawData[c * 4 + 2] += z * bottom;
    }
}

void Matrix3D::appendScale(double xScale, double yScale, double zScale) noexcept {
    for (int c = 0; c < 4; ++c) {
        rawData[c * 4 + 0] *= xScale;
        rawData[c * 4 + 1] *= yScale;
        rawData[c * 4 + 2] *= zScale;
    }
}

void Matrix3D::prependTranslation(double x, double y, double z) noexcept {
    // M * T: the last column gains the first three columns weighted by the offset.
    for (int r = 0; r < 4; ++r)
        rawData[12 + r] += rawData[0 + r] * x + rawData[4 + r] * y + rawData[8 + r] * z;
}

void Matrix3D::prependScale(double xScale, double yScale, double zScale) noexcept {
    for (int r = 0; r < 4; ++r) {
        rawData[0 + r] *= xScale;
        rawData[4 + r] *= yScale;
        rawData[8 + r] *= zScale;
    }
}

void Matrix3D::transpose() noexcept {
    for (int c = 0; c < 4; ++c)
        for (int r = c + 1; r < 4; ++r) std::swap(rawData[c * 4 + r], rawData[r * 4 + c]);
}

namespace {
// The cofactor matrix (already transposed: the adjugate) of a column-major 4x4 matrix.
std::array<double, 16> adjugate(const std::array<double, 16>& m) {
    std::array<double, 16> inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    return inv;
}
}  // namespace

double Matrix3D::determinant() const noexcept {
    const auto inv = adjugate(rawData);
    const auto& m = rawData;
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

bool Matrix3D::invert() noexcept {
    const auto inv = adjugate(rawData);
    const auto& m = rawData;
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double f = 1.0 / det;
    for (int i = 0; i < 16; ++i) rawData[i] = inv[i] * f;
    return true;
}

Vector3D Matrix3D::transformVector(const Vector3D& v) const noexcept {
    const auto& m = rawData;
    return Vector3D(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14], m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]);
}

}  // namespace host::geom
