#pragma once
// The boss's boudoir: one chain of small machines around the boss and his television. The rod is
// carried between the hook and the skull and decides what the dog's running wheel does when it
// waits; the key that lands on the floor is carried into the wheel and unlocks it; the lift then
// opens with its button and the gnome leaves for the hub asteroid.
//
// The trilobite's touch spot rides inside the trilobite movie, which a timeline places at some
// point after the room is built (or while it is built). The sensor is kept out of every parent
// until that movie is known, so it never lies unseen in the room's corner.

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Budoar : public Scene {
public:
    Budoar();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animBoss, animTV, animVytah, animVytahBtn, animKolo, animBurt;
    // Named objects, taken when a timeline places them.
    lang::Ref<display::TimelineMovie> animCudl, animKlic, animStonek1, animStonek2, animStonek3, animTrilobit;
    lang::Ref<engine::display::DisplayObject> sensorTrilobit;
    // The wheel waits for the rod to be put down.
    bool bPesKoloCeka = false;
    // The button was pressed: the next "TestTlac" sends the boss to frame 5.
    bool bPustit = false;
    // The wheel is unlocked.
    bool bOdemcel = false;

    // The boss's action movie (his first child), or null.
    display::TimelineMovie* bossAction() const;

protected:
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void onBegan(engine::events::Touch* touch, const lang::String& name);
    void onTap(const lang::String& name);
    // The drop of whichever item the finger carries; false when it carries none of them.
    bool drop(engine::events::Touch* touch);
    void dropRod(engine::events::Touch* touch);
    void dropKey(engine::events::Touch* touch);
    void settleWheel();
    // Puts the trilobite's sensor on top of the trilobite's children.
    void attachTrilobitSensor();
    // The point the dragged item's tip marks: the finger's stage point, dx to the right, raised
    // by the lifted item's height above the finger.
    host::geom::Point dropPoint(engine::events::Touch* touch, double dx) const;
    bool rodCarried() const;
};

}  // namespace scenes
