/*
 * Builds and runs one scene. onInit loads the "SceneSopouch" timeline as the main layer, looks up
 * its named movies and lays touch sensors over it, several of them starting disabled. After that
 * the scene is driven by events: onTouchSensor answers touches by changing movie frames and
 * switching sensors, and onAnimLabel answers the labels those movies reach, so progress passes
 * back and forth between touches and timeline labels. onAddNamedObject catches objects the
 * timelines create later: it keeps the heap movie and moves each "Klik" sensor into its carrier.
 * The flags bBlik and bBle carry a touch or a label forward to a later label or touch.
 */
#include "scenes/Sopouch.h"

#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;

// Gives the inner animation of a movie (wings, eyes, water, hop). The result is null when the
// container is null or empty, or when its first child is not a timeline movie.
display::TimelineMovie* firstChildMovie(DisplayObjectContainer* movie) {
    if (!movie || movie->numChildren() == 0) return nullptr;
    return dynamic_cast<display::TimelineMovie*>(movie->getChildAt(0));
}

display::TimelineMovie* asMovie(DisplayObject* object) { return dynamic_cast<display::TimelineMovie*>(object); }

// Checks for a null object and a null name before comparing, so unnamed objects never match.
bool named(const DisplayObject* object, const char* name) {
    return object && !object->name().isNull() && object->name() == name;
}

}  // namespace

Sopouch::Sopouch() : Scene("Sopouch") {}

void Sopouch::onInit() {
    Scene::onInit();
    core::Global::playAtmoLoop("Sopouch/Sopouch", 1.0, 3.0);

    // The main layer makes the heap while it is built: the scene takes it as it appears.
    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("SceneSopouch", false).get()));
    // _layerScene holds the layer until dispose removes and disposes it.
    addMainLayer(_layerScene.get(), true);
    DisplayObjectContainer* layer = _layerScene.get();

    // Any lookup may come back empty, so later code tests these refs before using them.
    animSkret = movieNamed(layer, "Skret");
    animRoury = movieNamed(layer, "Roury");
    animLenoch = movieNamed(layer, "Lenoch");
    animKamen = movieNamed(layer, "Kamen");
    animBrouk1 = movieNamed(layer, "Brouk1");
    animBrouk2 = movieNamed(layer, "Brouk2");
    animBrouk3a = movieNamed(layer, "Brouk3a");
    animBrouk3b = movieNamed(layer, "Brouk3b");
    animBlitka = movieNamed(layer, "Blitka");
    animMucha = movieNamed(layer, "Mucha");
    animPavucina = movieNamed(layer, "Pavucina");
    animPavouk = movieNamed(layer, "Pavouk");
    animHlava = movieNamed(layer, "Hlava");

    // The beetles' objects take touches, down to the spots that will ride in them.
    for (auto* beetle : {animBrouk1.get(), animBrouk2.get(), animBrouk3a.get(), animBrouk3b.get()}) {
        if (beetle) beetle->setTouchableRecursive(true);
    }
    // Both parts of beetle 3 start still. "BroukSpadl" on "Brouk3a" plays 3b again, and a Klik3
    // tap can stop it again.
    if (animBrouk3b) animBrouk3b->stop();
    if (animBrouk3a) animBrouk3a->stopAll();

    // The web wobbles about its anchor.
    if (animPavucina) {
        // The pivot and the position are the same point, so moving the pivot does not shift the
        // web on screen, and the 0.995 squeeze from a web touch shrinks it about that point.
        animPavucina->setPivotX(1460);
        animPavucina->setPivotY(193);
        animPavucina->setX(1460);
        animPavucina->setY(193);
    }

    // The background sensor covers the whole game area and is moved to index 0, beneath every
    // other child of the layer.
    display::ISensor* bg = addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    layer->addChildAt(lang::Ref<DisplayObject>(&bg->sensorObject()), 0);
    // P0 is the only rotated spot. It is disabled below and opened by the "SkretDole" label.
    addQuadSensor(layer, "P0", 919, 674, 506, 132, true, true)->setSensorRotation(0.286234);
    addQuadSensor(layer, "Lenoch", 234, 342, 88, 146, true, true);
    addQuadSensor(layer, "Kamen", 340, 832, 61, 71, true, true);
    addQuadSensor(layer, "Blitka", 204, 620, 105, 106, true, true)->setEnabled(false);
    addQuadSensor(layer, "MuchaVerov", 456, 857, 82, 78, true, true)->setEnabled(false);
    addQuadSensor(layer, "Poskok", 1021, 619, 136, 230, true, true)->setEnabled(false);
    // The three Klik spots share one small rectangle near the origin and only land somewhere
    // useful once moved into a carrier, whose coordinates they then follow. Klik3 alone starts
    // enabled because its carrier exists from the start.
    addQuadSensor(layer, "Klik3", -31, -60, 56, 104, true, true);
    addQuadSensor(layer, "Klik2", -31, -60, 56, 104, true, true)->setEnabled(false);
    addQuadSensor(layer, "Klik1", -31, -60, 56, 104, true, true)->setEnabled(false);
    addQuadSensor(layer, "Kokon", 1258, 652, 90, 145, true, true)->setEnabled(false);
    addQuadSensor(layer, "Pavucina", 1193, 79, 274, 237, true, true);
    addQuadSensor(layer, "Hlava", 527, 94, 64, 75, true, true);

    // Beetle 3's spot rides in its carrier from the start.
    if (display::ISensor* klik3 = mGlobal.getSensor("Klik3")) {
        if (display::TimelineMovie* carrier = firstChildMovie(animBrouk3a.get())) {
            // Inserting at numChildren puts the spot on top of the carrier's own art.
            carrier->addChildAt(lang::Ref<DisplayObject>(&klik3->sensorObject()), carrier->numChildren());
        }
    }
    // P0 stays off until the gnome's "SkretDole" label enables it.
    mGlobal.disableSensor("P0");

    AnimSkretLayer = _layerScene.get();
    host::system::System::pauseForGCIfCollectionImminent(0);
    addBoky();
    updateParalax(0);
    core::Global::addAchievement("Sopouch");
    focusTo(0, 1.9990702070608695, 0.25490195670239646, false, false, false);
    weekFocusTo(0, 0.5, 0.25490195670239646, 2);
}

void Sopouch::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::BarsOnly, passedTime); }

// Undoes the 0.995 squeeze that a web touch applies; the touch handler schedules this 20 later.
void Sopouch::resetPavucina() {
    if (animPavucina) animPavucina->setScale(1.0);
}

// Unnamed objects and names other than the heap and the three Klik names are ignored.
void Sopouch::onAddNamedObject(DisplayObject* object) {
    if (!object) return;
    if (named(object, "Hromadka")) {
        // A later object named "Hromadka" replaces the kept ref; the fly's touch reads its frame.
        animHromadka = lang::Ref<display::TimelineMovie>(asMovie(object));
    } else if (named(object, "Klik1") || named(object, "Klik2") || named(object, "Klik3")) {
        display::ISensor* sensor = mGlobal.getSensor(object->name());
        // The object must be a container to hold the sensor. If the sensor or the cast is missing,
        // the sensor stays as it was.
        auto* carrier = dynamic_cast<DisplayObjectContainer*>(object);
        if (!sensor || !carrier) return;
        carrier->addChildAt(lang::Ref<DisplayObject>(&sensor->sensorObject()), carrier->numChildren());
        if (display::TimelineMovie* movie = asMovie(object)) movie->setTouchableRecursive(true);
        // Klik1 and Klik2 start disabled, so this is what makes them touchable.
        sensor->setEnabled(true);
    }
}

void Sopouch::onTouchSensor(engine::events::TouchEvent* e) {
    // Touches that did not land on a sensor are dropped before sortTouches fills the began and
    // ended lists.
    if (!e || !eventSensor(e)) return;
    sortTouches(e);

    // Began touches are walked from the last index down. Only the web reacts on touch-down, and
    // every touch on it plays a sound whose second argument lies between 0.5 and 1.
    for (std::size_t i = sTouchesBegan.size(); i-- > 0;) {
        display::ISensor* sensor = touchSensor(sTouchesBegan[i].get());
        if (!sensor || sensor->sensorName() != "Pavucina") continue;
        core::Global::playSound("Sopouch/Pavucina", lang::random() * 0.5 + 0.5);
        // With the spider on frame 1 the web squeezes and springs back; on any other frame the
        // touch gets rekniNe.
        if (animPavouk && animPavouk->currentFrame() == 1) {
            if (animPavucina) animPavucina->setScale(0.995);
            setTimeout([this] { resetPavucina(); }, 20);
        } else {
            mGlobal.rekniNe();
        }
    }

    for (std::size_t i = sTouchesEnded.size(); i-- > 0;) {
        display::ISensor* sensor = touchSensor(sTouchesEnded[i].get());
        // Touches flagged by bWasMoving do nothing here, so only touches that did not move act as
        // taps.
        if (!sensor || bWasMoving) continue;
        const lang::String& name = sensor->sensorName();
        DisplayObject& spot = sensor->sensorObject();
        if (name == "P0") {
            if (animSkret) animSkret->gotoAndStop(2);
            sensor->setEnabled(false);
        } else if (name == "Klik1") {
            core::Global::playSound("Sopouch/Brouk2E36", 1.0);
            // The carrier is the spot's parent. keep holds its own reference to the carrier while
            // the spot is taken out of it.
            if (display::TimelineMovie* p = asMovie(spot.parent())) {
                lang::Ref<display::TimelineMovie> keep(p);
                spot.removeFromParent();
                display::TimelineMovie* walk = asMovie(p->parent());
                if (walk) walk->stop();
                // Example: with beetle 1 on frame 1 the limit is 106, so a walk stopped at frame
                // 120 sends the carrier to frame 3, and one at frame 90 sends it to frame 2.
                // Without a walk movie the frame counts as 0, which gives frame 2.
                const int limit = animBrouk1 && animBrouk1->currentFrame() == 1 ? 106 : 234;
                const int at = walk ? walk->currentFrame() : 0;
                p->gotoAndStop(at < limit ? 2 : 3);
            }
        } else if (name == "Klik2") {
            core::Global::playSound("Sopouch/Brouk2E37", 1.0);
            // Here the carrier is beetle 2's first child, not the spot's parent; the spot is
            // removed from wherever it is.
            if (display::TimelineMovie* q = firstChildMovie(animBrouk2.get())) {
                lang::Ref<display::TimelineMovie> keep(q);
                spot.removeFromParent();
                animBrouk2->stop();
                q->gotoAndStop(2);
            }
        } else if (name == "Klik3") {
            core::Global::playSound("Sopouch/Brouk2E38", 1.0);
            if (display::TimelineMovie* r = asMovie(spot.parent())) {
                lang::Ref<display::TimelineMovie> keep(r);
                spot.removeFromParent();
                // When the carrier is not a direct child of the movie named "Brouk3a", beetle 3b
                // is stopped too. Either way the carrier goes to frame 2.
                if (!named(r->parent(), "Brouk3a") && animBrouk3b) animBrouk3b->stop();
                r->gotoAndStop(2);
            }
        } else if (name == "Lenoch") {
            // The blink waits for the sloth's next "TestBlik" label, which consumes this flag.
            bBlik = true;
            if (display::TimelineMovie* eyes = firstChildMovie(animLenoch.get())) eyes->speedUp(30, 0.5, 25);
        } else if (name == "Kamen") {
            if (animKamen) animKamen->play();
            // One touch only: the sensor is switched off once the stone plays.
            sensor->setEnabled(false);
        } else if (name == "MuchaVerov") {
            // The heap is a movie the main layer makes by name; without it the fly flies on.
            if (!animHromadka || animHromadka->currentFrame() <= 6) {
                if (display::TimelineMovie* wings = firstChildMovie(animMucha.get())) wings->play();
            } else if (animMucha) {
                animMucha->gotoAndStop(4);
            }
            // Whichever branch ran, the fly answers a single touch.
            sensor->setEnabled(false);
        } else if (name == "Blitka") {
            // This sensor stays enabled, so repeated touches are allowed. The wings speed up only
            // once the fly has reached frame 2, and rekniNevim follows after a random delay of 100
            // to 300.
            if (animMucha && animMucha->currentFrame() >= 2) {
                if (display::TimelineMovie* wings = firstChildMovie(animMucha.get())) wings->speedUp(35, 2, 25);
            }
            setTimeout([this] { mGlobal.rekniNevim(2); }, lang::random() * 200 + 100);
        } else if (name == "Poskok") {
            if (animBlitka) animBlitka->play();
            if (animSkret) {
                // A gnome already on frame 3 replays its inner hop movie instead of jumping
                // frames, and the pipes do the same with their water, which restarts at frame 1.
                if (animSkret->currentFrame() == 3) {
                    if (display::TimelineMovie* hop = firstChildMovie(animSkret.get())) hop->play();
                } else {
                    animSkret->gotoAndStop(3);
                }
            }
            if (animRoury) {
                if (animRoury->currentFrame() == 3) {
                    if (display::TimelineMovie* water = firstChildMovie(animRoury.get())) water->gotoAndPlay(1);
                } else {
                    animRoury->gotoAndStop(3);
                }
            }
            // Poskok comes back through the "KrajRoury", "Poskocil" or "ZlomenaTrubka" labels.
            sensor->setEnabled(false);
        } else if (name == "Kokon") {
            if (animSkret) animSkret->gotoAndStop(4);
            // From here on only timeline labels move the scene; "KrajRoury" also leaves Poskok off
            // while the gnome is on frame 4.
            mGlobal.disableAllSensors(true);
        } else if (name == "Hlava") {
            if (animHlava) animHlava->speedUp(60, 1.5, 30);
            // The head speeds up on every touch, but the sound plays only once per "Ble1" to
            // "Ble0" window.
            if (bBle) {
                bBle = false;
                core::Global::playSound("Sopouch/Ksicht", 1.0);
            }
        }
    }
}

void Sopouch::onAnimLabel(DisplayObjectContainer* anim, const lang::String& label) {
    // movie is null when the labelled object is not a timeline movie; the labels that stop their
    // own movie rely on that check.
    auto* movie = asMovie(anim);
    if (label == "TestBlik") {
        // The blink goes one frame forward here and back at "Blik0". "TestChnap" goes forward from
        // frame 2 only, and "Jedl" returns the sloth to frame 1.
        if (bBlik) {
            bBlik = false;
            if (animLenoch) animLenoch->nextFrame();
        }
    } else if (label == "Blik0") {
        if (animLenoch) animLenoch->prevFrame();
    } else if (label == "TestChnap") {
        if (animLenoch && animLenoch->currentFrame() == 2) animLenoch->nextFrame();
    } else if (label == "Ble1") {
        bBle = true;
    } else if (label == "Ble0") {
        bBle = false;
    } else if (label == "UlovenyBrouk") {
        if (animBrouk1) animBrouk1->gotoAndStop(3);
    } else if (label == "UKaminku") {
        // Beetle 1 goes to frame 2 only once the stone, played by the Kamen touch, has reached
        // frame 5 or later.
        if (animKamen && animKamen->currentFrame() >= 5 && animBrouk1) animBrouk1->gotoAndStop(2);
    } else if (label == "Brouk1Dole") {
        if (animBrouk1) animBrouk1->gotoAndStop(1);
    } else if (label == "Hromadka") {
        if (animHromadka) animHromadka->play();
        mGlobal.enableSensor("Blitka");
    } else if (label == "Jedl") {
        if (animLenoch) animLenoch->gotoAndStop(1);
    } else if (label == "RouraDopad") {
        if (display::TimelineMovie* water = firstChildMovie(animRoury.get())) water->play();
    } else if (label == "RouryPlay") {
        if (display::TimelineMovie* water = firstChildMovie(animRoury.get())) water->gotoAndPlay(31);
    } else if (label == "SkretDole") {
        mGlobal.enableSensor("P0");
        if (movie) movie->stop();
    } else if (label == "KrajRoury" || label == "Poskocil") {
        // While the gnome is on frame 4 (the cocoon) Poskok stays off.
        if (!animSkret || animSkret->currentFrame() != 4) mGlobal.enableSensor("Poskok");
        if (movie) movie->stop();
    } else if (label == "ZlomenaTrubka") {
        if (animRoury) animRoury->gotoAndStop(2);
        if (animMucha && animMucha->currentFrame() == 1) animMucha->gotoAndStop(2);
        mGlobal.enableSensor("Poskok");
    } else if (label == "Sype") {
        // Both conditions must hold at once, heap on frame 11 and fly on frame 5; only then do
        // both advance and Blitka switches off.
        if (animHromadka && animMucha && animHromadka->currentFrame() == 11 && animMucha->currentFrame() == 5) {
            animHromadka->play();
            animMucha->nextFrame();
            mGlobal.disableSensor("Blitka");
        }
    } else if (label == "MuchaVerov") {
        if (animMucha) animMucha->gotoAndStop(3);
        mGlobal.enableSensor("MuchaVerov");
    } else if (label == "Sedla") {
        if (animMucha) animMucha->nextFrame();
        mGlobal.enableSensor("Blitka");
    } else if (label == "Brouk1Pryc") {
        // Out of its beetle, still registered: no longer touchable.
        if (display::ISensor* klik1 = mGlobal.getSensor("Klik1")) klik1->sensorObject().removeFromParent();
    } else if (label == "BroukTop" || label == "Brouk3Top") {
        if (movie) {
            movie->stop();
            if (display::TimelineMovie* inner = firstChildMovie(movie)) inner->stopAll();
        }
    } else if (label == "BroukSpadl") {
        // The label comes from a movie two levels below the beetle, so m is the grandparent of
        // anim.
        DisplayObjectContainer* parent = anim ? anim->parent() : nullptr;
        display::TimelineMovie* m = parent ? asMovie(parent->parent()) : nullptr;
        if (m) {
            // A missing or empty name counts as unnamed. Such a grandparent restarts at frame 2
            // only while beetle 1 is on frame 1; otherwise beetle 1 itself goes back to frame 1.
            if (m->name().isNull() || m->name().value().empty()) {
                if (animBrouk1 && animBrouk1->currentFrame() == 1) {
                    m->gotoAndPlay(2);
                } else if (animBrouk1) {
                    animBrouk1->gotoAndStop(1);
                }
            } else if (m->name() == "Brouk3a") {
                m->nextFrame();
                if (animBrouk3b) animBrouk3b->play();
            } else {
                m->gotoAndPlay(2);
            }
        }
    } else if (label == "VPavucine") {
        if (animPavucina) animPavucina->play();
    } else if (label == "PavoukVen") {
        if (animPavouk) animPavouk->play();
    } else if (label == "KokonDole") {
        mGlobal.enableSensor("Kokon");
    } else if (label == "RouryKoton") {
        if (animRoury) animRoury->gotoAndStop(4);
    } else if (label == "NaKokon") {
        if (display::TimelineMovie* wings = firstChildMovie(animMucha.get())) {
            wings->nextFrame();
            wings->play();
        }
    } else if (label == "ZKokonu") {
        if (display::TimelineMovie* inner = firstChildMovie(animSkret.get())) {
            inner->nextFrame();
            inner->play();
        }
    } else if (label == "Odchod") {
        // Fades out toward "Kompotarna", giving "Sopouch" as the position.
        mGlobal.zatmeni(true, 3.0, "Kompotarna", "Sopouch", true);
    }
}

void Sopouch::dispose() {
    // The movie refs are dropped before the layer is removed and disposed, so no field still
    // points into it, and the base scene is disposed last.
    for (auto* field : {&animSkret, &animRoury, &animLenoch, &animKamen, &animBrouk1, &animBrouk2, &animBrouk3a,
                        &animBrouk3b, &animBlitka, &animMucha, &animHromadka, &animPavucina, &animPavouk,
                        &animHlava}) {
        *field = nullptr;
    }
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
