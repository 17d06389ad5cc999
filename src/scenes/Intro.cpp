/*
 * Intro builds the single "SceneAll" timeline on top of a slowly turning star field, with the side
 * bars hidden, and then reacts only to the labels that timeline sends and to releases on the
 * kennel. The cuts run in two steps. A label starts a fade with a position name ("UfouniPryc" with
 * "Domek", "Leti" with "Leti"). The later "onZatmeni" label hands mGlobal.lastScenePosition to
 * cut(), which advances the main timeline and fades back. The landing works the same way through
 * "PristaniStart" and "PristaniStrih". The star field's static speed fields are shared, so this
 * scene sets them on entry and again when the ship flies off.
 */
#include "scenes/Intro.h"

#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "host/system/System.h"
#include "host/trace.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

Intro::Intro() : Scene("Intro") {}

void Intro::onInit() {
    Scene::onInit();
    // The logo scene leaves its ambience playing into this one.
    core::Global::stopAtmoLoop("Logo/K2Intro", 6.0);

    _layerScene = lang::Ref<display::TimelineMovie>(
        dynamic_cast<display::TimelineMovie*>(core::Assets::getTimelineObject("SceneAll", false).get()));
    addMainLayer(_layerScene.get(), false);

    addQuadSensor(_layerScene.get(), "BG", 0, 0, gameWidth, gameHeight, true, true);
    AnimSkretLayer = _layerScene.get();

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    // Index 0 of the parent puts the stars beneath the scene layer.
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(860, 540);
    stars->setRotation(0.5);
    stars->setScale(0.5);
    // These fields are static on Hvezdy, so they hold for every star field. Forward speed stays
    // zero until the "Leti" cut sets it.
    display::Hvezdy::rotSpeed = 0.0001;
    display::Hvezdy::speed = 0;

    addBoky();
    // The bars stay hidden through the opening and appear at the landing cut.
    _layerBoky->setVisible(false);
    mGlobal.zatmeni(false, 3.6);
    host::system::System::pauseForGCIfCollectionImminent(0);
    updateParalax(0);
    core::Global::addAchievement("Intro");
    focusTo(0, 0, 0, false, false, false);
    setZoomEnabled(false);
}

void Intro::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::StarsAndBars, passedTime); }

void Intro::onTouchSensor(engine::events::TouchEvent* e) {
    display::ISensor* sensor = eventSensor(e);
    if (!sensor) return;
    // Only releases act; an event that carries any began touch is ignored.
    if (!e->getTouches(this, "began").empty()) return;
    if (!releasedOn(e, true) || sensor->sensorName() != "Bouda") return;
    // While the aliens wait, a single release steps them on and switches the kennel off for good.
    // Otherwise a whimper plays if one is allowed.
    if (bTrha) {
        if (animUfouni) animUfouni->nextFrame();
        bTrha = false;
        sensor->setEnabled(false);
    } else if (bStek) {
        bStek = false;
        // The delay is 500 to 1000 ms, and the volume is 0.2 to 0.6. "Stek" comes back through
        // onAnimLabel with no movie and re-arms bStek, so whimpers cannot pile up.
        const double delay = lang::random() * 500 + 500;
        setTimeout([this] { onAnimLabel(nullptr, "Stek"); }, delay);
        core::Global::playSound("Intro/PesKnuci", lang::random() * 0.4 + 0.2);
    }
}

void Intro::landingCut() {
    _layerScene->nextFrame();
    _layerScene->setTouchable(true);
    // After nextFrame the landing shot is the main layer's first child. The four movies are looked
    // up inside it.
    auto* landing = _layerScene->numChildren() > 0
                        ? dynamic_cast<engine::display::DisplayObjectContainer*>(_layerScene->getChildAt(0))
                        : nullptr;
    animRaketa = movieNamed(landing, "raketa");
    animUfouni = movieNamed(landing, "ufouni");
    animSkret = movieNamed(landing, "skret");
    animSipka = movieNamed(landing, "sipka");
    if (animSipka) animSipka->stop();
    // The kennel sensor starts disabled; the "VBoude" label switches it on.
    addQuadSensor(_layerScene.get(), "Bouda", 363, 796, 155, 131, true, true)->setEnabled(false);
    _layerBoky->setVisible(true);
    mGlobal.zatmeni(false, 0.2);
    updateParalax(0);
    core::Global::playAtmoLoop("Intro/KelpmoorIntro", 1.0, 3.0);
    focusTo(0, 0.5, 0.254, false, true, false);
    weekFocusTo(0, -0.28, 0.254, 9);
}

void Intro::cut(const lang::String& position) {
    host::trace(position.str());
    if (position == "Domek") {
        focusTo(0, 0, 0, false, false, false);
        setZoomEnabled(false);
        _layerScene->nextFrame();
        _layerBoky->setVisible(false);
        mGlobal.zatmeni(false, 0.4, nullptr, "Vesmir", false);
    } else if (position == "Leti") {
        _layerScene->nextFrame();
        if (_layerHvezdy) {
            if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(_layerHvezdy.get())) hvezdy->center(1200, 740);
            _layerHvezdy->setScale(1.0);
            // A quarter turn (π/2) once the ship is flying.
            _layerHvezdy->setRotation(1.5707963267949);
        }
        display::Hvezdy::speed = 0.0001075;
        mGlobal.zatmeni(false, 0.4, nullptr, "Vesmir", false);
    }
    // Any other position ("Vesmir" after a cut, the opening and landing fades): nothing.
}

void Intro::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    if (label == "TestPes") {
        // With a 30% chance the dog's movie restarts from frame 1 at each "TestPes".
        if (lang::random() < 0.3 && movie) movie->gotoAndPlay(1);
    } else if (label == "TestSipka") {
        if (!bTrha && animSipka) animSipka->stop();
    } else if (label == "PristaniStart") {
        mGlobal.zatmeni(true, 0.3);
    } else if (label == "PristaniStrih") {
        landingCut();
    } else if (label == "UfonTrha") {
        if (animUfouni) animUfouni->nextFrame();
        if (animSipka) animSipka->play();
        bTrha = true;
    } else if (label == "RaketaOdlet") {
        if (animRaketa) animRaketa->play();
    } else if (label == "SkretVen") {
        if (animSkret) animSkret->play();
    } else if (label == "UfouniPryc") {
        mGlobal.zatmeni(true, 0.5, nullptr, "Domek", false);
    } else if (label == "Leti") {
        mGlobal.zatmeni(true, 0.5, nullptr, "Leti", false);
    } else if (label == "RaketyMizi") {
        // The fourth argument becomes the next scene's mGlobal.lastScenePosition, the same way
        // Kompotarna passes "Lednicka" that Kanalizace checks for.
        mGlobal.zatmeni(true, 1.3, "Poklop", "Intro", true);
    } else if (label == "BroukTop") {
        if (movie) {
            // The beetle stops together with every animation under its first child movie.
            movie->stop();
            if (movie->numChildren() > 0) {
                if (auto* child = dynamic_cast<display::TimelineMovie*>(movie->getChildAt(0))) child->stopAll();
            }
        }
    } else if (label == "VBoude") {
        mGlobal.enableSensor("Bouda");
    } else if (label == "Stek") {
        bStek = true;
    } else if (label == "onZatmeni") {
        cut(mGlobal.lastScenePosition);
    }
}

void Intro::dispose() {
    // These three are disposed here, while animSipka is only dropped.
    for (auto* field : {&animSkret, &animUfouni, &animRaketa}) {
        if (*field) (*field)->removeAndDispose();
        *field = nullptr;
    }
    animSipka = nullptr;
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
