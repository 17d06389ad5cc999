#pragma once
// The touch sensor of the scenes: an invisible (alpha 0) coloured quad that is touchable and
// visible exactly while enabled. Its colour only shows in the registry's debug view. Disposing
// it takes it out of the sensor registry.

#include <cstdint>

#include "display/ISensor.h"
#include "engine/display/Quad.h"
#include "lang/String.h"

namespace display {

class SensorQuad : public engine::display::Quad, public ISensor {
public:
    // Cursor "button", numId -2; touchable and visible as `enabled`.
    SensorQuad(const lang::String& name, double x, double y, double width, double height, bool enabled = true,
               std::uint32_t color = 0xFFFF00);
    ~SensorQuad() override;

    // Leaves the sensor registry, then the quad's own disposal.
    void dispose() override;

    // Writes touchable and visible even when the value does not change.
    bool enabled() const override { return mEnabled; }
    void setEnabled(bool value) override;

    const lang::String& sensorName() const override { return name(); }
    std::int32_t sensorNumId() const override { return numId(); }
    void setSensorNumId(std::int32_t value) override { setNumId(value); }
    const lang::String& sensorCursor() const override { return cursor(); }
    void setSensorCursor(const lang::String& value) override { setCursor(value); }
    double sensorRotation() const override { return rotation(); }
    void setSensorRotation(double value) override { setRotation(value); }
    double sensorX() const override { return x(); }
    void setSensorX(double value) override { setX(value); }
    double sensorY() const override { return y(); }
    void setSensorY(double value) override { setY(value); }
    double sensorWidth() override { return width(); }
    void setSensorWidth(double value) override { setWidth(value); }
    double sensorHeight() override { return height(); }
    void setSensorHeight(double value) override { setHeight(value); }
    engine::display::DisplayObject& sensorObject() override { return *this; }

private:
    bool mEnabled = false;
};

}  // namespace display
