#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/geom/Matrix.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Vector3D.h"
#include "lang/Error.h"

using host::geom::Matrix;
using host::geom::Matrix3D;
using host::geom::Point;
using host::geom::Vector3D;

namespace {

Matrix3D from2D(const Matrix& m) {
    Matrix3D r;
    const std::array<double, 16> raw{m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1};
    r.copyRawDataFrom(raw);
    return r;
}

TEST(Matrix3D, ColumnMajorRawDataMapsLikeThe2DMatrix) {
    const Matrix m(2, 1, -1, 3, 10, 20);
    const Matrix3D m3 = from2D(m);
    const Vector3D v = m3.transformVector(Vector3D(3, 4, 0, 123));  // the input w is not used
    const Point p = m.transformPoint(Point(3, 4));
    EXPECT_EQ(v.x, p.x);
    EXPECT_EQ(v.y, p.y);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(v.w, 1);
    EXPECT_TRUE(m3.position().equals(Vector3D(10, 20, 0), true));
}

TEST(Matrix3D, AppendAppliesAfterAndPrependBefore) {
    Matrix3D appended;
    appended.appendScale(2, 3, 4);
    appended.appendTranslation(10, 20, 30);  // translation after the scale
    Vector3D v = appended.transformVector(Vector3D(1, 1, 1));
    EXPECT_TRUE(v.equals(Vector3D(12, 23, 34)));

    Matrix3D prepended;
    prepended.appendScale(2, 3, 4);
    prepended.prependTranslation(10, 20, 30);  // translation before the scale
    v = prepended.transformVector(Vector3D(1, 1, 1));
    EXPECT_TRUE(v.equals(Vector3D(22, 63, 124)));

    Matrix3D scaleThenMove;
    scaleThenMove.appendScale(2, 2, 2);
    Matrix3D move;
    move.appendTranslation(1, 0, 0);
    Matrix3D a = scaleThenMove;
    a.append(move);
    EXPECT_TRUE(a.transformVector(Vector3D(1, 0, 0)).equals(Vector3D(3, 0, 0)));
    Matrix3D b = scaleThenMove;
    b.prepend(move);
    EXPECT_TRUE(b.transformVector(Vector3D(1, 0, 0)).equals(Vector3D(4, 0, 0)));

    // The same matrix on both sides squares it.
    Matrix3D twice = move;
    twice.append(twice);
    EXPECT_TRUE(twice.position().equals(Vector3D(2, 0, 0)));
    Matrix3D scaled;
    scaled.prependScale(3, 1, 1);
    EXPECT_TRUE(scaled.transformVector(Vector3D(1, 1, 1)).equals(Vector3D(3, 1, 1)));
}

TEST(Matrix3D, InvertGivesTheInverseOrReportsASingularMatrix) {
    Matrix3D m;
    const std::array<double, 16> raw{2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 4, 0, 5, -3, 2, 1};
    m.copyRawDataFrom(raw);
    EXPECT_EQ(m.determinant(), 8);
    Matrix3D inv = m;
    ASSERT_TRUE(inv.invert());
    Matrix3D product = m;
    product.append(inv);
    const Matrix3D identity;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.rawData[i], identity.rawData[i], 1e-15) << i;

    Matrix3D singular;
    singular.appendScale(1, 0, 1);
    singular.appendTranslation(7, 8, 9);
    const Matrix3D before = singular;
    EXPECT_FALSE(singular.invert());
    EXPECT_EQ(singular.rawData, before.rawData);
}

TEST(Matrix3D, RawDataCopiesWithIndexAndTranspose) {
    std::vector<double> source(20);
    for (int i = 0; i < 20; ++i) source[i] = i;
    Matrix3D m;
    m.copyRawDataFrom(source, 4);
    EXPECT_EQ(m.rawData[0], 4);
    EXPECT_EQ(m.rawData[1], 5);
    EXPECT_EQ(m.rawData[15], 19);
    m.copyRawDataFrom(source, 0, true);
    EXPECT_EQ(m.rawData[1], 4);  // row 1 of column 0 comes from entry (column 1, row 0)
    EXPECT_EQ(m.rawData[4], 1);

    std::vector<double> out(2, -1.0);
    m.copyRawDataTo(out, 2, true);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out[0], -1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[2 + i], source[i]) << i;  // transposed back

    const Matrix3D kept = m;
    try {
        m.copyRawDataFrom(source, 5);
        FAIL() << "no error";
    } catch (const lang::RangeError& e) {
        EXPECT_EQ(e.errorID(), 2006);
    }
    EXPECT_EQ(m.rawData, kept.rawData);
    EXPECT_THROW(m.copyRawDataFrom(source, 100), lang::RangeError);
}

TEST(Vector3D, BasicOperations) {
    Vector3D v(3, 4, 12, 7);
    EXPECT_EQ(v.length(), 13);
    EXPECT_EQ(v.lengthSquared(), 169);
    EXPECT_EQ(v.toString(), "Vector3D(3, 4, 12)");
    const Vector3D sum = v.add(Vector3D(1, 1, 1, 1));
    EXPECT_TRUE(sum.equals(Vector3D(4, 5, 13, 0), true));
    EXPECT_EQ(v.dotProduct(Vector3D(1, 0, 1)), 15);
    const Vector3D cross = Vector3D(1, 0, 0).crossProduct(Vector3D(0, 1, 0));
    EXPECT_TRUE(cross.equals(Vector3D(0, 0, 1, 1), true));
    EXPECT_EQ(v.normalize(), 13);
    EXPECT_DOUBLE_EQ(v.length(), 1);
    Vector3D h(2, 4, 6, 2);
    h.project();
    EXPECT_TRUE(h.equals(Vector3D(1, 2, 3)));
}

}  // namespace
