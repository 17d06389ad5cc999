/*
 * Plays the ending and steers it only through the movie's labels. onInit loads the "SceneKonec"
 * movie, puts the star field behind the scene with a slow drift, starts the outro sound and fades
 * in from black. Each fade label in onAnimLabel starts a fade to black that carries the name of
 * the next cut; at "onZatmeni" that name comes back as mGlobal.lastScenePosition and cut() steps
 * the scene. The credits run as tweens of the star field's static turn speed, reached through a
 * small object whose property table maps names onto the statics. dispose takes the running tween
 * off the juggler before it disposes the movie.
 */
#include "scenes/Konec.h"

#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "lang/Properties.h"

namespace scenes {

namespace {

// The star field's class as a tween target: its two statics, the turn per update and the speed.
class HvezdyStatics : public lang::Object {
public:
    // A tween can only animate a lang::Object with named properties, so these accessors read and
    // write the display::Hvezdy statics on its behalf.
    static double rotSpeed() { return display::Hvezdy::rotSpeed; }
    static void setRotSpeed(double v) { display::Hvezdy::rotSpeed = v; }
    static double speed() { return display::Hvezdy::speed; }
    static void setSpeed(double v) { display::Hvezdy::speed = v; }

    // The table has no parent and is built once, so "rotSpeed" in Tween::animate always resolves
    // to setRotSpeed on the class static.
    const lang::PropertyTable* propertyTable() const override {
        static const lang::PropertyTable table(nullptr, {
                                                            lang::staticProperty<&rotSpeed, &setRotSpeed>("rotSpeed"),
                                                            lang::staticProperty<&speed, &setSpeed>("speed"),
                                                        });
        return &table;
    }
};

// Every credits tween animates this one target, which is created on the first call and then kept.
lang::Ref<lang::Object> hvezdyClass() {
    static const lang::Ref<lang::Object> target = lang::make<HvezdyStatics>();
    return target;
}

// π/2 radians.
constexpr double kQuarterTurn = 1.5707963267949;

}  // namespace

Konec::Konec() : Scene("Konec") {}

void Konec::onInit() {
    Scene::onInit();
    core::Global::playSound("Konec/KelpmoorOutro2", 1.0);

    _layerScene = lang::Ref<display::TimelineMovie>(
        dynamic_cast<display::TimelineMovie*>(core::Assets::getTimelineObject("SceneKonec", false).get()));
    if (_layerScene->pivotX() != 850) _layerScene->setPivotX(850);
    if (_layerScene->pivotY() != 600) _layerScene->setPivotY(600);
    addChildAt(_layerScene, numChildren());

    addQuadSensor(_layerScene.get(), "BG", 0, 0, gameWidth, gameHeight, true, true);
    AnimSkretLayer = _layerScene.get();

    auto stars = core::Assets::getHvezdy();
    _layerHvezdy = stars;
    // Index 0 of the parent puts the star field behind the whole scene.
    parent()->addChildAt(stars, 0);
    if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(stars.get())) hvezdy->center(1200, 740);
    stars->setRotation(kQuarterTurn);
    stars->setScale(0.5);
    display::Hvezdy::rotSpeed = 0;
    // The same drift formula that Les::onInit uses.
    display::Hvezdy::speed = (display::Hvezdy::defaultSpeed() + 0.0000005) * -10;

    addBoky();
    // The side bars stay hidden until the "Prilet" cut shows them.
    _layerBoky->setVisible(false);
    mGlobal.zatmeni(false, 3.6);
    host::system::System::pauseForGCIfCollectionImminent(0);
    updateParalax(0);
}

void Konec::updateParalax(double passedTime) { placeLayers(_layerScene.get(), Placement::StarsAndBars, passedTime); }

void Konec::onTouchSensor(engine::events::TouchEvent*) {
    // The one sensor, the background, leads nowhere; the base class moves the camera.
}

// The previous tween leaves the juggler first, so two tweens never write rotSpeed at once; with no
// juggler the tween is made but never runs.
void Konec::credits(double time, double rotSpeed) {
    engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler();
    if (tweenHvezdy && juggler) juggler->remove(tweenHvezdy);
    // The tween runs from the current turn to the target. After a "Let2" cut that set 0.0001,
    // "Titulky" takes it to 0.001 over 20 s, and "TitulkyEnd" then takes it to 0.0003 over 16 s.
    tweenHvezdy = lang::make<engine::animation::Tween>(hvezdyClass(), time, "easeInOut");
    tweenHvezdy->animate("rotSpeed", rotSpeed);
    if (juggler) juggler->add(tweenHvezdy);
}

// The fourth argument of each fade names the cut that cut() performs once the screen is black.
void Konec::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    if (label == "Tma1") {
        mGlobal.zatmeni(true, 1.2, nullptr, "Let1");
    } else if (label == "Let1") {
        mGlobal.zatmeni(true, 1.2, nullptr, "Odlet");
    } else if (label == "Usina") {
        mGlobal.zatmeni(true, 2.4, nullptr, "Let2");
    } else if (label == "PristavaDoma") {
        mGlobal.zatmeni(true, 1.2, nullptr, "Prilet");
        // The achievement is reported when the fade starts, not when the next cut is reached.
        core::Global::addAchievement("Konec");
    } else if (label == "Titulky") {
        credits(20.0, 0.001);
        // Its end hands the same movie on with "TitulkyEnd"; the tween leaves the juggler with
        // the scene, so the call never reaches a disposed scene.
        lang::Ref<engine::display::DisplayObjectContainer> movie(anim);
        tweenHvezdy->setOnComplete([this, movie] { onAnimLabel(movie.get(), "TitulkyEnd"); });
    } else if (label == "TitulkyEnd") {
        credits(16.0, 0.0003);
        // If anim is not a TimelineMovie, the new tween still starts but nothing plays.
        if (auto* movie = dynamic_cast<display::TimelineMovie*>(anim)) movie->play();
    } else if (label == "Konec2") {
        // Its position "Konec" later reaches cut() without a match, so the last fade changes
        // nothing here.
        mGlobal.zatmeni(true, 3.8, "Logo", "Konec");
    } else if (label == "onZatmeni") {
        cut(mGlobal.lastScenePosition);
    }
    // "Konec" and every other label: nothing.
}

// "Let1" plays the movie's first child, while the other three cuts step the movie itself. Each cut
// fades back in over 0.9 s under its own name plus "B", which cut() then ignores.
void Konec::cut(const lang::String& position) {
    if (position == "Let1") {
        if (_layerScene->numChildren() > 0) {
            if (auto* first = dynamic_cast<display::TimelineMovie*>(_layerScene->getChildAt(0))) first->play();
        }
        mGlobal.zatmeni(false, 0.9, nullptr, "Let1B");
        display::Hvezdy::rotSpeed = 0.0001;
        display::Hvezdy::speed = 0;
    } else if (position == "Odlet") {
        _layerScene->nextFrame();
        mGlobal.zatmeni(false, 0.9, nullptr, "OdletB");
        if (_layerHvezdy) {
            if (auto* hvezdy = dynamic_cast<display::Hvezdy*>(_layerHvezdy.get())) hvezdy->center(1200, 740);
            // An earlier onInit left the scale at 0.5; this cut shows the field at full size,
            // recentred.
            _layerHvezdy->setScale(1.0);
            _layerHvezdy->setRotation(kQuarterTurn);
        }
        display::Hvezdy::rotSpeed = 0;
        // A far faster drift than the opening one, with no turn.
        display::Hvezdy::speed = (display::Hvezdy::defaultSpeed() + 0.00000025) * -250;
    } else if (position == "Let2") {
        _layerScene->nextFrame();
        mGlobal.zatmeni(false, 0.9, nullptr, "Let2B");
        display::Hvezdy::rotSpeed = 0.0001;
        display::Hvezdy::speed = 0;
        // "Let2" hides the side bars again and "Prilet" shows them.
        _layerBoky->setVisible(false);
    } else if (position == "Prilet") {
        _layerBoky->setVisible(true);
        _layerScene->nextFrame();
        mGlobal.zatmeni(false, 0.9, nullptr, "PriletB");
    }
    // The arrival ("Majak") and the fades back in (positions ending in "B"): nothing.
}

// The tween's completion handler calls onAnimLabel on this scene, so the tween is removed before
// anything is disposed.
void Konec::dispose() {
    if (tweenHvezdy) {
        if (engine::animation::Juggler* juggler = engine::core::Engine::currentJuggler()) juggler->remove(tweenHvezdy);
        tweenHvezdy = nullptr;
    }
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
