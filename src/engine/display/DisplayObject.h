#pragma once
// Base of every node of the display tree: local placement (position, pivot, scale, skew,
// rotation), alpha, visibility, touchability, blend mode, name and filter, and a cached matrix
// into the parent's space that is rebuilt only after a placement property changed.
//
// - Rotations and skews are radians, kept as the remainder of a truncating division by 2π; the
//   matrix is built with FastMath's parabolic sine and cosine (exact only within about ±3π), so
//   results carry its small error, bit for bit.
// - Bounds and hit tests take their geometry from subclasses (getBounds, render are abstract).
// - "Global" is the local space of the base (the topmost ancestor): the stage's own placement
//   is not applied.
// - Lifetime: nodes are owned by Refs (parents own children); the parent link is a plain
//   pointer that the parent clears when the link ends. A node that gets an "enterFrame"
//   listener while on the stage enters the engine stage's enter-frame list (which keeps it
//   alive) and leaves it when its last "enterFrame" listener goes.
// - Adding or removing children sends no "added"/"removed" events; "addedToStage" and
//   "removedFromStage" act only when dispatched explicitly.
// - Hot paths (matrix, bounds, hit tests, point conversions) allocate nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/filters/FragmentFilter.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Properties.h"
#include "lang/String.h"

namespace engine::core {
class RenderSupport;
}
namespace engine::events {
class Event;
class TouchEvent;
}  // namespace engine::events
namespace engine::display {

class DisplayObjectContainer;
class Stage;

class DisplayObject : public events::EventDispatcher {
public:
    static constexpr double PI = 3.141592653589793;
    static constexpr double TWO_PI = 6.283185307179586;
    static constexpr double PI_Q = 0.7853981633974483;
    static constexpr double PI_Qn = -0.7853981633974483;

    DisplayObject();
    ~DisplayObject() override;

    // --- listeners (enter-frame registration with the stage, the dispatching flag) ---
    void addEventListener(std::string_view type, const lang::Function& listener) override;
    void removeEventListener(std::string_view type, const lang::Function& listener) override;
    void removeEventListeners(const lang::String& type = lang::String()) override;
    // Drops "removedFromStage" while the node is not on a stage; everything else as usual.
    void dispatchEvent(events::Event* event) override;
    // Bubbling events travel up the parent links.
    events::EventDispatcher* bubbleParent() const override;

    // Returns a pooled node to the constructed state (parent, id, flags and listeners stay).
    virtual void resetBase();
    // Releases the filter and, when the dispatching flag is set, every listener. Memory goes
    // with the last Ref.
    virtual void dispose();
    // Leaves the parent (disposing when asked); without a parent, only the dispose.
    void removeFromParent(bool dispose = false);

    // Maps this node's local coordinates into targetSpace (null: the space the base is placed
    // in, the base's own matrix included). A target in another tree is an ArgumentError
    // "Object not connected to target".
    host::geom::Matrix& getTransformationMatrix(DisplayObject* targetSpace, host::geom::Matrix& resultMatrix);
    host::geom::Matrix getTransformationMatrix(DisplayObject* targetSpace);

    // The node's bounds in targetSpace. Abstract here (AbstractMethodError).
    virtual host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect);
    host::geom::Rectangle getBounds(DisplayObject* targetSpace);

    // The node when its bounds contain the local point, else null. With forTouch, an invisible or
    // untouchable node gives null.
    virtual DisplayObject* hitTest(const host::geom::Point& localPoint, bool forTouch = false);

    // Point conversions between local space and the base's space; the result may be the input.
    host::geom::Point& localToGlobal(const host::geom::Point& localPoint, host::geom::Point& resultPoint);
    host::geom::Point& globalToLocal(const host::geom::Point& globalPoint, host::geom::Point& resultPoint);

    // Draws the node. Abstract here (AbstractMethodError).
    virtual void render(core::RenderSupport& support, double parentAlpha);

    // Alpha not 0, visible, and both scales not 0.
    bool hasVisibleArea() const noexcept;

    // Moves the pivot to a side or the centre of the local bounds: "left"/"center"/"right",
    // "top"/"center"/"bottom"; anything else is an ArgumentError (a bad vertical value leaves
    // the new horizontal pivot in place).
    void alignPivot(std::string_view hAlign = "center", std::string_view vAlign = "center");

    // Containers only: the parent link (not owning). No cycle test.
    void setParent(DisplayObjectContainer* value) noexcept { mParent = value; }

    // The cached matrix into the parent's space, rebuilt when stale; the node's own object.
    const host::geom::Matrix& transformationMatrix();
    // Decomposes the matrix into position, scale, skew and rotation (pivot 0).
    void setTransformationMatrix(const host::geom::Matrix& matrix);
    // The cached matrix itself, brought up to date, for in-place edits (the timeline's move
    // operation): the placement properties are not derived again from what is written, and the
    // next change of a placement property rebuilds the matrix from them.
    host::geom::Matrix& transformationMatrixForUpdate() {
        transformationMatrix();
        return mTransformationMatrix;
    }

    bool useHandCursor() const noexcept { return mUseHandCursor; }
    // True listens to "touch" and shows the "button" cursor while a touch interacts with the node.
    void setUseHandCursor(bool value);

    // The bounds in the parent's space, as a new rectangle.
    host::geom::Rectangle bounds();

    virtual double width();
    virtual void setWidth(double value);
    virtual double height();
    virtual void setHeight(double value);

    double x() const noexcept { return mX; }
    void setX(double value) noexcept;
    double y() const noexcept { return mY; }
    void setY(double value) noexcept;
    double pivotX() const noexcept { return mPivotX; }
    void setPivotX(double value) noexcept;
    double pivotY() const noexcept { return mPivotY; }
    void setPivotY(double value) noexcept;
    double scaleX() const noexcept { return mScaleX; }
    virtual void setScaleX(double value);
    double scaleY() const noexcept { return mScaleY; }
    virtual void setScaleY(double value);
    // scaleX; setting writes both scales.
    double scale() const noexcept { return mScaleX; }
    void setScale(double value) noexcept;
    double skewX() const noexcept { return mSkewX; }
    virtual void setSkewX(double value);
    double skewY() const noexcept { return mSkewY; }
    virtual void setSkewY(double value);
    double rotation() const noexcept { return mRotation; }
    virtual void setRotation(double value);
    double alpha() const noexcept { return mAlpha; }
    // Clamped to 0..1 (NaN stays NaN).
    virtual void setAlpha(double value);
    bool visible() const noexcept { return mVisible; }
    void setVisible(bool value) noexcept { mVisible = value; }
    bool touchable() const noexcept { return mTouchable; }
    void setTouchable(bool value) noexcept { mTouchable = value; }
    const std::string& blendMode() const noexcept { return mBlendMode; }
    void setBlendMode(std::string value) { mBlendMode = std::move(value); }
    const lang::String& name() const noexcept { return mName; }
    void setName(lang::String value) noexcept { mName = std::move(value); }
    filters::FragmentFilter* filter() const noexcept { return mFilter.get(); }
    // Releases the filter held before (also when it is the same one), then stores the value.
    void setFilter(const lang::Ref<filters::FragmentFilter>& value);

    DisplayObjectContainer* parent() const noexcept { return mParent; }
    // The topmost ancestor (the node itself without a parent).
    DisplayObject* base();
    // The ancestor placed directly on a stage; null for the stage and for nodes off any stage.
    DisplayObject* root();
    // The base when it is a Stage, else null.
    Stage* stage();

    std::int32_t numId() const noexcept { return static_cast<std::int32_t>(mNumId); }
    void setNumId(std::int32_t value) noexcept { mNumId = static_cast<std::uint32_t>(value); }
    bool dispatching() const noexcept { return mIsDispatching; }
    void setDispatching(bool value) noexcept { mIsDispatching = value; }

    // Set and cleared only by pooling subclasses.
    bool _inPool = false;

    // Numeric properties by name (x, y, pivotX, pivotY, scaleX, scaleY, scale, skewX, skewY,
    // rotation, alpha, width, height, visible as 0/1, and the read-only _inPool as 0/1).
    const lang::PropertyTable* propertyTable() const override { return &classProperties(); }
    static const lang::PropertyTable& classProperties();

protected:
    // The remainder of the truncating division by 2π (keeps the sign; not wrapped into ±π).
    static double normalizeAngle(double angle);
    static bool isEquivalent(double a, double b, double epsilon) { return a - epsilon < b && a + epsilon > b; }

    // The stage of the current engine instance receives this node's enter-frame registration.
    void addEnterFrameListenerToStage();
    void removeEnterFrameListenerFromStage();

    double mX = 0.0;
    double mY = 0.0;
    double mPivotX = 0.0;
    double mPivotY = 0.0;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    double mSkewX = 0.0;
    double mSkewY = 0.0;
    double mRotation = 0.0;
    double mAlpha = 1.0;
    bool mVisible = true;
    bool mTouchable = true;
    std::string mBlendMode = "auto";
    lang::String mName;
    bool mUseHandCursor = false;
    DisplayObjectContainer* mParent = nullptr;
    host::geom::Matrix mTransformationMatrix;
    bool mOrientationChanged = false;
    lang::Ref<filters::FragmentFilter> mFilter;
    std::uint32_t mNumId = 0;
    bool mIsDispatching = false;

private:
    void onTouch(events::TouchEvent* event);
    void addEnterFrameHooks();
    void removeEnterFrameHooks();

    // Ancestors of the node being converted (empty between calls).
    static std::vector<DisplayObject*> sAncestors;
};

}  // namespace engine::display
