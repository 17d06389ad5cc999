/*
 * Fills the matrix from 16 doubles of a span, either in order or transposed, after a bounds check.
 */
#include "host/geom/Matrix3D.h"

#include "lang/Error.h"

namespace host::geom {

namespace {
constexpr int kIndexOutOfBoundsId = 2006;
const char* const kIndexOutOfBounds = "Error #2006: The supplied index is out of bounds.";
}  // namespace

void Matrix3D::copyRawDataFrom(std::span<const double> vector, std::uint32_t index, bool transpose) {
    // Comparing index with the size first keeps size - index from wrapping; 20 values read from
    // index 5 leave 15, so the call throws.
    if (index > vector.size() || vector.size() - index < 16)
        throw lang::RangeError(kIndexOutOfBounds, kIndexOutOfBoundsId);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            rawData[c * 4 + r] = transpose ? vector[index + r * 4 + c] : vector[index + c * 4 + r];
}

}  // namespace host::geom
