/*
 * Checks that copyRawDataFrom fills the sixteen rawData entries from a source vector, starting at
 * an index and optionally transposed, and that it rejects a source too short without touching the
 * matrix.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/geom/Matrix3D.h"
#include "lang/Error.h"

using host::geom::Matrix3D;

namespace {

TEST(Matrix3D, RawDataCopiesWithIndexAndTranspose) {
    std::vector<double> source(20);
    for (int i = 0; i < 20; ++i) source[i] = i;
    Matrix3D m;
    m.copyRawDataFrom(source, 4);
    EXPECT_EQ(m.rawData[0], 4);
    EXPECT_EQ(m.rawData[1], 5);
    EXPECT_EQ(m.rawData[15], 19);
    // Transposed, rawData[c*4+r] takes source[index + r*4 + c], so rawData[4] (c=1, r=0) reads
    // source[1].
    m.copyRawDataFrom(source, 0, true);
    EXPECT_EQ(m.rawData[1], 4);  // row 1 of column 0 comes from entry (column 1, row 0)
    EXPECT_EQ(m.rawData[4], 1);

    const Matrix3D kept = m;
    try {
        // Index 5 would need source[20] for the last entry, one past the end of 20 values, so this
        // throws.
        m.copyRawDataFrom(source, 5);
        FAIL() << "no error";
    } catch (const lang::RangeError& e) {
        EXPECT_EQ(e.errorID(), 2006);
    }
    EXPECT_EQ(m.rawData, kept.rawData);
    EXPECT_THROW(m.copyRawDataFrom(source, 100), lang::RangeError);
}

}  // namespace
