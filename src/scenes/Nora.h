#pragma once
// The badger's burrow under the forest, one timeline tree "NoraVse". While the dog stands, a tap
// on the water sends it drinking and a tap on the dog makes it react (one way after drinking,
// another without). Every flooding ("Zalita") is counted; the third uncovers a bone, which is
// dragged onto the badger to keep him busy. Then the tobacco goes to the dog, and the timeline
// leads back to the forest with the arrival position "Nora".
//
// The bone is lifted as a fresh copy of the timeline object "Kost" while the scene's own bone
// hides; the copy goes with its drag container whatever the drop hit.

#include <cstdint>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Nora : public Scene {
public:
    Nora();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void dispose() override;

    // The dog drank since its last tap (a water tap sets it, a dog tap clears it).
    bool bNapity = true;
    // Floodings seen; the third uncovers the bone.
    std::int32_t nZaliti = 0;
    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animPes, animJezevec, animHubka, animTabak;
    lang::Ref<display::TimelineSprite> sprKost;

protected:
    // The finger that carries the bone lifted: the bone is dropped, whatever that finger did.
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void dropBone(engine::events::Touch* touch);
    void onTap(display::ISensor* sensor);
};

}  // namespace scenes
