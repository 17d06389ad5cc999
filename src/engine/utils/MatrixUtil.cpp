/*
 * Implements the in-place matrix helpers. Each one reads the fields it needs and writes them back
 * through setTo or plain assignment, so no temporary Matrix is created. The prepend functions
 * multiply the new transform in on the point side, so it acts before the existing one; skew
 * instead acts after it. convertTo3D goes through the shared sRawData buffer.
 */
#include "engine/utils/MatrixUtil.h"

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/FastMath.h"

namespace engine::utils {

using host::geom::Matrix;
using host::geom::Matrix3D;
using host::geom::Point;

std::array<double, 16> MatrixUtil::sRawData = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

MatrixUtil::MatrixUtil() { throw errors::AbstractClassError(); }

Matrix3D& MatrixUtil::convertTo3D(const Matrix& matrix, Matrix3D& resultMatrix) {
    sRawData[0] = matrix.a;
    sRawData[1] = matrix.b;
    sRawData[4] = matrix.c;
    sRawData[5] = matrix.d;
    sRawData[12] = matrix.tx;
    sRawData[13] = matrix.ty;
    // Every call rewrites all six affine slots, so no value from an earlier matrix carries over
    // into the copy.
    resultMatrix.copyRawDataFrom(sRawData, 0, false);
    return resultMatrix;
}

Point& MatrixUtil::transformCoords(const Matrix& matrix, double x, double y, Point& resultPoint) {
    // Example: with a = 2, d = 3, tx = 10 and the rest 0, the point (1, 1) maps to (12, 3).
    resultPoint.x = matrix.tx + (matrix.a * x + matrix.c * y);
    resultPoint.y = matrix.ty + (matrix.d * y + matrix.b * x);
    return resultPoint;
}

void MatrixUtil::skew(Matrix& matrix, double skewX, double skewY) {
    const double sinX = FastMath::sin(skewX);
    const double cosX = FastMath::cos(skewX);
    const double sinY = FastMath::sin(skewY);
    const double cosY = FastMath::cos(skewY);
    // tx and ty are mixed as well, which makes the skew act after the existing transformation.
    matrix.setTo(matrix.a * cosY - matrix.b * sinX, matrix.a * sinY + matrix.b * cosX,
                 matrix.c * cosY - matrix.d * sinX, matrix.c * sinY + matrix.d * cosX,
                 matrix.tx * cosY - matrix.ty * sinX, matrix.tx * sinY + matrix.ty * cosX);
}

void MatrixUtil::prependMatrix(Matrix& base, const Matrix& prep) {
    // Every input is read before setTo writes, so prep may alias base.
    base.setTo(base.a * prep.a + base.c * prep.b, base.b * prep.a + base.d * prep.b,
               base.a * prep.c + base.c * prep.d, base.b * prep.c + base.d * prep.d,
               base.tx + base.a * prep.tx + base.c * prep.ty, base.ty + base.b * prep.tx + base.d * prep.ty);
}

void MatrixUtil::prependTranslation(Matrix& matrix, double tx, double ty) {
    // The offset passes through the linear part before it is added: with a = 2 and c = 0, an x
    // offset of 3 raises tx by 6.
    matrix.tx += matrix.a * tx + matrix.c * ty;
    matrix.ty += matrix.b * tx + matrix.d * ty;
}

void MatrixUtil::prependScale(Matrix& matrix, double sx, double sy) {
    // The translation is unchanged because the scale acts on the point first, about the local
    // origin.
    matrix.setTo(matrix.a * sx, matrix.b * sx, matrix.c * sy, matrix.d * sy, matrix.tx, matrix.ty);
}

void MatrixUtil::prependRotation(Matrix& matrix, double angle) {
    const double sin = FastMath::sin(angle);
    const double cos = FastMath::cos(angle);
    // Only the basis columns (a, b) and (c, d) rotate; the translation stays because the rotation
    // comes before it.
    matrix.setTo(matrix.a * cos + matrix.c * sin, matrix.b * cos + matrix.d * sin,
                 matrix.c * cos - matrix.a * sin, matrix.d * cos - matrix.b * sin, matrix.tx, matrix.ty);
}

void MatrixUtil::prependSkew(Matrix& matrix, double skewX, double skewY) {
    const double sinX = FastMath::sin(skewX);
    const double cosX = FastMath::cos(skewX);
    const double sinY = FastMath::sin(skewY);
    const double cosY = FastMath::cos(skewY);
    // Unlike skew, this leaves tx and ty as they are, because here the skew acts on the point
    // before the existing transformation.
    matrix.setTo(matrix.a * cosY + matrix.c * sinY, matrix.b * cosY + matrix.d * sinY,
                 matrix.c * cosX - matrix.a * sinX, matrix.d * cosX - matrix.b * sinX, matrix.tx, matrix.ty);
}

}  // namespace engine::utils
