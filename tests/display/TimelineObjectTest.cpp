// Timeline sprites (built once from their first frame), the tint and the cursor that a timeline
// object hands down to its subtree, and disposal.

#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "core/Assets.h"
#include "engine/display/Quad.h"

namespace {

using display::TimelineMovie;
using display::TimelineSprite;
using engine::display::DisplayObject;
using engine::display::Quad;
using lang::Ref;
using lvl::At;
using lvl::TimelineWriter;

class TimelineObjectTest : public km2test::TimelineTest {
protected:
    TimelineObjectTest() { strings({{1, "start"}, {4, "Hero"}}); }
};

Quad* quadAt(DisplayObject* container, int index) {
    return dynamic_cast<Quad*>(static_cast<engine::display::DisplayObjectContainer*>(container)->getChildAt(index));
}

TEST_F(TimelineObjectTest, ASpriteIsBuiltFromItsFirstFrameOnly) {
    define(30, TimelineWriter()
                   .touchable()
                   .place(40, 0, At(3, 4))
                   .label(1)
                   .stop()  // not a sprite operation: stepped over as one byte
                   .placeNamed(4, 31, 1, {}, lvl::Kind::Timeline)
                   .replace(41, 0)
                   .hide()
                   .showFrame()
                   .place(42, 2)
                   .end());
    define(31, TimelineWriter().place(43, 0).showFrame().showFrame().end());  // a movie
    load();
    const Ref<TimelineSprite> s = sprite(30);
    ASSERT_EQ(s->numChildren(), 2);
    EXPECT_EQ(s->getChildAt(0)->numId(), 0);  // the builder does not set ids
    EXPECT_EQ(s->getChildAt(0)->x(), 0);      // the replacement has its own (identity) matrix
    auto* movie = dynamic_cast<TimelineMovie*>(s->getChildAt(1));
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->touchable());  // placed after the touchable operation
    EXPECT_EQ(movie->name(), "Hero");
    EXPECT_EQ(shell.named, (std::vector<DisplayObject*>{movie}));
    // The registry gives the sprite the touchable flag it was asked for, after the build.
    EXPECT_FALSE(s->touchable());
    EXPECT_FALSE(s->visible());
    EXPECT_TRUE(movie->isPlaying());
    s->stopAll();
    EXPECT_FALSE(movie->isPlaying());
    s->playAll();
    EXPECT_TRUE(movie->isPlaying());

    // init again builds on top of what is there.
    s->init();
    EXPECT_EQ(s->numChildren(), 4);
    EXPECT_TRUE(s->visible() == false);
}

TEST_F(TimelineObjectTest, TintAndCursorReachTheWholeSubtree) {
    define(32, TimelineWriter().place(40, 0).placeTimeline(33, 1).showFrame().end());
    define(33, TimelineWriter().place(41, 0).showFrame().end());
    define(34, TimelineWriter().showFrame().place(40, 0).showFrame().end());
    load();
    const Ref<TimelineSprite> s = sprite(32);
    auto* inner = static_cast<TimelineSprite*>(s->getChildAt(1));
    s->setColorTransform(0.5, 1, 1);
    EXPECT_EQ(quadAt(s.get(), 0)->color(), 0x7FFFFFu);
    EXPECT_EQ(quadAt(inner, 0)->color(), 0x7FFFFFu);
    EXPECT_EQ(inner->tintRealR, 0.5);
    // Under a tinted parent a tint multiplies: 0.5 x 0.5 gives red 63.
    inner->setColorTransform(0.5, 1, 1);
    EXPECT_EQ(inner->tintRealR, 0.25);
    EXPECT_EQ(quadAt(inner, 0)->color(), 0x3FFFFFu);
    inner->updateTint(1, 0.5, 1);
    EXPECT_EQ(quadAt(inner, 0)->color(), 0x3F7FFFu);
    s->removeTint();
    EXPECT_FALSE(s->hasTint);
    EXPECT_EQ(quadAt(inner, 0)->color(), 0xFFFFFFu);

    s->setCursor("button");
    EXPECT_EQ(quadAt(s.get(), 0)->cursor(), "button");
    EXPECT_EQ(quadAt(inner, 0)->cursor(), "button");
    EXPECT_TRUE(s->cursor().isNull());  // the container stores nothing

    // A tinted movie tints what it places; a restart clears the tint.
    const Ref<TimelineMovie> m = movie(34);
    m->setColorTransform(0.5, 0.5, 0.5);
    m->nextFrame();
    EXPECT_EQ(quadAt(m.get(), 0)->color(), 0x7F7F7Fu);
    m->init();
    EXPECT_FALSE(m->hasTint);
}

TEST_F(TimelineObjectTest, DisposalClearsNameTintAndChildrenAndKeepsListenersUnlessDispatching) {
    define(35, TimelineWriter().place(40, 0).showFrame().end());
    load();
    const Ref<TimelineSprite> s = sprite(35);
    s->setName("Strom");
    s->setColorTransform(0.5, 0.5, 0.5);
    int heard = 0;
    s->addEventListener("x", lang::Function([&] { ++heard; }));
    s->setDispatching(false);
    s->dispose();
    EXPECT_TRUE(s->name().isNull());
    EXPECT_FALSE(s->hasTint);
    EXPECT_EQ(s->numChildren(), 0);
    EXPECT_TRUE(s->hasEventListener("x"));
    s->setDispatching(true);
    s->dispose();
    EXPECT_FALSE(s->hasEventListener("x"));
}

}  // namespace
