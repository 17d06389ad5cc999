#pragma once
// The chamber of pipes: beetles, a sloth ("Lenoch"), a stone, a fly and its heap, a spider with
// its web, a cocoon and a head in the wall. The gnome walks in by himself; each touch moves his
// movie to the next step of his story (frame 2 at "P0", 3 at "Poskok", 4 at "Kokon") and his
// cocoon's "Odchod" leaves for the kitchen.
//
// Three beetles carry small objects ("Klik1" to "Klik3") that their movies create by name; the
// scene moves its sensor of the same name into each such object when it appears, so the touch
// spot rides along with the beetle. The heap ("Hromadka") is also a named object, kept when the
// timeline creates it; until then nothing reads it.

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Sopouch : public Scene {
public:
    Sopouch();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // The end of the web's wobble.
    void resetPavucina();

    // A touch on the sloth asked for a blink (done at its next "TestBlik").
    bool bBlik = false;
    // The head may pull a face ("Ble1" to "Ble0").
    bool bBle = false;

    lang::Ref<display::TimelineMovie> animSkret, animRoury, animLenoch, animKamen, animBrouk1, animBrouk2, animBrouk3a,
        animBrouk3b, animBlitka, animMucha, animHromadka, animPavucina, animPavouk, animHlava;
    lang::Ref<display::TimelineSprite> _layerScene;
};

}  // namespace scenes
