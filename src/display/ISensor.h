#pragma once
// A spot of a scene that the player can touch, as the sensor registry and the scenes see it: a
// named rectangle that can be switched on and off, with the cursor shown over it and a number
// (the walk stop it stands for, -2 for none). SensorQuad is the one implementation; the display
// object behind a sensor is what the registry listens to and hit-tests.

#include <cstdint>

#include "lang/String.h"

namespace engine::display {
class DisplayObject;
}

namespace display {

class ISensor {
public:
    virtual ~ISensor() = default;

    virtual const lang::String& sensorName() const = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool value) = 0;
    virtual std::int32_t sensorNumId() const = 0;
    virtual void setSensorNumId(std::int32_t value) = 0;
    virtual const lang::String& sensorCursor() const = 0;
    virtual void setSensorCursor(const lang::String& value) = 0;
    virtual double sensorRotation() const = 0;
    virtual void setSensorRotation(double value) = 0;
    virtual double sensorX() const = 0;
    virtual void setSensorX(double value) = 0;
    virtual double sensorY() const = 0;
    virtual void setSensorY(double value) = 0;
    virtual double sensorWidth() = 0;
    virtual void setSensorWidth(double value) = 0;
    virtual double sensorHeight() = 0;
    virtual void setSensorHeight(double value) = 0;

    // The display object that receives the sensor's touches.
    virtual engine::display::DisplayObject& sensorObject() = 0;
};

}  // namespace display
