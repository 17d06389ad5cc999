#pragma once
// The runtime's 4x4 transformation matrix, as the GPU constants take it. A plain value class (see
// Point.h).
//
// `rawData` holds the 16 entries column by column: entry (row r, column c) is rawData[c * 4 + r],
// so the translation sits at 12, 13 and 14, and a column vector v maps to M * v.

#include <array>
#include <cstdint>
#include <span>

namespace host::geom {

class Matrix3D {
public:
    std::array<double, 16> rawData{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix3D() noexcept = default;

    // Copies 16 values starting at `index` of `vector` (transposed on request). Fewer than 16
    // values from `index` on is the runtime's RangeError ("Error #2006", id 2006), nothing copied.
    void copyRawDataFrom(std::span<const double> vector, std::uint32_t index = 0, bool transpose = false);
};

}  // namespace host::geom
