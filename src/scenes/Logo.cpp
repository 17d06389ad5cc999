/*
 * Builds the logo scene: it loads the timeline "SceneLogo" as the main layer, adds a full-screen
 * "BG" sensor and a "Logo" sensor that starts disabled, and puts the star field behind everything
 * in the parent. Control then comes from timeline labels. "onZatmeni" plays the logo movie, "Logo"
 * stops it and enables its sensor, and "LogoPryc" stops it and leaves for the next scene. While
 * the logo rests, a release on the "Logo" sensor plays it on and lowers the ambience loop. dispose
 * removes the main layer before the base class disposes the rest.
 */
#include "scenes/Logo.h"

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "gui/Menu.h"
#include "host/system/System.h"
#include "log.h"

namespace scenes {

Logo::Logo() : Scene("Logo") {}

void Logo::onInit() {
    Scene::onInit();
    core::Global::playAtmoLoop("Logo/K2Intro", 1.0, 6.0);

    // The asset has to be a TimelineMovie. The cast gives null otherwise, and the lines below
    // dereference the result.
    _layerScene = lang::Ref<display::TimelineMovie>(
        dynamic_cast<display::TimelineMovie*>(core::Assets::getTimelineObject("SceneLogo", false).get()));
    // The pivot is written only when it differs from the wanted value.
    if (_layerScene->pivotX() != 850) _layerScene->setPivotX(850);
    if (_layerScene->pivotY() != 600) _layerScene->setPivotY(600);
    // Inserting at numChildren() puts the main layer on top of the scene's existing children.
    addChildAt(_layerScene, numChildren());

    addQuadSensor(_layerScene.get(), "BG", 0, 0, gameWidth, gameHeight, true, true);
    // The logo sensor stays off until the animation reaches its label "Logo" (see onAnimLabel), so
    // early taps do nothing.
    addQuadSensor(_layerScene.get(), "Logo", 441, 264, 815, 607, true, true)->setEnabled(false);

    AnimSkretLayer = _layerScene.get();

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    // Index 0 of the parent places the stars behind the whole scene.
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(860, 540);
    stars->setRotation(0.2);
    stars->setScale(0.5);
    // These are static fields of Hvezdy, so their values hold for every star field until another
    // scene sets its own.
    display::Hvezdy::rotSpeed = 0.0001;
    display::Hvezdy::speed = 0;

    addBoky();
    // addBoky creates _layerBoky; this scene keeps it hidden.
    _layerBoky->setVisible(false);
    _layerScene->setTouchableRecursive(true);
    mGlobal.zatmeni(false, 1.6);
    host::system::System::pauseForGCIfCollectionImminent(0);
    // Places the layers once with zero elapsed time, so the first frame already shows them in
    // position.
    updateParalax(0);
}

void Logo::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::StarsAndBars, passedTime); }

display::TimelineMovie* Logo::logoMovie() const {
    // Null when the main layer is gone or its child "Logo" is missing or not a TimelineMovie.
    return _layerScene ? dynamic_cast<display::TimelineMovie*>(_layerScene->getChildByName("Logo")) : nullptr;
}

void Logo::onTouchSensor(engine::events::TouchEvent* e) {
    // Camera drags do not count here, and the logo stays enabled: every tap plays it on.
    display::ISensor* sensor = releasedOn(e, false);
    if (!sensor) return;
    game::log("RELEASED " + sensor->sensorName().str());
    // Releases on "BG" are only logged; no other sensor name has an action.
    if (sensor->sensorName() == "Logo") {
        if (display::TimelineMovie* logo = logoMovie()) logo->play();
        core::Global::volumeAtmoLoop("Logo/K2Intro", 0.5, 6.0);
    }
}

void Logo::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    if (label == "Logo") {
        if (auto* movie = dynamic_cast<display::TimelineMovie*>(anim)) movie->stop();
        // From here on, each release on the logo plays it on from its resting frame.
        mGlobal.enableSensor("Logo");
    } else if (label == "LogoPryc") {
        if (auto* movie = dynamic_cast<display::TimelineMovie*>(anim)) movie->stop();
        // The level to resume; a slot outside the level table leads to the intro.
        const std::int32_t slot = game::States::resumeLevel;
        std::string next;
        // Both bounds are checked: a negative slot or one at or beyond levelNames.size() leaves
        // next empty. For example, resumeLevel -1 gives "Intro". An empty table entry ends the
        // same way.
        if (slot >= 0 && static_cast<std::size_t>(slot) < core::Global::levelNames.size()) {
            next = core::Global::levelNames[static_cast<std::size_t>(slot)];
        }
        if (next.empty()) next = "Intro";
        // The intro fades the logo's ambience out itself.
        mGlobal.zatmeni(true, 0.9, next, "Logo", next != "Intro");
        // The menu is closed only when one exists.
        if (mGlobal.guiMenu) mGlobal.guiMenu->close(true);
    } else if (label == "onZatmeni") {
        if (display::TimelineMovie* logo = logoMovie()) logo->play();
    }
}

void Logo::dispose() {
    // The main layer is taken out and disposed before the base dispose, and the reference is
    // cleared so logoMovie returns null afterwards.
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
