/*
 * Kompotarna builds the pantry from the shared States::Kompotarna state and works the chain
 * through three routes. Touches are sorted into began, ended and moved lists. Labels from the art
 * advance the mouse, the fridge and the darkness. Named objects that timelines place later (the
 * door leaf, the door, the hum, the fridge) are caught in onAddNamedObject. iMys tracks the mouse:
 * 1 once the door opens, 2 when it is outside, and 4 when it has gone with its first mess. After
 * that the hole moves it through 5 to 6. The splitter is dragged from the hole to the second
 * socket. table().rozdvojka then goes from 0 (none) to 1 (lying) to 2 (plugged in).
 */
#include "scenes/Kompotarna.h"

#include <algorithm>

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

void playFirstChild(engine::display::DisplayObjectContainer* parent) {
    if (display::TimelineMovie* movie = firstMovie(parent)) movie->play();
}

states::StatesKompotarna& table() { return *game::States::Kompotarna; }

constexpr double kOpeningZoom = 0.254901952344249;

}  // namespace

Kompotarna::Kompotarna() : Scene("Kompotarna") {}

void Kompotarna::onInit() {
    Scene::onInit();
    core::Global::playAtmoLoop("Kompotarna/MusicLednicka", 1.0, 3.0);

    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("LednickaVse", false).get()));
    addMainLayer(_layerScene.get(), true);

    auto* layer = _layerScene.get();
    animSkret = childNamed<display::TimelineMovie>(layer, "Skret");
    animHacek = childNamed<display::TimelineMovie>(layer, "Hacek");
    animLednicka = childNamed<display::TimelineMovie>(layer, "Lednicka");
    animDrat = childNamed<display::TimelineMovie>(layer, "Drat");
    animPad = childNamed<display::TimelineMovie>(layer, "Pad");
    animMys = childNamed<display::TimelineMovie>(layer, "Mys");
    animMury = childNamed<display::TimelineMovie>(layer, "Mury");
    animStiny = childNamed<display::TimelineMovie>(layer, "Stiny");
    animSnura = childNamed<display::TimelineMovie>(layer, "Snura");
    sprSpagat = childNamed<display::TimelineSprite>(layer, "Spagat");
    // The string appears only once the hatch is open (table().poklop).
    if (sprSpagat) sprSpagat->setVisible(false);

    display::ISensor* bg = addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    // Moving the background sensor to index 0 puts it beneath every other child of the layer.
    layer->addChildAt(&bg->sensorObject(), 0);

    addQuadSensor(layer, "Svetlo", 785, 427, 84, 98, true, true);
    // A door leaf placed while the main layer was built keeps the sensor: registering it on the
    // main layer would leave it outside the art, where the fridge could never be opened.
    if (sprDvirka) {
        sensorOnDoor();
    } else {
        addQuadSensor(layer, "Lednicka", -72, -213, 250, 400, true, true);
    }
    // P0 waits for the "ULednicky" label. "Poklop" is enabled there too when the hatch is already
    // open.
    addQuadSensor(layer, "P0", 1147, 788, 136, 203, true, true)->setEnabled(false);
    addQuadSensor(layer, "Hak", 968, 589, 57, 98, true, true);
    addQuadSensor(layer, "Dira", 922, 338, 103, 84, true, true);
    addQuadSensor(layer, "Zasuvka", 515, 841, 90, 98, true, true);
    // The second socket is live only while the splitter is being dragged.
    addQuadSensor(layer, "Zasuvka2", 465, 771, 190, 198, true, true)->setEnabled(false);
    addQuadSensor(layer, "Snura", 624, 1057, 183, 79, true, true);
    // The splitter becomes touchable through "RozdvojkaVypadla" or a restored rozdvojka of 1.
    addQuadSensor(layer, "Rozdvojka", 863, 681, 125, 70, true, true)->setEnabled(false);
    addQuadSensor(layer, "Ocko", 973, 491, 36, 47, true, true);
    addQuadSensor(layer, "P1", 924, 1033, 178, 144, true, true)->setEnabled(false);
    addQuadSensor(layer, "Poklop", 924, 1033, 178, 82, true, true)->setEnabled(false);

    AnimSkretLayer = layer;
    mGlobal.zatmeni(false, 0.6);
    host::system::System::pauseForGCIfCollectionImminent(0);

    const lang::String& arrival = mGlobal.lastScenePosition;
    // Coming up from the sewer ("Kanal") the room is restored as finished: fridge running and
    // gone, hatch open, splitter plugged in. Any other arrival except "Strojovna" resets the
    // shared state and plays the fall.
    if (arrival == "Strojovna" || arrival == "Kanal") {
        if (arrival == "Strojovna") {
            if (animSkret) animSkret->gotoAndStop(4);
        } else {
            bLednickaJede = bLednickaPryc = true;
            if (animSkret) animSkret->gotoAndStop(5);
            table().poklop = true;
            table().rozdvojka = 2;
        }
        focusTo(0, -1.1, kOpeningZoom, false, false, false);
    } else {
        if (animPad) animPad->play();
        bLednickaJede = bLednickaPryc = false;
        table().reset();
        weekFocusTo(0, -0.7, kOpeningZoom, 0.8);
        _focusACStart = 1.8;
    }

    // rozdvojka 2 means the splitter is in the socket, and that alone counts as fridge running and
    // gone. At 1 a lying splitter is put back on top of the hole.
    if (table().rozdvojka == 2) {
        bLednickaJede = bLednickaPryc = true;
    } else if (table().rozdvojka == 1) {
        objRozdvojka = core::Assets::getTimelineObject("RozdvojkaLezi", false);
        if (auto* dira = hole(); dira && objRozdvojka) dira->addChildAt(objRozdvojka, dira->numChildren());
        mGlobal.enableSensor("Rozdvojka");
    }

    // A running fridge is shown in its end frames and the cord spot goes off. iMys 6 means the
    // mouse's part is over.
    if (bLednickaJede) {
        iMys = 6;
        if (animLednicka) animLednicka->gotoAndStop(3);
        if (animDrat) animDrat->gotoAndStop(2);
        if (animSnura) animSnura->gotoAndStop(4);
        mGlobal.disableSensor("Snura");
    } else if (animLednicka) {
        animLednicka->gotoAndStop(2);
    }
    // The fridge stays touchable so the door and its leaf inside it can take touches.
    if (animLednicka) animLednicka->setTouchable(true);

    // With the hatch open the hook is shown pulled and can no longer be touched.
    if (table().poklop) {
        if (animHacek) animHacek->gotoAndStop(3);
        mGlobal.disableSensor("Hak");
        if (sprSpagat) sprSpagat->setVisible(true);
    }

    addBoky();
    updateParalax(0);
    core::Global::addAchievement("Kompotarna");
}

void Kompotarna::updateParalax(double passedTime) {
    placeLayers(_layerScene.get(), Placement::BarsOnly, passedTime);
}

engine::display::DisplayObjectContainer* Kompotarna::hole() const {
    // Null without a layer, or when "Dira" is not a container.
    return _layerScene ? dynamic_cast<engine::display::DisplayObjectContainer*>(_layerScene->getChildByName("Dira"))
                       : nullptr;
}

void Kompotarna::sensorOnDoor() {
    // An existing "Lednicka" sensor is reused, otherwise one is made on the leaf. Either way it is
    // moved to the top of the leaf. This runs from onInit and again each time a timeline places a
    // leaf.
    if (!sprDvirka) return;
    display::ISensor* sensor = mGlobal.getSensor("Lednicka");
    if (!sensor) sensor = addQuadSensor(sprDvirka.get(), "Lednicka", -72, -213, 250, 400, true, true);
    sprDvirka->addChildAt(&sensor->sensorObject(), sprDvirka->numChildren());
}

void Kompotarna::onAddNamedObject(engine::display::DisplayObject* object) {
    if (!object) return;
    const lang::String& name = object->name();
    if (name == "Vrneni") {
        animVrneni = lang::Ref<display::TimelineMovie>(dynamic_cast<display::TimelineMovie*>(object));
        if (!animVrneni) return;
        // The hum waits stopped until "Zastrcka3" plays it, unless the fridge already runs.
        if (!bLednickaJede) animVrneni->stop();
        animVrneni->setTouchable(true);
        if (auto* parent = animVrneni->parent()) parent->setTouchable(true);
    } else if (name == "Dv") {
        sprDvirka = lang::Ref<display::TimelineSprite>(dynamic_cast<display::TimelineSprite*>(object));
        if (!sprDvirka) return;
        sprDvirka->setTouchable(true);
        if (auto* parent = sprDvirka->parent()) parent->setTouchable(true);
        sensorOnDoor();
        if (animLednicka) animLednicka->setTouchable(true);
    } else if (name == "Dvere") {
        animDvirka = lang::Ref<display::TimelineMovie>(dynamic_cast<display::TimelineMovie*>(object));
        if (animDvirka && animLednicka) {
            animDvirka->setTouchable(true);
            animLednicka->setTouchable(true);
            if (auto* parent = object->parent()) parent->setTouchable(true);
        }
    } else if (name == "Lednicka") {
        animLednicka = lang::Ref<display::TimelineMovie>(dynamic_cast<display::TimelineMovie*>(object));
        if (animLednicka) animLednicka->setTouchable(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Kompotarna::onTouchSensor(engine::events::TouchEvent* e) {
    // Fills sTouchesBegan, sTouchesEnded and sTouchesMoved for this event; each list is walked
    // from its last entry.
    sortTouches(e);
    // Copies: the handlers may start fades or drags that touch the shared lists.
    const auto began = sTouchesBegan;
    const auto ended = sTouchesEnded;
    const auto moved = sTouchesMoved;
    for (auto it = began.rbegin(); it != began.rend(); ++it) onBegan(e, it->get());
    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        display::ISensor* sensor = touchSensor(it->get());
        if (!sensor || !sensor->enabled()) continue;
        // A touch that moved still counts as a release but not as a tap.
        if (!bWasMoving) onTap(sensor);
        onRelease(it->get(), sensor);
    }
    // Moves matter only during a drag. Over the splitter's own spot the item follows the finger;
    // elsewhere only mPoint is updated.
    if (!draggingObject) return;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        engine::events::Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (sensor && sensor->sensorName() == "Rozdvojka") {
            followTouch(touch);
        } else {
            touch->getLocation(this, mPoint);
        }
    }
}

void Kompotarna::onBegan(engine::events::TouchEvent* e, engine::events::Touch* touch) {
    // While something is dragged, new touches hit no sensor, but recordPress still sees them.
    display::ISensor* sensor = draggingObject ? nullptr : touchSensor(touch);
    if (sensor) {
        const lang::String& name = sensor->sensorName();
        if (name == "Snura" && animSnura) {
            // On frame 2 a press with the splitter plugged in jumps the cord to frame 3. Without
            // it, the cord's first child plays and bSnuraPress lets "Zastrcka2" hold it.
            if (animSnura->currentFrame() == 2) {
                bSnuraPress = true;
                if (table().rozdvojka == 2) {
                    animSnura->gotoAndStop(3);
                } else {
                    playFirstChild(animSnura.get());
                }
            } else if (animSnura->currentFrame() == 1) {
                playFirstChild(animSnura.get());
            }
        } else if (name == "Zasuvka" && animDrat) {
            if (animDrat->currentFrame() == 1) {
                // bDratPress lets the "Drat" label stop the wire and darken the room while the
                // finger stays down.
                bDratPress = true;
                playFirstChild(animDrat.get());
            }
        } else if (name == "Lednicka") {
            if (animDvirka) {
                // While the finger stays on the fridge, "DvereOpen" holds the door open.
                bLednickaPress = true;
                animDvirka->play();
            }
        } else if (name == "Rozdvojka") {
            if (objRozdvojka) {
                // The lying splitter hides while the drag item stands in for it. The second socket
                // becomes a target until the drop.
                touch->getLocation(this, mPoint);
                objRozdvojka->setVisible(false);
                mGlobal.enableSensor("Zasuvka2");
                onDragItem("RozdvojkaItem", 1.2, -50);
                bindDrag(touch);
            }
        }
    }
    recordPress(e, touch);
}

void Kompotarna::onTap(display::ISensor* sensor) {
    const lang::String& name = sensor->sensorName();
    if (name == "Svetlo") {
        if (animMury) animMury->speedUp(40, 2, 25);
        if (animStiny) animStiny->speedUp(40, 2, 25);
        mGlobal.rekniNevim(2);
        // Arms the next "TestMury" to play one purr at volume 0.5 to 1.0.
        bMury = true;
    } else if (name == "Ocko") {
        mGlobal.rekniNevim(1);
    } else if (name == "Hak") {
        // The hook works only once the fridge both runs and has moved away. It then opens the
        // hatch in the shared state and hides the gnome.
        if (bLednickaJede && bLednickaPryc) {
            if (animSkret) animSkret->setVisible(false);
            if (animHacek) animHacek->gotoAndStop(2);
            table().poklop = true;
            mGlobal.disableSensor("P0");
        } else {
            mGlobal.rekniNevim(2);
        }
    } else if (name == "Dira") {
        // While the fridge runs the hole is only shrugged at. Otherwise iMys 4 and 6 drop mess,
        // and 5 also drops the splitter. Taps in states 0 to 2 only shrug.
        if (bLednickaJede) {
            mGlobal.rekniNevim(1);
        } else if (iMys == 4 || iMys == 6) {
            dropMess();
            if (iMys == 4) iMys = 5;
        } else if (iMys == 5) {
            dropMess();
            // One splitter per shared state: a return visit (or a second mouse) drops mess only.
            if (table().rozdvojka == 0) dropSplitter();
            iMys = 6;
        } else {
            mGlobal.rekniNevim(2);
        }
    } else if (name == "Lednicka") {
        if (animDvirka) {
            // A tap clears the press, so the next "DvereOpen" no longer holds the door.
            bLednickaPress = false;
            animDvirka->play();
        }
    } else if (name == "P0") {
        if (animSkret) animSkret->gotoAndStop(3);
    } else if (name == "Poklop") {
        // While the alien repairs, the hatch is refused; otherwise the gnome goes to frame 6.
        if (table().ufonOpravuje) {
            mGlobal.rekniNe();
        } else if (animSkret) {
            animSkret->gotoAndStop(6);
        }
    }
}

void Kompotarna::onRelease(engine::events::Touch* touch, display::ISensor* sensor) {
    const lang::String& name = sensor->sensorName();
    if (name == "Snura") {
        // Letting go of the cord on frame 2 clears the hold and plays its first child on.
        if (animSnura && animSnura->currentFrame() == 2) {
            bSnuraPress = false;
            playFirstChild(animSnura.get());
        }
    } else if (name == "Zasuvka") {
        // Letting go of the wire on frame 1 plays it on only if the room is already dark. A plain
        // tap on a wire past frame 1 gets a no.
        if (animDrat && animDrat->currentFrame() == 1) {
            bDratPress = false;
            if (bTma) playFirstChild(animDrat.get());
        } else if (!bWasMoving) {
            mGlobal.rekniNe();
        }
    } else if (name == "Rozdvojka") {
        // Only a drag that carries the item ends in a drop here; other releases on the splitter do
        // nothing.
        if (draggingObject && carriesItem(touch)) dropSplitterAt(touch);
    }
}

void Kompotarna::onDragTouchEnded(engine::events::Touch* touch) {
    // The finger left the splitter's sensor unhandled: it still drops where it was lifted.
    dropSplitterAt(touch);
}

void Kompotarna::dropSplitterAt(engine::events::Touch* touch) {
    // Returns at once when nothing is dragged.
    if (!draggingObject) return;
    double dy = 0;
    if (draggingObject->numChildren() > 0) {
        engine::display::DisplayObject* item = draggingObject->getChildAt(0);
        // dy is the item's offset divided by its vertical scale. An item at y −60 with scaleY 1.2
        // gives dy −50, so a finger at (900, 800) tests (900, 750). A scale of 0 leaves dy at 0.
        if (item->scaleY() != 0) dy = item->y() / item->scaleY();
    }
    mPoint = host::geom::Point(touch->globalX(), touch->globalY() + dy);
    display::ISensor* target = mGlobal.hitTestSensor(mPoint);
    // Only the second socket takes the splitter: the wire moves on and the state becomes 2. Any
    // other spot shows the lying splitter again with a no. Both ways the socket goes off and the
    // drag ends.
    if (target && target->sensorName() == "Zasuvka2") {
        if (animDrat) animDrat->gotoAndStop(2);
        if (objRozdvojka) objRozdvojka->removeFromParent(true);
        objRozdvojka = nullptr;
        table().rozdvojka = 2;
        mGlobal.disableSensor("Rozdvojka");
        core::Global::playSound("Kompotarna/BaterkaE90", 1.0);
    } else {
        if (objRozdvojka) objRozdvojka->setVisible(true);
        mGlobal.rekniNe();
    }
    mGlobal.disableSensor("Zasuvka2");
    removeDraggingObject();
}

void Kompotarna::dropMess() {
    lang::Ref<engine::display::DisplayObject> piece = core::Assets::getTimelineObject("BordelPad", false);
    engine::display::DisplayObjectContainer* dira = hole();
    if (!piece || !dira) return;
    dira->addChildAt(piece, dira->numChildren());
    // iBrdel counts the pieces still falling and "Bordel0" lowers it. The sound plays only when
    // one or none was already falling: before 1 plays and becomes 2, before 2 stays silent.
    const std::int32_t before = iBrdel++;
    if (before <= 1) core::Global::playSound("Kompotarna/Bordel", 1.0);
}

void Kompotarna::dropSplitter() {
    // The falling splitter goes on top of the hole and the state becomes 1. "RozdvojkaVypadla"
    // later makes it touchable.
    objRozdvojka = core::Assets::getTimelineObject("RozdvojkaPad", false);
    if (auto* dira = hole(); dira && objRozdvojka) dira->addChildAt(objRozdvojka, dira->numChildren());
    table().rozdvojka = 1;
}

// ---------------------------------------------------------------------------------------------
// Labels and the room's darkness
// ---------------------------------------------------------------------------------------------

void Kompotarna::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    if (label == "TestMury") {
        if (bMury) {
            core::Global::playSound("Kompotarna/Mury", lang::random() * 0.5 + 0.5);
            bMury = false;
        }
    } else if (label == "Bordel0") {
        // One falling piece of mess has landed.
        --iBrdel;
    } else if (label == "ULednicky") {
        if (animSkret) animSkret->gotoAndStop(2);
        mGlobal.enableSensor("P0");
        if (table().poklop) mGlobal.enableSensor("Poklop");
    } else if (label == "Zastrcka1") {
        if (animSnura) animSnura->gotoAndStop(2);
    } else if (label == "Zastrcka2") {
        // Holding the cord stops the plug movie at this label.
        if (bSnuraPress && movie) movie->stop();
        mGlobal.rekniNevim(2);
    } else if (label == "Zastrcka3") {
        // The fridge runs from here: it plays, the hum starts and the cord spot goes off.
        bLednickaJede = true;
        playFirstChild(animLednicka.get());
        if (animVrneni) animVrneni->play();
        if (animSnura) animSnura->gotoAndStop(4);
        mGlobal.disableSensor("Snura");
    } else if (label == "PoklopOn") {
        bLednickaPryc = true;
    } else if (label == "DvereOpen") {
        // Only the first opening lets the mouse out; later openings only make the gnome shrug.
        if (iMys == 0) {
            if (animMys) animMys->play();
            iMys = 1;
        } else {
            mGlobal.rekniNevim(2);
        }
        // Stopped where it is: a seek would rebuild the door without its leaf.
        if ((bLednickaPress || iMys == 1) && movie) movie->stop();
    } else if (label == "MysVenku") {
        iMys = 2;
        if (!bLednickaPress && animDvirka) animDvirka->play();
    } else if (label == "MysPryc") {
        iMys = 4;
        dropMess();
    } else if (label == "Drat") {
        // Only a held wire stops here and turns the darkness on.
        if (bDratPress) {
            if (movie) movie->stop();
            bTma = true;
        }
    } else if (label == "Tma1") {
        zatmeni(true);
    } else if (label == "Tma0") {
        zatmeni(false);
    } else if (label == "RozdvojkaVypadla") {
        mGlobal.enableSensor("Rozdvojka");
    } else if (label == "OdchodKompot") {
        mGlobal.zatmeni(true, 0.4, "Strojovna", "Kompotarna", true);
    } else if (label == "OdchodKanal") {
        mGlobal.zatmeni(true, 0.4, "Kanalizace", "Lednicka", true);
    }
}

void Kompotarna::zatmeni(bool state) {
    if (!_layerScene) return;
    // The black quad is built once, as large as the layer's bounds in its parent and at least 1×1,
    // with one tween that is reused.
    if (!qZatmivacka) {
        host::geom::Rectangle bounds = _layerScene->getBounds(_layerScene->parent());
        qZatmivacka = lang::make<engine::display::Quad>(std::max(bounds.width, 1.0), std::max(bounds.height, 1.0),
                                                        0x000000u, true);
        qZatmivacka->setTouchable(false);
        qZatmivacka->setAlpha(0);
        zatmivackaTween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(qZatmivacka), 0.4, "linear");
    }
    engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler();
    // The running fade is taken off the juggler before the tween is reset, so two fades never run
    // at once. The quad is re-added on top of the layer if it was detached.
    if (juggler) juggler->remove(zatmivackaTween);
    if (!qZatmivacka->parent()) _layerScene->addChildAt(qZatmivacka, _layerScene->numChildren());
    qZatmivacka->setVisible(true);
    zatmivackaTween->reset(lang::Ref<lang::Object>(qZatmivacka), 0.4, "linear");
    // Dark means 92% black; light fades fully out over 0.4 s.
    zatmivackaTween->animate("alpha", state ? 0.92 : 0.0);
    if (juggler) juggler->add(zatmivackaTween);
    if (state) {
        // A fright sound follows 500 to 1000 ms after the lights go out. Lights back on before
        // then cancel it.
        tmLek = setTimeout([] { core::Global::playSound("Kompotarna/SkretLek2", 1.0); }, lang::random() * 500 + 500);
    } else {
        clearTimeout(tmLek);
    }
}

void Kompotarna::dispose() {
    if (zatmivackaTween) {
        // The fade comes off the juggler before its tween and quad are dropped.
        if (auto* juggler = engine::core::Engine::currentJuggler()) juggler->remove(zatmivackaTween);
    }
    zatmivackaTween = nullptr;
    qZatmivacka = nullptr;
    for (auto* field : {&animSkret, &animHacek, &animLednicka, &animDrat, &animPad, &animMys, &animMury, &animStiny,
                        &animSnura, &animDvirka, &animVrneni}) {
        *field = nullptr;
    }
    sprDvirka = sprSpagat = nullptr;
    objRozdvojka = nullptr;
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
