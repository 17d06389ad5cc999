#pragma once
// Exact comparison of a matrix's six entries, shared by the geometry, matrix-utility and
// display-object tests (the engine relies on bit-exact results, so no tolerance).

#include <gtest/gtest.h>

#include "host/geom/Matrix.h"

namespace km2test {

inline void expectMatrix(const host::geom::Matrix& m, double a, double b, double c, double d, double tx, double ty) {
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

}  // namespace km2test
