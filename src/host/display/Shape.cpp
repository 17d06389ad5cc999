/*
 * Each shape owns a Graphics, made together with the shape.
 */
#include "host/display/Shape.h"

namespace host::display {

Shape::Shape() : graphics_(lang::make<Graphics>()) {}
Shape::~Shape() = default;

}  // namespace host::display
