#pragma once
// The opening cut-scene: one timeline movie, "SceneAll", that plays from shot to shot. The scene
// answers its labels with three in-scene cuts (the landing, "Domek" and "Leti": a fade to black,
// the next frame of the main timeline, a fade back) and offers one touch spot, the kennel
// "Bouda": it steps the aliens on while they wait for it, and otherwise makes the dog whimper at
// most once per half to whole second. At "RaketyMizi" the scene leaves for the hub asteroid.

#include "display/TimelineMovie.h"
#include "scenes/Scene.h"

namespace scenes {

class Intro : public Scene {
public:
    Intro();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void dispose() override;

    // The aliens wait for a touch on the kennel ("UfonTrha" until that touch).
    bool bTrha = false;
    // The dog may whimper (cleared by a whimper, set again by "Stek").
    bool bStek = true;
    lang::Ref<display::TimelineMovie> _layerScene;
    // Children of the landing shot's sprite, taken at the landing cut.
    lang::Ref<display::TimelineMovie> animRaketa, animUfouni, animSkret, animSipka;

private:
    void landingCut();
    void cut(const lang::String& position);
};

}  // namespace scenes
