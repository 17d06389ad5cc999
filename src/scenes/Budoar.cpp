/*
 * Runs one room built on Scene. onInit builds its timeline layer and its rectangular touch
 * sensors, and after that two paths drive it. Touches go through onTouchSensor to onBegan on
 * press, onTap on a release without movement, and drop for the rod or key being carried. Labels
 * reached by the timelines come to onAnimLabel, which sets other movies' frames and switches
 * sensors. Both paths share the movie fields filled by onAddNamedObject and the flags bPustit,
 * bPesKoloCeka and bOdemcel, which carry a choice made on one path to a later label.
 */
#include "scenes/Budoar.h"

#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

// The four sensors where the rod can be taken or laid. onBegan treats them alike on press, and
// moving over any of them keeps following the finger.
bool isRodPlace(const lang::String& name) {
    return name == "Hacek" || name == "Lebka" || name == "Burt1" || name == "Burt2";
}

// One sensor rectangle in the layer's coordinates. Each spot becomes a quad sensor of that name in
// onInit.
struct SensorSpot {
    const char* name;
    double x, y, width, height;
};

// Registration order matters: of two enabled sensors that overlap, the later one is hit.
const SensorSpot kSpots[] = {
    {"TV", 1072, 664, 123, 214},      {"Vetrak", 640, 509, 96, 147},     {"Lebka", 408, 611, 100, 152},
    {"Hacek", 152, 687, 77, 78},      {"Burt2", 437, 815, 77, 78},       {"Burt1", 154, 875, 77, 78},
    {"Kolo", 258, 744, 190, 254},     {"Tlacitko", 722, 875, 77, 78},    {"VytahBtn", 1381, 838, 77, 78},
    {"Vytah", 1471, 762, 123, 280},   {"Stonek1", 1272, 569, 53, 42},    {"Stonek2", 1288, 599, 53, 42},
    {"Stonek3", 1304, 641, 53, 42},   {"Kreslo", 591, 799, 251, 267},    {"Klic", 1253, 1036, 77, 78},
};

}  // namespace

Budoar::Budoar() : Scene("Budoar") {}

void Budoar::onInit() {
    Scene::onInit();
    core::Global::playAtmoLoop("Budoar/Budoar", 1.0, 3.0);
    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("SceneBudoar", false).get()));

    // The BG sensor spans the whole game area and is moved to child index 0, below all the spots.
    // It is also registered first, so any spot that overlaps it wins the hit.
    display::ISensor* bg = addQuadSensor(_layerScene.get(), "BG", 0, 0, gameWidth, gameHeight, true, true);
    _layerScene->addChildAt(lang::Ref<engine::display::DisplayObject>(&bg->sensorObject()), 0);
    for (const SensorSpot& spot : kSpots) {
        addQuadSensor(_layerScene.get(), spot.name, spot.x, spot.y, spot.width, spot.height, true, true);
    }
    // Its rectangle is relative to the Trilobit movie once attached: -8, -6 puts it slightly up
    // and left of that origin.
    display::ISensor* trilobit = addQuadSensor(_layerScene.get(), "Trilobit", -8, -6, 61, 42, true, true);
    sensorTrilobit = lang::Ref<engine::display::DisplayObject>(&trilobit->sensorObject());
    // Its rectangle counts from the trilobite's origin: until the trilobite is placed it waits
    // outside the room, where no touch reaches it.
    sensorTrilobit->removeFromParent();

    // Every sensor is switched off, then only the three stems are switched back on. So at the
    // start only the stems answer touches.
    mGlobal.disableAllSensors(true);
    std::vector<lang::String> stems{"Stonek1", "Stonek2", "Stonek3"};
    enableSensors(stems);
    // A trilobite placed while the room was being built gets its sensor now, as a later one does.
    if (animTrilobit) attachTrilobitSensor();

    // Any of these lookups can give null. Each later use checks its movie first.
    animBoss = movieNamed(_layerScene.get(), "Boss");
    animTV = movieNamed(_layerScene.get(), "TV");
    animVytah = movieNamed(_layerScene.get(), "Vytah");
    animVytahBtn = movieNamed(_layerScene.get(), "VytahBtn");
    animKolo = movieNamed(_layerScene.get(), "Kolo");
    animBurt = movieNamed(_layerScene.get(), "Burt");

    addMainLayer(_layerScene.get(), true);
    AnimSkretLayer = _layerScene.get();
    host::system::System::pauseForGCIfCollectionImminent(0);
    updateParalax(0);
    core::Global::addAchievement("Budoar");
    focusTo(0, -1.308395265858455, 0.2549019607843136, false, false, false);
}

void Budoar::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::LayerOnly, passedTime); }

// The boss's first child movie. Its currentFrame serves as progress through the boss's action,
// tested against ranges such as 41 to 131 in onBegan and below 110 in onTap.
display::TimelineMovie* Budoar::bossAction() const { return firstMovie(animBoss.get()); }

// onBegan hides the rod when it is picked up and dropRod shows it again, so a hidden rod means a
// finger is carrying it.
bool Budoar::rodCarried() const { return animBurt && !animBurt->visible(); }

// Needs both the movie and the sensor. onInit and onAddNamedObject both call it, so whichever of
// the two runs second does the attaching.
void Budoar::attachTrilobitSensor() {
    if (!animTrilobit || !sensorTrilobit) return;
    animTrilobit->addChild(sensorTrilobit);
    mGlobal.enableSensor("Trilobit");
}

// movie is null when the object is not a TimelineMovie, and it is stored that way.
void Budoar::onAddNamedObject(engine::display::DisplayObject* object) {
    if (!object) return;
    const lang::String& name = object->name();
    auto* movie = dynamic_cast<display::TimelineMovie*>(object);
    if (name == "Cudl") {
        animCudl = movie;
    } else if (name == "Klic") {
        animKlic = movie;
    } else if (name == "Stonek1") {
        animStonek1 = movie;
    } else if (name == "Stonek2") {
        animStonek2 = movie;
    } else if (name == "Stonek3") {
        animStonek3 = movie;
    } else if (name == "Trilobit") {
        animTrilobit = movie;
        // Before the sensors exist (the room still being built) onInit attaches it.
        attachTrilobitSensor();
        // Both the trilobite and its parent are made touchable so touches can reach the sensor
        // inside it.
        object->setTouchable(true);
        if (object->parent()) object->parent()->setTouchable(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Budoar::onTouchSensor(engine::events::TouchEvent* e) {
    if (!eventSensor(e)) return;
    sortTouches(e);
    // Copies: an action may start another touch event (none does today) and refill the lists.
    const auto began = sTouchesBegan, ended = sTouchesEnded, moved = sTouchesMoved;
    // Each copied list is walked from its last touch to its first.
    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        // A press made while something is already being dragged is still recorded, but it starts
        // no action.
        if (!draggingObject) onBegan(touch, sensor->sensorName());
        recordPress(e, touch);
    }
    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor || !sensor->enabled()) continue;
        // A release after movement is not a tap. It can still drop the carried item.
        if (!bWasMoving) onTap(sensor->sensorName());
        // Only the finger that carries an item drops it: a second finger lifted over a target
        // leaves the item in the first one's hand.
        if (carriesItem(touch)) drop(touch);
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        const lang::String& name = sensor->sensorName();
        // Over a rod place or the key, the item follows the finger. Anywhere else only mPoint is
        // updated.
        if (isRodPlace(name) || name == "Klic") followTouch(touch);
        else touch->getLocation(this, mPoint);
    }
}

void Budoar::onBegan(engine::events::Touch* touch, const lang::String& name) {
    if (name == "VytahBtn") {
        if (animVytahBtn) animVytahBtn->play();
    } else if (name == "Stonek1") {
        if (animStonek1) animStonek1->play();
    } else if (name == "Stonek2") {
        if (animStonek2) animStonek2->play();
    } else if (name == "Stonek3") {
        if (animStonek3) animStonek3->play();
    } else if (name == "Trilobit") {
        // carrier is null when the trilobite's parent is not a TimelineMovie. Only the speedUp
        // call depends on it.
        auto* carrier = animTrilobit ? dynamic_cast<display::TimelineMovie*>(animTrilobit->parent()) : nullptr;
        if (!animTrilobit || !animTrilobit->parent() || !sensorTrilobit) return;
        // The sensor is taken off before the frame change and added back after it, so it is still
        // a child of the trilobite on frame 2.
        sensorTrilobit->removeFromParent();
        animTrilobit->gotoAndStop(2);
        animTrilobit->addChild(sensorTrilobit);
        if (carrier) carrier->speedUp(35, 1.8, 25);
        core::Global::playSound("Budoar/Trilobit", 1.0);
    } else if (isRodPlace(name)) {
        if (!animBoss || !animBurt) return;
        display::TimelineMovie* action = bossAction();
        // A rod can only be taken from where it lies. On the skull side (Lebka or Burt2) the rod
        // must be on frame 2, on the other side (Hacek or Burt1) on frame 1; otherwise
        // rekniNevim(1) is called.
        const bool atSkull = name == "Lebka" || name == "Burt2";
        // Example: boss on frame 3 and its action on frame 80 gives rekniNe and the rod stays put.
        // With the action on frame 140, the frame checks below decide instead.
        if (animBoss->currentFrame() == 3 && action && action->currentFrame() >= 41 &&
            action->currentFrame() <= 131) {
            mGlobal.rekniNe();
        } else if (atSkull && animBurt->currentFrame() != 2) {
            mGlobal.rekniNevim(1);
        } else if (!atSkull && animBurt->currentFrame() != 1) {
            mGlobal.rekniNevim(1);
        } else {
            // Pick-up: the rod movie is hidden, the dragged copy starts at the touch point, and
            // the drag is bound to this finger.
            animBurt->setVisible(false);
            touch->getLocation(this, mPoint);
            onDragItem("Burt", 1.2, -75);
            bindDrag(touch);
            core::Global::playSound("Budoar/TycVzani", 1.0);
        }
    } else if (name == "Klic") {
        // The key is taken only from frame 1. Frame 2 marks it as taken, and the Kolo sensor is
        // switched on as the place to drop it.
        if (!animKlic || animKlic->currentFrame() != 1) return;
        animKlic->gotoAndStop(2);
        touch->getLocation(this, mPoint);
        onDragItem("Klic", 1.2, -50);
        bindDrag(touch);
        mGlobal.enableSensor("Kolo");
    }
}

void Budoar::onTap(const lang::String& name) {
    if (name == "TV") {
        if (!animTV || !animBoss) return;
        display::TimelineMovie* action = bossAction();
        // While the boss is on frame 4 and his action is below frame 110, a tap on TV does
        // nothing.
        if (animBoss->currentFrame() == 4 && action && action->currentFrame() < 110) {
            // The boss is watching: the set is his.
        } else if (animTV->currentFrame() == 1) {
            if (display::TimelineMovie* tuning = firstMovie(animTV.get())) tuning->play();
        } else if (animTV->currentFrame() == 2 || animBoss->currentFrame() == 6) {
            animTV->gotoAndStop(3);
        }
    } else if (name == "Tlacitko") {
        if (!animCudl) return;
        // Set here and used by the TestTlac label, which moves the boss to frame 5 once and clears
        // the flag.
        bPustit = true;
        animCudl->play();
    } else if (name == "Kreslo") {
        mGlobal.disableAllSensors(true);
        if (animBoss) animBoss->gotoAndStop(6);
        std::vector<lang::String> on{"Stonek1", "Stonek2", "Stonek3", "Trilobit"};
        enableSensors(on);
    } else if (name == "VytahBtn") {
        if (animVytahBtn) animVytahBtn->gotoAndStop(1);
        if (animVytah) animVytah->play();
        // Both Vytah sensors stay off until the UVytahu label switches them on again.
        std::vector<lang::String> off{"Vytah", "VytahBtn"};
        disableSensors(off);
    } else if (name == "Vytah") {
        mGlobal.rekniNevim(1);
    } else if (name == "Vetrak" || name == "Kolo") {
        mGlobal.rekniNevim(2);
    }
}

// The drop point takes the dragged item's lift into account. For example, a touch at (500, 800)
// with the item's first child at y -75 gives (500, 725).
host::geom::Point Budoar::dropPoint(engine::events::Touch* touch, double dx) const {
    double lift = 0;
    if (draggingObject && draggingObject->numChildren() > 0) lift = draggingObject->getChildAt(0)->y();
    return host::geom::Point(touch->globalX() + dx, touch->globalY() + lift);
}

// Returns false when nothing is being dragged or the item is neither Burt nor Klic.
// onDragTouchEnded relies on that result.
bool Budoar::drop(engine::events::Touch* touch) {
    if (!draggingObject || !touch) return false;
    const lang::String& item = draggingObject->name();
    if (item == "Burt") dropRod(touch);
    else if (item == "Klic") dropKey(touch);
    else return false;
    return true;
}

// Over Hacek or Burt1 the rod goes to frame 1 and only Burt1 stays on; over Lebka it goes to frame
// 2 and only Burt2 stays on. Any other sensor gives rekniNe, and no sensor keeps the old frame. In
// every case the rod shows again and a waiting wheel is settled.
void Budoar::dropRod(engine::events::Touch* touch) {
    mPoint = dropPoint(touch, 0);
    display::ISensor* under = mGlobal.hitTestSensor(mPoint);
    if (under && animBurt) {
        const lang::String& name = under->sensorName();
        if (name == "Hacek" || name == "Burt1") {
            animBurt->gotoAndStop(1);
            mGlobal.disableSensor("Burt2");
            mGlobal.enableSensor("Burt1");
        } else if (name == "Lebka") {
            animBurt->gotoAndStop(2);
            mGlobal.disableSensor("Burt1");
            mGlobal.enableSensor("Burt2");
        } else {
            mGlobal.rekniNe();
        }
    }
    if (animBurt) animBurt->setVisible(true);
    if (bPesKoloCeka) settleWheel();
    core::Global::playSound("Budoar/TycPolozeni", 1.0);
    removeDraggingObject();
}

void Budoar::dropKey(engine::events::Touch* touch) {
    // The key is tested 10 pixels to the right of the finger, where the rod uses no shift.
    mPoint = dropPoint(touch, 10);
    display::ISensor* under = mGlobal.hitTestSensor(mPoint);
    // On Kolo the key plays, only five sensors are left on, and the boss action resumes. Anywhere
    // else the key goes back to frame 1, with rekniNe unless it was dropped on its own Klic
    // sensor.
    if (under && under->sensorName() == "Kolo") {
        if (animKlic) animKlic->play();
        mGlobal.disableAllSensors(true);
        std::vector<lang::String> on{"Stonek1", "Stonek2", "Stonek3", "Trilobit", "TV"};
        enableSensors(on);
        if (display::TimelineMovie* action = bossAction()) action->play();
    } else {
        if (animKlic) animKlic->gotoAndStop(1);
        if (!under || under->sensorName() != "Klic") mGlobal.rekniNe();
    }
    removeDraggingObject();
}

void Budoar::onDragTouchEnded(engine::events::Touch* touch) {
    // The finger left a sensor that was switched off meanwhile: the item still lands (or goes
    // back) the usual way, so the rod shows again and the key lies ready.
    if (!drop(touch)) removeDraggingObject();
}

// The wheel goes to frame 3 when the rod is at the skull (rod frame 2) and to frame 6 otherwise.
// If the rod is at the skull and the boss is on frame 3, the boss action also resumes.
void Budoar::settleWheel() {
    if (!animKolo || !animBurt) return;
    const bool atSkull = animBurt->currentFrame() == 2;
    animKolo->gotoAndStop(atSkull ? 3 : 6);
    bPesKoloCeka = false;
    if (atSkull && animBoss && animBoss->currentFrame() == 3) {
        if (display::TimelineMovie* action = bossAction()) action->play();
    }
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

void Budoar::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    // movie is null when the label comes from something other than a TimelineMovie. The branches
    // that use movie act on the movie that reached the label.
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    // Both rod frames are read once, before any branch changes a frame.
    const bool rodAt1 = animBurt && animBurt->currentFrame() == 1;
    const bool rodAt2 = animBurt && animBurt->currentFrame() == 2;
    // Shared by TestTV and by TestTlac when no press is pending. TV frame 3 plays a sound, and TV
    // frame 2 moves the boss to frame 4.
    auto testTV = [this] {
        if (!animTV) return;
        if (animTV->currentFrame() == 3) core::Global::playSound("Budoar/UfonSeDivi2E45", 1.0);
        else if (animTV->currentFrame() == 2 && animBoss) animBoss->gotoAndStop(4);
    };
    if (label == "TestBurt1") {
        if ((rodCarried() || rodAt1) && animKolo) animKolo->gotoAndStop(5);
    } else if (label == "TestBurt2") {
        if ((rodCarried() || rodAt2) && animKolo) animKolo->gotoAndStop(2);
    } else if (label == "TestVrtule") {
        if ((rodCarried() || rodAt1) && movie) movie->gotoAndStop(1);
    } else if (label == "TestTlac") {
        if (bPustit) {
            bPustit = false;
            if (animBoss) animBoss->gotoAndStop(5);
        } else {
            testTV();
        }
    } else if (label == "TestTV") {
        testTV();
    } else if (label == "PesKoloCeka") {
        if (bOdemcel) {
            if (animKolo) animKolo->gotoAndStop(7);
        } else if (animBurt && animBurt->visible()) {
            settleWheel();
        } else {
            if (movie) movie->stop();
            bPesKoloCeka = true;
        }
    } else if (label == "PesKoloBeh2") {
        if (animKolo) animKolo->gotoAndStop(4);
    } else if (label == "PesKolo1") {
        if (animKolo) animKolo->gotoAndStop(1);
    } else if (label == "Zrni") {
        // With r above 0.2 (about four times in five) the movie replays from frame 1; otherwise it
        // carries on at 30 fps.
        const double r = lang::random();
        if (movie) {
            if (r > 0.2) movie->gotoAndPlay(1);
            else movie->setFps(30);
        }
    } else if (label == "SkretVyplivly") {
        mGlobal.disableSensor("Kreslo");
        if (animBoss) animBoss->gotoAndStop(2);
    } else if (label == "SkretLapeny") {
        if (animBoss) animBoss->gotoAndStop(3);
        std::vector<lang::String> on{"TV", "Burt1", "Lebka", "Vetrak", "Hacek"};
        enableSensors(on);
    } else if (label == "SkretVolny") {
        std::vector<lang::String> on{"Kreslo", "Kolo", "TV"};
        enableSensors(on);
    } else if (label == "Rozladeno") {
        if (animTV) animTV->gotoAndStop(2);
    } else if (label == "Vyladeno") {
        if (animTV) animTV->gotoAndStop(1);
    } else if (label == "Ladi1") {
        if (animTV) animTV->gotoAndStop(3);
    } else if (label == "BossOdTv") {
        if (animBoss) animBoss->gotoAndStop(3);
    } else if (label == "Tlac1") {
        mGlobal.enableSensor("Tlacitko");
    } else if (label == "Tlac0") {
        mGlobal.disableSensor("Tlacitko");
    } else if (label == "KlicZem") {
        if (movie) movie->stop();
        std::vector<lang::String> on{"Kolo", "Klic", "TV"};
        enableSensors(on);
    } else if (label == "Odemcel") {
        bOdemcel = true;
        if (animKolo) animKolo->gotoAndStop(5);
    } else if (label == "PsikVen" || label == "VytahOtevreny") {
        if (display::TimelineMovie* action = bossAction()) action->play();
    } else if (label == "UVytahu") {
        if (movie) movie->stop();
        std::vector<lang::String> on{"Vytah", "VytahBtn"};
        enableSensors(on);
    } else if (label == "Trilobit0") {
        if (sensorTrilobit) sensorTrilobit->removeFromParent();
        animTrilobit = nullptr;
    } else if (label == "Trilobit2") {
        if (sensorTrilobit) sensorTrilobit->removeFromParent();
        if (animTrilobit) {
            animTrilobit->gotoAndStop(1);
            if (sensorTrilobit) animTrilobit->addChild(sensorTrilobit);
        }
    } else if (label == "Nevim1") {
        mGlobal.rekniNevim(2);
    } else if (label == "Nevim2") {
        mGlobal.rekniNevim(3);
    } else if (label == "Odchod") {
        mGlobal.zatmeni(true, 1.4, "Poklop", "Budoar", true);
    }
}

// The layer is disposed first. Then every movie field and the sensor are cleared so nothing refers
// into it, and only then does Scene::dispose run.
void Budoar::dispose() {
    if (_layerScene) _layerScene->removeAndDispose();
    for (auto* field : {&animBoss, &animTV, &animVytah, &animVytahBtn, &animKolo, &animBurt, &animCudl, &animKlic,
                        &animStonek1, &animStonek2, &animStonek3, &animTrilobit}) {
        *field = nullptr;
    }
    sensorTrilobit = nullptr;
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
