// Timeline movies written with tools/lvl and played through the registry on the engine's main
// juggler: the clock rule, labels one frame late, the place, move and remove operations with
// reuse after a loop, named children, seeks, speed, pools, and the error texts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "core/Assets.h"
#include "engine/display/Quad.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "host/media/Sound.h"
#include "lang/Error.h"
#include "support/AudioFixtures.h"

namespace {

using display::TimelineMovie;
using engine::display::DisplayObject;
using lang::Ref;
using lang::Value;
using lvl::At;
using lvl::TimelineWriter;

constexpr double kFrame = 1.0 / 25;

class TimelineMovieTest : public km2test::TimelineTest {
protected:
    TimelineMovieTest() { strings({{1, "start"}, {2, "mid"}, {3, "end"}, {4, "Hero"}, {5, "Test/Krok"}, {6, "Hlasy"}}); }
};

std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const lang::Error& e) {
        return e.message();
    }
    return "no error";
}

TEST_F(TimelineMovieTest, FramesFollowTheClockRuleAndALoopReusesTheChildrenOfFrameOne) {
    define(10, TimelineWriter()
                   .place(40, 0, At(1, 2)).showFrame()
                   .move(0, At(5, 6)).showFrame()
                   .place(41, 1).showFrame()
                   .end());
    load();
    const Ref<TimelineMovie> m = movie(10);
    // Frame 1 is built at once and the movie plays.
    EXPECT_EQ(m->currentFrame(), 1);
    EXPECT_TRUE(m->isPlaying());
    EXPECT_EQ(m->totalFrames(), 3);
    ASSERT_EQ(m->numChildren(), 1);
    DisplayObject* first = m->getChildAt(0);
    EXPECT_EQ(first->x(), 1);

    tick(kFrame);  // frame 2 is due only once the time has passed one frame
    EXPECT_EQ(m->currentFrame(), 1);
    tick(0.001);
    EXPECT_EQ(m->currentFrame(), 2);
    // The move writes the matrix in place; the placement properties are not derived again.
    EXPECT_EQ(first->transformationMatrix().tx, 5);
    EXPECT_EQ(first->transformationMatrix().ty, 6);

    // A long tick catches up: frame 3, then frame 1 again, due where a frame 4 would have been.
    tick(2 * kFrame);
    EXPECT_EQ(m->currentFrame(), 1);
    ASSERT_EQ(m->numChildren(), 2);  // depth 1 stays: frame 1 does not place it
    EXPECT_EQ(m->getChildAt(0), first);
    EXPECT_EQ(first->transformationMatrix().tx, 1);
    EXPECT_NEAR(m->mCurrentTime, 0.001, 1e-9);

    // Without looping the run stops after its last frame and says "complete".
    int completes = 0;
    m->addEventListener("complete", lang::Function([&] { ++completes; }));
    m->setLoop(false);
    tick(3 * kFrame);
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(m->currentFrame(), 3);
    EXPECT_EQ(completes, 1);
    tick(1);
    EXPECT_EQ(m->currentFrame(), 3);
}

TEST_F(TimelineMovieTest, LabelsAreReportedOneFrameLateAndOnlyAfterTheCallbackOperation) {
    define(11, TimelineWriter().labelCallback().showFrame().label(2).showFrame().showFrame().label(3).showFrame().end());
    define(12, TimelineWriter().showFrame().label(2).showFrame().showFrame().end());
    load();
    const Ref<TimelineMovie> m = movie(11);
    const Ref<TimelineMovie> silent = movie(12);
    tick(kFrame + 0.001);  // frame 2 passes "mid"
    EXPECT_TRUE(shell.labels.empty());
    EXPECT_EQ(m->mCurrentLabel, "mid");
    tick(kFrame);  // reported as frame 3 runs
    ASSERT_EQ(shell.labels.size(), 1u);
    EXPECT_EQ(shell.labels[0].movie, m.get());
    EXPECT_EQ(shell.labels[0].label, "mid");
    EXPECT_EQ(silent->currentFrame(), 3);

    // Stopped on a labelled frame: nextFrame reports it, play drops it.
    m->gotoAndStop(Value(2));
    EXPECT_EQ(m->mCurrentLabel, "mid");
    m->nextFrame();
    EXPECT_EQ(shell.labelTexts(), (std::vector<std::string>{"mid", "mid"}));
    EXPECT_EQ(m->currentFrame(), 3);
    EXPECT_FALSE(m->isPlaying());
    m->gotoAndStop(Value(2));
    m->play();
    tick(kFrame + 0.001);
    EXPECT_EQ(m->currentFrame(), 3);
    EXPECT_EQ(shell.labels.size(), 2u);
    // The last frame: nextFrame does nothing, no wrap to frame 1.
    m->gotoAndStop(Value(4));
    m->nextFrame();
    EXPECT_EQ(m->currentFrame(), 4);
}

TEST_F(TimelineMovieTest, PlaceMoveRemoveAndReplace) {
    const std::array<float, 8> red{1, 0, 0, 1, 0.5f, 0, 0, 0};
    define(13, TimelineWriter()
                   .place(40, 0, At(10, 20).scale(2, 3).withAlpha(128))
                   .place(41, 1, At().withColor(red))
                   .place(42, 7)  // past the children: appended
                   .showFrame()
                   .move(0)                    // no part: occupies 4 bytes, changes nothing
                   .move(9, At(1, 1))          // nothing at depth 9
                   .move(1, At().withAlpha(51))
                   .move(2, [&] { At a; a.color = red; a.extraFlags = 0x80; return a; }())  // no alpha byte read
                   .remove(2)
                   .replace(43, 0)
                   .showFrame()
                   .end());
    load();
    const Ref<TimelineMovie> m = movie(13);
    ASSERT_EQ(m->numChildren(), 3);
    DisplayObject* a = m->getChildAt(0);
    EXPECT_NEAR(a->alpha(), 128 / 255.0, 1e-12);
    const auto& ma = a->transformationMatrix();
    EXPECT_EQ(ma.a, 2);
    EXPECT_EQ(ma.d, 3);
    EXPECT_EQ(ma.tx, 10);
    EXPECT_EQ(ma.ty, 20);
    EXPECT_EQ(a->numId(), 40);
    auto* filter = dynamic_cast<engine::filters::ColorMatrixFilter*>(m->getChildAt(1)->filter());
    ASSERT_TRUE(filter);
    EXPECT_EQ(m->getChildAt(2)->numId(), 42);
    const Ref<DisplayObject> removed = m->getChildAt(2);
    const Ref<DisplayObject> replaced = a;

    m->nextFrame();
    ASSERT_EQ(m->numChildren(), 2);
    EXPECT_NE(m->getChildAt(0), replaced.get());
    EXPECT_EQ(m->getChildAt(0)->numId(), 43);
    EXPECT_FALSE(replaced->parent());
    EXPECT_FALSE(removed->parent());
    EXPECT_NEAR(m->getChildAt(1)->alpha(), 51 / 255.0, 1e-12);
    // The move with a colour keeps the child's own filter object.
    EXPECT_EQ(m->getChildAt(1)->filter(), filter);
}

TEST_F(TimelineMovieTest, NamedChildrenAreReportedOnceAndKeptThroughALoop) {
    define(14, TimelineWriter().placeNamed(4, 40, 0).showFrame().showFrame().end());
    load();
    const Ref<TimelineMovie> m = movie(14);
    ASSERT_EQ(shell.named.size(), 1u);
    EXPECT_EQ(shell.named[0], m->getChildAt(0));
    EXPECT_EQ(m->getChildAt(0)->name(), "Hero");
    DisplayObject* hero = m->getChildAt(0);
    tick(2 * kFrame + 0.001);
    EXPECT_EQ(m->currentFrame(), 1);
    EXPECT_EQ(m->getChildAt(0), hero);
    EXPECT_EQ(shell.named.size(), 1u);
}

TEST_F(TimelineMovieTest, SeeksRebuildOrGoOnAndPlayOnlyTheTargetFramesSounds) {
    define(15, TimelineWriter()
                   .place(40, 0).label(1).showFrame()
                   .place(41, 1).sound(5).showFrame()
                   .label(2).soundVariants(5, 0, 6).showFrame()
                   .place(42, 2).showFrame()
                   .end());
    load();
    core::Assets::mSoundGroups["Hlasy"] = 1;
    core::Assets::mSoundGroupVolumes.assign({1.0, 0.5});
    const Ref<TimelineMovie> m = movie(15);
    DisplayObject* first = m->getChildAt(0);

    // Forward while stopped: the children stay, no sound plays.
    m->gotoAndStop(Value(3));
    EXPECT_EQ(m->currentFrame(), 3);
    EXPECT_EQ(m->getChildAt(0), first);
    EXPECT_EQ(m->numChildren(), 2);
    EXPECT_TRUE(shell.sounds.empty());
    EXPECT_NEAR(m->mCurrentTime, 2 * kFrame, 1e-12);

    // To a label: rebuilt from an empty container.
    m->gotoAndPlay(Value("start"));
    EXPECT_EQ(m->currentFrame(), 1);
    EXPECT_NE(m->getChildAt(0), first);
    EXPECT_TRUE(m->isPlaying());

    // Forward while playing: only the target frame's sounds, at the group's volume.
    m->gotoAndPlay(Value(3));
    ASSERT_EQ(shell.sounds.size(), 1u);
    EXPECT_EQ(shell.sounds[0].name, "Test/Krok0");
    EXPECT_EQ(shell.sounds[0].volume, 0.5);

    // The present frame, also as digits, or the pending label: nothing happens (but it stops).
    DisplayObject* now = m->getChildAt(0);
    m->gotoAndStop(Value("3"));
    m->gotoAndStop(Value("mid"));
    EXPECT_EQ(m->currentFrame(), 3);
    EXPECT_EQ(m->getChildAt(0), now);
    EXPECT_FALSE(m->isPlaying());

    // Backward by number: rebuilt; the last label passed stays pending.
    m->gotoAndStop(Value(2));
    EXPECT_NE(m->getChildAt(0), now);
    EXPECT_EQ(m->mCurrentLabel, "start");
}

TEST_F(TimelineMovieTest, ASeekFromALabelHandlerRunsTheFrameAfterItsTargetInTheSameStep) {
    // Six frames at 25 fps; frame k adds the k-th child, so the child count tells which frames ran.
    // The label of one frame reaches a handler that seeks the reporting movie with gotoAndPlay;
    // the clock ticks 17.3 ms at a time.
    struct Case {
        const char* what;
        int labelled, target;
        std::vector<int> frames;  // current frame after each tick
    };
    const std::vector<Case> cases = {
        // Reported as frame 2 is due (the third tick): frames 2 to 4 are sought, 5 runs at once and
        // stays until frame 6 is due, two frame durations after the moment frame 4 began.
        {"forward from frame 1", 1, 4, {1, 1, 5, 5, 5, 5, 5, 6}},
        {"forward from frame 3", 3, 4, {1, 1, 2, 2, 3, 3, 5, 5, 5, 5, 5, 6}},
        // A loop that starts over from its label: frame 1 is rebuilt and frame 2 runs at once.
        {"back to the start", 3, 1, {1, 1, 2, 2, 3, 3, 2, 2, 2, 2, 2, 3, 3, 2}},
    };
    std::uint16_t id = 20;
    for (const Case& c : cases) {
        TimelineWriter w;
        w.labelCallback();
        for (int k = 1; k <= 6; ++k) {
            w.place(40, static_cast<std::uint16_t>(k - 1));
            if (k == c.labelled) w.label(1);
            w.showFrame();
        }
        define(id++, w.end());
    }
    load();
    id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int reports = 0;
        shell.onLabel = [&](TimelineMovie* m, const std::string& label) {
            EXPECT_EQ(label, "start");
            ++reports;
            m->gotoAndPlay(Value(c.target));
        };
        const Ref<TimelineMovie> m = movie(id++);
        std::vector<int> frames;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            tick(0.0173);
            frames.push_back(m->currentFrame());
            EXPECT_EQ(m->numChildren(), m->currentFrame()) << "tick " << i + 1;
            EXPECT_TRUE(m->isPlaying());
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_GE(reports, 1);
        shell.onLabel = nullptr;
        m->removeFromParent();
    }
}

TEST_F(TimelineMovieTest, AfterTheLastFrameNothingBeyondTheDefinitionRuns) {
    // Definition 17 lies right after 16 in the heap: running it would add children.
    define(16, TimelineWriter().place(40, 0).showFrame().showFrame().end());
    define(17, TimelineWriter(2).place(41, 3).place(41, 4).place(41, 5).showFrame());
    load();
    for (const char* how : {"seek past the end", "finished run"}) {
        SCOPED_TRACE(how);
        const Ref<TimelineMovie> m = movie(16);
        m->setLoop(false);
        if (std::string(how) == "finished run")
            tick(1);
        else
            m->gotoAndStop(Value(9));
        EXPECT_FALSE(m->isPlaying());
        EXPECT_EQ(m->currentFrame(), 2);
        m->play();
        tick(1);
        m->nextFrame();
        m->gotoAndPlay(Value(5));
        m->jumpToFrame(3);
        EXPECT_EQ(m->numChildren(), 0);  // the jump cleared; frame 3 does not exist
        m->gotoAndStop(Value(1));
        EXPECT_EQ(m->numChildren(), 1);
        m->removeFromParent();
    }
}

TEST_F(TimelineMovieTest, SpeedAndFramesPerSecond) {
    TimelineWriter many;
    for (int i = 0; i < 300; ++i) many.showFrame();
    define(18, many.end());
    define(19, TimelineWriter().fps(10).showFrame().fpsRange(12, 0).showFrame().slowFps(0).showFrame().end());
    load();
    const Ref<TimelineMovie> m = movie(18);
    // Setting fps puts the time at the end of the frame shown: the next tick runs the next frame.
    m->setFps(10);
    tick(0.001);
    EXPECT_EQ(m->currentFrame(), 2);
    EXPECT_NEAR(m->mCurrentTime, 0.101, 1e-12);

    m->speedUp(30, 2);
    tick(1.0 / 60);
    EXPECT_NEAR(m->mCurrentTime, 0.101 + 1.0 / 30 + 1.0 / 60, 1e-12);
    for (int i = 1; i < 120; ++i) tick(1.0 / 60);
    EXPECT_NEAR(m->mSpeedUp, 0, 1e-12);
    tick(1.0 / 60);
    EXPECT_EQ(m->mSpeedUp, 0);
    // A target fps is set first.
    m->speedUp(0, 0, 20.7);
    EXPECT_EQ(m->fps(), 20);
    EXPECT_EQ(m->mSpeedUp, 0);

    // 0 fps holds the movie on its frame.
    m->setFps(0);
    const int frame = m->currentFrame();
    tick(100);
    EXPECT_EQ(m->currentFrame(), frame);

    const Ref<TimelineMovie> f = movie(19);
    EXPECT_EQ(f->fps(), 10);
    f->nextFrame();
    EXPECT_EQ(f->fps(), 12);
    f->nextFrame();
    EXPECT_EQ(f->fps(), 1);
    // A restart brings the registry's 25 back.
    f->init();
    EXPECT_EQ(f->fps(), 10);
    EXPECT_EQ(f->mFPS, 10);
}

TEST_F(TimelineMovieTest, ClassPoolReusesMoviesHoldsAtMost2048AndDropsListeners) {
    define(20, TimelineWriter().place(40, 0).showFrame().showFrame().end());
    load();
    const display::TimelineMemoryBlock& def = *core::Assets::spriteDefinitions[20];
    Ref<TimelineMovie> m = TimelineMovie::fromPool(def);
    root->addChild(m);
    int heard = 0;
    m->addEventListener("complete", lang::Function([&] { ++heard; }));
    m->onFrameLabel = TimelineMovie::globalAnimLabel();
    TimelineMovie::toPool(m);
    EXPECT_FALSE(m->parent());
    EXPECT_FALSE(m->isPlaying());
    EXPECT_TRUE(m->_inPool);
    EXPECT_FALSE(m->hasEventListener("complete"));
    EXPECT_FALSE(m->onFrameLabel);
    EXPECT_EQ(TimelineMovie::poolSize(), 1);

    const Ref<TimelineMovie> again = TimelineMovie::fromPool(def, 12);
    EXPECT_EQ(again, m);
    EXPECT_FALSE(again->_inPool);
    EXPECT_EQ(again->fps(), 12);
    EXPECT_TRUE(again->isPlaying());
    EXPECT_EQ(again->numChildren(), 1);
    again->setLoop(false);
    tick(1);
    EXPECT_EQ(heard, 0);

    std::vector<Ref<TimelineMovie>> many;
    for (int i = 0; i < TimelineMovie::kPoolSize + 1; ++i) many.push_back(TimelineMovie::create(def));
    for (const auto& each : many) TimelineMovie::toPool(each);
    EXPECT_EQ(TimelineMovie::poolSize(), TimelineMovie::kPoolSize);
    EXPECT_FALSE(many.back()->_inPool);
    EXPECT_FALSE(many.back()->isPlaying());
}

TEST_F(TimelineMovieTest, StartSoundPlaysAtTheGlobalAndGroupVolumeWithItsChannelLevels) {
    define(23, TimelineWriter().showFrame().startSound(3, 0, 1, 16384, 32768).showFrame().showFrame().end());
    load();
    auto sound = lang::make<host::media::Sound>();
    const auto mp3 = km2test::encodeMp3(km2test::tone(440, 44100));
    sound->loadCompressedDataFromByteArray(km2test::bytesOf(mp3), static_cast<std::uint32_t>(mp3.size()));
    core::Assets::mSounds[3] = sound;
    core::Assets::mSoundGroupVolumes.assign({1.0, 0.5});
    shell.volume = 0.5;
    host::media::Mixer& mixer = *runtime.mixer();

    const Ref<TimelineMovie> m = movie(23);
    m->gotoAndStop(Value(2));  // a stopped seek plays nothing
    EXPECT_EQ(mixer.voicesInUse(), 0u);
    m->gotoAndStop(Value(1));
    runtime.audio().setCapturing(true);
    m->nextFrame();
    EXPECT_EQ(mixer.voicesInUse(), 1u);
    runtime.advance(500);
    const std::vector<float>& mixed = runtime.audio().captured();
    ASSERT_GT(mixed.size(), 2u * 20000);
    // Left: 16384 / 32768 x 0.5 x 0.5; right: 1 x 0.5 x 0.5, of a tone of amplitude 0.5.
    const double left = km2test::rms(km2test::channelOf(mixed, 0, 4000, 16000));
    const double right = km2test::rms(km2test::channelOf(mixed, 1, 4000, 16000));
    EXPECT_NEAR(right, 0.25 * 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(left / right, 0.5, 0.02);
}

TEST_F(TimelineMovieTest, EachErrorText) {
    define(21, TimelineWriter(3).showFrame().op(99).showFrame().end());
    define(22, TimelineWriter().placeKind(3, 40, 0).showFrame().showFrame().end());
    load();
    const Ref<TimelineMovie> m = movie(21);
    m->setName("Kolo");
    EXPECT_EQ(errorOf([&] { tick(kFrame + 0.001); }), "[movie/update] Kolo UNKNOWN opcode: 99");
    m->setName(nullptr);
    EXPECT_EQ(errorOf([&] { m->nextFrame(); }), "[movie/update] null UNKNOWN opcode: 99");
    EXPECT_EQ(m->currentFrame(), 1);  // nothing rolled back, nothing moved on
    EXPECT_EQ(errorOf([&] { m->gotoAndStop(Value(3)); }), "[movie/seek] UNKNOWN opcode: 99");
    EXPECT_EQ(errorOf([&] { m->jumpToFrame(3); }), "[jump] UNKNOWN opcode: 99");
    EXPECT_EQ(errorOf([&] { core::Assets::getTimelineObjectByID(22); }), "UNKNOWN OBJ");
}

}  // namespace
