/*
 * Checks and drives a scripted walk through the game. Assertion helpers compare the shared state
 * tables and the save file with expected values. GameWalk methods tap, drag and advance frames
 * while waiting on the lines recorded by Playthrough. record also collects achievement names as
 * the lines arrive, and the walk groups run their steps in order, stopping at the first fatal
 * failure.
 */
#include "support/GameWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "States.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "gui/Menu.h"
#include "host/filesystem/File.h"

namespace km2test {

void expectPantryTable(const PantryTable& want, const char* when) {
    // SCOPED_TRACE tags any failure below with `when`, so a test that checks at several points can
    // tell which check failed.
    SCOPED_TRACE(when);
    const states::StatesKompotarna& t = *game::States::Kompotarna;
    EXPECT_EQ(t.poklop, want.poklop) << "Kompotarna.poklop";
    EXPECT_EQ(t.rozdvojka, want.rozdvojka) << "Kompotarna.rozdvojka";
    EXPECT_EQ(t.baterka, want.baterka) << "Kompotarna.baterka";
    EXPECT_EQ(t.vodaZavrena, want.vodaZavrena) << "Kompotarna.vodaZavrena";
    EXPECT_EQ(t.poklop2, want.poklop2) << "Kompotarna.poklop2";
    EXPECT_EQ(t.ufonOpravuje, want.ufonOpravuje) << "Kompotarna.ufonOpravuje";
}

void expectCoastTables(const LighthouseTable& lighthouse, const SealsTable& seals, const char* when) {
    SCOPED_TRACE(when);
    const states::StatesMajak& m = *game::States::Majak;
    EXPECT_EQ(m.balonek, lighthouse.balonek) << "Majak.balonek";
    EXPECT_EQ(m.natankoval, lighthouse.natankoval) << "Majak.natankoval";
    EXPECT_EQ(m.napity, lighthouse.napity) << "Majak.napity";
    EXPECT_EQ(m.nasaty, lighthouse.nasaty) << "Majak.nasaty";
    EXPECT_EQ(m.konev, lighthouse.konev) << "Majak.konev";
    const states::StatesTuleni& t = *game::States::Tuleni;
    EXPECT_EQ(t.balonek, seals.balonek) << "Tuleni.balonek";
    EXPECT_EQ(t.vidle, seals.vidle) << "Tuleni.vidle";
    EXPECT_EQ(t.fukNavic, seals.fukNavic) << "Tuleni.fukNavic";
}

// Formats the three tables' fields on one line, in the same order as the expect helpers check
// them.
std::string sharedTables() {
    const states::StatesMajak& m = *game::States::Majak;
    const states::StatesTuleni& t = *game::States::Tuleni;
    const states::StatesKompotarna& k = *game::States::Kompotarna;
    std::ostringstream out;
    out << "Majak{" << m.balonek << ' ' << m.natankoval << ' ' << m.napity << ' ' << m.nasaty << ' ' << m.konev
        << "} Tuleni{" << t.balonek << ' ' << t.vidle << ' ' << t.fukNavic << "} Kompotarna{" << k.poklop << ' '
        << k.rozdvojka << ' ' << k.baterka << ' ' << k.vodaZavrena << ' ' << k.poklop2 << ' ' << k.ufonOpravuje
        << '}';
    return out.str();
}

void GameWalk::expectExitTo(const std::string& scene, const std::string& arrival) {
    // For scene "A" and arrival "b" the target is "A", "b" with its quotes, searched for inside a
    // record that starts with zatmeni(true, .
    const std::string target = "\"" + scene + "\", \"" + arrival + "\"";
    auto exitHeard = [&] {
        for (const std::string& line : records()) {
            if (line.rfind("zatmeni(true, ", 0) == 0 && line.find(target) != std::string::npos) return true;
        }
        return false;
    };
    // Advances up to 1800 frames of 1/60 s, thirty seconds of game time, until the exit call is
    // heard.
    for (int frame = 0; frame < 60 * 30 && !exitHeard(); ++frame) advance(1.0 / 60.0);
    ASSERT_TRUE(exitHeard()) << "no exit to " << scene << " (" << arrival << ")\n" << dump();
    ASSERT_TRUE(untilScene(scene, 15)) << scene << " did not start\n" << dump();
}

void GameWalk::expectSaved(const std::string& when) {
    expectSavedAs(game::States::maxLevel, game::States::resumeLevel, when);
}

void GameWalk::expectSavedAs(std::int32_t maxLevel, std::int32_t resumeLevel, const std::string& when) {
    const auto path = host::filesystem::File::applicationStorageDirectory()->path() / core::Global::saveFileName;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no save file " << when << " (" << path << ")";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ASSERT stops here on a wrong size, so the 8-byte reads below never run past the data.
    ASSERT_EQ(bytes.size(), 8u) << "the save file " << when;
    // Two big-endian numbers: the highest slot reached, then the slot to resume.
    auto number = [&](std::size_t at) {
        std::uint32_t n = 0;
        // Reads big-endian: the bytes 00 00 01 02 give 0x102, which is 258.
        for (std::size_t i = at; i < at + 4; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
        return static_cast<std::int32_t>(n);
    };
    EXPECT_EQ(number(0), maxLevel) << "the saved highest slot " << when;
    EXPECT_EQ(number(4), resumeLevel) << "the saved slot to resume " << when;
}

void GameWalk::record(const std::string& line) {
    static const std::string prefix = "addAchievement(\"";
    // The name is what lies between the prefix and the closing quote and parenthesis:
    // addAchievement("X") is 19 characters, passes the greater-than-18 check and yields X.
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 2)
        achievements_.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 2));
    // The line still goes to Playthrough's own record, so heard also sees achievement calls.
    Playthrough::record(line);
}

bool GameWalk::achieved(const std::string& name) const { return heard("addAchievement(\"" + name + "\")"); }

void GameWalk::walkOpening() {
    // ASSERT_NO_FATAL_FAILURE ends this walk at the first step with a fatal failure, because an
    // ASSERT inside a step only returns from that step.
    ASSERT_NO_FATAL_FAILURE(walkLogo());
    ASSERT_NO_FATAL_FAILURE(walkIntro());
    ASSERT_NO_FATAL_FAILURE(walkPoklopFirst());
    ASSERT_NO_FATAL_FAILURE(walkSnekoun());
    ASSERT_NO_FATAL_FAILURE(walkPoklopBack());
    ASSERT_NO_FATAL_FAILURE(walkSopouch());
}

void GameWalk::walkPantryGroup() {
    ASSERT_NO_FATAL_FAILURE(walkPantry1());
    ASSERT_NO_FATAL_FAILURE(walkPantry2());
    ASSERT_NO_FATAL_FAILURE(walkPantry3());
    ASSERT_NO_FATAL_FAILURE(walkPantry4());
    ASSERT_NO_FATAL_FAILURE(walkPantry5());
    ASSERT_NO_FATAL_FAILURE(walkPantry6());
    ASSERT_NO_FATAL_FAILURE(walkPantry7());
    ASSERT_NO_FATAL_FAILURE(walkPantry8());
    ASSERT_NO_FATAL_FAILURE(walkPantry9());
    ASSERT_NO_FATAL_FAILURE(walkPantry10());
}

void GameWalk::walkToTheEnd() {
    ASSERT_NO_FATAL_FAILURE(walkBudoar());
    ASSERT_NO_FATAL_FAILURE(walkPoklopDeparture());
    ASSERT_NO_FATAL_FAILURE(walkPlanina());
    ASSERT_NO_FATAL_FAILURE(walkLesFirst());
    ASSERT_NO_FATAL_FAILURE(walkNora());
    ASSERT_NO_FATAL_FAILURE(walkLesBack());
    ASSERT_NO_FATAL_FAILURE(walkMajakFirst());
    ASSERT_NO_FATAL_FAILURE(walkTuleni());
    ASSERT_NO_FATAL_FAILURE(walkMajakBack());
    ASSERT_NO_FATAL_FAILURE(walkKonec());
}

void GameWalk::carry(const std::string& from, const std::string& to, double raise, double dx) {
    host::geom::Point at = centreOf(to);
    at.x -= dx;
    // The drop point is the centre of `to`, moved left by dx and along y by raise scaled by the
    // display density.
    at.y += raise * core::Global::scaleByDPI();
    // 40 frames of moving: the lift has risen before the finger comes up.
    dragTo(from, at, 40);
}

void GameWalk::loadSaveSlot(int slot) {
    gui::Menu* menu = core::Global::instance().guiMenu.get();
    ASSERT_TRUE(menu && menu->menuSlots) << "no menu";
    // The slot must exist as a child and carry the name Slot<n>; otherwise it has not been
    // reached.
    ASSERT_TRUE(slot >= 0 && slot < menu->menuSlots->numChildren()) << "no slot " << slot;
    engine::display::DisplayObject* button = menu->menuSlots->getChildAt(slot);
    ASSERT_EQ(button->name(), "Slot" + std::to_string(slot)) << "slot " << slot << " is not reached";
    ASSERT_TRUE(menu->open(false, true));
    engine::core::Engine* engine = engine::core::Engine::current();
    ASSERT_TRUE(engine);
    const host::geom::Rectangle r = button->getBounds(engine->stage());
    const host::geom::Point at(r.x + r.width / 2, r.y + r.height / 2);
    // Records are cleared before the tap, so the wait below hears only the load that this tap
    // starts.
    clearRecords();
    const std::int32_t finger = pressFingerAt(at);
    liftFinger(finger, at);
    ASSERT_EQ(core::Global::instance().lastScenePosition, "Load") << "the tap did not choose slot " << slot;
    // The slot index picks the level name from levelNames, and the wait then looks for it in a
    // loadScene call.
    const std::string level = core::Global::levelNames[static_cast<std::size_t>(slot)];
    const std::string load = "loadScene(\"" + level + "\")";
    // Waits at most 600 frames, ten seconds at 60 frames a second.
    for (int frame = 0; frame < 60 * 10 && !heard(load); ++frame) advance(1.0 / 60.0);
    ASSERT_TRUE(heard(load)) << dump();
    ASSERT_TRUE(untilScene(level)) << level << " did not start\n" << dump();
}

}  // namespace km2test
