#pragma once
// The base of every scene: a sprite at the bottom of the engine root that the shell builds by
// level name, starts with onInit and takes down with dispose. The shell calls the hooks below;
// each scene overrides what it needs.
//
// This is the part of the scene base that the shell relies on: the constructor ends the loading
// guard of a scene switch and fades in from black; the hooks do nothing; the camera fields that
// the keys change are plain values. The camera's spring, the side bars, the sensors made by the
// scene and the star-field layer's handling are the scene frame's, which builds on this class.

#include <cstdint>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/events/TouchEvent.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace scenes {

class Scene : public engine::display::Sprite {
public:
    // Clears Global::isLoadingScene and starts the fade from black over 1.5 s.
    explicit Scene(std::string className = "Scene");
    ~Scene() override;

    // "[object " + class name + "]", the scene's default text form.
    std::string toString() const;
    const std::string& className() const noexcept { return className_; }

    // Hooks called by the shell.
    virtual void onInit() {}
    virtual void onAnimLabel(engine::display::DisplayObjectContainer* /*anim*/, const lang::String& /*label*/) {}
    virtual void onAddNamedObject(engine::display::DisplayObject* /*object*/) {}
    virtual void onTouchSensor(engine::events::TouchEvent* /*event*/) {}
    virtual void onResize() {}
    virtual void onMusicEnded(const lang::String& /*name*/) {}

    // Camera values the keyboard shortcuts change.
    bool zoomEnabled = true;
    double _focusZoom = 0.0;
    double _focusX = 0.0;
    double zoomFactor = 0.4;
    double stageCenterX = 0.0;
    // Changes the wanted zoom by `value`.
    virtual void updateFocusZoom(double value) { _focusZoom += value; }

    // The star-field layer when the scene shows one (shared: taken out, never disposed).
    lang::Ref<engine::display::DisplayObject> _layerHvezdy;

private:
    std::string className_;
};

}  // namespace scenes
