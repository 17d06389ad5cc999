#include "support/GameWalk.h"

#include <gtest/gtest.h>

namespace km2test {

void GameWalk::expectExitTo(const std::string& scene, const std::string& arrival) {
    const std::string target = "\"" + scene + "\", \"" + arrival + "\"";
    auto exitHeard = [&] {
        for (const std::string& line : records()) {
            if (line.rfind("zatmeni(true, ", 0) == 0 && line.find(target) != std::string::npos) return true;
        }
        return false;
    };
    for (int frame = 0; frame < 60 * 30 && !exitHeard(); ++frame) advance(1.0 / 60.0);
    ASSERT_TRUE(exitHeard()) << "no exit to " << scene << " (" << arrival << ")\n" << dump();
    ASSERT_TRUE(untilScene(scene, 15)) << scene << " did not start\n" << dump();
}

bool GameWalk::achieved(const std::string& name) const { return heard("addAchievement(\"" + name + "\")"); }

}  // namespace km2test
