// Sound fades: volumes over time, delay, the order of completion and removal, pooling, the
// volumes that survive reset, and a fade of a real channel heard in the mix.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/TweenSound.h"
#include "engine/events/Event.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/events/SampleDataEvent.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundTransform.h"
#include "lang/Error.h"
#include "lang/Function.h"

namespace {

using engine::animation::Juggler;
using engine::animation::TweenSound;
using engine::events::Event;
using host::media::SoundTransform;
using lang::Function;

// Anything with a sound transform: records every volume assigned to it.
class FakeChannel : public lang::Object, public host::media::SoundTransformTarget {
public:
    // Setting the start volume here bypasses setSoundTransform, so volumes holds only the writes
    // made by the tween.
    explicit FakeChannel(double volume) { transform_->setVolume(volume); }
    // Handing out a clone means a change to the returned transform has no effect until it is
    // passed back through setSoundTransform.
    lang::Ref<SoundTransform> soundTransform() const override { return transform_->clone(); }
    // Copies the values into the channel's own transform and records one volume entry per write.
    void setSoundTransform(const lang::Ref<SoundTransform>& t) override {
        transform_->assign(*t);
        volumes.push_back(t->volume());
    }
    double volume() const { return transform_->volume(); }
    std::vector<double> volumes;

private:
    lang::Ref<SoundTransform> transform_ = lang::make<SoundTransform>();
};

class TweenSoundTest : public animtest::AnimationTest {
protected:
    Function note(std::string text) {
        return Function([this, text] { log.push_back(text); });
    }
    lang::Ref<FakeChannel> channel = lang::make<FakeChannel>(0.8);
    std::vector<std::string> log;
};

TEST_F(TweenSoundTest, FadesLinearlyAndCompletesBeforeLeavingItsJuggler) {
    const auto juggler = lang::make<Juggler>();
    const lang::Ref<TweenSound> tween = TweenSound::fromPool(channel, 2.0);
    tween->fadeTo(0.0);
    // fadeTo reads the start volume from the target when called, here the channel's 0.8.
    EXPECT_EQ(tween->volumeStart(), 0.8);
    const auto args = lang::make<lang::Array>(std::initializer_list<lang::Value>{lang::Value("a"), lang::Value(2)});
    tween->setOnCompleteArgs(args);
    bool listedAtCompletion = false;
    // The elements of the argument array arrive as the callback's parameters, "a" and 2.
    tween->setOnComplete(Function([&](const std::string& a, int b) {
        log.push_back("complete " + a + std::to_string(b));
        listedAtCompletion = juggler->contains(tween);
    }));
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER, note("removeFromJuggler"));
    juggler->add(tween);

    juggler->advanceTime(0.5);
    // A quarter of 2 s takes a quarter of the 0.8 drop: 0.8 − 0.2 = 0.6.
    EXPECT_DOUBLE_EQ(channel->volume(), 0.6);
    juggler->advanceTime(1.5);
    EXPECT_DOUBLE_EQ(channel->volume(), 0.0);
    // For this tween onComplete runs before the removal event, while the juggler still lists it,
    // which listedAtCompletion records.
    EXPECT_EQ(log, (std::vector<std::string>{"complete a2", "removeFromJuggler"}));
    EXPECT_TRUE(listedAtCompletion);
    // Dropped and pooled by the juggler: callbacks gone, the caller's argument array emptied.
    EXPECT_FALSE(juggler->contains(tween));
    EXPECT_TRUE(tween->inPool());
    EXPECT_EQ(TweenSound::poolSize(), 1u);
    EXPECT_EQ(args->size(), 0u);
    EXPECT_FALSE(tween->onComplete());
    EXPECT_FALSE(tween->target());
    // A pooled tween is the one fromPool hands back next.
    EXPECT_EQ(TweenSound::fromPool(channel, 1.0).get(), tween.get());
}

TEST_F(TweenSoundTest, OvershootEndsExactlyAndLaterAdvancesChangeNothing) {
    const auto tween = lang::make<TweenSound>(channel, 3.0);
    tween->fadeFrom(0.2, 0.9);
    tween->setOnUpdate(note("update"));
    tween->setOnComplete(note("complete"));
    tween->advanceTime(1.5);
    // Half of 3 s gives 0.2 + 0.5·0.7 = 0.55.
    EXPECT_DOUBLE_EQ(channel->volume(), 0.55);
    tween->advanceTime(3.0);  // 1.5 s were left
    // The 3 s step overshoots by 1.5 s, yet the volume stops exactly at the 0.9 end.
    EXPECT_DOUBLE_EQ(channel->volume(), 0.9);
    EXPECT_TRUE(tween->isComplete());
    log.clear();
    channel->volumes.clear();
    tween->advanceTime(1.0);
    tween->advanceTime(0.0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(channel->volumes.empty());
    // currentTime keeps adding past the end, 1.5 + 3 + 1 + 0 = 5.5, while no callback or volume
    // write happens.
    EXPECT_DOUBLE_EQ(tween->currentTime(), 5.5);
}

TEST_F(TweenSoundTest, DelayHoldsTheVolumeThenStartsWithTheRemainder) {
    const auto tween = lang::make<TweenSound>(channel, 2.0);
    tween->fadeTo(0.0);
    tween->setDelay(1.0);
    tween->setOnStart(note("start"));
    tween->advanceTime(0.4);
    tween->advanceTime(0.4);
    EXPECT_TRUE(channel->volumes.empty());
    EXPECT_TRUE(log.empty());
    // The third step crosses the 1 s delay with 0.2 s left over, and only that remainder moves the
    // volume.
    tween->advanceTime(0.4);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_DOUBLE_EQ(channel->volume(), 0.8 - 0.8 * (0.2 / 2.0));
    // The delay setting itself is left as given, not used up.
    EXPECT_DOUBLE_EQ(tween->delay(), 1.0);
}

TEST_F(TweenSoundTest, ResetKeepsTheVolumesOfTheLastFadeAndItsTransform) {
    const lang::Ref<TweenSound> tween = TweenSound::fromPool(channel, 1.0, "easeIn");
    tween->fadeFrom(1.0, 0.5);
    tween->advanceTime(1.0);
    // Pooling resets the tween but keeps the start and end volumes of its last fade.
    TweenSound::toPool(tween.get());
    EXPECT_EQ(tween->volumeStart(), 1.0);

    const auto other = lang::make<FakeChannel>(0.1);
    // The zero duration is raised to 0.0001, and the transition goes back to "linear".
    const lang::Ref<TweenSound> again = TweenSound::fromPool(other, 0.0);
    ASSERT_EQ(again.get(), tween.get());
    EXPECT_EQ(again->totalTime(), 0.0001);
    EXPECT_EQ(again->transition(), "linear");
    EXPECT_EQ(again->currentTime(), 0.0);
    // No fadeTo: the old volumes still hold.
    again->advanceTime(0.00005);
    // Half of 0.0001 s gives ratio 0.5 between the kept 1.0 and 0.5. The new channel's own 0.1
    // plays no part.
    EXPECT_DOUBLE_EQ(other->volume(), 0.75);
    again->advanceTime(1.0);
    EXPECT_EQ(other->volume(), 0.5);
}

TEST_F(TweenSoundTest, RemoveTweensPoolsItWithoutTheCompletion) {
    const auto juggler = lang::make<Juggler>();
    const lang::Ref<TweenSound> fade = TweenSound::fromPool(channel, 1.0);
    fade->fadeTo(0.0);
    fade->setOnComplete(note("complete"));
    const lang::Ref<TweenSound> unrelated = TweenSound::fromPool(lang::make<FakeChannel>(1.0), 1.0);
    unrelated->fadeTo(0.0);
    juggler->add(fade);
    juggler->add(unrelated);
    juggler->advanceTime(0.25);
    // Only tweens whose target is this channel are pooled, and without their completion callback.
    juggler->removeTweens(channel.get());
    EXPECT_TRUE(fade->inPool());
    EXPECT_FALSE(unrelated->inPool());
    juggler->advanceTime(1.0);
    EXPECT_TRUE(log.empty());
    // The channel keeps the 0.6 from the single 0.25 s step before removal.
    EXPECT_DOUBLE_EQ(channel->volume(), 0.6);
    EXPECT_TRUE(unrelated->inPool());  // completed and pooled
    // Pooled twice is still pooled once.
    TweenSound::toPool(fade.get());
    EXPECT_EQ(TweenSound::poolSize(), 2u);
}

TEST_F(TweenSoundTest, TargetsWithoutASoundTransformAndUnknownEasings) {
    const auto plain = lang::make<TweenSound>(lang::make<lang::Object>(), 1.0);
    // fadeTo fails on an object without a sound transform because it must read the current volume.
    // fadeFrom is given both volumes and only fails later, at the update that writes one.
    EXPECT_THROW(plain->fadeTo(0.5), lang::TypeError);
    plain->fadeFrom(0.0, 1.0);
    EXPECT_THROW(plain->advanceTime(0.5), lang::TypeError);
    const auto none = lang::make<TweenSound>(nullptr, 1.0);
    EXPECT_THROW(none->fadeTo(0.5), lang::TypeError);

    const auto unknown = lang::make<TweenSound>(channel, 1.0, "wobble");
    unknown->fadeTo(0.0);
    unknown->setDelay(0.5);
    unknown->advanceTime(0.25);  // still waiting: the name is not looked up yet
    EXPECT_THROW(unknown->advanceTime(0.5), lang::Error);
}

// A channel of the mixer, faded on a juggler: the volume is heard in the output.
TEST_F(TweenSoundTest, FadesARealChannel) {
    host::headless::HeadlessRuntime rt;
    // The runtime is made current so the Sound and its channel can use its mixer, and it is
    // cleared at the end.
    host::Runtime::setCurrent(&rt);
    rt.audio().setCapturing(true);
    const auto sound = lang::make<host::media::Sound>();
    sound->addEventListener(host::events::SampleDataEvent::SAMPLE_DATA,
                            Function([](host::events::SampleDataEvent* e) {
                                // Each request is filled with 8192 floats of 0.5, so the captured
                                // output is 0.5 times the channel volume.
                                for (int i = 0; i < 2 * 4096; ++i) e->data()->writeFloat(0.5);
                            }));
    const auto playing = sound->play(0, 0, lang::make<SoundTransform>(0.8));
    const auto juggler = lang::make<Juggler>();
    const lang::Ref<TweenSound> fade = TweenSound::fromPool(playing, 1.0);
    fade->fadeTo(0.2);
    juggler->add(fade);
    rt.advance(10);
    // Before the juggler advances, 0.5 at volume 0.8 is heard as 0.4.
    EXPECT_FLOAT_EQ(rt.audio().captured().back(), 0.4f);
    juggler->advanceTime(0.5);
    rt.advance(10);
    // Half of the 1 s fade gives 0.8 − 0.5·0.6 = 0.5, heard as 0.25.
    EXPECT_FLOAT_EQ(rt.audio().captured().back(), 0.25f);
    EXPECT_DOUBLE_EQ(playing->soundTransform()->volume(), 0.5);
    juggler->advanceTime(0.5);
    rt.advance(10);
    EXPECT_FLOAT_EQ(rt.audio().captured().back(), 0.1f);
    // Stopping the channel and clearing the current runtime leaves nothing referring to the
    // runtime destroyed at the end of the test.
    playing->stop();
    host::Runtime::setCurrent(nullptr);
}

}  // namespace
