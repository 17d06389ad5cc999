/*
 * Keeps the per-scene settings as one static table and registers a factory for each scene class
 * with the shell. rows builds the table on its first call as a function-local static, so the rows,
 * and every pointer find hands out, stay valid for the rest of the program. find scans those rows
 * by name. registerSceneClasses adds fifteen factories, the same fifteen names the table holds,
 * but only where the shell has none yet.
 */
#include "scenes/SceneTable.h"

#include "Kelpmoor2.h"
#include "scenes/Budoar.h"
#include "scenes/Intro.h"
#include "scenes/Kanalizace.h"
#include "scenes/Kompotarna.h"
#include "scenes/Konec.h"
#include "scenes/Les.h"
#include "scenes/Logo.h"
#include "scenes/Majak.h"
#include "scenes/Nora.h"
#include "scenes/Planina.h"
#include "scenes/Poklop.h"
#include "scenes/Snekoun.h"
#include "scenes/Sopouch.h"
#include "scenes/Strojovna.h"
#include "scenes/Tuleni.h"

namespace scenes {

namespace {
using P = Scene::Placement;
}  // namespace

// Each row gives, in order: name, slot, main timelines, ambience loops (name, volume and fade-in
// seconds), star field flag, star center x and y, side bars, side bars hidden, placement and
// fade-in. For example, the Snekoun row has slot 2, two timelines, one loop at volume 1.0 with a
// 3.0 s fade, a star field centered at 860, 540, and fade-in 0. Logo and Strojovna both have slot
// -1.
const std::vector<SceneInfo>& SceneTable::rows() {
    static const std::vector<SceneInfo> table = {
        {"Logo", -1, {"SceneLogo"}, {{"Logo/K2Intro", 1.0, 6.0}}, true, 860, 540, true, true, P::StarsAndBars, 1.6},
        {"Intro", 0, {"SceneAll"}, {}, true, 860, 540, true, true, P::StarsAndBars, 3.6},
        {"Poklop", 1, {"PoklopVse"}, {{"Poklop/PoklopPalmy", 1.0, 3.0}}, true, 860, 540, true, false,
         P::StarsAndBars, 3.6},
        {"Snekoun", 2, {"SceneSnekoun", "ScenePopredi"}, {{"Snekoun/PoklopSnekounTimpani", 1.0, 3.0}}, true, 860,
         540, true, false, P::StarsAndBars, 0},
        {"Sopouch", 3, {"SceneSopouch"}, {{"Sopouch/Sopouch", 1.0, 3.0}}, false, 0, 0, true, false, P::BarsOnly, 0},
        {"Kompotarna", 4, {"LednickaVse"}, {{"Kompotarna/MusicLednicka", 1.0, 3.0}}, false, 0, 0, true, false,
         P::BarsOnly, 0.6},
        {"Kanalizace", 5, {"Scene1", "Scene2", "Scene3"}, {{"Kanalizace/PodzemiVodouch", 1.0, 3.0}}, false, 0, 0,
         true, false, P::BarsOnly, 0},
        {"Strojovna", -1, {"SceneStrojovna", "SceneHruskarna"}, {{"Strojovna/MusicStroj", 1.0, 3.0}}, false, 0, 0,
         false, false, P::LayerOnly, 0},
        {"Budoar", 6, {"SceneBudoar"}, {{"Budoar/Budoar", 1.0, 3.0}}, false, 0, 0, false, false, P::LayerOnly, 0},
        {"Planina", 7, {"ScenePlanina"}, {{"Planina/MusicPadak", 1.0, 3.0}, {"Planina/AtmoPlanina", 1.0, 3.0}}, true,
         1200, 740, true, false, P::BarsThenStars, 0},
        {"Les", 8, {"LesVse"}, {{"Les/LesLoop", 1.0, 3.0}}, true, 1200, 740, true, false, P::BarsThenStars, 0.6},
        {"Nora", 9, {"NoraVse"}, {{"Nora/MusicJezevec", 1.0, 3.0}}, false, 0, 0, true, false, P::BarsOnly, 0.6},
        {"Majak", 10, {"MajakVse"}, {}, true, 1200, 740, true, false, P::StarsPlacedAndBars, 0.6},
        {"Tuleni", 11, {"TuleniVse"}, {{"Tuleni/Tulenimjuzik", 1.0, 3.0}}, true, 1200, 740, true, false,
         P::StarsPlacedAndBars, 0.6},
        {"Konec", 12, {"SceneKonec"}, {}, true, 1200, 740, true, true, P::StarsAndBars, 3.6},
    };
    return table;
}

// Scans the rows in order with an exact, case-sensitive comparison of the std::string against each
// row's C string. The first match wins, and an unknown name gives null.
const SceneInfo* SceneTable::find(const std::string& name) {
    for (const SceneInfo& row : rows()) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

void registerSceneClasses() {
    // Skips a name the shell already knows, so calling this twice, or after some other factory was
    // registered under the same name, keeps the existing factory.
    auto add = [](const char* name, game::Kelpmoor2::SceneFactory factory) {
        if (!game::Kelpmoor2::hasScene(name)) game::Kelpmoor2::registerScene(name, std::move(factory));
    };
    // Each factory builds a new scene on every call and returns it as a Ref to the base Scene.
    add("Logo", [] { return lang::Ref<Scene>(lang::make<Logo>()); });
    add("Intro", [] { return lang::Ref<Scene>(lang::make<Intro>()); });
    add("Poklop", [] { return lang::Ref<Scene>(lang::make<Poklop>()); });
    add("Snekoun", [] { return lang::Ref<Scene>(lang::make<Snekoun>()); });
    add("Sopouch", [] { return lang::Ref<Scene>(lang::make<Sopouch>()); });
    add("Kompotarna", [] { return lang::Ref<Scene>(lang::make<Kompotarna>()); });
    add("Kanalizace", [] { return lang::Ref<Scene>(lang::make<Kanalizace>()); });
    add("Strojovna", [] { return lang::Ref<Scene>(lang::make<Strojovna>()); });
    add("Budoar", [] { return lang::Ref<Scene>(lang::make<Budoar>()); });
    add("Planina", [] { return lang::Ref<Scene>(lang::make<Planina>()); });
    add("Les", [] { return lang::Ref<Scene>(lang::make<Les>()); });
    add("Nora", [] { return lang::Ref<Scene>(lang::make<Nora>()); });
    add("Majak", [] { return lang::Ref<Scene>(lang::make<Majak>()); });
    add("Tuleni", [] { return lang::Ref<Scene>(lang::make<Tuleni>()); });
    add("Konec", [] { return lang::Ref<Scene>(lang::make<Konec>()); });
}

}  // namespace scenes
