/*
 * Runs a scene with two rooms: the machine room ("SceneStrojovna") and the pear room
 * ("SceneHruskarna"); _layerScene holds the one being shown. onTouchSensor copies the sorted touch
 * lists, sends touch-downs to onBegan (buttons, lifting the key or a pear), sends taps to onTap,
 * and ends drags with dropKey or dropPear. onAnimLabel answers timeline labels by enabling
 * sensors, changing frames and starting fades. Moves between rooms go through fades: a label calls
 * zatmeni with a position, and the "onZatmeni" label passes mGlobal.lastScenePosition to cut,
 * which hides or clears one room and builds or shows again the other. The shared state is the
 * Kompotarna table's ufonOpravuje and baterka flags, the pear count numHrusky and mLanded, the
 * pears tweening into their containers.
 */
#include "scenes/Strojovna.h"

#include <algorithm>
#include <string>

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/TweenProperty.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "lang/Function.h"
#include "lang/Gcc12Quirks.h"
#include "lang/Random.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;

// Reaches the inner animation of a movie (the belt, the robot's arm). The result is null for a
// null or empty container or a first child that is not a movie.
display::TimelineMovie* firstChildMovie(DisplayObjectContainer* parent) {
    if (!parent || parent->numChildren() == 0) return nullptr;
    return dynamic_cast<display::TimelineMovie*>(parent->getChildAt(0));
}

// The game-wide Kompotarna state record; this scene reads and writes its ufonOpravuje and baterka
// flags.
states::StatesKompotarna& table() { return *game::States::Kompotarna; }

// Every caller tests the result for null before tweening or removing tweens.
engine::animation::Juggler* mainJuggler() { return engine::core::Engine::currentJuggler(); }

// Linear scan that stops at the first equal name.
bool isOneOf(const lang::String& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n) return true;
    }
    return false;
}

// The pear pictures of the pear room, "H1" to "H8".
std::string pearName(std::int32_t n) {
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_RESTRICT_BEGIN
    return "H" + std::to_string(n);
    KM2_GCC12_QUIET_END
}

// The four drop targets of the key, in the order the drop switches them off.
std::vector<lang::String> keyTargets() { return {"Sroub1B", "Sroub2B", "Sroub3B", "Sroub4B"}; }

// Used by both the ladder tap and the return through "DoSkla", so both end on the same focus.
constexpr double kReturnAtY = 0.011975573045291345;
constexpr double kReturnZoom = 0.5298304375130283;
// Pear room: below this the pear falls off the table; right of this it lands in the right
// container.
constexpr double kTableY = 430;
constexpr double kRightFrom = 917;
// Landed pear containers go in below the room's sensors.
constexpr std::int32_t kLandedDepth = 13;

}  // namespace

Strojovna::Strojovna() : Scene("Strojovna") {}

// ---------------------------------------------------------------------------------------------
// Set-up and the two rooms
// ---------------------------------------------------------------------------------------------

void Strojovna::onInit() {
    // initSceneStrojovna sets _layerScene, so it must run before AnimSkretLayer and updateParalax
    // read it.
    Scene::onInit();
    initSceneStrojovna();
    AnimSkretLayer = _layerScene.get();
    host::system::System::pauseForGCIfCollectionImminent(0);
    updateParalax(0);
    focusTo(0, 0, 0.25490196078431365, false, false, false);
}

void Strojovna::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::LayerOnly, passedTime); }

// The first call builds the machine room. Later calls, coming back from the pear room, only
// restart the music and show the kept room again, without adding sensors or looking movies up.
void Strojovna::initSceneStrojovna() {
    core::Global::playAtmoLoop("Strojovna/MusicStroj", 1.0, 3.0);
    if (sprSceneStrojovna) {
        sprSceneStrojovna->setVisible(true);
        _layerScene = sprSceneStrojovna;
        return;
    }
    sprSceneStrojovna = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("SceneStrojovna", false).get()));
    _layerScene = sprSceneStrojovna;
    DisplayObjectContainer* room = _layerScene.get();

    display::ISensor* bg = addQuadSensor(room, "BG", 0, 0, gameWidth, gameHeight, true, true);
    // Index 0 puts the background sensor beneath every other child of the room.
    room->addChildAt(lang::Ref<DisplayObject>(&bg->sensorObject()), 0);

    struct Spot {
        const char* name;
        double x, y, w, h;
    };
    static const Spot spots[] = {
        {"Baterka", 489, 422, 62, 84},  {"Mince", 784, 816, 60, 57},     {"Tlac1", 738, 746, 46, 43},
        {"Tlac2", 730, 783, 49, 43},    {"MinceVen", 748, 702, 55, 43},  {"Dvirka", 641, 850, 69, 113},
        {"P1", 880, 974, 124, 55},      {"Sroub4", 1221, 830, 44, 53},   {"Sroub1", 1098, 829, 44, 58},
        {"Sroub2", 1111, 887, 44, 54},  {"Sroub3", 1183, 870, 44, 61},   {"Zebrik", 822, 263, 105, 365},
        {"Ufon", 921, 494, 156, 145},   {"P0", -1, 235, 209, 230},       {"Klic", 803, 875, 60, 87},
        {"M1", 1106, 842, 77, 78},      {"M2", 1184, 830, 71, 61},       {"Sroub4B", 1219, 800, 53, 110},
        {"Sroub2B", 1107, 871, 51, 120}, {"Sroub1B", 1092, 794, 50, 120}, {"Sroub3B", 1180, 856, 51, 120},
    };
    for (const Spot& s : spots) {
        display::ISensor* sensor = addQuadSensor(room, s.name, s.x, s.y, s.w, s.h, true, true);
        const std::string name = s.name;
        // Only the four "SroubNB" names have seven letters ending in 'B' ("Baterka" has seven but
        // ends in 'a'), so only the key's drop targets are disabled here; liftKey opens them.
        if (name.size() == 7 && name.back() == 'B') sensor->setEnabled(false);
    }
    // The key's drop targets sit lower, where the lifted key's tip is.
    for (const lang::String& name : keyTargets()) {
        if (display::ISensor* sensor = mGlobal.getSensor(name)) {
            // The 1.2 and 50 match the scale and offset liftKey passes to onDragItem. Example: at
            // a scaleByDPI of 2 each target moves down by 120.
            sensor->setSensorY(sensor->sensorY() + core::Global::scaleByDPI() * 1.2 * 50);
        }
    }
    // Every sensor starts off until a label such as "SkretA" or "ZKanalu" opens its set.
    mGlobal.disableAllSensors(true);

    animUfon = movieNamed(room, "Ufon");
    animMotor = movieNamed(room, "Motor");
    animPas = movieNamed(room, "Pas");
    animKrytPad = movieNamed(room, "KrytPad");
    sprKryt = childNamed<display::TimelineSprite>(room, "Kryt");

    // Arriving from the sewer, a different gnome movie is used, and the coin, the buttons, the LED
    // and the robot are looked up only on this path.
    if (mGlobal.lastScenePosition == "Kanalizace") {
        animSkretDole = movieNamed(room, "SkretDole");
        animMince = movieNamed(room, "Mince");
        animTlac1 = movieNamed(room, "Tlac1");
        animTlac2 = movieNamed(room, "Tlac2");
        animLED = movieNamed(room, "LED");
        animRobot = movieNamed(room, "Robot");
        if (animSkretDole) animSkretDole->play();
        if (animPas) animPas->gotoAndStop(2);
    } else {
        animSkret = movieNamed(room, "Skret");
        // Once the ufon is repairing, the ufon, the fallen cover and the hidden cover show the
        // repair already under way.
        if (table().ufonOpravuje) {
            if (animUfon) animUfon->gotoAndStop(3);
            if (animKrytPad) animKrytPad->gotoAndStop(21);
            if (sprKryt) sprKryt->setVisible(false);
        } else if (animPas) {
            animPas->gotoAndStop(2);
        }
        if (animSkret) animSkret->gotoAndStop(2);
    }

    // Zoomed out to half scale about its pivot and added on top of the scene's children.
    _layerScene->setPivotX(850);
    _layerScene->setPivotY(600);
    _layerScene->setScale(0.5);
    _layerScene->setTouchable(true);
    addChildAt(_layerScene, numChildren());
}

void Strojovna::initSceneHruskarna() {
    // Cleared on entry; "OdchodKompot" set it on the way here.
    table().ufonOpravuje = false;
    if (sprSceneHruskarna) {
        // Only reachable when the room was not left through "DoSkla": show it again as it is.
        sprSceneHruskarna->setVisible(true);
        _layerScene = sprSceneHruskarna;
        return;
    }
    sprSceneHruskarna = lang::Ref<display::TimelineSprite>(
        dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject("SceneHruskarna", false).get()));
    _layerScene = sprSceneHruskarna;
    // A room built afresh shows all eight pears and its pears falling.
    numHrusky = 8;
    bHruskyPadaji = true;
    DisplayObjectContainer* room = _layerScene.get();
    animPosuvnik = movieNamed(room, "Posuvnik");
    animDekl = movieNamed(room, "Dekl");
    animPadaji = movieNamed(room, "Padaji");

    addQuadSensor(room, "Paka1", 645, 204, 72, 68, true, true);
    addQuadSensor(room, "Paka2", 658, 149, 72, 68, true, true);
    addQuadSensor(room, "Vypad", 726, 176, 61, 68, true, true);
    addQuadSensor(room, "NadobaR", 986, 334, 161, 107, true, true);
    addQuadSensor(room, "NadobaL", 619, 320, 208, 107, true, true);
    addQuadSensor(room, "P3", 827, 448, 104, 78, true, true);
    // All sensors wait for the "SkretHrusky" label.
    mGlobal.disableAllSensors(true);

    _layerScene->setPivotX(880);
    _layerScene->setPivotY(330);
    _layerScene->setScale(0.5);
    _layerScene->setTouchable(true);
    addChildAt(_layerScene, numChildren());
}

void Strojovna::clearPearRoom() {
    // A pear being dragged is dropped, but a dragged key is kept, since the key belongs to the
    // machine room.
    if (draggingObject && draggingObject->name() != "Klic") removeDraggingObject();
    // Tweens on the landed containers and on the eight pear pictures are removed before the room
    // is removed and disposed, so none of them keeps running on a disposed object.
    engine::animation::Juggler* juggler = mainJuggler();
    for (Landed& landed : mLanded) {
        if (juggler) juggler->removeTweens(landed.container.get());
    }
    mLanded.clear();
    if (sprSceneHruskarna) {
        if (juggler) {
            for (int i = 1; i <= 8; ++i) {
                if (DisplayObject* pear = sprSceneHruskarna->getChildByName(pearName(i))) {
                    juggler->removeTweens(pear);
                }
            }
        }
        // Its sensors leave the registry as they are disposed with it.
        sprSceneHruskarna->removeFromParent(true);
    }
    // _layerScene is cleared only when it still points at the pear room.
    if (_layerScene == sprSceneHruskarna) _layerScene = nullptr;
    sprSceneHruskarna = nullptr;
    animPosuvnik = nullptr;
    animDekl = nullptr;
    animPadaji = nullptr;
}

void Strojovna::cut(const lang::String& position) {
    // "KHruskam" hides the machine room without disposing it and builds the pear room or shows it
    // again. "DoSkla" disposes the pear room, shows the machine room again and resets its movies,
    // screws and cover.
    if (position == "KHruskam") {
        if (animUfon) animUfon->gotoAndStop(5);
        if (sprSceneStrojovna) sprSceneStrojovna->setVisible(false);
        initSceneHruskarna();
        mGlobal.zatmeni(false, 0.4, nullptr, "Hrusky", false);
    } else if (position == "DoSkla") {
        clearPearRoom();
        // sprSceneStrojovna already exists here, so this only shows the room again and restarts
        // its music.
        initSceneStrojovna();
        if (animUfon) animUfon->gotoAndStop(1);
        if (animPas) animPas->gotoAndStop(3);
        if (animSkret) animSkret->gotoAndStop(1);
        if (animKrytPad) animKrytPad->gotoAndStop(1);
        for (const char* screw : {"Sroub1M", "Sroub2M", "Sroub3M", "Sroub4M"}) {
            if (DisplayObject* child = sprSceneStrojovna ? sprSceneStrojovna->getChildByName(screw) : nullptr) {
                child->setVisible(true);
            }
        }
        if (sprKryt) sprKryt->setVisible(true);
        mGlobal.zatmeni(false, 0.4, nullptr, "Sklo", false);
        focusTo(0, kReturnAtY, kReturnZoom, false, false, false);
    }
    // Any other position (the fades back in, "Hrusky" and "Sklo", and the arrival): nothing.
}

// ---------------------------------------------------------------------------------------------
// Named objects and labels
// ---------------------------------------------------------------------------------------------

void Strojovna::onAddNamedObject(DisplayObject* object) {
    // The repairing flag is read once per object. "MotorBeh" and "Klic" are kept whatever it says.
    if (!object) return;
    const lang::String& name = object->name();
    const bool repairing = table().ufonOpravuje;
    if (name == "BaterkaZed") {
        // The battery on the wall is hidden once the table records it as taken.
        object->setVisible(!table().baterka);
    } else if (name == "MotorOprava") {
        if (!repairing) return;
        if (auto* movie = dynamic_cast<display::TimelineMovie*>(object)) {
            movie->gotoAndStop(2);
            // Child index 4 is hidden only when it exists.
            if (movie->numChildren() > 4) movie->getChildAt(4)->setVisible(false);
        }
    } else if (isOneOf(name, {"Sroub1M", "Sroub2M", "Sroub3M", "Sroub4M"})) {
        object->setVisible(!repairing);
    } else if (name == "Motor") {
        if (!repairing) return;
        if (auto* movie = dynamic_cast<display::TimelineMovie*>(object)) movie->stopAll();
    } else if (name == "MotorBeh") {
        animMotorBeh = lang::Ref<display::TimelineMovie>(dynamic_cast<display::TimelineMovie*>(object));
    } else if (name == "Klic") {
        objKlic = lang::Ref<DisplayObject>(object);
    }
}

void Strojovna::onAnimLabel(DisplayObjectContainer* anim, const lang::String& label) {
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    // Stops the movie that carried the label; it does nothing when that object is not a movie.
    auto stopAnim = [movie] {
        if (movie) movie->stop();
    };
    if (label == "SkretA") {
        stopAnim();
        // The ladder opens while the ufon repairs and the ufon otherwise; the battery opens only
        // if not yet taken.
        mGlobal.enableSensor(table().ufonOpravuje ? "Zebrik" : "Ufon");
        mGlobal.enableSensor("P0");
        if (!table().baterka) mGlobal.enableSensor("Baterka");
    } else if (label == "ZKanalu") {
        if (animSkretDole) animSkretDole->stop();
        std::vector<lang::String> names{"Tlac1", "Tlac2", "Mince", "Sroub1", "Sroub2", "Sroub3", "Sroub4", "P1"};
        mGlobal.enableSensors(names);
    } else if (label == "SkretUtek") {
        if (animSkretDole) animSkretDole->play();
    } else if (label == "Mince1") {
        mGlobal.enableSensor("MinceVen");
        stopAnim();
    } else if (label == "MinceVenku") {
        mGlobal.enableSensor("Mince");
        // When the robot is on frame 2 or later and the key is not being dragged, the coin coming
        // out plays the arm and closes the key.
        if (animRobot && animRobot->currentFrame() >= 2 && !keyDragged()) {
            if (display::TimelineMovie* arm = robotArm()) arm->play();
            mGlobal.disableSensor("Klic");
        }
    } else if (label == "LED1") {
        // bMince follows the LED between "LED1" and "LED0", and the "Robot" label stops the robot
        // only while it is set.
        bMince = true;
        if (animLED) animLED->gotoAndStop(2);
    } else if (label == "LED0") {
        bMince = false;
        if (animLED) animLED->gotoAndStop(1);
    } else if (label == "Robot") {
        if (bMince) {
            stopAnim();
            mGlobal.enableSensor("Klic");
        }
    } else if (label == "RobotZpet") {
        if (animRobot) animRobot->gotoAndStop(1);
    } else if (label == "MotorOpen") {
        stopAnim();
        std::vector<lang::String> names{"M1", "M2"};
        mGlobal.enableSensors(names);
    } else if (label == "MotorReset") {
        // After an M1 or M2 tap animMotorBeh is null, so this does nothing from then on.
        if (animMotorBeh && movie) animMotorBeh->gotoAndPlay(movie->currentFrame());
    } else if (label == "VzalBaterku") {
        table().baterka = true;
    } else if (label == "SroubPada") {
        // Counts fallen screws down; only at exactly zero does the cover drop and hide.
        --numSroubu;
        if (numSroubu == 0) {
            if (animKrytPad) animKrytPad->gotoAndPlay(2);
            if (sprKryt) sprKryt->setVisible(false);
        }
    } else if (label == "Remenice1") {
        if (display::TimelineMovie* belt = firstChildMovie(animPas.get())) belt->stop();
        if (animUfon) animUfon->gotoAndStop(2);
        // The machine sound is faded with 0.3 and forgotten, so a later "StrojE2" or "StrojE3"
        // starts a fresh channel.
        if (sndStroj) {
            core::Global::stopChannel(sndStroj, 0.3);
            sndStroj = nullptr;
        }
    } else if (label == "StrojE2") {
        // The channel is kept so "Remenice1" can stop it.
        sndStroj = core::Global::playSound("Strojovna/StrojE2", 1.0);
    } else if (label == "StrojE3") {
        sndStroj = core::Global::playSound("Strojovna/StrojE3", 1.0);
    } else if (label == "OlejLoop") {
        if (animUfon) animUfon->nextFrame();
    } else if (label == "OpravLoop") {
        // With probability one half the ufon steps back a frame.
        if (lang::random() < 0.5 && animUfon) animUfon->prevFrame();
    } else if (label == "OdchodLednicka") {
        mGlobal.zatmeni(true, 0.4, "Kompotarna", "Strojovna", true);
    } else if (label == "OdchodKanal") {
        mGlobal.zatmeni(true, 0.4, "Kanalizace", "Strojovna", true);
        // The repair counts as started whenever the scene is left through the sewer or toward the
        // pears.
        table().ufonOpravuje = true;
    } else if (label == "OdchodBudoar") {
        mGlobal.zatmeni(true, 0.4, "Budoar", "Strojovna", true);
    } else if (label == "OdchodKompot") {
        // No scene is given, only the position, which comes back through "onZatmeni" to cut.
        mGlobal.zatmeni(true, 0.4, nullptr, "KHruskam", true);
        table().ufonOpravuje = true;
    } else if (label == "TestHruska") {
        // Only "Paka2" leaves bHruskyPadaji true; otherwise the falling pears stop at this label.
        if (!bHruskyPadaji && animPadaji) animPadaji->stop();
    } else if (label == "NovaHruska") {
        novaHruska();
    } else if (label == "SkretHrusky") {
        stopAnim();
        std::vector<lang::String> names{"Paka1", "NadobaL", "NadobaR", "P3"};
        mGlobal.enableSensors(names);
    } else if (label == "Paka1") {
        if (animPadaji) animPadaji->play();
        // The lever opens again and its movie waits here.
        mGlobal.enableSensor("Paka1");
        stopAnim();
    } else if (label == "Paka2") {
        mGlobal.enableSensor("Paka2");
        stopAnim();
    } else if (label == "HruskaVKosi") {
        pearInBasket(anim);
    } else if (label == "SkretDoNadoby") {
        mGlobal.zatmeni(true, 0.4, nullptr, "DoSkla", true);
    } else if (label == "onZatmeni") {
        // Every fade end lands here; cut ignores positions it does not know.
        cut(mGlobal.lastScenePosition);
    }
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Strojovna::onTouchSensor(engine::events::TouchEvent* e) {
    sortTouches(e);
    // Copies: the handlers below may start a drag or change the lists' owners.
    const auto began = sTouchesBegan;
    const auto ended = sTouchesEnded;
    const auto moved = sTouchesMoved;

    // Began touches are walked from the last index down, like the other lists.
    for (std::size_t i = began.size(); i-- > 0;) onBegan(began[i].get(), e);

    for (std::size_t i = ended.size(); i-- > 0;) {
        engine::events::Touch* touch = ended[i].get();
        display::ISensor* sensor = touchSensor(touch);
        // Disabled sensors are skipped entirely, drops included.
        if (!sensor || !sensor->enabled()) continue;
        const lang::String name = sensor->sensorName();
        if (!bWasMoving) {
            if (isOneOf(name, {"Mince", "MinceVen"})) {
                if (animMince) animMince->play();
                sensor->setEnabled(false);
            } else if (isOneOf(name, {"Paka1", "Paka2"})) {
                if (animPosuvnik) animPosuvnik->play();
                if (animDekl) animDekl->play();
                sensor->setEnabled(false);
                // Example: a Paka1 tap sets this false, so the next "TestHruska" stops the falling
                // pears; Paka2 keeps them falling.
                bHruskyPadaji = name == "Paka2";
            } else {
                onTap(name);
            }
        }
        // A drop only ends the touch that carries the item, and only on the key's sensor or a pear
        // container's.
        if (draggingObject && carriesItem(touch)) {
            if (name == "Klic") dropKey(touch);
            else if (isOneOf(name, {"NadobaR", "NadobaL"})) dropPear(touch);
        }
    }

    // While dragging, a move over a container or the key follows the finger; over any other sensor
    // it only updates mPoint.
    if (draggingObject) {
        for (std::size_t i = moved.size(); i-- > 0;) {
            engine::events::Touch* touch = moved[i].get();
            display::ISensor* sensor = touchSensor(touch);
            if (!sensor) continue;
            if (isOneOf(sensor->sensorName(), {"NadobaR", "NadobaL", "Klic"})) followTouch(touch);
            else touch->getLocation(this, mPoint);
        }
    }
}

void Strojovna::onBegan(engine::events::Touch* touch, engine::events::TouchEvent* e) {
    display::ISensor* sensor = touchSensor(touch);
    // Nothing new starts while something is dragged. recordPress runs for every began touch, even
    // one without a sensor.
    if (sensor && !draggingObject) {
        const lang::String& name = sensor->sensorName();
        if (name == "Tlac1") {
            if (animTlac1) animTlac1->play();
        } else if (name == "Tlac2") {
            if (animTlac2) animTlac2->play();
        } else if (name == "Klic") {
            liftKey(touch);
        } else if (name == "NadobaR") {
            takePear(touch, true);
        } else if (name == "NadobaL") {
            takePear(touch, false);
        }
    }
    recordPress(e, touch);
}

void Strojovna::onTap(const lang::String& name) {
    if (name == "Tlac1") {
        // Tlac1 asks the robot for frame 2 and Tlac2 for frame 3.
        onButtonReleased(animTlac1.get(), 2);
    } else if (name == "Tlac2") {
        onButtonReleased(animTlac2.get(), 3);
    } else if (isOneOf(name, {"Sroub1", "Sroub2", "Sroub3", "Sroub4"})) {
        mGlobal.rekniNevim(2);
    } else if (isOneOf(name, {"M1", "M2"})) {
        if (animMotor) animMotor->play();
        std::vector<lang::String> names{"M1", "M2"};
        mGlobal.disableSensors(names);
        // Dropping animMotorBeh turns "MotorReset" into a no-op.
        animMotorBeh = nullptr;
    } else if (name == "P0") {
        mGlobal.disableAllSensors(true);
        if (animSkret) animSkret->gotoAndStop(4);
    } else if (name == "Baterka") {
        mGlobal.disableAllSensors(true);
        if (animSkret) animSkret->gotoAndStop(3);
    } else if (name == "Zebrik") {
        mGlobal.disableAllSensors(true);
        if (animSkret) animSkret->gotoAndStop(5);
        // The same focus the return from the pear room uses.
        focusTo(0, kReturnAtY, kReturnZoom, true, false, false);
    } else if (isOneOf(name, {"Ufon", "P1", "P3"})) {
        mGlobal.rekniNe();
    }
}

void Strojovna::onButtonReleased(display::TimelineMovie* button, std::int32_t robotFrame) {
    // The buttons and the robot only exist on the arrival from the sewer.
    if (!button || !animRobot || !animLED) return;
    button->gotoAndStop(1);
    // Example with Tlac2: LED on frame 2 and robot on frame 1, so the LED goes out and the robot
    // goes to frame 3. A second Tlac2 with the robot on frame 3 and no key dragged plays the arm
    // and closes the key. Any other state gets rekniNevim.
    if (animLED->currentFrame() == 2 && animRobot->currentFrame() == 1) {
        animLED->gotoAndStop(1);
        animRobot->gotoAndStop(robotFrame);
    } else if (animRobot->currentFrame() == robotFrame && !keyDragged()) {
        if (display::TimelineMovie* arm = robotArm()) arm->play();
        mGlobal.disableSensor("Klic");
    } else {
        mGlobal.rekniNevim(2);
    }
}

// liftKey names the drag container "Klic", which is how a dragged key is recognised.
bool Strojovna::keyDragged() const { return draggingObject && draggingObject->name() == "Klic"; }

display::TimelineMovie* Strojovna::robotArm() const { return firstChildMovie(animRobot.get()); }

// ---- the key ----

void Strojovna::liftKey(engine::events::Touch* touch) {
    // Only the robot's frames 2 and 3 hold a key ("Klic1", "Klic2"); the key shown must be the
    // one on the robot now.
    if (!objKlic || !objKlic->parent() || !animRobot) return;
    const std::int32_t frame = animRobot->currentFrame();
    if (frame != 2 && frame != 3) return;
    // The robot's key is hidden while its copy is dragged; dropKey makes it visible again.
    objKlic->setAlpha(0);
    touch->getLocation(this, mPoint);
    // Frame 2 drags "Klic1" and frame 3 drags "Klic2".
    DisplayObjectContainer* container = onDragItem("Klic" + std::to_string(frame - 1), 1.2, -50);
    container->setName("Klic");
    // Key one opens the targets of screws 1 to 3 that are still enabled; key two opens only screw
    // 4's.
    if (frame == 2) {
        for (const char* screw : {"Sroub1", "Sroub2", "Sroub3"}) {
            display::ISensor* sensor = mGlobal.getSensor(screw);
            if (sensor && sensor->enabled()) mGlobal.enableSensor(std::string(screw) + "B");
        }
    } else {
        display::ISensor* sensor = mGlobal.getSensor("Sroub4");
        if (sensor && sensor->enabled()) mGlobal.enableSensor("Sroub4B");
    }
}

void Strojovna::dropKey(engine::events::Touch* touch) {
    if (objKlic) objKlic->setAlpha(1);
    mPoint = host::geom::Point(touch->globalX(), touch->globalY());
    // The target is hit-tested at the finger's global point, not at the lifted key's tip.
    display::ISensor* target = mGlobal.hitTestSensor(mPoint);
    const lang::String name = target ? target->sensorName() : lang::String();
    const bool keyOne = animRobot && animRobot->currentFrame() == 2;
    if (keyOne && isOneOf(name, {"Sroub1B", "Sroub2B", "Sroub3B"})) {
        // Example: "Sroub2B" gives the base "Sroub2"; the movie "Sroub2M" plays, and both the
        // target and the screw's own sensor close.
        const std::string base = name.str().substr(0, 6);
        if (auto screw = movieNamed(sprSceneStrojovna.get(), (base + "M").c_str())) screw->play();
        mGlobal.disableSensor(name);
        mGlobal.disableSensor(base);
    } else if (!keyOne && name == "Sroub4B") {
        if (auto screw = movieNamed(sprSceneStrojovna.get(), "Sroub4M")) screw->play();
        std::vector<lang::String> names{"Sroub4B", "Sroub4"};
        mGlobal.disableSensors(names);
    } else if (target && name != "Klic") {
        mGlobal.rekniNevim(1);
    }
    // Whatever happened, all four targets close and the drag ends.
    std::vector<lang::String> targets = keyTargets();
    mGlobal.disableSensors(targets);
    removeDraggingObject();
}

// ---- the pears ----

void Strojovna::takePear(engine::events::Touch* touch, bool fromRight) {
    if (!sprSceneHruskarna) return;
    // The left container gives a pear without counting.
    if (!fromRight) {
        liftPear(touch);
        mPearFromRight = false;
        return;
    }
    // Example: with numHrusky at 8, picture "H8" is hidden and the count drops to 7. If the
    // picture is missing, the count stays but a pear is lifted anyway.
    if (numHrusky >= 1) {
        if (DisplayObject* pear = sprSceneHruskarna->getChildByName(pearName(numHrusky))) {
            --numHrusky;
            if (auto* juggler = mainJuggler()) juggler->removeTweens(pear);
            pear->setAlpha(0);
        }
        liftPear(touch);
        mPearFromRight = true;
        return;
    }
    // With no pears left on the right and the falling stopped, the gnome's "SkretHrusky" movie
    // plays and every sensor closes.
    if (animPadaji && !animPadaji->isPlaying() && !bHruskyPadaji) {
        if (auto gnome = movieNamed(sprSceneHruskarna.get(), "SkretHrusky")) gnome->play();
        mGlobal.disableAllSensors(true);
    } else {
        mGlobal.rekniNevim(2);
    }
}

void Strojovna::liftPear(engine::events::Touch* touch) {
    touch->getLocation(this, mPoint);
    onDragItem("Hruska", 1.2, -50);
    core::Global::playSound("Strojovna/HruskaVzani", 1.0);
}

void Strojovna::dropPear(engine::events::Touch* touch) {
    lang::Ref<DisplayObjectContainer> container = draggingObject;
    // Outside the pear room a drop only ends the drag.
    if (!container || !_layerScene || _layerScene != sprSceneHruskarna) {
        removeDraggingObject();
        return;
    }
    DisplayObject* pear = container->numChildren() > 0 ? container->getChildAt(0) : nullptr;
    // The point under the lifted pear, not under the finger.
    mPoint = host::geom::Point(touch->globalX(), touch->globalY() + (pear ? pear->y() : 0));
    // From here on the point is in the room's own coordinates.
    _layerScene->globalToLocal(mPoint, mPoint);
    const double lx = mPoint.x, ly = mPoint.y;
    engine::animation::Juggler* juggler = mainJuggler();
    if (pear) {
        if (juggler) juggler->removeTweens(pear);
        pear->setScale(1);
        pear->setY(0);
    }
    // Below the table the pear is discarded; one taken from the right gives its picture back
    // through novaHruska.
    if (ly > kTableY) {
        removeDraggingObject();
        core::Global::playSound("Strojovna/HruskaPolozeni", 1.0);
        if (mPearFromRight) novaHruska();
        return;
    }
    const bool right = lx > kRightFrom;
    // Example: lx 1200 is on the right and tweens to 1110; lx 700 is on the left and stays 700; lx
    // 500 tweens to 650.
    const double tx = right ? std::clamp(lx, 1011.0, 1110.0) : std::clamp(lx, 650.0, 780.0);
    if (right) container->setName("NadobaR");

    // Below the room's sensors; a room with fewer children takes it on top of its art.
    _layerScene->addChildAt(container, std::min(kLandedDepth, _layerScene->numChildren()));
    if (auto* movie = dynamic_cast<display::TimelineMovie*>(pear)) movie->play();
    container->setX(lx);
    container->setY(ly);
    // The entry's pending flag comes from right, so only pears landing on the right are owed a
    // count.
    mLanded.push_back({container, right});
    if (juggler) {
        std::vector<engine::animation::TweenProperty> to{
            {"x", tx}, {"y", kTableY}, {"rotation", 4 - 4 * lang::random()}, {"transition", "easeIn"}};
        DisplayObjectContainer* landing = container.get();
        if (right) {
            // The count is paid once: whichever of this tween end and pearInBasket comes first
            // clears countPending.
            to.emplace_back("onComplete", lang::Function([this, landing] {
                for (Landed& landed : mLanded) {
                    if (landed.container.get() == landing && landed.countPending) {
                        landed.countPending = false;
                        novaHruska();
                    }
                }
            }));
        }
        juggler->tween(container, 0.4, to);
    }
    // The landing sound comes 350 after the drop.
    setTimeout([] { core::Global::playSound("Strojovna/HruskaPolozeni", 1.0); }, 350);

    // The container now belongs to the room: the drag is over without disposing it.
    draggingObject = nullptr;
    bindDrag(nullptr);
    setZoomEnabled(true);
}

// anim is the pear movie that reached "HruskaVKosi"; its parent is normally the landed container.
void Strojovna::pearInBasket(DisplayObjectContainer* anim) {
    if (!anim) return;
    // The ref keeps the pear alive across the removal below.
    lang::Ref<DisplayObjectContainer> pear(anim);
    DisplayObjectContainer* container = pear->parent();
    auto it = std::find_if(mLanded.begin(), mLanded.end(), [&](const Landed& landed) {
        return landed.container.get() == container || landed.container.get() == pear.get();
    });
    if (it != mLanded.end() && it->countPending) {
        // Landed on the right before its landing tween ended: it counts now, and only now.
        it->countPending = false;
        novaHruska();
    }
    // The pear is removed and disposed. Then the entry is erased, its tweens removed, and its
    // container disposed unless the container is the pear itself.
    pear->removeFromParent(true);
    if (it != mLanded.end()) {
        lang::Ref<DisplayObjectContainer> emptied = it->container;
        mLanded.erase(it);
        if (auto* juggler = mainJuggler()) juggler->removeTweens(emptied.get());
        if (emptied != pear) emptied->removeFromParent(true);
    }
}

void Strojovna::novaHruska() {
    // The count is capped at 8: 7 becomes 8 and 8 stays 8. The picture for the resulting count
    // then fades in.
    if (numHrusky <= 7) ++numHrusky;
    if (!sprSceneHruskarna) return;
    DisplayObject* pear = sprSceneHruskarna->getChildByName(pearName(numHrusky));
    if (!pear) return;
    engine::animation::Juggler* juggler = mainJuggler();
    // Without a juggler the picture is shown at once.
    if (!juggler) {
        pear->setAlpha(1);
        return;
    }
    juggler->removeTweens(pear);
    juggler->tween(lang::Ref<lang::Object>(pear), 0.15, {{"alpha", 1.0}, {"transition", "easeIn"}});
}

// Ends a drag that finished away from the sensors: a key goes to dropKey, a pear in the pear room
// to dropPear, and anything else is simply removed.
void Strojovna::onDragTouchEnded(engine::events::Touch* touch) {
    if (keyDragged()) {
        dropKey(touch);
    } else if (draggingObject && sprSceneHruskarna && _layerScene == sprSceneHruskarna) {
        dropPear(touch);
    } else {
        removeDraggingObject();
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------

void Strojovna::dispose() {
    // Landing tweens are removed first, so none of them runs on a disposed container.
    if (auto* juggler = mainJuggler()) {
        for (Landed& landed : mLanded) juggler->removeTweens(landed.container.get());
    }
    mLanded.clear();
    if (_layerScene) _layerScene->removeAndDispose();
    for (auto* room : {&sprSceneHruskarna, &sprSceneStrojovna}) {
        // A room still attached, such as the hidden machine room, is removed and disposed here;
        // both refs are cleared either way.
        if (*room && (*room)->parent()) (*room)->removeAndDispose();
        *room = nullptr;
    }
    _layerScene = nullptr;
    // The machine sound plays out.
    sndStroj = nullptr;
    for (auto* field : {&animSkret, &animSkretDole, &animUfon, &animPas, &animMotor, &animMotorBeh, &animMince,
                        &animTlac1, &animTlac2, &animLED, &animRobot, &animKrytPad, &animPosuvnik, &animDekl,
                        &animPadaji}) {
        *field = nullptr;
    }
    sprKryt = nullptr;
    objKlic = nullptr;
    // AnimSkretLayer is cleared before the base scene is disposed.
    AnimSkretLayer = nullptr;
    Scene::dispose();
}

}  // namespace scenes
