/*
 * Runs the forest puzzle. onInit loads "LesVse", looks up its movies by name, records the home
 * positions of both bells, the tobacco and the pipe, and adds the quad sensors, four of which stay
 * disabled until labels enable them. onTouchSensor handles each batch of touches in a fixed order:
 * began touches pick up an item and scare the mushrooms, ended touches drop the carried item or
 * tap a sensor, and moved touches drag the item along. Labels from the movies in onAnimLabel
 * advance the story: the bell on the branch and the magpie, the pipe falling from the nest, the
 * musician smoking, and the dog leading to the "Nora" fade. Any item that ends up nowhere goes
 * back to its recorded home through sendBack.
 */
#include "scenes/Les.h"

#include <cmath>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using engine::events::Touch;

namespace {

// drop treats a hit on any of these three sensors as a hit on the musician.
bool isMusician(const lang::String& name) {
    // The bells hang on the musician and lie above his sensor: they count as him.
    return name == "Muzik" || name == "Rolnicka1" || name == "Rolnicka2";
}

// Every focusTo and weekFocusTo in this scene uses this zoom.
constexpr double kCameraZoom = 0.25490196078427585;

}  // namespace

Les::Les() : Scene("Les") {}

void Les::onInit() {
    Scene::onInit();

    _layerScene = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("LesVse", false).get()));
    addMainLayer(_layerScene.get(), true);

    DisplayObjectContainer* layer = _layerScene.get();
    animStraka = movieNamed(layer, "Straka");
    animLampion = movieNamed(layer, "Lampion");
    animMuzik = movieNamed(layer, "Muzik");
    animTabakZem = movieNamed(layer, "TabakZem");
    animPesD = movieNamed(layer, "PesD");
    animPesNora = movieNamed(layer, "PesNora");
    animSkret = movieNamed(layer, "Skret");
    animRol1 = movieNamed(layer, "Rolnicka1");
    animRol2 = movieNamed(layer, "Rolnicka2");
    // These positions are taken before any drag moves the items; drop and sendBack put the items
    // back at them.
    rol1X = animRol1->x();
    rol2X = animRol2->x();
    rol1Y = animRol1->y();
    rol2Y = animRol2->y();
    tabakX = animTabakZem->x();
    tabakY = animTabakZem->y();
    animFaja = movieNamed(layer, "HnizdoFaja");
    fajaX = animFaja->x();
    fajaY = animFaja->y();

    display::ISensor* bg = addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
    // Moving the background sensor's object to index 0 makes every other child of the layer draw
    // above it.
    _layerScene->addChildAt(lang::Ref<DisplayObject>(&bg->sensorObject()), 0);
    // Its only role is as a drop target: drop accepts "Vetev" or "Hnizdo" for a bell.
    addQuadSensor(layer, "Vetev", 959, 201, 311, 220, true, true)->setSensorCursor(nullptr);
    addQuadSensor(layer, "Hnizdo", 1249, 209, 141, 108, true, true);
    addQuadSensor(layer, "Lampion", 604, 280, 101, 180, true, true);
    addQuadSensor(layer, "Muzik", 602, 526, 166, 359, true, true);
    addQuadSensor(layer, "Rolnicka2", 703, 563, 65, 58, true, true);
    addQuadSensor(layer, "Rolnicka1", 570, 580, 65, 58, true, true);
    // These four start disabled. "PsikDStop" enables "Pes" at frame 3, handing over the pipe
    // enables "Nora", "FajfkaDole" enables "Fajfka" and "PustilTabak" enables "Tabak".
    addQuadSensor(layer, "Pes", 932, 920, 138, 62, true, true)->setEnabled(false);
    addQuadSensor(layer, "Nora", 552, 991, 138, 121, true, true)->setEnabled(false);
    addQuadSensor(layer, "Fajfka", 1010, 917, 138, 121, true, true)->setEnabled(false);
    addQuadSensor(layer, "Tabak", 883, 925, 138, 121, true, true)->setEnabled(false);

    core::Global::playAtmoLoop("Les/LesLoop", 1.0, 3.0);
    AnimSkretLayer = layer;
    mGlobal.zatmeni(false, 0.6);
    // On a return from "Nora", the gnome and the musician start at later frames of their movies.
    if (mGlobal.lastScenePosition == "Nora") {
        animSkret->gotoAndStop(3);
        animMuzik->gotoAndStop(6);
    }
    host::system::System::pauseForGCIfCollectionImminent(0);
    initHouby();

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(1200, 740);
    stars->setScale(0.5);
    stars->setRotation(1.5707963267949);
    display::Hvezdy::rotSpeed = 0;
    // The drift matches the one Konec::onInit sets.
    display::Hvezdy::speed = (display::Hvezdy::defaultSpeed() + 5e-7) * -10;

    addBoky();
    updateParalax(0);
    core::Global::addAchievement("Les");
    focusTo(0, -1.993122055884207, kCameraZoom, false, false, false);
    weekFocusTo(0, -0.10810040262215391, kCameraZoom, 2);
}

void Les::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::BarsThenStars, passedTime); }

void Les::onAddNamedObject(DisplayObject* object) {
    if (!object) return;
    if (object->name() == "SvetluchaSensor") {
        // The firefly's own spot rides with it.
        if (auto* carrier = dynamic_cast<DisplayObjectContainer*>(object)) {
            // The sensor is a child of the carrier, so it moves with it; it spans 122 by 122 from
            // the carrier's origin.
            addQuadSensor(carrier, "Svetlucha", 0, 0, 122, 122, true, true);
        }
    } else if (object->name() == "StrakaSedici") {
        // If the object is not a TimelineMovie, the cast leaves the Ref null, and the "Hnizdo" tap
        // then skips this branch.
        animStrakaSedici = lang::Ref<display::TimelineMovie>(dynamic_cast<display::TimelineMovie*>(object));
    }
}

// ---------------------------------------------------------------------------------------------
// Mushrooms
// ---------------------------------------------------------------------------------------------

void Les::initHouby() {
    // The slots are filled in order from "Hubky1" to "Hubky4", and a missing group uses no slots.
    // With groups of 5 and 3 children, slots 0–4 and then 5–7 are filled. A child that is not a
    // TimelineMovie leaves its slot null.
    hubky.assign(kMushrooms, nullptr);
    std::size_t k = 0;
    for (int i = 1; i <= 4; ++i) {
        auto* group = dynamic_cast<DisplayObjectContainer*>(
            _layerScene->getChildByName(lang::String("Hubky" + std::to_string(i))));
        if (!group) continue;
        const auto count = static_cast<std::size_t>(group->numChildren());
        // More mushrooms than the list holds would run past its end: the rest stay still.
        for (std::size_t j = 0; j < count && k + j < kMushrooms; ++j) {
            hubky[k + j] = lang::Ref<display::TimelineMovie>(
                dynamic_cast<display::TimelineMovie*>(group->getChildAt(static_cast<std::int32_t>(j))));
        }
        // k grows by the full count even after the slots run out, so later groups fill nothing.
        k += count;
    }
}

// A mushroom jumps when the point is under 40 away horizontally and its y lies between 100 above
// and 200 below the mushroom's y. For a mushroom at (300, 400), that means x in (260, 340) and y
// in (300, 600). Only the mushroom's first child movie plays.
void Les::vyplasHouby(double x, double y) {
    for (const auto& h : hubky) {
        if (!h) continue;
        if (std::fabs(x - h->x()) < 40 && std::fabs(y - h->y() - 50) < 150) {
            if (display::TimelineMovie* jump = firstMovie(h.get())) jump->play();
        }
    }
}

void Les::scareAt(Touch* touch) {
    if (!_layerScene) return;
    host::geom::Point local;
    // The mushroom positions are in layer space, so the touch is converted to layer coordinates
    // first.
    touch->getLocation(_layerScene.get(), local);
    vyplasHouby(local.x, local.y);
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

display::TimelineMovie* Les::item(std::int32_t numId) const {
    // Maps a drag container's numId back to its item; an unknown id gives null.
    switch (numId) {
        case kBell1: return animRol1.get();
        case kBell2: return animRol2.get();
        case kTobacco: return animTabakZem.get();
        case kPipe: return animFaja.get();
        default: return nullptr;
    }
}

// Only the four item names start a drag; other names return at once. mPoint holds the touch in
// scene coordinates before onDragItemObject wraps the item, which sits at 0,0 inside the
// container. The container's numId is what drop and sendBack later read.
void Les::pickUp(Touch* touch, const lang::String& name) {
    display::TimelineMovie* movie = nullptr;
    std::int32_t id = 0;
    double scale = 1;
    if (name == "Rolnicka1") {
        movie = animRol1.get(), id = kBell1, scale = 3;
    } else if (name == "Rolnicka2") {
        movie = animRol2.get(), id = kBell2, scale = 3;
    } else if (name == "Tabak") {
        movie = animTabakZem.get(), id = kTobacco, scale = 1.4;
    } else if (name == "Fajfka") {
        movie = animFaja.get(), id = kPipe, scale = 1.25;
    }
    if (!movie) return;
    touch->getLocation(this, mPoint);
    movie->setY(0);
    movie->setX(0);
    // The second bell is scaled before it is wrapped, while the drag itself passes scale 3 for
    // both bells.
    if (id == kBell2) movie->setScale(2);
    DisplayObjectContainer* container = onDragItemObject(movie, scale, -50);
    container->setNumId(id);
    bindDrag(touch);
    if (id == kBell1 || id == kBell2) core::Global::playSound("Les/RolnickaVzani", 1.0);
}

display::ISensor* Les::dropTarget(Touch* touch) {
    // The hit test uses the finger's position moved by the lifted child's y divided by its scaleY.
    // A child at y -60 with scaleY 3 moves the test point 20 up.
    DisplayObject* lifted = draggingObject && draggingObject->numChildren() > 0 ? draggingObject->getChildAt(0) : nullptr;
    mPoint.x = touch->globalX();
    mPoint.y = touch->globalY() + (lifted ? lifted->y() / lifted->scaleY() : 0);
    return mGlobal.hitTestSensor(mPoint);
}

void Les::backOnTop(display::TimelineMovie* movie) {
    // Re-adding the item at the end of the layer's children draws it above everything else.
    if (movie && _layerScene) _layerScene->addChildAt(lang::Ref<DisplayObject>(movie), _layerScene->numChildren());
}

// An unknown id only removes the container. For a known item, tweens are cleared first so none
// carries it away from its home, and then its fall sound plays.
void Les::sendBack(std::int32_t numId) {
    display::TimelineMovie* movie = item(numId);
    if (!movie) {
        removeDraggingObject();
        return;
    }
    backOnTop(movie);
    if (auto* j = engine::core::Engine::currentJuggler()) j->removeTweens(movie);
    switch (numId) {
        case kBell1:
            movie->setX(rol1X), movie->setY(rol1Y);
            core::Global::playSound("Les/Rolnicka1bE10", 1.0);
            break;
        case kBell2:
            movie->setX(rol2X), movie->setY(rol2Y);
            core::Global::playSound("Les/Rolnicka1bE10", 1.0);
            break;
        case kTobacco:
            movie->setX(tabakX), movie->setY(tabakY);
            core::Global::playSound("Les/Spadnuti4E8", 1.0);
            break;
        case kPipe:
            movie->setX(fajaX), movie->setY(fajaY);
            core::Global::playSound("Les/DymkaSpadnuti1E5", 1.0);
            break;
        default: break;
    }
    movie->setScale(1);
    removeDraggingObject();
}

// Returns false, leaving the drag running, when the finger ends on any sensor but the item's own.
// Each true path removes the drag container.
bool Les::drop(Touch* touch, const lang::String& name) {
    const std::int32_t id = draggingObject->numId();
    // Only the dragged item's own sensor drops it: a pipe or tobacco drop never takes a bell.
    const bool own = (id == kBell1 && name == "Rolnicka1") || (id == kBell2 && name == "Rolnicka2") ||
                     (id == kTobacco && name == "Tabak") || (id == kPipe && name == "Fajfka");
    if (!own) return false;
    display::ISensor* hit = dropTarget(touch);
    const lang::String hitName = hit ? hit->sensorName() : lang::String();
    display::ISensor* touched = touchSensor(touch);

    // A bell always goes back to its home spot. It settles on the branch only if it hit "Vetev" or
    // "Hnizdo" and no bell is there yet; then its own sensor is disabled and the magpie plays.
    if (id == kBell1 || id == kBell2) {
        display::TimelineMovie* bell = item(id);
        if (auto* j = engine::core::Engine::currentJuggler()) j->removeTweens(bell);
        bell->setX(id == kBell1 ? rol1X : rol2X);
        bell->setY(id == kBell1 ? rol1Y : rol2Y);
        if (!animRolNaVetvi && (hitName == "Vetev" || hitName == "Hnizdo")) {
            bell->gotoAndStop(2);
            animRolNaVetvi = lang::Ref<display::TimelineMovie>(bell);
            mGlobal.disableSensor(name);
            if (display::TimelineMovie* branch = layerMovie("RolnickaVetev")) branch->nextFrame();
            animStraka->play();
        }
        core::Global::playSound("Les/Rolnicka1bE10", 1.0);
        bell->setScale(1);
        backOnTop(bell);
        // The container is empty now: it goes with the drag.
        removeDraggingObject();
        return true;
    }

    // Pipe or tobacco dropped anywhere but on the musician goes back home.
    if (!isMusician(hitName)) {
        sendBack(id);
        return true;
    }
    if (id == kPipe) {
        backOnTop(animFaja.get());
        animMuzik->gotoAndStop(2);
        mGlobal.disableSensor("Muzik");
        if (display::TimelineMovie* play = firstMovie(animMuzik.get())) play->play();
        animFaja->setVisible(false);
        mGlobal.enableSensor("Nora");
        // touched is the item's own sensor under the finger, so the same item cannot be picked up
        // again.
        if (touched) touched->setEnabled(false);
        weekFocusTo(0, -1.3895685183568818, kCameraZoom, 0.5);
    } else {
        backOnTop(animTabakZem.get());
        animTabakZem->setVisible(false);
        animMuzik->gotoAndStop(3);
        if (touched) touched->setEnabled(false);
        mGlobal.disableSensor("Muzik");
        // With bLampLoop false, "LampLoop" no longer sends its movie back to frame 1.
        bLampLoop = false;
    }
    removeDraggingObject();
    return true;
}

void Les::onDragTouchEnded(Touch*) {
    // A drag that ends outside the drop path always sends the item home.
    if (draggingObject) sendBack(draggingObject->numId());
}

// This is reached from a "Pes" tap while "Nora" is enabled, or from a "Nora" tap; either way both
// sensors are disabled.
void Les::walkIntoBurrow() {
    animPesD->gotoAndStop(4);
    std::vector<lang::String> names{"Pes", "Nora"};
    mGlobal.disableSensors(names);
    focusTo(0, -1.3895685183568818, kCameraZoom, true, true, false);
}

display::TimelineMovie* Les::layerMovie(const char* name) const {
    return _layerScene ? dynamic_cast<display::TimelineMovie*>(_layerScene->getChildByName(name)) : nullptr;
}

void Les::onTap(display::ISensor* sensor) {
    const lang::String& name = sensor->sensorName();
    if (name == "Lampion") {
        animLampion->speedUp(40, 5, 25);
        mGlobal.rekniNevim(2);
    } else if (name == "Muzik") {
        // Frame 1 plays the musician's first child; frame 2 jumps to frame 7 and disables his
        // sensor. Any other frame ignores the tap.
        if (animMuzik->currentFrame() == 1) {
            if (display::TimelineMovie* play = firstMovie(animMuzik.get())) play->play();
            weekFocusTo(0, 0.6277277696319699, kCameraZoom, 1);
        } else if (animMuzik->currentFrame() == 2) {
            animMuzik->gotoAndStop(7);
            sensor->setEnabled(false);
            weekFocusTo(0, -1.3895685183568818, kCameraZoom, 1);
        }
    } else if (name == "Hnizdo") {
        const std::int32_t frame = animStraka->currentFrame();
        // At frame 1 a bell on the branch sends the magpie off, otherwise the sitting magpie
        // replays quickly. Frames 13 to 142 play the nest instead.
        if (frame == 1 && animRolNaVetvi) {
            animStraka->play();
        } else if (frame == 1 && animStrakaSedici) {
            animStrakaSedici->gotoAndPlay(1);
            animStrakaSedici->speedUp(60, 2, 25);
        } else if (frame >= 13 && frame < 143) {
            if (display::TimelineMovie* nest = layerMovie("Hnizdo")) nest->play();
        }
    } else if (name == "Pes") {
        display::ISensor* burrow = mGlobal.getSensor("Nora");
        if (burrow && burrow->enabled()) {
            walkIntoBurrow();
        } else if (animPesD->currentFrame() == 3) {
            auto* inner = animPesD->numChildren() > 0
                              ? dynamic_cast<DisplayObjectContainer*>(animPesD->getChildAt(0))
                              : nullptr;
            if (inner && inner->numChildren() > 1) {
                if (auto* panting = dynamic_cast<display::TimelineMovie*>(inner->getChildAt(1))) panting->speedUp(60, 2, 25);
            }
            // bStek stops the panting sound from repeating until "Stek0" clears the flag, 500 ms
            // plus up to 1000 ms times lang::random() later.
            if (!bStek) {
                bStek = true;
                core::Global::playSound("Les/PesDycha", 1.0);
                setTimeout([this] { onAnimLabel(nullptr, "Stek0"); }, 500 + 1000 * lang::random());
            }
        }
    } else if (name == "Nora") {
        walkIntoBurrow();
    } else if (name == "Svetlucha") {
        // bOdlet makes the next "KouriLoop" send the musician to frame 5.
        bOdlet = true;
        core::Global::playSound("Les/SvetluskaOdlet", 1.0);
    }
}

void Les::onTouchSensor(engine::events::TouchEvent* e) {
    if (!eventSensor(e)) return;
    sortTouches(e);
    // Copies: the handlers below may start another touch pass (a dropped item's own events).
    const auto began = sTouchesBegan;
    const auto moved = sTouchesMoved;
    const auto ended = sTouchesEnded;

    // Began touches are walked last to first, and only one with no item already carried can pick
    // one up.
    for (auto it = began.rbegin(); it != began.rend(); ++it) {
        Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (sensor && !draggingObject) pickUp(touch, sensor->sensorName());
        recordPress(e, touch);
        scareAt(touch);
    }

    for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
        Touch* touch = it->get();
        display::ISensor* sensor = touchSensor(touch);
        if (sensor && sensor->enabled()) {
            // The drop belongs to the finger that carries the item, camera drag or not.
            if (draggingObject && carriesItem(touch)) drop(touch, sensor->sensorName());
            // A tap is skipped when the touch moved the camera, even if it just dropped an item.
            if (!bWasMoving) onTap(sensor);
        }
        scareAt(touch);
    }

    // The carried item follows only touches whose sensor is one of the four item sensors.
    if (draggingObject) {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            Touch* touch = it->get();
            display::ISensor* sensor = touchSensor(touch);
            if (!sensor) continue;
            const lang::String& name = sensor->sensorName();
            if (name == "Rolnicka1" || name == "Rolnicka2" || name == "Tabak" || name == "Fajfka") followTouch(touch);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

void Les::onAnimLabel(DisplayObjectContainer* anim, const lang::String& label) {
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    if (label == "LampLoop") {
        // The loop lasts until the tobacco is handed over.
        if (bLampLoop && movie) movie->gotoAndPlay(1);
    } else if (label == "KouriLoop") {
        if (bOdlet) animMuzik->gotoAndStop(5);
        else if (movie) movie->gotoAndPlay(2);
    } else if (label == "onZatmeni") {
        // On a return from "Nora" only the burrow movie changes; any other arrival also sets the
        // gnome and the dog and plays the beetles.
        if (mGlobal.lastScenePosition == "Nora") {
            animPesNora->gotoAndStop(3);
        } else {
            animSkret->gotoAndStop(2);
            animPesD->gotoAndStop(2);
            if (display::TimelineMovie* beetles = layerMovie("Brouci")) beetles->play();
        }
    } else if (label == "SkretOtoc" || label == "SkretStop") {
        animSkret->gotoAndStop(3);
    } else if (label == "PsikDStop") {
        animPesD->nextFrame();
        // Only at frame 3 does the dog's sensor become tappable.
        if (animPesD->currentFrame() == 3) mGlobal.enableSensor("Pes");
    } else if (label == "StrakaRolnicka") {
        if (display::TimelineMovie* branch = layerMovie("RolnickaVetev")) branch->gotoAndStop(1);
        // The magpie raises it only while a bell lies on the branch; anything else takes nothing.
        if (animRolNaVetvi) animRolNaVetvi->play();
        // Clearing this lets another bell be set on the branch.
        animRolNaVetvi = nullptr;
    } else if (label == "SypeHnizdo") {
        if (display::TimelineMovie* nest = layerMovie("HnizdoRol")) nest->play();
        // The pipe falls only once, while it and the musician are both still at frame 1.
        if (animFaja->currentFrame() == 1 && animMuzik->currentFrame() == 1) animFaja->play();
    } else if (label == "FajfkaDole") {
        mGlobal.enableSensor("Fajfka");
        animFaja->stop();
    } else if (label == "PsikDKoren") {
        animPesD->gotoAndStop(1);
        animPesNora->gotoAndStop(2);
    } else if (label == "KorenVchazi") {
        mGlobal.zatmeni(true, 1.3, "Nora", "Les", true);
    } else if (label == "PsikUVenku") {
        animPesNora->gotoAndStop(1);
        animPesD->gotoAndStop(5);
    } else if (label == "PustilTabak") {
        animTabakZem->gotoAndPlay(3);
        mGlobal.enableSensor("Tabak");
    } else if (label == "ReklTabak") {
        if (movie) movie->stop();
        mGlobal.enableSensor("Muzik");
    } else if (label == "RekniTabak") {
        animMuzik->gotoAndStop(2);
    } else if (label == "Rozevre") {
        if (auto* light = dynamic_cast<display::TimelineMovie*>(
                animLampion->numChildren() > 0 ? animLampion->getChildAt(0) : nullptr)) {
            light->gotoAndPlay("Otevira");
        }
        mGlobal.disableSensor("Lampion");
    } else if (label == "Otevreny") {
        if (movie) movie->stop();
    } else if (label == "Kouri") {
        animMuzik->gotoAndStop(4);
        animMuzik->setTouchable(true);
    } else if (label == "RolnickaNarostla") {
        // Enables the sensor whose name matches the movie that sent the label.
        if (anim) mGlobal.enableSensor(anim->name());
    } else if (label == "Stek0") {
        bStek = false;
    } else if (label == "Odchod") {
        animPesD->gotoAndStop(7);
        animSkret->gotoAndStop(4);
        focusTo(0, -0.10810040262215391, kCameraZoom, true, true, false);
    } else if (label == "SkretOdchazi") {
        mGlobal.zatmeni(true, 0.8, "Majak", "Les", true);
    }
}

void Les::dispose() {
    // These four movies are disposed on their own before the layer. All the Refs are then nulled,
    // so none keeps pointing at a disposed object.
    for (auto* field : {&animLampion, &animStraka, &animMuzik, &animTabakZem}) {
        if (*field) (*field)->removeAndDispose();
    }
    if (_layerScene) _layerScene->removeAndDispose();
    for (auto* field : {&animStraka, &animStrakaSedici, &animLampion, &animSkret, &animPesD, &animPesNora, &animMuzik,
                        &animTabakZem, &animRolNaVetvi, &animRol1, &animRol2, &animFaja}) {
        *field = nullptr;
    }
    hubky.clear();
    _layerScene = nullptr;
    // The panting's "Stek0" timer is the scene's own: the base cancels it with the others.
    Scene::dispose();
}

}  // namespace scenes
