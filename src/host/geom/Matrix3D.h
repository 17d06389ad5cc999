#pragma once
// The runtime's 4x4 transformation matrix. A plain value class (see Point.h).
//
// `rawData` holds the 16 entries column by column: entry (row r, column c) is rawData[c * 4 + r],
// so the translation sits at 12, 13 and 14, and a column vector v maps to M * v. append (lhs)
// makes this = lhs * this (lhs is applied after this matrix); prepend (rhs) makes this = this * rhs
// (rhs is applied first).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/geom/Vector3D.h"

namespace host::geom {

class Matrix3D {
public:
    std::array<double, 16> rawData{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix3D() noexcept = default;
    // From 16 values in column order; fewer than 16 is a RangeError.
    explicit Matrix3D(std::span<const double> v);

    void identity() noexcept;
    void copyFrom(const Matrix3D& source) noexcept { rawData = source.rawData; }
    Matrix3D clone() const noexcept { return *this; }

    // Copies 16 values starting at `index` of `vector` (transposed on request). Fewer than 16
    // values from `index` on is the runtime's RangeError ("Error #2006", id 2006), nothing copied.
    void copyRawDataFrom(std::span<const double> vector, std::uint32_t index = 0, bool transpose = false);
    // Writes the 16 values into `vector` from `index` on (transposed on request); the vector grows
    // when it is too short.
    void copyRawDataTo(std::vector<double>& vector, std::uint32_t index = 0, bool transpose = false) const;

    // this = lhs * this. lhs may be this matrix itself.
    void append(const Matrix3D& lhs) noexcept;
    // this = this * rhs. rhs may be this matrix itself.
    void prepend(const Matrix3D& rhs) noexcept;
    void appendTranslation(double x, double y, double z) noexcept;
    void appendScale(double xScale, double yScale, double zScale) noexcept;
    void prependTranslation(double x, double y, double z) noexcept;
    void prependScale(double xScale, double yScale, double zScale) noexcept;
    void transpose() noexcept;

    double determinant() const noexcept;
    // Inverts in place and returns true; a matrix whose determinant is 0 (or not finite) is left
    // unchanged and the result is false.
    bool invert() noexcept;

    // M * (x, y, z, 1): the input's w is not used.
    Vector3D transformVector(const Vector3D& v) const noexcept;

    // The translation (entries 12, 13, 14); w of the result is 0.
    Vector3D position() const noexcept { return Vector3D(rawData[12], rawData[13], rawData[14], 0.0); }
    void setPosition(const Vector3D& p) noexcept {
        rawData[12] = p.x;
        rawData[13] = p.y;
        rawData[14] = p.z;
    }

private:
    static std::array<double, 16> multiply(const std::array<double, 16>& l, const std::array<double, 16>& r) noexcept;
};

}  // namespace host::geom
