/*
 * Test doubles for rendering a display tree. RecordingSupport stands in for the render state: it
 * keeps real matrix and clip stacks and appends every call to a text log. Box and RecordingFilter
 * draw through it by casting the support back to RecordingSupport, so they only work under it.
 * ScopedEngineContext makes a fresh engine context current for a scope and puts the previous one
 * back.
 */
#pragma once
// Fixtures for display-tree tests: a rectangular leaf node, a render state that records what the
// traversal asks of it, and a filter that records its calls.

#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"
#include "lang/Number.h"

namespace km2test {

// A render state that keeps real matrix and clip stacks and logs every call.
class RecordingSupport : public engine::core::RenderSupport {
public:
    struct Draw {
        std::string name;
        double alpha;
        host::geom::Matrix modelView;
        std::string blendMode;
    };

    void pushMatrix() override {
        matrixStack.push_back(modelView);
        log.push_back("push");
    }
    void popMatrix() override {
        // Restores the model-view saved by the matching push, so pushes and pops pair up.
        modelView = matrixStack.back();
        matrixStack.pop_back();
        log.push_back("pop");
    }
    host::geom::Matrix& modelViewMatrix() override { return modelView; }
    // The MVP matrix is the model-view itself with no projection, so recorded draw matrices
    // compare directly with object transforms.
    const host::geom::Matrix& mvpMatrix() override { return modelView; }
    const std::string& blendMode() const override { return mode; }
    void setBlendMode(const std::string& value) override {
        // "auto" is logged but leaves the current mode in place, so a child with auto blending
        // keeps its parent's mode.
        if (value != "auto") mode = value;
        log.push_back("blend " + value);
    }
    host::geom::Rectangle& pushClipRect(const host::geom::Rectangle& rectangle) override {
        host::geom::Rectangle entry = rectangle;
        // Each pushed clip is cut to the one below it, so nested clips only narrow: (0, 0, 100,
        // 100) pushed over (50, 50, 100, 100) stores (50, 50, 50, 50).
        if (!clipStack.empty()) engine::utils::RectangleUtil::intersect(entry, clipStack.back(), &entry);
        clipStack.push_back(entry);
        log.push_back("clip " + entry.toString());
        return clipStack.back();
    }
    void popClipRect() override {
        // Popping an empty clip stack is tolerated and still logged.
        if (!clipStack.empty()) clipStack.pop_back();
        log.push_back("unclip");
    }
    void applyClipRect() override { log.push_back("applyClip"); }
    void finishQuadBatch() override { log.push_back("finish"); }
    // Only counted, not logged, so the log holds the traversal calls alone.
    void raiseDrawCount(std::uint32_t value = 1) override { drawCount += value; }

    void draw(const std::string& name, double alpha) {
        // Snapshots the model-view and blend mode in force at the moment of the draw.
        draws.push_back(Draw{name, alpha, modelView, mode});
        log.push_back("draw " + name);
    }

    host::geom::Matrix modelView;
    std::vector<host::geom::Matrix> matrixStack;
    std::vector<host::geom::Rectangle> clipStack;
    std::string mode = "normal";
    std::vector<std::string> log;
    std::vector<Draw> draws;
    std::uint32_t drawCount = 0;
};

// A leaf with the area (0, 0, w, h) in its own space.
class Box : public engine::display::DisplayObject {
public:
    Box(double w = 10.0, double h = 10.0, std::string label = "box") : mW(w), mH(h), mLabel(std::move(label)) {}

    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect) override {
        host::geom::Matrix m;
        // The bounds come from mapping the box's own (0, 0, w, h) area through its transform to
        // targetSpace.
        getTransformationMatrix(targetSpace, m);
        host::geom::Rectangle area(0, 0, mW, mH);
        engine::utils::RectangleUtil::getBounds(area, m, &resultRect);
        return resultRect;
    }
    void render(engine::core::RenderSupport& support, double parentAlpha) override {
        // Records the alpha as the parent's times its own, the value a nested draw sees.
        static_cast<RecordingSupport&>(support).draw(mLabel, parentAlpha * alpha());
    }
    void dispose() override {
        ++disposeCount;
        // Counts before the base dispose runs, so a test can check that a dispose reached this
        // box.
        DisplayObject::dispose();
    }

    bool stale() const { return mOrientationChanged; }
    const std::string& label() const { return mLabel; }
    void setSize(double w, double h) {
        mW = w;
        mH = h;
    }

    int disposeCount = 0;

private:
    double mW;
    double mH;
    std::string mLabel;
};

// A bare engine instance made current for the scope (filters need one to be made).
class ScopedEngineContext {
public:
    ScopedEngineContext() : previous_(engine::core::EngineContext::current()) {
        // The prior context is saved before switching and restored by the destructor; copying is
        // deleted so the restore happens once.
        engine::core::EngineContext::setCurrent(context_.get());
    }
    ~ScopedEngineContext() { engine::core::EngineContext::setCurrent(previous_); }
    ScopedEngineContext(const ScopedEngineContext&) = delete;
    ScopedEngineContext& operator=(const ScopedEngineContext&) = delete;

private:
    lang::Ref<engine::core::EngineContext> context_ = lang::make<engine::core::EngineContext>();
    engine::core::EngineContext* previous_;
};

// A filter that draws its object as "filtered <label>" and counts releases. Made while an engine
// instance is current.
class RecordingFilter : public engine::filters::FragmentFilter {
public:
    void release() override { ++releaseCount; }
    void render(engine::display::DisplayObject* object, engine::core::RenderSupport& support,
                double parentAlpha) override {
        auto* box = dynamic_cast<Box*>(object);
        // An object that is not a Box draws as "filtered ?"; the alpha follows the same
        // parent-times-own rule as Box.
        static_cast<RecordingSupport&>(support).draw("filtered " + (box ? box->label() : std::string("?")),
                                                     parentAlpha * object->alpha());
    }
    int releaseCount = 0;
};

}  // namespace km2test
