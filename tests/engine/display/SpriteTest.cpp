/*
 * Tests of Sprite's clip rectangle and flatten request. The clip tests show that setClipRect
 * copies the given rectangle into storage that survives later sets, and that clipRect hands out
 * that storage. They also show that clip bounds taken in another space are axis-aligned, and that
 * bounds and hit tests stop at the clip. Render runs through RecordingSupport, whose log shows the
 * clip pushed in stage coordinates around the children. The flatten test reads isFlattened and
 * counts "flatten" events on a child Box.
 */
#include "engine/display/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "lang/Function.h"
#include "support/DisplayFixtures.h"

namespace {

using engine::display::Sprite;
using engine::display::Stage;
using host::geom::Point;
using host::geom::Rectangle;
using km2test::Box;
using km2test::RecordingSupport;
using lang::make;
using lang::Ref;

TEST(SpriteClip, TheSetterCopiesAndTheGetterSharesTheStoredRectangle) {
    auto sprite = make<Sprite>();
    EXPECT_EQ(sprite->clipRect(), nullptr);
    Rectangle given(1, 2, 3, 4);
    sprite->setClipRect(&given);
    given.x = 99;
    EXPECT_EQ(sprite->clipRect()->x, 1);  // a copy was stored

    Rectangle* stored = sprite->clipRect();
    stored->width = 30;
    EXPECT_EQ(sprite->clipRect()->width, 30);  // the getter hands out the stored one

    Rectangle next(5, 6, 7, 8);
    sprite->setClipRect(&next);
    // A second set reuses the storage made by the first, so a pointer taken earlier stays valid
    // and sees the new values.
    EXPECT_EQ(sprite->clipRect(), stored);  // copied into the same storage
    EXPECT_TRUE(stored->equals(next));

    // Passing nullptr clears the clip, and getClipRect(nullptr) then yields an empty optional.
    sprite->setClipRect(nullptr);
    EXPECT_EQ(sprite->clipRect(), nullptr);
    EXPECT_FALSE(sprite->getClipRect(nullptr).has_value());
    Rectangle third(0, 0, 1, 1);
    // After a clear, setting a clip still stores a copy, so the later change to `third` is not
    // seen.
    sprite->setClipRect(&third);
    third.width = 50;
    EXPECT_EQ(sprite->clipRect()->width, 1);
}

TEST(SpriteClip, ClipBoundsOfARotatedSpriteAreAxisAligned) {
    auto parent = make<Sprite>();
    auto sprite = make<Sprite>();
    parent->addChild(sprite);
    sprite->setRotation(M_PI / 4);
    sprite->setX(100);
    Rectangle clip(0, 0, 10, 10);
    sprite->setClipRect(&clip);
    Rectangle result;
    // The overload taking an output rectangle fills it and returns its address.
    ASSERT_EQ(sprite->getClipRect(parent.get(), result), &result);
    // Rotating the 10 x 10 clip by 45 degrees puts its corners at (0,0), (7.07,7.07), (0,14.14)
    // and (-7.07,7.07). The bounds are then x = 100 - 7.07, y = 0 and width = height = 14.14.
    const double half = 10 * std::sqrt(0.5);
    EXPECT_NEAR(result.x, 100 - half, 0.02);
    EXPECT_NEAR(result.y, 0, 1e-12);
    EXPECT_NEAR(result.width, 2 * half, 0.03);
    EXPECT_NEAR(result.height, 2 * half, 0.03);
}

TEST(SpriteClip, BoundsAndHitTestsAreLimitedByTheClip) {
    auto sprite = make<Sprite>();
    sprite->addChild(make<Box>(100, 100));
    Rectangle clip(10, 10, 20, 20);
    sprite->setClipRect(&clip);
    EXPECT_TRUE(sprite->getBounds(sprite.get()).equals(Rectangle(10, 10, 20, 20)));
    EXPECT_NE(sprite->hitTest(Point(15, 15)), nullptr);
    // The 100 x 100 Box covers (50,50), but the clip spans only 10..30, so nothing is hit.
    EXPECT_EQ(sprite->hitTest(Point(50, 50)), nullptr);  // a child lies there

    // A zero-width clip leaves the bounds empty even though the child is 100 wide.
    clip.width = 0;
    sprite->setClipRect(&clip);
    EXPECT_TRUE(sprite->getBounds(sprite.get()).isEmpty());
}

TEST(SpriteRender, TheClipIsPushedInStageCoordinatesAndAnEmptyOneSkipsEverything) {
    auto stage = make<Stage>(400, 300);
    auto sprite = make<Sprite>();
    stage->addChild(sprite);
    sprite->setX(50);
    sprite->addChild(make<Box>(5, 5, "child"));
    Rectangle clip(0, 0, 10, 10);
    sprite->setClipRect(&clip);

    RecordingSupport support;
    sprite->render(support, 1.0);
    // The clip is local (0,0,10,10), but the sprite sits at x = 50 on the stage, so it is pushed
    // as x=50. Clip and unclip wrap the whole push/pop of the children.
    EXPECT_EQ(support.log, (std::vector<std::string>{"clip (x=50, y=0, w=10, h=10)", "push", "blend auto",
                                                      "draw child", "blend normal", "pop", "unclip"}));

    support.log.clear();
    support.draws.clear();
    // With a zero-width clip, only the clip and unclip entries are logged. No child is drawn, and
    // the clip stack ends empty.
    clip.setTo(0, 0, 0, 10);
    sprite->setClipRect(&clip);
    sprite->render(support, 1.0);
    EXPECT_EQ(support.log, (std::vector<std::string>{"clip (x=50, y=0, w=0, h=10)", "unclip"}));
    EXPECT_TRUE(support.draws.empty());
    EXPECT_TRUE(support.clipStack.empty());
}

TEST(SpriteFlatten, RequestStateAndTheFlattenBroadcast) {
    auto sprite = make<Sprite>();
    auto child = make<Box>();
    sprite->addChild(child);
    int flattened = 0;
    child->addEventListener("flatten", lang::Function([&flattened]() { ++flattened; }));

    EXPECT_FALSE(sprite->isFlattened());
    sprite->flatten();
    EXPECT_TRUE(sprite->isFlattened());  // before any rendering
    // flatten only records the request, and isFlattened reports it before any render. The child's
    // listener gets nothing.
    EXPECT_EQ(flattened, 0);             // the sprite's own flag is not set: nothing sent

    sprite->setDispatching(true);
    // With dispatching switched on, flatten(true) sends one "flatten" event that reaches the
    // child.
    sprite->flatten(true);
    EXPECT_EQ(flattened, 1);

    sprite->unflatten();
    EXPECT_FALSE(sprite->isFlattened());
    sprite->flatten();
    // dispose drops a pending flatten request.
    sprite->dispose();
    EXPECT_FALSE(sprite->isFlattened());
}

}  // namespace
