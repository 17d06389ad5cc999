/*
 * Sets up and tears down the timeline test world. The constructor may start an engine, and it
 * installs the recording shell. Definitions, strings and shape buffers collect in the fixture
 * until load writes them into one pack and loads it. movie and sprite fetch registry objects and
 * park them under root, which the destructor empties before it resets statics.
 */
#include "TimelineTestSupport.h"

#include "engine/animation/Juggler.h"
#include "support/Statics.h"

namespace km2test {

TimelineTest::TimelineTest(bool nullEngine) {
    if (nullEngine) startEngine();
    display::ITimelineShell::install(&shell);
}

TimelineTest::~TimelineTest() {
    root->removeChildren();
    // The pooled movies go while the engine that drew them still lives.
    resetStatics();
}

void TimelineTest::strings(std::vector<std::pair<std::int16_t, std::string>> entries) {
    pool.insert(pool.end(), entries.begin(), entries.end());
}

// The string pool and shape buffer sections are written only when something was added; the
// timeline block is always written.
void TimelineTest::load() {
    lvl::LevelWriter w;
    w.useLevel("Test");
    if (!pool.empty()) w.stringPool(pool);
    if (!shapes.buffers().empty()) w.shapeBuffers(shapes.buffers());
    w.timelineData(block).end();
    writePack("Test", w);
    loadPacks({"Test"});
}

lang::Ref<display::TimelineMovie> TimelineTest::movie(std::uint16_t id) {
    auto object = core::Assets::getTimelineObjectByID(id);
    auto result = lang::as<display::TimelineMovie>(object);
    // EXPECT rather than ASSERT: a definition of the wrong kind fails the test but returns null,
    // and null is never added to root.
    EXPECT_TRUE(result) << "definition " << id << " is no movie";
    if (result) root->addChild(result);
    return result;
}

lang::Ref<display::TimelineSprite> TimelineTest::sprite(std::uint16_t id) {
    auto result = lang::as<display::TimelineSprite>(core::Assets::getTimelineObjectByID(id));
    EXPECT_TRUE(result) << "definition " << id << " is no sprite";
    if (result) root->addChild(result);
    return result;
}

// The whole span goes to the main juggler in one advanceTime call.
void TimelineTest::tick(double seconds) { engine->juggler()->advanceTime(seconds); }

}  // namespace km2test
