#pragma once
// The machine room below the pantry, with the pear room behind it. Two rooms, each its own main
// timeline: the machine room "SceneStrojovna", built at set-up, and the pear room
// "SceneHruskarna", which the scene cuts into ("OdchodKompot", cut "KHruskam") and back from
// ("SkretDoNadoby", cut "DoSkla"). Whichever room is shown is _layerScene, which the camera moves.
//
// Machine room: arriving from the sewer ("Kanalizace") the gnome climbs up below ("SkretDole") and
// opens the controls: the coin lights the machine, a button makes the robot offer one of two
// keys, and the key is dragged onto the screws of the cover; its drop targets ("Sroub1B" to
// "Sroub4B") are switched on only for the screws that key fits and that are still in. With four
// screws out the cover falls and the motor can be started, which sends the gnome back down.
// Arriving from anywhere else the gnome stands above ("Skret"): the battery, the way back to the
// pantry, and the alien or, while the alien repairs the machine, the ladder into the pear room.
//
// Pear room: the right container holds up to eight pears ("H1" to "H8", numHrusky shown); pears
// are dragged between the containers, two levers steer the falling pears ("Padaji"), and an empty
// right container with the pears stopped sends the gnome on.
//
// The puzzle flags that outlive the visit live in States::Kompotarna (battery taken, alien
// repairing); this scene never resets that table.

#include <cstdint>
#include <vector>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "host/media/SoundChannel.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "scenes/Scene.h"

namespace scenes {

class Strojovna : public Scene {
public:
    Strojovna();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // Builds the machine room, or shows it again when it was built in this visit.
    void initSceneStrojovna();
    // Builds the pear room (once per visit of the room) and makes it the main layer.
    void initSceneHruskarna();
    // One more pear on the right stack (at most eight), faded in.
    void novaHruska();

    // Screws still in the cover; counts down at each "SroubPada".
    std::int32_t numSroubu = 4;
    // Pear room: the pears keep falling (lever 2 was used last, or no lever yet).
    bool bHruskyPadaji = true;
    // Pear room: pears shown on the right stack, 0 to 8.
    std::int32_t numHrusky = 8;
    // The machine's light is on; the robot offers its key only then.
    bool bMince = false;

    lang::Ref<display::TimelineMovie> animSkret, animSkretDole, animUfon, animPas, animMotor, animMotorBeh;
    lang::Ref<display::TimelineMovie> animMince, animTlac1, animTlac2, animLED, animRobot, animKrytPad;
    lang::Ref<display::TimelineSprite> sprKryt;
    lang::Ref<display::TimelineMovie> animPosuvnik, animDekl, animPadaji;
    // The room shown: the machine room, or the pear room while it is shown.
    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineSprite> sprSceneStrojovna, sprSceneHruskarna;
    // The key shown on the robot (the named object "Klic").
    lang::Ref<engine::display::DisplayObject> objKlic;
    lang::Ref<host::media::SoundChannel> sndStroj;

    // The item under the finger (the key's or a pear's drag container), or null.
    engine::display::DisplayObjectContainer* dragged() const noexcept { return draggingObject.get(); }
    // Pear containers that landed in the pear room and have not been cleared yet.
    std::size_t landedPears() const noexcept { return mLanded.size(); }

protected:
    // The finger that carries the key or a pear lifted outside this scene's own drop handling
    // (its sensor was switched off meanwhile): the item is dropped as on its sensor.
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void onBegan(engine::events::Touch* touch, engine::events::TouchEvent* e);
    void onTap(const lang::String& name);
    void onButtonReleased(display::TimelineMovie* button, std::int32_t robotFrame);
    void liftKey(engine::events::Touch* touch);
    void dropKey(engine::events::Touch* touch);
    void takePear(engine::events::Touch* touch, bool fromRight);
    void liftPear(engine::events::Touch* touch);
    void dropPear(engine::events::Touch* touch);
    void pearInBasket(engine::display::DisplayObjectContainer* pear);
    void cut(const lang::String& position);
    // Forgets the pear room and every field that pointed into it.
    void clearPearRoom();
    bool keyDragged() const;
    // The robot's first child, the movie that offers and takes back the key, or null.
    display::TimelineMovie* robotArm() const;

    // A landed pear's container and whether its arrival on the right stack is still to count.
    struct Landed {
        lang::Ref<engine::display::DisplayObjectContainer> container;
        bool countPending = false;
    };
    std::vector<Landed> mLanded;
    // Which container the lifted pear came from: true for the right one.
    bool mPearFromRight = false;
};

}  // namespace scenes
