#pragma once
// The meadow where the gnome lands by parachute. Seven trumpet flowers sound their tones under
// the finger (a tone does not start again within half a second); the gnome hangs on his
// parachute until touched; a dog, a pole with a swing, a butterfly, a flower and a tall plant
// answer touches and each other's labels; the small beetle is carried onto the plant, and once it
// waits there a touch sends the dog and the beetle on, and the gnome leaves for the forest.

#include <array>

#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "scenes/Scene.h"

namespace scenes {

class Planina : public Scene {
public:
    Planina();

    void onInit() override;
    void updateParalax(double passedTime) override;
    void onTouchSensor(engine::events::TouchEvent* e) override;
    void onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) override;
    void onAddNamedObject(engine::display::DisplayObject* object) override;
    void dispose() override;

    // Plays tone `id` (0 to 6) unless it started at most half a second ago on the main juggler.
    void playTrubka(std::int32_t id, double volume);

    bool bPesVen = false, bHoup = false, bSlah = false, bSkretDole = false, bBroukCeka = false, bMotyl = false;
    lang::Ref<display::TimelineMovie> animMotyl, animSkret, animSkretPadak, animPes, animBrouk, animBroucek, animKvet,
        animSlah;
    lang::Ref<display::TimelineSprite> _layerScene;
    lang::Ref<display::TimelineSprite> sprKlikSkret, sprKlikBrouk;
    lang::Ref<engine::display::DisplayObject> sensorKlikSkret, sensorKlikBrouk;
    // When each tone last started, in seconds of the main juggler.
    std::array<double, 7> numTrubky{};

protected:
    void onDragTouchEnded(engine::events::Touch* touch) override;

private:
    void onTap(display::ISensor* sensor);
    void dropBeetle(engine::events::Touch* touch);
};

}  // namespace scenes
