// The native side's conversions into runtime objects that no function of the table returns yet:
// dates, and scores with their player. The script side defines no score or player class, so the
// tests define stand-ins that record what the builders set, in order.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/external/Date.h"
#include "host/external/NativeCallFrame.h"
#include "host/external/ScriptObject.h"
#include "host/platform/GameService.h"
#include "native/GC_TypeConversion.h"
#include "support/ExtensionFixture.h"

namespace {

using host::external::CallFrame;
using host::external::Date;
using host::external::ScriptClasses;
using host::external::ScriptObject;
using host::platform::Score;
using host::platform::Timestamp;
using native::GC_TypeConversion;

// An object of a script class that takes every property and remembers the order.
class Recorder : public ScriptObject {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    const std::string& className() const override { return name_; }
    // Accepts any name and appends it with its value, so tests can check both the order and any
    // repeats of what a builder set.
    SetResult setProperty(std::string_view name, const lang::Value& value) override {
        set.emplace_back(std::string(name), value);
        return SetResult::Ok;
    }
    // Property names in the order they were set, repeats included.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : set) out.push_back(p.first);
        return out;
    }
    // Returns the value of the first entry with that name, or a null Value when the name was never
    // set.
    lang::Value operator[](const std::string& name) const {
        for (const auto& p : set) {
            if (p.first == name) return p.second;
        }
        return {};
    }
    std::vector<std::pair<std::string, lang::Value>> set;

private:
    std::string name_;
};

// Builds a platform timestamp from a count of milliseconds.
Timestamp at(std::int64_t ms) {
    return Timestamp(std::chrono::milliseconds(ms));
}

// Gives each test a converter and a call frame, as a native call would have; the base fixture
// supplies gameService and its player.
class GC_TypeConversionTest : public km2test::ExtensionFixture {
protected:
    // What a script side with score and player classes would offer.
    static void defineScoreClasses() {
        // Registers a factory under both class names, and each factory makes a Recorder that
        // reports the name it was made under. Until this runs, neither class exists, and builders
        // that need them fail.
        for (const char* name : {GC_TypeConversion::kScoreClass, GC_TypeConversion::kPlayerClass}) {
            ScriptClasses::define(name, [name] { return lang::Ref<ScriptObject>(lang::make<Recorder>(name)); });
        }
    }

    // A score with every field set, used as the base that the edge cases modify.
    static Score fullScore() {
        Score score;
        score.category = "kelpmoor.fastest";
        score.value = 4711;
        score.formattedValue = "4,711 pearls";
        score.date = at(1797424496789);
        score.rank = 3;
        return score;
    }

    GC_TypeConversion converter;
    CallFrame frame;  // as inside a native call
};

// Sub-millisecond parts are dropped, so 1234 ms plus 567 microseconds gives 1234, and times before
// 1970 stay negative. A null timestamp is rejected and leaves the out object as it was.
TEST_F(GC_TypeConversionTest, DatesBecomeRuntimeDatesInMillisecondsSince1970) {
    const struct {
        Timestamp in;
        double ms;
    } cases[] = {
        {at(0), 0.0},
        {at(1797424496789), 1797424496789.0},
        {at(-1500), -1500.0},  // before 1970
        {at(1234) + std::chrono::microseconds(567), 1234.0},  // the runtime keeps whole milliseconds
    };
    for (const auto& c : cases) {
        NXObject object = nullptr;
        ASSERT_EQ(converter.getDateAsObject(&c.in, object), NX_OK);
        const auto date = CallFrame::unwrap(object)->as<Date>();
        ASSERT_TRUE(date);
        EXPECT_EQ(date->time(), c.ms);
    }
    NXObject untouched = nullptr;
    EXPECT_EQ(converter.getDateAsObject(nullptr, untouched), NX_INVALID_ARGUMENT);
    EXPECT_EQ(untouched, nullptr);
}

// The target is made through the script class registered above. Setting a null date is rejected
// without calling setProperty, so only one entry is recorded.
TEST_F(GC_TypeConversionTest, ADatePropertyHoldsADate) {
    defineScoreClasses();
    NXObject target = nullptr;
    ASSERT_EQ(NXNewObject(GC_TypeConversion::kScoreClass, 0, nullptr, &target, nullptr), NX_OK);
    const Timestamp when = at(86400000);
    EXPECT_EQ(converter.setObjectPropertyToDate(target, "date", &when), NX_OK);
    EXPECT_EQ(converter.setObjectPropertyToDate(target, "date", nullptr), NX_INVALID_ARGUMENT);
    const auto recorder = CallFrame::unwrap(target)->as<Recorder>();
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->set.size(), 1u);  // the missing date set nothing
    const auto date = (*recorder)["date"].as<Date>();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->time(), 86400000.0);
}

// Fields are set in a fixed order, with the player object between date and rank. Value and rank
// arrive as Int values rather than Numbers. The player's alias comes from the service player's
// nickname, and isFriend is false for the local player.
TEST_F(GC_TypeConversionTest, AScoreCarriesItsFieldsInOrderAndItsPlayer) {
    defineScoreClasses();
    gameService->player->nickname = "Kelp";
    const Score score = fullScore();
    NXObject object = nullptr;
    ASSERT_EQ(converter.getGKScoreAsObject(&score, gameService->player.get(), object), NX_OK);
    const auto made = CallFrame::unwrap(object)->as<Recorder>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), "net.zorovovirezud.ANETolvaneIOS.GCScore");
    EXPECT_EQ(made->names(),
              (std::vector<std::string>{"category", "value", "formattedValue", "date", "player", "rank"}));
    EXPECT_EQ((*made)["category"], lang::Value("kelpmoor.fastest"));
    EXPECT_TRUE((*made)["value"].isInt());
    EXPECT_EQ((*made)["value"], lang::Value(4711));
    EXPECT_EQ((*made)["formattedValue"], lang::Value("4,711 pearls"));
    const auto date = (*made)["date"].as<Date>();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->time(), 1797424496789.0);
    EXPECT_TRUE((*made)["rank"].isInt());
    EXPECT_EQ((*made)["rank"], lang::Value(3));
    const auto player = (*made)["player"].as<Recorder>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->className(), "net.zorovovirezud.ANETolvaneIOS.GCPlayer");
    EXPECT_EQ(player->names(), (std::vector<std::string>{"id", "alias", "isFriend"}));
    EXPECT_EQ((*player)["id"], lang::Value("G:1234"));
    EXPECT_EQ((*player)["alias"], lang::Value("Kelp"));
    EXPECT_EQ((*player)["isFriend"], lang::Value(false));
}

// A default score with only value and rank set lacks a category, formatted text and date, and
// those are not set at all. A rank of 0 and a negative value are still set.
TEST_F(GC_TypeConversionTest, AScoreLeavesOutWhatItLacks) {
    defineScoreClasses();
    Score score;
    score.value = -12;
    score.rank = 0;
    NXObject object = nullptr;
    ASSERT_EQ(converter.getGKScoreAsObject(&score, gameService->player.get(), object), NX_OK);
    const auto made = CallFrame::unwrap(object)->as<Recorder>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->names(), (std::vector<std::string>{"value", "player", "rank"}));
    EXPECT_EQ((*made)["value"], lang::Value(-12));
}

// Without registered classes, the builder reports that the name is missing and leaves the out
// object null. With them, a null score, a null player, or a value or rank outside int32 is
// invalid, while exactly INT32_MAX and INT32_MIN are accepted. An object comes out only on
// success.
TEST_F(GC_TypeConversionTest, AScoreThatCannotBeMadeMakesNothing) {
    const Score full = fullScore();
    Score tooHigh = full;
    tooHigh.value = std::int64_t{1} << 31;  // a service's 64-bit value that 32 bits cannot hold
    Score tooLow = full;
    tooLow.rank = std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1;
    Score edge = full;
    edge.value = std::numeric_limits<std::int32_t>::max();
    edge.rank = std::numeric_limits<std::int32_t>::min();
    const auto* player = gameService->player.get();

    // Without a script-side score class (as the game ships) the builder says so.
    NXObject object = nullptr;
    EXPECT_EQ(converter.getGKScoreAsObject(&full, player, object), NX_NO_SUCH_NAME);
    EXPECT_EQ(object, nullptr);

    defineScoreClasses();
    const struct {
        const char* what;
        const Score* score;
        const host::platform::LocalPlayer* player;
        NXResult result;
    } cases[] = {
        {"no score", nullptr, player, NX_INVALID_ARGUMENT},
        {"no player", &full, nullptr, NX_INVALID_ARGUMENT},
        {"value past 32 bits", &tooHigh, player, NX_INVALID_ARGUMENT},
        {"rank past 32 bits", &tooLow, player, NX_INVALID_ARGUMENT},
        {"the 32-bit limits", &edge, player, NX_OK},
    };
    for (const auto& c : cases) {
        NXObject out = nullptr;
        EXPECT_EQ(converter.getGKScoreAsObject(c.score, c.player, out), c.result) << c.what;
        EXPECT_EQ(out != nullptr, c.result == NX_OK) << c.what;
    }
}

}  // namespace
