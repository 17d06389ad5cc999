/*
 * Defines the three shared puzzle tables and the resets that act on them, all of which change the
 * tables in place rather than replacing them. resetTablesOnArrival picks which tables to clear
 * from the scene and the arrival; resetForTests also returns every static field to its declared
 * start value.
 */
#include "States.h"

namespace game {

// Made during static initialisation; the Ref is const, so resets change these objects and never
// swap them.
const lang::Ref<states::StatesMajak> States::Majak = lang::make<states::StatesMajak>();
const lang::Ref<states::StatesTuleni> States::Tuleni = lang::make<states::StatesTuleni>();
const lang::Ref<states::StatesKompotarna> States::Kompotarna = lang::make<states::StatesKompotarna>();

void States::reset() {
    Majak->reset();
    Tuleni->reset();
    Kompotarna->reset();
}

void States::resetTablesOnArrival(const std::string& scene, const lang::String& arrival) {
    if (scene == "Majak") {
        if (arrival != "Tuleni" && arrival != "TuleniBalon") {
            Majak->reset();
            Tuleni->reset();
        }
    } else if (scene == "Tuleni") {
        if (arrival != "Majak") {
            Tuleni->reset();
            Majak->reset();
            Tuleni->balonek = 3;
            Majak->balonek = 3;
        }
    } else if (scene == "Kompotarna") {
        if (arrival != "Strojovna" && arrival != "Kanal") Kompotarna->reset();
    }
}

void States::resetForTests() {
    // reset is an instance method, so a temporary States is made just to call it.
    States().reset();
    levelName = nullptr;
    skretFromId = 1;
    skretToId = 1;
    musicName = nullptr;
    musicVolume = std::numeric_limits<double>::quiet_NaN();
    musicStart = std::numeric_limits<double>::quiet_NaN();
    gameTime = 0.0;
    gameTimeSinceLoad = 0.0;
    maxLevel = -1;
    resumeLevel = 0;
    lastSceneZoom = 0.0;
    items.clear();
    achievements.clear();
    vesmirState = 0;
    masterVolume = 1.0;
    musicEndPositions.clear();
    silenceEnding.clear();
}

}  // namespace game
