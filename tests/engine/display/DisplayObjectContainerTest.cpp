/*
 * Exercises DisplayObjectContainer's child list (insert, move, remove, replace, splice, sort,
 * lookup), its bounds, hit testing through nested containers, the recursive flags, broadcasting
 * and rendering. Boxes from the shared fixtures carry a label, so a container's order reads as a
 * string such as "012", and a disposeCount that shows whether the container disposed them. Parent
 * links are checked after each change: a child moved elsewhere belongs only to its new container,
 * and a failed call leaves both lists as they were. Rendering is checked against a
 * RecordingSupport that logs each child draw with its alpha, matrix and blend mode.
 */
#include "engine/display/DisplayObjectContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Sprite.h"
#include "engine/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/DisplayFixtures.h"

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using engine::display::Sprite;
using host::geom::Point;
using host::geom::Rectangle;
using km2test::Box;
using km2test::RecordingFilter;
using km2test::RecordingSupport;
using lang::make;
using lang::Ref;

// A container holding boxes labelled "0", "1", ...
class ChildList : public ::testing::Test {
protected:
    // Keeps a Ref to each box as well, so boxes outlive removal and can still be inspected.
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            auto box = make<Box>(10, 10, std::to_string(i));
            boxes.push_back(box);
            container->addChild(box);
        }
    }
    // Reads labels front to back; every child must be a Box for the cast to hold.
    std::string order() const {
        std::string s;
        for (int i = 0; i < container->numChildren(); ++i) {
            s += static_cast<Box*>(container->getChildAt(i))->label();
        }
        return s;
    }
    Ref<DisplayObjectContainer> container = make<DisplayObjectContainer>();
    std::vector<Ref<Box>> boxes;
};

TEST_F(ChildList, AddChildAtMovesWithinAndTakesFromAnotherContainerWithoutDisposing) {
    fill(3);
    // Moving boxes[2] to index 0 takes it out and reinserts it, giving "201".
    container->addChildAt(boxes[2], 0);
    EXPECT_EQ(order(), "201");
    container->addChild(boxes[2]);  // numChildren: to the end
    EXPECT_EQ(order(), "012");

    auto other = make<DisplayObjectContainer>();
    // Adding to another container detaches the box from this one without disposing it, leaving
    // "02".
    other->addChild(boxes[1]);
    EXPECT_EQ(order(), "02");
    EXPECT_EQ(boxes[1]->parent(), other.get());
    EXPECT_EQ(boxes[1]->disposeCount, 0);
}

TEST_F(ChildList, AFailedInsertOrMoveChangesNothing) {
    fill(3);
    auto other = make<DisplayObjectContainer>();
    auto stranger = make<Box>(10, 10, "x");
    other->addChild(stranger);

    // With three children the valid insert indexes are 0 to 3, so 4 and -1 throw before the
    // stranger is taken from its parent.
    EXPECT_THROW(container->addChildAt(stranger, 4), lang::RangeError);
    EXPECT_THROW(container->addChildAt(stranger, -1), lang::RangeError);
    EXPECT_EQ(stranger->parent(), other.get());  // not detached by the failed call
    EXPECT_EQ(other->numChildren(), 1);

    // The range check also comes before a move, so boxes[0] stays at the front.
    EXPECT_THROW(container->addChildAt(boxes[0], 4), lang::RangeError);  // a move too
    EXPECT_THROW(container->setChildIndex(boxes[1].get(), -1), lang::RangeError);
    try {
        // A non-child is an ArgumentError with error ID 2025, not a range error.
        container->setChildIndex(stranger.get(), 0);
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.errorID(), 2025);
    }
    EXPECT_EQ(order(), "012");
    for (auto& b : boxes) EXPECT_EQ(b->parent(), container.get());
    EXPECT_EQ(stranger->parent(), other.get());
}

TEST_F(ChildList, RemovalVariants) {
    struct Case {
        int begin, end;
        bool dispose;
        const char* left;
        int disposed;
    };
    // begin and end are inclusive: 1..2 removes the second and third; an end of -1 means the last
    // child, an end past the list is cut to the last, and begin beyond end removes nothing.
    const Case cases[] = {
        {0, -1, true, "", 5},       // everything, disposed
        {1, 2, false, "034", 0},    // second and third, kept alive
        {3, 1, true, "01234", 0},   // empty range
        {2, 99, true, "01", 3},     // end past the list: to the last
    };
    for (const Case& c : cases) {
        container = make<DisplayObjectContainer>();
        boxes.clear();
        fill(5);
        container->removeChildren(c.begin, c.end, c.dispose);
        EXPECT_EQ(order(), c.left) << c.begin << ".." << c.end;
        int disposed = 0;
        for (auto& b : boxes) {
            disposed += b->disposeCount;
            // Every removed box must be left with no parent.
            if (b->parent() != container.get()) {
                EXPECT_EQ(b->parent(), nullptr);
            }
        }
        EXPECT_EQ(disposed, c.disposed) << c.begin << ".." << c.end;
    }

    // Out-of-range indexes and a non-child are ignored here rather than throwing.
    container->removeChildAt(-1);
    container->removeChildAt(container->numChildren());
    container->removeChild(make<Box>().get());
    EXPECT_EQ(order(), "01");
    // The flag disposes the removed child exactly once.
    container->removeChild(boxes[0].get(), true);
    EXPECT_EQ(order(), "1");
    EXPECT_EQ(boxes[0]->disposeCount, 1);
}

TEST_F(ChildList, ReplaceChildAt) {
    fill(3);
    auto x = make<Box>(10, 10, "x");
    // The replaced child is detached but not disposed.
    container->replaceChildAt(x, 1);
    EXPECT_EQ(order(), "0x2");
    EXPECT_EQ(boxes[1]->parent(), nullptr);
    EXPECT_EQ(boxes[1]->disposeCount, 0);
    // An index past the end acts as numChildren and appends.
    container->replaceChildAt(boxes[1], 7);  // beyond the end: appended
    EXPECT_EQ(order(), "0x21");

    // B at index 1 in [A, B, C] leaves [A, B] with C replaced (the list shrank first).
    container = make<DisplayObjectContainer>();
    boxes.clear();
    fill(3);
    container->replaceChildAt(boxes[1], 1, true);
    EXPECT_EQ(order(), "01");
    EXPECT_EQ(boxes[2]->parent(), nullptr);
    EXPECT_EQ(boxes[2]->disposeCount, 1);
}

TEST_F(ChildList, LookupsSwapsSortAndContains) {
    fill(4);
    boxes[2]->setName("two");
    EXPECT_EQ(container->getChildByName("two"), boxes[2].get());
    EXPECT_EQ(container->getChildByName(lang::String()), boxes[0].get());  // null matches null
    EXPECT_EQ(container->getChildIndex(boxes[3].get()), 3);
    // getChildAt checks its range: index 4 of 4 children throws.
    EXPECT_THROW(container->getChildAt(4), lang::RangeError);

    // Swapping the first and last of "0123" gives "3120".
    container->swapChildren(boxes[0].get(), boxes[3].get());
    EXPECT_EQ(order(), "3120");
    // A non-child in a swap throws RangeError and the order is unchanged.
    EXPECT_THROW(container->swapChildren(boxes[0].get(), make<Box>().get()), lang::RangeError);
    EXPECT_EQ(order(), "3120");

    // Stable: equal keys keep their order.
    boxes[0]->setY(1);
    boxes[1]->setY(0);
    boxes[2]->setY(1);
    boxes[3]->setY(0);
    // The compare returns a double whose sign orders the pair, here the difference in y.
    container->sortChildren([](DisplayObject* a, DisplayObject* b) { return a->y() - b->y(); });
    EXPECT_EQ(order(), "3120");  // 3,1 (y 0) then 2,0 (y 1)
    // An all-equal compare leaves "3120" as it is.
    container->sortChildren([](DisplayObject*, DisplayObject*) { return 0.0; });
    EXPECT_EQ(order(), "3120");

    // A compare function that throws leaves every child in the list.
    EXPECT_THROW(container->sortChildren([](DisplayObject*, DisplayObject*) -> double { throw lang::Error("no"); }),
                 lang::Error);
    // The order after a failed sort is not fixed, so the labels are sorted before comparing.
    std::string sorted = order();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123");

    auto inner = make<DisplayObjectContainer>();
    container->addChild(inner);
    auto deep = make<Box>();
    inner->addChild(deep);
    // contains searches descendants at any depth, counts the container itself, and is false for
    // null and for objects outside the subtree.
    EXPECT_TRUE(container->contains(deep.get()));
    EXPECT_TRUE(container->contains(container.get()));
    EXPECT_FALSE(container->contains(nullptr));
    EXPECT_FALSE(inner->contains(boxes[0].get()));
}

TEST_F(ChildList, DisposeDetachesAndDisposesEveryChild) {
    fill(3);
    // dispose empties the list, clears each child's parent and disposes each child once.
    container->dispose();
    EXPECT_EQ(container->numChildren(), 0);
    for (auto& b : boxes) {
        EXPECT_EQ(b->parent(), nullptr);
        EXPECT_EQ(b->disposeCount, 1);
    }
}

TEST_F(ChildList, ChildrenOutlivingTheirContainerLoseTheLink) {
    fill(2);
    // Dropping the only Ref to the container destroys it; the boxes survive through the test's own
    // Refs and their parent pointers read null.
    container = nullptr;
    EXPECT_EQ(boxes[0]->parent(), nullptr);
    EXPECT_EQ(boxes[1]->parent(), nullptr);
}

// A container that opens its in-place splice to the test.
class SplicingContainer : public DisplayObjectContainer {
public:
    using DisplayObjectContainer::spliceChildren;
};

TEST(ContainerSplice, RemovesAndInsertsInPlaceWithoutTouchingParentLinks) {
    struct Case {
        std::int32_t start;
        std::uint32_t count;
        bool insert;
        const char* order;
    };
    // A negative start counts from the end (-2 is index 3) and start is clamped to 0..5 (-9
    // becomes 0, 9 becomes 5); count is cut to the children left after start; the inserted object
    // goes where the removed run began.
    const Case cases[] = {
        {1, 2, false, "034"},        {1, 2, true, "0x34"},       {2, 0, true, "01x234"},
        {-2, 1, false, "0124"},      {-9, 1, true, "x1234"},     {3, 0xFFFFFFFFu, false, "012"},
        {9, 1, true, "01234x"},      {5, 0, false, "01234"},     {0, 0xFFFFFFFFu, true, "x"},
        {4, 7, true, "0123x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.count) + (c.insert ? " x" : ""));
        auto container = make<SplicingContainer>();
        std::vector<Ref<Box>> boxes;
        for (int i = 0; i < 5; ++i) {
            boxes.push_back(make<Box>(1, 1, std::to_string(i)));
            container->addChild(boxes.back());
        }
        auto x = make<Box>(1, 1, "x");
        // Only the list changes: x gets no parent, and every box keeps this container as parent,
        // even the ones spliced out.
        container->spliceChildren(c.start, c.count, c.insert ? Ref<DisplayObject>(x) : nullptr);
        std::string order;
        for (int i = 0; i < container->numChildren(); ++i) order += static_cast<Box*>(container->getChildAt(i))->label();
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(x->parent(), nullptr);
        for (const auto& box : boxes) EXPECT_EQ(box->parent(), container.get());
    }
}

TEST(ContainerBounds, EmptyContainerIsItsOriginAndChildrenUnite) {
    auto parent = make<DisplayObjectContainer>();
    auto empty = make<DisplayObjectContainer>();
    empty->setX(10);
    empty->setY(20);
    parent->addChild(empty);
    // An empty container's bounds in its parent are a zero-size rectangle at its position (10,
    // 20).
    EXPECT_TRUE(empty->getBounds(parent.get()).equals(Rectangle(10, 20, 0, 0)));

    auto a = make<Box>(10, 10);
    auto b = make<Box>(5, 40);
    a->setX(-5);
    b->setX(30);
    b->setY(2);
    empty->addChild(a);
    EXPECT_TRUE(empty->getBounds(empty.get()).equals(Rectangle(-5, 0, 10, 10)));
    empty->addChild(b);
    // a spans x -5..5, y 0..10 and b spans x 30..35, y 2..42; their union is x -5..35, y 0..42, so
    // 40 x 42.
    EXPECT_TRUE(empty->getBounds(empty.get()).equals(Rectangle(-5, 0, 40, 42)));
    // In the parent the same box shifts by the container's (10, 20) to (5, 20).
    EXPECT_TRUE(empty->getBounds(parent.get()).equals(Rectangle(5, 20, 40, 42)));
}

// root > c (x 100) > [g1 at 0, g2 at 50], both 10 x 10.
class NestedHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        c->setX(100);
        g2->setX(50);
        root->addChild(c);
        c->addChild(g1);
        c->addChild(g2);
    }
    Ref<DisplayObjectContainer> root = make<DisplayObjectContainer>();
    Ref<DisplayObjectContainer> c = make<DisplayObjectContainer>();
    Ref<Box> g1 = make<Box>(10, 10, "g1");
    Ref<Box> g2 = make<Box>(10, 10, "g2");
};

TEST_F(NestedHitTest, EveryGrandchildIsTestedWithTheSamePoint) {
    // g2 is tested first (front) and misses; g1 must still see (5, 5), not g2's mapped point.
    EXPECT_EQ(root->hitTest(Point(105, 5)), g1.get());
    // (155, 5) maps into c as (55, 5) and into g2 as (5, 5).
    EXPECT_EQ(root->hitTest(Point(155, 5)), g2.get());
    EXPECT_EQ(root->hitTest(Point(130, 5)), nullptr);  // the container's own area counts for nothing

    Point p(105, 5);
    root->hitTest(p);
    EXPECT_EQ(p.x, 105);  // the caller's point is left alone
}

TEST_F(NestedHitTest, FrontChildWinsAndTouchGroupsReportTheContainer) {
    g2->setX(5);  // overlaps g1 on x 5..10
    // Where both boxes overlap, g2, added later, is in front.
    EXPECT_EQ(root->hitTest(Point(107, 5)), g2.get());
    g2->setTouchable(false);
    // The second argument makes touchable count: with it the untouchable g2 is passed over for g1;
    // without it g2 still wins.
    EXPECT_EQ(root->hitTest(Point(107, 5), true), g1.get());
    EXPECT_EQ(root->hitTest(Point(107, 5), false), g2.get());

    // With touchGroup set, a touch hit on any child reports c; a non-touch test still reports the
    // child, and a point in c's gap still finds nothing.
    c->setTouchGroup(true);
    EXPECT_EQ(root->hitTest(Point(107, 5), true), c.get());
    EXPECT_EQ(root->hitTest(Point(107, 5), false), g2.get());
    EXPECT_EQ(root->hitTest(Point(130, 5), true), nullptr);

    // An invisible container is not hit, even through its visible children.
    c->setVisible(false);
    EXPECT_EQ(root->hitTest(Point(107, 5), true), nullptr);
}

TEST(ContainerFlags, SetTouchableAndDispatchingReachOnlyContainers) {
    auto outer = make<DisplayObjectContainer>();
    auto box = make<Box>();
    auto inner = make<DisplayObjectContainer>();
    outer->addChild(box);
    outer->addChild(inner);

    // The recursive setters descend only into child containers: box keeps touchable true and
    // dispatching false.
    outer->setTouchableRecursive(false);
    EXPECT_FALSE(outer->touchable());
    EXPECT_TRUE(box->touchable());
    EXPECT_FALSE(inner->touchable());

    outer->setDispatchingRecursive(true);
    EXPECT_TRUE(outer->dispatching());
    EXPECT_FALSE(box->dispatching());
    EXPECT_TRUE(inner->dispatching());
}

TEST(ContainerBroadcast, NeedsTheFlagAndReachesListenersDepthFirst) {
    auto outer = make<DisplayObjectContainer>();
    auto inner = make<DisplayObjectContainer>();
    auto a = make<Box>(1, 1, "a");
    auto b = make<Box>(1, 1, "b");
    outer->addChild(inner);
    inner->addChild(a);
    outer->addChild(b);

    std::string seen;
    // listen adds a "ping" listener that appends tag to seen.
    auto listen = [&seen](const Ref<DisplayObject>& node, const std::string& tag) {
        node->addEventListener("ping", lang::Function([&seen, tag]() { seen += tag; }));
    };
    listen(b, "b");
    listen(a, "a");
    listen(inner, "i");

    // Without the dispatching flag the broadcast does not descend, so neither inner nor its
    // children hear it.
    outer->broadcastEventWith("ping");
    EXPECT_EQ(seen, "");  // the outer container never got a listener itself

    outer->setDispatching(true);
    outer->broadcastEventWith("ping");
    // Depth first in child order, each container before its children: inner, then its child a,
    // then b.
    EXPECT_EQ(seen, "iab");
}

TEST(ContainerBroadcast, ReceiversRemovedOrDroppedByAListenerStillGetTheEvent) {
    auto outer = make<DisplayObjectContainer>();
    outer->setDispatching(true);
    std::vector<std::string> seen;
    Ref<Box> first = make<Box>(1, 1, "first");
    // A raw pointer, so the container's Ref is the only owner of second.
    Box* second = new Box(1, 1, "second");
    outer->addChild(first);
    outer->addChild(Ref<DisplayObject>(second));

    DisplayObjectContainer* container = outer.get();
    first->addEventListener("ping", lang::Function([&seen, container]() {
        seen.push_back("first");
        container->removeChildAt(1);        // the only owning Ref to `second` goes
        container->broadcastEventWith("pong");  // nested broadcast on the same stack
    }));
    second->addEventListener("ping", lang::Function([&seen]() { seen.push_back("second"); }));
    first->addEventListener("pong", lang::Function([&seen]() { seen.push_back("pong"); }));

    outer->broadcastEventWith("ping");
    // second still hears ping after being removed, and the nested pong reaches first before
    // second's turn.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "pong", "second"}));
    EXPECT_EQ(outer->numChildren(), 1);

    // a listener that throws does not leave receivers behind
    first->addEventListener("boom", lang::Function([]() { throw lang::Error("boom"); }));
    EXPECT_THROW(outer->broadcastEventWith("boom"), lang::Error);
    seen.clear();
    // After the throwing broadcast, pong is heard once, by first alone.
    outer->broadcastEventWith("pong");
    EXPECT_EQ(seen, (std::vector<std::string>{"pong"}));
}

TEST(ContainerRender, DrawsVisibleChildrenBackToFrontWithMatrixAlphaAndBlendMode) {
    auto root = make<DisplayObjectContainer>();
    auto a = make<Box>(1, 1, "a");
    auto hidden = make<Box>(1, 1, "hidden");
    auto b = make<Box>(1, 1, "b");
    auto c = make<Box>(1, 1, "c");
    root->setAlpha(0.5);
    a->setX(10);
    hidden->setAlpha(0);
    b->setBlendMode("add");
    b->setAlpha(0.5);
    // A scoped engine context exists before the filter is set and for the rest of the test.
    km2test::ScopedEngineContext engine;
    c->setFilter(make<RecordingFilter>());
    root->addChild(a);
    root->addChild(hidden);
    root->addChild(b);
    root->addChild(c);

    RecordingSupport support;
    // The starting model view translates by 1000, so a's x of 10 shows as 1010.
    support.modelView.setTo(1, 0, 0, 1, 1000, 0);
    // Alphas multiply down: 0.5 from the call times root's 0.5 times each child's own; hidden has
    // alpha 0 and is skipped, a gets 0.25 and b 0.125.
    root->render(support, 0.5);

    ASSERT_EQ(support.draws.size(), 3u);
    EXPECT_EQ(support.draws[0].name, "a");
    EXPECT_EQ(support.draws[0].alpha, 0.25);
    EXPECT_EQ(support.draws[0].modelView.tx, 1010);
    EXPECT_EQ(support.draws[0].blendMode, "normal");
    EXPECT_EQ(support.draws[1].name, "b");
    EXPECT_EQ(support.draws[1].alpha, 0.125);
    EXPECT_EQ(support.draws[1].blendMode, "add");
    // c's filter draws it in its place, logged as "filtered c".
    EXPECT_EQ(support.draws[2].name, "filtered c");
    EXPECT_EQ(support.draws[2].blendMode, "normal");  // restored after b

    // Each child's push is matched by a pop, leaving the matrix at its starting 1000 and the blend
    // mode at "normal".
    EXPECT_TRUE(support.matrixStack.empty());
    EXPECT_EQ(support.modelView.tx, 1000);
    EXPECT_EQ(support.mode, "normal");
}

TEST(ContainerRender, AChildThatShortensTheListWhileDrawingEndsTheLoopSafely) {
    struct Remover : Box {
        using Box::Box;
        void render(engine::core::RenderSupport& support, double alpha) override {
            Box::render(support, alpha);
            // Removes and disposes every child, this one included, while the loop is drawing.
            parent()->removeChildren(0, -1, true);
        }
    };
    auto root = make<DisplayObjectContainer>();
    root->addChild(make<Remover>(1, 1, "r"));
    root->addChild(make<Box>(1, 1, "later"));
    RecordingSupport support;
    root->render(support, 1.0);
    // The loop stops once the list is empty, so "later" is never drawn, and the push made for r is
    // still popped.
    ASSERT_EQ(support.draws.size(), 1u);
    EXPECT_TRUE(support.matrixStack.empty());
}

}  // namespace
