/*
 * Formats x, y and z as text; w is left out.
 */
#include "host/geom/Vector3D.h"

#include "lang/Number.h"

namespace host::geom {

std::string Vector3D::toString() const {
    return "Vector3D(" + lang::str(x) + ", " + lang::str(y) + ", " + lang::str(z) + ")";
}

}  // namespace host::geom
