#pragma once
// The lighthouse. The gnome moves between walk stops (0 at the pump, 2 at the boat's button, 3 on
// the stairs, 5 at the cupboard and the fire inside) along walk segments, which are frames of his
// own movie; each stop switches on its own sensors, and a tap made while he walks on to another
// stop is kept in nextAnim and taken at the next arrival label. The puzzles: the sailor, woken by
// the bell and given a drink from the kettle (filled in the cupboard close-up and boiled on the
// fire); the balloon, fetched from the seals and put on the stand to be inflated; the boat,
// lowered by its button and fuelled through the hose by the bellows. Once the boat is fuelled the
// sailor, the gnome and the dog board it and it flies off to the ending. The state that outlives a
// visit (balloon, fuel, drink, kettle place) is kept in the shared tables with the seals.

#include <cstdint>

#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Majak : public Scene {
public:
    Majak();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // The gnome's current segment plays (he walks or acts).
    bool skretJde() const;
    // The gnome has arrived at walk stop `pozice`: recorded, and the stop's sensors switched on.
    void onSkretChuzeStop(std::int32_t pozice);
    void openSkrin();
    void closeSkrin();
    // An item (the kettle or the balloon) is being dragged.
    bool dragging() const noexcept { return static_cast<bool>(draggingObject); }

    // The gnome's walk stop: 0, 2, 3 or 5; -1 before the first arrival and while he fetches the
    // balloon from stop 2.
    std::int32_t skretPozice = -1;
    bool bZazvonil = false;
    bool bLodDole = false;
    bool bSkrinOpen = false;
    bool bZaklon = false;
    bool bVoda = false;
    bool bKafe = false;
    bool bVaril = false;
    bool bBordel = false;
    bool bCekaNaOdchod = false;
    std::int32_t numSkrinAnims = 0;
    std::int32_t iNastup = 0;
    // The continuation taken at the next arrival label: "P1", "P2", "P4", "P5", "DKon",
    // "BereBalon", or null.
    lang::String nextAnim;
    core::Global::SoundChannelRef sndBub1, sndBub2;

    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animSkret, animPes, animNamornik, animZvonecek, animDmychadlo, animPumpa,
        animHadice, animBalonek, animLod, animSkrinDvere, animKonvice;
    lang::Ref<engine::display::DisplayObject> sprMajak;
    lang::Ref<engine::display::DisplayObjectContainer> objSkrin;

protected:
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    enum class Drag { None, Kettle, Balloon };

    void walk(std::int32_t segment);
    void disableStops();
    void disableCupboard();
    void walkTap(const lang::String& name);
    void otherTap(const lang::String& name);
    void liftKettle(const lang::String& from);
    void liftBalloon();
    // The drop point (the point under the lifted item, stage space) and its enabled sensor.
    display::ISensor* dropHit(engine::events::Touch* touch);
    void dropKettle(engine::events::Touch* touch);
    void dropBalloon(engine::events::Touch* touch);
    // The kettle movie back into the main layer among the sensors, untweened, at the origin.
    void kettleIntoScene();
    // The kettle where States.Majak.konev says: the cupboard (with the sound) or the fire.
    void kettleBack(bool sound);
    void balloonMissed();
    void stopBubbling();
    void wallIn();
    engine::display::DisplayObjectContainer* interior() const;
    display::TimelineMovie* interiorMovie(const char* name) const;
    engine::display::DisplayObject* skrinKonvice() const;

    Drag mDrag = Drag::None;
};

}  // namespace scenes
