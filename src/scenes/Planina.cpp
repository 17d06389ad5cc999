/*
 * Builds the meadow from the "ScenePlanina" timeline, lays rectangle sensors over it, and drives
 * it from two inputs: sensor touches sorted into began, ended and moved lists, and timeline labels
 * reported to onAnimLabel. Pressing a flower sensor plays its tone through playTrubka, which holds
 * one timestamp per tone. Pressing "KlikBrouk" hides the scene's beetle movie and lifts a drag
 * copy; dropBeetle later settles it by the sensor under the finger. Label handlers set the scene's
 * boolean flags and switch sensors on and off, so what a tap does depends on how far the timelines
 * have run.
 */
#include "scenes/Planina.h"

#include <string>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

// One rectangle sensor on the meadow layer: its name, top-left corner and size in layer
// coordinates, passed unchanged to addQuadSensor.
struct SensorSpot {
    const char* name;
    double x, y, width, height;
};

// Registration order matters: of two enabled sensors that overlap, the later one is hit (the
// flower heads lie over the stems).
const SensorSpot kSpots[] = {
    {"BroukLezi", 1241, 682, 116, 104}, {"PesPadak", 795, 744, 207, 76}, {"PesVenku", 699, 765, 105, 60},
    {"Sloup", 514, 655, 40, 193},       {"Motyl", 858, 381, 78, 63},     {"Kvet", 1580, 540, 76, 76},
    {"Slahoun", 1351, 269, 437, 234},   {"BroukCeka", 1241, 684, 178, 148},
    {"T0b", 814, 1033, 32, 102},        {"T1b", 867, 1052, 25, 99},      {"T2b", 895, 1065, 29, 106},
    {"T3b", 929, 1102, 22, 88},         {"T4b", 955, 1102, 24, 95},      {"T5b", 987, 1107, 33, 93},
    {"T6b", 1039, 1112, 51, 88},        {"T1", 831, 990, 42, 45},        {"T2", 853, 1014, 45, 45},
    {"T0", 784, 990, 48, 45},           {"T3", 886, 1012, 48, 60},       {"T5", 924, 1035, 74, 72},
    {"T6", 987, 1035, 103, 77},         {"T4", 924, 1002, 48, 42},
};

// The tone of a flower's head ("T0" to "T6", volume 0.7) or stem ("T0b" to "T6b", volume 1.0).
bool flowerTone(const std::string& name, std::int32_t& id, double& volume) {
    // Accepts only "T", then a digit 0 to 6, then an optional "b". For example, "T4b" gives id 4
    // at volume 1.0 and "T4" gives id 4 at volume 0.7. "T7", "Tb", "T4x" and "Kvet" return false
    // and leave id and volume unchanged.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'T' || name[1] < '0' || name[1] > '6') return false;
    if (name.size() == 3 && name[2] != 'b') return false;
    id = name[1] - '0';
    volume = name.size() == 3 ? 1.0 : 0.7;
    return true;
}

}  // namespace

Planina::Planina() : Scene("Planina") {}

void Planina::onInit() {
    Scene::onInit();
    core::Global::playAtmoLoop("Planina/MusicPadak", 1.0, 3.0);
    core::Global::playAtmoLoop("Planina/AtmoPlanina", 1.0, 3.0);

    // Registered before the meadow is built: its first frame places the objects they ride in.
    sensorKlikSkret = lang::Ref<engine::display::DisplayObject>(
        &addQuadSensor(this, "KlikSkret", -33, -50, 66, 100, true, true)->sensorObject());
    // Its quad starts at 0,0, whereas "KlikSkret" is centred on its origin; onAddNamedObject later
    // moves both into the sprites of the same name.
    sensorKlikBrouk = lang::Ref<engine::display::DisplayObject>(
        &addQuadSensor(this, "KlikBrouk", 0, 0, 85, 63, true, true)->sensorObject());
    // The cast keeps the object only if it is a TimelineSprite; this Ref then holds the layer
    // until dispose.
    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("ScenePlanina", false).get()));

    display::ISensor* bg = addQuadSensor(_layerScene.get(), "BG", 0, 0, gameWidth, gameHeight, true, true);
    // Index 0 puts the full-screen "BG" sensor beneath all the spot sensors added next, so it only
    // receives touches that miss them.
    _layerScene->addChildAt(lang::Ref<engine::display::DisplayObject>(&bg->sensorObject()), 0);
    for (const SensorSpot& spot : kSpots) {
        display::ISensor* sensor =
            addQuadSensor(_layerScene.get(), spot.name, spot.x, spot.y, spot.width, spot.height, true, true);
        // Only "Slahoun" is tilted, by 0.4433 radians; the other spots stay axis-aligned.
        if (std::string(spot.name) == "Slahoun") sensor->sensorObject().setRotation(0.4433);
    }
    // These five start switched off, and labels switch them on later: "PesVenku" enables PesVenku
    // and Sloup, "Motyl1" enables Motyl, "Pestik1" enables Slahoun, and "BroukCeka", "SkretDole"
    // or "TestPad" enable BroukCeka.
    std::vector<lang::String> off{"PesVenku", "Sloup", "Motyl", "Slahoun", "BroukCeka"};
    mGlobal.disableSensors(off);

    // movieNamed may give null; later uses of these movies are guarded by null checks.
    animMotyl = movieNamed(_layerScene.get(), "Motyl");
    animSkret = movieNamed(_layerScene.get(), "Skret");
    animPes = movieNamed(_layerScene.get(), "Pes");
    animBrouk = movieNamed(_layerScene.get(), "Brouk");
    animBroucek = movieNamed(_layerScene.get(), "Broucek");
    animKvet = movieNamed(_layerScene.get(), "Kvet");
    animSlah = movieNamed(_layerScene.get(), "Slahoun");
    if (animSkret) animSkret->setTouchable(true);
    if (animBroucek) animBroucek->setTouchable(true);
    // sprKlikBrouk is set only in onAddNamedObject, so this line has an effect only if the
    // timeline already reported "KlikBrouk" while it was built above.
    if (sprKlikBrouk) sprKlikBrouk->setTouchable(true);

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    // Index 0 of the parent puts the stars behind the whole scene.
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(1200, 740);
    stars->setScale(1.0);
    stars->setRotation(1.5707963267949);
    // These values belong to the Hvezdy class, not to this object, so they stay in force until
    // another scene sets them. Here there is no spin, and the speed is -10 times (defaultSpeed +
    // 0.0000005).
    display::Hvezdy::rotSpeed = 0;
    display::Hvezdy::speed = (display::Hvezdy::defaultSpeed() + 0.0000005) * -10;

    if (_layerScene->pivotX() != 850) _layerScene->setPivotX(850);
    if (_layerScene->pivotY() != 600) _layerScene->setPivotY(600);
    _layerScene->setTouchable(true);
    // Appending at numChildren draws the meadow above anything already in the scene.
    addChildAt(_layerScene, numChildren());
    AnimSkretLayer = _layerScene.get();
    addBoky();
    host::system::System::pauseForGCIfCollectionImminent(0);
    // Places the layers once before the first frame, with no time passed.
    updateParalax(0);
    core::Global::addAchievement("Planina");
    focusTo(0, -0.5, 0.2549019607843136, false, false, false);
}

void Planina::updateParalax(double passedTime) {
    placeLayers(_layerScene.get(), Placement::BarsThenStars, passedTime);
}

void Planina::playTrubka(std::int32_t id, double volume) {
    // Ids outside 0 to 6 would index past numTrubky. Without a current juggler there is no clock,
    // so nothing plays.
    if (id < 0 || id > 6) return;
    auto* juggler = engine::core::Engine::currentJuggler();
    if (!juggler) return;
    const auto slot = static_cast<std::size_t>(id);
    // For example, if tone 3 started at 10.2 s, a press at 10.6 s (0.4 s later) is ignored and one
    // at 10.8 s plays. Because the stamps start at 0, no tone plays during the first half-second
    // of juggler time. Written as a negated comparison, a NaN difference also blocks the tone.
    if (!(juggler->elapsedTime() - numTrubky[slot] > 0.5)) return;
    core::Global::playSound("Planina/T" + std::to_string(id), volume);
    // The stamp is taken only when the tone actually plays, so ignored presses do not extend the
    // wait.
    numTrubky[slot] = juggler->elapsedTime();
}

// Called for named objects of the timeline. It keeps the sprites and moves the sensors made in
// onInit into them, so each sensor moves with its sprite.
void Planina::onAddNamedObject(engine::display::DisplayObject* object) {
    if (!object) return;
    const lang::String& name = object->name();
    if (name == "KlikBrouk") {
        sprKlikBrouk = dynamic_cast<display::TimelineSprite*>(object);
        if (sprKlikBrouk && sensorKlikBrouk) sprKlikBrouk->addChild(sensorKlikBrouk);
        // The sprite's container is made touchable too, because the sensor now sits two levels
        // inside it.
        if (object->parent()) object->parent()->setTouchable(true);
    } else if (name == "KlikSkret") {
        sprKlikSkret = dynamic_cast<display::TimelineSprite*>(object);
        if (sprKlikSkret && sensorKlikSkret) sprKlikSkret->addChild(sensorKlikSkret);
    } else if (name == "SkretPadak") {
        animSkretPadak = dynamic_cast<display::TimelineMovie*>(object);
    }
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Planina::onTouchSensor(engine::events::TouchEvent* e) {
    // Returns at once unless eventSensor accepts the event.
    if (!eventSensor(e)) return;
    sortTouches(e);
    // The loops below read local copies, so handlers that re-sort the shared lists do not disturb
    // the iteration.
    const auto began = sTouchesBegan, ended = sTouchesEnded, moved = sTouchesMoved;
    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        const std::string& name = sensor->sensorName().value();
        std::int32_t tone = 0;
        double volume = 0;
        // Tones sound on press, not on release, and are not affected by the tap-or-move check used
        // for releases.
        if (flowerTone(name, tone, volume)) {
            playTrubka(tone, volume);
        } else if (name == "KlikBrouk" && !draggingObject) {
            if (animBroucek) {
                if (display::TimelineMovie* inner = firstMovie(animBroucek.get())) inner->stopAll();
                animBroucek->setVisible(false);
            }
            // mPoint is set to the touch's position in scene coordinates just before the drag copy
            // is created.
            touch->getLocation(this, mPoint);
            onDragItem("Broucek", 1.2, -50);
            bindDrag(touch);
            core::Global::playSound("Planina/BroukVzani", 1.0);
        }
        // Every pressed touch that hit a sensor is recorded, whether or not it started anything.
        recordPress(e, touch);
    }
    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        // Releases over disabled sensors are skipped here; a carried beetle in that case is
        // handled by onDragTouchEnded.
        if (!sensor || !sensor->enabled()) continue;
        // A release counts as a tap only when the touch was not a move (bWasMoving).
        if (!bWasMoving) onTap(sensor);
        // The drop belongs to the finger that carries the beetle, whatever the camera did.
        if (sensor->sensorName() == "KlikBrouk" && carriesItem(touch)) dropBeetle(touch);
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        // Moving over "KlikBrouk" moves the drag copy; moving over any other sensor only updates
        // mPoint.
        if (sensor->sensorName() == "KlikBrouk") followTouch(touch);
        else touch->getLocation(this, mPoint);
    }
}

void Planina::onTap(display::ISensor* sensor) {
    const lang::String& name = sensor->sensorName();
    if (name == "PesPadak") {
        // bPesVen lets the "TestPes" label resume the dog's parent movie. Disabling the sensor
        // makes this a one-time tap.
        bPesVen = true;
        sensor->setEnabled(false);
    } else if (name == "Sloup") {
        if (display::TimelineMovie* inner = firstMovie(animPes.get())) inner->play();
        // Playing the dog from the pole turns PesVenku off, so the dog cannot be started a second
        // time from there.
        mGlobal.disableSensor("PesVenku");
    } else if (name == "PesVenku") {
        if (display::TimelineMovie* inner = firstMovie(animPes.get())) inner->play();
        sensor->setEnabled(false);
    } else if (name == "KlikSkret") {
        // The sensor object removes itself from its sprite, so the gnome can be tapped only once;
        // the parachute movie restarts at frame 2.
        sensor->sensorObject().removeFromParent();
        if (animSkretPadak) animSkretPadak->gotoAndPlay(2);
    } else if (name == "Motyl") {
        if (animMotyl) animMotyl->gotoAndStop(3);
        mGlobal.disableSensor("Motyl");
    } else if (name == "Kvet") {
        // The flower ignores taps while bSlah is set, that is, between the "Slah" and "Slah0"
        // labels.
        if (!bSlah && animKvet) animKvet->play();
    } else if (name == "BroukLezi") {
        // Returns from onTap only; the caller goes on with the next released touch.
        if (!animBrouk) return;
        animBrouk->speedUp(60, 1.3, 30);
        // The click sound plays only while the beetle movie is at frame 19 or earlier.
        if (animBrouk->currentFrame() <= 19) core::Global::playSound("Planina/BroukVelkejKlik", 1.0);
    } else if (name == "BroukCeka") {
        core::Global::playSound("Planina/BroukVzani", 1.0);
        // bSkretDole is set by the "SkretDole" label. Until then the tap only plays the sound and
        // calls rekniNevim(2); afterwards it succeeds once and disables its own sensor.
        if (bSkretDole) {
            if (animPes) animPes->gotoAndStop(4);
            if (animBroucek) animBroucek->gotoAndStop(3);
            std::vector<lang::String> off{"BroukCeka"};
            mGlobal.disableSensors(off);
        } else {
            mGlobal.rekniNevim(2);
        }
    } else if (name == "Slahoun") {
        mGlobal.rekniNevim(2);
    }
}

void Planina::dropBeetle(engine::events::Touch* touch) {
    // The hit test uses the finger's global position, not the position of the carried picture.
    mPoint = host::geom::Point(touch->globalX(), touch->globalY());
    display::ISensor* under = mGlobal.hitTestSensor(mPoint);
    // A drop on "Slahoun" makes the beetle visible at frame 2 and removes its sensor, so it can no
    // longer be lifted. It also stops and hides the plant.
    if (under && under->sensorName() == "Slahoun") {
        if (animBroucek) animBroucek->setVisible(true);
        if (sensorKlikBrouk) sensorKlikBrouk->removeFromParent();
        if (animBroucek) animBroucek->gotoAndStop(2);
        if (animSlah) {
            animSlah->stop();
            animSlah->setVisible(false);
        }
    } else {
        // Any other drop, including one that hits no sensor, shows the beetle again, resumes its
        // inner movie and calls rekniNevim(2).
        if (animBroucek) {
            animBroucek->setVisible(true);
            if (display::TimelineMovie* inner = firstMovie(animBroucek.get())) inner->play();
        }
        mGlobal.rekniNevim(2);
    }
    // Both outcomes play the drop sound and remove the drag copy.
    core::Global::playSound("Planina/BroukPolozeni", 1.0);
    removeDraggingObject();
}

void Planina::onDragTouchEnded(engine::events::Touch* touch) {
    // The scene's own pass did not drop it (its sensor was switched off meanwhile): the beetle
    // still lands, so it is never left hidden.
    if (touch) dropBeetle(touch);
    else removeDraggingObject();
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

void Planina::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    // movie is null when the labelled container is not a TimelineMovie; every handler that uses it
    // checks for null first.
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    if (label == "TestPes") {
        // Resumes the parent of the labelled movie, and only after a "PesPadak" tap.
        if (bPesVen && anim) {
            if (auto* parentMovie = dynamic_cast<display::TimelineMovie*>(anim->parent())) parentMovie->play();
        }
    } else if (label == "Sed") {
        // On about half of the passes the movie restarts at frame 1.
        if (lang::random() > 0.5 && movie) movie->gotoAndPlay(1);
    } else if (label == "Houp1") {
        // "Houp1" and "Houp0" open and close a window; "TestPad" acts only inside it.
        bHoup = true;
    } else if (label == "Houp0") {
        bHoup = false;
    } else if (label == "TestPad") {
        if (!bHoup) return;
        // Inside the window the gnome's sensor is removed, the dog goes to frame 3, the gnome is
        // hidden, and Sloup and KlikSkret are switched off. BroukCeka is enabled again if its
        // label has already come.
        if (sensorKlikSkret) sensorKlikSkret->removeFromParent();
        if (animPes) animPes->gotoAndStop(3);
        if (animSkret) {
            animSkret->stopAll();
            animSkret->setVisible(false);
        }
        std::vector<lang::String> off{"Sloup", "KlikSkret"};
        disableSensors(off);
        if (bBroukCeka) mGlobal.enableSensor("BroukCeka");
    } else if (label == "Motyl1") {
        // Motyl can be tapped only between "Motyl1" and "Motyl0", and bMotyl tracks that same
        // window.
        mGlobal.enableSensor("Motyl");
        bMotyl = true;
    } else if (label == "Motyl0") {
        bMotyl = false;
        mGlobal.disableSensor("Motyl");
        if (animMotyl) animMotyl->gotoAndStop(2);
    } else if (label == "Motyl2" || label == "Motyl3") {
        if (animMotyl) animMotyl->gotoAndStop(1);
    } else if (label == "Slah") {
        bSlah = true;
        if (animKvet) animKvet->play();
    } else if (label == "Slah0") {
        bSlah = false;
        if (animKvet) animKvet->play();
    } else if (label == "KvetOtevreny") {
        // When the flower is open while bSlah is set, the flower stops and the plant plays.
        // Otherwise, if the butterfly window is open, it closes the window and sends the butterfly
        // to frame 3, the same frame a tap gives.
        if (bSlah) {
            if (animKvet) animKvet->stop();
            if (animSlah) animSlah->play();
        } else if (bMotyl) {
            bMotyl = false;
            mGlobal.disableSensor("Motyl");
            if (animMotyl) animMotyl->gotoAndStop(3);
        }
    } else if (label == "KvetZavreny") {
        // While bSlah is set, the closing flower restarts at frame 2, so it keeps opening and
        // closing.
        if (bSlah && animKvet) animKvet->gotoAndPlay(2);
    } else if (label == "PesVenku") {
        if (movie) movie->stop();
        std::vector<lang::String> on{"PesVenku", "Sloup"};
        enableSensors(on);
    } else if (label == "PesSloup") {
        if (animPes) animPes->gotoAndStop(2);
    } else if (label == "SkretDole") {
        // The flag lets a later "BroukCeka" tap succeed.
        bSkretDole = true;
        if (movie) movie->stop();
        if (bBroukCeka) mGlobal.enableSensor("BroukCeka");
    } else if (label == "SloupHoup") {
        if (animSkret) animSkret->gotoAndPlay(2);
    } else if (label == "RemKlik") {
        if (sensorKlikSkret) sensorKlikSkret->removeFromParent();
    } else if (label == "Zvedani") {
        if (animBrouk) {
            animBrouk->stopAll();
            animBrouk->setVisible(false);
        }
        mGlobal.disableSensor("BroukLezi");
    } else if (label == "BroukCeka") {
        // Whichever of "BroukCeka", "SkretDole" or "TestPad" comes, BroukCeka is switched on once
        // bBroukCeka is set.
        bBroukCeka = true;
        mGlobal.enableSensor("BroukCeka");
        if (animSlah) {
            animSlah->setVisible(true);
            animSlah->play();
        }
    } else if (label == "Pestik1") {
        mGlobal.enableSensor("Slahoun");
    } else if (label == "Pestik0") {
        // "Pestik0" closes the Slahoun drop window and also clears bSlah.
        bSlah = false;
        mGlobal.disableSensor("Slahoun");
    } else if (label == "Nevim1") {
        mGlobal.rekniNevim(2);
    } else if (label == "Nevim2") {
        mGlobal.rekniNevim(3);
    } else if (label == "Odchod") {
        // Fades out over 1.4 and moves to "Les", passing "Planina" as the position.
        mGlobal.zatmeni(true, 1.4, "Les", "Planina", true);
    }
}

void Planina::dispose() {
    // The layer is disposed first; then the held Refs are cleared, and the base cleanup runs last.
    if (_layerScene) _layerScene->removeAndDispose();
    for (auto* field :
         {&animMotyl, &animSkret, &animSkretPadak, &animPes, &animBrouk, &animBroucek, &animKvet, &animSlah}) {
        *field = nullptr;
    }
    sprKlikBrouk = nullptr;
    sprKlikSkret = nullptr;
    sensorKlikSkret = nullptr;
    sensorKlikBrouk = nullptr;
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
