/*
 * Checks how display objects place, draw and tear down, using the Box leaf from the shared
 * fixtures. It covers angle wrapping, when the cached transformation matrix goes stale, how a
 * given matrix is split back into x, y, scale, skew and rotation, alpha clamping, width and height
 * as scale, access to properties by name, filter release, reset and dispose. The TransformTree
 * fixture rebuilds a four-node tree before each of its tests so that matrices, points, bounds and
 * roots can be compared between spaces. Results are compared exactly wherever the engine's
 * arithmetic is deterministic, and with tolerances only against the exact trigonometric functions.
 */
#include "engine/display/DisplayObject.h"

#include <gtest/gtest.h>

#include "support/GeomExpect.h"

#include <cmath>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractMethodError.h"
#include "engine/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/DisplayFixtures.h"

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using engine::display::Stage;
using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;
using km2test::Box;
using km2test::RecordingFilter;
using lang::make;
using lang::Ref;

using km2test::expectMatrix;

// The setters keep the remainder of a division by 2π that truncates toward zero: 7 − 2π =
// 0.7168146928204138, and −7 keeps its sign as −0.7168… instead of being floored to a positive
// angle. 3π/2 lies below 2π, so it stays as given. −2π leaves −0.0, which EXPECT_EQ accepts as
// equal to 0.0.
TEST(DisplayObjectAngles, SettersKeepTheRemainderOfATruncatingDivisionByTwoPi) {
    struct Case {
        double in;
        double stored;
    };
    const Case cases[] = {
        {7.0, 0.7168146928204138},
        {-7.0, -0.7168146928204138},
        {4.71238898038469, 4.71238898038469},  // 3π/2 is not wrapped into ±π
        {-6.283185307179586, -0.0},
    };
    for (const Case& c : cases) {
        auto box = make<Box>();
        box->setRotation(c.in);
        box->setSkewX(c.in);
        box->setSkewY(c.in);
        EXPECT_EQ(box->rotation(), c.stored) << c.in;
        EXPECT_EQ(box->skewX(), c.stored) << c.in;
        EXPECT_EQ(box->skewY(), c.stored) << c.in;
    }
}

// The matrix is cached and only marked stale when a setter receives a value unequal to the stored
// one. Writing the current rotation, an x of 0 or a scale of 1 again keeps the cached matrix.
// Reading transformationMatrix() rebuilds the matrix and clears the flag.
TEST(DisplayObjectMatrix, OnlyAChangedValueMakesTheMatrixStale) {
    auto box = make<Box>();
    box->setRotation(0.5);
    box->transformationMatrix();
    EXPECT_FALSE(box->stale());
    box->setRotation(0.5);
    box->setX(0.0);
    box->setScale(1.0);
    EXPECT_FALSE(box->stale());
    // NaN is unequal to the stored 0, so it counts as a change.
    box->setX(std::nan(""));
    EXPECT_TRUE(box->stale());
    box->transformationMatrix();
    box->setX(std::nan(""));  // NaN never equals the stored NaN
    EXPECT_TRUE(box->stale());
}

// The expected entries are the engine's own sine and cosine approximations, not std::sin and
// std::cos. They are compared with EXPECT_EQ, so any change to that formula fails here. The layout
// is a = d = cosine, b = sine and c = −b.
TEST(DisplayObjectMatrix, RotationUsesTheParabolicSineAndCosineBitForBit) {
    auto box = make<Box>();
    box->setRotation(1.0);
    expectMatrix(box->transformationMatrix(), 0.5404837263524492, 0.8421677211675824, -0.8421677211675824,
                 0.5404837263524492, 0, 0);

    box->setRotation(0.5235987755982988);  // π/6
    EXPECT_EQ(box->transformationMatrix().a, 0.866666656182735);
    EXPECT_EQ(box->transformationMatrix().b, 0.499999997337675);
}

// Without rotation or skew the scales sit on the diagonal and the translation is x −
// pivotX·scaleX, y − pivotY·scaleY: 7 − 10·2 = −13 and −3 − 20·2 = −43.
TEST(DisplayObjectMatrix, ScaleAndPivotWithoutRotation) {
    auto box = make<Box>();
    box->setScale(2.0);
    box->setPivotX(10);
    box->setPivotY(20);
    box->setX(7);
    box->setY(-3);
    expectMatrix(box->transformationMatrix(), 2, 0, 0, 2, 7 - 20, -3 - 40);
}

// For any rotation, skew and scale, the pivot (4, −6) must map exactly onto the position (100,
// 50). That holds only when the pivot offset passes through the same linear part as the point. The
// 1e-9 tolerance covers rounding.
TEST(DisplayObjectMatrix, ThePivotLandsOnThePositionWithRotationAndSkew) {
    struct Case {
        double rotation, skewX, skewY, scaleX, scaleY;
    };
    const Case cases[] = {
        {1.0, 0, 0, 1.5, 0.5},  // rotation only
        {0, 0.5, 0, 2, 1},      // skew only
        {0.3, 0.2, -0.4, 1, 3}, // both
    };
    for (const Case& c : cases) {
        auto box = make<Box>();
        box->setRotation(c.rotation);
        box->setSkewX(c.skewX);
        box->setSkewY(c.skewY);
        box->setScaleX(c.scaleX);
        box->setScaleY(c.scaleY);
        box->setPivotX(4);
        box->setPivotY(-6);
        box->setX(100);
        box->setY(50);
        const Point p = box->transformationMatrix().transformPoint(Point(4, -6));
        EXPECT_NEAR(p.x, 100, 1e-9) << c.rotation << " " << c.skewX;
        EXPECT_NEAR(p.y, 50, 1e-9) << c.rotation << " " << c.skewX;
    }
}

// Skew uses the same approximate sine and cosine as rotation. The results fall within 0.002 of the
// exact values, and the last check proves that they are not exact.
TEST(DisplayObjectMatrix, SkewFollowsTheApproximateTrigonometry) {
    auto box = make<Box>();
    box->setScaleX(2);
    box->setSkewX(0.5);
    const Matrix& m = box->transformationMatrix();
    EXPECT_NEAR(m.a, 2.0, 0.003);
    EXPECT_NEAR(m.b, 0.0, 0.003);
    EXPECT_NEAR(m.c, -std::sin(0.5), 0.002);
    EXPECT_NEAR(m.d, std::cos(0.5), 0.002);
    EXPECT_NE(m.c, -std::sin(0.5));  // not the exact sine
}

// setTransformationMatrix resets the pivot to 0, takes tx and ty as x and y, and derives scale,
// skew and rotation from a, b, c and d. Matrix(0, 1, −1, 0) is a quarter turn, so it yields
// rotation π/2 with unit scales and no skew.
TEST(DisplayObjectMatrix, SettingAMatrixDecomposesIt) {
    auto box = make<Box>();
    box->setPivotX(3);
    box->setTransformationMatrix(Matrix(0, 1, -1, 0, 5, 6));
    EXPECT_EQ(box->x(), 5);
    EXPECT_EQ(box->y(), 6);
    EXPECT_EQ(box->pivotX(), 0);
    EXPECT_EQ(box->rotation(), 1.5707963267948966);
    EXPECT_EQ(box->scaleX(), 1);
    EXPECT_EQ(box->scaleY(), 1);
    EXPECT_EQ(box->skewX(), 0);
    EXPECT_EQ(box->skewY(), 0);
    expectMatrix(box->transformationMatrix(), 0, 1, -1, 0, 5, 6);  // kept as given, not rebuilt

    box->setTransformationMatrix(Matrix(2, 0, 0, 3, 0, 0));
    EXPECT_EQ(box->rotation(), 0);
    EXPECT_EQ(box->scaleX(), 2);
    EXPECT_EQ(box->scaleY(), 3);

    box->setTransformationMatrix(Matrix(1, 0, 0.5, 1, 0, 0));  // a pure skew stays a skew
    EXPECT_EQ(box->rotation(), 0);
    // For c = 0.5 and d = 1 only skewX takes the shear, as atan(−0.5). skewY stays 0, so no
    // rotation is reported.
    EXPECT_DOUBLE_EQ(box->skewX(), std::atan(-0.5));
    EXPECT_EQ(box->skewY(), 0);
}

// Alpha is clamped to [0, 1], but NaN is stored as NaN rather than clamped. A scaleY of 0 or
// visible set to false each turns hasVisibleArea off on its own.
TEST(DisplayObjectProperties, AlphaIsClampedAndVisibleAreaNeedsEverything) {
    auto box = make<Box>();
    const double cases[][2] = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}};
    for (const auto& c : cases) {
        box->setAlpha(c[0]);
        EXPECT_EQ(box->alpha(), c[1]);
    }
    box->setAlpha(std::nan(""));
    EXPECT_TRUE(std::isnan(box->alpha()));

    box->setAlpha(1);
    EXPECT_TRUE(box->hasVisibleArea());
    box->setScaleY(0);
    EXPECT_FALSE(box->hasVisibleArea());
    box->setScaleY(1);
    box->setVisible(false);
    EXPECT_FALSE(box->hasVisibleArea());
}

// setWidth sets scaleX so that the measured width matches: 100 on a 50-wide box gives 2, and a
// height of 10 on 20 gives 0.5. A box whose unscaled width is 0 ends at scaleX 1 instead of
// dividing by zero.
TEST(DisplayObjectProperties, WidthAndHeightScaleToTheMeasure) {
    auto box = make<Box>(50, 20);
    box->setScaleX(3);
    box->setWidth(100);
    EXPECT_EQ(box->scaleX(), 2);
    EXPECT_EQ(box->width(), 100);
    box->setHeight(10);
    EXPECT_EQ(box->scaleY(), 0.5);

    auto flat = make<Box>(0, 20);
    flat->setScaleX(4);
    flat->setWidth(100);
    EXPECT_EQ(flat->scaleX(), 1);
}

// The property table reaches the same logic as the typed setters. A width of 25 on a 50-wide box
// gives scaleX 0.5, a visible of 0 reads as false, and a rotation of 7 is wrapped as in
// setRotation. require throws ArgumentError naming the unknown property.
TEST(DisplayObjectProperties, PublishedByName) {
    auto box = make<Box>(50, 20);
    const lang::PropertyTable* table = box->propertyTable();
    ASSERT_NE(table, nullptr);
    table->require("x").set(box.get(), 12);
    table->require("width").set(box.get(), 25);
    table->require("visible").set(box.get(), 0);
    EXPECT_EQ(box->x(), 12);
    EXPECT_EQ(box->scaleX(), 0.5);
    EXPECT_FALSE(box->visible());
    EXPECT_EQ(table->require("height").get(box.get()), 20);
    EXPECT_EQ(table->require("alpha").get(box.get()), 1);
    table->require("rotation").set(box.get(), 7);
    EXPECT_EQ(box->rotation(), 0.7168146928204138);
    try {
        table->require("colour");
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid property: colour");
    }
}

// setFilter releases whatever filter was set before, even when the same object is set again, so
// releaseCount becomes 1 while the filter stays attached. resetBase and dispose each release the
// current filter and clear it.
TEST(DisplayObjectFilter, SettingReleasesTheFormerFilterEvenWhenTheSame) {
    km2test::ScopedEngineContext engine;
    auto box = make<Box>();
    auto filter = make<RecordingFilter>();
    box->setFilter(filter);
    EXPECT_EQ(filter->releaseCount, 0);
    box->setFilter(filter);
    EXPECT_EQ(filter->releaseCount, 1);
    EXPECT_EQ(box->filter(), filter.get());

    box->resetBase();
    EXPECT_EQ(filter->releaseCount, 2);
    EXPECT_EQ(box->filter(), nullptr);

    box->setFilter(filter);
    box->dispose();
    EXPECT_EQ(filter->releaseCount, 3);
    EXPECT_EQ(box->filter(), nullptr);
}

// resetBase returns placement, alpha, blend mode, name and touchable to their defaults. setY made
// the cached matrix stale after the last read, yet resetBase leaves a fresh identity matrix that
// is not stale. The parent link and numId survive the reset.
TEST(DisplayObjectLifecycle, ResetBaseRestoresPlacementButKeepsIdentity) {
    auto parent = make<DisplayObjectContainer>();
    auto box = make<Box>();
    parent->addChild(box);
    box->setNumId(42);
    box->setX(3);
    box->setRotation(1);
    box->setAlpha(0.5);
    box->setBlendMode("add");
    box->setName("n");
    box->setTouchable(false);
    box->transformationMatrix();
    box->setY(9);
    box->resetBase();
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->y(), 0);
    EXPECT_EQ(box->rotation(), 0);
    EXPECT_EQ(box->alpha(), 1);
    EXPECT_EQ(box->blendMode(), "auto");
    EXPECT_TRUE(box->name().isNull());
    EXPECT_TRUE(box->touchable());
    EXPECT_FALSE(box->stale());
    expectMatrix(box->transformationMatrix(), 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(box->parent(), parent.get());
    EXPECT_EQ(box->numId(), 42);
}

// dispose removes listeners only while dispatching() is true, which is the default. With it set to
// false, the listener outlives disposal and still counts the ping.
TEST(DisplayObjectLifecycle, DisposeDropsListenersOnlyWithTheDispatchingFlag) {
    int calls = 0;
    lang::Function listener([&calls]() { ++calls; });
    auto box = make<Box>();
    box->addEventListener("ping", listener);
    EXPECT_TRUE(box->dispatching());
    box->setDispatching(false);
    box->dispose();
    box->dispatchEventWith("ping");
    EXPECT_EQ(calls, 1);

    box->setDispatching(true);
    box->dispose();
    EXPECT_FALSE(box->hasEventListener("ping"));
}

// A subclass that overrides nothing throws AbstractMethodError from both getBounds and render.
TEST(DisplayObjectLifecycle, AbstractMembersThrow) {
    struct Bare : DisplayObject {};
    auto bare = make<Bare>();
    Rectangle r;
    EXPECT_THROW(bare->getBounds(nullptr, r), engine::errors::AbstractMethodError);
    km2test::RecordingSupport support;
    EXPECT_THROW(bare->render(support, 1.0), engine::errors::AbstractMethodError);
}

// With forTouch true, an invisible or untouchable object returns nullptr. With forTouch false, or
// without the argument, both still hit.
TEST(DisplayObjectHitTest, ForTouchSkipsInvisibleAndUntouchableNodes) {
    auto box = make<Box>(10, 10);
    EXPECT_EQ(box->hitTest(Point(5, 5)), box.get());
    EXPECT_EQ(box->hitTest(Point(10, 5)), nullptr);  // right edge excluded
    box->setVisible(false);
    EXPECT_EQ(box->hitTest(Point(5, 5), true), nullptr);
    EXPECT_EQ(box->hitTest(Point(5, 5), false), box.get());
    box->setVisible(true);
    box->setTouchable(false);
    EXPECT_EQ(box->hitTest(Point(5, 5), true), nullptr);
    EXPECT_EQ(box->hitTest(Point(5, 5)), box.get());
}

// alignPivot defaults to centring on the unscaled size, which gives (20, 10) on 40 × 20, while
// right and top give (40, 0). The horizontal value is applied before the vertical one is checked.
// An unknown horizontal value throws with a message of its own.
TEST(DisplayObjectPivot, AlignPivotAndItsErrors) {
    auto box = make<Box>(40, 20);
    box->alignPivot();
    EXPECT_EQ(box->pivotX(), 20);
    EXPECT_EQ(box->pivotY(), 10);
    box->alignPivot("right", "top");
    EXPECT_EQ(box->pivotX(), 40);
    EXPECT_EQ(box->pivotY(), 0);

    try {
        box->alignPivot("center", "middle");
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid vertical alignment: middle");
    }
    EXPECT_EQ(box->pivotX(), 20);  // the horizontal part already happened
    EXPECT_EQ(box->pivotY(), 0);
    try {
        box->alignPivot("middle");
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid horizontal alignment: middle");
    }
}

// base (x 100) > a (x 10, scale 2) > leaf (x 3);  base > sibling (y 7)
class TransformTree : public ::testing::Test {
protected:
    // Each test gets a new tree. The leaf in base space is a's scale 2 with translation 10 + 2·3 =
    // 16, and base's x of 100 lies above that.
    void SetUp() override {
        base = make<DisplayObjectContainer>();
        a = make<DisplayObjectContainer>();
        leaf = make<Box>();
        sibling = make<Box>();
        base->setX(100);
        a->setX(10);
        a->setScale(2);
        leaf->setX(3);
        sibling->setY(7);
        base->addChild(a);
        a->addChild(leaf);
        base->addChild(sibling);
    }
    Ref<DisplayObjectContainer> base, a;
    Ref<Box> leaf, sibling;
};

// Toward a, the leaf's matrix is its own x of 3. Toward base, it is scale 2 and 2·3 + 10 = 16. A
// null target adds base's own 100, giving 116. Going from a down to the leaf gives the inverse, tx
// −3.
TEST_F(TransformTree, MatricesBetweenSpaces) {
    expectMatrix(leaf->getTransformationMatrix(leaf.get()), 1, 0, 0, 1, 0, 0);
    expectMatrix(leaf->getTransformationMatrix(a.get()), 1, 0, 0, 1, 3, 0);
    expectMatrix(leaf->getTransformationMatrix(base.get()), 2, 0, 0, 2, 16, 0);
    expectMatrix(leaf->getTransformationMatrix(nullptr), 2, 0, 0, 2, 116, 0);
    expectMatrix(a->getTransformationMatrix(leaf.get()), 1, 0, 0, 1, -3, 0);

    // The result is pre-filled with 9s to show that it is overwritten, not combined. Leaf (1, 1)
    // becomes (4, 1) in a and (2·4 + 10, 2·1) = (18, 2) in base, and subtracting the sibling's y
    // of 7 gives (18, −5).
    Matrix result(9, 9, 9, 9, 9, 9);
    leaf->getTransformationMatrix(sibling.get(), result);
    const Point p = result.transformPoint(Point(1, 1));
    EXPECT_EQ(p.x, 18);
    EXPECT_EQ(p.y, -5);
    // and back
    const Point q = sibling->getTransformationMatrix(leaf.get()).transformPoint(p);
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 1);
}

// A target outside the tree throws ArgumentError.
TEST_F(TransformTree, ATargetInAnotherTreeIsAnArgumentError) {
    auto stranger = make<Box>();
    try {
        leaf->getTransformationMatrix(stranger.get());
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Object not connected to target");
    }
    // The scratch ancestors list is empty again: a connected query still works.
    expectMatrix(leaf->getTransformationMatrix(base.get()), 2, 0, 0, 2, 16, 0);
}

// Global here means the space of base(), the topmost ancestor, so base's own x of 100 is not
// added, unlike getTransformationMatrix(nullptr). The output point is returned by reference. The
// leaf origin goes to a's (5, 6), then to (2·5 + 10, 2·6) = (20, 12).
TEST_F(TransformTree, PointConversionsMayWriteIntoTheirInput) {
    leaf->setTransformationMatrix(Matrix(0, 1, -1, 0, 5, 6));  // a quarter turn at (5, 6) in a
    // local (1, 2) -> a: (-2 + 5, 1 + 6) = (3, 7) -> base: (2*3 + 10, 2*7) = (16, 14)
    Point p(1, 2);
    leaf->localToGlobal(p, p);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 14);
    leaf->globalToLocal(p, p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);

    Point out;
    EXPECT_EQ(&leaf->localToGlobal(Point(0, 0), out), &out);
    EXPECT_EQ(out.x, 10 + 10);
    EXPECT_EQ(out.y, 12);
}

// base() is the topmost ancestor, and for a root it is the object itself. root() is the ancestor
// directly under a Stage, so it is nullptr until the tree hangs under one, and nullptr for the
// stage itself. A Stage is its own stage().
TEST_F(TransformTree, BaseRootAndStage) {
    EXPECT_EQ(leaf->base(), base.get());
    EXPECT_EQ(base->base(), base.get());
    EXPECT_EQ(leaf->root(), nullptr);
    EXPECT_EQ(leaf->stage(), nullptr);

    auto stage = make<Stage>(320, 240);
    stage->addChild(base);
    EXPECT_EQ(leaf->root(), base.get());
    EXPECT_EQ(base->root(), base.get());
    EXPECT_EQ(stage->root(), nullptr);
    EXPECT_EQ(leaf->stage(), stage.get());
    EXPECT_EQ(stage->stage(), stage.get());
}

// bounds() is measured in the parent's space: the default 10 × 10 box at x 3 inside a. Toward
// base, a's scale doubles the size and moves x to 2·3 + 10 = 16.
TEST_F(TransformTree, BoundsInTheParentSpace) {
    EXPECT_TRUE(leaf->bounds().equals(Rectangle(3, 0, 10, 10))) << leaf->bounds().toString();
    EXPECT_TRUE(leaf->getBounds(base.get()).equals(Rectangle(16, 0, 20, 20)));
}

}  // namespace
