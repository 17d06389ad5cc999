// The synthetic level set as the game reads it: the files the build generated, loaded through the
// real loader level by level (with "Univerzal", which stays loaded), must hold every timeline,
// child, sound and picture the shell and the scenes look up, with the types they take them as.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <map>
#include <set>
#include <stdexcept>
#include <fstream>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "display/TimelineMemoryBlock.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/textures/SubTexture.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "levelgen/Generator.h"
#include "display/TimelineTestSupport.h"
#include "engine/animation/Juggler.h"
#include "engine/display/Sprite.h"
#include "support/Cells.h"
#include "support/AssetsTestSupport.h"
#include "support/Statics.h"

namespace {

using core::Assets;

// A timeline the scene fetches by name: the name must be in Assets::mIDsByNames, and its object
// must be of the given type.
struct Timeline {
    std::string name;
    char type;  // 'M' movie, 'S' sprite, 'C' any container
};
// A named child of a level timeline: the parent's object must be a container whose
// getChildByName(name) has the given type; minFrames applies only to 'M' and is raised to at least
// 2 by expectType.
struct Child {
    std::string parent, name;
    char type;
    int minFrames;
};
// Everything one level must provide: its timelines, its sounds by "Level/Name", and children below
// those timelines. Each entry runs as one EveryLevel test.
struct LevelExpectation {
    std::string level;
    std::vector<Timeline> timelines;
    std::vector<std::string> sounds;
    std::vector<Child> children;
};

// Lets GoogleTest show the parameter by its level name in test output.
void PrintTo(const LevelExpectation& e, std::ostream* out) { *out << e.level; }

// What each scene looks up in its level (the level reference tables).
const std::vector<LevelExpectation>& expectations() {
    // Built once, on the first call; an empty child list means only the timelines and sounds are
    // checked, as for Intro and Konec.
    static const std::vector<LevelExpectation> table = {
        {"Logo",
         {{"SceneLogo", 'M'}},
         {"Logo/K2Intro"},
         {{"SceneLogo", "Logo", 'M', 2}}},
        {"Intro",
         {{"SceneAll", 'M'}},
         {"Intro/KelpmoorIntro", "Intro/PesKnuci"},
         {}},
        {"Poklop",
         {{"PoklopVse", 'S'}, {"Vesmir", 'S'}, {"Msice", 'C'}},
         {"Poklop/PoklopPalmy", "Poklop/KelpmoorOutro", "Poklop/Msicazere"},
         {{"PoklopVse", "Skret", 'M', 5},
             {"PoklopVse", "Skret2", 'M', 2},
             {"PoklopVse", "Raketa", 'M', 4},
             {"PoklopVse", "Robot", 'M', 4},
             {"PoklopVse", "Poklop", 'M', 2},
             {"PoklopVse", "Slahoun", 'M', 2},
             {"PoklopVse", "Msice", 'M', 3},
             {"PoklopVse", "sipka", 'M', 2},
             {"PoklopVse", "SipkaMsice", 'M', 2},
             {"PoklopVse", "Ufo", 'M', 2},
             {"PoklopVse", "Vytah", 'M', 2},
             {"PoklopVse", "C0", 'M', 2},
             {"PoklopVse", "C1", 'M', 2},
             {"PoklopVse", "C2", 'M', 2},
             {"PoklopVse", "C3", 'M', 2},
             {"PoklopVse", "C4", 'M', 2},
             {"PoklopVse", "C5", 'M', 2},
             {"PoklopVse", "C6", 'M', 2},
             {"PoklopVse", "C7", 'M', 2},
             {"PoklopVse", "C8", 'M', 2},
             {"PoklopVse", "C9", 'M', 2},
             {"PoklopVse", "C10", 'M', 2},
             {"PoklopVse", "C11", 'M', 2},
             {"PoklopVse", "C12", 'M', 2},
             {"PoklopVse", "C13", 'M', 2}}},
        {"Snekoun",
         {{"SceneSnekoun", 'S'}, {"ScenePopredi", 'M'}, {"Bubliny1", 'M'}, {"Bubliny2", 'M'}},
         {"Snekoun/PoklopSnekounTimpani", "Snekoun/SkretHihi3"},
         {{"SceneSnekoun", "Skret", 'M', 2},
             {"SceneSnekoun", "Zarovka", 'M', 2},
             {"SceneSnekoun", "Komin1", 'M', 2},
             {"SceneSnekoun", "Komin2", 'M', 2},
             {"SceneSnekoun", "NosalMaly", 'M', 2},
             {"SceneSnekoun", "NosalVelky", 'M', 6},
             {"SceneSnekoun", "Kohoutek", 'M', 3},
             {"SceneSnekoun", "Snek", 'M', 4},
             {"SceneSnekoun", "Ohen", 'M', 2},
             {"SceneSnekoun", "Makovice", 'M', 3},
             {"SceneSnekoun", "Spunt1", 'M', 2},
             {"SceneSnekoun", "Spunt2", 'M', 2},
             {"SceneSnekoun", "Spunt3", 'M', 2},
             {"SceneSnekoun", "Mak1", 'M', 3},
             {"SceneSnekoun", "Mak2", 'M', 3},
             {"SceneSnekoun", "Pumpa", 'M', 2},
             {"SceneSnekoun", "Vytok", 'M', 3},
             {"SceneSnekoun", "Kladivo", 'C', 1},
             {"SceneSnekoun", "Kryt", 'C', 1},
             {"SceneSnekoun", "SpuntDira", 'M', 2}}},
        {"Sopouch",
         {{"SceneSopouch", 'S'}},
         {"Sopouch/Sopouch", "Sopouch/Pavucina", "Sopouch/Brouk2E36", "Sopouch/Brouk2E37", "Sopouch/Brouk2E38", "Sopouch/Ksicht"},
         {{"SceneSopouch", "Skret", 'M', 4},
             {"SceneSopouch", "Roury", 'M', 4},
             {"SceneSopouch", "Lenoch", 'M', 3},
             {"SceneSopouch", "Kamen", 'M', 5},
             {"SceneSopouch", "Brouk1", 'M', 3},
             {"SceneSopouch", "Brouk2", 'M', 2},
             {"SceneSopouch", "Brouk3a", 'M', 2},
             {"SceneSopouch", "Brouk3b", 'M', 2},
             {"SceneSopouch", "Blitka", 'M', 2},
             {"SceneSopouch", "Mucha", 'M', 6},
             {"SceneSopouch", "Pavucina", 'M', 2},
             {"SceneSopouch", "Pavouk", 'M', 2},
             {"SceneSopouch", "Hlava", 'M', 2}}},
        {"Kompotarna",
         {{"LednickaVse", 'S'}, {"RozdvojkaLezi", 'C'}, {"RozdvojkaPad", 'C'}, {"RozdvojkaItem", 'C'}, {"BordelPad", 'C'}},
         {"Kompotarna/MusicLednicka", "Kompotarna/SkretLek2", "Kompotarna/Mury", "Kompotarna/Bordel", "Kompotarna/BaterkaE90"},
         {{"LednickaVse", "Skret", 'M', 6},
             {"LednickaVse", "Hacek", 'M', 3},
             {"LednickaVse", "Lednicka", 'M', 3},
             {"LednickaVse", "Drat", 'M', 2},
             {"LednickaVse", "Pad", 'M', 2},
             {"LednickaVse", "Mys", 'M', 2},
             {"LednickaVse", "Mury", 'M', 2},
             {"LednickaVse", "Stiny", 'M', 2},
             {"LednickaVse", "Snura", 'M', 4},
             {"LednickaVse", "Spagat", 'S', 1},
             {"LednickaVse", "Dira", 'C', 1}}},
        {"Kanalizace",
         {{"Scene1", 'C'}, {"Scene2", 'C'}, {"Scene3", 'S'}},
         {"Kanalizace/PodzemiVodouch", "Kanalizace/Zachodpaka2Echo", "Kanalizace/Spunt"},
         {{"Scene2", "Skret", 'M', 2},
             {"Scene2", "Splach", 'M', 2},
             {"Scene2", "VodaA", 'M', 2},
             {"Scene2", "VodaB", 'M', 2},
             {"Scene2", "KA", 'M', 5},
             {"Scene2", "KB", 'M', 6},
             {"Scene2", "KC", 'M', 2},
             {"Scene2", "Kolo", 'M', 2},
             {"Scene2", "KrytA", 'S', 1},
             {"Scene2", "KrytB", 'S', 1},
             {"Scene2", "Kohout1", 'M', 2},
             {"Scene2", "Kohout2", 'M', 2},
             {"Scene2", "Poklop", 'M', 2}}},
        {"Strojovna",
         {{"SceneStrojovna", 'S'}, {"SceneHruskarna", 'S'}, {"Klic1", 'C'}, {"Klic2", 'C'}, {"Hruska", 'M'}},
         {"Strojovna/MusicStroj", "Strojovna/StrojE2", "Strojovna/StrojE3", "Strojovna/HruskaVzani", "Strojovna/HruskaPolozeni"},
         {{"SceneStrojovna", "Ufon", 'M', 5},
             {"SceneStrojovna", "Motor", 'M', 2},
             {"SceneStrojovna", "Pas", 'M', 3},
             {"SceneStrojovna", "KrytPad", 'M', 21},
             {"SceneStrojovna", "Kryt", 'S', 1},
             {"SceneStrojovna", "Skret", 'M', 5},
             {"SceneStrojovna", "SkretDole", 'M', 2},
             {"SceneStrojovna", "Mince", 'M', 2},
             {"SceneStrojovna", "Tlac1", 'M', 2},
             {"SceneStrojovna", "Tlac2", 'M', 2},
             {"SceneStrojovna", "LED", 'M', 2},
             {"SceneStrojovna", "Robot", 'M', 3},
             {"SceneStrojovna", "Sroub1M", 'M', 2},
             {"SceneStrojovna", "Sroub4M", 'M', 2}}},
        {"Budoar",
         {{"SceneBudoar", 'S'}, {"Burt", 'C'}, {"Klic", 'C'}},
         {"Budoar/Budoar", "Budoar/Trilobit", "Budoar/TycVzani", "Budoar/TycPolozeni", "Budoar/UfonSeDivi2E45"},
         {{"SceneBudoar", "Boss", 'M', 6},
             {"SceneBudoar", "TV", 'M', 3},
             {"SceneBudoar", "Vytah", 'M', 2},
             {"SceneBudoar", "VytahBtn", 'M', 2},
             {"SceneBudoar", "Kolo", 'M', 7},
             {"SceneBudoar", "Burt", 'M', 2}}},
        {"Planina",
         {{"ScenePlanina", 'S'}, {"Broucek", 'C'}},
         {"Planina/MusicPadak", "Planina/AtmoPlanina", "Planina/T0", "Planina/T1", "Planina/T2", "Planina/T3", "Planina/T4", "Planina/T5", "Planina/T6", "Planina/BroukVzani", "Planina/BroukVelkejKlik", "Planina/BroukPolozeni"},
         {{"ScenePlanina", "Motyl", 'M', 3},
             {"ScenePlanina", "Skret", 'M', 2},
             {"ScenePlanina", "Pes", 'M', 4},
             {"ScenePlanina", "Brouk", 'M', 20},
             {"ScenePlanina", "Broucek", 'M', 3},
             {"ScenePlanina", "Kvet", 'M', 2},
             {"ScenePlanina", "Slahoun", 'M', 2}}},
        {"Les",
         {{"LesVse", 'S'}},
         {"Les/LesLoop", "Les/RolnickaVzani", "Les/Rolnicka1bE10", "Les/DymkaSpadnuti1E5", "Les/Spadnuti4E8", "Les/PesDycha", "Les/SvetluskaOdlet"},
         {{"LesVse", "Straka", 'M', 143},
             {"LesVse", "Lampion", 'M', 2},
             {"LesVse", "Muzik", 'M', 7},
             {"LesVse", "TabakZem", 'M', 3},
             {"LesVse", "PesD", 'M', 7},
             {"LesVse", "PesNora", 'M', 3},
             {"LesVse", "Skret", 'M', 4},
             {"LesVse", "Rolnicka1", 'M', 2},
             {"LesVse", "Rolnicka2", 'M', 2},
             {"LesVse", "HnizdoFaja", 'M', 2},
             {"LesVse", "Brouci", 'M', 2},
             {"LesVse", "RolnickaVetev", 'M', 2},
             {"LesVse", "HnizdoRol", 'M', 2},
             {"LesVse", "Hnizdo", 'M', 2},
             {"LesVse", "Hubky1", 'C', 1},
             {"LesVse", "Hubky2", 'C', 1},
             {"LesVse", "Hubky3", 'C', 1},
             {"LesVse", "Hubky4", 'C', 1}}},
        {"Nora",
         {{"NoraVse", 'S'}, {"Kost", 'C'}},
         {"Nora/MusicJezevec"},
         {{"NoraVse", "Pes", 'M', 6},
             {"NoraVse", "Jezevec", 'M', 7},
             {"NoraVse", "Hubka", 'M', 2},
             {"NoraVse", "Tabak", 'M', 3},
             {"NoraVse", "Kost", 'S', 1}}},
        {"Majak",
         {{"MajakVse", 'S'}, {"Balonek", 'C'}},
         {"Majak/SkloVziti1", "Majak/FlaskaPolozeni1E25", "Majak/BalonNasazeni2", "Majak/BublaniE32", "Majak/BublaniE33"},
         {{"MajakVse", "Skret", 'M', 15},
             {"MajakVse", "Pes", 'M', 2},
             {"MajakVse", "Namornik", 'M', 8},
             {"MajakVse", "Zvonecek", 'M', 2},
             {"MajakVse", "Dmychadlo", 'M', 2},
             {"MajakVse", "Pumpa", 'M', 2},
             {"MajakVse", "Hadice", 'M', 3},
             {"MajakVse", "Balonek", 'M', 3},
             {"MajakVse", "Lod", 'M', 6},
             {"MajakVse", "SkrinDvere", 'M', 2},
             {"MajakVse", "Konvice", 'M', 4},
             {"MajakVse", "Majak", 'C', 1},
             {"MajakVse", "Skrin", 'C', 1}}},
        {"Tuleni",
         {{"TuleniVse", 'S'}, {"Balonek", 'C'}},
         {"Tuleni/Tulenimjuzik", "Tuleni/BalonSundani", "Tuleni/SkretJo1"},
         {{"TuleniVse", "Skret", 'M', 9},
             {"TuleniVse", "Skret2", 'M', 2},
             {"TuleniVse", "Tulen1", 'M', 2},
             {"TuleniVse", "Tulen2", 'M', 2},
             {"TuleniVse", "Tulen3", 'M', 3},
             {"TuleniVse", "Tulen4", 'M', 2},
             {"TuleniVse", "Tulen5Prilet", 'M', 2},
             {"TuleniVse", "Tulen5Odlet", 'M', 2},
             {"TuleniVse", "Pumpa", 'M', 2},
             {"TuleniVse", "Balonek", 'M', 6},
             {"TuleniVse", "Vidle", 'M', 2},
             {"TuleniVse", "Steblo", 'M', 2},
             {"TuleniVse", "Trubka", 'M', 6},
             {"TuleniVse", "OvladacL", 'M', 3},
             {"TuleniVse", "OvladacR", 'M', 3},
             {"TuleniVse", "Prd1", 'M', 3},
             {"TuleniVse", "Prd2", 'M', 3},
             {"TuleniVse", "Prd3", 'M', 3},
             {"TuleniVse", "Sipka", 'M', 2}}},
        {"Konec",
         {{"SceneKonec", 'M'}},
         {"Konec/KelpmoorOutro2"},
         {}},
    };
    return table;
}

// KM2_LEVELSET_DIR holds the root of the generated level set.
std::filesystem::path levelSetDir() { return KM2_LEVELSET_DIR; }

// The whole file as bytes. A file that cannot be opened reads as an empty vector, which then
// compares unequal to any built pack.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Any letter other than 'M' or 'S' reads as a container, matching expectType's last branch.
const char* typeName(char type) { return type == 'M' ? "a movie" : type == 'S' ? "a sprite" : "a container"; }

// Fails for a display object that is not of the type the scene takes it as.
void expectType(const engine::display::DisplayObject* object, char type, int minFrames, const std::string& what) {
    // An ASSERT inside a helper returns from the helper only; the calling test goes on with its
    // next entry.
    ASSERT_NE(object, nullptr) << what << " is missing";
    // Cast once here but used only in the 'M' branch.
    const auto* movie = dynamic_cast<const display::TimelineMovie*>(object);
    if (type == 'M') {
        ASSERT_NE(movie, nullptr) << what << " must be " << typeName(type);
        // Never fewer than two frames are accepted, whatever minFrames says; for Straka in LesVse
        // the bound is 143.
        EXPECT_GE(movie->totalFrames(), std::max(minFrames, 2)) << what;
    } else if (type == 'S') {
        EXPECT_NE(dynamic_cast<const display::TimelineSprite*>(object), nullptr) << what << " must be a sprite";
    } else {
        // 'C' asks only for a DisplayObjectContainer and checks no frames.
        EXPECT_NE(dynamic_cast<const engine::display::DisplayObjectContainer*>(object), nullptr)
            << what << " must be a container";
    }
}

// An image id without a picture shows as a plain quad: the tree must hold none.
int missingPictures(const engine::display::DisplayObject& object) {
    // A Quad counts as a missing picture unless it is also an Image; a counted Quad's children are
    // not visited.
    if (dynamic_cast<const engine::display::Quad*>(&object) &&
        !dynamic_cast<const engine::display::Image*>(&object))
        return 1;
    int n = 0;
    // Containers add up the counts of all their children, depth first.
    if (const auto* c = dynamic_cast<const engine::display::DisplayObjectContainer*>(&object))
        for (std::int32_t i = 0; i < c->numChildren(); ++i) n += missingPictures(*c->getChildAt(i));
    return n;
}

// Each test starts the engine, then copies the generated Data tree into dir.dataDir(), the
// fixture's data directory.
class LevelSetTest : public km2test::AssetsTest {
protected:
    LevelSetTest() {
        startEngine();
        // The build's output, copied into the test's own data directory.
        std::filesystem::copy(levelSetDir() / "Data", dir.dataDir(), std::filesystem::copy_options::recursive);
    }
    void loadLevel(const std::string& level) {
        // Four packs per level; for "Les": rgba/Les_A, rgba/Les_B, Les_A and Les_B, in that order.
        loadPacks({"rgba/" + level + "_A", "rgba/" + level + "_B", level + "_A", level + "_B"});
    }
};

class EveryLevel : public LevelSetTest, public testing::WithParamInterface<LevelExpectation> {};

TEST_P(EveryLevel, LoadsWithEverythingItsSceneLooksUp) {
    const LevelExpectation& e = GetParam();
    // Univerzal first, then the level, so the level loads on top of the shared one.
    loadLevel("Univerzal");
    loadLevel(e.level);
    // The message reads element 0 only when the assertion fails, that is when the list has an
    // entry.
    ASSERT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];
    // No log line containing "Invalid" may appear during the loads.
    EXPECT_FALSE(logged("Invalid"));

    for (const Timeline& t : e.timelines) {
        SCOPED_TRACE(t.name);
        // Checked with count first, so a missing name fails with a message instead of at()
        // throwing.
        ASSERT_NE(Assets::mIDsByNames.count(t.name), 0u) << "no timeline named " << t.name;
        const std::uint32_t id = Assets::mIDsByNames.at(t.name);
        // Level timelines must sit at or above kFirstReleasedTimelineObject, unlike the shell's
        // pictures in Univerzal, which stay below kFirstReleasedImage.
        EXPECT_GE(id, Assets::kFirstReleasedTimelineObject) << "a level timeline must use the released ids";
        const auto object = Assets::getTimelineObject(t.name);
        // Timelines get the general bound of 2 frames; the table keeps no per-timeline count.
        expectType(object.get(), t.type, 2, t.name);
        EXPECT_EQ(missingPictures(*object), 0) << t.name << " shows images that have no picture";
    }
    for (const Child& c : e.children) {
        SCOPED_TRACE(c.parent + "." + c.name);
        // lang::as gives null when the object is not a container, which the next assertion
        // catches.
        const auto parent = lang::as<engine::display::DisplayObjectContainer>(Assets::getTimelineObject(c.parent));
        ASSERT_NE(parent, nullptr);
        // A child that getChildByName cannot find arrives as null and fails inside expectType as
        // missing.
        expectType(parent->getChildByName(c.name), c.type, c.minFrames, c.parent + " child " + c.name);
    }
    for (const std::string& sound : e.sounds) {
        EXPECT_TRUE(Assets::existsSoundByName(sound)) << sound;
        const auto object = Assets::getSoundByName(sound);
        // Without a codec, decoding and length cannot be judged, so the rest of the test stops
        // here.
        ASSERT_NE(Assets::sSoundCodec, nullptr);
        EXPECT_TRUE(Assets::sSoundCodec->decoded(*object)) << sound << " does not decode";
        // Each sound must decode and report a length above 30.0 in the codec's units.
        EXPECT_GT(Assets::sSoundCodec->length(*object), 30.0) << sound;
    }
    // No trace line may contain "NO sound for" after all the lookups above.
    EXPECT_FALSE(traced("NO sound for"));

    // Leaving the level gives back what it loaded; the shared level stays usable.
    Assets::unloadLevel(e.level);
    EXPECT_TRUE(Assets::existsSoundByName("Univerzal/SkretLek01v0"));
    EXPECT_NE(Assets::getSubTexture("Univerzal/Gui/RohTL"), nullptr);
}

// Test names come from the level, as in
// LevelSet/EveryLevel.LoadsWithEverythingItsSceneLooksUp/Les.
INSTANTIATE_TEST_SUITE_P(LevelSet, EveryLevel, testing::ValuesIn(expectations()),
                         [](const testing::TestParamInfo<LevelExpectation>& info) { return info.param.level; });

// Every frame count that the level reference asks of a movie below the main layers' direct
// children (those are in expectations()): at-least counts of timelines, the action movies of state
// frames, flight and cut movies, named objects and their carriers, and the frame numbers that the
// code sets or tests on them (a movie must reach both sides of every range the code tests).
//
// A path starts with a timeline of the level. Then "/name" is the child of that name, "/chN" the
// child at index N, "/**name" the first descendant of that name, "/.." the parent. "@N" after a
// step stops that movie on frame N first (the seek places what that frame holds), and "~S" lets
// the main juggler run S seconds (some objects are placed a moment after their timeline starts).
struct FrameCount {
    std::string level;
    std::string path;
    int minFrames;
    // Why the count is needed; shown with the path in the failure trace.
    const char* why;
};

const std::vector<FrameCount>& statedFrameCounts() {
    // The test filters rows by level, so the rows of one level need not be adjacent;
    // levelsWithStatedFrameCounts makes one test per level, however many rows it has.
    static const std::vector<FrameCount> table = {
        {"Logo", "SceneLogo", 2, "a movie"},
        {"Intro", "SceneAll", 4, "four shots, stepped at each cut"},
        {"Intro", "SceneAll@2/ch0/raketa", 2, "waits until \"RaketaOdlet\""},
        {"Intro", "SceneAll@2/ch0/ufouni", 3, "stepped by \"UfonTrha\" and the kennel tap"},
        {"Intro", "SceneAll@2/ch0/skret", 2, "waits until \"SkretVen\""},
        {"Intro", "SceneAll@2/ch0/sipka", 2, "a loop"},
        {"Poklop", "Vesmir/ch0", 3, "the flight: one frame per cut"},
        {"Poklop", "PoklopVse/Raketa/ch0", 2, "\"URakety\": gotoAndPlay(2)"},
        {"Poklop", "PoklopVse/Raketa/Kokpit", 2, "a movie"},
        {"Sopouch", "SceneSopouch/Roury/ch0", 31, "\"RouryPlay\": gotoAndPlay(31)"},
        {"Sopouch", "SceneSopouch/Roury@3/ch0", 31, "\"RouryPlay\": gotoAndPlay(31)"},
        {"Sopouch", "SceneSopouch/Skret@4/ch0", 2, "\"ZKokonu\" steps it on"},
        {"Sopouch", "SceneSopouch/Mucha/ch0", 2, "\"NaKokon\" steps it on"},
        {"Sopouch", "SceneSopouch/Brouk2/ch0", 2, "the \"Klik2\" tap sets frame 2"},
        {"Sopouch", "SceneSopouch/Brouk3a/ch0", 2, "the \"Klik3\" tap sets frame 2"},
        {"Sopouch", "SceneSopouch~1/**Hromadka", 11, "the heap: frames 6 and 11 tested"},
        {"Sopouch", "SceneSopouch~1/**Klik1", 3, "its tap sets frame 2 or 3"},
        {"Sopouch", "SceneSopouch~1/**Klik1/..", 234, "the carrier: the limits 106 and 234"},
        {"Sopouch", "SceneSopouch~1/**Klik3", 2, "its tap sets frame 2"},
        {"Kanalizace", "Scene3/**SpuntZhup", 91, "the stopper: frame 91 or later tested"},
        {"Kanalizace", "Scene2/VodaB@2/**SpuntZhup", 91, "the stopper: frame 91 or later tested"},
        {"Strojovna", "SceneStrojovna/**MotorOprava", 2, "set to frame 2 while the alien repairs"},
        // One action movie per state of the boss, at least 132 frames long: with him on 3 the rod is
        // refused while his action is on frames 41 to 131, on 4 a television tap before frame 110.
        {"Budoar", "SceneBudoar/Boss@1/ch0", 132, "the boss's action"},
        {"Budoar", "SceneBudoar/Boss@2/ch0", 132, "the boss's action"},
        {"Budoar", "SceneBudoar/Boss@3/ch0", 132, "the boss's action: frames 41 to 131 tested"},
        {"Budoar", "SceneBudoar/Boss@4/ch0", 132, "the boss's action: frame 110 tested"},
        {"Budoar", "SceneBudoar/Boss@5/ch0", 132, "the boss's action"},
        {"Budoar", "SceneBudoar/Boss@6/ch0", 132, "the boss's action"},
        {"Budoar", "SceneBudoar~1/**Trilobit", 2, "resting and pressed"},
        {"Planina", "ScenePlanina/**SkretPadak", 2, "the parachute: gotoAndPlay(2) at the \"KlikSkret\" tap"},
        {"Les", "LesVse/Muzik@3/ch0", 2, "the smoking loop: \"KouriLoop\" gotoAndPlay(2)"},
        {"Majak", "MajakVse/Skret@6/ch0", 51, "\"KaZc\": gotoAndPlay(51)"},
        {"Majak", "MajakVse/Skret@8/ch0", 49, "\"Tocka1\": gotoAndPlay(49)"},
        {"Majak", "MajakVse/Skret@12/ch0", 2, "frame 2: the balloon lifted"},
        {"Majak", "MajakVse/Skret@13/ch0", 2, "the boat button: gotoAndPlay(2)"},
        {"Majak", "MajakVse/Namornik@2/ch0", 97, "\"Vylita\": gotoAndPlay(97)"},
        {"Majak", "MajakVse/Konvice@3/ch0", 31, "\"Uvareny\": its parent gotoAndPlay(2 + int(30 x random))"},
        {"Majak", "MajakVse/Lod/ch0", 2, "gotoAndPlay(2)"},
        {"Majak", "MajakVse/Lod/ch0/**LodObj", 2, "the boat's fuel, stepped one frame"},
        {"Majak", "MajakVse/Lod/ch0/ch0/Namornik", 2, "the interior's sailor: gotoAndPlay(2)"},
        {"Majak", "MajakVse/Lod/ch0/ch0/Skret", 2, "the interior's gnome: gotoAndPlay(2)"},
        {"Majak", "MajakVse/Lod/ch0/ch0/Pes", 2, "the interior's dog: gotoAndPlay(2)"},
        {"Tuleni", "TuleniVse/Skret@9/ch0", 27, "gotoAndPlay(27)"},
        {"Tuleni", "TuleniVse/Skret2@2/ch0", 123, "\"ResumeKych\": gotoAndPlay(123)"},
        {"Tuleni", "TuleniVse/Balonek@4/ch0", 31, "frame 31 or later tested at a tap"},
        {"Tuleni", "TuleniVse/Trubka/ch0", 2, "its frame 1 (the rest) tested by the right controller"},
        {"Konec", "SceneKonec", 4, "four shots, stepped at the cuts"},
    };
    return table;
}

// Levels in order of first appearance, each once: the rows give Logo, Intro, Poklop, Sopouch,
// Kanalizace, Strojovna, Budoar, Planina, Les, Majak, Tuleni and Konec, so twelve tests.
std::vector<std::string> levelsWithStatedFrameCounts() {
    std::vector<std::string> levels;
    for (const FrameCount& f : statedFrameCounts())
        if (std::find(levels.begin(), levels.end(), f.level) == levels.end()) levels.push_back(f.level);
    return levels;
}

// Resolves the table's paths against the loaded levels. The recording shell is installed for the
// whole test, and every timeline that a path starts from is added under root.
class StatedFrameCounts : public LevelSetTest, public testing::WithParamInterface<std::string> {
protected:
    StatedFrameCounts() { display::ITimelineShell::install(&shell); }
    ~StatedFrameCounts() override {
        // Removes what resolve attached before the shell is uninstalled.
        root->removeChildren();
        display::ITimelineShell::install(nullptr);
    }
    // The object at `path`, or null with the reason in `error`.
    engine::display::DisplayObject* resolve(const std::string& path, std::string& error) {
        engine::display::DisplayObject* at = nullptr;
        std::size_t from = 0;
        // from passes path.size() only after the last step, whose end is the end of the string.
        for (bool first = true; from <= path.size(); first = false) {
            // With no further slash, the step runs to the end of the path.
            const std::size_t slash = std::min(path.find('/', from), path.size());
            std::string step = path.substr(from, slash - from);
            from = slash + 1;
            double seconds = 0;
            // ~ is cut off before @ is looked for, and erase removes everything from the tilde on,
            // so a step must put @ before ~: "X@3~1" seeks and then runs, while "X~1@3" would lose
            // its seek.
            if (const std::size_t tilde = step.find('~'); tilde != std::string::npos) {
                // std::stod here and std::stoi below throw on a suffix that is not a number.
                seconds = std::stod(step.substr(tilde + 1));
                step.erase(tilde);
            }
            int frame = 0;
            if (const std::size_t atSign = step.find('@'); atSign != std::string::npos) {
                frame = std::stoi(step.substr(atSign + 1));
                step.erase(atSign);
            }
            // Null on the first step, when at is still null, and whenever the previous object is
            // not a container.
            auto* container = dynamic_cast<engine::display::DisplayObjectContainer*>(at);
            if (first) {
                if (Assets::mIDsByNames.count(step) == 0) {
                    error = "no timeline " + step;
                    return nullptr;
                }
                const auto object = Assets::getTimelineObject(step);
                // Attaching to root gives the timeline a parent, so ".." from the first object
                // leads to root.
                root->addChild(object);
                at = object.get();
            } else if (!container) {
                error = "no container before " + step;
                return nullptr;
            } else if (step == "..") {
                // parent() may be null, which then fails below as "nothing at".
                at = container->parent();
            } else if (step.rfind("**", 0) == 0) {
                // "**Name" searches the whole subtree below the current container with
                // findDescendant.
                at = findDescendant(*container, step.substr(2));
            } else if (step.size() > 2 && step.rfind("ch", 0) == 0 &&
                       step.find_first_not_of("0123456789", 2) == std::string::npos) {
                const int index = std::stoi(step.substr(2));
                // Indices past the last child give null instead of calling getChildAt; the
                // digits-only check rules out negatives.
                at = index < container->numChildren() ? container->getChildAt(index) : nullptr;
            } else {
                // Any other step is a child name, looked up only among direct children.
                at = container->getChildByName(step);
            }
            if (!at) {
                // The message names the path up to and including the failing step.
                error = "nothing at " + path.substr(0, slash);
                return nullptr;
            }
            // @0, or no @ at all, leaves the frame alone.
            if (frame > 0) {
                auto* movie = dynamic_cast<display::TimelineMovie*>(at);
                if (!movie) {
                    error = step + " is no movie to seek";
                    return nullptr;
                }
                movie->gotoAndStop(lang::Value(frame));
                // A seek past the last frame cannot land on the asked frame: @7 on a six-frame
                // movie is reported here.
                if (movie->currentFrame() != frame) {
                    error = step + " has no frame " + std::to_string(frame);
                    return nullptr;
                }
            }
            // seconds × 60 steps of 1/60 s, truncated: ~1 gives 60 steps and ~0.5 gives 30.
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine->juggler()->advanceTime(1.0 / 60);
        }
        return at;
    }
    // Depth first in child order, testing each child's name before looking inside it, so the first
    // match in that order wins.
    static engine::display::DisplayObject* findDescendant(engine::display::DisplayObjectContainer& parent,
                                                          const std::string& name) {
        for (std::int32_t i = 0; i < parent.numChildren(); ++i) {
            engine::display::DisplayObject* child = parent.getChildAt(i);
            if (child->name() == name) return child;
            if (auto* container = dynamic_cast<engine::display::DisplayObjectContainer*>(child))
                if (auto* found = findDescendant(*container, name)) return found;
        }
        return nullptr;
    }

    km2test::RecordingShell shell;
    // Parent of every timeline that resolve starts from; emptied in the destructor.
    lang::Ref<engine::display::Sprite> root = lang::make<engine::display::Sprite>();
};

// One test per level: loads Univerzal and the level, resolves every row of that level and checks
// totalFrames against the row's bound. A failing row adds a failure, and the loop goes on with the
// next row.
TEST_P(StatedFrameCounts, EveryMovieHasTheFramesItsSceneUses) {
    loadLevel("Univerzal");
    loadLevel(GetParam());
    ASSERT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];
    for (const FrameCount& f : statedFrameCounts()) {
        if (f.level != GetParam()) continue;
        SCOPED_TRACE(f.path + " (" + f.why + ")");
        std::string error;
        // dynamic_cast of a null result stays null; a set error takes priority over "must be a
        // movie".
        const auto* movie = dynamic_cast<const display::TimelineMovie*>(resolve(f.path, error));
        if (!error.empty()) {
            ADD_FAILURE() << error;
        } else if (!movie) {
            ADD_FAILURE() << f.path << " must be a movie";
        } else {
            EXPECT_GE(movie->totalFrames(), f.minFrames) << f.path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LevelSet, StatedFrameCounts, testing::ValuesIn(levelsWithStatedFrameCounts()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Loads Logo as well as Univerzal, then checks what the shell takes from Univerzal: its GUI
// pictures, its stock sounds, the save slots, the credits page and the star mesh.
TEST_F(LevelSetTest, UniverzalHoldsWhatTheShellNeeds) {
    loadLevel("Univerzal");
    loadLevel("Logo");
    ASSERT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];

    for (const char* image : {"Univerzal/Gui/RohTL", "Univerzal/Gui/RohTR", "Univerzal/Gui/RohBL", "Univerzal/Gui/RohBR",
                              "Univerzal/Gui/I", "Univerzal/Gui/X", "Univerzal/Gui/Exit", "Univerzal/Gui/Hvezda1",
                              "Univerzal/Gui/Hvezda2", "Univerzal/Hvezdy/H0"}) {
        const auto sub = Assets::getSubTexture(image);
        ASSERT_NE(sub, nullptr) << image;
        EXPECT_LT(Assets::mImageNameIDs.at(image), Assets::kFirstReleasedImage) << image;
    }
    // Three prefixes times the digits 0 to 3: twelve names, from Univerzal/SkretNe_0 to
    // Univerzal/SkretNevim2_3.
    for (const std::string prefix : {"SkretNe_", "SkretNevim1_", "SkretNevim2_"})
        for (int digit = 0; digit <= 3; ++digit)
            EXPECT_TRUE(Assets::existsSoundByName("Univerzal/" + prefix + std::to_string(digit))) << prefix << digit;
    for (const char* sound : {"Univerzal/MenuKlik", "Univerzal/SkretLek01v0"})
        EXPECT_TRUE(Assets::existsSoundByName(sound)) << sound;

    // The save slots: twelve waiting movies in slot order, their pictures directly inside.
    const auto slots = lang::as<engine::display::DisplayObjectContainer>(Assets::getTimelineObject("SaveSlots"));
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->numChildren(), 12);
    for (std::int32_t i = 0; i < 12; ++i) {
        const auto* slot = dynamic_cast<display::TimelineMovie*>(slots->getChildAt(i));
        ASSERT_NE(slot, nullptr) << "slot " << i;
        EXPECT_GE(slot->totalFrames(), 2);
        // Each slot rests on frame 1 when it is fetched.
        EXPECT_EQ(slot->currentFrame(), 1);
        // Every child of a slot must be an Image; a slot with no children passes.
        for (std::int32_t k = 0; k < slot->numChildren(); ++k)
            EXPECT_NE(dynamic_cast<engine::display::Image*>(slot->getChildAt(k)), nullptr) << "slot " << i;
    }
    // The menu puts each page's origin at the middle of the screen, scaled from a 1920 x 1080
    // design by the screen's height where it is narrower than 16:9: a 4:3 screen shows 720
    // design points on either side, so every slot and the credits must lie within that.
    const auto credits = lang::as<engine::display::DisplayObjectContainer>(Assets::getTimelineObject("Credits"));
    ASSERT_NE(credits, nullptr);
    // 540 is half of 1080, and 720 is half of 1440, the 4:3 width at that height. Edges lying
    // exactly on the limits pass.
    const auto onA43Screen = [](const host::geom::Rectangle& r) {
        return r.x >= -720 && r.x + r.width <= 720 && r.y >= -540 && r.y + r.height <= 540;
    };
    for (std::int32_t i = 0; i < 12; ++i) {
        // Bounds in the slot container's own space, so its origin stands for the middle of the
        // screen.
        const host::geom::Rectangle r = slots->getChildAt(i)->getBounds(slots.get());
        EXPECT_TRUE(onA43Screen(r)) << "slot " << i << " at " << r.x << ", " << r.y << " (" << r.width << " x "
                                    << r.height << ")";
    }
    const host::geom::Rectangle page = credits->getBounds(credits.get());
    EXPECT_TRUE(onA43Screen(page)) << "credits at " << page.x << ", " << page.y;

    // The star mesh: whole vertices and triangles, indices within the vertices, texture
    // coordinates within the star's region of its root texture.
    const auto vb = Assets::getSoundRAWMemory("Univerzal/HvezdyVB");
    const auto ib = Assets::getSoundRAWMemory("Univerzal/HvezdyIB");
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    ASSERT_GT(vb->length(), 0u);
    // 32 bytes per vertex: 320 bytes are 10 vertices.
    EXPECT_EQ(vb->length() % 32, 0u);
    // Two-byte indices, three per triangle, so whole triangles take a multiple of 6 bytes.
    EXPECT_EQ(ib->length() % 6, 0u);
    const std::uint32_t vertices = vb->length() / 32;
    const auto indexBytes = engine::utils::memory::Memory::range(ib->head(), ib->length());
    // Each index is two bytes, low byte first: 0x05 then 0x01 gives 261, which must be below the
    // vertex count.
    for (std::size_t i = 0; i + 1 < indexBytes.size(); i += 2)
        ASSERT_LT(static_cast<std::uint32_t>(indexBytes[i] | indexBytes[i + 1] << 8), vertices);
    const auto star = lang::as<engine::textures::SubTexture>(Assets::getSubTexture("Univerzal/Hvezdy/H0"));
    ASSERT_NE(star, nullptr);
    for (std::uint32_t v = 0; v < vertices; ++v) {
        // Within a 32-byte vertex, the floats at offsets 8 and 12 are checked as texture
        // coordinates, and those at 16 and 20 as a y range; the other bytes are not read.
        const float u = engine::utils::memory::Memory::lf32(vb->head() + v * 32 + 8);
        const float t = engine::utils::memory::Memory::lf32(vb->head() + v * 32 + 12);
        const float yFrom = engine::utils::memory::Memory::lf32(vb->head() + v * 32 + 16);
        const float yTo = engine::utils::memory::Memory::lf32(vb->head() + v * 32 + 20);
        // Strictly inside 0 to 1: a coordinate of exactly 0 or 1 fails.
        ASSERT_GT(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        ASSERT_GT(t, 0.0f);
        ASSERT_LT(t, 1.0f);
        // Each vertex's first y must lie strictly below its second.
        ASSERT_LT(yFrom, yTo);
    }
}

// Needs no engine: buildAll returns each level's packs as names and bytes, and these are compared
// here with the files <pack>.lvl under Data.
TEST(LevelSet, HasFourPacksPerLevelAndTheSameBytesOnEveryRun) {
    // Built again in this process with another number of workers: the same bytes as the build's run.
    const std::vector<levelgen::LevelPacks> again = levelgen::buildAll(KM2_LEVEL_DESCRIPTIONS, 2);
    std::vector<std::string> levels;
    for (const auto& level : again) {
        levels.push_back(level.level);
        // Four packs per level, matching the four names that loadLevel asks for.
        ASSERT_EQ(level.packs.size(), 4u) << level.level;
        for (const auto& [pack, bytes] : level.packs) {
            SCOPED_TRACE(pack);
            // Every pack starts with the three bytes "LVL" and ends with a zero byte.
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "LVL");
            EXPECT_EQ(bytes.back(), 0);
            // The built bytes must equal the file for the pack name plus ".lvl" in the generated
            // Data directory.
            EXPECT_TRUE(readFile(levelSetDir() / "Data" / (pack + ".lvl")) == bytes) << "differs from the build's";
        }
    }
    // Sorted so that buildAll's order does not matter: sixteen levels, Univerzal among them.
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<std::string>{"Budoar", "Intro", "Kanalizace", "Kompotarna", "Konec", "Les", "Logo",
                                                "Majak", "Nora", "Planina", "Poklop", "Snekoun", "Sopouch", "Strojovna",
                                                "Tuleni", "Univerzal"}));
}

// ---- The scenes' art: backgrounds over the whole art, title cards where every player sees them ----

struct Box {
    double left, top, right, bottom;
    // Edges included, so a box contains itself.
    bool contains(const Box& b) const {
        return b.left >= left && b.top >= top && b.right <= right && b.bottom <= bottom;
    }
    // Strict: boxes that only share an edge, such as (0,0)-(10,10) and (10,0)-(20,10), do not
    // overlap.
    bool overlaps(const Box& b) const { return b.left < right && left < b.right && b.top < bottom && top < b.bottom; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
}

// Turns x, y, width and height into the four edges.
Box boxOf(const host::geom::Rectangle& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// Whether the boxes together cover `area`; otherwise `hole` is a point of it that none covers.
bool covers(const std::vector<Box>& parts, const Box& area, host::geom::Point& hole) {
    const auto rectangle = [](const Box& b) { return host::geom::Rectangle(b.left, b.top, b.right - b.left, b.bottom - b.top); };
    std::vector<host::geom::Rectangle> edges;
    for (const Box& b : parts) edges.push_back(rectangle(b));
    for (const host::geom::Point& middle : km2test::cellMiddles(rectangle(area), edges, 1e-6)) {
        const bool covered = std::any_of(parts.begin(), parts.end(), [&](const Box& b) {
            // Strictly inside: a middle on a part's edge counts as not held by that part.
            return middle.x > b.left && middle.x < b.right && middle.y > b.top && middle.y < b.bottom;
        });
        if (!covered) {
            hole = middle;
            return false;
        }
    }
    return true;
}

// Where a player sees a scene's main layer, in the layer's own points. The camera puts the scene
// at the stage's centre, scaled to fit the 1700 x 1200 art (the side bars hide the rest); the
// layer, its pivot at the middle of the art, is zoomed by 1 + z (z from 0 to the stage's zoom
// factor) and, on stages wider than the art, panned by p (-1 to 1) times half of what the zoomed
// art exceeds the stage; it never moves sideways (every scripted move keeps x at 0). The menu's
// star hangs in the stage's top right corner, within a square of 1.2 times its glow at the menu's
// button scale; the corner pieces hang inwards from the art's corners. A title card must be clear
// of both wherever they are.
struct Sight {
    Box always;               // the part that every shape shows at every zoom and pan
    std::vector<Box> hidden;  // the star's and the corner pieces' places over the art
};

// For each stage it walks 21 zooms and, on wide stages, 9 pans. It shrinks always to what every
// view shows and adds one star box per view: five of the ten stages are wider than 1700:1200, so 5
// × 21 × 9 + 5 × 21 = 1050 star boxes, then 4 corner boxes. For 640 x 480: fit 0.376, fill 0.4,
// zoom factor 0.0625, not wide. Unzoomed it shows x 0 to 1700 and y -37.5 to 1237.5; at full zoom
// x 50 to 1650 and y 0 to 1200, so this stage alone narrows always to x 50 to 1650.
Sight sightOf(host::geom::Point pivot, double cornerWidth, double cornerHeight, double starSide) {
    // The window shapes the game runs in: 4:3, 16:10, 16:9, 2:1, square and portrait (3:4 and 9:16),
    // small and large (the star grows with the window).
    const std::vector<std::pair<double, double>> stages = {{640, 480},   {1024, 768}, {1280, 800}, {1680, 1050},
                                                           {1600, 900},  {1920, 1080}, {2000, 1000}, {1000, 1000},
                                                           {768, 1024}, {900, 1600}};
    // The art's rectangle around the pivot, 1700 by 1200; always starts as this frame and only
    // shrinks.
    const Box frame{pivot.x - 850, pivot.y - 600, pivot.x + 850, pivot.y + 600};
    Sight sight{frame, {}};
    for (const auto& [w, h] : stages) {
        // fit scales the whole art into the stage; fill covers the whole stage with the art.
        const double fit = std::min(w / 1700, h / 1200), fill = std::max(w / 1700, h / 1200);
        // How far the fill scale exceeds fit: 0 where the stage has the art's own shape.
        const double zoomFactor = (fill - fit) / fit;
        // Wider than 1700:1200, about 1.417; only these stages are panned.
        const bool wide = w / h > 1700.0 / 1200.0;
        // The menu scales its star with a 1920 x 1080 design and the screen's density (at most 1.8).
        const double design = std::max(h / 1080, std::min(h * 16 / 9, w) / 1920);
        // The star's side in stage pixels for this stage.
        const double star = starSide * 0.8 * design * 1.8;
        for (int zi = 0; zi <= 20; ++zi) {
            // s runs from 1 to 1 + zoomFactor in 20 equal steps.
            const double s = 1 + zoomFactor * zi / 20;
            // pi from -4 to 4 gives p from -1 to 1 in quarters; narrow stages use only p = 0.
            for (int pi = wide ? -4 : 0; pi <= (wide ? 4 : 0); ++pi) {
                // On wide stages fit × 1200 equals h, so layerY is p × (s - 1) × 600: unzoomed
                // there is no pan at all.
                const double layerY = pi / 4.0 * (fit * 1200 - h + (s * 600 - 600));
                // Maps a stage point back into the layer's points: undo the centring and the fit,
                // remove the pan, divide by the zoom, add the pivot.
                const auto toArt = [&](double x, double y) {
                    return host::geom::Point{pivot.x + ((x - w / 2) / fit) / s,
                                             pivot.y + ((y - h / 2) / fit - layerY) / s};
                };
                // The stage's two opposite corners, in art points for this view.
                const host::geom::Point topLeft = toArt(0, 0), bottomRight = toArt(w, h);
                Box& a = sight.always;
                // Intersects always with this view, so it ends as the part that every view of
                // every stage shows.
                a = {std::max(a.left, topLeft.x), std::max(a.top, topLeft.y), std::min(a.right, bottomRight.x),
                     std::min(a.bottom, bottomRight.y)};
                // The star's square in the stage's top right corner, from w - star to w across and
                // from 0 to star down, taken into art points for this view.
                const host::geom::Point starFrom = toArt(w - star, 0), starTo = toArt(w, star);
                sight.hidden.push_back({starFrom.x, starFrom.y, starTo.x, starTo.y});
            }
        }
    }
    // The corner pieces are scene points: largest over the art when it is not zoomed.
    sight.hidden.push_back({frame.left, frame.top, frame.left + cornerWidth, frame.top + cornerHeight});
    sight.hidden.push_back({frame.right - cornerWidth, frame.top, frame.right, frame.top + cornerHeight});
    sight.hidden.push_back({frame.left, frame.bottom - cornerHeight, frame.left + cornerWidth, frame.bottom});
    sight.hidden.push_back({frame.right - cornerWidth, frame.bottom - cornerHeight, frame.right, frame.bottom});
    return sight;
}

// A main layer of a scene: its frames (a movie), or the frames of its ch0 (the space flight's cuts).
// The frames in space are shown with the side bars hidden and the star field running across the
// whole window: they carry no background at all, since a sky over the art would end in a straight
// edge at the art's border. Every other frame's backgrounds cover its whole art.
struct SceneLayer {
    std::string timeline;
    // True where the frames to step are those of child 0, as for Vesmir.
    bool cutsInCh0 = false;
    // Where the layer's pivot sits in art points; sightOf measures every view around it.
    host::geom::Point pivot{850, 600};
    Box area{0, 0, 1700, 1200};       // what its backgrounds must cover
    std::set<std::int32_t> inSpace{};  // the frames in space; {kEveryFrame} for all
};
// Frames count from 1, so 0 can mark every frame without clashing with a real one.
constexpr std::int32_t kEveryFrame = 0;
// One level's main layers; one EveryScenesArt test runs per level.
struct SceneArt {
    std::string level;
    std::vector<SceneLayer> layers;
};

// Shows the level's name for the parameter in test output.
void PrintTo(const SceneArt& s, std::ostream* out) { *out << s.level; }

// Entries that give only a timeline name take the defaults: pivot 850, 600, area 0 to 1700 by 0 to
// 1200, and no frame in space, so every frame of those layers needs its whole art covered.
const std::vector<SceneArt>& sceneArt() {
    static const std::vector<SceneArt> table = {
        {"Logo", {{"SceneLogo", false, {850, 600}, {0, 0, 1700, 1200}, {kEveryFrame}}}},
        // The opening, "Domek" and "Leti" are in space; the landing (frame 2) is not.
        {"Intro", {{"SceneAll", false, {850, 600}, {0, 0, 1700, 1200}, {1, 3, 4}}}},
        {"Poklop", {{"PoklopVse"}, {"Vesmir", true, {850, 600}, {0, 0, 1700, 1200}, {kEveryFrame}}}},
        // The snail's room scrolls sideways (its pivot x from 50 to 850) over art from x -1700 to
        // 1700; its foreground layer covers nothing on purpose. The title card is checked at the
        // opening position.
        {"Snekoun", {{"SceneSnekoun", false, {850, 600}, {-1700, 0, 1700, 1200}}}},
        {"Sopouch", {{"SceneSopouch"}}},
        {"Kompotarna", {{"LednickaVse"}}},
        {"Kanalizace", {{"Scene1"}, {"Scene2"}, {"Scene3"}}},
        {"Strojovna", {{"SceneStrojovna"}, {"SceneHruskarna", false, {880, 330}, {30, -270, 1730, 930}}}},
        {"Budoar", {{"SceneBudoar"}}},
        {"Planina", {{"ScenePlanina"}}},
        {"Les", {{"LesVse"}}},
        {"Nora", {{"NoraVse"}}},
        {"Majak", {{"MajakVse"}}},
        {"Tuleni", {{"TuleniVse"}}},
        // In space until the arrival at home (frame 4).
        {"Konec", {{"SceneKonec", false, {850, 600}, {0, 0, 1700, 1200}, {1, 2, 3}}}},
    };
    return table;
}

class EveryScenesArt : public LevelSetTest, public testing::WithParamInterface<SceneArt> {
protected:
    // Depth first; an invisible object hides its whole subtree, so nothing below it is collected.
    void collect(engine::display::DisplayObject* object, std::vector<engine::display::Image*>& out) {
        if (!object->visible()) return;
        if (auto* image = dynamic_cast<engine::display::Image*>(object)) out.push_back(image);
        if (auto* c = dynamic_cast<engine::display::DisplayObjectContainer*>(object))
            for (std::int32_t i = 0; i < c->numChildren(); ++i) collect(c->getChildAt(i), out);
    }
};

TEST_P(EveryScenesArt, BackgroundsCoverTheArtAndTitleCardsLieWhereEveryWindowShowsThem) {
    const SceneArt& scene = GetParam();
    loadLevel("Univerzal");
    loadLevel(scene.level);
    ASSERT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors()[0];

    // The pictures the generator names: backgrounds "<Level>/Pozadi/<colour>", title-card frames
    // "<Level>/Titulek".
    std::vector<const engine::textures::Texture*> backdrops;
    // Backgrounds are recognised by texture identity: every picture named <Level>/Pozadi/... is
    // listed, and an image is a background when its texture pointer is one of these.
    for (const auto& [name, id] : Assets::mImageNameIDs)
        if (name.rfind(scene.level + "/Pozadi/", 0) == 0) backdrops.push_back(Assets::getSubTexture(name).get());
    // The title card is recognised by the texture <Level>/Titulek; without it the test ends.
    const engine::textures::Texture* titleFrame = Assets::getSubTexture(scene.level + "/Titulek").get();
    ASSERT_NE(titleFrame, nullptr) << "no title card";

    // Sizes for sightOf: the corners use RohTL's width and height, and the star uses the larger
    // side of Hvezda2 times 1.2.
    const auto corner = Assets::getSubTexture("Univerzal/Gui/RohTL");
    const auto glow = Assets::getSubTexture("Univerzal/Gui/Hvezda2");
    ASSERT_TRUE(corner && glow);
    const double starSide = 1.2 * std::max(glow->width(), glow->height());

    for (const SceneLayer& layer : scene.layers) {
        // Computed per layer because the pivot differs, as for SceneHruskarna at 880, 330.
        const Sight sight = sightOf(layer.pivot, corner->width(), corner->height(), starSide);
        // A margin for the camera's spring, which may overshoot its targets a little.
        const Box safe{sight.always.left + 8, sight.always.top + 8, sight.always.right - 8, sight.always.bottom - 8};
        const auto object =
            lang::as<engine::display::DisplayObjectContainer>(Assets::getTimelineObject(layer.timeline));
        ASSERT_NE(object, nullptr) << layer.timeline;
        // Held, so that the registry does not hand out its parts again while they are measured.
        const auto holder = lang::make<engine::display::Sprite>();
        holder->addChild(object);
        // The movie whose frames are stepped is child 0 where cutsInCh0 is set, else the layer
        // itself; a layer that is no movie is checked once, as frame 1.
        auto* stepped = dynamic_cast<display::TimelineMovie*>(layer.cutsInCh0 ? object->getChildAt(0) : object.get());
        const std::int32_t frames = stepped ? stepped->totalFrames() : 1;
        // Frames 1 to totalFrames, each stopped on before its images are collected.
        for (std::int32_t frame = 1; frame <= frames; ++frame) {
            if (stepped) stepped->gotoAndStop(frame);
            SCOPED_TRACE(layer.timeline + (layer.cutsInCh0 ? " ch0" : "") + " frame " + std::to_string(frame));
            std::vector<engine::display::Image*> images;
            collect(object.get(), images);
            std::vector<Box> background;
            int titles = 0;
            for (engine::display::Image* image : images) {
                // Background boxes are measured in the layer's own space, like area.
                if (std::find(backdrops.begin(), backdrops.end(), image->texture()) != backdrops.end())
                    background.push_back(boxOf(image->getBounds(object.get())));
                if (image->texture() != titleFrame) continue;
                ++titles;
                // The whole card: its frame, colour and text.
                const Box card = boxOf(image->parent()->getBounds(object.get()));
                // safe is always shrunk by 8 on every side, and the card must lie wholly inside
                // it.
                EXPECT_TRUE(safe.contains(card))
                    << "title card at " << card << " outside " << safe << ", which every window shows";
                // The card may touch a hidden box's edge but not overlap it.
                for (const Box& hidden : sight.hidden)
                    EXPECT_FALSE(hidden.overlaps(card)) << "title card at " << card << " under " << hidden;
            }
            // Every frame of every layer must carry at least one title card.
            EXPECT_GE(titles, 1) << "no title card";
            // A frame in space must hold no background and skips the coverage check.
            if (layer.inSpace.count(kEveryFrame) || layer.inSpace.count(frame)) {
                EXPECT_TRUE(background.empty())
                    << "a background at " << background.front() << " in space, where the stars run edge to edge";
                continue;
            }
            host::geom::Point hole;
            // Every other frame must have its backgrounds together cover area, the layer's art, in
            // layer points.
            EXPECT_TRUE(covers(background, layer.area, hole))
                << "the backgrounds leave (" << hole.x << ", " << hole.y << ") of " << layer.area << " uncovered";
        }
        // Lets go of the layer's object before the next layer is fetched.
        holder->removeChildren();
    }
}

INSTANTIATE_TEST_SUITE_P(LevelSet, EveryScenesArt, testing::ValuesIn(sceneArt()),
                         [](const testing::TestParamInfo<SceneArt>& info) { return info.param.level; });


// The wiring of the levels whose scenes come first: each timeline, played as its scene plays it
// (the scene's reactions to the labels stood in for here), raises its labels in the order the
// scene's code goes through, with the movies in the frames it expects.
class LevelWiringTest : public LevelSetTest {
protected:
    using Movie = display::TimelineMovie;
    // Each label the shell reports runs the action registered under it, if any; labels without an
    // action run nothing here. Univerzal is loaded here, and each test loads its own level.
    LevelWiringTest() {
        display::ITimelineShell::install(&shell);
        shell.onLabel = [this](Movie* movie, const std::string& label) {
            const auto it = actions.find(label);
            if (it != actions.end()) it->second(movie);
        };
        loadLevel("Univerzal");
    }
    ~LevelWiringTest() override {
        root->removeChildren();
        display::ITimelineShell::install(nullptr);
        km2test::resetStatics();
    }
    // Fetches the named timeline, adds it under root and returns it; tests call it again mid-run
    // for a cut, as Odlet does with Vesmir.
    lang::Ref<engine::display::DisplayObject> show(const std::string& name) {
        auto object = Assets::getTimelineObject(name);
        root->addChild(object);
        return object;
    }
    // Throws std::runtime_error when the named child is missing or is no movie; GoogleTest reports
    // the exception as a failure of the test.
    static Movie* child(engine::display::DisplayObject* parent, const std::string& name) {
        auto* container = dynamic_cast<engine::display::DisplayObjectContainer*>(parent);
        auto* movie = container ? dynamic_cast<Movie*>(container->getChildByName(name)) : nullptr;
        if (!movie) throw std::runtime_error("no movie " + name);
        return movie;
    }
    static Movie* ch0(engine::display::DisplayObject* parent) {
        auto* container = dynamic_cast<engine::display::DisplayObjectContainer*>(parent);
        // ch0 also needs at least one child, and otherwise throws as child does.
        auto* movie = container && container->numChildren() > 0 ? dynamic_cast<Movie*>(container->getChildAt(0)) : nullptr;
        if (!movie) throw std::runtime_error("ch0 is no movie");
        return movie;
    }
    // Runs the main juggler in 60 Hz steps until `label` is reported, at most `seconds`.
    bool until(const std::string& label, double seconds = 30) {
        const std::size_t from = shell.labels.size();
        for (int step = 0; step < seconds * 60; ++step) {
            engine->juggler()->advanceTime(1.0 / 60);
            for (std::size_t i = from; i < shell.labels.size(); ++i)
                if (shell.labels[i].label == label) return true;
        }
        return false;
    }
    // The labels so far, without the loops' test labels and those of `loops`.
    std::vector<std::string> story(const std::vector<std::string>& loops = {}) const {
        std::vector<std::string> out;
        for (const std::string& l : shell.labelTexts())
            if (l.rfind("Test", 0) != 0 && std::find(loops.begin(), loops.end(), l) == loops.end()) out.push_back(l);
        return out;
    }
    // Stops the movie that raised the label.
    std::function<void(Movie*)> stopEmitter() {
        return [](Movie* m) { m->stop(); };
    }

    km2test::RecordingShell shell;
    // Maps a label to its action; tests fill it before running the juggler and may change entries
    // as they go.
    std::map<std::string, std::function<void(Movie*)>> actions;
    // Parent of every timeline a test shows; emptied before the shell is uninstalled.
    lang::Ref<engine::display::Sprite> root = lang::make<engine::display::Sprite>();
};

TEST_F(LevelWiringTest, LogoWaitsForTheFadeThenForTheTap) {
    loadLevel("Logo");
    const auto scene = show("SceneLogo");
    Movie* logo = child(scene.get(), "Logo");
    actions["Logo"] = stopEmitter();
    actions["LogoPryc"] = stopEmitter();
    EXPECT_FALSE(until("Logo", 2.0)) << "the logo must wait for the end of the fade-in";
    logo->play();
    ASSERT_TRUE(until("Logo", 2.0));
    // Stopped by its action, the logo is expected on frame 10.
    EXPECT_EQ(logo->currentFrame(), 10);
    EXPECT_FALSE(until("LogoPryc", 2.0)) << "the logo must wait for the tap";
    logo->play();
    ASSERT_TRUE(until("LogoPryc", 2.0));
    EXPECT_EQ(story(), (std::vector<std::string>{"Logo", "LogoPryc"}));
}

TEST_F(LevelWiringTest, IntroPlaysFromTheOpeningToTheExit) {
    loadLevel("Intro");
    const auto object = show("SceneAll");
    auto* scene = dynamic_cast<Movie*>(object.get());
    ASSERT_NE(scene, nullptr);
    engine::display::DisplayObject* landing = nullptr;
    // Every lambda captures by reference; landing is set here and used by the later actions. An
    // ASSERT inside a lambda leaves only the lambda.
    actions["PristaniStrih"] = [&](Movie*) {
        scene->nextFrame();
        landing = scene->getChildAt(0);
        ASSERT_NE(dynamic_cast<display::TimelineSprite*>(landing), nullptr) << "ch0 must be the landing sprite";
        // The arrow is stopped as soon as the landing shows, and started again at UfonTrha.
        child(landing, "sipka")->stop();
    };
    actions["UfonTrha"] = [&](Movie*) {
        child(landing, "ufouni")->nextFrame();
        child(landing, "sipka")->play();
    };
    actions["RaketaOdlet"] = [&](Movie*) { child(landing, "raketa")->play(); };
    actions["SkretVen"] = [&](Movie*) { child(landing, "skret")->play(); };
    actions["UfouniPryc"] = [&](Movie*) { scene->nextFrame(); };  // the cut "Domek"
    actions["Leti"] = [&](Movie*) { scene->nextFrame(); };        // the cut "Leti"

    EXPECT_FALSE(until("PristaniStart", 3.6)) << "the landing starts after the fade-in";
    ASSERT_TRUE(until("UfonTrha", 10));
    // PristaniStrih moved the scene from frame 1 to 2.
    EXPECT_EQ(scene->currentFrame(), 2);
    // UfonTrha stepped the aliens once, from 1 to 2.
    EXPECT_EQ(child(landing, "ufouni")->currentFrame(), 2);
    EXPECT_FALSE(until("RaketaOdlet", 3)) << "the aliens wait for the kennel tap";
    // Stepping the aliens a second time is what lets RaketaOdlet come.
    child(landing, "ufouni")->nextFrame();  // the tap on "Bouda"
    ASSERT_TRUE(until("RaketyMizi", 10));
    // UfouniPryc and Leti each stepped the scene on: from 2 to 3, then to 4.
    EXPECT_EQ(scene->currentFrame(), 4);
    EXPECT_EQ(story(), (std::vector<std::string>{"PristaniStart", "PristaniStrih", "VBoude", "UfonTrha", "RaketaOdlet",
                                                 "SkretVen", "UfouniPryc", "Leti", "RaketyMizi"}));
}

TEST_F(LevelWiringTest, PoklopFirstVisitFreesTheGnomeAndLeavesForSnekoun) {
    loadLevel("Poklop");
    const auto scene = show("PoklopVse");
    Movie* skret = child(scene.get(), "Skret");
    Movie* poklop = child(scene.get(), "Poklop");
    // Poklop1 plays the hatch's ch0, and Poklop0 steps the hatch itself.
    actions["Poklop1"] = [&](Movie*) { ch0(poklop)->play(); };
    actions["Poklop0"] = [&](Movie*) { poklop->nextFrame(); };
    actions["Vyliza"] = [&](Movie* m) {
        skret->nextFrame();
        m->stop();
    };
    actions["Slahoun"] = [&](Movie*) { ch0(child(scene.get(), "Slahoun"))->play(); };
    actions["Lapeny"] = stopEmitter();
    actions["Pusteny"] = stopEmitter();
    // The robot falls asleep while the gnome is idle: the rocket comes down.
    Movie* raketa = child(scene.get(), "Raketa");
    actions["Usnul"] = [&](Movie*) { raketa->gotoAndStop(2); };
    actions["RaketaDole"] = [&](Movie*) { raketa->nextFrame(); };
    ASSERT_TRUE(until("Lapeny", 10));
    // Usnul put the rocket on frame 2, and RaketaDole stepped it to 3.
    EXPECT_EQ(raketa->currentFrame(), 3);
    // Vyliza stepped the gnome from 1 to 2 and stopped the movie that raised it.
    EXPECT_EQ(skret->currentFrame(), 2);
    // ch0 is applied twice, and each call throws if its child is missing or no movie.
    ASSERT_NE(dynamic_cast<Movie*>(ch0(ch0(skret))), nullptr) << "the struggle loop is ch0 of ch0";
    // The aphid dropped at the tendril.
    child(scene.get(), "Msice")->gotoAndStop(3);
    skret->gotoAndStop(3);
    ASSERT_TRUE(until("Pusteny", 5));
    skret->gotoAndStop(4);  // the tap on "P0"
    ASSERT_TRUE(until("OdchodSnekoun", 5));
    // Cink comes before Usnul, with no action of its own.
    EXPECT_EQ(story(), (std::vector<std::string>{"Cink", "Usnul", "RaketaDole", "Poklop1", "Poklop0", "Vyliza",
                                                 "Slahoun", "Lapeny", "Pusteny", "OdchodSnekoun"}));
}

TEST_F(LevelWiringTest, PoklopBackFromSnekounWakesTheRobot) {
    loadLevel("Poklop");
    const auto scene = show("PoklopVse");
    Movie* skret = child(scene.get(), "Skret");
    Movie* skret2 = child(scene.get(), "Skret2");
    Movie* robot = child(scene.get(), "Robot");
    child(scene.get(), "Ufo")->stop();
    // The state after Snekoun, set by hand before any time runs.
    skret->gotoAndStop(5);
    child(scene.get(), "Raketa")->gotoAndStop(3);
    child(scene.get(), "Slahoun")->gotoAndStop(2);
    child(scene.get(), "Msice")->gotoAndStop(3);
    actions["URobota"] = [&](Movie*) {
        skret2->gotoAndStop(2);
        skret->gotoAndStop(1);
    };
    // Budicek puts the robot on frame 4, which is checked after OdchodZebrik.
    actions["Budicek"] = [&](Movie*) { robot->gotoAndStop(4); };
    ASSERT_TRUE(until("URobota", 5));
    // Without the tap on the robot, the gnome does not go on within 2 s.
    EXPECT_FALSE(until("Budicek", 2)) << "the gnome waits for the robot tap";
    ch0(skret2)->play();  // the tap on "Robot"
    ASSERT_TRUE(until("OdchodZebrik", 5));
    EXPECT_EQ(robot->currentFrame(), 4);
    EXPECT_EQ(story(), (std::vector<std::string>{"URobota", "Cink", "Usnul", "Budicek", "OdchodZebrik"}));
}

TEST_F(LevelWiringTest, PoklopDepartureFliesThroughTheCuts) {
    loadLevel("Poklop");
    const auto scene = show("PoklopVse");
    Movie* raketa = child(scene.get(), "Raketa");
    Movie* robot = child(scene.get(), "Robot");
    child(scene.get(), "Ufo")->stop();
    raketa->gotoAndStop(4);
    Movie* flight = nullptr;
    // The robot's ch0 runs between VytahPryc and Poklop2.
    actions["VytahPryc"] = [&](Movie*) { ch0(robot)->play(); };
    actions["Poklop2"] = [&](Movie*) { ch0(robot)->stop(); };
    // URakety starts the rocket's ch0 at frame 2, which the table row PoklopVse/Raketa/ch0
    // requires.
    actions["URakety"] = [&](Movie*) { ch0(raketa)->gotoAndPlay(2); };
    actions["DoKokpitu"] = [&](Movie*) { child(raketa, "Kokpit")->play(); };
    actions["Odlet"] = [&](Movie*) {  // the cut: "Vesmir" becomes the main layer
        const auto vesmir = show("Vesmir");
        // Vesmir is added beside PoklopVse under root; its ch0 is the flight that the next two
        // cuts step.
        flight = ch0(vesmir.get());
    };
    actions["ZChorose"] = [&](Movie*) { flight->nextFrame(); };
    actions["Pad"] = [&](Movie*) { flight->nextFrame(); };
    child(scene.get(), "Vytah")->play();
    // Up to 20 s, 1200 steps, for the whole departure.
    ASSERT_TRUE(until("Planina", 20));
    // ZChorose and Pad each stepped the flight once, so it ends on frame 3.
    EXPECT_EQ(flight->currentFrame(), 3);
    EXPECT_EQ(story(), (std::vector<std::string>{"Cink", "Usnul", "VytahPryc", "Poklop2", "URakety", "DoKokpitu",
                                                 "Odlet", "ZChorose", "HvezdyLet", "Zastaveni", "Pad", "Planina"}));
}

TEST_F(LevelWiringTest, KonecPlaysThroughItsCutsAndTheCredits) {
    loadLevel("Konec");
    const auto object = show("SceneKonec");
    auto* scene = dynamic_cast<Movie*>(object.get());
    ASSERT_NE(scene, nullptr);
    actions["Tma1"] = [&](Movie*) { ch0(scene)->play(); };
    // Each of the three cuts steps the scene once; together they end on frame 4, which is checked
    // after Titulky.
    for (const char* cut : {"Let1", "Usina", "PristavaDoma"}) actions[cut] = [&](Movie*) { scene->nextFrame(); };
    Movie* credits = nullptr;
    // Keeps the movie that raised Titulky, so that the test can resume it.
    actions["Titulky"] = [&](Movie* m) { credits = m; };
    EXPECT_FALSE(until("Tma1", 3.6)) << "the first cut comes after the fade-in";
    ASSERT_TRUE(until("Titulky", 20));
    EXPECT_EQ(scene->currentFrame(), 4);
    EXPECT_FALSE(until("Konec2", 3)) << "the credits wait for the end of their tween";
    credits->play();  // "TitulkyEnd"
    ASSERT_TRUE(until("Konec2", 10));
    EXPECT_EQ(story(), (std::vector<std::string>{"Tma1", "Let1", "Usina", "PristavaDoma", "Titulky", "Konec", "Konec2"}));
}


TEST_F(LevelWiringTest, NoraFloodsThriceWakesTheBadgerAndLeaves) {
    loadLevel("Nora");
    const auto scene = show("NoraVse");
    Movie* pes = child(scene.get(), "Pes");
    Movie* jezevec = child(scene.get(), "Jezevec");
    Movie* hubka = child(scene.get(), "Hubka");
    Movie* tabak = child(scene.get(), "Tabak");
    // Counts the Zalita labels; the mushroom's ch0 is played only while the mushroom is on frame
    // 1.
    int floodings = 0;
    actions["PesStoji"] = [&](Movie*) { pes->gotoAndStop(2); };
    actions["Zalita"] = [&](Movie*) {
        ++floodings;
        if (hubka->currentFrame() == 1) ch0(hubka)->play();
    };
    actions["Vzbuzeny"] = [&](Movie*) { jezevec->gotoAndStop(2); };
    actions["TabakPryc"] = [&](Movie*) { tabak->gotoAndStop(3); };
    ASSERT_TRUE(until("PesStoji", 3));
    for (int round = 0; round < 3; ++round) {
        pes->gotoAndStop(5);  // the tap on "Voda"
        ASSERT_TRUE(until("Zalita", 3));
        ASSERT_TRUE(until("PesStoji", 3));
        // Each round ends with the dog back on frame 2, set by PesStoji.
        EXPECT_EQ(pes->currentFrame(), 2);
    }
    EXPECT_EQ(floodings, 3);
    EXPECT_EQ(jezevec->currentFrame(), 1) << "the badger sleeps through the three rounds";
    // Up to 30 s, 1800 steps, for the badger to wake after the third round.
    ASSERT_TRUE(until("Vzbuzeny", 30));
    jezevec->gotoAndStop(7);  // the bone dropped on him
    tabak->gotoAndStop(2);    // the first tobacco tap
    pes->gotoAndStop(6);      // the second
    ASSERT_TRUE(until("PesOdchod", 5));
    // TabakPryc moved the tobacco from frame 2 to 3.
    EXPECT_EQ(tabak->currentFrame(), 3);
    EXPECT_EQ(story(), (std::vector<std::string>{"PesStoji", "Zalita", "PesStoji", "Zalita", "PesStoji", "Zalita",
                                                 "PesStoji", "Vzbuzeny", "TabakPryc", "PesOdchod"}));
}


TEST_F(LevelWiringTest, SnekounBrewsPutsTheSnailToSleepAndPumpsTheGnomeOut) {
    loadLevel("Snekoun");
    const auto scene = show("SceneSnekoun");
    auto* layer = dynamic_cast<engine::display::DisplayObjectContainer*>(scene.get());
    Movie* skret = child(layer, "Skret");
    Movie* kohoutek = child(layer, "Kohoutek");
    Movie* snek = child(layer, "Snek");
    Movie* vytok = child(layer, "Vytok");
    // Komin1 and Komin0 set komin, which decides Mak1's frame: 2 while it is set, 3 otherwise.
    bool komin = false;
    int kybl = 0, pumps = 0;
    actions["Komin1"] = [&](Movie*) { komin = true; };
    actions["Komin0"] = [&](Movie*) { komin = false; };
    actions["Mak1"] = [&](Movie*) { child(layer, "Mak1")->gotoAndStop(komin ? 2 : 3); };
    // Puts the parent of the movie that raised VKotli back on frame 1.
    actions["VKotli"] = [&](Movie* m) { dynamic_cast<Movie*>(m->parent())->gotoAndStop(1); };
    // Bubliny2 goes in at child index 9 of the layer.
    actions["Zahorel"] = [&](Movie*) { layer->addChildAt(Assets::getTimelineObject("Bubliny2"), 9); };
    actions["Opiat"] = [&](Movie*) { kybl = 2; };
    actions["Vytek"] = [&](Movie*) { kohoutek->gotoAndStop(1); };
    actions["TestKad"] = [&](Movie*) {
        // kybl is 2 after Opiat, so the snail goes to frame 3; kybl is then cleared, so a later
        // TestKad leaves the snail alone. Spi then steps it to 4.
        if (kybl > 0) snek->gotoAndStop(kybl + 1);
        kybl = 0;
    };
    actions["Pil"] = [&](Movie*) { snek->gotoAndStop(1); };
    actions["Spi"] = [&](Movie*) { snek->nextFrame(); };
    actions["Spunt3"] = stopEmitter();
    actions["SpuntDira"] = [&](Movie*) { child(layer, "SpuntDira")->nextFrame(); };
    actions["Pump"] = [&](Movie*) {
        // Every second Pump puts the outflow on frame 3; the story shows two Pump labels before
        // Odchod.
        if (++pumps % 2 == 0) vytok->gotoAndStop(3);
    };
    actions["Vytok"] = [&](Movie*) { vytok->gotoAndStop(1); };

    skret->play();  // "P0"
    ASSERT_TRUE(until("Kryt0", 3));
    EXPECT_FALSE(skret->isPlaying());
    child(layer, "Komin1")->play();  // "Kladka1"
    ASSERT_TRUE(until("VodaVKotli", 3));
    child(layer, "Komin2")->play();  // "Kladka2"
    ASSERT_TRUE(until("VKotli", 5));
    EXPECT_EQ(child(layer, "Mak1")->currentFrame(), 1);
    child(layer, "Ohen")->play();  // "Horak"
    ASSERT_TRUE(until("Bublal", 3));
    kohoutek->gotoAndStop(3);  // the tap with the brew cooked
    ASSERT_TRUE(until("Vytek", 3));
    ASSERT_TRUE(until("Spi", 5));
    EXPECT_EQ(snek->currentFrame(), 4);
    skret->play();  // "Kladivo"
    ASSERT_TRUE(until("Spunt3", 3));
    EXPECT_FALSE(skret->isPlaying()) << "the gnome must stand still after Spunt3";
    skret->play();  // "Spunt"
    ASSERT_TRUE(until("Dira1", 3));
    skret->play();  // "Dira"
    ASSERT_TRUE(until("SpuntDira", 3));
    child(layer, "Pumpa")->play();  // one press
    ASSERT_TRUE(until("Odchod", 5));
    // The bulb's flicker, the second poppy bowl and the closing of the cover run alongside.
    EXPECT_EQ(story({"Buch", "Mak2", "Dira0", "Kryt1"}),
              (std::vector<std::string>{"Kryt0", "VodaVKotli", "Komin1", "Mak1", "Komin0", "VKotli",
                                                 "Zahorel", "Bublal", "Opiat", "Vytek", "Spi", "BereKladivo",
                                                 "Spunt3", "BereSpunt", "Dira1", "Ucpany", "SpuntDira", "Pump",
                                                 "Pump", "Odchod"}));
}


TEST_F(LevelWiringTest, SopouchLetsTheGnomeHopIntoTheCocoonAndOut) {
    loadLevel("Sopouch");
    const auto scene = show("SceneSopouch");
    Movie* skret = child(scene.get(), "Skret");
    // Klik3 is looked up in ch0 of Brouk3a; child throws if it is missing.
    EXPECT_NE(child(ch0(child(scene.get(), "Brouk3a")), "Klik3"), nullptr) << "Klik3 rides in ch0 of Brouk3a";
    actions["SkretDole"] = stopEmitter();
    actions["KrajRoury"] = stopEmitter();
    actions["ZKokonu"] = [&](Movie*) {
        // The hop out of the cocoon: the gnome's ch0 steps one frame and plays on.
        ch0(skret)->nextFrame();
        ch0(skret)->play();
    };
    ASSERT_TRUE(until("SkretDole", 3));
    skret->gotoAndStop(2);  // "P0"
    ASSERT_TRUE(until("KrajRoury", 3));
    child(scene.get(), "Blitka")->play();  // "Poskok"
    skret->gotoAndStop(3);
    child(scene.get(), "Roury")->gotoAndStop(3);
    ASSERT_TRUE(until("KokonDole", 3));
    // The gnome's ch0 must have a second frame for ZKokonu to step to.
    EXPECT_TRUE(ch0(skret)->totalFrames() >= 2);
    skret->gotoAndStop(4);  // "Kokon"
    ASSERT_TRUE(until("Odchod", 5));
    // By Odchod, the gnome's ch0 has reached frame 30 or beyond.
    EXPECT_GE(ch0(skret)->currentFrame(), 30);
    // The beetles and the hop's own labels run alongside.
    EXPECT_EQ(story({"Ble1", "Ble0", "BroukSpadl", "BroukTop", "RouryPlay", "Poskocil"}),
              (std::vector<std::string>{"SkretDole", "KrajRoury", "KokonDole", "ZKokonu", "Odchod"}));
}


TEST_F(LevelWiringTest, KompotarnaFreshArrivalOpensTheHatchAndGoesDown) {
    loadLevel("Kompotarna");
    const auto scene = show("LednickaVse");
    auto* layer = dynamic_cast<engine::display::DisplayObjectContainer*>(scene.get());
    Movie* skret = child(layer, "Skret");
    Movie* lednicka = child(layer, "Lednicka");
    Movie* snura = child(layer, "Snura");
    auto* dira = dynamic_cast<engine::display::DisplayObjectContainer*>(layer->getChildByName("Dira"));
    ASSERT_NE(dira, nullptr);
    lednicka->gotoAndStop(2);  // the set-up: the fridge stopped
    // The door is a named movie inside the fridge, looked up after the fridge is set to frame 2.
    Movie* dvere = child(lednicka, "Dvere");
    EXPECT_NE(dvere->getChildByName("Dv"), nullptr) << "the door leaf carries the fridge's sensor";
    EXPECT_NE(dynamic_cast<Movie*>(lednicka->getChildByName("Vrneni")), nullptr);
    // mys is 0 before the mouse, 1 once DvereOpen has started it, 2 when it is out and 4 once it
    // is gone; held is true while the door is pressed.
    int mys = 0;
    bool held = false;
    actions["ULednicky"] = [&](Movie*) { skret->gotoAndStop(2); };
    actions["DvereOpen"] = [&](Movie* m) {
        if (mys == 0) {
            child(layer, "Mys")->play();
            mys = 1;
        }
        // The door stops while it is held or right after it started the mouse, and goes on
        // otherwise.
        if (held || mys == 1) m->stop();
    };
    actions["MysVenku"] = [&](Movie*) {
        mys = 2;
        // MysVenku resumes the door unless it is still held.
        if (!held) dvere->play();
    };
    actions["MysPryc"] = [&](Movie*) {
        mys = 4;
        dira->addChild(Assets::getTimelineObject("BordelPad"));
    };
    actions["Zastrcka1"] = [&](Movie*) { snura->gotoAndStop(2); };
    actions["Zastrcka3"] = [&](Movie*) {
        ch0(lednicka)->play();
        child(lednicka, "Vrneni")->play();
        snura->gotoAndStop(4);
    };

    child(layer, "Pad")->play();  // a fresh arrival
    ASSERT_TRUE(until("ULednicky", 3));
    held = true;
    dvere->play();  // press on "Lednicka"
    ASSERT_TRUE(until("DvereOpen", 3));
    held = false;
    dvere->play();  // release
    ASSERT_TRUE(until("Bordel0", 5));
    EXPECT_EQ(mys, 4);
    dira->addChild(Assets::getTimelineObject("RozdvojkaPad"));  // the second "Dira" tap
    ASSERT_TRUE(until("RozdvojkaVypadla", 3));
    child(layer, "Drat")->gotoAndStop(2);  // the splitter dropped on the socket
    ch0(snura)->play();                    // press on "Snura"
    ASSERT_TRUE(until("Zastrcka1", 3));
    snura->gotoAndStop(3);  // pressed again, the splitter plugged in
    ASSERT_TRUE(until("PoklopOn", 3));
    // Zastrcka3 put the cord on frame 4.
    EXPECT_EQ(snura->currentFrame(), 4);
    skret->setVisible(false);  // the hook
    child(layer, "Hacek")->gotoAndStop(2);
    ASSERT_TRUE(until("ULednicky", 3));
    skret->gotoAndStop(6);  // "Poklop"
    // Setting frame 6 is expected to make the hidden gnome visible again.
    EXPECT_TRUE(skret->visible()) << "the gnome's states show him again";
    ASSERT_TRUE(until("OdchodKanal", 3));
    EXPECT_EQ(story(), (std::vector<std::string>{"ULednicky", "DvereOpen", "MysVenku", "MysPryc", "Bordel0",
                                                 "RozdvojkaVypadla", "Zastrcka1", "Zastrcka3", "PoklopOn", "ULednicky",
                                                 "OdchodKanal"}));
}

TEST_F(LevelWiringTest, BudoarFreesTheGnomeUnlocksTheWheelAndTakesTheLift) {
    loadLevel("Budoar");
    const auto scene = show("SceneBudoar");
    auto* layer = dynamic_cast<engine::display::DisplayObjectContainer*>(scene.get());
    Movie* boss = child(layer, "Boss");
    Movie* kolo = child(layer, "Kolo");
    bool rodAtSkull = false, unlocked = false;
    engine::display::DisplayObject* trilobit = nullptr;
    // The shell reports the named objects it places; the test keeps the one named Trilobit.
    shell.onNamed = [&](engine::display::DisplayObject* object) {
        if (object->name() == "Trilobit") trilobit = object;
    };
    actions["SkretLapeny"] = [&](Movie*) { boss->gotoAndStop(3); };
    // Once unlocked, the wheel goes to 7. With the rod at the skull it goes to 3, and the boss's
    // action starts if he is on frame 3. Before either, nothing happens.
    actions["PesKoloCeka"] = [&](Movie*) {
        if (unlocked) {
            kolo->gotoAndStop(7);
        } else if (rodAtSkull) {
            kolo->gotoAndStop(3);
            if (boss->currentFrame() == 3) ch0(boss)->play();
        }
    };
    actions["SkretVyplivly"] = [&](Movie*) { boss->gotoAndStop(2); };
    actions["KlicZem"] = stopEmitter();
    actions["Odemcel"] = [&](Movie*) {
        unlocked = true;
        kolo->gotoAndStop(5);
    };
    actions["PsikVen"] = [&](Movie*) { ch0(boss)->play(); };
    actions["UVytahu"] = stopEmitter();

    ASSERT_TRUE(until("SkretLapeny", 3));
    ASSERT_NE(trilobit, nullptr) << "the trilobite is placed after the set-up";
    EXPECT_NE(dynamic_cast<Movie*>(trilobit->parent()), nullptr) << "its parent must be a movie";
    child(layer, "Burt")->gotoAndStop(2);  // the rod dropped at the skull
    rodAtSkull = true;
    ASSERT_TRUE(until("SkretVolny", 10));
    // The rod at the skull has put the wheel on 3 by the time the gnome is free.
    EXPECT_EQ(kolo->currentFrame(), 3);
    boss->gotoAndStop(6);  // "Kreslo"
    ASSERT_TRUE(until("KlicZem", 3));
    // The key is a child of the boss's current action, ch0, found after KlicZem.
    Movie* klic = child(ch0(boss), "Klic");
    EXPECT_EQ(klic->currentFrame(), 1);
    klic->gotoAndStop(2);  // lifted
    klic->play();          // dropped into the wheel
    ch0(boss)->play();
    ASSERT_TRUE(until("UVytahu", 10));
    // Odemcel set unlocked, so the next PesKoloCeka put the wheel on 7.
    EXPECT_EQ(kolo->currentFrame(), 7);
    child(layer, "VytahBtn")->gotoAndStop(1);
    child(layer, "Vytah")->play();
    ASSERT_TRUE(until("Odchod", 3));
    // The wheel's loop, and the boss's glances at the set and the button while he holds the gnome.
    EXPECT_EQ(story({"PesKoloCeka", "Tlac1", "TestTlac", "Tlac0"}), (std::vector<std::string>{"SkretLapeny", "SkretVyplivly", "SkretVolny", "KlicZem",
                                                               "Odemcel", "PsikVen", "UVytahu", "Odchod"}));
}


TEST_F(LevelWiringTest, PlaninaLandsTheGnomeWakesThePlantAndSendsTheBeetleOn) {
    loadLevel("Planina");
    const auto scene = show("ScenePlanina");
    auto* layer = dynamic_cast<engine::display::DisplayObjectContainer*>(scene.get());
    // KlikBrouk must exist right after show, before any time runs.
    EXPECT_NE(layer->getChildByName("KlikBrouk"), nullptr) << "placed in the first frame";
    Movie* padak = child(layer, "SkretPadak");
    EXPECT_NE(padak->getChildByName("KlikSkret"), nullptr);
    Movie* kvet = child(layer, "Kvet");
    Movie* slahoun = child(layer, "Slahoun");
    Movie* pes = child(layer, "Pes");
    Movie* broucek = child(layer, "Broucek");
    bool pesVen = false, zvedani = false;
    actions["SkretDole"] = stopEmitter();
    actions["Slah"] = [&](Movie*) { kvet->play(); };
    actions["KvetOtevreny"] = [&](Movie*) {
        kvet->stop();
        slahoun->play();
    };
    actions["Zvedani"] = [&](Movie*) { zvedani = true; };
    // While pesVen is false the loop simply goes on; once it is set, TestPes plays the parent of
    // the movie that raised it.
    actions["TestPes"] = [&](Movie* m) {
        if (pesVen) dynamic_cast<Movie*>(m->parent())->play();
    };
    actions["PesVenku"] = stopEmitter();
    actions["PesSloup"] = [&](Movie*) { pes->gotoAndStop(2); };
    actions["BroukCeka"] = [&](Movie*) { slahoun->play(); };

    padak->gotoAndPlay(2);  // the "KlikSkret" tap
    ASSERT_TRUE(until("SkretDole", 3));
    // SkretDole's action stopped the parachute.
    EXPECT_FALSE(padak->isPlaying());
    ASSERT_TRUE(until("Pestik1", 5));
    // Zvedani may already have come during the wait for Pestik1, which until would not see again;
    // the flag covers that case.
    ASSERT_TRUE(until("Zvedani", 3) || zvedani);
    broucek->gotoAndStop(2);  // dropped on the plant
    slahoun->stop();
    ASSERT_TRUE(until("BroukCeka", 3));
    pes->gotoAndStop(4);  // the "BroukCeka" tap
    broucek->gotoAndStop(3);
    ASSERT_TRUE(until("Odchod", 3));
    EXPECT_EQ(story({"Zvedani", "Motyl1"}), (std::vector<std::string>{"SkretDole", "Slah", "KvetOtevreny", "Pestik1", "BroukCeka",
                                                            "Odchod"}));
    // The dog's coming out, asked for by its loop once he may come.
    pesVen = true;
    pes->gotoAndStop(1);
    ASSERT_TRUE(until("PesVenku", 3));
    ch0(pes)->play();  // the "PesVenku" tap
    ASSERT_TRUE(until("PesSloup", 3));
    // PesSloup put the dog on frame 2.
    EXPECT_EQ(pes->currentFrame(), 2);
}


TEST_F(LevelWiringTest, LesFromThePlainSendsTheDogIntoTheBurrow) {
    loadLevel("Les");
    const auto scene = show("LesVse");
    auto* layer = dynamic_cast<engine::display::DisplayObjectContainer*>(scene.get());
    Movie* pesD = child(layer, "PesD");
    Movie* rolnicka = child(layer, "Rolnicka1");
    Movie* faja = child(layer, "HnizdoFaja");
    Movie* muzik = child(layer, "Muzik");
    // The lamp loops on from frame 1 each time.
    actions["LampLoop"] = [&](Movie* m) { m->gotoAndPlay(1); };
    actions["PsikDStop"] = [&](Movie*) { pesD->nextFrame(); };
    actions["StrakaRolnicka"] = [&](Movie*) {
        child(layer, "RolnickaVetev")->gotoAndStop(1);
        rolnicka->play();
    };
    actions["SypeHnizdo"] = [&](Movie*) {
        child(layer, "HnizdoRol")->play();
        // HnizdoFaja is played only while it and Muzik are both on frame 1.
        if (faja->currentFrame() == 1 && muzik->currentFrame() == 1) faja->play();
    };
    actions["FajfkaDole"] = [&](Movie*) { faja->stop(); };
    actions["PsikDKoren"] = [&](Movie*) {
        // PsikDKoren resets PesD to frame 1 and puts PesNora on 2.
        pesD->gotoAndStop(1);
        child(layer, "PesNora")->gotoAndStop(2);
    };
    // The end of the fade-in.
    child(layer, "Skret")->gotoAndStop(2);
    pesD->gotoAndStop(2);
    child(layer, "Brouci")->play();
    ASSERT_TRUE(until("PsikDStop", 3));
    // Set to 2, then stepped once by PsikDStop: 3.
    EXPECT_EQ(pesD->currentFrame(), 3);
    auto* panting = dynamic_cast<engine::display::DisplayObjectContainer*>(pesD->getChildAt(0));
    ASSERT_NE(panting, nullptr);
    ASSERT_GE(panting->numChildren(), 2);
    EXPECT_NE(dynamic_cast<Movie*>(panting->getChildAt(1)), nullptr) << "child 1 of ch0 is the panting";
    // The bell dropped on the branch.
    rolnicka->gotoAndStop(2);
    child(layer, "RolnickaVetev")->nextFrame();
    child(layer, "Straka")->play();
    ASSERT_TRUE(until("FajfkaDole", 5));
    // The pipe delivered to the musician, then the tap on "Nora".
    muzik->gotoAndStop(2);
    ch0(muzik)->play();
    pesD->gotoAndStop(4);
    ASSERT_TRUE(until("KorenVchazi", 3));
    // With the pipe the musician asks for a tap ("ReklTabak") before the dog reaches the burrow.
    EXPECT_EQ(story({"LampLoop"}), (std::vector<std::string>{"PsikDStop", "StrakaRolnicka", "RolnickaNarostla",
                                                            "SypeHnizdo", "FajfkaDole", "ReklTabak", "PsikDKoren",
                                                            "KorenVchazi"}));
    // Every RolnickaNarostla must come from Rolnicka1 itself.
    for (const auto& l : shell.labels)
        if (l.label == "RolnickaNarostla") {
            EXPECT_EQ(l.movie, rolnicka) << "the bell raises RolnickaNarostla itself";
        }
    auto* hubky = dynamic_cast<engine::display::DisplayObjectContainer*>(layer->getChildByName("Hubky1"));
    ASSERT_NE(hubky, nullptr);
    // Only the first mushroom of Hubky1 is checked.
    EXPECT_NE(dynamic_cast<Movie*>(ch0(hubky->getChildAt(0))), nullptr) << "each mushroom's ch0 is a movie";
}

TEST_F(LevelWiringTest, LesFromTheBurrowOpensTheLanternAndLeaves) {
    loadLevel("Les");
    const auto scene = show("LesVse");
    auto* layer = dynamic_cast<engine::display::DisplayObjectContainer*>(scene.get());
    Movie* pesD = child(layer, "PesD");
    Movie* muzik = child(layer, "Muzik");
    Movie* skret = child(layer, "Skret");
    Movie* lampion = child(layer, "Lampion");
    // looping keeps the lamp's loop going until the tobacco arrives; gone switches KouriLoop from
    // looping back to frame 2 to setting Muzik on frame 5.
    bool looping = true, gone = false;
    engine::display::DisplayObject* svetlucha = nullptr;
    // svetlucha is set when a placed object named SvetluchaSensor is reported.
    shell.onNamed = [&](engine::display::DisplayObject* object) {
        if (object->name() == "SvetluchaSensor") svetlucha = object;
    };
    actions["LampLoop"] = [&](Movie* m) {
        if (looping) m->gotoAndPlay(1);
    };
    actions["PsikUVenku"] = [&](Movie*) {
        child(layer, "PesNora")->gotoAndStop(1);
        pesD->gotoAndStop(5);
    };
    actions["PustilTabak"] = [&](Movie*) { child(layer, "TabakZem")->gotoAndPlay(3); };
    // Rozevre plays the lantern's ch0 from the label Otevira, which is left out of the story.
    actions["Rozevre"] = [&](Movie*) { ch0(lampion)->gotoAndPlay("Otevira"); };
    actions["Otevreny"] = stopEmitter();
    actions["KouriLoop"] = [&](Movie* m) {
        if (gone)
            muzik->gotoAndStop(5);
        else
            m->gotoAndPlay(2);
    };
    actions["Odchod"] = [&](Movie*) {
        // Odchod sets PesD to 7 and the gnome to 4 before SkretOdchazi.
        pesD->gotoAndStop(7);
        skret->gotoAndStop(4);
    };
    skret->gotoAndStop(3);
    muzik->gotoAndStop(6);
    child(layer, "PesNora")->gotoAndStop(3);  // the end of the fade-in
    ASSERT_TRUE(until("PustilTabak", 3));
    muzik->gotoAndStop(3);  // the tobacco delivered
    looping = false;
    ASSERT_TRUE(until("Otevreny", 5));
    ASSERT_NE(svetlucha, nullptr) << "the open lantern places the firefly";
    gone = true;  // the tap on "Svetlucha"
    ASSERT_TRUE(until("SkretOdchazi", 5));
    EXPECT_EQ(story({"LampLoop", "KouriLoop", "Otevira"}),
              (std::vector<std::string>{"PsikUVenku", "PustilTabak", "Rozevre", "Otevreny", "Odchod", "SkretOdchazi"}));
}

}  // namespace
