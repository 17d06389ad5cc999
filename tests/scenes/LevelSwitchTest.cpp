// Scene switches between real levels of the synthetic set: what a level loads (heap blocks,
// textures, GPU buffers, pooled display objects, sensors, listeners) goes with it when the game
// leaves its scene, so that going round the same levels again holds nothing more than the first
// round did.

#include <gtest/gtest.h>

#include <string>

#include "core/Global.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

struct Visit {
    const char* scene;
    const char* arrival;
};

class LevelSwitches : public km2test::Playthrough {
protected:
    // Switches as a fade's end does and lets the scene run for a second.
    void enter(const Visit& visit) {
        Global::instance().lastScenePosition = lang::String(visit.arrival);
        Global::instance().loadScene(visit.scene);
        ASSERT_TRUE(untilScene(visit.scene)) << dump();
        advance(1.0);
        // The harness keeps every record and trace line: they would grow with each visit.
        clearRecords();
        trace.clear();
    }
};

TEST_F(LevelSwitches, RoundsOfRealLevelsLeaveNothingBehind) {
    // The forest, the burrow and the plain in turn. The first round loads and releases each level
    // once: a level's image-file textures (its palette) stay for the whole run by design, and the
    // pools and tables fill to their working size.
    const Visit round[] = {{"Nora", "Les"}, {"Planina", "Poklop"}, {"Les", "Planina"}};
    boot("Les", "Planina");
    advance(1.0);
    for (const Visit& visit : round) ASSERT_NO_FATAL_FAILURE(enter(visit));
    const km2test::Footprint before = footprint();
    for (int i = 0; i < 3; ++i) {
        for (const Visit& visit : round) ASSERT_NO_FATAL_FAILURE(enter(visit)) << "round " << i;
    }
    const km2test::Footprint after = footprint();
    EXPECT_EQ(after.heapFreeBytes, before.heapFreeBytes);
    EXPECT_EQ(after.baseTextures, before.baseTextures);
    EXPECT_EQ(after.gpuResources, before.gpuResources);
    EXPECT_EQ(after.sensors, before.sensors);
    EXPECT_EQ(after.listeners, before.listeners);
    EXPECT_EQ(after.animatables, before.animatables);
    EXPECT_EQ(after.timers, before.timers);
    // A level left behind would be hundreds of kilobytes (its pooled objects and their vertex
    // data). What does grow, by less and less each round (about 100 bytes in the first, 50 by the
    // twelfth), are the child lists of the pooled movies, each as long as the most children it
    // has held in any level.
    EXPECT_LE(after.allocatedBytes, before.allocatedBytes + 4 * 1024)
        << "grew by " << (after.allocatedBytes - before.allocatedBytes) << " bytes over nine switches";
    EXPECT_TRUE(runtime.reportedErrors().empty()) << runtime.reportedErrors().front();
    EXPECT_EQ(fatalText(), "");
}

}  // namespace
