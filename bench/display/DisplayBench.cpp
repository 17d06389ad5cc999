// The display tree's per-frame paths (render traversal, hit tests, matrix rebuilds, enter-frame
// delivery) with the heap allocations per iteration as a counter ("allocs"): it must stay 0.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/utils/RectangleUtil.h"
#include "lang/Function.h"
#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;
using engine::display::DisplayObject;
using engine::display::Sprite;
using engine::display::Stage;
using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

// A render state that only keeps the matrix stack and the blend mode.
class CountingSupport : public engine::core::RenderSupport {
public:
    // Reserving 64 matrices up front keeps pushMatrix from allocating in the measured loop while
    // nesting stays within 64; the zero allocs counter depends on this.
    CountingSupport() { stack.reserve(64); }
    void pushMatrix() override { stack.push_back(modelView); }
    void popMatrix() override {
        modelView = stack.back();
        stack.pop_back();
    }
    Matrix& modelViewMatrix() override { return modelView; }
    // No projection is kept: the MVP matrix is the model-view matrix itself.
    const Matrix& mvpMatrix() override { return modelView; }
    const std::string& blendMode() const override { return mode; }
    // "auto" leaves the current mode in place; any other value replaces it.
    void setBlendMode(const std::string& value) override {
        if (value != "auto") mode = value;
    }
    // Keeps only the latest rectangle and restores nothing on pop, so the clip calls cost only the
    // copy.
    Rectangle& pushClipRect(const Rectangle& rectangle) override {
        clip = rectangle;
        return clip;
    }
    void popClipRect() override {}
    void applyClipRect() override {}
    void finishQuadBatch() override {}
    // This is the only output: each Leaf::render adds one, so one render of makeTree(10, 20) adds
    // 200.
    void raiseDrawCount(std::uint32_t value = 1) override { draws += value; }

    Matrix modelView;
    std::vector<Matrix> stack;
    std::string mode = "normal";
    Rectangle clip;
    std::uint32_t draws = 0;
};

class Leaf : public DisplayObject {
public:
    using DisplayObject::getBounds;
    // Returns the bounds of a fixed 8 x 8 square at the origin, carried into targetSpace by the
    // leaf's transformation to it. The using-declaration keeps the base class's other getBounds
    // overloads visible.
    Rectangle& getBounds(DisplayObject* targetSpace, Rectangle& resultRect) override {
        Matrix m;
        getTransformationMatrix(targetSpace, m);
        engine::utils::RectangleUtil::getBounds(Rectangle(0, 0, 8, 8), m, &resultRect);
        return resultRect;
    }
    void render(engine::core::RenderSupport& support, double) override { support.raiseDrawCount(); }
};

// A stage with `groups` clipped sprites of `perGroup` rotated leaves each.
lang::Ref<Stage> makeTree(int groups, int perGroup) {
    auto stage = lang::make<Stage>(1024, 768);
    // Groups sit 40 pixels apart and each is clipped to 400 x 400, so they overlap. Leaves step 3
    // pixels in x and 0.1 in rotation, so every leaf but the first in a group is rotated.
    for (int g = 0; g < groups; ++g) {
        auto sprite = lang::make<Sprite>();
        sprite->setX(g * 40.0);
        Rectangle clip(0, 0, 400, 400);
        sprite->setClipRect(&clip);
        for (int i = 0; i < perGroup; ++i) {
            auto leaf = lang::make<Leaf>();
            leaf->setX(i * 3.0);
            leaf->setRotation(i * 0.1);
            sprite->addChild(leaf);
        }
        stage->addChild(sprite);
    }
    return stage;
}

void BM_RenderTraversal(benchmark::State& state) {
    auto stage = makeTree(10, 20);
    CountingSupport support;
    // One render runs before counting, so anything the first traversal sets up is not charged to
    // the loop.
    stage->render(support, 1.0);
    const long before = AllocationCounter::count();
    for (auto _ : state) stage->render(support, 1.0);
    AllocationCounter::report(state, before);
    benchmark::DoNotOptimize(support.draws);
}
BENCHMARK(BM_RenderTraversal);

void BM_HitTestThroughNestedContainers(benchmark::State& state) {
    auto stage = makeTree(10, 20);
    const long before = AllocationCounter::count();
    DisplayObject* hit = nullptr;
    // The point (5, 5) lies inside the first group's clip and inside the unrotated 8 x 8 square of
    // that group's first leaf.
    for (auto _ : state) hit = stage->hitTest(Point(5, 5), true);
    AllocationCounter::report(state, before);
    benchmark::DoNotOptimize(hit);
}
BENCHMARK(BM_HitTestThroughNestedContainers);

void BM_MatrixRebuildWithRotation(benchmark::State& state) {
    auto leaf = lang::make<Leaf>();
    double angle = 0;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        // The angle changes every iteration, so each setRotation sets a new value, and the matrix
        // is read after each change.
        angle += 0.01;
        leaf->setRotation(angle);
        benchmark::DoNotOptimize(leaf->transformationMatrix().a);
    }
    AllocationCounter::report(state, before);
}
BENCHMARK(BM_MatrixRebuildWithRotation);

void BM_EnterFrameToHundredNodes(benchmark::State& state) {
    auto stage = makeTree(5, 20);
    // The stage is registered as the engine stage for this row and cleared at the end, before the
    // local stage is released.
    Stage::setEngineStage(stage.get());
    stage->addEventListener("keyDown", lang::Function([]() {}));
    double total = 0;
    for (int g = 0; g < stage->numChildren(); ++g) {
        // The cast holds because makeTree puts only Sprites on the stage. Five groups of 20 give
        // 100 enterFrame listeners, each adding passedTime to total.
        auto* sprite = static_cast<Sprite*>(stage->getChildAt(g));
        for (int i = 0; i < sprite->numChildren(); ++i) {
            sprite->getChildAt(i)->addEventListener(
                "enterFrame", lang::Function([&total](engine::events::EnterFrameEvent* e) { total += e->passedTime(); }));
        }
    }
    // One advance before counting warms the dispatch path, so it is not charged to the loop.
    stage->advanceTime(0.016);
    const long before = AllocationCounter::count();
    for (auto _ : state) stage->advanceTime(0.016);
    AllocationCounter::report(state, before);
    benchmark::DoNotOptimize(total);
    Stage::setEngineStage(nullptr);
}
BENCHMARK(BM_EnterFrameToHundredNodes);

}  // namespace
