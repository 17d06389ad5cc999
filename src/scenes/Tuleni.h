#pragma once
// The seals: small machines around five seals. The seals are fed at random while the gnome
// shovels at the barrel; a pipe with two controllers catches the bubbles the seals let rise, and
// the pump blows each caught bubble into the balloon on the chimney. The gnome walks between a
// few positions (standing, the barrel, the stalk, the chimney), carries the pitchfork, and takes
// the inflated balloon when the player drags it onto him; he leaves for the lighthouse with it
// ("OdchodBal") or without it ("Odchod").
//
// The balloon, the pitchfork and the pump counter outlive the visit in States::Tuleni, and the
// balloon the gnome brings from the lighthouse is States::Majak->balonek (3: he carries it).
// Which sensors are on follows the gnome's position (updateSensors), set by the timeline's labels
// when he arrives somewhere; a tap that starts a walk switches everything off until then.

#include <cstdint>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Tuleni : public Scene {
public:
    // The gnome's positions.
    static constexpr std::int32_t pozStoji = 0;
    static constexpr std::int32_t pozSud = 1;
    static constexpr std::int32_t pozSteblo = 2;
    static constexpr std::int32_t pozNasazuje = 10;
    static constexpr std::int32_t pozKyda = 11;

    Tuleni();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void dispose() override;

    // Records the gnome's position and switches the sensors for it (nothing during a drag).
    void updateSensors(std::int32_t pozice);
    // Lets one seal eat, chosen at random and never the one of the previous feeding; seal 5 on
    // its way already leaves the feeding due.
    void tulenKrmeni();
    // Whether the balloon hangs on a finger.
    bool balloonLifted() const noexcept { return static_cast<bool>(draggingObject); }

    std::int32_t skretPozice = -1;
    bool bKrmeni = false;
    // 1 or 2: seal 1 or 2; 3: seal 5.
    std::int32_t posledniKrmeni = 0;
    bool bKychne = false;
    bool bSipka = false;
    // What the gnome does after climbing down from the barrel: "Balonek", "Steblo", "Vidle".
    lang::String nextAnim;
    lang::Ref<display::TimelineMovie> nasataBublina;
    // "f1", "f2", "f3" as the balloon inflates; only "f3" can be lifted.
    lang::String balonekStav;

    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animSkret, animSkret2;
    lang::Ref<display::TimelineMovie> animTulen1, animTulen2, animTulen3, animTulen4, animTulen5A, animTulen5B;
    lang::Ref<display::TimelineMovie> animPumpa, animBalonek, animVidle, animSteblo, animTrubka;
    lang::Ref<display::TimelineMovie> animOvladacL, animOvladacR;
    lang::Ref<display::TimelineMovie> animPrd1, animPrd2, animPrd3;
    lang::Ref<display::TimelineMovie> animSipka;

protected:
    // The balloon's finger was lifted without the scene's own drop (its sensor went off meanwhile):
    // it is dropped all the same, so the balloon is never lost.
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void liftBalloon(engine::events::Touch* touch);
    void tapAction(const lang::String& name);
    void dropBalloon(engine::events::Touch* touch);
    void pumpStroke();
    // The gnome on `frame` of his movie.
    void skret(std::int32_t frame);
    void allOff();
    void sayLater(double delayMs);
};

}  // namespace scenes
