#pragma once
// The sewer under the pantry, in one of three shapes chosen once as the scene starts:
// - "Scene3", arriving from the machine room: the alien repairs; only the upper plug can be
//   touched and the gnome walks back to the pantry by himself;
// - "Scene1", coming down the pantry's hatch before the battery was taken (a fresh pantry state):
//   no touch spot at all, the gnome goes through the dark and back up;
// - "Scene2" otherwise: the full sewer, a chain of small machines (flush and tank A, two taps,
//   the hatch, three valves and the wheel that drains tank B, the plugs) that ends at the walk
//   stop to the machine room.
// Every arrival but the pantry's hatch ("Lednicka") counts as having the battery. The scene shares
// States::Kompotarna with the pantry and the machine room and never resets it.
//
// The fields of one shape are null in the others; every use is guarded, so a label or touch that
// reaches a shape without that part does nothing.

#include <cstdint>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Kanalizace : public Scene {
public:
    Kanalizace();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void dispose() override;

    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animSkret, animSplach, animVodaA, animVodaB, animKA, animKB, animKC, animKolo;
    lang::Ref<display::TimelineSprite> sprKrytA, sprKrytB;
    bool bVodaAVypustena = false;
    bool bVodaBVypustena = false;
    bool bVoda2 = false;

private:
    void onTap(const lang::String& name);
    // The upper plug's movie: in tank B where the shape has one, else on the main layer.
    void tapUpperPlug();
    void fadeCover(display::TimelineSprite* cover, double time, const char* transition, double alpha);
};

}  // namespace scenes
