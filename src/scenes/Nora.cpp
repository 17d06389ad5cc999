/*
 * Runs a scene built from the NoraVse timeline, with quad sensors over the Voda, Pes, Tabak,
 * Jezevec and Kost areas, moving each movie by frame number. Touches go through onTouchSensor: a
 * press on Kost starts a drag, and an ended touch either drops the bone or becomes a tap for
 * onTap. Animation labels re-enable sensors, count waterings in nZaliti, and on the third one fade
 * in the bone. Dropping the bone on Jezevec stops that movie at frame 7. Only then does a tap on
 * Tabak at frame 2 or later send Pes to frame 6 and refocus the camera two seconds on. bNapity
 * carries one Voda tap over to the next Pes tap.
 */
#include "scenes/Nora.h"

#include <cmath>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using engine::events::Touch;

namespace {

// Every focus call in this scene passes this one value, so the camera keeps a single scale
// throughout.
constexpr double kCameraZoom = 0.2549019607843134;

}  // namespace

Nora::Nora() : Scene("Nora") {}

void Nora::onInit() {
    Scene::onInit();

    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("NoraVse", false).get()));
    addMainLayer(_layerScene.get(), true);

    DisplayObjectContainer* layer = _layerScene.get();
    animPes = childNamed<display::TimelineMovie>(layer, "Pes");
    animJezevec = childNamed<display::TimelineMovie>(layer, "Jezevec");
    animHubka = childNamed<display::TimelineMovie>(layer, "Hubka");
    animTabak = childNamed<display::TimelineMovie>(layer, "Tabak");
    // The bone stays hidden and untouchable until the third "Zalita" label; until then its sensor
    // is disabled too.
    sprKost = childNamed<display::TimelineSprite>(layer, "Kost");
    sprKost->setVisible(false);
    sprKost->setTouchable(false);

    // BG covers the whole game area and is the only area sensor, with Voda, on at start; the
    // others wait for animation labels to enable them.
    addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    addQuadSensor(layer, "Voda", 132, 678, 184, 132, true, true);
    addQuadSensor(layer, "Pes", 749, 672, 184, 153, true, true)->setEnabled(false);
    addQuadSensor(layer, "Tabak", 1377, 798, 76, 94, true, true)->setEnabled(false);
    addQuadSensor(layer, "Jezevec", 1051, 786, 299, 154, true, true)->setEnabled(false);
    addQuadSensor(layer, "Kost", 904, 432, 141, 108, true, true)->setEnabled(false);

    core::Global::playAtmoLoop("Nora/MusicJezevec", 1.0, 3.0);
    AnimSkretLayer = layer;
    mGlobal.zatmeni(false, 0.6);
    host::system::System::pauseForGCIfCollectionImminent(0);
    addBoky();
    updateParalax(0);
    core::Global::addAchievement("Nora");
    focusTo(0, 2, kCameraZoom, false, false, false);
    _focusCam = 1;
    weekFocusTo(0, -1, kCameraZoom, 2);
    // Above 1: the spring skips its ease-in.
    _focusACStart = 1.8;
}

void Nora::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::BarsOnly, passedTime); }

void Nora::dropBone(Touch* touch) {
    if (!draggingObject) return;
    // The point is shifted by the lifted child's offset divided by its scale. With y -60 and
    // scaleY 1.2 it lands 50 above the finger, where the bone is drawn.
    DisplayObject* lifted = draggingObject->numChildren() > 0 ? draggingObject->getChildAt(0) : nullptr;
    mPoint.x = touch->globalX();
    mPoint.y = touch->globalY() + (lifted ? lifted->y() / lifted->scaleY() : 0);
    display::ISensor* hit = mGlobal.hitTestSensor(mPoint);
    // A hit on Jezevec consumes the bone and shuts both sensors; any other spot just shows the
    // original bone again.
    if (hit && hit->sensorName() == "Jezevec") {
        animJezevec->gotoAndStop(7);
        std::vector<lang::String> names{"Kost", "Jezevec"};
        disableSensors(names);
    } else if (sprKost) {
        sprKost->setVisible(true);
    }
    // The copy goes with its container.
    removeDraggingObject();
}

void Nora::onDragTouchEnded(Touch* touch) { dropBone(touch); }

void Nora::onTap(display::ISensor* sensor) {
    const lang::String& name = sensor->sensorName();
    if (name == "Voda") {
        // Frame 2 is the standing frame set by "PesStoji". A Voda tap then sets frame 5 and
        // bNapity, and both sensors stay off until the next "PesStoji".
        if (animPes->currentFrame() == 2) {
            animPes->gotoAndStop(5);
            std::vector<lang::String> names{"Tabak", "Pes"};
            disableSensors(names);
            bNapity = true;
        }
    } else if (name == "Pes") {
        if (animPes->currentFrame() == 2) {
            // The Pes tap picks frame 3 after a Voda tap and 4 otherwise, then clears the flag so
            // only one tap uses it.
            animPes->gotoAndStop(bNapity ? 3 : 4);
            bNapity = false;
        }
    } else if (name == "Jezevec") {
        // Frames up to 4 are the states that "Vrci" and "Vzbuzeny" pick; floor(2*r) chooses 5 for
        // r=0.3 and 6 for r=0.7.
        if (animJezevec->currentFrame() <= 4) animJezevec->gotoAndStop(5 + static_cast<int>(std::floor(2 * lang::random())));
    } else if (name == "Tabak") {
        if (animTabak->currentFrame() == 1) {
            animTabak->gotoAndStop(2);
        } else if (animJezevec->currentFrame() == 7) {
            animPes->gotoAndStop(6);
            std::vector<lang::String> names{"Tabak", "Pes"};
            disableSensors(names);
            // The camera is the scene's: the timer goes with it.
            setTimeout([this] { weekFocusTo(0, 2, kCameraZoom, 5); }, 2000);
        }
    }
}

void Nora::onTouchSensor(engine::events::TouchEvent* e) {
    if (!eventSensor(e)) return;
    sortTouches(e);
    // The lists are copied before any handler runs, so the loops walk a fixed set.
    const auto began = sTouchesBegan;
    const auto moved = sTouchesMoved;
    const auto ended = sTouchesEnded;

    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        // One bone at a time: a second finger on the bone lifts nothing.
        if (sensor && sensor->sensorName() == "Kost" && !draggingObject) {
            touch->getLocation(this, mPoint);
            sprKost->setVisible(false);
            onDragItem("Kost", 1.2, -50);
            bindDrag(touch);
        }
        recordPress(e, touch);
    }

    // Ended touches run before moved ones; a touch that carries the bone is only dropped and never
    // also tapped.
    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        Touch* touch = it->get();
        if (carriesItem(touch)) {
            dropBone(touch);
            continue;
        }
        if (display::ISensor* sensor = tapTarget(touch)) onTap(sensor);
    }

    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        Touch* touch = it->get();
        if (display::ISensor* sensor = touchSensor(touch)) {
            touch->getLocation(this, mPoint);
            if (sensor->sensorName() == "Kost") followTouch(touch);
        }
    }
}

void Nora::onAnimLabel(DisplayObjectContainer*, const lang::String& label) {
    if (label == "PristaniStart") {
        mGlobal.zatmeni(true, 0.3);
    } else if (label == "Vrci") {
        // Picks frame 2, 3 or 4, all inside the range that the Jezevec tap accepts.
        animJezevec->gotoAndStop(2 + static_cast<int>(std::floor(3 * lang::random())));
    } else if (label == "Vzbuzeny") {
        animJezevec->gotoAndStop(2);
        mGlobal.enableSensor("Jezevec");
    } else if (label == "PesStoji") {
        animPes->gotoAndStop(2);
        mGlobal.enableSensor("Pes");
        // Tabak comes back only while its movie is at frame 1 or 2; after "TabakPryc" sets frame 3
        // it stays off here.
        if (animTabak->currentFrame() <= 2) mGlobal.enableSensor("Tabak");
    } else if (label == "TabakPovolit") {
        mGlobal.enableSensor("Tabak");
    } else if (label == "Zalita") {
        ++nZaliti;
        // Exactly the third watering reveals the bone. Later ones pass 3 and never repeat the
        // fade.
        if (nZaliti == 3) {
            sprKost->setVisible(true);
            sprKost->setAlpha(0);
            auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(sprKost.get()), 0.5, "easeOut");
            tween->animate("alpha", 1);
            if (auto* j = engine::core::Engine::currentJuggler()) j->add(tween);
            mGlobal.enableSensor("Kost");
        }
        // The sponge's inner movie is restarted only while Hubka still shows frame 1; the "Hubka"
        // label moves it to 2.
        if (animHubka->currentFrame() == 1 && animHubka->numChildren() > 0) {
            if (auto* sponge = dynamic_cast<display::TimelineMovie*>(animHubka->getChildAt(0))) sponge->play();
        }
    } else if (label == "Hubka") {
        animHubka->gotoAndStop(2);
    } else if (label == "TabakPryc") {
        animTabak->gotoAndStop(3);
    } else if (label == "PesOdchod") {
        mGlobal.zatmeni(true, 1.3, "Les", "Nora", true);
    }
}

void Nora::dispose() {
    if (animPes) animPes->removeAndDispose();
    if (animJezevec) animJezevec->removeAndDispose();
    if (animHubka) animHubka->removeAndDispose();
    if (animTabak) animTabak->removeAndDispose();
    if (sprKost) {
        // Its fade may still run: the tween holds the bone.
        if (auto* j = engine::core::Engine::currentJuggler()) j->removeTweens(sprKost.get());
        sprKost->removeAndDispose();
    }
    if (_layerScene) _layerScene->removeAndDispose();
    // The references are cleared so a second dispose call skips every removal above.
    animPes = animJezevec = animHubka = animTabak = nullptr;
    sprKost = nullptr;
    _layerScene = nullptr;
    // The camera timer of the tobacco hand-over is the scene's own: the base cancels it.
    Scene::dispose();
}

}  // namespace scenes
