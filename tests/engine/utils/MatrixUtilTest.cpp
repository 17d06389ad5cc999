#include <gtest/gtest.h>

#include "support/GeomExpect.h"

#include <cmath>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/MatrixUtil.h"
#include "host/geom/Matrix.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Point.h"

namespace {

using engine::utils::MatrixUtil;
using host::geom::Matrix;
using host::geom::Matrix3D;
using host::geom::Point;

using km2test::expectMatrix;

Point map(const Matrix& m, double x, double y) {
    Point p;
    MatrixUtil::transformCoords(m, x, y, p);
    return p;
}

TEST(MatrixUtil, TransformCoordsMapsThroughAllSixEntries) {
    Point p(99, 99);
    Point& r = MatrixUtil::transformCoords(Matrix(2, 0, 0, 3, 10, 20), 1, 1, p);
    EXPECT_EQ(&r, &p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 23);

    // b and c cross the axes: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
    const Point q = map(Matrix(1, 2, 3, 4, 5, 6), 7, 8);
    EXPECT_EQ(q.x, 5 + 7 + 24);
    EXPECT_EQ(q.y, 6 + 14 + 32);
}

TEST(MatrixUtil, ConvertTo3DWritesTheSixEntriesAndKeepsTheRest) {
    Matrix3D m3;
    m3.rawData.fill(7);  // the whole result is overwritten
    Matrix3D& r = MatrixUtil::convertTo3D(Matrix(2, 0, 0, 3, 10, 20), m3);
    EXPECT_EQ(&r, &m3);
    const std::array<double, 16> expected{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
    EXPECT_EQ(m3.rawData, expected);

    // A second conversion into another result shares nothing stale with the first.
    Matrix3D other;
    MatrixUtil::convertTo3D(Matrix(1, 2, 3, 4, 5, 6), other);
    const std::array<double, 16> expected2{1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    EXPECT_EQ(other.rawData, expected2);
    EXPECT_EQ(m3.rawData, expected);
}

TEST(MatrixUtil, PrependMatrixAppliesPrepFirst) {
    Matrix base(1, 0, 0, 1, 10, 0);
    MatrixUtil::prependMatrix(base, Matrix(2, 0, 0, 2, 0, 0));
    expectMatrix(base, 2, 0, 0, 2, 10, 0);
    const Point p = map(base, 1, 1);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 2);

    // General case: the same as the runtime's concat with the operands swapped.
    const Matrix prep(1, 2, 3, 4, 5, 6);
    Matrix general(-2, 1, 0.5, 3, 7, -9);
    Matrix expected = prep;
    expected.concat(general);
    MatrixUtil::prependMatrix(general, prep);
    expectMatrix(general, expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty);

    // prep may be the base itself: the matrix applied twice.
    Matrix twice(1, 2, 3, 4, 5, 6);
    Matrix squared = twice;
    squared.concat(twice);
    MatrixUtil::prependMatrix(twice, twice);
    expectMatrix(twice, squared.a, squared.b, squared.c, squared.d, squared.tx, squared.ty);
}

TEST(MatrixUtil, PrependTranslationAndScaleActBeforeTheMatrix) {
    Matrix scaled(2, 0, 0, 2, 0, 0);
    MatrixUtil::prependTranslation(scaled, 5, 5);
    expectMatrix(scaled, 2, 0, 0, 2, 10, 10);

    // For any matrix M, M after the step maps p as M(step(p)).
    const Matrix m(1, 2, 3, 4, 5, 6);
    Matrix translated = m;
    MatrixUtil::prependTranslation(translated, 1, -2);
    Point got = map(translated, 3, 4), want = map(m, 3 + 1, 4 - 2);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);

    Matrix scaledM = m;
    MatrixUtil::prependScale(scaledM, 2, -3);
    expectMatrix(scaledM, 2, 4, -9, -12, 5, 6);
    got = map(scaledM, 3, 4);
    want = map(m, 3 * 2, 4 * -3);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
}

TEST(MatrixUtil, RotationUsesTheFastSineAndCosine) {
    Matrix m(1, 0, 0, 1, 10, 20);
    MatrixUtil::prependRotation(m, 1.5707963267948966);
    expectMatrix(m, -8.117935528960226e-09, 0.9999999895868144, -0.9999999895868144, -8.117935528960226e-09, 10, 20);

    // Prepending the rotation maps p as M(R(p)) with R the rotation of the identity.
    const Matrix base(1, 2, 3, 4, 5, 6);
    Matrix rotation;
    MatrixUtil::prependRotation(rotation, 0.7);
    Matrix rotated = base;
    MatrixUtil::prependRotation(rotated, 0.7);
    Matrix viaPrepend = base;
    MatrixUtil::prependMatrix(viaPrepend, rotation);
    expectMatrix(rotated, viaPrepend.a, viaPrepend.b, viaPrepend.c, viaPrepend.d, viaPrepend.tx, viaPrepend.ty);
}

TEST(MatrixUtil, SkewOfZeroIsNotQuiteTheIdentity) {
    Matrix m;
    MatrixUtil::skew(m, 0, 0);
    expectMatrix(m, 0.9999999895868145, 0, 0, 0.9999999895868145, 0, 0);
}

TEST(MatrixUtil, SkewActsAfterAndPrependSkewBefore) {
    // S: the skew of the identity.
    Matrix s;
    MatrixUtil::skew(s, 0.5, -0.25);
    Matrix p;
    MatrixUtil::prependSkew(p, 0.5, -0.25);
    expectMatrix(p, s.a, s.b, s.c, s.d, s.tx, s.ty);

    const Matrix base(1, 2, 3, 4, 5, 6);

    // skew: base first, then S; the translation is skewed too.
    Matrix after = base;
    MatrixUtil::skew(after, 0.5, -0.25);
    Matrix expected = base;
    expected.concat(s);
    expectMatrix(after, expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty);
    EXPECT_NE(after.tx, base.tx);

    // prependSkew: S first, then base; the translation stays.
    Matrix before = base;
    MatrixUtil::prependSkew(before, 0.5, -0.25);
    Matrix viaPrepend = base;
    MatrixUtil::prependMatrix(viaPrepend, s);
    expectMatrix(before, viaPrepend.a, viaPrepend.b, viaPrepend.c, viaPrepend.d, 5, 6);
}

TEST(MatrixUtil, EqualSkewAnglesAreARotation) {
    for (double angle : {-2.5, -0.3, 0.0, 1.0, 3.0}) {
        Matrix skewed(1, 2, 3, 4, 5, 6), rotated(1, 2, 3, 4, 5, 6);
        MatrixUtil::prependSkew(skewed, angle, angle);
        MatrixUtil::prependRotation(rotated, angle);
        expectMatrix(skewed, rotated.a, rotated.b, rotated.c, rotated.d, rotated.tx, rotated.ty);
    }
}

TEST(MatrixUtil, CannotBeInstantiated) {
    EXPECT_THROW(MatrixUtil(), engine::errors::AbstractClassError);
}

}  // namespace
