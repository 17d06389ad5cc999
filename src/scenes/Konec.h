#pragma once
// The ending: one timeline movie, "SceneKonec", that plays by itself to the outro music. The
// scene answers its labels with four in-scene cuts (a fade to black named after the cut; when the
// screen is black, a step of the timeline, a new look of the star field and a fade back in),
// reports the last achievement when the gnome lands at home, runs the credits by slowing the star
// field's turn in two long tweens, and at last fades to the logo. Touches only move the camera.

#include "display/TimelineMovie.h"
#include "engine/animation/Tween.h"
#include "scenes/Scene.h"

namespace scenes {

class Konec : public Scene {
public:
    Konec();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void dispose() override;

    lang::Ref<display::TimelineMovie> _layerScene;
    // The star-field tween of the credits that runs or ran last.
    lang::Ref<engine::animation::Tween> tweenHvezdy;

private:
    void cut(const lang::String& position);
    // A new credits tween of the star field's turn (the one before it leaves the juggler).
    void credits(double time, double rotSpeed);
};

}  // namespace scenes
