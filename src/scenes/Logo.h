#pragma once
// The opening logo over the star field: the first scene of every run and the one the ending
// returns to. The logo animation starts when the fade from black ends, comes to rest at its
// label "Logo" (the logo becomes touchable: a tap plays it on and lowers the ambience), and at
// "LogoPryc" the scene leaves for the level to resume, or for the intro when there is none.

#include "display/TimelineMovie.h"
#include "scenes/Scene.h"

namespace scenes {

class Logo : public Scene {
public:
    Logo();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void dispose() override;

    // The main timeline "SceneLogo"; its child "Logo" is the logo animation.
    lang::Ref<display::TimelineMovie> _layerScene;

private:
    // The child "Logo" of the main layer, or null.
    display::TimelineMovie* logoMovie() const;
};

}  // namespace scenes
