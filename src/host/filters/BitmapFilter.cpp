/*
 * Maps each runtime setting name, matched exactly and case-sensitively, to its field, widening
 * color and quality to double; any other name gives nullopt.
 */
#include "host/filters/BitmapFilter.h"

namespace host::filters {

std::optional<double> DropShadowFilter::numberProperty(std::string_view name) const {
    if (name == "distance") return distance;
    if (name == "angle") return angle;
    if (name == "color") return color;
    if (name == "alpha") return alpha;
    if (name == "blurX") return blurX;
    if (name == "blurY") return blurY;
    if (name == "strength") return strength;
    if (name == "quality") return quality;
    return std::nullopt;
}

}  // namespace host::filters
