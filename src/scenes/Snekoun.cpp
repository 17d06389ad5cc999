/*
 * Runs the room from three entry points: touches, animation labels and the per-frame parallax
 * update, all after onInit has fetched the two layers, added the quad sensors and cached the named
 * movies. Taps and labels set the b* flags and kybl, and later labels read them to choose frames,
 * so the order in which the timelines emit labels decides what the room shows. Drags and the
 * class-wide slide tween both write sideScroll, the tween through the "sideScroll" property.
 * dispose releases the tween's hold on the scene, the cached parts and both layers before calling
 * Scene::dispose.
 */
#include "scenes/Snekoun.h"

#include <algorithm>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "host/system/System.h"
#include "lang/Properties.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;

// Gives null when there is no movie, the movie is empty, or its first child is not a
// TimelineMovie. It is used to reach the running child of Makovice and of Kohoutek.
display::TimelineMovie* firstChildMovie(DisplayObjectContainer* movie) {
    if (!movie || movie->numChildren() == 0) return nullptr;
    return dynamic_cast<display::TimelineMovie*>(movie->getChildAt(0));
}

// Null when the engine has no current juggler; every caller checks for that before adding or
// removing tweens.
engine::animation::Juggler* mainJuggler() { return engine::core::Engine::currentJuggler(); }

// Switches off the sensor that was tapped. Labels turn some of them back on later: Op1, Op2, Spunt
// (by Spunt3), NosalMaly (by Pustil) and NosalVelky (by Sosa or Satra). A null sensor is ignored.
void disableTouched(display::ISensor* sensor) {
    if (sensor) sensor->setEnabled(false);
}

}  // namespace

// sideScrollStartX stays NaN until a one-finger press records where a drag starts.
Snekoun::Snekoun() : Scene("Snekoun") {
    bHihi = true;
    sideScrollStartX = NaN;
}

// Adds sideScroll, through its getter and setter, to the base Scene's properties under the name
// "sideScroll", the name slideCam's tween animates. The table is built once and shared by every
// Snekoun.
const lang::PropertyTable* Snekoun::propertyTable() const {
    static const lang::PropertyTable table(Scene::propertyTable(),
                                           {
                                               lang::property<&Snekoun::getSideScroll, &Snekoun::setSideScroll>(
                                                   "sideScroll"),
                                           });
    return &table;
}

// Created on first use with no target, 1 s and linear easing. It is then kept in a static and
// reused for every slide of every Snekoun until resetForTests drops it.
engine::animation::Tween& Snekoun::slideTween() {
    if (!sSlideTween) sSlideTween = lang::make<engine::animation::Tween>(nullptr, 1.0, "linear");
    return *sSlideTween;
}

// The next slideTween call then builds a new tween.
void Snekoun::resetForTests() { sSlideTween = nullptr; }

// Removing the tween from the juggler before reset keeps it registered only once, and reset
// retargets it to this scene. For example, slideCam(690, 3) with sideScroll at 850 eases
// sideScroll down to 690 over 3 s, and updateParalax moves the pivot after it. Without a juggler
// the tween is set up but never runs.
void Snekoun::slideCam(double pos, double duration) {
    engine::animation::Tween& tween = slideTween();
    auto* juggler = mainJuggler();
    if (juggler) juggler->remove(sSlideTween);
    tween.reset(lang::Ref<lang::Object>(this), duration, "easeInOut");
    tween.animate("sideScroll", pos);
    if (juggler) juggler->add(sSlideTween);
}

// Does nothing without a cover or a juggler. Any tween still running on the cover is removed
// first, so a Kryt1 that arrives during the Kryt0 fade takes over.
void Snekoun::tweenKryt(double alpha) {
    if (!objKryt) return;
    auto* juggler = mainJuggler();
    if (!juggler) return;
    juggler->removeTweens(objKryt.get());
    auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(objKryt.get()), 0.4, "easeInOut");
    tween->fadeTo(alpha);
    juggler->add(tween);
}

// Scene::onInit runs first. The loop started after it is the same one the Snekoun row of
// SceneTable lists.
void Snekoun::onInit() {
    Scene::onInit();
    core::Global::playAtmoLoop("Snekoun/PoklopSnekounTimpani", 1.0, 3.0);

    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("SceneSnekoun", false).get()));
    _layerPopredi = lang::Ref<display::TimelineMovie>(
        dynamic_cast<display::TimelineMovie*>(core::Assets::getTimelineObject("ScenePopredi", false).get()));
    // Every sensor and named part below lives in the main layer; the foreground layer gets none.
    DisplayObjectContainer* layer = _layerScene.get();

    // The room reaches a whole art width left of the usual frame.
    display::ISensor* bg = addQuadSensor(layer, "BG", -gameWidth, 0, 2 * gameWidth, gameHeight, true, true);
    // Moves the background sensor to index 0, beneath every other child of the layer, so the
    // smaller sensors stay above it.
    layer->addChildAt(lang::Ref<DisplayObject>(&bg->sensorObject()), 0);

    addQuadSensor(layer, "P0", 275, 672, 220, 223, true, true);
    addQuadSensor(layer, "Kohoutek", 997, 663, 102, 125, true, true);
    addQuadSensor(layer, "Snek", 1247, 799, 164, 189, true, true);
    addQuadSensor(layer, "Kad", 976, 925, 158, 144, true, true);
    addQuadSensor(layer, "Spunt", 280, 809, 85, 77, true, true);
    addQuadSensor(layer, "NosalMaly", -408, 742, 84, 141, true, true);
    addQuadSensor(layer, "NosalVelky", -333, 683, 117, 176, true, true);
    addQuadSensor(layer, "Dira", -229, 771, 80, 81, true, true);
    addQuadSensor(layer, "Pumpa", -92, 449, 90, 256, true, true)->setSensorRotation(0.261799387799149);
    addQuadSensor(layer, "Spunt1", 299, 492, 63, 123, true, true);
    addQuadSensor(layer, "Spunt2", 413, 485, 63, 123, true, true);
    addQuadSensor(layer, "Spunt3", 351, 491, 63, 123, true, true);
    addQuadSensor(layer, "Kladka1", 531, 624, 75, 71, true, true);
    addQuadSensor(layer, "Kladka2", 610, 626, 75, 71, true, true);
    addQuadSensor(layer, "Horak", 738, 785, 145, 123, true, true);
    addQuadSensor(layer, "Kotel", 690, 575, 245, 71, true, true);
    addQuadSensor(layer, "Zarovka", 593, 360, 75, 71, true, true);
    addQuadSensor(layer, "Op1", 1252, 219, 102, 141, true, true);
    addQuadSensor(layer, "Op2", 1463, 206, 143, 163, true, true);
    addQuadSensor(layer, "Kladivo", 1124, 986, 149, 110, true, true);

    // Every sensor starts disabled and only the listed ones are opened. The rest wait for labels:
    // Kryt0 opens the machinery and Spunt1 to Spunt3, Spunt3 opens Spunt, Pump opens Pumpa, and
    // Spi opens Kladivo.
    mGlobal.disableAllSensors(true);
    std::vector<lang::String> open{"P0", "Kohoutek", "Snek", "Kad", "NosalMaly", "NosalVelky", "Pumpa", "Op1", "Dira"};
    enableSensors(open);

    // movieNamed gives null for a missing part, so later uses of these fields test them first.
    animSkret = movieNamed(layer, "Skret");
    animZarovka = movieNamed(layer, "Zarovka");
    animKomin1 = movieNamed(layer, "Komin1");
    animKomin2 = movieNamed(layer, "Komin2");
    animNosalMaly = movieNamed(layer, "NosalMaly");
    animNosalVelky = movieNamed(layer, "NosalVelky");
    animKohoutek = movieNamed(layer, "Kohoutek");
    animSnek = movieNamed(layer, "Snek");
    animOhen = movieNamed(layer, "Ohen");
    animMakovice = movieNamed(layer, "Makovice");
    animSpunt1 = movieNamed(layer, "Spunt1");
    animSpunt2 = movieNamed(layer, "Spunt2");
    animSpunt3 = movieNamed(layer, "Spunt3");
    animMak1 = movieNamed(layer, "Mak1");
    animMak2 = movieNamed(layer, "Mak2");
    animPumpa = movieNamed(layer, "Pumpa");
    animVytok = movieNamed(layer, "Vytok");
    objKladivo = layer->getChildByName("Kladivo");
    objKryt = layer->getChildByName("Kryt");
    // Kladivo stays hidden until the Spi label shows it.
    if (objKladivo) objKladivo->setVisible(false);

    // The target and both pivots start at 850, the upper end of the drag range, so the spring in
    // updateParalax starts at rest.
    sideScroll = 850;
    _layerPopredi->setPivotX(850);
    _layerScene->setPivotX(850);
    _layerScene->setPivotY(600);
    _layerPopredi->setPivotY(625);

    _layerScene->setScale(0.5);
    _layerScene->setTouchable(true);
    // Using numChildren() as the index appends each layer, so the foreground ends up above the
    // main layer.
    addChildAt(_layerScene, numChildren());
    addChildAt(_layerPopredi, numChildren());

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    // Index 0 of the parent puts the stars behind the whole scene.
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(860, 540);
    stars->setRotation(0);
    stars->setScale(0.5);
    // speed and rotSpeed are static, so this stills every Hvezdy, not only this one.
    display::Hvezdy::speed = 0;
    display::Hvezdy::rotSpeed = 0;

    AnimSkretLayer = _layerScene.get();
    addBoky();
    host::system::System::pauseForGCIfCollectionImminent(0);
    updateParalax(0);
    core::Global::addAchievement("Snekoun");
    focusTo(0, -0.2466874527331177, 0.2549019607843136, false, false, false);
}

void Snekoun::updateParalax(double passedTime) {
    auto* stage = dynamic_cast<engine::display::Stage*>(base());
    // Before onInit, after dispose, or when base() is not a Stage, nothing moves and
    // Scene::updateParalax is not reached either.
    if (!_layerScene || !_layerPopredi || !stage) return;

    // The foreground scales 1.05 times as much as the main layer: scalePercent 0 gives 1 and 1.05,
    // and 0.2 gives 1.2 and 1.26.
    _layerScene->setScale(scalePercent + 1);
    _layerPopredi->setScale(scalePercent * 1.05 + 1.05);

    // fx and fy are the shared camera position as a share of the stage center, halved: positionX
    // equal to stageCenterX gives 0.5.
    const double fx = positionX / stageCenterX * 0.5;
    const double fy = positionY / stageCenterY * 0.5;
    // w and h are how far the scene, at this Scene's own x scale, overhangs the stage.
    const double w = scaleX() * gameWidth - stage->stageWidth();
    const double h = scaleX() * gameHeight - stageHeight;

    // For w 100, layer scale 1.2 and fx 0.5, x is 0.5 × (100 + 1.2 × 850 − 850) = 135. At scale 1
    // with w 0 it is 0.
    _layerScene->setX(fx * (w + _layerScene->scaleX() * 850 - 850));
    _layerScene->setY(fy * (h + _layerScene->scaleY() * 600 - 600));
    _layerPopredi->setX(fx * (w * 1.05 + _layerPopredi->scaleX() * 850 - 850));
    // The foreground shares the main layer's y; only its x gets the 1.05 factor.
    _layerPopredi->setY(_layerScene->y());

    // The side bars follow the main layer's position and scale.
    if (_layerBoky) {
        _layerBoky->setX(_layerScene->x());
        _layerBoky->setY(_layerScene->y());
        _layerBoky->setScale(_layerScene->scaleX());
    }

    // The sideways spring: per call, whatever the frame time.
    sideScrollV += (sideScroll - _layerScene->pivotX()) * 2 * 0.026;
    // With sideScroll at 690, the pivot at 850 and no speed, the speed becomes −160 × 0.052 =
    // −8.32 and the pivot becomes 841.68.
    _layerScene->setPivotX(_layerScene->pivotX() + sideScrollV);
    // Both layers share one pivot x, so the sideways scroll moves them together.
    _layerPopredi->setPivotX(_layerScene->pivotX());

    // The stars drift by a tenth of each sideways step.
    if (_layerHvezdy) _layerHvezdy->setPivotX(_layerHvezdy->pivotX() + sideScrollV / 10);
    updateStarField(passedTime, fx, fy, w, h);

    // Damping comes after the stars have used the speed. A speed of −8.32 leaves −0.2496 for the
    // next call, so most of each pull comes from the remaining distance rather than from carried
    // speed.
    sideScrollV *= 0.03;

    const double p = _layerScene->pivotX();
    // Volumes follow the pivot. At 850, Sosani gets about 0.39 and Snek 1.05; at 50, Sosani gets
    // about 0.96 and Snek 0.25.
    core::Assets::setSoundGroupVolume("Sosani", p / -1400 + 1);
    core::Assets::setSoundGroupVolume("Snek", (p + 850) / 1000 - 0.65);

    Scene::updateParalax(passedTime);
}

void Snekoun::onTouchSensor(engine::events::TouchEvent* e) {
    // Events without a sensor are ignored; sortTouches is called before the loops that read
    // sTouchesBegan, sTouchesEnded and sTouchesMoved.
    if (!e || !eventSensor(e)) return;
    sortTouches(e);
    // Fingers on the screen: a mouse that only hovers over it is no finger.
    std::size_t count = 0;
    for (const lang::Ref<engine::events::Touch>& touch : e->touches()) {
        if (touch->phase() != "hover") ++count;
    }

    // Walks each list from the end; i-- > 0 also handles an empty list without wrapping the
    // unsigned index.
    for (std::size_t i = sTouchesBegan.size(); i-- > 0;) {
        engine::events::Touch* touch = sTouchesBegan[i].get();
        display::ISensor* target = touchSensor(touch);
        // A press on Pumpa blocks zoom and dragging until a Pumpa tap ends (the Pumpa branch
        // below). bPumpa is set before the drag check, so this same press cannot start a drag.
        if (target && target->sensorName() == "Pumpa") {
            bPumpa = true;
            disableZoomImmediate();
            if (animPumpa) animPumpa->play();
        }
        // Only a lone finger starts a drag. It records the press point and the current pivot x, so
        // the room moves on from where it is shown rather than from a target still being slid to.
        // Two or more fingers cancel the drag.
        if (count == 1) {
            mOnPressedX = touch->globalX();
            mOnPressedY = touch->globalY();
            sideScrollStartX = _layerScene ? _layerScene->pivotX() : sideScroll;
            mCanDetectWalkChange = !bPumpa;
        } else {
            mCanDetectWalkChange = false;
        }
    }

    for (std::size_t i = sTouchesEnded.size(); i-- > 0;) {
        display::ISensor* sensor = tapTarget(sTouchesEnded[i].get());
        if (!sensor) continue;
        const lang::String& name = sensor->sensorName();
        // P0, Spunt and Kladivo move Skret on only while it is stopped. A tap while it plays is
        // ignored, and the sensor stays on.
        if (name == "P0") {
            if (animSkret && !animSkret->isPlaying()) {
                animSkret->play();
                disableTouched(sensor);
                slideCam(690, 3);
            }
        } else if (name == "Spunt") {
            if (animSkret && !animSkret->isPlaying()) {
                animSkret->play();
                disableTouched(sensor);
            }
        } else if (name == "Op1") {
            // Plays the first child of Makovice; the Op1 label enables the sensor again.
            if (auto* wind = firstChildMovie(animMakovice.get())) wind->play();
            disableTouched(sensor);
            slideCam(850, 2);
        } else if (name == "Op2") {
            // Op2 only arms bSkok, which the Op3 label reads.
            bSkok = true;
            disableTouched(sensor);
        } else if (name == "Kladka1") {
            if (animKomin1) animKomin1->play();
            slideCam(690, 6);
        } else if (name == "Kladka2") {
            if (animKomin2) animKomin2->play();
            slideCam(690, 6);
        } else if (name == "Spunt1" || name == "Spunt2" || name == "Spunt3") {
            // Binds to the field of the tapped plug: Spunt1, Spunt2 or Spunt3.
            auto& plug = name == "Spunt1" ? animSpunt1 : name == "Spunt2" ? animSpunt2 : animSpunt3;
            if (plug) plug->play();
            disableTouched(sensor);
        } else if (name == "Kohoutek") {
            // The tap counts only at frame 1, which the Vytek label restores. With bVoda set,
            // Kohoutek stops at frame 3 if bUvareno is set, else at 2, and all three boiler flags
            // are cleared; without bVoda it plays the drip child.
            if (animKohoutek && animKohoutek->currentFrame() == 1) {
                if (bVoda) {
                    animKohoutek->gotoAndStop(bUvareno ? 3 : 2);
                    bVoda = bMak = bUvareno = false;
                } else if (auto* drip = firstChildMovie(animKohoutek.get())) {
                    drip->play();
                }
            }
        } else if (name == "Horak") {
            if (animOhen) animOhen->play();
        } else if (name == "NosalMaly") {
            if (animNosalMaly) animNosalMaly->gotoAndStop(2);
            disableTouched(sensor);
        } else if (name == "NosalVelky") {
            // Frame 2 once NosalMaly has been tapped to its frame 2, else frame 6.
            if (animNosalVelky) animNosalVelky->gotoAndStop(animNosalMaly && animNosalMaly->currentFrame() == 2 ? 2 : 6);
            disableTouched(sensor);
            slideCam(50, 8);
        } else if (name == "Pumpa") {
            // Ends the pump press begun above and gives zoom back.
            bPumpa = false;
            setZoomEnabled(true);
        } else if (name == "Kladivo") {
            // Only a gnome that stands waiting can take the hammer; a tap while he still walks
            // would switch the spot off with nothing done, for good.
            if (animSkret && !animSkret->isPlaying()) {
                disableTouched(sensor);
                animSkret->play();
                slideCam(850, 6);
            }
        } else if (name == "Kotel" || name == "Snek") {
            mGlobal.rekniNevim(2);
        } else if (name == "Kad") {
            mGlobal.rekniNevim(1);
        } else if (name == "Dira") {
            // Skret plays on only when bDira has been set by Dira1, the plug has been taken
            // (BereSpunt) and the hole is not yet plugged (Ucpany); otherwise the tap gets
            // rekniNevim(1).
            if (bDira && bVzalSpunt && !bzaspuntoval && animSkret) {
                animSkret->play();
            } else {
                mGlobal.rekniNevim(1);
            }
        }
    }

    // While a drag is allowed, each moved finger stops any slide and sets the target from the
    // press. For example, a start of 690, a press at x 500 and a finger at 700 give 490, clamped
    // to 50..850. Since the list is walked from the end, index 0 writes last.
    for (std::size_t i = sTouchesMoved.size(); i-- > 0;) {
        if (!mCanDetectWalkChange) continue;
        if (auto* juggler = mainJuggler(); juggler && sSlideTween) juggler->remove(sSlideTween);
        const double target = sideScrollStartX - (sTouchesMoved[i]->globalX() - mOnPressedX);
        sideScroll = std::clamp(target, 50.0, 850.0);
    }
}

void Snekoun::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    // movie is the reporting anim as a TimelineMovie, or null otherwise; Buch and Spunt3 act on
    // it.
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    if (label == "TestKad") {
        // Voda sets kybl to 1 and Opiat sets it to 2, so Snek stops at frame 2 or 3. Its sensor
        // goes off and kybl returns to 0, so a second TestKad does nothing.
        if (kybl > 0) {
            if (animSnek) animSnek->gotoAndStop(kybl + 1);
            mGlobal.disableSensor("Snek");
            kybl = 0;
        }
    } else if (label == "Buch") {
        if (lang::random() < 0.5 && movie) movie->gotoAndPlay(1);
    } else if (label == "Op3") {
        // Acts once per Op2 tap, because bSkok is cleared here.
        if (bSkok) {
            if (animMakovice) animMakovice->gotoAndStop(3);
            bSkok = false;
        }
    } else if (label == "Zahorel") {
        // Without bVoda the label only brings rekniNevim(2). With bVoda it spawns Bubliny1, or
        // Bubliny2 when bMak is set, which also sets bUvareno. Inserting at the fire's own index
        // puts the bubbles just below the fire in its parent.
        if (!bVoda) {
            mGlobal.rekniNevim(2);
        } else {
            const char* kind = "Bubliny1";
            if (bMak) {
                bUvareno = true;
                kind = "Bubliny2";
            }
            auto bubbles = lang::Ref<display::TimelineMovie>(
                dynamic_cast<display::TimelineMovie*>(core::Assets::getTimelineObject(kind, false).get()));
            DisplayObjectContainer* fireParent = animOhen ? animOhen->parent() : nullptr;
            if (bubbles && fireParent) {
                bubbles->setX(animOhen->x());
                bubbles->setY(animOhen->y());
                fireParent->addChildAt(bubbles, fireParent->getChildIndex(animOhen.get()));
            }
        }
    } else if (label == "Bublal") {
        // The sound plays only on the first Bublal of the scene, since bHihi starts true in the
        // constructor.
        if (bHihi) {
            core::Global::playSound("Snekoun/SkretHihi3", 1.0);
            bHihi = false;
        }
    } else if (label == "Op1") {
        if (animMakovice) animMakovice->gotoAndStop(1);
        mGlobal.enableSensor("Op1");
    } else if (label == "Op2") {
        if (animMakovice) animMakovice->gotoAndStop(2);
        mGlobal.enableSensor("Op2");
    } else if (label == "Komin1") {
        // bKomin, held between the Komin1 and Komin0 labels, decides Mak1 and Mak2: frame 2 while
        // it is set, else frame 3.
        bKomin = true;
    } else if (label == "Komin0") {
        bKomin = false;
    } else if (label == "Spunt3") {
        mGlobal.enableSensor("Spunt");
        // Enables the Spunt sensor again and stops the movie that reported the label.
        if (movie) movie->stop();
    } else if (label == "Vytek") {
        if (animKohoutek) animKohoutek->gotoAndStop(1);
        mGlobal.enableSensor("Kohoutek");
    } else if (label == "Voda") {
        kybl = 1;
    } else if (label == "Opiat") {
        kybl = 2;
    } else if (label == "Mak1") {
        if (animMak1) animMak1->gotoAndStop(bKomin ? 2 : 3);
    } else if (label == "Mak2") {
        if (animMak2) animMak2->gotoAndStop(bKomin ? 2 : 3);
    } else if (label == "VKotli" || label == "Sypal") {
        // Both labels stop the reporting anim's parent movie at frame 1; only VKotli sets bMak,
        // which Zahorel reads.
        if (label == "VKotli") bMak = true;
        if (anim) {
            if (auto* holder = dynamic_cast<display::TimelineMovie*>(anim->parent())) holder->gotoAndStop(1);
        }
    } else if (label == "Pustil") {
        if (animNosalMaly) {
            animNosalMaly->setVisible(true);
            animNosalMaly->gotoAndStop(1);
        }
        mGlobal.enableSensor("NosalMaly");
    } else if (label == "Vzal") {
        if (animNosalMaly) animNosalMaly->setVisible(false);
    } else if (label == "Zvedl") {
        // Frame 4 once bzaspuntoval has been set by Ucpany, else frame 3.
        if (animNosalVelky) animNosalVelky->gotoAndStop(bzaspuntoval ? 4 : 3);
    } else if (label == "Sosa") {
        if (animNosalVelky) animNosalVelky->gotoAndStop(1);
        mGlobal.enableSensor("NosalVelky");
    } else if (label == "Satra") {
        if (animNosalVelky) animNosalVelky->gotoAndStop(5);
        mGlobal.enableSensor("NosalVelky");
    } else if (label == "ChobotDole") {
        if (animNosalVelky) {
            // Frame 2 when NosalMaly stands at frame 2, else frame 4 if plugged, else frame 3.
            const bool smallTaken = animNosalMaly && animNosalMaly->currentFrame() == 2;
            animNosalVelky->gotoAndStop(smallTaken ? 2 : bzaspuntoval ? 4 : 3);
        }
    } else if (label == "Kryt0") {
        // Kryt0 fades the cover out and opens the machinery sensors. Kryt1 fades it back in and
        // closes them, Spunt1 to Spunt3 included.
        tweenKryt(0);
        std::vector<lang::String> machinery{"Kladka1", "Kladka2", "Horak", "Kotel"};
        enableSensors(machinery);
        mGlobal.enableSensor("Spunt1");
        mGlobal.enableSensor("Spunt2");
        mGlobal.enableSensor("Spunt3");
    } else if (label == "Kryt1") {
        tweenKryt(1);
        std::vector<lang::String> machinery{"Kladka1", "Kladka2", "Horak", "Kotel", "Spunt1", "Spunt2", "Spunt3"};
        disableSensors(machinery);
    } else if (label == "Dira0") {
        bDira = false;
    } else if (label == "Dira1") {
        bDira = true;
    } else if (label == "Pump") {
        // Pump labels alternate, and each one enables Pumpa. The first sets bPump. The next clears
        // it and sets Vytok: frame 3 when plugged, or frame 2 followed by rekniNevim(2) 1050 ms
        // plus lang::random() × 1000 later. The pattern then repeats.
        mGlobal.enableSensor("Pumpa");
        if (bPump) {
            bPump = false;
            if (animVytok) animVytok->gotoAndStop(bzaspuntoval ? 3 : 2);
            if (!bzaspuntoval) setTimeout([this] { mGlobal.rekniNevim(2); }, lang::random() * 1000 + 1050);
        } else {
            bPump = true;
        }
    } else if (label == "Vytok") {
        if (animVytok) animVytok->gotoAndStop(1);
    } else if (label == "VodaVKotli") {
        bVoda = true;
    } else if (label == "BereSpunt") {
        if (animSpunt3) animSpunt3->setVisible(false);
        bVzalSpunt = true;
        // After taking the plug (bVzalSpunt, which Dira reads), the view slides to 50, the lower
        // end of the range.
        slideCam(50, 3);
    } else if (label == "BereKladivo") {
        if (objKladivo) objKladivo->setVisible(false);
    } else if (label == "Ucpany") {
        bzaspuntoval = true;
    } else if (label == "SpuntDira") {
        // Looked up on each label rather than cached. A missing SpuntDira skips only the frame
        // step; the slide still runs.
        if (auto hole = movieNamed(_layerScene.get(), "SpuntDira")) hole->nextFrame();
        slideCam(690, 3);
    } else if (label == "Spi") {
        // The only place that shows Kladivo and enables its sensor.
        if (animSnek) animSnek->nextFrame();
        if (objKladivo) objKladivo->setVisible(true);
        mGlobal.enableSensor("Kladivo");
    } else if (label == "Pil") {
        // Resets Snek and turns its sensor back on after TestKad switched it off.
        if (animSnek) animSnek->gotoAndStop(1);
        mGlobal.enableSensor("Snek");
    } else if (label == "Odchod") {
        mGlobal.zatmeni(true, 1.4, "Poklop", "Snekoun", true);
    }
}

// Nothing is done here; onInit looks the parts up by name itself.
void Snekoun::onAddNamedObject(engine::display::DisplayObject*) {}

void Snekoun::dispose() {
    // The class's slide tween outlives the scene: it lets go of it here.
    if (sSlideTween && sSlideTween->target().get() == this) {
        if (auto* juggler = mainJuggler()) juggler->remove(sSlideTween);
        sSlideTween->reset(nullptr, 1.0, "linear");
    }
    // Drops the cached parts before the layers that hold them are disposed.
    for (auto* field : {&animSkret, &animZarovka, &animKomin1, &animKomin2, &animNosalMaly, &animNosalVelky,
                        &animKohoutek, &animSnek, &animOhen, &animMakovice, &animSpunt1, &animSpunt2, &animSpunt3,
                        &animMak1, &animMak2, &animPumpa, &animVytok}) {
        *field = nullptr;
    }
    objKladivo = nullptr;
    objKryt = nullptr;
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    // The foreground is a movie of its own: disposed with the room, not left running.
    if (_layerPopredi) _layerPopredi->removeAndDispose();
    _layerPopredi = nullptr;
    // The base dispose comes last, after both layers are gone.
    Scene::dispose();
}

}  // namespace scenes
