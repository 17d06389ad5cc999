// Damaged definitions and callbacks that pull the movie away under the interpreter: every case
// must end (a hang here is a failure of the whole suite) and must touch nothing freed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "core/Assets.h"
#include "lang/Error.h"

namespace {

using display::TimelineMovie;
using display::TimelineSprite;
using engine::display::DisplayObject;
using lang::Ref;
using lang::Value;
using lvl::At;
using lvl::TimelineWriter;

constexpr double kFrame = 1.0 / 25;

class TimelineMendTest : public km2test::TimelineTest {
protected:
    TimelineMendTest() { strings({{1, "start"}, {2, "mid"}}); }
};

TEST_F(TimelineMendTest, OperandsBeyondTheDefinitionEndTheRunOrTheBuild) {
    // A place operation cut after its id, with no end operation.
    TimelineWriter cut = TimelineWriter(2).place(40, 0).showFrame();
    cut.op(1).u16(41);
    define(50, cut);
    TimelineWriter cutSprite = TimelineWriter(1).place(40, 0);
    cutSprite.op(1).u8(41);
    define(51, cutSprite);
    load();

    const Ref<TimelineMovie> m = movie(50);
    tick(kFrame + 0.001);  // the cut frame ends the run: frame 1 again
    EXPECT_EQ(m->currentFrame(), 1);
    EXPECT_EQ(m->numChildren(), 1);
    m->setLoop(false);
    tick(1);
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(m->currentFrame(), 1);

    const Ref<TimelineSprite> s = sprite(51);
    EXPECT_EQ(s->numChildren(), 1);
}

TEST_F(TimelineMendTest, RunsWithoutFramesStopWithALogLine) {
    define(52, TimelineWriter(2).place(40, 0).end());      // no frame boundary
    defineRaw(53, {2, 0, 1, 40, 0, 0, 0, 0});               // one place, no end at all
    define(54, TimelineWriter(0).showFrame().showFrame().end());  // frame count 0
    defineRaw(55, {3, 0});                                  // nothing after the count
    load();
    for (std::uint16_t id : {52, 53, 55}) {
        SCOPED_TRACE(id);
        const Ref<TimelineMovie> m = movie(id);
        EXPECT_FALSE(m->isPlaying());
        tick(1);
        m->play();
        tick(1);
        m->gotoAndPlay(Value(2));
        tick(1);
        EXPECT_FALSE(m->isPlaying());
    }
    EXPECT_TRUE(logged("has no frame"));
    const Ref<TimelineMovie> zero = movie(54);
    EXPECT_TRUE(zero->isPlaying());
    tick(1);  // catching up through a run of no time ends too
    EXPECT_FALSE(zero->isPlaying());
    EXPECT_TRUE(logged("has no frame count"));
}

TEST_F(TimelineMendTest, ADefinitionThatPlacesItselfIsRefused) {
    define(56, TimelineWriter().placeTimeline(56, 0).showFrame().showFrame().end());
    define(57, TimelineWriter().placeTimeline(58, 0).showFrame().end());
    define(58, TimelineWriter().place(40, 0).placeTimeline(59, 1).showFrame().end());
    define(59, TimelineWriter().placeTimeline(57, 0).showFrame().end());
    // A movie placing its own definition in a later frame, while it has no parent.
    define(60, TimelineWriter().showFrame().placeTimeline(60, 0).showFrame().end());
    load();
    for (std::uint16_t id : {56, 57}) {
        try {
            core::Assets::getTimelineObjectByID(id);
            ADD_FAILURE() << id << ": no error";
        } catch (const lang::Error& e) {
            EXPECT_EQ(e.message(), "UNKNOWN OBJ") << id;
        }
    }
    // The failed movie was taken off the juggler: it does not fail again every frame.
    tick(1);

    const Ref<TimelineMovie> lone = lang::as<TimelineMovie>(core::Assets::getTimelineObjectByID(60));
    ASSERT_TRUE(lone);
    try {
        lone->nextFrame();
        ADD_FAILURE() << "no error";
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "UNKNOWN OBJ");
    }
    EXPECT_EQ(lone->numChildren(), 0);
}

TEST_F(TimelineMendTest, MovedEmptyDepthsDoNothingAndPlacesPastTheEndAppend) {
    define(61, TimelineWriter().move(3, At(1, 1)).place(40, 9).place(41, 9).replace(42, 5).showFrame().showFrame().end());
    define(62, TimelineWriter().place(40, 9).place(41, 9).replace(42, 5).showFrame().end());
    load();
    const Ref<TimelineMovie> m = movie(61);
    const Ref<TimelineSprite> s = sprite(62);
    for (engine::display::DisplayObjectContainer* c :
         std::vector<engine::display::DisplayObjectContainer*>{m.get(), s.get()}) {
        ASSERT_EQ(c->numChildren(), 3);
        EXPECT_EQ(c->getChildAt(0)->x(), 0);
    }
    EXPECT_EQ(m->getChildAt(0)->numId(), 40);
    EXPECT_EQ(m->getChildAt(1)->numId(), 41);
    EXPECT_EQ(m->getChildAt(2)->numId(), 42);
}

TEST_F(TimelineMendTest, LabelCallbacksMayStopSeekOrDisposeTheReportingMovie) {
    define(63, TimelineWriter()
                   .labelCallback().place(40, 0).label(1).showFrame()
                   .place(41, 1).showFrame()
                   .showFrame()
                   .place(42, 2).showFrame()
                   .end());
    load();
    struct Case {
        const char* name;
        std::function<void(TimelineMovie*)> handler;
        std::function<void(TimelineMovie&)> check;
    };
    for (const Case& c : std::vector<Case>{
             {"dispose", [](TimelineMovie* m) { m->removeAndDispose(); },
              [](TimelineMovie& m) {
                  EXPECT_FALSE(m.parent());
                  EXPECT_FALSE(m.isPlaying());
                  EXPECT_EQ(m.numChildren(), 0);
              }},
             {"stop", [](TimelineMovie* m) { m->stop(); },
              [](TimelineMovie& m) {
                  EXPECT_EQ(m.currentFrame(), 1);  // the step ended before frame 2 ran
                  EXPECT_EQ(m.numChildren(), 1);
              }},
             {"seek and play", [](TimelineMovie* m) { m->gotoAndPlay(Value(3)); },
              [](TimelineMovie& m) {
                  EXPECT_EQ(m.currentFrame(), 4);  // the step went on with the frame after the target
                  EXPECT_EQ(m.numChildren(), 3);
                  EXPECT_TRUE(m.isPlaying());
              }},
             {"seek and stop", [](TimelineMovie* m) { m->gotoAndStop(Value(3)); },
              [](TimelineMovie& m) {
                  EXPECT_EQ(m.currentFrame(), 3);  // stopped on the target: the step ended there
                  EXPECT_EQ(m.numChildren(), 2);
                  EXPECT_FALSE(m.isPlaying());
              }},
             {"return to the pool", [](TimelineMovie* m) { TimelineMovie::toPool(Ref<TimelineMovie>(m)); },
              [](TimelineMovie& m) {
                  EXPECT_FALSE(m.parent());
                  EXPECT_FALSE(m.isPlaying());
                  EXPECT_EQ(m.numChildren(), 0);
              }},
             {"restart", [](TimelineMovie* m) { m->init(); },
              [](TimelineMovie& m) {
                  EXPECT_EQ(m.currentFrame(), 1);
                  EXPECT_EQ(m.numChildren(), 1);
              }},
         }) {
        SCOPED_TRACE(c.name);
        shell.onLabel = [&](TimelineMovie* m, const std::string&) { c.handler(m); };
        Ref<TimelineMovie> m = movie(63);
        m->setName("Emitter");
        tick(kFrame + 0.001);
        c.check(*m);
        shell.onLabel = nullptr;
        m->removeFromParent();
    }
}

TEST_F(TimelineMendTest, AnEmitterInsideAMovieSeekedBackwardsStopsItsStep) {
    // The parent places the emitter in frame 1; the emitter reports "start" on its second step.
    define(64, TimelineWriter().placeTimeline(65, 0).showFrame().showFrame().showFrame().end());
    define(65, TimelineWriter().labelCallback().label(1).place(40, 0).showFrame().place(41, 1).showFrame().end());
    load();
    const Ref<TimelineMovie> parent = movie(64);
    const Ref<DisplayObject> emitter = parent->getChildAt(0);
    int reports = 0;
    shell.onLabel = [&](TimelineMovie* m, const std::string& label) {
        EXPECT_EQ(label, "start");
        EXPECT_EQ(m, emitter.get());
        // The parent rewinds: the emitter is disposed, and (being free) handed out again and
        // restarted as the new frame 1 is built, all inside this callback.
        if (++reports == 1) parent->gotoAndPlay(Value(1));
    };
    tick(kFrame + 0.001);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(parent->currentFrame(), 1);
    ASSERT_EQ(parent->numChildren(), 1);
    auto* child = dynamic_cast<TimelineMovie*>(parent->getChildAt(0));
    ASSERT_TRUE(child);
    // Whichever instance now sits there shows a clean frame 1: the old step did not go on in it.
    EXPECT_EQ(child->currentFrame(), 1);
    EXPECT_EQ(child->numChildren(), 1);
    tick(5 * kFrame);
    EXPECT_GE(reports, 1);
}

}  // namespace
