/*
 * Formats a point as its x and y numbers in parentheses.
 */
#include "host/geom/Point.h"

#include "lang/Number.h"

namespace host::geom {

std::string Point::toString() const {
    return "(x=" + lang::str(x) + ", y=" + lang::str(y) + ")";
}

}  // namespace host::geom
