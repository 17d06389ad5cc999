#pragma once
// The runtime's 2D affine matrix: a point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
// A plain value class (see Point.h). Row-vector convention: concat, translate, scale and
// rotate apply their step AFTER the transformation the matrix already holds.
//
// The engine needs bit-exact results, so every operation evaluates its formula in the order
// written here (the build forbids fused multiply-adds).

#include <cmath>
#include <string>

#include "host/geom/Point.h"

namespace host::geom {

class Matrix {
public:
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    constexpr Matrix() noexcept = default;
    constexpr Matrix(double a_, double b_, double c_, double d_, double tx_ = 0.0, double ty_ = 0.0) noexcept
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    void identity() noexcept { setTo(1.0, 0.0, 0.0, 1.0, 0.0, 0.0); }
    void setTo(double a_, double b_, double c_, double d_, double tx_, double ty_) noexcept {
        a = a_;
        b = b_;
        c = c_;
        d = d_;
        tx = tx_;
        ty = ty_;
    }
    void copyFrom(const Matrix& source) noexcept { *this = source; }

    // this = this * m: m is applied after this matrix. m may be this matrix itself.
    void concat(const Matrix& m) noexcept {
        const double na = a * m.a + b * m.c;
        const double nb = a * m.b + b * m.d;
        const double nc = c * m.a + d * m.c;
        const double nd = c * m.b + d * m.d;
        const double ntx = tx * m.a + ty * m.c + m.tx;
        const double nty = tx * m.b + ty * m.d + m.ty;
        setTo(na, nb, nc, nd, ntx, nty);
    }

    // Inverts in place. A matrix without rotation or skew (b = c = 0) inverts its diagonal
    // entry by entry, as the runtime does, so a zero scale gives an infinite entry (and a NaN
    // translation where the translation was 0). Any other matrix whose determinant is exactly
    // 0 becomes the identity.
    void invert() noexcept;

    void translate(double dx, double dy) noexcept {
        tx += dx;
        ty += dy;
    }
    void scale(double sx, double sy) noexcept {
        a *= sx;
        c *= sx;
        tx *= sx;
        b *= sy;
        d *= sy;
        ty *= sy;
    }
    // Rotation by angle radians (exact sine and cosine), applied after this matrix.
    void rotate(double angle) noexcept;

    Point transformPoint(const Point& p) const noexcept {
        return Point(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
    }

};

}  // namespace host::geom
