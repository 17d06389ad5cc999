/*
 * Formats a rectangle's position and size as text through lang::str.
 */
#include "host/geom/Rectangle.h"

#include "lang/Number.h"

namespace host::geom {

std::string Rectangle::toString() const {
    return "(x=" + lang::str(x) + ", y=" + lang::str(y) + ", w=" + lang::str(width) + ", h=" +
           lang::str(height) + ")";
}

}  // namespace host::geom
