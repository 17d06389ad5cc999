/*
 * Runs the lighthouse scene built from the timeline "MajakVse". onInit finds the named movies,
 * adds the quad sensors of the main layer and of the cupboard container, and picks the start state
 * from the scene the player arrived from. The gnome walks by stopping animSkret on a segment
 * frame. The segment's labels NaA, NaB, NaC and NaD report arrival at stops 0, 2, 3 and 5, and
 * onSkretChuzeStop then enables that stop's sensors. A destination tapped during a walk waits in
 * nextAnim until an arrival label takes it up. onTouchSensor starts kettle and balloon drags from
 * new touches, sends releases to walkTap, otherTap and the drop handlers, and moves the item with
 * moving fingers. onAnimLabel drives the sailor, boat boarding, fuelling, the balloon and the
 * kettle brew. It keeps the shared state of States::Majak (napity, konev, balonek, nasaty,
 * natankoval) together with the scene's own flags.
 */
#include "scenes/Majak.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "States.h"
#include "core/Assets.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "host/trace.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;

// Writes the coordinate only when it differs from the current one.
void setXIfDifferent(DisplayObject& o, double x) {
    if (o.x() != x) o.setX(x);
}
void setYIfDifferent(DisplayObject& o, double y) {
    if (o.y() != y) o.setY(y);
}

// The engine's current juggler may be null; every caller here checks it before adding a tween.
engine::animation::Juggler* mainJuggler() { return engine::core::Engine::currentJuggler(); }

// Dereferences States::Majak without a check, so that table must exist while the scene runs.
states::StatesMajak& tables() { return *game::States::Majak; }

// Returns true at the first equal name; an empty list gives false.
bool isOneOf(const lang::String& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n) return true;
    }
    return false;
}

// The walk-stop sensors, switched on or off as one group.
const char* const kStops[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6"};
// Sensors of the cupboard's contents: enabled by openSkrin and disabled by closeSkrin.
const char* const kSkrinItems[] = {"Konvice", "Kohoutek", "Rum", "Kafe", "Sul", "Oil", "Chilli"};

// Turns a list of literals into the String vector that the sensor helpers take.
std::vector<lang::String> names(std::initializer_list<const char*> list) {
    return std::vector<lang::String>(list.begin(), list.end());
}

}  // namespace

// Position -1 means the gnome is at no stop. walkTap's switch ignores it until an arrival label
// reports a stop.
Majak::Majak() : Scene("Majak") { skretPozice = -1; }

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void Majak::onInit() {
    Scene::onInit();

    // The asset has to be a TimelineSprite; later code dereferences the result without a check.
    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("MajakVse", false).get()));
    addMainLayer(_layerScene.get(), true);

    DisplayObjectContainer* layer = _layerScene.get();
    animSkret = movieNamed(layer, "Skret");
    animPes = movieNamed(layer, "Pes");
    animNamornik = movieNamed(layer, "Namornik");
    animZvonecek = movieNamed(layer, "Zvonecek");
    animDmychadlo = movieNamed(layer, "Dmychadlo");
    animPumpa = movieNamed(layer, "Pumpa");
    animHadice = movieNamed(layer, "Hadice");
    animBalonek = movieNamed(layer, "Balonek");
    animLod = movieNamed(layer, "Lod");
    animSkrinDvere = movieNamed(layer, "SkrinDvere");
    animKonvice = movieNamed(layer, "Konvice");
    // The lighthouse wall. "DoMajaku" fades it out, and "ZMajaku" puts it back on top and fades it
    // in. "Uvareny" checks its alpha.
    sprMajak = lang::Ref<DisplayObject>(layer->getChildByName("Majak"));
    objSkrin = lang::Ref<DisplayObjectContainer>(dynamic_cast<DisplayObjectContainer*>(layer->getChildByName("Skrin")));
    // The kettle is art: after a drop it lies among the sensors and must not take their touches.
    if (animKonvice) animKonvice->setTouchable(false);

    display::ISensor* bg = addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    // Moving the BG sensor's object to index 0 of the layer keeps it under every other child and
    // sensor.
    layer->addChildAt(lang::Ref<DisplayObject>(&bg->sensorObject()), 0);

    // A sensor rectangle (x, y, width, height) in its parent's coordinates, and whether it is
    // enabled when created.
    struct Spot {
        const char* name;
        double x, y, w, h;
        bool on;
    };
    // Entries created disabled are switched on later. Lano2, Skrin and Ohen come on at stop 5 and
    // SkBalon on an arrival with the balloon. NamornikKonev is a target during a kettle drag,
    // Balonek2 during a balloon drag.
    static const Spot mainSpots[] = {
        {"P3", 283, 731, 463, 109, true},          {"Lano", 205, 553, 35, 151, true},
        {"P5", 294, 582, 189, 133, true},          {"Namornik", 586, 689, 113, 135, true},
        {"Zvonecek", 617, 547, 36, 50, true},      {"P4", 0, 259, 168, 508, true},
        {"P0", 102, 702, 181, 145, true},          {"P1", 821, 705, 795, 140, true},
        {"P2", 1047, 597, 236, 109, true},         {"Otvor", 1007, 888, 72, 55, true},
        {"Dmychadlo", 513, 986, 127, 66, true},    {"Pumpa", 679, 958, 46, 66, true},
        {"Balonek", 730, 917, 71, 89, true},       {"P6", 322, 1083, 346, 121, true},
        {"Lano2", 182, 528, 80, 203, false},       {"Skrin", 451, 597, 62, 110, false},
        {"Ohen", 340, 216, 148, 163, false},       {"OhenKonev", 370, 223, 87, 75, true},
        {"SkBalon", 133, 647, 92, 151, false},     {"NamornikKonev", 543, 488, 253, 337, false},
        {"Balonek2", 703, 887, 134, 157, false},
    };
    for (const Spot& s : mainSpots) {
        display::ISensor* sensor = addQuadSensor(layer, s.name, s.x, s.y, s.w, s.h, true, true);
        if (!s.on) sensor->setEnabled(false);
    }
    // Coordinates relative to objSkrin, so these sensors move and scale with the cupboard.
    // SkrinVnitrek is the kettle's drop target inside it.
    static const Spot skrinSpots[] = {
        {"Konvice", -85, -134, 144, 132, true}, {"Kohoutek", 59, -106, 55, 54, true},
        {"Rum", -117, 22, 58, 146, true},       {"Kafe", 1, 35, 58, 130, true},
        {"Sul", 80, 68, 41, 97, true},          {"Oil", -63, 22, 70, 153, true},
        {"Chilli", 50, 94, 37, 82, true},       {"SkrinVnitrek", -156, -226, 311, 423, false},
    };
    for (const Spot& s : skrinSpots) {
        display::ISensor* sensor = addQuadSensor(objSkrin.get(), s.name, s.x, s.y, s.w, s.h, true, true);
        if (!s.on) sensor->setEnabled(false);
    }

    AnimSkretLayer = layer;

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(1200, 740);
    stars->setScale(0.5);
    stars->setRotation(1.5707963267949);
    display::Hvezdy::rotSpeed = 0;
    display::Hvezdy::speed = (display::Hvezdy::defaultSpeed() + 0.0000005) * -10;

    // Everything starts switched off, then only the start set is enabled. The arrival branch below
    // may narrow this further.
    mGlobal.disableAllSensors(true);
    auto startOn = names({"Lano", "Zvonecek", "Dmychadlo", "Namornik", "Pumpa"});
    mGlobal.enableSensors(startOn);

    mGlobal.zatmeni(false, 0.6);

    // The cupboard's closed state: small at (485, 646), scale 0.224, invisible. closeSkrin tweens
    // back to exactly these values, and openSkrin tweens to (953, 320) at scale 1.2.
    if (objSkrin->x() != 485) objSkrin->setX(485);
    if (objSkrin->y() != 646) objSkrin->setY(646);
    objSkrin->setScale(0.224);
    objSkrin->setAlpha(0);
    objSkrin->setTouchable(true);

    tables().napity = false;
    // konev 1 is the kettle in the cupboard, the value closeSkrin and a drop on SkrinVnitrek also
    // set; 3 is the kettle on the fire.
    tables().konev = 1;

    const lang::String& arrival = mGlobal.lastScenePosition;
    // Coming from "Tuleni" the gnome starts on segment frame 7, or 11 with the balloon, and all
    // sensors go off. The arrival labels enable them again (frame 11 is checked at "NaA"). Any
    // other arrival earns the achievement and resets both tables.
    if (arrival == "Tuleni" || arrival == "TuleniBalon") {
        const bool withBalloon = arrival == "TuleniBalon";
        animSkret->gotoAndStop(withBalloon ? 11 : 7);
        animPes->gotoAndStop(2);
        if (display::TimelineMovie* dog = firstMovie(animPes.get())) dog->stop();
        mGlobal.disableAllSensors(true);
        focusTo(0, withBalloon ? -2 : 2, 0.25490196078431354, false, false, false);
        weekFocusTo(0, 0.08594595334625872, 0.2545828001072254, 5);
    } else {
        mGlobal.enableSensor("Balonek");
        core::Global::addAchievement("Majak");
        focusTo(0, -2, 0.25490196078431354, false, false, false);
        weekFocusTo(0, -0.2097181749755157, 0.25490196078431354, 5);
        game::States::Majak->reset();
        game::States::Tuleni->reset();
    }
    // Shows the stand frame kept in the table: 1 after "Vypusteny", 2 after a balloon dropped on
    // the stand, 3 after "VzalBal".
    animBalonek->gotoAndStop(tables().balonek);

    host::system::System::pauseForGCIfCollectionImminent(0);
    addBoky();
    updateParalax(0);
}

void Majak::updateParalax(double passedTime) {
    placeLayers(_layerScene.get(), Placement::StarsPlacedAndBars, passedTime);
}

void Majak::onAddNamedObject(DisplayObject* object) {
    if (!object) return;
    // The boat's cover object is hidden as soon as it is added.
    if (object->name() == "KrytkaLod") {
        object->setVisible(false);
    } else if (object->name() == "LodObj") {
        // A boat fuelled on an earlier visit keeps its fuelled look.
        if (tables().natankoval) {
            // Advances the fuel movie one frame, as the label "Natankovano" does when fuelling
            // finishes.
            if (auto* fuel = dynamic_cast<display::TimelineMovie*>(object)) fuel->nextFrame();
        }
    }
}

void Majak::dispose() {
    // The layer goes first, then every movie reference is cleared. The bubbling channels are
    // stopped so they do not play on after the scene. mDrag is reset so no drag state survives.
    if (_layerScene) _layerScene->removeAndDispose();
    animSkret = animPes = animNamornik = animZvonecek = animDmychadlo = animPumpa = animHadice = animBalonek =
        animLod = nullptr;
    animSkrinDvere = animKonvice = nullptr;
    sprMajak = nullptr;
    objSkrin = nullptr;
    stopBubbling();
    _layerScene = nullptr;
    mDrag = Drag::None;
    Scene::dispose();
}

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

DisplayObjectContainer* Majak::interior() const {
    // The boat's interior is child 0 of child 0 of animLod. The result is null when any level is
    // missing or is not a container.
    auto* boat = dynamic_cast<DisplayObjectContainer*>(animLod && animLod->numChildren() > 0 ? animLod->getChildAt(0)
                                                                                              : nullptr);
    if (!boat || boat->numChildren() == 0) return nullptr;
    return dynamic_cast<DisplayObjectContainer*>(boat->getChildAt(0));
}

display::TimelineMovie* Majak::interiorMovie(const char* name) const {
    DisplayObjectContainer* inside = interior();
    return inside ? dynamic_cast<display::TimelineMovie*>(inside->getChildByName(name)) : nullptr;
}

// The kettle image inside the cupboard, shown while the kettle rests there and hidden while it is
// carried or on the fire.
DisplayObject* Majak::skrinKonvice() const { return objSkrin ? objSkrin->getChildByName("Konvice") : nullptr; }

bool Majak::skretJde() const {
    // The gnome counts as walking while its current segment, the first child movie of animSkret,
    // is playing. With no segment it counts as standing.
    display::TimelineMovie* segment = animSkret ? firstMovie(animSkret.get()) : nullptr;
    return segment && segment->isPlaying();
}

// A walk is chosen by the frame of animSkret; the arrival and mid-walk labels handled in
// onAnimLabel come from that segment.
void Majak::walk(std::int32_t segment) { animSkret->gotoAndStop(segment); }

void Majak::disableStops() {
    std::vector<lang::String> stops(std::begin(kStops), std::end(kStops));
    disableSensors(stops);
}

void Majak::disableCupboard() {
    auto cupboard = names({"Skrin", "Ohen", "OhenKonev"});
    disableSensors(cupboard);
}

void Majak::stopBubbling() {
    // The two channels fade out over different times, 0.4 s and 0.9 s. Both references are
    // cleared, so a second call does nothing.
    if (sndBub1) core::Global::stopChannel(sndBub1, 0.4);
    if (sndBub2) core::Global::stopChannel(sndBub2, 0.9);
    sndBub1 = nullptr;
    sndBub2 = nullptr;
}

void Majak::wallIn() {
    if (!sprMajak || !_layerScene) return;
    // Put back on top of the main layer before the 1.5 s fade-in. With no juggler the tween is
    // never run, and the alpha stays as it was.
    _layerScene->addChildAt(sprMajak, _layerScene->numChildren());
    auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(sprMajak.get()), 1.5, "easeOut");
    tween->fadeTo(1.0);
    if (auto* j = mainJuggler()) j->add(tween);
}

// ---------------------------------------------------------------------------------------------
// Walk stops and the cupboard
// ---------------------------------------------------------------------------------------------

void Majak::onSkretChuzeStop(std::int32_t pozice) {
    skretPozice = pozice;
    // At stop 2, P1 presses the boat's button (see walkTap), so it gets the button cursor there
    // and the walk cursor elsewhere.
    if (display::ISensor* p1 = mGlobal.getSensor("P1")) p1->setSensorCursor(pozice == 2 ? "button" : "walk");
    // Each stop only enables sensors. Whatever the walk switched off stays off unless it is listed
    // here, and other positions, -1 among them, change nothing.
    switch (pozice) {
        case 0: {
            auto on = names({"P1", "P2", "P4", "P5", "P6", "Namornik", "Lano", "Zvonecek", "Otvor", "Dmychadlo",
                             "Pumpa", "Balonek"});
            enableSensors(on);
            // At stop 0, the stop the gnome stands on (P0, P3) and the second rope stay off.
            auto off = names({"Lano2", "P0", "P3"});
            disableSensors(off);
            break;
        }
        case 2:
        case 3: {
            std::vector<lang::String> on(std::begin(kStops), std::end(kStops));
            enableSensors(on);
            break;
        }
        case 5: {
            auto on = names({"P1", "P2", "P3", "P4", "P0", "P6", "Skrin", "Ohen", "Lano", "Zvonecek", "Namornik",
                             "Lano2"});
            enableSensors(on);
            // Frame 3 is the kettle on the fire. It can then be lifted only through OhenKonev, not
            // from the cupboard, and it boils again if it holds water.
            if (animKonvice && animKonvice->currentFrame() == 3) {
                mGlobal.enableSensor("OhenKonev");
                mGlobal.disableSensor("Konvice");
                if (bVoda) {
                    if (display::TimelineMovie* boil = firstMovie(animKonvice.get())) boil->play();
                }
            }
            break;
        }
        default: break;
    }
}

void Majak::openSkrin() {
    // Tweens still running on the cupboard are removed first, so a close that has not finished
    // cannot fight the open.
    if (auto* j = mainJuggler()) j->removeTweens(objSkrin.get());
    auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(objSkrin.get()), 0.7, "easeOut");
    tween->fadeTo(1.0);
    tween->moveTo(953, 320);
    tween->scaleTo(1.2);
    // The door movie is set to frame 1 and its inner animation played; closeSkrin sets frame 2.
    animSkrinDvere->gotoAndStop(1);
    if (display::TimelineMovie* door = firstMovie(animSkrinDvere.get())) door->play();
    if (auto* j = mainJuggler()) j->add(tween);
    std::vector<lang::String> items(std::begin(kSkrinItems), std::end(kSkrinItems));
    enableSensors(items);
    bSkrinOpen = true;
    weekFocusTo(0, 1.2492647915047304, 0.5298304375130831, 2);
}

void Majak::closeSkrin() {
    if (auto* j = mainJuggler()) j->removeTweens(objSkrin.get());
    auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(objSkrin.get()), 0.7, "easeOut");
    tween->fadeTo(0);
    tween->moveTo(485, 646);
    tween->scaleTo(0.224);
    animSkrinDvere->gotoAndStop(2);
    if (auto* j = mainJuggler()) j->add(tween);
    std::vector<lang::String> items(std::begin(kSkrinItems), std::end(kSkrinItems));
    disableSensors(items);
    bSkrinOpen = false;

    // With no drag running, closing ends here. An item still held is handed back, and a carried
    // kettle goes into the cupboard whatever its earlier place.
    if (!draggingObject) return;
    if (mDrag == Drag::Balloon) {
        // The balloon goes back to the gnome as after a miss.
        balloonMissed();
        return;
    }
    // The kettle goes back into the cupboard. It is taken out of the drag container first: the
    // container is disposed with whatever it still holds.
    if (DisplayObject* image = skrinKonvice()) image->setVisible(true);
    kettleIntoScene();
    removeDraggingObject();
    mDrag = Drag::None;
    auto targets = names({"SkrinVnitrek", "NamornikKonev", "OhenKonev"});
    disableSensors(targets);
    animKonvice->gotoAndStop(1);
    // It rests in the cupboard now, wherever it was lifted from.
    tables().konev = 1;
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Majak::onTouchSensor(engine::events::TouchEvent* e) {
    // Events with no sensor are ignored.
    if (!eventSensor(e)) return;
    // Fills sTouchesBegan, sTouchesEnded and sTouchesMoved, which are copied below.
    sortTouches(e);
    // Copies: a tap may start or end a drag, and a label may come in between.
    const auto began = sTouchesBegan;
    const auto ended = sTouchesEnded;
    const auto moved = sTouchesMoved;

    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        // One item at a time: a new touch can start a drag only while draggingObject is empty.
        if (sensor && !draggingObject) {
            const lang::String& name = sensor->sensorName();
            if (name == "OhenKonev" || name == "Konvice") {
                touch->getLocation(this, mPoint);
                // The kettle can be lifted from the cupboard only on frame 1, the kettle at rest
                // there. Otherwise the touch is refused with rekniNe.
                if (name == "Konvice" && animKonvice->currentFrame() != 1) {
                    mGlobal.rekniNe();
                } else {
                    liftKettle(name);
                    bindDrag(touch);
                }
            } else if (name == "SkBalon") {
                touch->getLocation(this, mPoint);
                liftBalloon();
                bindDrag(touch);
            }
        }
        // Every new touch is recorded, whether or not it started a drag.
        recordPress(e, touch);
    }

    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        // A release on a disabled sensor does nothing, neither tap nor drop.
        if (!sensor || !sensor->enabled()) continue;
        const lang::String name = sensor->sensorName();
        // Taps count only while bWasMoving is false.
        if (!bWasMoving) {
            if (isOneOf(name, {"P0", "P1", "P2", "P3", "P4", "P5"}))
                walkTap(name);
            else
                otherTap(name);
        }
        // A drop happens only for the finger that carries the item, and only when its release ends
        // on the item's own sensor name. A release that ends on another name is not treated as a
        // drop here.
        if (draggingObject && carriesItem(touch)) {
            if (name == "OhenKonev" || name == "Konvice") {
                if (mDrag == Drag::Kettle) dropKettle(touch);
            } else if (name == "SkBalon") {
                if (mDrag == Drag::Balloon) dropBalloon(touch);
            }
        }
    }

    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        const lang::String& name = sensor->sensorName();
        // A finger moving over a drag sensor moves the item; any other moving finger only updates
        // mPoint.
        if (isOneOf(name, {"OhenKonev", "Konvice", "SkBalon"}))
            followTouch(touch);
        else
            touch->getLocation(this, mPoint);
    }
}

void Majak::walkTap(const lang::String& name) {
    // Taps on stops are ignored while the gnome walks; otherSkretPozice is still the stop it left.
    if (skretJde()) return;
    const bool p0p3 = name == "P0" || name == "P3";
    const bool p1p2 = name == "P1" || name == "P2";
    // The camera's home position and zoom, shared by several focus calls below.
    const double home = -0.2097181749755157, zoom = 0.25490196078431354;

    // First, at any stop.
    if (p1p2) {
        // With the cupboard open, P1, P2 and P4 only close it, and the gnome does not walk.
        if (bSkrinOpen) {
            closeSkrin();
            return;
        }
        weekFocusTo(0, home, zoom, 5);
    } else if (name == "P4") {
        if (bSkrinOpen) {
            closeSkrin();
            return;
        }
    } else if (name == "P5") {
        // The focus time, the last argument, is 2 from stop 2 and 5 from any other stop.
        weekFocusTo(0, 1.555561782315654, zoom, skretPozice == 2 ? 2 : 5);
    }

    // The walk segment depends on where the gnome stands. For example, at stop 5 a tap on P2
    // starts segment 3 and sets nextAnim to "P2". "NaA" at stop 0 then starts segment 4.
    switch (skretPozice) {
        case 0:
            if (p1p2) {
                walk(4);
            } else if (name == "P4") {
                walk(6);
                // Walk 6 leaves with every sensor off; no stop handler enables them on the way.
                mGlobal.disableAllSensors(true);
            } else if (name == "P5") {
                walk(2);
            }
            break;
        case 2:
            if (p0p3) {
                walk(5);
                disableStops();
            } else if (p1p2) {
                // The boat's button.
                walk(13);
                // Segment 13 starts from its frame 2. The boat goes to frame 3, and bLodDole makes
                // the next bellows puffs fuel it (see "Dmych1").
                if (display::TimelineMovie* segment = firstMovie(animSkret.get())) segment->gotoAndPlay(2);
                animLod->gotoAndStop(3);
                if (display::TimelineMovie* boat = firstMovie(animLod.get())) boat->gotoAndPlay(2);
                bLodDole = true;
                disableStops();
            } else if (name == "P4") {
                walk(5);
                disableStops();
            } else if (name == "P5") {
                walk(5);
                disableStops();
                nextAnim = "P5";
            }
            break;
        case 3:
            // From stop 3 every tap first walks segment 10 to stop 0, and the queued target
            // continues from there.
            walk(10);
            disableStops();
            if (p1p2) nextAnim = "P2";
            else if (name == "P4") nextAnim = "P4";
            else if (name == "P5") nextAnim = "P5";
            break;
        case 5:
            // A tap on P5 at stop 5 does nothing; the gnome is already there.
            if (name == "P5") break;
            walk(3);
            disableCupboard();
            if (p0p3) {
                if (bSkrinOpen) closeSkrin();
                weekFocusTo(0, home, zoom, 1);
            } else {
                // Stops other than P0 and P3 are reached from stop 0 by "NaA", which reads
                // nextAnim.
                nextAnim = name;
            }
            break;
        default: break;
    }
}

void Majak::otherTap(const lang::String& name) {
    if (isOneOf(name, {"Lano", "Lano2", "Zvonecek"})) {
        // Both ropes and the bell ring it. The bell's labels "Zvonek1" and "Zvonek0" then drive
        // the sailor.
        animZvonecek->gotoAndPlay(2);
    } else if (name == "P6") {
        mGlobal.rekniNe();
    } else if (name == "Dmychadlo") {
        animDmychadlo->play();
    } else if (name == "Pumpa") {
        animPumpa->play();
    } else if (name == "Balonek") {
        const std::int32_t stand = animBalonek->currentFrame();
        const double fetchY = -1.6046312830191019, fetchZoom = 0.2549018834402469;
        // The order of checks matters. A stand already holding the balloon (2) or one taken from
        // (3) refuses first, an open cupboard only closes, and a walking gnome only queues the
        // fetch. After that the walk depends on the stop.
        if (stand == 2) {
            mGlobal.rekniNe();
        } else if (stand == 3) {
            mGlobal.rekniNevim(2);
        } else if (bSkrinOpen) {
            closeSkrin();
        } else if (skretJde()) {
            nextAnim = "BereBalon";
        } else if (stand == 1 && skretPozice == 0) {
            walk(8);
            auto off = names({"Balonek", "P0", "P1", "P2", "P3", "P4", "P5", "P6"});
            disableSensors(off);
            nextAnim = "BereBalon";
            weekFocusTo(0, fetchY, fetchZoom, 6);
        } else if (stand == 1 && skretPozice == 2) {
            walk(5);
            auto off = names({"Balonek", "P0", "P1", "P2", "P3", "P4", "P5", "P6"});
            disableSensors(off);
            nextAnim = "BereBalon";
            // Position -1 while walking from stop 2; arrival labels set it again.
            skretPozice = -1;
            weekFocusTo(0, fetchY, fetchZoom, 10);
        } else if (stand == 1 && skretPozice == 5) {
            walk(3);
            if (bSkrinOpen) closeSkrin();
            auto off = names({"Balonek", "Skrin", "Ohen", "OhenKonev", "P0", "P1", "P2", "P3", "P4", "P5", "P6"});
            disableSensors(off);
            nextAnim = "BereBalon";
            weekFocusTo(0, fetchY, fetchZoom, 8);
        } else {
            mGlobal.rekniNevim(3);
        }
    } else if (name == "Skrin") {
        if (bSkrinOpen)
            closeSkrin();
        else
            openSkrin();
    } else if (isOneOf(name, {"Rum", "Oil", "Kafe", "Sul", "Chilli", "Kohoutek"})) {
        // The cupboard items react only while the kettle rests in the cupboard (frame 1). Each
        // plays once with its sensor off until its own label enables it again. numSkrinAnims
        // counts the running ones, and Konvice stays off until the count is back to zero.
        if (animKonvice->currentFrame() == 1) {
            if (auto* item = dynamic_cast<display::TimelineMovie*>(objSkrin->getChildByName(name))) item->play();
            if (display::ISensor* sensor = mGlobal.getSensor(name)) sensor->setEnabled(false);
            mGlobal.disableSensor("Konvice");
            ++numSkrinAnims;
            if (name == "Kohoutek") {
                if (auto* image = dynamic_cast<display::TimelineMovie*>(skrinKonvice())) image->play();
            }
        } else {
            // The reply number is random()*3 truncated to an integer.
            mGlobal.rekniNevim(static_cast<std::int32_t>(lang::random() * 3));
        }
    } else if (name == "Otvor") {
        mGlobal.rekniNevim(3);
    } else if (name == "Ohen") {
        mGlobal.rekniNevim(2);
    } else if (name == "Namornik") {
        const std::int32_t sailor = animNamornik->currentFrame();
        // Sailor frame 5 with the boat fuelled: he moves to frame 7, and the gnome walks back to
        // stop 0 with "DKon" queued to board. With the boat not fuelled he goes to frame 6.
        if (sailor == 5 && tables().natankoval) {
            animNamornik->gotoAndStop(7);
            if (!skretJde()) {
                if (skretPozice == 5) {
                    walk(3);
                    nextAnim = "DKon";
                } else if (skretPozice == 3) {
                    walk(10);
                    nextAnim = "DKon";
                }
            }
            mGlobal.disableAllSensors(true);
        } else if (sailor == 5) {
            animNamornik->gotoAndStop(6);
        } else if (bCekaNaOdchod && skretPozice == 0 && !skretJde()) {
            animNamornik->nextFrame();
            bCekaNaOdchod = false;
            walk(15);
            mGlobal.disableAllSensors(true);
        } else {
            mGlobal.rekniNevim(2);
        }
    }
    // "BG", "Konvice", "OhenKonev", "SkBalon", "NamornikKonev", "Balonek2", "SkrinVnitrek": no tap.
}

// ---------------------------------------------------------------------------------------------
// Drags
// ---------------------------------------------------------------------------------------------

void Majak::liftKettle(const lang::String& from) {
    // The kettle is set to (0, 0) and frame 2, the carried look, before it goes into the drag
    // container.
    setXIfDifferent(*animKonvice, 0);
    setYIfDifferent(*animKonvice, 0);
    animKonvice->gotoAndStop(2);
    onDragItemObject(animKonvice.get(), 1.2, -50);
    mDrag = Drag::Kettle;
    stopBubbling();
    // While the kettle is carried, the cupboard's inside and the sailor are valid targets; "Ohen"
    // and "OhenKonev" can also take it at the drop.
    auto targets = names({"SkrinVnitrek", "NamornikKonev"});
    enableSensors(targets);
    if (from == "Konvice") {
        if (DisplayObject* image = skrinKonvice()) image->setVisible(false);
        core::Global::playSound("Majak/SkloVziti1", 1.0);
    }
}

void Majak::liftBalloon() {
    // The gnome's holding segment goes to frame 2 while the balloon is away; balloonMissed sets
    // frame 1 again.
    if (display::TimelineMovie* holding = firstMovie(animSkret.get())) holding->gotoAndStop(2);
    mGlobal.enableSensor("Balonek2");
    onDragItem("Balonek", 1.2, -60);
    mDrag = Drag::Balloon;
}

display::ISensor* Majak::dropHit(engine::events::Touch* touch) {
    double lift = 0;
    // The lift is the carried item's y in its own unscaled units. For example, y -60 at scaleY 1.2
    // gives -50, so the point tested lies 50 above the finger. A zero scale gives no lift instead
    // of a division by zero.
    if (draggingObject && draggingObject->numChildren() > 0) {
        DisplayObject* item = draggingObject->getChildAt(0);
        if (item->scaleY() != 0) lift = item->y() / item->scaleY();
    }
    // Stage coordinates, as hitTestSensor takes them.
    mPoint.x = touch->globalX();
    mPoint.y = touch->globalY() + lift;
    return mGlobal.hitTestSensor(mPoint);
}

void Majak::kettleIntoScene() {
    if (!animKonvice || !_layerScene) return;
    // Back into the main layer, five places below the top: among the sensors, under the drop
    // targets that lie on top.
    const std::int32_t index = std::max<std::int32_t>(0, _layerScene->numChildren() - 5);
    _layerScene->addChildAt(animKonvice, std::min(index, _layerScene->numChildren()));
    // Tweens from the drag are dropped, and position and scale reset, so the kettle shows at its
    // own timeline place.
    if (auto* j = mainJuggler()) j->removeTweens(animKonvice.get());
    setYIfDifferent(*animKonvice, 0);
    setXIfDifferent(*animKonvice, 0);
    animKonvice->setScale(1);
}

void Majak::kettleBack(bool sound) {
    // A kettle that was not dropped goes back where konev says. At 1 it returns to the cupboard,
    // with a sound when asked. Otherwise it returns to the fire, and its boil loop stops unless it
    // holds water.
    if (tables().konev == 1) {
        if (DisplayObject* image = skrinKonvice()) image->setVisible(true);
        animKonvice->gotoAndStop(1);
        if (sound) core::Global::playSound("Majak/FlaskaPolozeni1E25", 1.0);
    } else {
        animKonvice->gotoAndStop(3);
        if (!bVoda) {
            if (display::TimelineMovie* boil = firstMovie(animKonvice.get())) boil->stop();
        }
    }
}

void Majak::dropKettle(engine::events::Touch* touch) {
    // The hit is tested before kettleIntoScene, because dropHit reads the lift from the item still
    // inside the drag container.
    display::ISensor* hit = dropHit(touch);
    kettleIntoScene();
    if (hit) host::trace("HIT: " + hit->sensorName().str());
    const lang::String target = hit ? hit->sensorName() : lang::String();

    // The sailor takes the kettle only while bZaklon is set, between the labels "Zaklon1" and
    // "Zaklon0". With water it pours (frame 4) and napity is set for "ZaklonTest". An empty kettle
    // gets a reply and goes back without sound.
    if (bZaklon && (target == "NamornikKonev" || target == "Namornik")) {
        if (bVoda) {
            tables().napity = true;
            animKonvice->gotoAndStop(4);
        } else {
            mGlobal.rekniNevim(0);
            kettleBack(false);
        }
    } else if (target == "SkrinVnitrek") {
        if (DisplayObject* image = skrinKonvice()) image->setVisible(true);
        core::Global::playSound("Majak/FlaskaPolozeni1E25", 1.0);
        animKonvice->gotoAndStop(1);
        mGlobal.enableSensor("Konvice");
        tables().konev = 1;
    } else if (target == "Ohen" || target == "OhenKonev") {
        animKonvice->gotoAndStop(3);
        if (!bVoda) {
            if (display::TimelineMovie* boil = firstMovie(animKonvice.get())) boil->stop();
        }
        mGlobal.enableSensor("OhenKonev");
        mGlobal.disableSensor("Konvice");
        tables().konev = 3;
    } else {
        kettleBack(true);
    }
    // Every branch ends the same way: targets off, container disposed, no drag.
    auto targets = names({"SkrinVnitrek", "NamornikKonev"});
    disableSensors(targets);
    removeDraggingObject();
    mDrag = Drag::None;
}

void Majak::balloonMissed() {
    // The gnome holds the balloon again, and the refusal line plays.
    if (display::TimelineMovie* holding = firstMovie(animSkret.get())) holding->gotoAndStop(1);
    mGlobal.rekniNe();
    removeDraggingObject();
    mGlobal.disableSensor("Balonek2");
    mDrag = Drag::None;
}

void Majak::dropBalloon(engine::events::Touch* touch) {
    display::ISensor* hit = dropHit(touch);
    const lang::String target = hit ? hit->sensorName() : lang::String();
    // The balloon may be dropped on the stand, the pump or the wider drag target. It sets balonek
    // 2 and re-enables the stop-0 sensors before ending the drag.
    if (target == "Balonek" || target == "Pumpa" || target == "Balonek2") {
        tables().balonek = 2;
        animBalonek->gotoAndStop(2);
        onSkretChuzeStop(0);
        if (display::ISensor* skBalon = mGlobal.getSensor("SkBalon")) skBalon->setEnabled(false);
        skretPozice = 0;
        core::Global::playSound("Majak/BalonNasazeni2", 1.0);
        removeDraggingObject();
        mGlobal.disableSensor("Balonek2");
        mDrag = Drag::None;
    } else {
        balloonMissed();
    }
}

void Majak::onDragTouchEnded(engine::events::Touch* touch) {
    // The finger was lifted but no drop happened (the sensor the drag began on was switched off
    // meanwhile): the item goes back as after a miss, the kettle out of the container first.
    if (mDrag == Drag::Kettle) {
        kettleIntoScene();
        kettleBack(true);
        auto targets = names({"SkrinVnitrek", "NamornikKonev"});
        disableSensors(targets);
        removeDraggingObject();
        mDrag = Drag::None;
    } else if (mDrag == Drag::Balloon) {
        balloonMissed();
    } else {
        Scene::onDragTouchEnded(touch);
    }
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

void Majak::onAnimLabel(DisplayObjectContainer* anim, const lang::String& frameLabel) {
    if (!_layerScene) return;
    // A copy: the text handed in is shared by every movie's label callback, and a handler may
    // make another movie report its label before this one is done.
    const lang::String label = frameLabel;
    // A handler may take the movie out of the tree; it lives on until this call returns.
    lang::KeepAlive keep(anim);
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    // Stops the movie that reported the label, when it is a TimelineMovie.
    auto stopIt = [movie] {
        if (movie) movie->stop();
    };
    auto& t = tables();

    // ---- arrivals and walk continuations ----
    if (label == "NaA") {
        host::trace(std::string("bCekaNaOdchod: ") + (bCekaNaOdchod ? "true" : "false"));
        // "NaA" is the arrival at stop 0 and carries out the queued target, clearing nextAnim.
        // "BereBalon" is kept, so "NaC" or "Tocka1" can still continue the fetch.
        if (nextAnim == "P1" || nextAnim == "P2") {
            walk(4);
            nextAnim = nullptr;
        } else if (nextAnim == "P5") {
            walk(2);
            nextAnim = nullptr;
        } else if (nextAnim == "DKon") {
            if (bCekaNaOdchod) {
                animNamornik->nextFrame();
                bCekaNaOdchod = false;
                mGlobal.disableAllSensors(true);
            }
            walk(15);
            nextAnim = nullptr;
        } else if (nextAnim == "P4") {
            walk(6);
            mGlobal.disableAllSensors(true);
            nextAnim = nullptr;
        } else if (nextAnim == "BereBalon") {
            walk(8);
        } else {
            // Frame 11 is the arrival from "TuleniBalon". The gnome goes on to segment 12 with the
            // balloon sensors enabled; any other arrival stops at stop 0.
            if (animSkret->currentFrame() == 11) {
                walk(12);
                auto on = names({"SkBalon", "Balonek", "Pumpa", "Dmychadlo"});
                enableSensors(on);
            } else {
                stopIt();
                onSkretChuzeStop(0);
            }
            nextAnim = nullptr;
        }
    } else if (label == "NaB") {
        stopIt();
        // Only a gnome segment, a movie whose parent is named "Skret", counts as the arrival at
        // stop 2; other movies with this label are just stopped.
        if (anim && anim->parent() && anim->parent()->name() == "Skret") {
            // A sailor waiting from "Vstal" now gets up, and the gnome stays at stop 2 with all
            // sensors off.
            if (bCekaNaOdchod) {
                animNamornik->nextFrame();
                bCekaNaOdchod = false;
                skretPozice = 2;
                mGlobal.disableAllSensors(true);
            } else {
                onSkretChuzeStop(2);
            }
        }
    } else if (label == "NaC") {
        onSkretChuzeStop(3);
        // During a balloon fetch the gnome does not rest at stop 3 but goes on with segment 9.
        if (nextAnim == "BereBalon") {
            walk(9);
            nextAnim = nullptr;
        } else {
            stopIt();
        }
    } else if (label == "NaD") {
        stopIt();
        onSkretChuzeStop(5);
    } else if (label == "KaZd" || label == "KaZc") {
        // Mid-walk labels: a queued P4 switches to segment 6 at once, entering it at frame 5 or 51
        // depending on the label.
        if (nextAnim == "P4") {
            walk(6);
            if (display::TimelineMovie* segment = firstMovie(animSkret.get()))
                segment->gotoAndPlay(label == "KaZd" ? 5 : 51);
            mGlobal.disableAllSensors(true);
        }
    } else if (label == "Tocka1") {
        // During a balloon fetch this label switches to segment 8 at its frame 49.
        if (nextAnim == "BereBalon") {
            walk(8);
            if (display::TimelineMovie* segment = firstMovie(animSkret.get())) segment->gotoAndPlay(49);
        }
    } else if (label == "DoMajaku") {
        if (sprMajak) {
            auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(sprMajak.get()), 0.7, "easeOut");
            tween->fadeTo(0);
            if (auto* j = mainJuggler()) j->add(tween);
        }
    } else if (label == "ZMajaku") {
        wallIn();

        // ---- the sailor and the bell ----
    } else if (label == "Zvonek1") {
        // Set when the bell rings. "Zaklon" turns it into the sailor's frame 2 and clears it.
        bZazvonil = true;
    } else if (label == "Zvonek0") {
        // A ring while the sailor is at frame 5 works like a tap on him: fuelled means frame 7 and
        // the gnome heads to stop 0 with "DKon", otherwise frame 6.
        if (animNamornik->currentFrame() == 5) {
            if (t.natankoval) {
                if (bSkrinOpen) closeSkrin();
                mGlobal.disableAllSensors(true);
                animNamornik->gotoAndStop(7);
                if (!skretJde()) {
                    if (skretPozice == 3) {
                        walk(10);
                        nextAnim = "DKon";
                    } else if (skretPozice == 5) {
                        walk(3);
                        nextAnim = "DKon";
                    }
                }
            } else {
                animNamornik->gotoAndStop(6);
            }
        }
    } else if (label == "Zaklon") {
        if (bZazvonil) {
            animNamornik->gotoAndStop(2);
            bZazvonil = false;
        }
    } else if (label == "Zaklon1") {
        bZaklon = true;
    } else if (label == "Zaklon0") {
        bZaklon = false;
    } else if (label == "ZaklonTest") {
        if (t.napity) {
            // The result needs coffee, a boil and no mess. For example, "Kafe" then "Vari" with no
            // Rum, Oil, Sul or Chilli gives frame 4, and any mess gives 3. All four flags are
            // cleared for the next try.
            animNamornik->gotoAndStop(bKafe && bVaril && !bBordel ? 4 : 3);
            bVoda = bKafe = bVaril = bBordel = false;
        }
    } else if (label == "ZaklonEnd" || label == "Plivl") {
        // The sailor returns to frame 1 and the drink is forgotten.
        bZazvonil = false;
        animNamornik->gotoAndStop(1);
        t.napity = false;
        mGlobal.rekniNevim(2);
    } else if (label == "Vzbuzeny") {
        animNamornik->gotoAndStop(5);
    } else if (label == "Domluvil") {
        // A fuelled boat sends him on to frame 7, the departure; otherwise he stays at 5.
        animNamornik->gotoAndStop(t.natankoval ? 7 : 5);
    } else if (label == "Vstal") {
        if (bSkrinOpen) closeSkrin();
        // A walking gnome cannot be redirected. The sailor stops and waits with bCekaNaOdchod
        // until "NaA" (with "DKon") or "NaB" picks it up.
        if (skretJde()) {
            stopIt();
            bCekaNaOdchod = true;
        } else {
            if (skretPozice == 2 || skretPozice == 3 || skretPozice == 5) {
                // The sailor got up on his own ("Domluvil" with the boat fuelled) while the gnome
                // stood away from stop 0: the sailor waits while the gnome walks down, and both
                // go on from stop 0 as after a tap on the sailor ("DKon"). Otherwise nobody would
                // ever board.
                stopIt();
                bCekaNaOdchod = true;
                mGlobal.disableAllSensors(true);
                // The same segments walkTap uses toward stop 0: stop 2 walks 5, stop 3 walks 10,
                // stop 5 walks 3.
                walk(skretPozice == 2 ? 5 : skretPozice == 3 ? 10 : 3);
                nextAnim = "DKon";
                // On the way: the boat is boarded as from stop 0, not as from the boat's stop.
                skretPozice = -1;
            } else {
                // At stop 0 the sailor goes on and the gnome boards with segment 15. At position
                // -1 only the sailor advances.
                animNamornik->nextFrame();
                if (skretPozice == 0) walk(15);
            }
        }

        // ---- the boat and the departure ----
    } else if (label == "SNaLodi") {
        // The first "SNaLodi" sets the boat to frame 2; a later one with the boat still at 2
        // restarts its inner movie at frame 1.
        if (animLod->currentFrame() == 2) {
            if (display::TimelineMovie* boat = firstMovie(animLod.get())) boat->gotoAndPlay(1);
        } else {
            animLod->gotoAndStop(2);
        }
    } else if (label == "SZhup") {
        if (animLod->currentFrame() == 4) {
            if (display::TimelineMovie* boat = firstMovie(animLod.get())) boat->play();
        } else if (animSkret->currentFrame() == 5) {
            animLod->gotoAndStop(1);
        } else {
            stopIt();
        }
    } else if (label == "NamNaLod") {
        // Boarding from the boat's stop hides the gnome and shows his copy inside the boat
        // (Skret2, frame 2).
        if (skretPozice == 2) {
            animLod->gotoAndStop(5);
            animSkret->setVisible(false);
            if (display::TimelineMovie* skret2 = interiorMovie("Skret2")) skret2->gotoAndStop(2);
        } else {
            animLod->gotoAndStop(4);
        }
    } else if (label == "NZhupEnd") {
        stopIt();
        if (display::TimelineMovie* door = interiorMovie("Dvere")) door->play();
        // From stop 2 the gnome's copy inside plays on and the dog starts its boarding segment.
        if (skretPozice == 2) {
            animSkret->setVisible(false);
            if (display::TimelineMovie* skret2 = interiorMovie("Skret2")) skret2->play();
            animPes->gotoAndStop(2);
            if (display::TimelineMovie* dog = firstMovie(animPes.get())) dog->play();
        }
    } else if (label == "NZaKryt" || label == "SLodKryt" || label == "PZaKryt") {
        // The script movie goes; `keep` holds it until the interpreter's step that called us ends.
        if (anim) anim->removeAndDispose();
        const char* who = label == "NZaKryt" ? "Namornik" : label == "SLodKryt" ? "Skret" : "Pes";
        if (display::TimelineMovie* aboard = interiorMovie(who)) aboard->gotoAndPlay(2);
    } else if (label == "PesVstyk") {
        animPes->gotoAndStop(2);
        if (display::TimelineMovie* dog = firstMovie(animPes.get())) dog->play();
    } else if (label == "PesHryz") {
        if (display::TimelineMovie* boat = firstMovie(animLod.get())) boat->play();
    } else if (label == "SVLodi" || label == "PesVLodi") {
        // Counts boardings of the gnome and the dog; the second one moves the boat to frame 6,
        // whichever comes first.
        ++iNastup;
        if (iNastup >= 2) animLod->gotoAndStop(6);
    } else if (label == "DvereZavrit") {
        if (display::TimelineMovie* door = interiorMovie("Dvere")) door->play();
    } else if (label == "LodStoupa") {
        // From here the bellows no longer fuel the boat (see "Dmych1").
        bLodDole = false;
    } else if (label == "Natankovano") {
        auto* boat = dynamic_cast<DisplayObjectContainer*>(animLod->numChildren() > 0 ? animLod->getChildAt(0) : nullptr);
        if (boat) {
            if (auto* fuel = dynamic_cast<display::TimelineMovie*>(boat->getChildByName("LodObj"))) fuel->nextFrame();
        }

        // ---- pump, bellows, hose and balloon ----
    } else if (label == "Nasaty") {
        // Three puffs of charge. Each "Dmych1" uses one: hose frame 3 fuels a lowered boat and
        // sets natankoval, frame 2 blows into the air. For example, after "Nasaty" three puffs
        // leave 2, 1, 0, and the fourth shows frame 1 and plays the empty puff.
        t.nasaty = 3;
    } else if (label == "Dmych1") {
        if (t.nasaty >= 1) {
            animHadice->gotoAndStop(bLodDole ? 3 : 2);
            if (bLodDole) t.natankoval = true;
            t.nasaty -= 1;
        } else {
            animHadice->gotoAndStop(1);
            if (display::TimelineMovie* puff = firstMovie(animHadice.get())) puff->play();
        }
    } else if (label == "HadEnd") {
        animHadice->gotoAndStop(1);
    } else if (label == "Nafuka") {
        // Only a balloon on the stand (frame 2) inflates; otherwise a reply comes after 1050 ms
        // plus a random extra.
        if (animBalonek->currentFrame() == 2) {
            if (display::TimelineMovie* inflate = firstMovie(animBalonek.get())) inflate->play();
        } else {
            // Only the voice line: it may come after the scene has gone.
            core::Global* shell = &mGlobal;
            // The callback captures only the shell pointer, not the scene.
            setTimeout([shell] { shell->rekniNevim(2); }, 1050 + lang::random() * 1000);
        }
    } else if (label == "Vypusteny") {
        animBalonek->gotoAndStop(1);
        t.balonek = 1;
    } else if (label == "VzalBal") {
        animBalonek->gotoAndStop(3);
        t.balonek = 3;

        // ---- the kettle and the cupboard's items ----
    } else if (label == "Voda") {
        bVoda = true;
    } else if (isOneOf(label, {"Rum", "Oil", "Kafe", "Sul", "Chilli", "Kohoutek"})) {
        // The item's sensor comes back and the count drops. The last one to finish re-enables the
        // kettle in the cupboard.
        mGlobal.enableSensor(label);
        numSkrinAnims -= 1;
        if (numSkrinAnims == 0) mGlobal.enableSensor("Konvice");
        // Rum and oil add liquid but spoil the drink, coffee counts towards a good one, salt and
        // chilli spoil it, and Kohoutek sets no flag.
        if (label == "Rum" || label == "Oil") {
            bBordel = true;
            bVoda = true;
        } else if (label == "Kafe") {
            bKafe = true;
        } else if (label == "Sul" || label == "Chilli") {
            bBordel = true;
        }
    } else if (label == "Vari") {
        bVaril = true;
        // A second boil replaces the channels: the old ones are stopped first, or they would
        // play on with nothing left to stop them.
        stopBubbling();
        sndBub1 = core::Global::playSound("Majak/BublaniE32", 1.0);
        sndBub2 = core::Global::playSound("Majak/BublaniE33", 1.0);
    } else if (label == "Uvareny") {
        // The label comes from inside the boil loop, its parent. The loop keeps boiling from a
        // random frame only while the wall is faded out and the kettle holds water; otherwise it
        // rests on frame 2.
        auto* loop = dynamic_cast<display::TimelineMovie*>(anim ? anim->parent() : nullptr);
        if (loop) {
            if (sprMajak && sprMajak->alpha() == 0 && bVoda)
                loop->gotoAndPlay(2 + static_cast<std::int32_t>(lang::random() * 30));
            else
                loop->gotoAndStop(2);
        }
    } else if (label == "Vylita") {
        // The kettle is empty now and shows where konev puts it, as kettleBack does, without a
        // sound.
        bVoda = false;
        if (t.konev == 1) {
            if (DisplayObject* image = skrinKonvice()) image->setVisible(true);
            animKonvice->gotoAndStop(1);
        } else {
            animKonvice->gotoAndStop(3);
            if (!bVoda) {
                if (display::TimelineMovie* boil = firstMovie(animKonvice.get())) boil->stop();
            }
        }
        // A sailor leaning back (frame 2) jumps to frame 97 of his movie.
        if (animNamornik->currentFrame() == 2) {
            if (display::TimelineMovie* sailor = firstMovie(animNamornik.get())) sailor->gotoAndPlay(97);
        }

        // ---- shared labels and exits ----
    } else if (label == "Nevim1") {
        mGlobal.rekniNevim(2);
    } else if (label == "Nevim2") {
        mGlobal.rekniNevim(3);
    } else if (label == "OdletPryc") {
        // The two exits: "OdletPryc" leads to "Konec", "OdchodTuleni" to "Tuleni", both handing
        // "Majak" as the scene left.
        mGlobal.zatmeni(true, 0.8, "Konec", "Majak", true);
    } else if (label == "OdchodTuleni") {
        mGlobal.zatmeni(true, 0.8, "Tuleni", "Majak", true);
    }
}

}  // namespace scenes
