#pragma once
// The forest. One timeline tree, "LesVse": a magpie by its nest, a lantern, a musician wearing two
// small bells, a pipe in the nest, tobacco on the ground, a dog by the burrow, a firefly and 35
// mushrooms that jump when a touch comes near them.
//
// The bells are dragged onto the branch or the nest, where the magpie takes them (they grow back
// on the musician); the pipe, once the magpie has shaken it out of the nest, is dragged onto the
// musician and opens the burrow; the tobacco, once the musician has let it fall, is dragged onto
// him and ends the lantern's idle loop, which frees the firefly. The scene leaves into the burrow
// (Nora) or on to the lighthouse (Majak); coming back from the burrow, the dog climbs out of it.
//
// The dragged items are the scene's own movies: lifted into a drag container whose numId tells
// which (kBell1, kBell2, kTobacco, kPipe), and put back on top of the main layer when dropped.

#include <cstdint>
#include <vector>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Les : public Scene {
public:
    // The drag container's numId while an item is dragged.
    static constexpr std::int32_t kBell1 = 1, kBell2 = 2, kTobacco = 3, kPipe = 4;
    static constexpr std::size_t kMushrooms = 35;

    Les();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // Fills hubky from the four mushroom groups, group 1 first.
    void initHouby();
    // The mushrooms near (x, y), a point of the main layer, jump.
    void vyplasHouby(double x, double y);

    // The lantern's idle loop restarts itself until the musician gets the tobacco.
    bool bLampLoop = true;
    // The firefly has flown off.
    bool bOdlet = false;
    // The dog's panting sound is on its cool-down.
    bool bStek = false;
    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineMovie> animStraka, animStrakaSedici, animLampion, animSkret, animPesD, animPesNora,
        animMuzik, animTabakZem;
    // The bell that lies on the branch now (null when none).
    lang::Ref<display::TimelineMovie> animRolNaVetvi;
    lang::Ref<display::TimelineMovie> animRol1, animRol2, animFaja;
    std::vector<lang::Ref<display::TimelineMovie>> hubky;
    double rol1X = NaN, rol1Y = NaN, rol2X = NaN, rol2Y = NaN;
    double tabakX = NaN, tabakY = NaN, fajaX = NaN, fajaY = NaN;

protected:
    // The finger that carries an item lifted without a drop of its own (its sensor went off
    // meanwhile): the item goes back as after a miss.
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void pickUp(engine::events::Touch* touch, const lang::String& name);
    // The drop of the dragged item by the finger that carries it, ending on `name`; false when
    // that name is not the item's own sensor (the drag goes on).
    bool drop(engine::events::Touch* touch, const lang::String& name);
    // Where the lifted item points: the finger's stage point raised by the item's lift.
    display::ISensor* dropTarget(engine::events::Touch* touch);
    // The item of a drag container id (a bell, the tobacco or the pipe).
    display::TimelineMovie* item(std::int32_t numId) const;
    // Out of the drag container, back on top of the main layer.
    void backOnTop(display::TimelineMovie* movie);
    // A dragged item that reached no target: back to its start, with its sound; the drag ends.
    void sendBack(std::int32_t numId);
    void scareAt(engine::events::Touch* touch);
    void onTap(display::ISensor* sensor);
    void walkIntoBurrow();
    display::TimelineMovie* layerMovie(const char* name) const;
};

}  // namespace scenes
