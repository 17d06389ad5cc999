/*
 * The two Matrix operations not written inline, inversion and rotation, both compute every new
 * entry before setTo writes any of them.
 */
#include "host/geom/Matrix.h"

#include "lang/Number.h"

namespace host::geom {

void Matrix::invert() noexcept {
    if (b == 0.0 && c == 0.0) {
        a = 1.0 / a;
        d = 1.0 / d;
        b = 0.0;
        c = 0.0;
        // This uses the already inverted a and d: a = 2, tx = 6 becomes a = 0.5, tx = -3.
        tx = -a * tx;
        ty = -d * ty;
        return;
    }
    double det = a * d - b * c;
    if (det == 0.0) {
        identity();
        return;
    }
    det = 1.0 / det;
    const double na = d * det;
    const double nb = -b * det;
    const double nc = -c * det;
    const double nd = a * det;
    const double ntx = -(na * tx + nc * ty);
    const double nty = -(nb * tx + nd * ty);
    setTo(na, nb, nc, nd, ntx, nty);
}

void Matrix::rotate(double angle) noexcept {
    const double u = std::cos(angle);
    const double v = std::sin(angle);
    const double na = a * u - b * v;
    const double nb = a * v + b * u;
    const double nc = c * u - d * v;
    const double nd = c * v + d * u;
    // Rotating the translation as well is what applies the rotation after the existing transform,
    // not before it.
    const double ntx = tx * u - ty * v;
    const double nty = tx * v + ty * u;
    setTo(na, nb, nc, nd, ntx, nty);
}

}  // namespace host::geom
