/*
 * Runs the seal scene on one timeline layer: onInit loads the layer, places a full-screen
 * background sensor plus the fixed spot sensors, puts the star field behind it and restores the
 * balloon and pitchfork from game::States::Tuleni. From then on the gnome's position, skretPozice,
 * drives which sensors are live; updateSensors sets it, mostly from animation labels, once an
 * animation reaches a resting pose. Taps go through tapAction, which starts a gnome frame and
 * switches sensors off until the next label. The inflated balloon is the one item lifted here, and
 * dropBalloon settles it on the gnome or puts it back. Leaving fades to "Majak".
 */
#include "scenes/Tuleni.h"

#include <vector>

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

using display::TimelineMovie;

// The first child of a movie taken as a movie (each frame of a character holds its action there).
TimelineMovie* firstChild(engine::display::DisplayObjectContainer* movie) {
    // Null for a missing movie or one without children; the dynamic_cast also gives null when the
    // first child is not a TimelineMovie, so callers must check.
    if (!movie || movie->numChildren() == 0) return nullptr;
    return dynamic_cast<TimelineMovie*>(movie->getChildAt(0));
}

// A missing movie reads as frame 0, so with no balloon movie a test like "frame <= 3" is true and
// "frame == 1" is false.
std::int32_t frameOf(const lang::Ref<TimelineMovie>& movie) { return movie ? movie->currentFrame() : 0; }

// A rectangle in layer coordinates, handed to addQuadSensor in this order.
struct SpotSensor {
    const char* name;
    double x, y, width, height;
};

// Registration order matters: a later sensor lies on top, and the drop test finds the latest.
constexpr SpotSensor kSensors[] = {
    {"P1", 711, 829, 124, 157},       {"P0", 832, 833, 234, 157},       {"P3", 1526, 753, 174, 272},
    {"P4", 397, 853, 234, 157},       {"OvladacL", 136, 970, 93, 110},  {"OvladacR", 229, 956, 93, 110},
    {"Koryto", 471, 710, 261, 73},    {"Pumpa", 169, 241, 78, 82},      {"Kominek", 67, 281, 78, 82},
    {"Vidle", 1325, 108, 78, 121},    {"Tulen", 1401, 148, 179, 121},   {"Steblo", 1028, 329, 74, 578},
    {"VidleSud", 719, 763, 71, 119},  {"Balonek", 50, 181, 102, 130},   {"SkretDole", 847, 746, 202, 194},
    {"SkretSud", 671, 722, 202, 194},
};

// Applied only to the tall "Steblo" sensor, through setSensorRotation, once it is registered.
constexpr double kStebloRotation = 0.0471238898038469;

}  // namespace

// The name passed to Scene is the same "Tuleni" used for the state tables and the achievement.
Tuleni::Tuleni() : Scene("Tuleni") {}

void Tuleni::onInit() {
    Scene::onInit();
    game::States::resetTablesOnArrival("Tuleni", mGlobal.lastScenePosition);
    core::Global::playAtmoLoop("Tuleni/Tulenimjuzik", 1.0, 3.0);

    // The asset is kept only as a TimelineSprite; any other type leaves the layer null.
    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("TuleniVse", false).get()));
    addMainLayer(_layerScene.get(), true);

    auto* layer = _layerScene.get();
    // Each lookup may come back null, which is why most later uses of these fields test them
    // first.
    animSkret = movieNamed(layer, "Skret");
    animSkret2 = movieNamed(layer, "Skret2");
    animTulen1 = movieNamed(layer, "Tulen1");
    animTulen2 = movieNamed(layer, "Tulen2");
    animTulen3 = movieNamed(layer, "Tulen3");
    animTulen4 = movieNamed(layer, "Tulen4");
    animTulen5A = movieNamed(layer, "Tulen5Prilet");
    animTulen5B = movieNamed(layer, "Tulen5Odlet");
    animPumpa = movieNamed(layer, "Pumpa");
    animBalonek = movieNamed(layer, "Balonek");
    animVidle = movieNamed(layer, "Vidle");
    animSteblo = movieNamed(layer, "Steblo");
    animTrubka = movieNamed(layer, "Trubka");
    animOvladacL = movieNamed(layer, "OvladacL");
    animOvladacR = movieNamed(layer, "OvladacR");
    animPrd1 = movieNamed(layer, "Prd1");
    animPrd2 = movieNamed(layer, "Prd2");
    animPrd3 = movieNamed(layer, "Prd3");
    animSipka = movieNamed(layer, "Sipka");

    // The background sensor is moved to child index 0 so it lies under every spot sensor; the spot
    // sensors are added after it, in table order.
    display::ISensor* bg = addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    layer->addChildAt(lang::Ref<engine::display::DisplayObject>(&bg->sensorObject()), 0);
    for (const SpotSensor& s : kSensors) {
        display::ISensor* sensor = addQuadSensor(layer, s.name, s.x, s.y, s.width, s.height, true, true);
        if (sensor->sensorName() == "Steblo") sensor->setSensorRotation(kStebloRotation);
    }

    AnimSkretLayer = layer;

    // The stars are inserted at index 0 of the scene's parent, so they are drawn behind the whole
    // scene layer.
    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(1200, 740);
    stars->setScale(0.5);
    stars->setRotation(1.5707963267949);
    // Both speeds are static members of Hvezdy, so they change every star field, not just this
    // one; the drift runs the other way at ten times the adjusted default.
    display::Hvezdy::rotSpeed = 0;
    display::Hvezdy::speed = (display::Hvezdy::defaultSpeed() + 5e-07) * -10;

    // Only the background until a label tells where the gnome stands.
    mGlobal.disableAllSensors(true);
    // Opens the fade; its end arrives as the "onZatmeni" label, which onAnimLabel ignores.
    mGlobal.zatmeni(false, 0.6);

    // Restores the saved puzzle: a saved balloon value of 6 is the fully blown balloon, so
    // balonekStav becomes "f3" and the balloon can be lifted at once.
    const auto& tables = *game::States::Tuleni;
    if (animTulen3) animTulen3->gotoAndStop(2);
    if (animBalonek) animBalonek->gotoAndStop(tables.balonek);
    if (animVidle) animVidle->gotoAndStop(tables.vidle);
    if (animTulen5A) animTulen5A->setVisible(false);
    if (animTulen5B) animTulen5B->setVisible(false);
    if (tables.balonek == 6) balonekStav = "f3";

    host::system::System::pauseForGCIfCollectionImminent(0);
    addBoky();
    updateParalax(0);
    focusTo(0, 0, 0.25490196078431365, false, false, false);
}

void Tuleni::updateParalax(double passedTime) {
    // Placement of the layer, stars and side bars is left to the base class; passedTime is passed
    // through unchanged.
    placeLayers(_layerScene.get(), Placement::StarsPlacedAndBars, passedTime);
}

// ---------------------------------------------------------------------------------------------
// Sensors by the gnome's position
// ---------------------------------------------------------------------------------------------

void Tuleni::allOff() { mGlobal.disableAllSensors(true); }

void Tuleni::skret(std::int32_t frame) {
    if (animSkret) animSkret->gotoAndStop(frame);
}

// Ignored during a drag, so the few drop targets switched on by liftBalloon stay as they are until
// the drop.
void Tuleni::updateSensors(std::int32_t pozice) {
    if (draggingObject) return;
    skretPozice = pozice;
    const std::int32_t balonek = frameOf(animBalonek);
    // Above 9 only a few sensors are added: for pozNasazuje and pozKyda everything but the
    // background is cleared first, for other such values the current set is kept; the balloon is
    // added from frame 4, and the two levers and the pump are always added.
    if (pozice > 9) {
        if (pozice == pozNasazuje || pozice == pozKyda) mGlobal.disableAllSensors(true);
        if (balonek >= 4) mGlobal.enableSensor("Balonek");
        std::vector<lang::String> on = {"OvladacL", "OvladacR", "Pumpa"};
        enableSensors(on);
        return;
    }
    // For positions up to 9 everything is switched on and then pruned: the straw hides P0 and
    // Steblo, the barrel hides P1, standing hides P0.
    mGlobal.enableAllSensors();
    if (pozice == pozSteblo) {
        std::vector<lang::String> off = {"P0", "Steblo"};
        disableSensors(off);
    } else if (pozice == pozSud) {
        mGlobal.disableSensor("P1");
    } else if (pozice == pozStoji) {
        mGlobal.disableSensor("P0");
    }
    // The balloon can be tapped from frame 4, the chimney only while the balloon is below frame 2,
    // and exactly one pitchfork sensor stays: "Vidle" while the pitchfork movie is at frame 1,
    // else "VidleSud".
    if (balonek <= 3) mGlobal.disableSensor("Balonek");
    if (balonek >= 2) mGlobal.disableSensor("Kominek");
    if (frameOf(animVidle) == 1) mGlobal.disableSensor("VidleSud");
    else mGlobal.disableSensor("Vidle");
    // The two gnome sensors are drop targets, needed only while the balloon is carried.
    std::vector<lang::String> targets = {"SkretDole", "SkretSud"};
    disableSensors(targets);
}

// ---------------------------------------------------------------------------------------------
// Feeding
// ---------------------------------------------------------------------------------------------

void Tuleni::tulenKrmeni() {
    // Runs only while a feeding is due (bKrmeni); a successful feeding clears the flag and
    // remembers the seal in posledniKrmeni.
    if (!bKrmeni) return;
    // Drawn again while it names the seal of the last feeding. A source that keeps giving the
    // same seal would hold the game here for ever, so after many draws the next seal takes its
    // turn instead.
    std::int32_t pick = 0;
    for (int draws = 0; draws < 100; ++draws) {
        const double r = lang::random();
        // Roughly a third each: below 0.333 gives 3, below 0.666 gives 1, the rest gives 2.
        pick = r < 0.333 ? 3 : r < 0.666 ? 1 : 2;
        if (pick != posledniKrmeni) break;
    }
    // The fallback steps on cyclically: 3 becomes 1, 1 becomes 2, 2 becomes 3, so it never repeats
    // the last seal.
    if (pick == posledniKrmeni) pick = pick % 3 + 1;

    if (pick == 1) {
        if (animTulen1) animTulen1->play();
    } else if (pick == 2) {
        if (animTulen2) animTulen2->play();
    } else {
        // Seal 5 is still on its way: the feeding stays due for the next chance.
        if ((animTulen5A && animTulen5A->visible()) || (animTulen5B && animTulen5B->visible())) return;
        // Pick 3 is served by the arriving fifth seal; if that movie is missing, the feeding is
        // still counted as done.
        if (animTulen5A) {
            animTulen5A->setVisible(true);
            animTulen5A->play();
        }
    }
    bKrmeni = false;
    posledniKrmeni = pick;
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Tuleni::onTouchSensor(engine::events::TouchEvent* e) {
    // Touches not meant for this scene's sensors are dropped here; sortTouches then fills the
    // began, ended and moved lists that are copied below.
    if (!eventSensor(e)) return;
    sortTouches(e);
    // Copies: a handler may start a scene switch that empties the shared lists.
    const auto began = sTouchesBegan;
    const auto ended = sTouchesEnded;
    const auto moved = sTouchesMoved;

    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        // The balloon is lifted only in its blown state "f3" and only when nothing else is being
        // carried; every press is recorded, lifted or not.
        if (!draggingObject && sensor->sensorName() == "Balonek" && balonekStav == "f3") liftBalloon(touch);
        recordPress(e, touch);
    }

    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        // Disabled sensors are skipped, so while the balloon is carried only the drop targets and
        // "Balonek" itself react.
        if (!sensor || !sensor->enabled()) continue;
        const lang::String name = sensor->sensorName();
        // A tap is acted on only when the finger did not move, so ending a drag does not also tap
        // what lies under it.
        if (!bWasMoving) tapAction(name);
        // Only the finger that carries the balloon drops it.
        if (name == "Balonek" && draggingObject && carriesItem(touch)) dropBalloon(touch);
    }

    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        if (!touchSensor(touch)) continue;
        // Every moving finger that is on a sensor is passed to followTouch.
        followTouch(touch);
    }
}

void Tuleni::liftBalloon(engine::events::Touch* touch) {
    // The press point is stored in scene coordinates before the balloon movie is set to frame 1
    // and the drag item is built.
    touch->getLocation(this, mPoint);
    if (animBalonek) animBalonek->gotoAndStop(1);
    onDragItem("Balonek", 1.2, -60);
    bindDrag(touch);
    // Only the drop target that fits the gnome's position stays on, SkretSud at the barrel or
    // while shovelling and SkretDole otherwise, together with "Balonek", the sensor under the
    // lifting finger.
    mGlobal.disableAllSensors(true);
    if (skretPozice == pozSud || skretPozice == pozKyda) mGlobal.enableSensor("SkretSud");
    else mGlobal.enableSensor("SkretDole");
    mGlobal.enableSensor("Balonek");
    core::Global::playSound("Tuleni/BalonSundani", 1.0);
    // With bSipka false the next "TestSipka" label stops the hint arrow.
    bSipka = false;
}

void Tuleni::tapAction(const lang::String& name) {
    // Read once so that calls to updateSensors inside a branch do not change which branch runs.
    const std::int32_t p = skretPozice;
    if (name == "P3") {
        if (p == pozSteblo) {
            mGlobal.rekniNe();
        } else {
            // Frame 8 (like frame 3 for P1) is a walk; with all sensors off, a later label such as
            // "Stoji" or "Sud" decides the next position.
            skret(8);
            allOff();
        }
    } else if (name == "P1") {
        if (p == pozSteblo) {
            mGlobal.rekniNe();
        } else {
            skret(3);
            allOff();
        }
    } else if (name == "P0") {
        // From the barrel P0 jumps the gnome down (frame 5) with no follow-up queued, so the
        // "Seskocil" label leaves him standing.
        if (animVidle) animVidle->setVisible(true);
        skret(5);
        allOff();
    } else if (name == "P4") {
        mGlobal.rekniNe();
    } else if (name == "Vidle") {
        mGlobal.rekniNevim(3);
    } else if (name == "Pumpa") {
        if (animPumpa) animPumpa->gotoAndPlay(2);
        mGlobal.disableSensor("Pumpa");
    } else if (name == "Kominek") {
        // Works only while this scene's balloon is at frame 1 and the lighthouse table's balloon
        // value is 3.
        if (frameOf(animBalonek) == 1 && game::States::Majak->balonek == 3) {
            if (p == pozStoji) {
                skret(2);
                updateSensors(pozNasazuje);
            } else if (p == pozSud) {
                // At the barrel the gnome first jumps down; the "Nasadil"/"Seskocil" label then
                // reads nextAnim and starts frame 2.
                nextAnim = "Balonek";
                if (animVidle) animVidle->setVisible(true);
                skret(5);
                allOff();
            }
        } else {
            mGlobal.rekniNe();
        }
    } else if (name == "Steblo") {
        if (p == pozStoji) {
            allOff();
            skret(6);
            // The straw on the ground is hidden while the gnome carries it; "VratilSteblo" shows
            // it again.
            if (animSteblo) animSteblo->setVisible(false);
        } else if (p == pozSud) {
            allOff();
            nextAnim = "Steblo";
            if (animVidle) animVidle->setVisible(true);
            skret(5);
        } else {
            allOff();
        }
    } else if (name == "Tulen") {
        if (p == pozSteblo) {
            skret(7);
            allOff();
        } else {
            mGlobal.rekniNevim(2);
        }
    } else if (name == "OvladacR") {
        TimelineMovie* t = firstChild(animTrubka.get());
        const std::int32_t pipe = frameOf(animTrubka);
        // The pipe counts as at rest when its inner movie stands at frame 1.
        const bool atRest = t && t->currentFrame() == 1;
        // Example: pipe at frame 2 and at rest gives lever frame 3 and the pipe's inner movie
        // plays; pipe at frame 4 and at rest gives lever frame 2 and nothing plays.
        if (animOvladacR) animOvladacR->gotoAndStop(pipe == 4 && atRest ? 2 : 3);
        if (pipe < 4 && atRest) t->play();
    } else if (name == "OvladacL") {
        const std::int32_t pipe = frameOf(animTrubka);
        // The left lever shows frame 2 at pipe frames 1 and 6, otherwise frame 3; pipe frame 4
        // plays its inner movie, and frames 3 and 2 jump to 5 and 6.
        if (animOvladacL) animOvladacL->gotoAndStop(pipe == 1 || pipe == 6 ? 2 : 3);
        if (pipe == 4) {
            if (TimelineMovie* t = firstChild(animTrubka.get())) t->play();
        } else if (pipe == 3) {
            animTrubka->gotoAndStop(5);
        } else if (pipe == 2) {
            animTrubka->gotoAndStop(6);
        }
    } else if (name == "Balonek") {
        TimelineMovie* inflating = firstChild(animBalonek.get());
        // Only a balloon already at frame 4 whose inner movie has reached frame 31 wobbles.
        if (frameOf(animBalonek) == 4 && inflating && inflating->currentFrame() >= 31) {
            if (TimelineMovie* wobble = firstChild(inflating)) wobble->speedUp(30, 3, 25);
            mGlobal.rekniNevim(2);
        }
    } else if (name == "Koryto") {
        // At the barrel with the pitchfork already down (saved value 2), the trough behaves like
        // the pitchfork at the barrel.
        if (p == pozSud && game::States::Tuleni->vidle == 2) tapAction("VidleSud");
        else mGlobal.rekniNevim(2);
    } else if (name == "VidleSud") {
        if (p == pozStoji) {
            allOff();
            skret(3);
            // The climb (frame 3) ends at the "Sud" label, which reads nextAnim "Vidle" and starts
            // shovelling.
            nextAnim = "Vidle";
        } else if (p == pozSud) {
            updateSensors(pozKyda);
            if (animVidle) animVidle->setVisible(false);
            // Already shovelling: the action is restarted rather than the frame set again.
            if (frameOf(animSkret) == 4) {
                if (TimelineMovie* action = firstChild(animSkret.get())) action->gotoAndPlay(1);
            } else {
                skret(4);
            }
        }
    }
}

void Tuleni::dropBalloon(engine::events::Touch* touch) {
    // The hit test uses global coordinates, unlike liftBalloon, which stores scene coordinates.
    mPoint.x = touch->globalX();
    mPoint.y = touch->globalY();
    display::ISensor* hit = mGlobal.hitTestSensor(mPoint);
    const lang::String target = hit ? hit->sensorName() : lang::String();

    // The drag container goes before the outcome is decided, so it is gone in every branch below.
    if (draggingObject) {
        draggingObject->removeFromParent(true);
        draggingObject = nullptr;
    }

    auto& tuleni = *game::States::Tuleni;
    // A drop on SkretDole counts only for a standing gnome, and one on SkretSud only at the barrel
    // or while shovelling; any other drop puts the balloon back.
    if (target == "SkretDole" && skretPozice == pozStoji) {
        tuleni.balonek = 1;
        balonekStav = nullptr;
        skret(9);
        if (TimelineMovie* action = firstChild(animSkret.get())) action->gotoAndPlay(27);
        allOff();
    } else if (target == "SkretSud" && (skretPozice == pozSud || skretPozice == pozKyda)) {
        TimelineMovie* action = firstChild(animSkret.get());
        // Frame 4 with a playing action means the pitchfork is in use.
        if (frameOf(animSkret) == 4 && action && action->isPlaying()) {
            // Busy with the pitchfork: the balloon goes back.
            if (animBalonek) animBalonek->gotoAndStop(6);
            core::Global::playSound("Tuleni/SkretJo1", 1.0);
        } else {
            tuleni.balonek = 1;
            skret(9);
            if (animVidle) animVidle->setVisible(true);
            allOff();
            // Clearing balonekStav from "f3" stops the balloon being lifted again.
            balonekStav = nullptr;
        }
    } else {
        // Frame 6 is the blown balloon waiting, and balonekStav stays "f3", so it can be lifted
        // again.
        if (animBalonek) animBalonek->gotoAndStop(6);
        updateSensors(skretPozice);
        if (target == "Balonek") {
            mGlobal.rekniNevim(2);
            bSipka = true;
            // A drop on itself earns a remark, and the arrow starts once extra blows have been
            // counted; a drop elsewhere sets the extra-blow count back to zero.
            if (frameOf(animSipka) == 1 && tuleni.fukNavic > 0) animSipka->play();
        } else {
            mGlobal.rekniNe();
            tuleni.fukNavic = 0;
        }
    }
    removeDraggingObject();
}

// A drag ended away from any sensor goes through the same drop, which with no fitting target puts
// the balloon back.
void Tuleni::onDragTouchEnded(engine::events::Touch* touch) { dropBalloon(touch); }

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

void Tuleni::sayLater(double delayMs) {
    // The delay is in milliseconds; the remark comes even if the scene has changed meanwhile,
    // unless setTimeout cancels it.
    setTimeout([this] { mGlobal.rekniNevim(2); }, delayMs);
}

// One pump stroke with a caught bubble, called only from the "Tlac" label when nasataBublina is
// set.
void Tuleni::pumpStroke() {
    auto& tuleni = *game::States::Tuleni;
    switch (frameOf(animBalonek)) {
        case 1:
            animBalonek->gotoAndStop(5);
            // The first stroke shows frame 5 and a remark after 700 to 1700 ms.
            sayLater(lang::random() * 1000 + 700);
            break;
        case 3:
            animBalonek->gotoAndStop(4);
            break;
        case 4:
            // At frame 4 a full balloon (saved value 6) only counts a wasted blow; otherwise the
            // inflating movie continues.
            if (tuleni.balonek == 6) {
                sayLater(1000);
                ++tuleni.fukNavic;
            } else if (TimelineMovie* inflating = firstChild(animBalonek.get())) {
                inflating->play();
            }
            break;
        default:
            sayLater(2000);
            ++tuleni.fukNavic;
            break;
    }
    // After at least one wasted blow the camera eases to the arrow, which plays once from its
    // first frame.
    if (tuleni.fukNavic >= 1 && frameOf(animSipka) == 1) {
        weekFocusTo(0, 0.7367058732459554, zoomFactor, 3);
        animSipka->play();
        bSipka = true;
    }
    // Clearing the caught bubble means each caught bubble gives at most one stroke.
    nasataBublina = nullptr;
}

void Tuleni::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    // Either cast may be null; branches that use them test them first.
    auto* movie = dynamic_cast<TimelineMovie*>(anim);
    auto* parentMovie = anim ? dynamic_cast<TimelineMovie*>(anim->parent()) : nullptr;
    auto& tuleni = *game::States::Tuleni;

    if (label == "TestKych") {
        // Sneezing is two-step: "Simra" arms bKychne, and only an armed "TestKych" sends the seal
        // to its sneeze frame.
        if (bKychne) {
            animTulen4->gotoAndStop(2);
            bKychne = false;
        }
    } else if (label == "Simra") {
        bKychne = true;
        if (TimelineMovie* child = firstChild(animTulen4.get())) child->speedUp(40, 3, 35);
    } else if (label == "Kychl") {
        animTulen4->gotoAndStop(1);
    } else if (label == "TestSipka") {
        if (!bSipka) {
            if (movie) movie->stop();
            animSipka->gotoAndStop(1);
        }
    } else if (label == "Trubka") {
        // Advances the pipe one frame at a time but never past frame 4; for example frame 3
        // becomes 4, and frame 4 stays.
        if (frameOf(animTrubka) <= 3) animTrubka->nextFrame();
    } else if (label == "Trubka1" || label == "Trubka2" || label == "Trubka3") {
        animTrubka->gotoAndStop(label == "Trubka1" ? 1 : label == "Trubka2" ? 2 : 3);
    } else if (label == "Dotocil" || label == "Praskla") {
        // Both end labels sit in the inner movie and send its parent back to frame 1.
        if (parentMovie) parentMovie->gotoAndStop(1);
    } else if (label == "Prd1" || label == "Prd2" || label == "Prd3") {
        const auto& bubble = label == "Prd1" ? animPrd1 : label == "Prd2" ? animPrd2 : animPrd3;
        if (TimelineMovie* child = firstChild(bubble.get())) child->play();
    } else if (label == "TestChycena") {
        const lang::String parentName = anim && anim->parent() ? anim->parent()->name() : lang::String();
        const std::int32_t pipe = frameOf(animTrubka);
        lang::Ref<TimelineMovie> caught;
        // A bubble is caught only when the pipe stands at its frame: Prd3 at 4, Prd2 at 3, Prd1 at
        // 2; any mismatch leaves nasataBublina null.
        if (parentName == "Prd3" && pipe == 4) caught = animPrd3;
        else if (parentName == "Prd2" && pipe == 3) caught = animPrd2;
        else if (parentName == "Prd1" && pipe == 2) caught = animPrd1;
        if (caught) caught->gotoAndStop(2);
        nasataBublina = caught;
    } else if (label == "Nasos") {
        if (nasataBublina) nasataBublina->gotoAndStop(3);
    } else if (label == "Nasata") {
        if (nasataBublina) nasataBublina->gotoAndStop(1);
    } else if (label == "Tlac") {
        if (nasataBublina) pumpStroke();
    } else if (label == "Fuk") {
        animBalonek->gotoAndStop(1);
    } else if (label == "f1" || label == "f2") {
        balonekStav = label;
        if (movie) movie->stop();
    } else if (label == "f3") {
        // The blown state is saved as 6, which onInit and pumpStroke read back.
        tuleni.balonek = 6;
        balonekStav = "f3";
        if (movie) movie->stop();
    } else if (label == "Stoji") {
        if (movie) movie->stop();
        updateSensors(pozStoji);
    } else if (label == "Nasadil" || label == "Seskocil") {
        // The end of the jump from the barrel runs whichever action was queued by tapAction; with
        // none queued the gnome is standing.
        if (nextAnim == "Balonek") {
            skret(2);
            nextAnim = nullptr;
            updateSensors(pozNasazuje);
        } else if (nextAnim == "Steblo") {
            skret(6);
            if (animSteblo) animSteblo->setVisible(false);
            nextAnim = nullptr;
            allOff();
        } else {
            if (movie) movie->stop();
            updateSensors(pozStoji);
        }
    } else if (label == "Sud") {
        if (nextAnim == "Vidle") {
            skret(4);
            if (animVidle) animVidle->setVisible(false);
            nextAnim = nullptr;
            updateSensors(pozKyda);
        } else {
            if (movie) movie->stop();
            updateSensors(pozSud);
        }
        // With the pitchfork the sensors are those of the shovelling, but the gnome counts as
        // standing at the barrel.
        skretPozice = pozSud;
    } else if (label == "DrziSteblo") {
        if (movie) movie->stop();
        updateSensors(pozSteblo);
    } else if (label == "VratilSteblo") {
        if (animSteblo) {
            animSteblo->setVisible(true);
            animSteblo->gotoAndPlay(1);
        }
        updateSensors(pozStoji);
    } else if (label == "Nasazuje") {
        // Saves balloon value 3 while the balloon is being fitted; "Nasazeny" moves the balloon
        // one frame on and grants the achievement.
        animBalonek->gotoAndStop(2);
        tuleni.balonek = 3;
    } else if (label == "Nasazeny") {
        animBalonek->nextFrame();
        core::Global::addAchievement("Tuleni");
    } else if (label == "Hnuj1") {
        // "Hnuj1" makes a feeding due; the later leave and test labels retry it while it is still
        // due, for example when the fifth seal was still on its way.
        bKrmeni = true;
        tulenKrmeni();
    } else if (label == "Tulen1Pryc" || label == "Tulen2Pryc" || label == "TestZradloL" || label == "TestZradloR") {
        if (bKrmeni) tulenKrmeni();
    } else if (label == "Dojedl" || label == "Dojedl1" || label == "Dojedl2") {
        // The eating movie's parent resumes, and the feeding is over whether or not it was due.
        if (parentMovie) parentMovie->play();
        bKrmeni = false;
    } else if (label == "Tulen5Prilet") {
        // The arriving fifth seal is swapped for its leaving movie from frame 2.
        animTulen5A->setVisible(false);
        animTulen5B->setVisible(true);
        animTulen5B->gotoAndPlay(2);
    } else if (label == "Tulen5PriletEnd") {
        // Hiding and rewinding both fifth-seal movies lets tulenKrmeni choose that seal again,
        // since it checks their visibility.
        animTulen5A->setVisible(false);
        animTulen5A->gotoAndStop(1);
    } else if (label == "Tulen5Pryc") {
        animTulen5B->setVisible(false);
        animTulen5B->gotoAndStop(1);
    } else if (label == "TulenL") {
        animTulen3->gotoAndStop(2);
    } else if (label == "TulenR" || label == "Tulen3Nakrmeny") {
        animTulen3->gotoAndStop(3);
    } else if (label == "Tlacil") {
        mGlobal.enableSensor("Pumpa");
    } else if (label == "PodVidlakem") {
        // The second gnome movie takes over while the first is hidden; "Dosimral" swaps them back
        // and resumes the first one's action.
        animSkret2->gotoAndStop(2);
        if (movie) {
            movie->stop();
            movie->nextFrame();
        }
        animSkret->setVisible(false);
    } else if (label == "Dosimral") {
        animSkret2->gotoAndStop(1);
        if (TimelineMovie* child = firstChild(animSkret.get())) child->play();
        animSkret->setVisible(true);
    } else if (label == "PauzaKych") {
        if (TimelineMovie* child = firstChild(animSkret2.get())) child->pause();
    } else if (label == "ResumeKych") {
        // The sneeze resumes at frame 123 of the second gnome's inner movie.
        if (TimelineMovie* child = firstChild(animSkret2.get())) child->gotoAndPlay(123);
    } else if (label == "TestVidle") {
        // The pitchfork falls only from its standing frame 1; the second gnome's action plays on
        // either way.
        if (frameOf(animVidle) == 1) {
            if (TimelineMovie* child = firstChild(animVidle.get())) child->play();
        }
        if (TimelineMovie* child = firstChild(animSkret2.get())) child->play();
    } else if (label == "VidleDole") {
        // The fallen pitchfork is saved as 2, which the trough tap and onInit read back.
        tuleni.vidle = 2;
        animVidle->gotoAndStop(2);
    } else if (label == "Odchod") {
        // Fades out to "Majak"; the position passed tells walking away from riding off with the
        // balloon.
        mGlobal.zatmeni(true, 0.8, "Majak", "Tuleni", true);
    } else if (label == "OdchodBal") {
        mGlobal.zatmeni(true, 0.8, "Majak", "TuleniBalon", true);
    }
    // "onZatmeni" (the end of the opening fade) and every other label: nothing.
}

void Tuleni::dispose() {
    // The caught bubble and all movie references are cleared before the layer that holds them is
    // disposed.
    nasataBublina = nullptr;
    for (auto* field : {&animSkret, &animSkret2, &animTulen1, &animTulen2, &animTulen3, &animTulen4, &animTulen5A,
                        &animTulen5B, &animPumpa, &animBalonek, &animVidle, &animSteblo, &animTrubka, &animOvladacL,
                        &animOvladacR, &animPrd1, &animPrd2, &animPrd3, &animSipka}) {
        *field = nullptr;
    }
    // The layer is disposed only when it exists and is cleared either way before the base class
    // disposes.
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
