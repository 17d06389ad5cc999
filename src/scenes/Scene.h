#pragma once
// The base of every scene: a sprite at the bottom of the engine root that the shell builds by
// level name, starts with onInit and takes down with dispose.
//
// The base gives every scene its input listeners (camera gestures on the parent, the mouse wheel
// on the native stage), a shared layer of black side bars and four corner images that hide what
// lies beyond the 1700 x 1200 artwork on stages of another shape, touch sensors in scene space
// registered with Global, the lifting and dropping of a dragged item, and the camera.
//
// Camera: the scene sits at the stage centre, scaled by minScale. Its output is scalePercent
// (zoom; 0 = the artwork fits, zoomFactor = it covers the stage) and positionX / positionY. Every
// frame the output springs towards the targets (_focusY, _focusZoom) with a stiffness that itself
// springs towards _focusAC / _focusACScale; a scripted move (focusTo) pulls the targets towards
// its goal with a weight _focusCam that a tween raises to 1 and lowers to 0 again. The step is
// per frame, not per second. Only the zoom and the vertical offset are animated; the vertical
// offset moves only on stages wider than the artwork.
//
// The frame that every scene shares:
// - onEnterFrame runs the camera spring (updateFocus) and then the scene's updateParalax, every
//   frame from the one after onInit. Scenes do not override it.
// - A scene's updateParalax calls placeLayers with its main layer and its placement variant;
//   placeLayers ends with the base part (corner images on the side bars).
// - onTouchSensor comes in two forms. Simple: releasedOn(e) says whether a touch ended on the
//   event's enabled sensor. Sorted: sortTouches(e) fills sTouchesBegan / sTouchesMoved /
//   sTouchesEnded; then recordPress for began touches, tapTarget for ended ones (an enabled
//   sensor and no camera drag) and followTouch for moved ones.
// - An item drag belongs to the finger that lifted it (onDragItem / onDragItemObject bind it to
//   the first began touch of the event being handled; bindDrag rebinds it). carriesItem(touch)
//   tells whether a touch is that finger. When that finger lifts and the scene's own handling
//   did not end the drag, the base calls onDragTouchEnded, whose default sends the item back
//   (removeDraggingObject); a scene with drop targets overrides it with its drop. So a drag
//   always ends with its finger, whatever happened to the sensor it began on.
// - Timers that call into the scene go through setTimeout / clearTimeout of the scene: dispose
//   cancels every one still pending, so none reaches a disposed scene.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/Tween.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "host/events/MouseEvent.h"
#include "host/geom/Point.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace core {
class Global;
}
namespace display {
class ISensor;
}

namespace scenes {

class Scene : public engine::display::Sprite {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // Clears Global::isLoadingScene, makes the shared bar layer on first use and starts the fade
    // from black over 1.5 s.
    explicit Scene(std::string className = "Scene");
    ~Scene() override;

    // "[object " + class name + "]", the scene's default text form.
    std::string toString() const;
    const std::string& className() const noexcept { return className_; }

    // ---- life cycle and layout ----
    // Listeners (touch on the parent, wheel on the native stage), the camera, the first layout and
    // the per-frame hook from the next frame on. Scenes call it first in their own onInit.
    virtual void onInit();
    // Adds the side bars and corner images on top of this scene.
    virtual void addBoky();
    // Keeps the corner images on the side bars; scenes call it last in their own.
    virtual void updateParalax(double passedTime);
    virtual void onResize();
    // Cancels touches, drops the dragged item, takes the shared bars off (not disposed), keeps the
    // zoom for the next scene, removes every tween on this scene and every listener it added.
    void dispose() override;

    // The scene's main layer as the levels draw it: pivot at (850, 600) of the level's art, half
    // scale, added on top of the scene; touchable when the scene's sensors live inside it.
    void addMainLayer(engine::display::DisplayObject* layer, bool touchable);

    // ---- sensors (rectangles in the space of `target`) ----
    // Reuses the registered sensor of that name or makes one; "BG" gets cursor "auto", a name
    // holding "P" and digits is a walk stop (cursor "walk", numId those digits), others "button".
    virtual display::ISensor* addQuadSensor(engine::display::DisplayObjectContainer* target, const lang::String& name,
                                            double x, double y, double width, double height, bool enabled = true,
                                            bool touchable = true);
    virtual void removeQuadSensor(const lang::String& name);
    virtual void enableSensor(const lang::String& name);
    virtual void disableSensor(const lang::String& name);
    virtual void enableSensors(std::vector<lang::String>& names);
    virtual void disableSensors(std::vector<lang::String>& names);

    // ---- dragging an item ----
    // A fresh instance of the named timeline object, lifted under the finger.
    virtual engine::display::DisplayObjectContainer* onDragItem(const lang::String& name, double scale = 1.2,
                                                                double ofs = -75);
    // obj in a new container at mPoint, scaled up and lifted over 0.5 s; the camera holds still.
    virtual engine::display::DisplayObjectContainer* onDragItemObject(engine::display::DisplayObject* obj,
                                                                      double scale = 1.5, double ofs = -75);
    // Drops the dragged item (if any) and lets the player move the camera again.
    virtual void removeDraggingObject();

    // ---- the shared frame ----
    // Where a scene puts its layers for the camera, after the main layer: the star field placed
    // and/or updated, the side bars following the main layer.
    enum class Placement { StarsAndBars, StarsPlacedAndBars, BarsThenStars, BarsOnly, LayerOnly };
    // The main layer at scale scalePercent + 1 and at the camera offset, then the variant's
    // steps, then the base updateParalax. Nothing while the scene is not on the engine's stage.
    void placeLayers(engine::display::DisplayObject* layer, Placement variant, double passedTime);

    // ---- touches ----
    // The event's sensor (its currentTarget) when that is one, else null.
    static display::ISensor* eventSensor(engine::events::TouchEvent* e);
    // Simple form: the event's sensor is enabled and a touch of the scene ended in this event
    // (and, with noCameraDrag, the player did not drag the camera). Returns that sensor or null.
    display::ISensor* releasedOn(engine::events::TouchEvent* e, bool noCameraDrag);
    // Sorted form: empties the three shared lists and fills them with the event's touches by
    // phase ("began", "moved", "ended"; others skipped), in event order.
    void sortTouches(engine::events::TouchEvent* e);
    // Press record of a began touch: with exactly one touch in the event its stage position goes
    // to mOnPressedX / mOnPressedY and mCanDetectWalkChange becomes true, else false.
    void recordPress(engine::events::TouchEvent* e, engine::events::Touch* touch);
    // Tap rule: the touch's target sensor when it is enabled and the camera was not dragged.
    display::ISensor* tapTarget(engine::events::Touch* touch) const;
    // The touch's target as a sensor (enabled or not), or null.
    static display::ISensor* touchSensor(engine::events::Touch* touch);
    // Drag follow: mPoint becomes the touch's position in this scene's space; when the touch
    // carries the dragged item, the item's container moves there (each coordinate only when it
    // differs).
    void followTouch(engine::events::Touch* touch);
    // Whether `touch` is the finger that carries the dragged item.
    bool carriesItem(const engine::events::Touch* touch) const;
    // Binds the running drag to `touch`.
    void bindDrag(const engine::events::Touch* touch);
    std::int32_t dragTouchId() const noexcept { return mDragTouchId; }

    // ---- timers that call into the scene ----
    // One-shot, `delayMs` from now; cancelled by clearTimeout or by dispose. Returns its id.
    std::uint32_t setTimeout(std::function<void()> action, double delayMs);
    void clearTimeout(std::uint32_t id);
    std::size_t pendingTimers() const noexcept { return mTimers.size(); }

    // ---- hooks called from outside ----
    virtual void onAnimLabel(engine::display::DisplayObjectContainer* /*anim*/, const lang::String& /*label*/) {}
    virtual void onAddNamedObject(engine::display::DisplayObject* /*object*/) {}
    virtual void onTouchSensor(engine::events::TouchEvent* /*event*/) {}
    virtual void onMusicEnded(const lang::String& /*name*/) {}
    virtual void onPlayFlueteComplete(std::int32_t /*position*/) { setZoomEnabled(true); }

    // ---- camera ----
    bool zoomEnabled() const noexcept { return mZoomEnabled; }
    void setZoomEnabled(bool value);
    void disableZoomImmediate();
    // The per-frame spring.
    void updateFocus(double passedTime = 0);
    void storeFocus();
    // Scripted move to fractions of the range (-1..1 reach the bounds) and a zoom.
    void focusTo(double atX, double atY, double atZoom, bool animate = true, bool enableZoom = false,
                 bool forceZoom = false);
    void weekFocusTo(double atX, double atY, double atZoom, double ac = 8);
    void changeZoom(double atZoom);
    void changeFocusTo(double atX, double atY, double atZoom);
    void focusOnPoint(const host::geom::Point& point, bool slow = true, double gScale = 1);
    void setFocusAC(double ac = 0.2) {
        _focusAC = ac;
        _focusACScale = ac;
    }
    void setFocusAC2(double ac, double acs) {
        _focusAC = ac;
        _focusACScale = acs;
    }
    // Changes the wanted zoom by `value`, kept within [0, zoomFactor].
    virtual void updateFocusZoom(double value);

    // Whether a scripted camera target is active (tests and scenes read it).
    bool cameraTargetActive() const noexcept { return camAtValid; }
    bool wasMoving() const noexcept { return bWasMoving; }
    bool zoomingGesture() const noexcept { return bZoomingGesture; }

    // The star-field layer when the scene shows one (shared: taken out, never disposed).
    lang::Ref<engine::display::DisplayObject> _layerHvezdy;

    double minScale = 1.0, maxScale = 1.5;
    double gameWidth = 1700, gameHeight = 1200;
    double stageWidth = NaN, stageHeight = NaN, stageCenterX = NaN, stageCenterY = NaN;
    double stageCenterXNegate = NaN, stageCenterYNegate = NaN, stageAspectRatio = NaN;
    double scalePercent = NaN, positionX = 0, positionY = 0;
    double _focusXMax = NaN, _focusXMin = NaN, _focusXMaxOver = NaN, _focusXMinOver = NaN;
    double _focusYMax = NaN, _focusYMin = NaN;
    double _focusX = 0, _focusY = 0, _focusVY = 0, _focusVScale = 0;
    double _focusAC = 0.3, _focusACScale = 0.3;
    double _focusZoom = NaN;
    double _focusACStart = 0.1, _focusACSpeed = 0.005, _focusUser = 1.0;
    double _focusCam = 0, _focusCamX = 0, _focusCamY = 0;
    double _focusCamZoom = NaN;
    double _focusZoomX = 0, _focusZoomY = 0;
    double _focusRealAC = 0.3, _focusRealACScale = 0.3;
    double _focusVAC = 0, _focusVACScale = 0;
    double mFocusOnPointStrange = 1.5;
    double mFocusAtX = NaN, mFocusAtY = NaN, mFocusZoom = NaN;
    bool bIsWide = false;
    double zoomFactor = 0.5;
    engine::display::DisplayObjectContainer* AnimSkretLayer = nullptr;
    bool enabledVFocus = true;

    // Tween access to the two weights.
    double focusCam() const noexcept { return _focusCam; }
    void setFocusCam(double v) noexcept { _focusCam = v; }
    double focusUser() const noexcept { return _focusUser; }
    void setFocusUser(double v) noexcept { _focusUser = v; }
    const lang::PropertyTable* propertyTable() const override;

    // ---- shared statics (live across scenes) ----
    static inline lang::Ref<engine::display::Sprite> _layerBoky;
    static inline lang::Ref<engine::display::Quad> sKrytkaLeft, sKrytkaRight, sKrytkaTop, sKrytkaBottom;
    static inline lang::Ref<engine::display::Image> sRohTL, sRohTR, sRohBL, sRohBR;
    // Back to the start: no bars, no corners, clean gesture scratch data.
    static void resetForTests();

protected:
    virtual void startLevel(engine::events::EnterFrameEvent* e);
    // The camera spring, then updateParalax with the frame's time.
    virtual void onEnterFrame(engine::events::EnterFrameEvent* e);
    // The finger that carries the dragged item was lifted and the scene's own touch handling
    // left the item lifted: the default sends it back. Scenes with drop targets drop it here.
    virtual void onDragTouchEnded(engine::events::Touch* touch);
    // Advances the star field for the camera (sx, sy, tx, ty as placeLayers computes them).
    void updateStarField(double passedTime, double sx, double sy, double tx, double ty);
    virtual void onTouch(engine::events::TouchEvent* event);
    virtual void onMouseWheelEvent(host::events::MouseEvent* e);
    virtual void stopCamera(double time = 1.0);
    virtual void initFocus();
    engine::display::DisplayObject* addAnimation(engine::display::DisplayObjectContainer* target, const lang::String& id,
                                                 double x, double y, double scaleX = 1, double scaleY = 1,
                                                 double rotation = 0);

    static inline std::vector<lang::Ref<engine::events::Touch>> sTouchesBegan, sTouchesMoved, sTouchesEnded;
    static inline host::geom::Point sCurrentPosA, sPreviousPosA, sCurrentPosB, sPreviousPosB, sFirstMovePos,
        sCurrentVector, sPreviousVector, sPoint;

    bool bWasMoving = false;
    bool bZoomingGesture = false;
    double mZoomingStartLength = NaN, mZoomingStartZoom = NaN;
    std::int32_t mPrevWheelDelta = 0, mPrevWheelTime = 0;
    bool mCanDetectWalkChange = true;
    double mOnPressedX = NaN, mOnPressedY = NaN;
    core::Global& mGlobal;
    host::geom::Point mPoint;
    lang::Ref<engine::display::DisplayObjectContainer> draggingObject;

private:
    static void makeSharedLayer();
    // The shared bars and corner images for the stage measured last: the bars round the
    // artwork, the corners on its corners.
    void placeBars();
    // What the bars must cover, in the engine stage's units: the stage, or the display's size
    // when that is larger.
    void coverSize(double& width, double& height) const;
    void onCameraEnablerComplete();
    void onCameraStopComplete() { bStoppingCamera = false; }
    engine::animation::Juggler* juggler() const;
    engine::animation::Tween& camTween();

    static inline std::int32_t sNumTouches = 0;

    double camAtX = NaN, camAtY = NaN, camAtZoom = -1.0;
    bool camAtValid = false;
    bool mZoomEnabled = true;
    bool bWasFirstMove = false, bStoppingCamera = false;
    lang::Ref<engine::animation::Tween> twZoomEnabler, twCamEnabler;
    lang::Function mTouchListener, mWheelListener, mStartListener, mFrameListener;
    engine::display::DisplayObjectContainer* mTouchParent = nullptr;
    std::string className_;
    std::int32_t mDragTouchId = -1;
    // weekFocusTo's own focusTo is not reported to the shell probe a second time.
    bool mQuietProbe = false;
    std::vector<std::uint32_t> mTimers;
    // The first began touch of the event being handled: the finger a new drag is bound to.
    static inline std::int32_t sLiftTouchId = -1;
};

}  // namespace scenes
