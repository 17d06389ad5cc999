// The synthetic level set as a player sees it (real GL pixels): in the space and night scenes the
// sky over the art is dark, and the star field that turns behind the scene shows through it as
// light specks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/geom/Point.h"
#include "scenes/Scene.h"
#include "support/Playthrough.h"

namespace {

struct StarryScene {
    std::string scene, arrival;
    std::int32_t resumeLevel;
};

void PrintTo(const StarryScene& s, std::ostream* out) { *out << s.scene; }

// Every scene that shows the star field, with the arrival of the whole-game walk.
const std::vector<StarryScene>& starryScenes() {
    static const std::vector<StarryScene> table = {
        {"Logo", "", 0},         {"Intro", "Logo", 0},  {"Poklop", "Intro", 1},
        {"Snekoun", "Poklop", 2}, {"Planina", "Poklop", 7}, {"Les", "Planina", 8},
        {"Majak", "Les", 10},    {"Tuleni", "Majak", 11}, {"Konec", "Majak", 11},
    };
    return table;
}

int luminance(std::uint32_t argb) {
    return (299 * static_cast<int>((argb >> 16) & 0xFF) + 587 * static_cast<int>((argb >> 8) & 0xFF) +
            114 * static_cast<int>(argb & 0xFF)) /
           1000;
}

class StarrySky : public km2test::Playthrough, public testing::WithParamInterface<StarryScene> {};

TEST_P(StarrySky, TheStarFieldShowsAsLightSpecksOnTheDarkSky) {
    const StarryScene& s = GetParam();
    std::string why;
    if (!useGl(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
    runtime.stage().setStageSize(480, 360);
    boot(s.scene, s.arrival, {.resumeLevel = s.resumeLevel, .maxLevel = s.resumeLevel});
    fadeEnd();
    scenes::Scene* scene = core::Global::currentScene.get();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->_layerHvezdy && scene->AnimSkretLayer) << "the scene shows no star field";

    // The same frame drawn twice, with and without the star field.
    const auto withStars = drawnNow();
    scene->_layerHvezdy->setVisible(false);
    const auto withoutStars = drawnNow();
    scene->_layerHvezdy->setVisible(true);
    ASSERT_TRUE(withStars && withoutStars);

    // The art's rectangle on the stage (its layer's pivot is the middle of the art).
    engine::display::DisplayObjectContainer& layer = *scene->AnimSkretLayer;
    host::geom::Point from, to;
    layer.localToGlobal({layer.pivotX() - 850, layer.pivotY() - 600}, from);
    layer.localToGlobal({layer.pivotX() + 850, layer.pivotY() + 600}, to);
    const int left = std::max(0, static_cast<int>(from.x) + 1), top = std::max(0, static_cast<int>(from.y) + 1);
    const int right = std::min(withStars->width(), static_cast<int>(to.x) - 1);
    const int bottom = std::min(withStars->height(), static_cast<int>(to.y) - 1);
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);

    int area = 0, dark = 0, specks = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            ++area;
            const int behind = luminance(withoutStars->getPixel32(x, y));
            if (behind >= 80) continue;
            ++dark;
            if (luminance(withStars->getPixel32(x, y)) >= behind + 40) ++specks;
        }
    }
    EXPECT_GE(dark, area / 3) << "the art is not dark: " << dark << " of " << area << " pixels";
    EXPECT_GE(specks, 12) << "no light stars on the dark sky (" << specks << " pixels)";
    // Specks, not a light sky: the stars are small.
    EXPECT_LT(specks, dark / 10) << specks << " of " << dark << " dark pixels lit";
}

INSTANTIATE_TEST_SUITE_P(LevelSetPictures, StarrySky, testing::ValuesIn(starryScenes()),
                         [](const testing::TestParamInfo<StarryScene>& info) { return info.param.scene; });

}  // namespace
