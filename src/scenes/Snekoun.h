#pragma once
// The snail's boiler room: a room wider than the screen. Besides the shared camera (vertical pan
// and zoom) the scene scrolls sideways by moving the pivot x of its two layers, the main layer
// "SceneSnekoun" and the foreground "ScenePopredi" (parallax 1.05), towards a target sideScroll
// (50 to 850). A one-finger drag sets the target from where the press began; slideCam tweens it
// when the gnome walks to another part of the room. Two sound groups of the level follow the
// sideways position.
//
// The gnome is one movie ("Skret") that the scene plays on at its waiting points and that
// reports its progress by labels: the cover opens the machinery ("Kryt0"), water and poppy go
// into the boiler and the burner brews them ("Zahorel"), the bucket reaches the snail
// ("TestKad"), the sleeping snail frees the hammer ("Spi"), the gnome plugs the hole and pumps,
// and the outflow's "Odchod" leaves for the hub.

#include <cstdint>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "engine/animation/Tween.h"
#include "scenes/Scene.h"

namespace scenes {

class Snekoun : public Scene {
public:
    Snekoun();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // Moves the sideways target to `pos` over `duration` seconds (easeInOut); a running slide
    // stops where it is.
    void slideCam(double pos, double duration);
    // Fades the machinery's cover to `alpha` over 0.4 s.
    void tweenKryt(double alpha);

    // The one slide tween of the class (no target until the first slide).
    static engine::animation::Tween& slideTween();
    static void resetForTests();

    bool bVoda = false, bMak = false, bUvareno = false;
    bool bSkok = false, bKomin = false;
    bool bVzalSpunt = false, bzaspuntoval = false;
    // The bucket for the vat: 0 empty, 1 water, 2 brew.
    std::int32_t kybl = 0;
    bool bPump = false, bDira = false, bPumpa = false;
    bool bHihi = true;

    lang::Ref<display::TimelineMovie> animSkret, animZarovka, animKomin1, animKomin2, animNosalMaly, animNosalVelky,
        animKohoutek, animSnek, animOhen, animMakovice, animSpunt1, animSpunt2, animSpunt3, animMak1, animMak2,
        animPumpa, animVytok;
    lang::Ref<engine::display::DisplayObject> objKladivo, objKryt;
    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> _layerPopredi;

    double sideScroll = 0;
    double sideScrollV = 0;
    double sideScrollStartX = NaN;

    double getSideScroll() const noexcept { return sideScroll; }
    void setSideScroll(double v) noexcept { sideScroll = v; }
    const lang::PropertyTable* propertyTable() const override;

private:
    static inline lang::Ref<engine::animation::Tween> sSlideTween;
};

}  // namespace scenes
