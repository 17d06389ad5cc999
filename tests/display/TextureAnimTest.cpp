// Texture animations as the loader makes them from a texture pack: the clock, labels and their
// callback, the "complete" event, errors, and the registry's pool (hand-out, clones, reloads).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Assets.h"
#include "display/TextureAnim.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/LevelWriter.h"
#include "support/AssetsTestSupport.h"

namespace {

using core::Assets;
using display::TextureAnim;
using engine::textures::Texture;
using lang::Ref;

// "Blink": four frames, labels "open" on frame 2 and "shut" on frame 4.
class TextureAnimTest : public km2test::AssetsTest {
protected:
    // Each test starts the engine and loads a fresh "Poklop" pack, so the loader has built "Blink"
    // before the test body runs.
    TextureAnimTest() {
        startEngine();
        writeLevel();
        loadPacks({"Poklop_A"});
    }
    void writeLevel() {
        // A 32 x 32 atlas; the four Blink frames are 8 x 8 cells side by side along its top row.
        const auto atf = lvl::encodeAtfBgra(32, 32, km2test::quadrantAtlasPixels());
        // Labels are tied to one-based frame numbers (2 and 4). "NoFrames" has no frames at all,
        // so the loader has to deal with an empty movie.
        writePack("Poklop_A", lvl::LevelWriter()
                                  .useLevel("Poklop")
                                  .textureData("Poklop/atlas0", 1, atf)
                                  .packedAssets("Poklop/atlas0", lvl::AtlasWriter()
                                                                     .startMovie("Blink")
                                                                     .frame(0, 0, 8, 8)
                                                                     .frame(8, 0, 8, 8)
                                                                     .frame(16, 0, 8, 8)
                                                                     .frame(24, 0, 8, 8)
                                                                     .endMovie({{2, "open"}, {4, "shut"}})
                                                                     .startMovie("NoFrames")
                                                                     .endMovie()
                                                                     .finish())
                                  .end());
    }
    // The loaded animation at 4 fps (frame k runs from (k - 1) / 4 to k / 4 s, exactly).
    Ref<TextureAnim> blink() {
        Ref<TextureAnim> anim = Assets::getEngineMovie("Blink");
        // At 4 fps every frame edge is a multiple of 0.25, which a double holds exactly, so the
        // clock can be compared with exact values.
        anim->setFps(4);
        return anim;
    }
    // The index of the texture the animation shows, -1 for another.
    static int shownFrame(const TextureAnim& anim) {
        // Compares texture pointers. The index is zero-based while currentFrame is one-based, so
        // frame k shows index k - 1.
        for (int i = 0; i < anim.numFrames(); ++i)
            if (anim.texture() == anim.getFrameTexture(i).get()) return i;
        return -1;
    }
    engine::animation::Juggler& juggler() { return *engine->juggler(); }
};

TEST_F(TextureAnimTest, LoaderBuildsTheAnimationAt25FpsWithItsLabelsAndName) {
    Ref<TextureAnim> anim = Assets::getEngineMovie("Blink");
    EXPECT_EQ(anim->id(), "Blink");
    EXPECT_EQ(anim->name(), "Blink");
    EXPECT_EQ(anim->numFrames(), 4);
    // The loader gives every animation 25 fps, so four frames last 4 / 25 = 0.16 s.
    EXPECT_DOUBLE_EQ(anim->fps(), 25);
    EXPECT_DOUBLE_EQ(anim->totalTime(), 4 / 25.0);
    EXPECT_EQ(anim->smoothing(), "trilinear");
    EXPECT_TRUE(anim->loop());
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentFrame(), 0);
    // A label gives its frame number and an unknown label gives 0; a number passes through as it
    // is, and an empty value gives 0.
    EXPECT_EQ(anim->getFrameNumber("open"), 2u);
    EXPECT_EQ(anim->getFrameNumber("missing"), 0u);
    EXPECT_EQ(anim->getFrameNumber(3), 3u);
    EXPECT_EQ(anim->getFrameNumber(lang::Value()), 0u);
    // A movie without frames cannot be shown: it is passed over, the pack loads.
    EXPECT_TRUE(logged("[ASSETS] Movie without frames: NoFrames"));
    // Only "Blink" reaches the pool; the empty movie was left out.
    EXPECT_EQ(Assets::mPoolTextureAnims.size(), 1u);

    // At 25 fps one advance of 0.05 s shows frame 2.
    anim->play();
    anim->advanceTime(0.05);
    // Frame 1 covers 0..0.04 s and frame 2 covers 0.04..0.08 s, so 0.05 s lands in frame 2, which
    // shows texture index 1.
    EXPECT_EQ(anim->currentFrame(), 2);
    EXPECT_EQ(shownFrame(*anim), 1);
}

TEST_F(TextureAnimTest, ClockStepsThroughFramesAndLoops) {
    Ref<TextureAnim> anim = blink();
    anim->play();
    // Playing puts the animation on the engine's juggler.
    EXPECT_TRUE(juggler().contains(anim.get()));
    struct Step {
        double passed;
        int frame;
        double time;
    };
    // Each step: the advance, then the frame shown and the clock.
    for (const Step& s : std::vector<Step>{{0.125, 1, 0.125},
                                           {0.125, 2, 0.25},
                                           {0.5, 4, 0.75},
                                           // from the last frame a looping animation starts over
                                           {0.125, 1, 0.125},
                                           // a long advance wraps within the step
                                           {1.0, 1, 0.125},
                                           {0.25, 2, 0.375}}) {
        SCOPED_TRACE(testing::Message() << "after +" << s.passed << " at " << s.time);
        anim->advanceTime(s.passed);
        EXPECT_EQ(anim->currentFrame(), s.frame);
        EXPECT_EQ(shownFrame(*anim), s.frame - 1);
        EXPECT_DOUBLE_EQ(anim->currentTime(), s.time);
    }
    // Pausing keeps the animation on the juggler but freezes its clock; stopping takes it off the
    // juggler.
    anim->pause();
    anim->advanceTime(1);
    EXPECT_EQ(anim->currentFrame(), 2) << "paused: the clock stands";
    EXPECT_TRUE(juggler().contains(anim.get())) << "paused: still on the juggler";
    anim->stop();
    EXPECT_FALSE(juggler().contains(anim.get()));
}

TEST_F(TextureAnimTest, NonLoopingAnimationCompletesOnceStopsAndKeepsItsLastFrame) {
    Ref<TextureAnim> anim = blink();
    anim->setLoop(false);
    int completes = 0;
    anim->addEventListener("complete", lang::Function([&] { ++completes; }));
    anim->play();
    // 1.5 s is past the 1.0 s total, so the one advance runs to the end, fires "complete" once and
    // stops on frame 4.
    anim->advanceTime(1.5);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->isComplete());
    EXPECT_FALSE(juggler().contains(anim.get()));
    EXPECT_EQ(anim->currentFrame(), 4);
    EXPECT_EQ(shownFrame(*anim), 3);
    EXPECT_DOUBLE_EQ(anim->currentTime(), anim->totalTime());
    // A finished, stopped animation ignores further time, so "complete" stays at one.
    anim->advanceTime(1);
    EXPECT_EQ(completes, 1);

    // Through the engine's juggler as the game drives it.
    anim->gotoAndPlay(1);
    EXPECT_TRUE(juggler().contains(anim.get()));
    // Five steps of 0.25 s make 1.25 s, more than the 1.0 s run from frame 1, so the juggler
    // delivers the second "complete" and drops the animation.
    for (int i = 0; i < 5; ++i) juggler().advanceTime(0.25);
    EXPECT_EQ(completes, 2);
    EXPECT_FALSE(juggler().contains(anim.get()));
}

TEST_F(TextureAnimTest, LabelsReachTheCallbackOnceAndTheirTimeIsNotCountedTwice) {
    Ref<TextureAnim> anim = blink();
    std::vector<std::string> labels;
    // The callback receives the animation first and the label second.
    anim->onFrameLabel = lang::Function([&](lang::Value a, lang::Value label) {
        EXPECT_EQ(a.object(), anim.get());
        labels.push_back(label.toString());
    });
    anim->play();
    // 0.375 s lies in frame 2 (0.25..0.5), so only "open" has been passed.
    anim->advanceTime(0.375);  // frames 1 and 2 entered; "open" on frame 2
    EXPECT_EQ(labels, std::vector<std::string>{"open"});
    EXPECT_EQ(anim->currentFrame(), 2);
    EXPECT_DOUBLE_EQ(anim->currentTime(), 0.375) << "the time after the label is the time passed, once";
    EXPECT_EQ(anim->previousLabel(), "open");
    anim->advanceTime(0.125);
    EXPECT_EQ(anim->currentFrame(), 3);
    anim->advanceTime(0.25);
    EXPECT_EQ(anim->currentFrame(), 4);
    EXPECT_EQ(labels, (std::vector<std::string>{"open", "shut"}));
    // From the last frame it starts over: frame 2 raises its label again.
    anim->advanceTime(0.5);
    EXPECT_EQ(labels, (std::vector<std::string>{"open", "shut", "open"}));

    // A callback that stops the animation ends the step on its frame.
    anim->gotoAndStop(1);
    anim->onFrameLabel = lang::Function([&](lang::Value, lang::Value label) {
        labels.push_back(label.toString());
        anim->stop();
    });
    labels.clear();
    anim->play();
    // 2 s would normally pass many frames and loops; the stop inside the callback ends the step on
    // frame 2.
    anim->advanceTime(2);
    EXPECT_EQ(labels, std::vector<std::string>{"open"});
    EXPECT_EQ(anim->currentFrame(), 2);
    EXPECT_EQ(shownFrame(*anim), 1);

    // A callback that seeks: the step goes on from the new place with the time as it stands.
    anim->gotoAndStop(1);
    int calls = 0;
    anim->onFrameLabel = lang::Function([&](lang::Value, lang::Value label) {
        ++calls;
        if (label.toString() == "shut") anim->gotoAndPlay("open");
    });
    anim->play();
    // Worked: 0.875 s reaches frame 4 at 0.75, where "shut" seeks to "open". The clock stands at
    // 0.25, the start of frame 2, and no further label fires in this step, so the callback runs
    // twice.
    anim->advanceTime(0.875);  // 1, 2 (open), 3, 4 (shut) -> back to 2 at 0.25, within it
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(anim->currentFrame(), 2);
    EXPECT_DOUBLE_EQ(anim->currentTime(), 0.25);

    // A callback that disposes the animation.
    anim->gotoAndStop(1);
    // Disposing from inside the callback still leaves the animation stopped, off the juggler and
    // marked available in the pool.
    anim->onFrameLabel = lang::Function([&] { anim->dispose(); });
    anim->play();
    anim->advanceTime(1);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->bAvailable);
    EXPECT_FALSE(juggler().contains(anim.get()));
}

TEST_F(TextureAnimTest, SeekingPlacesTheClockAtTheFrameStart) {
    Ref<TextureAnim> anim = blink();
    // Seeking to a label sets the clock to that frame's start: frame 4 begins at 3 / 4 = 0.75.
    anim->gotoAndStop("shut");
    EXPECT_EQ(anim->currentFrame(), 4);
    EXPECT_DOUBLE_EQ(anim->currentTime(), 0.75);
    EXPECT_EQ(shownFrame(*anim), 3);
    anim->gotoAndStop("nope");
    EXPECT_EQ(anim->currentFrame(), 4) << "an unknown label does nothing";
    anim->setCurrentFrame(3);
    EXPECT_DOUBLE_EQ(anim->currentTime(), 0.5);
    EXPECT_EQ(shownFrame(*anim), 2);
    anim->gotoAndPlay(2);
    EXPECT_TRUE(anim->isPlaying());
    // Frame 2 starts at 0.25; 0.125 more gives 0.375, still inside frame 2.
    anim->advanceTime(0.125);
    EXPECT_EQ(anim->currentFrame(), 2) << "a set frame runs its full length";
    // A new rate keeps the frame and places the clock at its start.
    anim->setFps(8);
    EXPECT_DOUBLE_EQ(anim->currentTime(), 0.125);
    EXPECT_DOUBLE_EQ(anim->totalTime(), 0.5) << "the total time follows the rate";
}

TEST_F(TextureAnimTest, ErrorsAreArgumentErrorsWithTheirTexts) {
    Ref<TextureAnim> anim = blink();
    auto expectError = [](const std::function<void()>& f, const std::string& text) {
        try {
            f();
            ADD_FAILURE() << "no error, expected " << text;
        } catch (const lang::Error& e) {
            EXPECT_EQ(e.message(), text);
        }
    };
    // The constructor rejects an empty frame list and a rate that is not positive.
    expectError([&] { lang::make<TextureAnim>("x", TextureAnim::Textures{}, 12); }, "Empty texture array");
    expectError([&] { lang::make<TextureAnim>("x", anim->textures(), 0); }, "Invalid fps: 0");
    expectError([&] { anim->setFps(-2); }, "Invalid fps: -2");
    // Frame ids for textures and sounds are zero-based (0..3), while gotoAndStop and
    // setCurrentFrame take one-based frames (1..4). So -1 and 4 fail for the first group, and 5
    // and 0 fail for the second.
    expectError([&] { anim->getFrameTexture(-1); }, "Invalid frame id");
    expectError([&] { anim->getFrameTexture(4); }, "Invalid frame id");
    expectError([&] { anim->setFrameSound(4, nullptr); }, "Invalid frame id");
    expectError([&] { anim->gotoAndStop(5); }, "Invalid frame id");
    expectError([&] { anim->setCurrentFrame(0); }, "Invalid frame id");
    expectError([] { Assets::getEngineMovie("Nope"); }, "Unknown movie with name: Nope");
    EXPECT_FALSE(anim->getFrameSound(1));
    // A frame's texture can be replaced by another frame's.
    anim->setFrameTexture(0, anim->getFrameTexture(3));
    EXPECT_EQ(anim->getFrameTexture(0), anim->getFrameTexture(3));
}

TEST_F(TextureAnimTest, RegistryHandsOutTheLoadedAnimationThenClonesAndTakesBackDisposedOnes) {
    // The first request hands out the loaded animation itself. While it is in use, each later
    // request clones it and adds the clone to the pool, three entries in all.
    Ref<TextureAnim> first = Assets::getEngineMovie("Blink");
    first->setAlpha(0.5);
    Ref<TextureAnim> second = Assets::getEngineMovie("Blink");
    Ref<TextureAnim> third = Assets::getEngineMovie("Blink");
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(Assets::mPoolTextureAnims.size(), 3u);
    EXPECT_EQ(second->id(), "Blink");
    EXPECT_TRUE(second->name().isNull()) << "a clone has no name";
    EXPECT_EQ(second->textures(), first->textures());
    // Clones share the label tables of the loaded animation.
    first->addLabel(3, "middle");
    EXPECT_EQ(third->getFrameNumber("middle"), 3u);

    // Disposing marks the animation available. The next request hands the same object back with
    // its alpha reset from 0.5 to 1, and the pool does not grow.
    first->dispose();
    EXPECT_TRUE(first->bAvailable);
    Ref<TextureAnim> again = Assets::getEngineMovie("Blink");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->alpha(), 1.0);
    EXPECT_EQ(Assets::mPoolTextureAnims.size(), 3u);
}

TEST_F(TextureAnimTest, ReloadingTheLevelRenewsTheAnimationsInPlace) {
    Ref<TextureAnim> loaded = Assets::getEngineMovie("Blink");
    Ref<TextureAnim> inUse = Assets::getEngineMovie("Blink");
    inUse->gotoAndStop(3);
    // The atlas root behind the frames, kept to confirm that the reloads really swap it.
    const void* oldAtlas = loaded->getFrameTexture(0)->root();
    // Three unload and load cycles; the pool must neither grow nor lose the clone that is in use.
    for (int reload = 0; reload < 3; ++reload) {
        Assets::unloadLevel("Poklop");
        loadPacks({"Poklop_A"});
    }
    EXPECT_EQ(Assets::mPoolTextureAnims.size(), 2u) << "one per animation, plus the clone in use";
    const void* newAtlas = Assets::mBaseTextures.at("Poklop/atlas0")->root();
    EXPECT_NE(newAtlas, oldAtlas);
    for (const Ref<TextureAnim>& anim : {loaded, inUse}) {
        // Every frame of both the loaded animation and the clone now points into the new atlas,
        // and the labels survive.
        for (int i = 0; i < anim->numFrames(); ++i) EXPECT_EQ(static_cast<const void*>(anim->getFrameTexture(i)->root()), newAtlas);
        EXPECT_EQ(anim->getFrameNumber("shut"), 4u);
    }
    EXPECT_EQ(inUse->currentFrame(), 3);
    // The clone keeps frame 3, and the texture it shows is replaced by that frame's new one.
    EXPECT_EQ(inUse->texture(), inUse->getFrameTexture(2).get()) << "the frame shown takes its new texture";
}

}  // namespace
