/*
 * Places a touchable scene sensor quad and keeps its enabled flag, touchability and visibility in
 * step. Disposing it leaves the global sensor registry before the quad's own disposal.
 */
#include "display/SensorQuad.h"

#include "core/Global.h"

namespace display {

SensorQuad::SensorQuad(const lang::String& name, double x, double y, double width, double height, bool enabled,
                       std::uint32_t color)
    : Quad(width, height, color, true) {
    setX(x);
    setY(y);
    setName(name);
    setEnabled(enabled);
    setCursor("button");
    setNumId(-2);
}

SensorQuad::~SensorQuad() = default;

void SensorQuad::dispose() {
    core::Global::instance().removeSensor(this);
    Quad::dispose();
}

void SensorQuad::setEnabled(bool value) {
    setTouchable(value);
    setVisible(value);
    mEnabled = value;
}

}  // namespace display
