#pragma once
// The runtime's bitmap filters as far as the host keeps them: their settings, readable by name.
// The host's text renderer does not draw filter effects; callers that make room for a filter
// (a drop shadow's offset, a blur's spread) read these settings.
//
// numberProperty: the value of a numeric setting by its runtime name ("blurX", "blurY",
// "angle" in degrees, "distance", "alpha", "strength", "quality", "color"), or nothing when the
// filter has no such setting.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/Object.h"

namespace host::filters {

class BitmapFilter : public lang::Object {
public:
    virtual std::optional<double> numberProperty(std::string_view name) const = 0;
};

class DropShadowFilter : public BitmapFilter {
public:
    explicit DropShadowFilter(double distance = 4.0, double angle = 45.0, std::uint32_t color = 0x000000,
                              double alpha = 1.0, double blurX = 4.0, double blurY = 4.0, double strength = 1.0,
                              std::int32_t quality = 1)
        : distance(distance), angle(angle), color(color), alpha(alpha), blurX(blurX), blurY(blurY),
          strength(strength), quality(quality) {}
    std::optional<double> numberProperty(std::string_view name) const override;

    double distance;
    double angle;
    std::uint32_t color;
    double alpha;
    double blurX;
    double blurY;
    double strength;
    std::int32_t quality;
};

}  // namespace host::filters
