/*
 * The base node of the display tree. It holds the placement (position, pivot, scale, skew and
 * rotation), alpha, visibility and a transformation matrix that is rebuilt only when a setter has
 * marked it stale. The listener overrides keep the engine stage's enter-frame list in step with
 * whether this node has any "enterFrame" listener, using hooks that fire on added-to-stage and
 * removed-to-stage events. Walks up the parent chain give the base, the root and the stage.
 * Matrices between any two connected nodes feed the bounds, hit tests and point conversions.
 * Bounds and rendering are left to subclasses and throw here.
 */
#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractMethodError.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/utils/FastMath.h"
#include "engine/utils/MatrixUtil.h"
#include "host/ui/Mouse.h"
#include "lang/Error.h"

namespace engine::display {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

namespace {

// Compared against event types passed in as string views.
constexpr std::string_view kEnterFrame = "enterFrame";
constexpr std::string_view kAddedToStage = "addedToStage";
constexpr std::string_view kRemovedFromStage = "removedFromStage";

using lang::KeepAlive;

}  // namespace

// Scratch list shared by all nodes. Only the general case of getTransformationMatrix uses it, and
// that call fills and clears it.
std::vector<DisplayObject*> DisplayObject::sAncestors;

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() = default;

// --- listeners ---

void DisplayObject::addEnterFrameHooks() {
    // From here on, joining the stage registers this node with the engine stage's enter-frame
    // list, and leaving the stage unregisters it.
    EventDispatcher::addEventListener(kAddedToStage,
                                      lang::Function::bind(this, &DisplayObject::addEnterFrameListenerToStage));
    EventDispatcher::addEventListener(kRemovedFromStage,
                                      lang::Function::bind(this, &DisplayObject::removeEnterFrameListenerFromStage));
}

void DisplayObject::removeEnterFrameHooks() {
    EventDispatcher::removeEventListener(kAddedToStage,
                                         lang::Function::bind(this, &DisplayObject::addEnterFrameListenerToStage));
    EventDispatcher::removeEventListener(kRemovedFromStage,
                                         lang::Function::bind(this, &DisplayObject::removeEnterFrameListenerFromStage));
}

void DisplayObject::addEventListener(std::string_view type, const lang::Function& listener) {
    // Only the first enter-frame listener installs the hooks. A node already on the stage is
    // registered at once, because no addedToStage event will come for it.
    if (type == kEnterFrame && !hasEventListener(kEnterFrame)) {
        addEnterFrameHooks();
        if (stage()) addEnterFrameListenerToStage();
    }
    // Records that a listener was ever added. dispose relies on this to decide whether
    // removeEventListeners is needed.
    mIsDispatching = true;
    EventDispatcher::addEventListener(type, listener);
}

void DisplayObject::removeEventListener(std::string_view type, const lang::Function& listener) {
    KeepAlive keep(this);  // the stage's enter-frame list may hold the last Ref
    EventDispatcher::removeEventListener(type, listener);
    // When the last enter-frame listener has gone, the hooks are dropped and the node leaves the
    // stage list. Without an engine stage, that step throws the null-reference error.
    if (type == kEnterFrame && !hasEventListener(kEnterFrame)) {
        removeEnterFrameHooks();
        removeEnterFrameListenerFromStage();
    }
}

void DisplayObject::removeEventListeners(const lang::String& type) {
    KeepAlive keep(this);
    // A null type means every type. The hooks are removed before the base call, while
    // hasEventListener can still see the enter-frame listeners.
    if ((type.isNull() || type == kEnterFrame) && hasEventListener(kEnterFrame)) {
        removeEnterFrameHooks();
        removeEnterFrameListenerFromStage();
    }
    EventDispatcher::removeEventListeners(type);
}

void DisplayObject::dispatchEvent(events::Event* event) {
    if (!event) lang::throwNullReference();
    // A removedFromStage event sent to a node that is not on a stage is dropped without
    // dispatching.
    if (event->type() == kRemovedFromStage && !stage()) return;
    KeepAlive keep(this);  // a listener may detach and drop this node
    EventDispatcher::dispatchEvent(event);
}

// Bubbling events travel from a node to its parent.
events::EventDispatcher* DisplayObject::bubbleParent() const { return mParent; }

void DisplayObject::addEnterFrameListenerToStage() {
    // Uses the engine's stage, not this node's stage(), so registration works before the node is
    // attached.
    Stage* stage = Stage::engineStage();
    if (!stage) lang::throwNullReference();
    stage->addEnterFrameListener(this);
}

void DisplayObject::removeEnterFrameListenerFromStage() {
    Stage* stage = Stage::engineStage();
    if (!stage) lang::throwNullReference();
    stage->removeEnterFrameListener(this);
}

void DisplayObject::onTouch(events::TouchEvent* event) {
    if (!event) lang::throwNullReference();
    // The cursor is "button" while the touch interacts with this node, and "auto" otherwise.
    host::ui::Mouse::setCursor(event->interactsWith(this) ? "button" : "auto");
}

void DisplayObject::setUseHandCursor(bool value) {
    // Returning on an unchanged value keeps a repeated true from adding a second touch listener.
    if (value == mUseHandCursor) return;
    mUseHandCursor = value;
    const lang::Function listener = lang::Function::bind(this, &DisplayObject::onTouch);
    if (value) {
        addEventListener(events::TouchEvent::TOUCH, listener);
    } else {
        removeEventListener(events::TouchEvent::TOUCH, listener);
    }
}

// --- life cycle ---

void DisplayObject::resetBase() {
    // Resets placement, alpha, visibility, touchability, blend mode, name and filter. Parent and
    // listeners stay as they are.
    mX = mY = mPivotX = mPivotY = 0.0;
    mScaleX = mScaleY = 1.0;
    mSkewX = mSkewY = mRotation = 0.0;
    mAlpha = 1.0;
    mVisible = true;
    mTouchable = true;
    mBlendMode = "auto";
    // Identity together with a cleared flag matches the zero placement and unit scale set just
    // above, so the first read needs no rebuild.
    mTransformationMatrix.setTo(1, 0, 0, 1, 0, 0);
    mUseHandCursor = false;
    mOrientationChanged = false;
    mName = lang::String();
    if (mFilter) {
        mFilter->release();
        mFilter = nullptr;
    }
}

void DisplayObject::dispose() {
    // Kept alive because removing the listeners may drop the last reference, which the stage's
    // enter-frame list can hold.
    KeepAlive keep(this);
    if (mFilter) {
        mFilter->release();
        mFilter = nullptr;
    }
    // Only nodes that ever received a listener go through removeEventListeners.
    if (mIsDispatching) removeEventListeners();
}

void DisplayObject::removeFromParent(bool dispose) {
    // With a parent, that parent removes the node and handles the dispose flag. A parentless node
    // disposes itself directly.
    if (mParent) {
        mParent->removeChild(this, dispose);
    } else if (dispose) {
        this->dispose();
    }
}

void DisplayObject::setFilter(const lang::Ref<filters::FragmentFilter>& value) {
    // The old filter is released before the new one is stored. Storing the same filter again
    // releases it first.
    if (mFilter) mFilter->release();
    mFilter = value;
}

// --- tree ---

DisplayObject* DisplayObject::base() {
    // The topmost ancestor, which is the node itself when it has no parent.
    DisplayObject* current = this;
    while (current->mParent) current = current->mParent;
    return current;
}

DisplayObject* DisplayObject::root() {
    // Returns the ancestor whose parent is a Stage, which is this node when its own parent is the
    // stage. It returns null off the stage and for the stage itself.
    DisplayObject* current = this;
    while (current->mParent) {
        if (dynamic_cast<Stage*>(current->mParent)) return current;
        current = current->mParent;
    }
    return nullptr;
}

// Non-null only when the topmost ancestor is a Stage.
Stage* DisplayObject::stage() { return dynamic_cast<Stage*>(base()); }

// --- matrices ---

double DisplayObject::normalizeAngle(double angle) { return std::fmod(angle, TWO_PI); }

const Matrix& DisplayObject::transformationMatrix() {
    // Rebuilt only after a placement setter has set the flag; otherwise the cached matrix is
    // returned.
    if (!mOrientationChanged) return mTransformationMatrix;
    mOrientationChanged = false;
    Matrix& m = mTransformationMatrix;
    // Fast path without skew or rotation. With scaleX 2, pivotX 10 and x 100, tx is 100 - 20 = 80,
    // so the pivot lands at x 100.
    if (mSkewX == 0.0 && mSkewY == 0.0) {
        if (mRotation == 0.0) {
            m.setTo(mScaleX, 0.0, 0.0, mScaleY, mX - mPivotX * mScaleX, mY - mPivotY * mScaleY);
        } else {
            // The rotated and scaled pivot is subtracted from the position, so the pivot stays at
            // (mX, mY).
            const double cos = utils::FastMath::cos(mRotation);
            const double sin = utils::FastMath::sin(mRotation);
            const double a = cos * mScaleX;
            const double b = mScaleX * sin;
            const double c = -(mScaleY * sin);
            const double d = cos * mScaleY;
            const double tx = (mX - a * mPivotX) - mPivotY * c;
            const double ty = (mY - mPivotX * b) - d * mPivotY;
            m.setTo(a, b, c, d, tx, ty);
        }
    } else {
        // General case: scale, then skew, then rotation, then translation. A non-zero pivot then
        // overwrites the translation so that the transformed pivot sits at (mX, mY).
        m.identity();
        m.scale(mScaleX, mScaleY);
        utils::MatrixUtil::skew(m, mSkewX, mSkewY);
        m.rotate(mRotation);
        m.translate(mX, mY);
        if (mPivotX != 0.0 || mPivotY != 0.0) {
            m.tx = mX - m.a * mPivotX - m.c * mPivotY;
            m.ty = mY - m.b * mPivotX - m.d * mPivotY;
        }
    }
    return m;
}

void DisplayObject::setTransformationMatrix(const Matrix& matrix) {
    // Decomposes the matrix into placement with no pivot; the copied matrix is kept as the current
    // one.
    mOrientationChanged = false;
    mTransformationMatrix.copyFrom(matrix);
    mPivotX = 0.0;
    mPivotY = 0.0;
    mX = matrix.tx;
    mY = matrix.ty;

    // When d is 0, the ratio is infinite and atan gives ±π/2. A 0/0 ratio gives NaN, which the
    // next lines turn into a skew of 0.
    mSkewX = std::atan(-matrix.c / matrix.d);
    mSkewY = std::atan(matrix.b / matrix.a);
    if (std::isnan(mSkewX)) mSkewX = 0.0;
    if (std::isnan(mSkewY)) mSkewY = 0.0;

    // Divides by the cosine when the skew lies strictly between PI_Qn and PI_Q, and by the sine
    // otherwise.
    mScaleY = (mSkewX > PI_Qn && mSkewX < PI_Q) ? matrix.d / std::cos(mSkewX) : -matrix.c / std::sin(mSkewX);
    mScaleX = (mSkewY > PI_Qn && mSkewY < PI_Q) ? matrix.a / std::cos(mSkewY) : matrix.b / std::sin(mSkewY);

    // Equal skews, within 0.0001, mean a pure rotation, so they move into mRotation.
    if (isEquivalent(mSkewX, mSkewY, 0.0001)) {
        mRotation = mSkewX;
        mSkewX = 0.0;
        mSkewY = 0.0;
    } else {
        mRotation = 0.0;
    }
}

Matrix& DisplayObject::getTransformationMatrix(DisplayObject* targetSpace, Matrix& resultMatrix) {
    resultMatrix.identity();
    // A node relative to itself is the identity.
    if (targetSpace == this) return resultMatrix;

    DisplayObject* parent = mParent;
    if (targetSpace == parent) {  // also both null
        resultMatrix.copyFrom(transformationMatrix());
        return resultMatrix;
    }

    // Without a target, or with the topmost ancestor as target, the local matrices are
    // concatenated from this node upward, each appended after its child's.
    if (!targetSpace || targetSpace == base()) {
        for (DisplayObject* current = this; current != targetSpace; current = current->mParent) {
            resultMatrix.concat(current->transformationMatrix());
        }
        return resultMatrix;
    }

    // When the target is a direct child, the result is the inverse of that child's own matrix.
    if (targetSpace->mParent == this) {
        targetSpace->getTransformationMatrix(this, resultMatrix);
        resultMatrix.invert();
        return resultMatrix;
    }

    // The general case: up to the common ancestor, then down to the target.
    for (DisplayObject* current = this; current; current = current->mParent) sAncestors.push_back(current);
    // Climbs from the target to the first node that is also on this node's path.
    DisplayObject* common = targetSpace;
    while (common && std::find(sAncestors.begin(), sAncestors.end(), common) == sAncestors.end()) {
        common = common->mParent;
    }
    sAncestors.clear();
    // The scratch list is cleared before this throw, so the error leaves nothing behind.
    if (!common) throw lang::ArgumentError("Object not connected to target");

    for (DisplayObject* current = this; current != common; current = current->mParent) {
        resultMatrix.concat(current->transformationMatrix());
    }
    // When the target is an ancestor, the upward part is the whole answer.
    if (common == targetSpace) return resultMatrix;

    // The target's path down from the common ancestor is inverted and appended, which maps from
    // the common space into the target's space.
    Matrix helper;
    for (DisplayObject* current = targetSpace; current != common; current = current->mParent) {
        helper.concat(current->transformationMatrix());
    }
    helper.invert();
    resultMatrix.concat(helper);
    return resultMatrix;
}

Matrix DisplayObject::getTransformationMatrix(DisplayObject* targetSpace) {
    Matrix result;
    getTransformationMatrix(targetSpace, result);
    return result;
}

// --- bounds, hit tests, conversions ---

Rectangle& DisplayObject::getBounds(DisplayObject*, Rectangle&) { throw errors::AbstractMethodError(); }

Rectangle DisplayObject::getBounds(DisplayObject* targetSpace) {
    Rectangle result;
    getBounds(targetSpace, result);
    return result;
}

// Bounds in the parent's space; a parentless node passes a null target.
Rectangle DisplayObject::bounds() { return getBounds(mParent); }

void DisplayObject::render(core::RenderSupport&, double) { throw errors::AbstractMethodError(); }

DisplayObject* DisplayObject::hitTest(const Point& localPoint, bool forTouch) {
    // Invisible or untouchable nodes are skipped only for touches. Otherwise the test is a plain
    // containment check against the local bounds.
    if (forTouch && (!mVisible || !mTouchable)) return nullptr;
    const double x = localPoint.x;
    const double y = localPoint.y;
    Rectangle bounds;
    getBounds(this, bounds);
    return bounds.contains(x, y) ? this : nullptr;
}

Point& DisplayObject::localToGlobal(const Point& localPoint, Point& resultPoint) {
    // Read first: the result may be the input point.
    const double x = localPoint.x;
    const double y = localPoint.y;
    Matrix matrix;
    // Coordinates are relative to the topmost ancestor, which is the stage when the node is
    // attached.
    getTransformationMatrix(base(), matrix);
    return utils::MatrixUtil::transformCoords(matrix, x, y, resultPoint);
}

Point& DisplayObject::globalToLocal(const Point& globalPoint, Point& resultPoint) {
    const double x = globalPoint.x;
    const double y = globalPoint.y;
    Matrix matrix;
    getTransformationMatrix(base(), matrix);
    // The inverse of the matrix used by localToGlobal.
    matrix.invert();
    return utils::MatrixUtil::transformCoords(matrix, x, y, resultPoint);
}

bool DisplayObject::hasVisibleArea() const noexcept {
    // Alpha 0, hidden, or either scale 0 means nothing can show.
    return mAlpha != 0.0 && mVisible && mScaleX != 0.0 && mScaleY != 0.0;
}

void DisplayObject::alignPivot(std::string_view hAlign, std::string_view vAlign) {
    Rectangle bounds;
    getBounds(this, bounds);
    // An unknown vAlign throws after mPivotX has already been set. With bounds (-10, -20, 40, 60),
    // "center" and "bottom" give a pivot of (10, 40).
    mOrientationChanged = true;

    if (hAlign == "left") {
        mPivotX = bounds.x;
    } else if (hAlign == "center") {
        mPivotX = bounds.x + bounds.width * 0.5;
    } else if (hAlign == "right") {
        mPivotX = bounds.x + bounds.width;
    } else {
        throw lang::ArgumentError("Invalid horizontal alignment: " + std::string(hAlign));
    }

    if (vAlign == "top") {
        mPivotY = bounds.y;
    } else if (vAlign == "center") {
        mPivotY = bounds.y + bounds.height * 0.5;
    } else if (vAlign == "bottom") {
        mPivotY = bounds.y + bounds.height;
    } else {
        throw lang::ArgumentError("Invalid vertical alignment: " + std::string(vAlign));
    }
}

// --- properties ---

double DisplayObject::width() {
    Rectangle bounds;
    // Measured in the parent's space, so rotation and scale are included.
    return getBounds(mParent, bounds).width;
}

void DisplayObject::setWidth(double value) {
    // The width is measured at scale 1 and then divided. If it measures 50, setWidth(100) gives
    // scaleX 2. A width of 0 leaves scaleX at 1.
    setScaleX(1.0);
    const double actualWidth = width();
    if (actualWidth != 0.0) setScaleX(value / actualWidth);
}

double DisplayObject::height() {
    Rectangle bounds;
    return getBounds(mParent, bounds).height;
}

void DisplayObject::setHeight(double value) {
    setScaleY(1.0);
    const double actualHeight = height();
    if (actualHeight != 0.0) setScaleY(value / actualHeight);
}

// Shared body of the four position and pivot setters: only a real change marks the matrix stale.
#define KM2_PLACEMENT_SETTER(Setter, field)          \
    void DisplayObject::Setter(double value) noexcept { \
        if (field != value) {                           \
            field = value;                              \
            mOrientationChanged = true;                 \
        }                                               \
    }
KM2_PLACEMENT_SETTER(setX, mX)
KM2_PLACEMENT_SETTER(setY, mY)
KM2_PLACEMENT_SETTER(setPivotX, mPivotX)
KM2_PLACEMENT_SETTER(setPivotY, mPivotY)
#undef KM2_PLACEMENT_SETTER

void DisplayObject::setScaleX(double value) {
    if (mScaleX != value) {
        mScaleX = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setScaleY(double value) {
    if (mScaleY != value) {
        mScaleY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setScale(double value) noexcept {
    // Marks the matrix stale when either axis differs from the new value.
    if (value != mScaleX || value != mScaleY) {
        mScaleX = value;
        mScaleY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setSkewX(double value) {
    // normalizeAngle takes the fmod remainder by TWO_PI, which keeps the sign of the input. The
    // comparison runs on the normalized value.
    value = normalizeAngle(value);
    if (mSkewX != value) {
        mSkewX = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setSkewY(double value) {
    value = normalizeAngle(value);
    if (mSkewY != value) {
        mSkewY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setRotation(double value) {
    value = normalizeAngle(value);
    if (mRotation != value) {
        mRotation = value;
        mOrientationChanged = true;
    }
}

// Clamped to the range 0 to 1; nothing else changes, because alpha is not part of the matrix.
void DisplayObject::setAlpha(double value) { mAlpha = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

const lang::PropertyTable& DisplayObject::classProperties() {
    using lang::Object;
    // Built once on first use and returned by reference on every later call.
    static const lang::PropertyTable table(
        nullptr,
        {
            lang::property<&DisplayObject::x, &DisplayObject::setX>("x"),
            lang::property<&DisplayObject::y, &DisplayObject::setY>("y"),
            lang::property<&DisplayObject::pivotX, &DisplayObject::setPivotX>("pivotX"),
            lang::property<&DisplayObject::pivotY, &DisplayObject::setPivotY>("pivotY"),
            lang::property<&DisplayObject::scaleX, &DisplayObject::setScaleX>("scaleX"),
            lang::property<&DisplayObject::scaleY, &DisplayObject::setScaleY>("scaleY"),
            lang::property<&DisplayObject::scale, &DisplayObject::setScale>("scale"),
            lang::property<&DisplayObject::skewX, &DisplayObject::setSkewX>("skewX"),
            lang::property<&DisplayObject::skewY, &DisplayObject::setSkewY>("skewY"),
            lang::property<&DisplayObject::rotation, &DisplayObject::setRotation>("rotation"),
            lang::property<&DisplayObject::alpha, &DisplayObject::setAlpha>("alpha"),
            lang::property<&DisplayObject::visible, &DisplayObject::setVisible>("visible"),
            // Measured through the bounds, so not const: written out by hand.
            lang::PropertyAccessor{
                "width", [](Object* o) { return static_cast<DisplayObject*>(o)->width(); },
                [](Object* o, double v) { static_cast<DisplayObject*>(o)->setWidth(v); }},
            lang::PropertyAccessor{
                "height", [](Object* o) { return static_cast<DisplayObject*>(o)->height(); },
                [](Object* o, double v) { static_cast<DisplayObject*>(o)->setHeight(v); }},
            // Read only: lets the juggler's report warn about a pooled object that is still animated.
            lang::PropertyAccessor{
                "_inPool", [](Object* o) { return static_cast<DisplayObject*>(o)->_inPool ? 1.0 : 0.0; }, nullptr},
        });
    return table;
}

}  // namespace engine::display
