#pragma once
// The hub asteroid. Where the gnome arrives from picks one of three set-ups of the main layer
// "PoklopVse": the first visit (the gnome is caught by the tendril and freed with the aphid, then
// walks off to the snail), the return from the snail (the gnome wakes the robot and climbs down
// the ladder) and the departure (the lift, the rocket and a space flight through three in-scene
// cuts on the layer "Vesmir", ending on the plain).
//
// The aphid is the one item: lifted from its place ("Msice", or from the tendril's drop area
// once it sits there) it hangs under the finger that lifted it, and its drop point, the point
// where the lifted picture hangs, decides: the drop area or the tendril keeps it there (and frees
// the gnome once he is caught), anything else sends it back.
//
// The flight disposes "PoklopVse" with every movie and sensor in it: from then on every field
// that pointed into it is null, and the labels and the scene's own dispose leave them alone.

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Poklop : public Scene {
public:
    Poklop();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // The lift-off cut: "PoklopVse" goes (disposed with everything in it), "Vesmir" comes.
    void initSceneVesmir();
    // The lifted aphid's container while a finger carries it, else null.
    engine::display::DisplayObjectContainer* liftedAphid() const { return draggingObject.get(); }

    // The departure visit (arrival from the boudoir).
    bool bOdlet = false;
    // The gnome has been caught by the tendril ("Lapeny").
    bool bSkretLapeny = false;
    // The tendril was tapped: the next "TestPomoc" restarts the struggle.
    bool bPomoc = false;
    // The aphid's hint arrow is still wanted.
    bool bSipkaMsice = true;

    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> _layerSceneVesmir;
    lang::Ref<display::TimelineMovie> animSkret, animSkret2, animRaketa, animRobot, animPoklop, animSlahoun, animMsice,
        animKokpit, animSipka, animSipkaMsice;

protected:
    // The finger that carries the aphid lifted without the scene's own handling dropping it (its
    // sensor was switched off under it): the aphid is dropped where it hangs all the same.
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    // Lifts the aphid under `touch` (from its place, or from the drop area at the tendril).
    void liftAphid(engine::events::Touch* touch, double ofs);
    void dropAphid(engine::events::Touch* touch);
    // The gnome is caught and the aphid sits at the tendril: the tendril frees him.
    void completeAphid();
    void tap(display::ISensor& sensor);
    void fadeSipkaMsice(double alpha);
    void cut(const lang::String& position);
    // The star field in flight: centre (1200, 740), no turning, and `speed`.
    void flightStars(double speed);
    // Every field that points into "PoklopVse" to null.
    void forgetPoklopVse();
};

}  // namespace scenes
