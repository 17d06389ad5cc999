// The progress record: its start values (music volume and start are NaN, not 0), and the three
// puzzle tables, which stay the same objects for the whole run and are reset in place.

#include <gtest/gtest.h>

#include <cmath>

#include "States.h"
#include "constatns/Items.h"

namespace {

using game::States;

TEST(States, StartValuesAndTablesThatLiveForTheRun) {
    EXPECT_EQ(States::maxLevel, -1);
    EXPECT_EQ(States::resumeLevel, 0);
    EXPECT_TRUE(std::isnan(States::musicVolume));
    EXPECT_TRUE(std::isnan(States::musicStart));
    EXPECT_EQ(States::masterVolume, 1.0);
    EXPECT_TRUE(States::musicName.isNull());

    states::StatesMajak* majak = States::Majak.get();
    States::Majak->balonek = 3;
    States::Majak->napity = true;
    States::Tuleni->fukNavic = 4;
    States::Kompotarna->rozdvojka = 2;
    States::Kompotarna->ufonOpravuje = true;
    EXPECT_EQ(States::Majak.get(), majak);  // a scene that comes back sees the change
    EXPECT_EQ(States::Majak->balonek, 3);

    States().reset();
    EXPECT_EQ(States::Majak.get(), majak);
    EXPECT_EQ(States::Majak->balonek, 1);
    EXPECT_FALSE(States::Majak->napity);
    EXPECT_EQ(States::Majak->konev, 1);
    EXPECT_EQ(States::Tuleni->fukNavic, 0);
    EXPECT_EQ(States::Tuleni->vidle, 1);
    EXPECT_EQ(States::Kompotarna->rozdvojka, 0);
    EXPECT_FALSE(States::Kompotarna->ufonOpravuje);

    EXPECT_STREQ(constatns::Items::sem, "IconSem");
    EXPECT_STREQ(constatns::Items::jing, "IconJingJang");
}

}  // namespace
