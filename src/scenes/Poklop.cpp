/*
 * Runs the "PoklopVse" scene and, after the "Odlet" cut, replaces its layer with the "Vesmir"
 * timeline. onInit reads mGlobal.lastScenePosition to choose the starting frames and camera: one
 * setup for arrival from "Snekoun", one for "Budoar", and one for any other arrival. Presses on
 * "Msice" or "MsiceDrop" lift a drag copy; releases go to tap() and dropAphid(); moves drag the
 * copy. Timeline labels advance the movies, open sensors and start fades through mGlobal.zatmeni.
 * The "onZatmeni" label passes lastScenePosition to cut(), which sets up each stage of the flight.
 */
#include "scenes/Poklop.h"

#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "host/trace.h"
#include "lang/Random.h"
#include "log.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

// kZoom is the zoom used by every focus call in the PoklopVse part. kQuarterTurn is π/2 radians.
constexpr double kZoom = 0.25490195670239646;
constexpr double kQuarterTurn = 1.5707963267949;

// Gives null when the object is null or is not a TimelineMovie.
display::TimelineMovie* asMovie(engine::display::DisplayObject* object) {
    return dynamic_cast<display::TimelineMovie*>(object);
}

// The sensors that lift the aphid: its place ("Msice") and the drop area at the tendril ("MsiceDrop"),
// where it lies once it was left there.
bool isAphid(const lang::String& name) { return name == "Msice" || name == "MsiceDrop"; }

}  // namespace

Poklop::Poklop() : Scene("Poklop") {}

void Poklop::onInit() {
    Scene::onInit();
    // bOdlet is true only on arrival from "Budoar". It selects the outro sound instead of the
    // loop, and the "Budicek", "Usnul" and "Poklop2" labels read it.
    bOdlet = mGlobal.lastScenePosition == "Budoar";
    if (bOdlet) {
        core::Global::playSound("Poklop/KelpmoorOutro", 1.0);
    } else {
        core::Global::playAtmoLoop("Poklop/PoklopPalmy", 1.0, 3.0);
    }

    _layerScene = lang::as<display::TimelineSprite>(core::Assets::getTimelineObject("PoklopVse", false));
    addMainLayer(_layerScene.get(), true);

    auto* layer = _layerScene.get();
    animSkret = movieNamed(layer, "Skret");
    animSkret2 = movieNamed(layer, "Skret2");
    animRaketa = movieNamed(layer, "Raketa");
    animRobot = movieNamed(layer, "Robot");
    animPoklop = movieNamed(layer, "Poklop");
    animSlahoun = movieNamed(layer, "Slahoun");
    animMsice = movieNamed(layer, "Msice");
    animSipka = movieNamed(layer, "sipka");
    animSipkaMsice = movieNamed(layer, "SipkaMsice");

    display::ISensor* bg = addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    // Index 0 puts the full-screen "BG" sensor beneath every spot sensor added below.
    layer->setChildIndex(&bg->sensorObject(), 0);
    struct Spot {
        const char* name;
        double x, y, w, h;
        bool enabled;
    };
    // The spots that start disabled are enabled later: Kokpit by "RaketaDole", Slahoun by
    // "Lapeny", P0 and Robot by "Pusteny" (Robot also by "URobota"), and MsiceDrop by liftAphid.
    static constexpr Spot kSpots[] = {
        {"C0", 76, 7, 197, 116, true},       {"C1", 713, 7, 175, 130, true},      {"C2", 190, 316, 120, 66, true},
        {"C3", 680, 250, 117, 76, true},     {"C4", 1264, 210, 100, 76, true},    {"C5", 1503, 93, 163, 117, true},
        {"C6", 93, 515, 61, 49, true},       {"C7", 241, 580, 77, 40, true},      {"C8", 858, 448, 226, 132, true},
        {"C9", 958, 621, 71, 53, true},      {"C10", 1308, 523, 79, 76, true},    {"C11", 17, 636, 173, 122, true},
        {"C12", 1052, 662, 71, 53, true},    {"C13", 1212, 392, 71, 77, true},    {"Kokpit", 1062, 413, 95, 110, false},
        {"Slahoun", 1415, 539, 79, 76, false}, {"P0", 0, 764, 406, 436, false},   {"Robot", 524, 613, 118, 181, false},
        {"Msice", 371, 210, 101, 86, true},  {"MsiceDrop", 1407, 429, 147, 176, false},
    };
    for (const Spot& spot : kSpots) {
        display::ISensor* sensor = addQuadSensor(layer, spot.name, spot.x, spot.y, spot.w, spot.h, true, true);
        if (!spot.enabled) sensor->setEnabled(false);
    }
    AnimSkretLayer = layer;

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    // The stars go behind the whole scene.
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(860, 540);
    stars->setRotation(0.5);
    stars->setScale(0.5);
    // These are class-wide values for Hvezdy: a slow spin and no forward speed, until a label or
    // cut changes them.
    display::Hvezdy::rotSpeed = 0.0001;
    display::Hvezdy::speed = 0;

    // Fades in over 3.6 with no scene change.
    mGlobal.zatmeni(false, 3.6);
    host::system::System::pauseForGCIfCollectionImminent(0);

    const lang::String& from = mGlobal.lastScenePosition;
    // Arrival from "Snekoun" sets the movies to their later frames, puts the camera at y -2 and
    // eases it toward 0.12.
    if (from == "Snekoun") {
        if (auto ufo = movieNamed(layer, "Ufo")) ufo->stop();
        animSkret->gotoAndStop(5);
        animRaketa->gotoAndStop(3);
        animSlahoun->gotoAndStop(2);
        animMsice->gotoAndStop(3);
        focusTo(0, -2, kZoom, false, false, false);
        weekFocusTo(0, 0.12, kZoom, 5);
    } else if (from == "Budoar") {
        if (auto ufo = movieNamed(layer, "Ufo")) ufo->stop();
        if (auto vytah = movieNamed(layer, "Vytah")) vytah->play();
        // The "Budoar" arrival only jumps the camera; cut("Budoar") adds the ease afterwards.
        animRaketa->gotoAndStop(4);
        animSlahoun->gotoAndStop(2);
        animMsice->gotoAndStop(3);
        // The soft move follows when the fade-in ends ("onZatmeni" at "Budoar").
        focusTo(0, -1.99, kZoom, false, false, false);
    } else {
        core::Global::addAchievement("Poklop");
        // A fresh arrival adds the achievement, starts the camera near 2 and eases it toward 0.12.
        focusTo(0, 1.9990702070608695, kZoom, false, false, false);
        weekFocusTo(0, 0.12, kZoom, 9);
    }
    addBoky();
    updateParalax(0);
}

void Poklop::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::StarsAndBars, passedTime); }

// Only "Kokpit" is kept. Coming from "Snekoun" it starts hidden, and the "DoKokpitu" label plays
// it.
void Poklop::onAddNamedObject(engine::display::DisplayObject* object) {
    if (!object || object->name() != "Kokpit") return;
    animKokpit = asMovie(object);
    if (animKokpit && mGlobal.lastScenePosition == "Snekoun") animKokpit->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Poklop::onTouchSensor(engine::events::TouchEvent* e) {
    sortTouches(e);
    // Copies: a sensor's action may lead to another touch event that sorts the shared lists anew.
    const auto began = sTouchesBegan;
    const auto ended = sTouchesEnded;
    const auto moved = sTouchesMoved;

    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor) continue;
        // A lift starts only while nothing is carried. The copy hangs 60 above the finger from
        // "Msice" and 75 above it from "MsiceDrop".
        if (!draggingObject) {
            if (sensor->sensorName() == "Msice") {
                liftAphid(touch, -60);
                // Lifting from "Msice" after "Lapeny" fades the arrow out to alpha 0.
                if (animSipkaMsice && animSipkaMsice->visible() && bSkretLapeny) fadeSipkaMsice(0);
            } else if (sensor->sensorName() == "MsiceDrop") {
                liftAphid(touch, -75);
            }
        }
        recordPress(e, touch);
    }

    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (!sensor || !sensor->enabled()) continue;
        // The tap runs before the aphid check, so a release over an aphid sensor can both tap it
        // and drop the aphid.
        if (!bWasMoving) tap(*sensor);
        if (isAphid(sensor->sensorName())) {
            // A lift of the aphid ends with it; with nothing lifted the whole event is done.
            if (!draggingObject) return;
            // Only the finger that carries the copy drops it; other fingers released over an aphid
            // sensor do nothing more.
            if (carriesItem(touch)) dropAphid(touch);
        }
    }

    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        // A move over any sensor drags the copy, not only a move over the aphid sensors.
        if (touchSensor(touch)) followTouch(touch);
    }
}

void Poklop::tap(display::ISensor& sensor) {
    const lang::String& name = sensor.sensorName();
    if (name == "Kokpit") {
        // The cockpit opens only while the gnome movie is at frame 1, and only once.
        if (animSkret && animSkret->currentFrame() == 1) {
            if (auto kokpit = movieNamed(animRaketa.get(), "Kokpit")) kokpit->play();
            sensor.setEnabled(false);
        }
    } else if (name == "Slahoun") {
        if (display::TimelineMovie* inner = firstMovie(firstMovie(animSkret.get()))) {
            // The speed-up factor is lang::random() + 1. bPomoc lets the next "TestPomoc" label
            // send its movie back to frame 1 once.
            inner->speedUp(60, lang::random() + 1, 25);
            bPomoc = true;
        }
    } else if (name == "P0") {
        // Frame 4 is the frame that "TestSipka" checks before it stops the arrow movie.
        if (animSkret) animSkret->gotoAndStop(4);
        sensor.setEnabled(false);
        if (animSipka) animSipka->stop();
    } else if (name == "Robot") {
        // The robot wakes only when Skret2 is at frame 2, which "URobota" sets; at any other frame
        // the tap only calls rekniNevim(1).
        if (animSkret2 && animSkret2->currentFrame() == 2) {
            if (display::TimelineMovie* wake = firstMovie(animSkret2.get())) wake->play();
            sensor.setEnabled(false);
        } else {
            mGlobal.rekniNevim(1);
        }
    } else if (name.value().size() >= 2 && name.value()[0] == 'C') {
        if (auto spot = movieNamed(_layerScene.get(), name.value().c_str())) spot->play();
        sensor.setEnabled(false);
    }
}

void Poklop::liftAphid(engine::events::Touch* touch, double ofs) {
    touch->getLocation(this, mPoint);
    // Frame 2 on the scene's aphid while the copy is carried. MsiceDrop is enabled so the hit test
    // at the drop can find it.
    if (animMsice) animMsice->gotoAndStop(2);
    onDragItem("Msice", 0.85, ofs);
    bindDrag(touch);
    mGlobal.enableSensor("MsiceDrop");
}

// Releases missed by onTouchSensor still settle the aphid.
void Poklop::onDragTouchEnded(engine::events::Touch* touch) { dropAphid(touch); }

void Poklop::dropAphid(engine::events::Touch* touch) {
    // With no copy carried there is nothing to drop.
    if (!draggingObject) return;
    // The point where the lifted picture hangs, above the finger.
    double y = touch->globalY();
    if (draggingObject->numChildren() > 0) {
        engine::display::DisplayObject* item = draggingObject->getChildAt(0);
        if (item->scaleY() != 0) y += item->y() / item->scaleY();
    }
    display::ISensor* hit = mGlobal.hitTestSensor(host::geom::Point(touch->globalX(), y));
    // With no hit the name stays empty, so the drop takes the failure branch below.
    const lang::String hitName = hit ? hit->sensorName() : lang::String();

    if (animSipkaMsice && animSipkaMsice->visible()) {
        // After "Lapeny", a drop on any sensor other than "Msice" or "BG" speeds the arrow on and
        // clears bSipkaMsice; the "TestSipkaMsice" label then stops and hides it. Every other drop
        // fades the arrow back to full alpha.
        if (bSkretLapeny && hit && hitName != "Msice" && hitName != "BG") {
            bSipkaMsice = false;
            if (display::TimelineMovie* inner = firstMovie(animSipkaMsice.get())) inner->speedUp(120, 1.0, 90);
        } else {
            fadeSipkaMsice(1.0);
        }
    }

    // A drop on either target leaves the aphid at frame 3, the frame that "Lapeny" checks. If
    // "Lapeny" has already come, the aphid completes now; otherwise that label completes it later.
    // Msice is switched off, and MsiceDrop stays on, so the aphid can be picked up again until it
    // completes.
    if (hitName == "MsiceDrop" || hitName == "Slahoun") {
        if (animMsice) animMsice->gotoAndStop(3);
        bSipkaMsice = false;
        if (bSkretLapeny) completeAphid();
        mGlobal.disableSensor("Msice");
    } else {
        // A failed drop puts the aphid back at frame 1 on "Msice", switches the lift point back
        // from MsiceDrop to Msice, and plays the sound at 0.1.
        if (animMsice) animMsice->gotoAndStop(1);
        mGlobal.disableSensor("MsiceDrop");
        mGlobal.enableSensor("Msice");
        mGlobal.rekniSound("Poklop/Msicazere", 0.1);
    }
    removeDraggingObject();
}

void Poklop::completeAphid() {
    // Reached from dropAphid or from "Lapeny", whichever of the two conditions is met second.
    // Slahoun and MsiceDrop are switched off, so the aphid can no longer be dropped or lifted
    // there.
    if (display::TimelineMovie* tendril = firstMovie(animSlahoun.get())) tendril->play();
    if (animSkret) animSkret->gotoAndStop(3);
    std::vector<lang::String> off{"Slahoun", "MsiceDrop"};
    disableSensors(off);
    core::Global::playSound("Poklop/Msicazere", 0.4);
}

void Poklop::fadeSipkaMsice(double alpha) {
    auto* juggler = engine::core::Engine::currentJuggler();
    if (!juggler || !animSipkaMsice) return;
    // Earlier fades on the arrow are removed first, so two tweens never compete for its alpha.
    juggler->removeTweens(animSipkaMsice.get());
    auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(animSipkaMsice.get()), 2.0, "linear");
    tween->fadeTo(alpha);
    juggler->add(tween);
}

// ---------------------------------------------------------------------------------------------
// Labels and cuts
// ---------------------------------------------------------------------------------------------

void Poklop::onAnimLabel(engine::display::DisplayObjectContainer* container, const lang::String& label) {
    // Every label is logged before it is handled.
    game::log(label);
    display::TimelineMovie* anim = asMovie(container);
    if (label == "TestPomoc") {
        if (bPomoc && anim) {
            anim->gotoAndPlay(1);
            bPomoc = false;
        }
    } else if (label == "Cink") {
        if (animRobot) animRobot->gotoAndStop(2);
    } else if (label == "TestSipka") {
        if (animSkret && animSkret->currentFrame() == 4 && anim) anim->stop();
    } else if (label == "TestSipkaMsice") {
        if (!bSipkaMsice) {
            if (anim) anim->stop();
            if (animSipkaMsice) animSipkaMsice->setVisible(false);
        }
    } else if (label == "Budicek") {
        if (animRobot) {
            // The robot goes to frame 3 when Skret2 is still at frame 1 or when arriving from
            // "Budoar"; otherwise it goes to frame 4.
            const bool asleep = (animSkret2 && animSkret2->currentFrame() == 1) || bOdlet;
            animRobot->gotoAndStop(asleep ? 3 : 4);
        }
    } else if (label == "Usnul") {
        if (animRobot) animRobot->gotoAndStop(1);
        // The rocket goes to frame 2 only when Skret2 is at frame 1 and the arrival was not from
        // "Budoar".
        if (animSkret2 && animSkret2->currentFrame() == 1 && !bOdlet && animRaketa) animRaketa->gotoAndStop(2);
    } else if (label == "Poklop1") {
        if (display::TimelineMovie* hatch = firstMovie(animPoklop.get())) hatch->play();
    } else if (label == "Poklop2") {
        // The robot's inner movie stops here only on the "Budoar" arrival.
        if (bOdlet) {
            if (display::TimelineMovie* motor = firstMovie(animRobot.get())) motor->stop();
        }
    } else if (label == "Poklop0") {
        if (animPoklop) animPoklop->nextFrame();
    } else if (label == "RaketaDole") {
        if (animRaketa) animRaketa->nextFrame();
        // The rocket's next frame comes with the cockpit sensor being opened.
        mGlobal.enableSensor("Kokpit");
    } else if (label == "Vyliza") {
        if (animSkret) animSkret->nextFrame();
        if (anim) anim->stop();
    } else if (label == "Slahoun") {
        if (display::TimelineMovie* tendril = firstMovie(animSlahoun.get())) tendril->play();
    } else if (label == "Lapeny") {
        if (anim) anim->stop();
        // bSkretLapeny makes later aphid drops complete at once. If the aphid already lies at
        // frame 3 it completes now; otherwise the Slahoun drop target opens and the arrow plays
        // while bSipkaMsice allows it.
        bSkretLapeny = true;
        if (animMsice && animMsice->currentFrame() == 3) {
            completeAphid();
        } else {
            mGlobal.enableSensor("Slahoun");
            if (bSipkaMsice && animSipkaMsice) animSipkaMsice->play();
        }
    } else if (label == "Pusteny") {
        if (anim) anim->stop();
        // Opens the robot and P0 sensors and starts the arrow movie, which "TestSipka" stops once
        // P0 has been tapped.
        std::vector<lang::String> on{"Robot", "P0"};
        enableSensors(on);
        if (animSipka) animSipka->play();
    } else if (label == "URobota") {
        if (animSkret2) animSkret2->gotoAndStop(2);
        if (animSkret) animSkret->gotoAndStop(1);
        mGlobal.enableSensor("Robot");
    } else if (label == "VytahPryc") {
        if (display::TimelineMovie* motor = firstMovie(animRobot.get())) motor->play();
    } else if (label == "DoKokpitu") {
        if (animKokpit) animKokpit->play();
    } else if (label == "URakety") {
        if (display::TimelineMovie* body = firstMovie(animRaketa.get())) body->gotoAndPlay(2);
    } else if (label == "Zastaveni") {
        if (auto* juggler = engine::core::Engine::currentJuggler()) {
            // Slows the class-wide star speed to 0 over 12.0. cut("Pad") removes this tween.
            auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(display::Hvezdy::classTarget()),
                                                              12.0, "linear");
            tween->animate("speed", 0);
            juggler->add(tween);
        }
    } else if (label == "HvezdyLet") {
        // A new stars object goes behind the scene and replaces _layerHvezdy. It is given a
        // quarter turn and the fast flight speed of (defaultSpeed + 2.5e-07) × -250.
        auto stars = core::Assets::getHvezdy();
        _layerHvezdy = stars;
        parent()->addChildAt(stars, 0);
        stars->setScale(1.0);
        stars->setRotation(kQuarterTurn);
        flightStars((display::Hvezdy::defaultSpeed() + 2.5e-07) * -250);
    } else if (label == "OdchodSnekoun") {
        // The fades that name a scene pass "Poklop" as the position. The three fades without a
        // scene name are matched by their position names in cut() once "onZatmeni" arrives.
        mGlobal.zatmeni(true, 1.3, "Snekoun", "Poklop", true);
    } else if (label == "OdchodZebrik") {
        core::Global::addAchievement("Poklop");
        mGlobal.zatmeni(true, 2.3, "Sopouch", "Poklop", true);
    } else if (label == "Planina") {
        mGlobal.zatmeni(true, 2.3, "Planina", "Poklop", true);
    } else if (label == "Odlet") {
        mGlobal.zatmeni(true, 1.4, nullptr, "Odlet", false);
    } else if (label == "ZChorose") {
        mGlobal.zatmeni(true, 2.5, nullptr, "ZChorose", false);
    } else if (label == "Pad") {
        mGlobal.zatmeni(true, 1.2, nullptr, "Pad", false);
    } else if (label == "onZatmeni") {
        host::trace(mGlobal.lastScenePosition.str());
        cut(mGlobal.lastScenePosition);
    }
}

void Poklop::flightStars(double speed) {
    // Centres the stars at 1200,740 only if they are an Hvezdy. It stops the spin and sets the
    // class-wide speed.
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(_layerHvezdy.get())) hvezdy->center(1200, 740);
    display::Hvezdy::rotSpeed = 0;
    display::Hvezdy::speed = speed;
}

void Poklop::cut(const lang::String& position) {
    // "Odlet" replaces the layer with "Vesmir", resets the zoom to 0 and turns zooming off, fades
    // in over 0.4 with position "Choros", and hides the side bars.
    if (position == "Odlet") {
        initSceneVesmir();
        scalePercent = 0;
        _focusZoom = 0;
        setZoomEnabled(false);
        mGlobal.zatmeni(false, 0.4, nullptr, "Choros", false);
        if (_layerBoky) _layerBoky->setVisible(false);
    } else if (position == "ZChorose") {
        // "ZChorose" advances the Vesmir movie, refocuses, fades in with position "Let" and
        // restarts the fast flight.
        if (_layerSceneVesmir) _layerSceneVesmir->nextFrame();
        focusTo(0, 0, 0.2, false, false, false);
        mGlobal.zatmeni(false, 2.4, nullptr, "Let", false);
        if (_layerHvezdy) _layerHvezdy->setRotation(kQuarterTurn);
        flightStars((display::Hvezdy::defaultSpeed() + 2.5e-07) * -250);
    } else if (position == "Pad") {
        // The fall's slow stars hold: the slow-down of "Zastaveni" would go on overwriting them.
        if (auto* juggler = engine::core::Engine::currentJuggler()) juggler->removeTweens(display::Hvezdy::classTarget());
        // Advances the Vesmir movie, fades in with position "Planetka", and sets the slow speed
        // -10 × (defaultSpeed + 5e-07), the same value Planina uses.
        if (_layerSceneVesmir) _layerSceneVesmir->nextFrame();
        mGlobal.zatmeni(false, 0.8, nullptr, "Planetka", false);
        flightStars((display::Hvezdy::defaultSpeed() + 5e-07) * -10);
    } else if (position == "Planetka") {
        // Zooming, turned off at "Odlet", is turned on again.
        setZoomEnabled(true);
    } else if (position == "Budoar") {
        // The deferred ease of the "Budoar" arrival from onInit.
        weekFocusTo(0, 1.99, kZoom, 11);
    }
    // Any other position ("Choros", "Let", the arrivals, "Load"): nothing.
}

// Clears every movie Ref taken from PoklopVse; _layerScene and _layerSceneVesmir are left for the
// caller.
void Poklop::forgetPoklopVse() {
    for (auto* field : {&animSkret, &animSkret2, &animRaketa, &animRobot, &animPoklop, &animSlahoun, &animMsice,
                        &animKokpit, &animSipka, &animSipkaMsice}) {
        *field = nullptr;
    }
}

void Poklop::initSceneVesmir() {
    // No aphid stays lifted over a layer that is gone.
    if (draggingObject) removeDraggingObject();
    if (_layerScene) {
        // Its movies and sensors go with it: nothing of this scene may reach them again.
        _layerScene->removeAndDispose();
        forgetPoklopVse();
    }
    // The new layer's first movie is kept as _layerSceneVesmir, which the "ZChorose" and "Pad"
    // cuts advance.
    _layerScene = lang::as<display::TimelineSprite>(core::Assets::getTimelineObject("Vesmir", false));
    _layerSceneVesmir = firstMovie(_layerScene.get());
    addMainLayer(_layerScene.get(), true);
    updateParalax(0);
}

void Poklop::dispose() {
    // Skret and Raketa are disposed on their own before the layer, then the layer itself, then the
    // Refs are cleared.
    for (auto* field : {&animSkret, &animRaketa}) {
        if (*field) (*field)->removeAndDispose();
    }
    if (_layerScene) _layerScene->removeAndDispose();
    forgetPoklopVse();
    _layerScene = nullptr;
    _layerSceneVesmir = nullptr;
    Scene::dispose();
    // Runs after the base cleanup so that a "Zastaveni" slow-down still running does not keep
    // writing the class-wide star speed after the scene is gone.
    if (auto* juggler = engine::core::Engine::currentJuggler()) juggler->removeTweens(display::Hvezdy::classTarget());
}

}  // namespace scenes
