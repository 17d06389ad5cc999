#pragma once
// The progress record and the state of a run that outlives a scene: the save file's two numbers
// (highest slot reached, slot to resume), the music bookkeeping, the camera zoom handed from
// scene to scene, the master volume restored on reactivation, and the three puzzle tables that
// groups of scenes share. Plain static fields, read and written directly by their users; only
// maxLevel and resumeLevel outlive the process (through the save file).

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "lang/Object.h"
#include "lang/String.h"
#include "states/StatesKompotarna.h"
#include "states/StatesMajak.h"
#include "states/StatesTuleni.h"

namespace game {

class States {
public:
    States() = default;
    // Resets the three puzzle tables (lighthouse, seals, pantry group), in that order.
    void reset();

    // The three tables: one object each for the whole run, changed in place.
    static const lang::Ref<states::StatesMajak> Majak;
    static const lang::Ref<states::StatesTuleni> Tuleni;
    static const lang::Ref<states::StatesKompotarna> Kompotarna;

    // Written when a save slot is loaded.
    static inline lang::String levelName;
    static inline std::int32_t skretFromId = 1;
    static inline std::int32_t skretToId = 1;
    // Music to start with the next scene, with its volume and start position.
    static inline lang::String musicName;
    static inline double musicVolume = std::numeric_limits<double>::quiet_NaN();
    static inline double musicStart = std::numeric_limits<double>::quiet_NaN();
    static inline double gameTime = 0.0;
    static inline double gameTimeSinceLoad = 0.0;
    // Highest save slot reached (-1: none) and the slot to continue at (0: "Intro").
    static inline std::int32_t maxLevel = -1;
    static inline std::int32_t resumeLevel = 0;
    // Camera zoom handed from one scene to the next.
    static inline double lastSceneZoom = 0.0;
    static inline std::vector<std::string> items;
    static inline std::vector<std::string> achievements;
    static inline std::int32_t vesmirState = 0;
    // Volume of all sound, restored when the application is activated again.
    static inline double masterVolume = 1.0;
    // Position in ms where each music stopped, by music name.
    static inline std::map<std::string, double> musicEndPositions;
    // Time in ms at which each level's enforced silence ends, by level name.
    static inline std::map<std::string, double> silenceEnding;

    // The owning scene's reset of the shared tables as it starts, by where the gnome arrives
    // from, so that walking inside a group keeps the state and any other entry (a save slot
    // included) starts afresh:
    //   "Majak"      unless from "Tuleni" or "TuleniBalon": Majak and Tuleni reset;
    //   "Tuleni"     unless from "Majak": Tuleni and Majak reset, then balonek = 3 in both;
    //   "Kompotarna" unless from "Strojovna" or "Kanal": Kompotarna reset.
    // Every other scene leaves the tables alone.
    static void resetTablesOnArrival(const std::string& scene, const lang::String& arrival);

    // Every field back to its start value, the tables reset in place (tests).
    static void resetForTests();
};

}  // namespace game
