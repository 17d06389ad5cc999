/*
 * Kanalizace picks one of three layers in onInit, and every touch spot it registers goes on that
 * layer. The full shape registers all its spots and then disables them. Labels from the art
 * ("Skret1", "Skret2", "KohHubOn", "Kohout2On", "SpuntNahore") then enable them in groups as the
 * gnome reaches each machine. Taps only start movies or set shared flags in States::Kompotarna.
 * Later labels read those flags and the movies' current frames to decide what happens next, and
 * the "Odchod…" labels leave through a fade.
 */
#include "scenes/Kanalizace.h"

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "host/system/System.h"
#include "log.h"
#include "scenes/SceneChildren.h"

namespace scenes {

namespace {

// Does nothing when the container has no first movie.
void playFirstChild(engine::display::DisplayObjectContainer* parent) {
    if (display::TimelineMovie* movie = firstMovie(parent)) movie->play();
}

// Dereferenced without a check, so the shared state must exist before any scene uses it.
states::StatesKompotarna& table() { return *game::States::Kompotarna; }

constexpr double kZoom = 0.25490196078431365;
constexpr double kHatchY = -0.1676892535080457;
// kWalkY is used with both signs: "P2" pans by −kWalkY and pans back by +kWalkY.
constexpr double kWalkY = 1.1240790165452152;

}  // namespace

Kanalizace::Kanalizace() : Scene("Kanalizace") {}

void Kanalizace::onInit() {
    Scene::onInit();
    const lang::String& arrival = mGlobal.lastScenePosition;
    // This runs before the shape is chosen, so every arrival other than "Lednicka" and "Strojovna"
    // takes the full "Scene2".
    if (arrival != "Lednicka") table().baterka = true;
    core::Global::playAtmoLoop("Kanalizace/PodzemiVodouch", 1.0, 3.0);

    auto sprite = [](const char* name) {
        return lang::Ref<display::TimelineSprite>(
            dynamic_cast<display::TimelineSprite*>(core::Assets::getTimelineObject(name, false).get()));
    };
    if (arrival == "Strojovna") {
        focusTo(0, kHatchY, kZoom, false, false, false);
        _layerScene = sprite("Scene3");
        animSkret = childNamed<display::TimelineMovie>(_layerScene.get(), "Skret");
        // The repair movie plays at 40 frames per second.
        if (animSkret) animSkret->setFps(40);
        sprKrytA = childNamed<display::TimelineSprite>(_layerScene.get(), "KrytA");
        sprKrytB = childNamed<display::TimelineSprite>(_layerScene.get(), "KrytB");
        addQuadSensor(_layerScene.get(), "BG", 0, 0, gameWidth, gameHeight, true, true);
        addQuadSensor(_layerScene.get(), "SpuntNahore", 1249, 778, 73, 70, true, true);
    } else {
        focusTo(0, 1.9999891108283026, kZoom, false, false, false);
        if (table().baterka) {
            core::Global::addAchievement("Kanalizace");
            _layerScene = sprite("Scene2");
            auto* layer = _layerScene.get();
            addQuadSensor(layer, "BG", 0, 0, gameWidth, gameHeight, true, true);
            addQuadSensor(layer, "Splach", 411, 326, 62, 84, true, true);
            addQuadSensor(layer, "Koule", 279, 444, 62, 84, true, true);
            addQuadSensor(layer, "Kohout1", 231, 592, 73, 70, true, true);
            addQuadSensor(layer, "Kohout2", 268, 730, 87, 78, true, true);
            addQuadSensor(layer, "Poklop", 424, 708, 130, 94, true, true);
            addQuadSensor(layer, "KA", 1176, 415, 73, 70, true, true);
            addQuadSensor(layer, "KB", 1170, 478, 73, 63, true, true);
            addQuadSensor(layer, "KC", 1170, 541, 73, 70, true, true);
            addQuadSensor(layer, "Kolo", 1137, 610, 136, 129, true, true);
            addQuadSensor(layer, "SpuntDole", 1246, 1106, 73, 70, true, true);
            addQuadSensor(layer, "SpuntNahore", 1249, 778, 73, 70, true, true);
            addQuadSensor(layer, "P2", 1391, 448, 73, 291, true, true);
            // Everything just registered starts off. The "Skret1", "Skret2", "KohHubOn",
            // "Kohout2On" and "SpuntNahore" labels turn the groups back on.
            mGlobal.disableAllSensors(true);
            animSkret = childNamed<display::TimelineMovie>(layer, "Skret");
            animVodaA = childNamed<display::TimelineMovie>(layer, "VodaA");
            animVodaB = childNamed<display::TimelineMovie>(layer, "VodaB");
            animKA = childNamed<display::TimelineMovie>(layer, "KA");
            animKB = childNamed<display::TimelineMovie>(layer, "KB");
            animKC = childNamed<display::TimelineMovie>(layer, "KC");
            animKolo = childNamed<display::TimelineMovie>(layer, "Kolo");
            sprKrytA = childNamed<display::TimelineSprite>(layer, "KrytA");
            sprKrytB = childNamed<display::TimelineSprite>(layer, "KrytB");
            // Cover A starts transparent; "KrytA1" fades it in and "KrytA0" fades it out.
            if (sprKrytA) sprKrytA->setAlpha(0);
        } else {
            _layerScene = sprite("Scene1");
        }
    }

    addMainLayer(_layerScene.get(), true);

    // This is looked up in every shape and stays null where the layer has no flush.
    animSplach = childNamed<display::TimelineMovie>(_layerScene.get(), "Splach");
    AnimSkretLayer = _layerScene.get();
    addBoky();
    host::system::System::pauseForGCIfCollectionImminent(0);
    updateParalax(0);
}

void Kanalizace::updateParalax(double passedTime) {
    placeLayers(_layerScene.get(), Placement::BarsOnly, passedTime);
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Kanalizace::onTouchSensor(engine::events::TouchEvent* e) {
    display::ISensor* sensor = releasedOn(e, true);
    if (sensor) onTap(sensor->sensorName());
}

void Kanalizace::onTap(const lang::String& name) {
    if (name == "Splach") {
        if (!animSplach) return;
        animSplach->play();
        // Tank A drains only when the flush stands on frame 1. The flag is set only if tank A then
        // stands on frame 2, so a later flush can try again.
        if (animSplach->currentFrame() == 1 && !bVodaAVypustena && animVodaA) {
            playFirstChild(animVodaA.get());
            if (animVodaA->currentFrame() == 2) bVodaAVypustena = true;
        }
    } else if (name == "Kohout1") {
        if (auto tap = childNamed<display::TimelineMovie>(_layerScene.get(), "Kohout1")) tap->play();
        // The first tap closes the water for the whole shared state. Every later tap still plays
        // the tap but says no.
        if (table().vodaZavrena) {
            mGlobal.rekniNe();
        } else {
            table().vodaZavrena = true;
        }
    } else if (name == "Kohout2") {
        if (auto tap = childNamed<display::TimelineMovie>(_layerScene.get(), "Kohout2")) tap->play();
    } else if (name == "Poklop") {
        // poklop2 is set by the first "PoklopOn" label. Until then the gnome only shrugs.
        if (table().poklop2) {
            if (animSkret) animSkret->play();
            // All spots stay off while the gnome walks to the hatch.
            mGlobal.disableAllSensors(true);
            weekFocusTo(0, kHatchY, kZoom, 8);
        } else {
            mGlobal.rekniNevim(2);
        }
    } else if (name == "SpuntDole") {
        mGlobal.rekniNevim(1);
    } else if (name == "SpuntNahore") {
        tapUpperPlug();
    } else if (name == "Koule") {
        mGlobal.rekniNe();
    } else if (name == "KA") {
        playFirstChild(animKA.get());
    } else if (name == "KB") {
        playFirstChild(animKB.get());
    } else if (name == "KC") {
        playFirstChild(animKC.get());
    } else if (name == "Kolo") {
        if (animKolo) animKolo->play();
    } else if (name == "P2") {
        if (animSkret) animSkret->play();
        mGlobal.disableAllSensors(true);
        weekFocusTo(0, -kWalkY, kZoom, 5);
        // The camera pans down and, 6500 ms later, back by the same distance.
        setTimeout([this] { weekFocusTo(0, kWalkY, kZoom, 5); }, 6500);
    }
}

void Kanalizace::tapUpperPlug() {
    lang::Ref<display::TimelineMovie> plug;
    // A shape that has tank B but no plug inside it only makes the gnome shrug. Without tank B the
    // plug is searched on the main layer.
    if (animVodaB) {
        plug = childNamed<display::TimelineMovie>(animVodaB.get(), "SpuntZhup");
        if (!plug) {
            mGlobal.rekniNevim(2);
            return;
        }
    } else {
        plug = childNamed<display::TimelineMovie>(_layerScene.get(), "SpuntZhup");
    }
    if (!plug) return;
    // From frame 91 on, the plug rewinds to frame 40 with a sound and the faster speed-up. Before
    // that it only gets the slower speed-up.
    if (plug->currentFrame() >= 91) {
        core::Global::playSound("Kanalizace/Spunt", 1.0);
        plug->gotoAndPlay(40);
        plug->speedUp(50, 3, 25);
    } else {
        plug->speedUp(30, 3, 25);
    }
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

void Kanalizace::fadeCover(display::TimelineSprite* cover, double time, const char* transition, double alpha) {
    // A null cover does nothing. Without a current juggler the tween is built but never runs.
    if (!cover) return;
    auto tween = lang::make<engine::animation::Tween>(lang::Ref<lang::Object>(cover), time, transition);
    tween->fadeTo(alpha);
    if (auto* juggler = engine::core::Engine::currentJuggler()) juggler->add(tween);
}

void Kanalizace::onAnimLabel(engine::display::DisplayObjectContainer* anim, const lang::String& label) {
    game::log(label);
    auto* movie = dynamic_cast<display::TimelineMovie*>(anim);
    // Maps a valve's sensor or label name to its movie, or to null for any other name.
    auto valve = [&](const lang::String& name) -> display::TimelineMovie* {
        if (name == "KA") return animKA.get();
        if (name == "KB") return animKB.get();
        if (name == "KC") return animKC.get();
        return nullptr;
    };
    if (label == "Skret1") {
        if (animSkret) animSkret->stop();
        std::vector<lang::String> names{"Splach", "Koule"};
        enableSensors(names);
    } else if (label == "Skret2") {
        if (animSkret) animSkret->stop();
        std::vector<lang::String> names{"KA", "KB", "KC", "Kolo", "SpuntDole"};
        enableSensors(names);
    } else if (label == "KohHubOn") {
        mGlobal.enableSensor("Kohout1");
    } else if (label == "Kohout2On") {
        std::vector<lang::String> names{"Kohout2", "Poklop"};
        enableSensors(names);
    } else if (label == "Voda1") {
        if (table().vodaZavrena) {
            if (!animVodaA) return;
            // The innermost water movie's frame is saved, tank A jumps to frame 2, and the new
            // innermost movie resumes from that frame. A frame of 12 thus continues at 12 instead
            // of restarting. When there is no inner movie, it starts at 1.
            display::TimelineMovie* inner = firstMovie(firstMovie(animVodaA.get()));
            const std::int32_t frame = inner ? inner->currentFrame() : 1;
            animVodaA->gotoAndStop(2);
            if (display::TimelineMovie* innerNow = firstMovie(firstMovie(animVodaA.get())))
                innerNow->gotoAndPlay(frame);
        } else {
            // With the water still open, tap 1 goes dark once the water runs.
            mGlobal.disableSensor("Kohout1");
        }
    } else if (label == "PoklopOn") {
        // Only the first "PoklopOn" opens the hatch and switches its cursor to walking. Later ones
        // are ignored.
        if (!table().poklop2) {
            if (auto hatch = childNamed<display::TimelineMovie>(_layerScene.get(), "Poklop")) hatch->play();
            table().poklop2 = true;
            if (display::ISensor* sensor = mGlobal.getSensor("Poklop")) sensor->setSensorCursor("walk");
        }
    } else if (label == "VypustA") {
        // Tank A drains here only after "Voda2" armed bVoda2 and while tank A stands on frame 2.
        // The flag is cleared so it happens once.
        if (bVoda2 && animVodaA && animVodaA->currentFrame() == 2) {
            playFirstChild(animVodaA.get());
            bVoda2 = false;
        }
    } else if (label == "Voda2") {
        mGlobal.enableSensor("Splach");
        bVoda2 = true;
        if (movie) movie->stop();
    } else if (label == "KA" || label == "KB" || label == "KC") {
        // Each valve label steps its valve one frame.
        if (display::TimelineMovie* v = valve(label)) v->nextFrame();
    } else if (label == "KA1" || label == "KB1" || label == "KC1") {
        // The first two letters name the valve, so "KB1" sends "KB" back to frame 1.
        if (display::TimelineMovie* v = valve(lang::String(label.value().substr(0, 2)))) v->gotoAndStop(1);
    } else if (label == "KrytA1") {
        fadeCover(sprKrytA.get(), 2.7, "easeIn", 1.0);
    } else if (label == "KrytA0") {
        fadeCover(sprKrytA.get(), 3.7, "easeOut", 0.0);
    } else if (label == "KrytB0") {
        fadeCover(sprKrytB.get(), 3.7, "easeOut", 0.0);
    } else if (label == "KrytB1") {
        fadeCover(sprKrytB.get(), 2.7, "easeIn", 1.0);
        mGlobal.disableSensor("SpuntNahore");
    } else if (label == "TestKola") {
        if (!animKA || !animKB || !animKC || !animKolo) return;
        // Only KA on frame 5, KB on 6 and KC on 2 let the wheel run on. Any other setting resets
        // the wheel to frame 1 with a clank and a shrug. If any of the four is missing, nothing
        // happens.
        if (animKA->currentFrame() == 5 && animKB->currentFrame() == 6 && animKC->currentFrame() == 2) return;
        animKolo->gotoAndStop(1);
        core::Global::playSound("Kanalizace/Zachodpaka2Echo", 0.4);
        mGlobal.rekniNevim(2);
    } else if (label == "KoloEnd") {
        // Tank B drains once per visit; the flag is not stored in the shared state.
        if (!bVodaBVypustena && animVodaB) {
            animVodaB->play();
            bVodaBVypustena = true;
        }
    } else if (label == "SpuntNahore") {
        std::vector<lang::String> names{"P2", "SpuntNahore"};
        enableSensors(names);
    } else if (label == "OdchodLednicka") {
        mGlobal.zatmeni(true, 0.4, "Kompotarna", "Kanal", true);
    } else if (label == "OdchodStrojovna") {
        mGlobal.zatmeni(true, 0.4, "Strojovna", "Kanalizace", true);
    }
}

void Kanalizace::dispose() {
    // These were found under _layerScene and are only dropped here; the layer itself is disposed
    // below.
    for (auto* field : {&animSkret, &animSplach, &animVodaA, &animVodaB, &animKA, &animKB, &animKC, &animKolo}) {
        *field = nullptr;
    }
    sprKrytA = sprKrytB = nullptr;
    // The cover fields were cleared just above, so the covers are found again by name to stop
    // their fades before the layer goes.
    if (auto* juggler = engine::core::Engine::currentJuggler()) {
        // The covers' fades go with the layer they belong to.
        if (_layerScene) {
            for (const char* name : {"KrytA", "KrytB"}) {
                if (auto* cover = _layerScene->getChildByName(name)) juggler->removeTweens(cover);
            }
        }
    }
    if (_layerScene) _layerScene->removeAndDispose();
    _layerScene = nullptr;
    Scene::dispose();
}

}  // namespace scenes
