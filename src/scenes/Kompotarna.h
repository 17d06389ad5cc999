#pragma once
// The pantry with the fridge. A chain of puzzles on one main timeline, "LednickaVse": the fridge
// door lets a mouse out, the mouse leaves mess in the hole in the wall, two more touches on the
// hole drop the splitter, the splitter is dragged into the double socket, the cord is plugged
// into it so that the fridge starts and moves off the floor hatch, the hook opens the hatch and
// the gnome climbs down into the sewer. The lamp wire darkens the room with the scene's own
// darkness (a black quad over the main layer, not the shell's full-screen fade); the light makes
// the moths flutter.
//
// The pantry shares States::Kompotarna with the sewer and the machine room: arriving from those
// two ("Strojovna", "Kanal") keeps it, any other arrival starts the room afresh.
//
// Mouse and mess (iMys): 0 the mouse is inside; 1 it comes out ("DvereOpen"); 2 it is outside
// ("MysVenku"); 4 it is gone and left a first piece of mess ("MysPryc"); 5 a second piece (hole
// tap); 6 a third piece, and the splitter unless one was dropped before (hole tap); from 6 on a
// hole tap drops mess only. A running fridge starts the room at 6.

#include <cstdint>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "engine/animation/Tween.h"
#include "engine/display/Quad.h"
#include "scenes/Scene.h"

namespace scenes {

class Kompotarna : public Scene {
public:
    Kompotarna();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // The room's own darkness: darkens (true, alpha 0.92) or lightens (false) over 0.4 s; a
    // darkening schedules the gnome's frightened cry 500 to 1000 ms later, a lightening cancels
    // the cry still pending.
    void zatmeni(bool state);
    // Whether the splitter is being carried.
    bool isDragging() const noexcept { return static_cast<bool>(draggingObject); }

    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animSkret, animHacek, animLednicka, animDrat, animPad, animMys, animMury,
        animStiny, animSnura, animDvirka, animVrneni;
    lang::Ref<display::TimelineSprite> sprDvirka, sprSpagat;
    // The splitter lying in the hole; null while there is none or once it is plugged in.
    lang::Ref<engine::display::DisplayObject> objRozdvojka;

    bool bSnuraPress = false;
    bool bDratPress = false;
    bool bLednickaPress = false;
    bool bLednickaJede = false;
    bool bLednickaPryc = false;
    bool bTma = false;
    std::int32_t iMys = 0;
    std::int32_t iBrdel = 0;
    bool bMury = false;

    lang::Ref<engine::display::Quad> qZatmivacka;
    lang::Ref<engine::animation::Tween> zatmivackaTween;
    std::uint32_t tmLek = 0;

protected:
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void onBegan(engine::events::TouchEvent* e, engine::events::Touch* touch);
    void onTap(display::ISensor* sensor);
    void onRelease(engine::events::Touch* touch, display::ISensor* sensor);
    // A piece of mess falls into the hole.
    void dropMess();
    // Lets the splitter fall into the hole (only the first time in the shared state).
    void dropSplitter();
    // The drag of the splitter ends at `touch`: plugged into the double socket, or back in the hole.
    void dropSplitterAt(engine::events::Touch* touch);
    // The "Lednicka" sensor rides on the door leaf: taken from the registry (or made there) and put
    // on top of the leaf's children.
    void sensorOnDoor();
    engine::display::DisplayObjectContainer* hole() const;
};

}  // namespace scenes
