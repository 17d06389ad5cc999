#pragma once
// The whole game as a player walks it: one step per scene visit, each the main path of that scene
// for its arrival, in the order the game leads (logo, intro, the hub asteroid and its neighbours,
// the pantry group, the boudoir, the departure and flight, the plain, the forest and the burrow,
// the lighthouse and the seals, the ending and back to the logo).
//
// A step starts when its scene has started with the arrival named (the previous step, or boot(),
// brought it there) and ends when the next scene has started: it plays the path, checks the exit
// (the fade's next scene and arrival), the achievement and the tables the visit changes, and
// waits for the next scene. Steps can be chained from any point by booting at a step's scene with
// the tables that step expects; the whole-game test chains all of them from the logo.

#include <cstdint>
#include <string>
#include <vector>

#include "support/Playthrough.h"

namespace km2test {

// The shared tables of the walk, field by field, each at its new-game values by default: the
// pantry's (the pantry, the sewer and the machine room), the lighthouse's and the seals'.
struct PantryTable {
    bool poklop = false;
    std::int32_t rozdvojka = 0;
    bool baterka = false;
    bool vodaZavrena = false;
    bool poklop2 = false;
    bool ufonOpravuje = false;
};
struct LighthouseTable {
    std::int32_t balonek = 1;
    bool natankoval = false;
    bool napity = false;
    std::int32_t nasaty = 0;
    std::int32_t konev = 1;
};
struct SealsTable {
    std::int32_t balonek = 1;
    std::int32_t vidle = 1;
    std::int32_t fukNavic = 0;
};
// Whether game::States holds these tables; `when` names the moment in failures.
void expectPantryTable(const PantryTable& want, const char* when);
void expectCoastTables(const LighthouseTable& lighthouse, const SealsTable& seals, const char* when);
// All three tables as one line, to show that a scene outside their groups leaves them.
std::string sharedTables();

class GameWalk : public Playthrough {
protected:
    // Waits for the exit's fade to `scene` at `arrival` and for that scene to start; fails the
    // test (with the records) when either does not come.
    void expectExitTo(const std::string& scene, const std::string& arrival);
    // Whether the game service was told of the achievement `name` since the last clearRecords().
    bool achieved(const std::string& name) const;
    // Every achievement the game service was told of since the fixture began, in order, whatever
    // clearRecords() dropped since (a whole walk checks that every level reported its own).
    const std::vector<std::string>& achievementsSoFar() const { return achievements_; }
    void record(const std::string& line) override;
    // Carries the item that a finger lifts on `from` onto `to`: the finger is held until the 0.5 s
    // lift has risen and comes up where the scene's drop point lies on the centre of `to`. The
    // scenes test the point under the lifted picture: the finger raised by `raise` points times
    // the screen scale and moved `dx` points to the right (0 and 0 for a drop at the finger).
    void carry(const std::string& from, const std::string& to, double raise, double dx = 0);

    // Whether the save file holds the progress record of game::States (the highest slot reached
    // and the slot to resume), as a restart would read it; `when` names the moment in failures.
    void expectSaved(const std::string& when);
    // Whether the save file holds these numbers (where the run's progress differs from the save).
    void expectSavedAs(std::int32_t maxLevel, std::int32_t resumeLevel, const std::string& when);

    // The groups of steps, each from its first scene to the next group's: the opening (Logo at a
    // first start to Kompotarna ("Sopouch")), the pantry group (to Budoar ("Strojovna")), and the
    // way to the end (to Logo ("Konec")).
    void walkOpening();
    void walkPantryGroup();
    void walkToTheEnd();

    // ---- the opening (GameWalkOpening.cpp) ----
    // The logo played to its exit: the tap once it rests, and the fade to `next` ("Logo"): the
    // intro for a new game, the saved level after a restart.
    void walkLogoTo(const std::string& next);
    void walkLogo();               // first start -> Intro ("Logo")
    void walkIntro();              // -> Poklop ("Intro")
    void walkPoklopFirst();        // Poklop ("Intro") -> Snekoun ("Poklop")
    void walkSnekoun();            // -> Poklop ("Snekoun")
    void walkPoklopBack();         // Poklop ("Snekoun") -> Sopouch ("Poklop")
    void walkSopouch();            // -> Kompotarna ("Sopouch")

    // ---- the pantry group (GameWalkPantry.cpp), States.Kompotarna checked after every step ----
    void walkPantry1();            // Kompotarna ("Sopouch"): fridge, splitter, hook, hatch -> Kanalizace
    void walkPantry2();            // Kanalizace ("Lednicka"), Scene1 -> Kompotarna ("Kanal")
    void walkPantry3();            // Kompotarna ("Kanal"), walk stop P0 -> Strojovna
    void walkPantry4();            // Strojovna ("Kompotarna"): the battery -> Kompotarna ("Strojovna")
    void walkPantry5();            // Kompotarna ("Strojovna"): hatch -> Kanalizace
    void walkPantry6();            // Kanalizace ("Lednicka"), Scene2 -> Strojovna ("Kanalizace")
    void walkPantry7();            // Strojovna ("Kanalizace"): coin, robot, keys, screws, motor -> Kanalizace
    void walkPantry8();            // Kanalizace ("Strojovna"), Scene3 -> Kompotarna ("Kanal")
    void walkPantry9();            // Kompotarna ("Kanal"): hatch refused, walk stop P0 -> Strojovna
    void walkPantry10();           // Strojovna ("Kompotarna"): ladder, pear room, back -> Budoar
    // A tap on the reached save slot `slot` in the opened menu; returns when its level's scene has
    // started (fails the test when the slot is not reached or its scene does not come).
    void loadSaveSlot(int slot);

    // ---- the way to the end (GameWalkCoast.cpp) ----
    void walkBudoar();             // Budoar ("Strojovna") -> Poklop ("Budoar")
    void walkPoklopDeparture();    // Poklop ("Budoar"): departure and space flight -> Planina ("Poklop")
    void walkPlanina();            // -> Les ("Planina")
    void walkLesFirst();           // Les ("Planina") -> Nora ("Les")
    void walkNora();               // -> Les ("Nora")
    void walkLesBack();            // Les ("Nora") -> Majak ("Les")
    void walkMajakFirst();         // Majak ("Les") -> Tuleni ("Majak")
    void walkTuleni();             // -> Majak ("TuleniBalon")
    void walkMajakBack();          // Majak ("TuleniBalon") -> Konec ("Majak")
    void walkKonec();              // -> Logo ("Konec")

private:
    std::vector<std::string> achievements_;
};

}  // namespace km2test
