// BlendMode: the two factor tables, unknown names, and registering modes.

#include <gtest/gtest.h>

#include <string>

#include "engine/display/BlendMode.h"
#include "engine/errors/AbstractClassError.h"
#include "lang/Error.h"

namespace {

using engine::display::BlendMode;

// Reads the two factor tables BlendMode keeps, one for straight and one for premultiplied alpha,
// checks that names without a pair raise ArgumentError, and registers new and existing names to
// show which table each call writes. Registration writes shared static tables; BlendMode::reset
// brings back the built-in pairs and forgets registered names.
class BlendModeTest : public testing::Test {
protected:
    // Joins the two factor names with a space, e.g. "one oneMinusSourceAlpha" for "normal"
    // premultiplied.
    static std::string pair(const char* mode, bool premultiplied) {
        const BlendMode::Factors& f = BlendMode::getBlendFactors(mode, premultiplied);
        return f[0] + " " + f[1];
    }
};

TEST_F(BlendModeTest, BothTablesHoldTheBuiltInModes) {
    struct Row {
        const char* mode;
        const char* straight;
        const char* premultiplied;
    };
    const Row rows[] = {
        {"none", "one zero", "one zero"},
        {"normal", "sourceAlpha oneMinusSourceAlpha", "one oneMinusSourceAlpha"},
        {"add", "sourceAlpha destinationAlpha", "one one"},
        {"multiply", "destinationColor oneMinusSourceAlpha", "destinationColor oneMinusSourceAlpha"},
        {"screen", "sourceAlpha one", "one oneMinusSourceColor"},
        {"erase", "zero oneMinusSourceAlpha", "zero oneMinusSourceAlpha"},
        {"mask", "zero sourceAlpha", "zero sourceAlpha"},
        {"below", "oneMinusDestinationAlpha destinationAlpha", "oneMinusDestinationAlpha destinationAlpha"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pair(row.mode, false), row.straight) << row.mode;
        EXPECT_EQ(pair(row.mode, true), row.premultiplied) << row.mode;
    }
    // Premultiplied is the default table.
    EXPECT_EQ(BlendMode::getBlendFactors("normal")[0], "one");
}

TEST_F(BlendModeTest, NamesWithoutFactorsAreRefused) {
    // Lookup is case-sensitive and "auto" has no pair of its own, so all four names fail alike.
    for (const char* name : {"auto", "", "Normal", "lighten"}) {
        try {
            BlendMode::getBlendFactors(name);
            ADD_FAILURE() << name;
        } catch (const lang::ArgumentError& e) {
            EXPECT_EQ(e.message(), "Invalid blend mode") << name;
        }
    }
    // BlendMode itself cannot be constructed.
    EXPECT_THROW(BlendMode(), engine::errors::AbstractClassError);
}

TEST_F(BlendModeTest, RegisteringFillsTheOtherTableOnlyWhenItLacksTheName) {
    // With no flag the pair goes into the premultiplied table, and into the straight one too
    // because that table has no "glow" yet.
    BlendMode::registerBlendMode("glow", "one", "one");
    EXPECT_EQ(pair("glow", true), "one one");
    EXPECT_EQ(pair("glow", false), "one one");

    // Registering for the straight table replaces its pair and leaves the premultiplied one as it
    // was.
    BlendMode::registerBlendMode("glow", "zero", "one", false);
    EXPECT_EQ(pair("glow", false), "zero one");
    EXPECT_EQ(pair("glow", true), "one one");

    // "add" already exists in both tables, so only the premultiplied pair changes.
    BlendMode::registerBlendMode("add", "sourceAlpha", "one", true);
    EXPECT_EQ(pair("add", true), "sourceAlpha one");
    EXPECT_EQ(pair("add", false), "sourceAlpha destinationAlpha");

    BlendMode::reset();
    EXPECT_EQ(pair("add", true), "one one");
    EXPECT_THROW(BlendMode::getBlendFactors("glow"), lang::ArgumentError);
}

// A pair handed out earlier (the render state may still hold it) keeps its factors when the name is
// registered again; the table answers with the new pair from then on.
TEST_F(BlendModeTest, RegisteringAgainStoresANewPairAndLeavesAnEarlierOneAlone) {
    // Binds a reference to the stored pair itself.
    const BlendMode::Factors& before = BlendMode::getBlendFactors("add");
    BlendMode::registerBlendMode("add", "zero", "sourceColor");
    EXPECT_EQ(before[0], "one");
    EXPECT_EQ(before[1], "one");
    EXPECT_EQ(pair("add", true), "zero sourceColor");
    // The new registration is a separate object at a different address.
    EXPECT_NE(&BlendMode::getBlendFactors("add"), &before);
}

}  // namespace
