/*
 * Checks the 2D affine Matrix: it starts as the identity, concat means this matrix first and then
 * the argument, and invert handles singular inputs in two ways. Scale, translate and rotate each
 * apply after the current transformation.
 */
#include <gtest/gtest.h>

#include "support/GeomExpect.h"

#include <cmath>
#include <limits>

#include "host/geom/Matrix.h"

using host::geom::Matrix;
using host::geom::Point;

namespace {

using km2test::expectMatrix;

TEST(Matrix, StartsAsIdentity) {
    Matrix m;
    expectMatrix(m, 1, 0, 0, 1, 0, 0);
    m.setTo(0.5, -2, 1e-7, 3, 10.25, -0.1);
    expectMatrix(m, 0.5, -2, 1e-7, 3, 10.25, -0.1);
    m.identity();
    expectMatrix(m, 1, 0, 0, 1, 0, 0);
}

TEST(Matrix, ConcatAppliesTheArgumentAfterThisMatrix) {
    // Translate first, then scale: the translation is scaled too.
    Matrix m(1, 0, 0, 1, 10, 0);
    // Translation 10 then scale 2: the translation becomes 10*2 = 20, so (1, 1) maps to (1*2 + 20,
    // 1*2) = (22, 2).
    m.concat(Matrix(2, 0, 0, 2, 0, 0));
    expectMatrix(m, 2, 0, 0, 2, 20, 0);
    Point p = m.transformPoint(Point(1, 1));
    EXPECT_EQ(p.x, 22);
    EXPECT_EQ(p.y, 2);

    // The other order keeps the translation as it is.
    Matrix n(2, 0, 0, 2, 0, 0);
    n.concat(Matrix(1, 0, 0, 1, 10, 0));
    expectMatrix(n, 2, 0, 0, 2, 10, 0);
}

TEST(Matrix, ConcatEqualsMappingThroughBothMatrices) {
    // Integer entries keep every product exact, so the composition must agree bit for bit.
    const Matrix table[] = {
        {1, 2, 3, 4, 5, 6}, {0, 1, -1, 0, 7, -3}, {2, 0, 0, -3, 1, 1}, {1, 1, 0, 1, -4, 9}, {-1, 5, 2, 2, 0, 0},
    };
    const Point points[] = {{0, 0}, {1, 0}, {0, 1}, {3, -7}};
    for (const Matrix& first : table) {
        for (const Matrix& second : table) {
            // Pointer differences give the table indices of the failing pair.
            SCOPED_TRACE(testing::Message() << "first " << &first - table << ", second " << &second - table);
            Matrix both = first;
            both.concat(second);
            for (const Point& p : points) {
                const Point direct = both.transformPoint(p);
                const Point stepwise = second.transformPoint(first.transformPoint(p));
                EXPECT_EQ(direct.x, stepwise.x);
                EXPECT_EQ(direct.y, stepwise.y);
            }
        }
    }
}

TEST(Matrix, ConcatWithItselfSquares) {
    Matrix m(1, 2, 3, 4, 5, 6);
    // The argument is the matrix itself, so all old entries must be read before any is written: tx
    // = 5*1 + 6*3 + 5 = 28 and ty = 5*2 + 6*4 + 6 = 40.
    m.concat(m);
    expectMatrix(m, 7, 10, 15, 22, 28, 40);
}

TEST(Matrix, InvertUndoesTheTransformation) {
    Matrix m(2, 1, 1, 1, 3, 4);  // determinant 1
    Matrix inv = m;
    inv.invert();
    // The inverse entries are (d, -b, -c, a) over the determinant; tx = -(3*1 + 4*-1) = 1 and ty =
    // -(3*-1 + 4*2) = -5.
    expectMatrix(inv, 1, -1, -1, 2, 1, -5);
    const Point p(5, -2);
    const Point back = inv.transformPoint(m.transformPoint(p));
    EXPECT_EQ(back.x, 5);
    EXPECT_EQ(back.y, -2);

    Matrix product = m;
    product.concat(inv);
    expectMatrix(product, 1, 0, 0, 1, 0, 0);

    Matrix scaled(4, 0, 0, 0.5, 8, -2);
    scaled.invert();
    expectMatrix(scaled, 0.25, 0, 0, 2, -2, 4);
}

TEST(Matrix, InvertOfSingularMatrices) {
    // Diagonal: inverted entry by entry, a zero scale becomes infinite.
    Matrix diagonal(0, 0, 0, 2, 3, 4);
    diagonal.invert();
    // 1/0 gives infinity, tx becomes -3 times infinity, and ty = -4 * 0.5 = -2.
    EXPECT_EQ(diagonal.a, std::numeric_limits<double>::infinity());
    EXPECT_EQ(diagonal.d, 0.5);
    EXPECT_EQ(diagonal.tx, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(diagonal.ty, -2);

    // Any other matrix with a zero determinant becomes the identity.
    Matrix skewed(1, 2, 2, 4, 5, 6);
    skewed.invert();
    expectMatrix(skewed, 1, 0, 0, 1, 0, 0);
}

TEST(Matrix, StepsApplyAfterTheExistingTransformation) {
    Matrix m;
    m.scale(2, 3);
    m.translate(10, 20);
    Point p = m.transformPoint(Point(1, 1));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 23);

    m.scale(0.5, 2);  // scales the translation as well
    // a = 2*0.5, d = 3*2, tx = 10*0.5, ty = 20*2.
    expectMatrix(m, 1, 0, 0, 6, 5, 40);

    m.identity();
    m.translate(1, 0);
    m.rotate(M_PI / 2);  // exact cosine: not quite 0
    p = m.transformPoint(Point(0, 0));
    // (0, 0) moves to (1, 0), then the quarter turn sends it to (cos(pi/2), 1), so x is compared
    // with the same std::cos value.
    EXPECT_EQ(p.x, std::cos(M_PI / 2));
    EXPECT_EQ(p.y, 1);
}

}  // namespace
