/*
 * Base for every game scene: it places the main artwork layer under an eased camera, surrounds it
 * with the bars and corner images that hide everything outside the artwork, and turns touches and
 * the mouse wheel into pan and pinch zoom. A scene is built first, which makes the bars and
 * corners if missing. onInit hooks the listeners, and the first frame swaps the start listener for
 * the per-frame one, which runs updateFocus and then updateParalax. Sensors are registered through
 * the global registry, and a dragged item is bound to one finger's touch id. Timers are kept in
 * mTimers so that dispose and the destructor can clear the ones still pending. dispose unhooks
 * everything and saves the zoom for the next scene.
 */
#include "scenes/Scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "core/ShellProbe.h"
#include "display/Hvezdy.h"
#include "display/SensorQuad.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchProcessor.h"
#include "host/display/Stage.h"
#include "host/geom/Rectangle.h"
#include "host/Runtime.h"
#include "host/trace.h"
#include "host/utils/timers.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Properties.h"
#include "log.h"

namespace scenes {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using engine::display::Image;
using engine::display::Quad;
using engine::display::Sprite;
using lang::Ref;

namespace {

// Returns null when the asset lookup throws lang::Error. Every user of the corner images checks
// for null, so a missing corner is simply not shown or placed.
Ref<Image> cornerImage(const std::string& name) {
    try {
        return core::Assets::getImage(name);
    } catch (const lang::Error&) {
        return nullptr;  // no such image in the loaded packs: the corner stays away
    }
}

// The upper bound is tested first. For example, clamp(5, 0, 3) gives 3 and clamp(-1, 0, 3) gives
// 0.
double clamp(double v, double lo, double hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

// The bars as they are made. A pivot is in these units however far a bar is stretched.
constexpr double kSideBarWidth = 100, kSideBarHeight = 1280;
constexpr double kTopBarWidth = 2020, kTopBarHeight = 300;

}  // namespace

// Each piece is made only while its field is null, so a later call keeps the pieces already made.
// The four bars are made together, keyed on the left bar alone.
void Scene::makeSharedLayer() {
    if (!sKrytkaLeft) {
        sKrytkaLeft = lang::make<Quad>(kSideBarWidth, kSideBarHeight, 0, true);
        sKrytkaRight = lang::make<Quad>(kSideBarWidth, kSideBarHeight, 0, true);
        sKrytkaTop = lang::make<Quad>(kTopBarWidth, kTopBarHeight, 0, true);
        sKrytkaBottom = lang::make<Quad>(kTopBarWidth, kTopBarHeight, 0, true);
    }
    // A corner that failed to load stays null and is looked up again on the next call.
    if (!sRohTL) sRohTL = cornerImage("Univerzal/Gui/RohTL");
    if (!sRohTR) sRohTR = cornerImage("Univerzal/Gui/RohTR");
    if (!sRohBL) sRohBL = cornerImage("Univerzal/Gui/RohBL");
    if (!sRohBR) sRohBR = cornerImage("Univerzal/Gui/RohBR");
    if (!_layerBoky) _layerBoky = lang::make<Sprite>();
}

// Returns the shared touch and layout state to its unused values; -1 for sLiftTouchId means no
// finger is lifting anything.
void Scene::resetForTests() {
    _layerBoky = nullptr;
    sKrytkaLeft = sKrytkaRight = sKrytkaTop = sKrytkaBottom = nullptr;
    sRohTL = sRohTR = sRohBL = sRohBR = nullptr;
    sTouchesBegan.clear();
    sTouchesMoved.clear();
    sTouchesEnded.clear();
    sNumTouches = 0;
    sLiftTouchId = -1;
    sCurrentPosA = sPreviousPosA = sCurrentPosB = sPreviousPosB = sFirstMovePos = sCurrentVector = sPreviousVector =
        sPoint = host::geom::Point();
}

// The listeners are bound once and kept in fields, so dispose can remove the same Function objects
// that onInit and the first frame added.
Scene::Scene(std::string className) : mGlobal(core::Global::instance()), className_(std::move(className)) {
    mTouchListener = lang::Function::bind(this, &Scene::onTouch);
    mWheelListener = lang::Function::bind(this, &Scene::onMouseWheelEvent);
    mStartListener = lang::Function::bind(this, &Scene::startLevel);
    mFrameListener = lang::Function::bind(this, &Scene::onEnterFrame);
    core::Global::isLoadingScene = false;
    makeSharedLayer();
    mGlobal.zatmeni(false, 1.5);
}

// Runtimes' timers capture this scene, so any still pending must be cancelled before the scene
// goes away.
Scene::~Scene() {
    // A scene dropped without dispose (tests) still leaves no timer behind.
    if (host::Runtime* runtime = host::Runtime::current()) {
        for (std::uint32_t id : mTimers) runtime->clearTimeout(id);
    }
}

// For example, a className of "Poklop" gives "[object Poklop]", which is what the dispose traces
// print.
std::string Scene::toString() const {
    return "[object " + className_ + "]";
}

// The table is built once and chained to DisplayObject's properties. It exposes _focusCam and
// _focusUser by name, which is how the camera tween can animate them with animate("_focusCam", …).
const lang::PropertyTable* Scene::propertyTable() const {
    static const lang::PropertyTable table(&DisplayObject::classProperties(),
                                           {
                                               lang::property<&Scene::focusCam, &Scene::setFocusCam>("_focusCam"),
                                               lang::property<&Scene::focusUser, &Scene::setFocusUser>("_focusUser"),
                                           });
    return &table;
}

// One tween is reused for every camera move. Callers remove it from the juggler and reset it
// before adding it again.
engine::animation::Tween& Scene::camTween() {
    // Made on first use: a tween holds its target, so it cannot be made while this is built.
    if (!twCamEnabler) twCamEnabler = lang::make<engine::animation::Tween>(Ref<lang::Object>(this), 2.0, "linear");
    return *twCamEnabler;
}

engine::animation::Juggler* Scene::juggler() const {
    return engine::core::Engine::currentJuggler();
}

// ---------------------------------------------------------------------------------------------
// Life cycle and layout
// ---------------------------------------------------------------------------------------------

void Scene::onInit() {
    // The touch listener goes on the parent, not on the scene, so onTouch also sees touches that
    // land outside the scene's own children. The parent is remembered so that dispose unhooks the
    // same object even if the scene has moved since.
    if (parent()) {
        mTouchParent = parent();
        mTouchParent->addEventListener("touch", mTouchListener);
    }
    if (auto* engine = engine::core::Engine::current()) {
        if (engine->nativeStage()) engine->nativeStage()->addEventListener("mouseWheel", mWheelListener);
    }
    // initFocus computes minScale for the current stage before the scale is applied. The zoom is
    // then taken from the value the previous scene's dispose stored.
    initFocus();
    setScaleY(minScale);
    setScaleX(minScale);
    _focusZoom = scalePercent = game::States::lastSceneZoom;
    // The frame listener is not added yet: startLevel swaps it in on the first frame, so updates
    // begin only once a frame has passed.
    addEventListener(engine::events::Event::ENTER_FRAME, mStartListener);
    // Music asked for by the previous scene starts with this one.
    const lang::String music = game::States::musicName;
    // The name is cleared only once its music starts. A name with no matching sound stays set for
    // a later scene.
    if (!music.isNull() && !music.value().empty() && core::Assets::existsSoundByName(music.value())) {
        core::Global::playMusic(music.value(), 2.0, game::States::musicVolume, game::States::musicStart, 1.0);
        game::States::musicName = nullptr;
    }
}

// Runs once. It removes itself, so from the second frame on only onEnterFrame runs.
void Scene::startLevel(engine::events::EnterFrameEvent*) {
    removeEventListener(engine::events::Event::ENTER_FRAME, mStartListener);
    addEventListener(engine::events::Event::ENTER_FRAME, mFrameListener);
}

void Scene::onEnterFrame(engine::events::EnterFrameEvent* e) {
    // A null event counts as no time passed.
    const double passedTime = e ? e->passedTime() : 0.0;
    updateFocus(passedTime);
    updateParalax(passedTime);
}

namespace {
// Calls the setter only when the value changes; equal values skip it.
void setXIfDifferent(DisplayObject& o, double v) {
    if (o.x() != v) o.setX(v);
}
void setYIfDifferent(DisplayObject& o, double v) {
    if (o.y() != v) o.setY(v);
}
}  // namespace

// Scales the layer to scalePercent + 1 and pans it by the camera position relative to the stage
// centre. For example, positionX 0 gives sx 0 and x 0. At layer scale 1 the 850 term is 0, so x is
// sx times the overflow tx; at scale 1.5 it adds 1.5*850-850 = 425. Nothing happens unless the
// scene sits directly on the engine stage.
void Scene::placeLayers(DisplayObject* layer, Placement variant, double passedTime) {
    auto* stage = dynamic_cast<engine::display::Stage*>(base());
    if (!layer || !stage) return;
    layer->setScale(scalePercent + 1);
    const double sx = positionX / stageCenterX * 0.5;
    const double tx = scaleX() * gameWidth - stage->stageWidth();
    setXIfDifferent(*layer, sx * (tx + (layer->scaleX() * 850 - 850)));
    const double sy = positionY / stageCenterY * 0.5;
    const double ty = scaleX() * gameHeight - stageHeight;
    setYIfDifferent(*layer, sy * (ty + (layer->scaleY() * 600 - 600)));

    // The star layer pans by only 0.8 of the overflow, so it lags behind the artwork.
    auto placeStars = [&] {
        if (!_layerHvezdy) return;
        _layerHvezdy->setX(sx * (tx * 0.8 + (_layerHvezdy->scaleX() * 850 - 850)));
        _layerHvezdy->setY(sy * (ty + (_layerHvezdy->scaleY() * 600 - 600)));
    };
    auto updateStars = [&] { updateStarField(passedTime, sx, sy, tx, ty); };
    // The bar layer copies the artwork layer's position and scale, so the bars' inner edges stay
    // on the artwork's edges.
    auto followBars = [&] {
        if (!_layerBoky) return;
        _layerBoky->setX(layer->x());
        _layerBoky->setY(layer->y());
        _layerBoky->setScale(layer->scaleX());
    };
    // The variants differ in which of stars and bars are updated and in which order. LayerOnly
    // moves the artwork alone.
    switch (variant) {
        case Placement::StarsAndBars:
            updateStars();
            followBars();
            break;
        case Placement::StarsPlacedAndBars:
            placeStars();
            updateStars();
            followBars();
            break;
        case Placement::BarsThenStars:
            followBars();
            updateStars();
            break;
        case Placement::BarsOnly:
            followBars();
            break;
        case Placement::LayerOnly:
            break;
    }
    // The qualified call runs this class's corner placement and not a subclass override, so the
    // corners follow the bars just moved.
    Scene::updateParalax(passedTime);
}

void Scene::updateStarField(double passedTime, double sx, double sy, double tx, double ty) {
    if (auto* stars = dynamic_cast<display::Hvezdy*>(_layerHvezdy.get())) {
        stars->update(passedTime, sx, sy, tx, ty, scalePercent);
    }
}

void Scene::updateParalax(double) {
    // Does nothing until both the bar layer and the bars exist.
    if (!_layerBoky || !sKrytkaLeft) return;
    // The corners stay on the artwork's corners, which the bar layer marks wherever the camera
    // has moved and zoomed the artwork (the bars' inner edges lie on them).
    const double sx = _layerBoky->scaleX(), sy = _layerBoky->scaleY();
    // The bar positions are in the bar layer's units, so each is scaled and offset by that layer.
    // For example, a layer at x 640, scale 0.5, and a left bar at -850 give left = 640 - 425 =
    // 215.
    const double left = _layerBoky->x() + sKrytkaLeft->x() * sx;
    const double right = _layerBoky->x() + sKrytkaRight->x() * sx;
    const double top = _layerBoky->y() + sKrytkaTop->y() * sy;
    const double bottom = _layerBoky->y() + sKrytkaBottom->y() * sy;
    const auto place = [](Image* corner, double x, double y) {
        if (!corner) return;
        corner->setX(x);
        corner->setY(y);
    };
    place(sRohTL.get(), left, top);
    place(sRohTR.get(), right, top);
    place(sRohBL.get(), left, bottom);
    place(sRohBR.get(), right, bottom);
}

// Stage size in the engine's units, enlarged to full screen when that is bigger. For example,
// stageWidth 1280, a native width of 640 and a full-screen width of 1920 give width = max(1280,
// 1920*1280/640) = 3840.
void Scene::coverSize(double& width, double& height) const {
    // The stage, or the display where full screen would make the stage larger: bars made for it
    // still cover when the window grows, and nothing is lost by reaching beyond the stage.
    width = stageWidth;
    height = stageHeight;
    auto* engine = engine::core::Engine::current();
    const host::display::Stage* native = engine ? engine->nativeStage() : nullptr;
    // A native stage under 1 wide or high is skipped, which keeps the divisions below from
    // dividing by zero.
    if (!native || native->stageWidth() < 1 || native->stageHeight() < 1) return;
    // The engine's stage counts in its own units (points on a high-density display).
    width = std::max(width, native->fullScreenWidth() * stageWidth / native->stageWidth());
    height = std::max(height, native->fullScreenHeight() * stageHeight / native->stageHeight());
}

void Scene::placeBars() {
    if (!sKrytkaLeft) return;
    // In the bar layer's units, which are the artwork's: the layer takes the artwork layer's place
    // and scale, so the artwork runs from -850 to 850 and from -600 to 600. Each bar's inner edge
    // lies on an edge of the artwork and the bar reaches a whole cover size beyond it. Zoomed out
    // as far as the camera goes, the stage reaches half a cover size beyond the artwork's centre;
    // zooming in only shrinks that, and the camera's pan moves the artwork by less than its own
    // size: the bars cover the stage outside the artwork wherever the camera is.
    double coverWidth = 0, coverHeight = 0;
    coverSize(coverWidth, coverHeight);
    // Turns stage units into artwork units at the widest zoom-out. For example, a cover width of
    // 1280 at minScale 0.5 reaches 2560 beyond each edge.
    const double reachX = coverWidth / minScale;
    const double reachY = coverHeight / minScale;

    // Pivots in the bars' own units: the left bar hangs left of its x, the top bar above its y.
    sKrytkaLeft->setPivotX(kSideBarWidth);
    sKrytkaLeft->setPivotY(kSideBarHeight / 2);
    sKrytkaRight->setPivotX(0);
    sKrytkaRight->setPivotY(kSideBarHeight / 2);
    sKrytkaTop->setPivotX(kTopBarWidth / 2);
    sKrytkaTop->setPivotY(kTopBarHeight);
    sKrytkaBottom->setPivotX(kTopBarWidth / 2);
    sKrytkaBottom->setPivotY(0);

    sKrytkaLeft->setX(-gameWidth / 2);
    sKrytkaLeft->setY(0);
    sKrytkaRight->setX(gameWidth / 2);
    sKrytkaRight->setY(0);
    sKrytkaTop->setX(0);
    sKrytkaTop->setY(-gameHeight / 2);
    sKrytkaBottom->setX(0);
    sKrytkaBottom->setY(gameHeight / 2);

    // The side bars are as tall as the artwork plus the reach above and below. The top and bottom
    // bars are as wide as the artwork plus the reach on both sides, so the four overlap at the
    // outer corners and leave no gap.
    for (Quad* side : {sKrytkaLeft.get(), sKrytkaRight.get()}) {
        side->setWidth(reachX);
        side->setHeight(gameHeight + 2 * reachY);
    }
    for (Quad* edge : {sKrytkaTop.get(), sKrytkaBottom.get()}) {
        edge->setWidth(gameWidth + 2 * reachX);
        edge->setHeight(reachY);
    }

    // Each corner image hangs inwards from its corner point.
    host::geom::Rectangle own;
    // The pivots come from each image's own bounds: the right images pivot on their right edge and
    // the bottom ones on their bottom edge. The top-left image keeps its pivot at its corner.
    if (sRohTR) sRohTR->setPivotX(sRohTR->getBounds(sRohTR.get(), own).width);
    if (sRohBR) {
        sRohBR->getBounds(sRohBR.get(), own);
        sRohBR->setPivotX(own.width);
        sRohBR->setPivotY(own.height);
    }
    if (sRohBL) sRohBL->setPivotY(sRohBL->getBounds(sRohBL.get(), own).height);
    // The corners only: the scene's own placement may not have its layers yet.
    Scene::updateParalax(0);
}

// Bars go into the bar layer, which follows the artwork. The corners are added to the scene itself
// after that layer, so they are drawn above the bars. Expects makeSharedLayer to have made the bar
// layer and bars.
void Scene::addBoky() {
    placeBars();
    for (Quad* bar : {sKrytkaLeft.get(), sKrytkaRight.get(), sKrytkaTop.get(), sKrytkaBottom.get()}) {
        _layerBoky->addChild(bar);
    }
    _layerBoky->setVisible(true);
    addChild(_layerBoky);
    for (auto* corner : {sRohTL.get(), sRohTR.get(), sRohBL.get(), sRohBR.get()}) {
        if (corner) addChild(corner);
    }
    game::log("[AddBoky] width: " + lang::str(sKrytkaBottom->width()));
}

// Rebuilds the camera for a new stage size. storeFocus runs first because initFocus zeroes the
// focus values.
void Scene::onResize() {
    double engineStageHeight = 0;
    if (auto* engine = engine::core::Engine::current()) engineStageHeight = engine->stage()->stageHeight();
    game::log("scene onResize - stageWidth: " + lang::str(stageWidth) + " stageHeight: " + lang::str(stageHeight) +
              " " + lang::str(engineStageHeight));
    storeFocus();
    initFocus();
    setScaleY(minScale);
    setScaleX(minScale);
    // A camera move still in flight is re-applied without animation at its target. Otherwise
    // initFocus has zeroed _focusX, so the view is centred.
    if (camAtValid) {
        focusTo(camAtX, camAtY, camAtZoom, false, false, false);
    } else {
        _focusCamX = positionX = _focusX;
        _focusCamY = positionY = _focusY;
    }
    if (sKrytkaLeft) {
        // initFocus has placed and sized the bars for the new stage.
        host::trace(lang::str(sKrytkaLeft->width()) + " " + lang::str(sKrytkaLeft->height()) + " " +
                    lang::str(sKrytkaLeft->x()) + " " + lang::str(sKrytkaLeft->y()) + " pi:" +
                    lang::str(sKrytkaLeft->pivotX()) + "x" + lang::str(sKrytkaLeft->pivotY()));
    }
    if (_layerHvezdy) {
        if (auto* engine = engine::core::Engine::current()) {
            _layerHvezdy->setX(engine->stage()->stageWidth() / 2);
            _layerHvezdy->setY(engine->stage()->stageHeight() / 2);
        }
        // The scene's scale was just set to minScale, which the star field takes as its base.
        if (auto* stars = dynamic_cast<display::Hvezdy*>(_layerHvezdy.get())) stars->baseScale = scaleX();
    }
    updateParalax(0);
    // Any camera or zoom tween still running was made for the old stage, so it is dropped, along
    // with every pan and pinch flag.
    if (auto* j = juggler()) {
        j->remove(twZoomEnabler);
        if (twCamEnabler) j->remove(twCamEnabler);
    }
    bWasMoving = bWasFirstMove = bZoomingGesture = camAtValid = false;
    camAtZoom = -1;
    _focusCam = 0;
}

// The teardown order matters: timers first, then any live touch, then the tweens, which hold this
// scene as their target.
void Scene::dispose() {
    host::trace("-->scene dispose " + toString());
    if (host::Runtime* runtime = host::Runtime::current()) {
        for (std::uint32_t id : mTimers) runtime->clearTimeout(id);
    }
    mTimers.clear();
    mDragTouchId = -1;
    auto* engine = engine::core::Engine::current();
    // Off the stage (the engine itself being taken down) there is no touch of this scene to end,
    // and the half-dismantled tree cannot be hit-tested.
    if (engine && engine->touchProcessor() && stage()) engine->touchProcessor()->cancelTouches();
    if (auto* j = juggler()) {
        if (twZoomEnabler) j->remove(twZoomEnabler);
        if (twCamEnabler) j->remove(twCamEnabler);
    }
    // The tweens hold this scene as their target: dropping them ends the cycle.
    twZoomEnabler = nullptr;
    twCamEnabler = nullptr;
    if (draggingObject) {
        draggingObject->removeFromParent(true);
        draggingObject = nullptr;
    }
    // The bar layer and corners are taken off this scene but not dropped, so the next scene's
    // makeSharedLayer finds them made.
    if (_layerBoky) {
        host::trace("remove boky!");
        _layerBoky->removeFromParent();
        for (auto* corner : {sRohTL.get(), sRohTR.get(), sRohBL.get(), sRohBR.get()}) {
            if (corner) corner->removeFromParent();
        }
    }
    // This is the zoom the next scene's onInit starts from; a NaN zoom is not passed on.
    if (!std::isnan(_focusZoom)) game::States::lastSceneZoom = _focusZoom;
    if (auto* j = juggler()) j->removeTweens(this);
    removeEventListener(engine::events::Event::ENTER_FRAME, mStartListener);
    removeEventListener(engine::events::Event::ENTER_FRAME, mFrameListener);
    if (mTouchParent) {
        mTouchParent->removeEventListener("touch", mTouchListener);
        mTouchParent = nullptr;
    }
    if (engine && engine->nativeStage()) engine->nativeStage()->removeEventListener("mouseWheel", mWheelListener);
    // Sprite::dispose runs after every listener is removed. The scene is then detached and
    // emptied.
    Sprite::dispose();
    removeFromParent();
    removeChildren();
    host::trace("<--scene dispose " + toString());
}

// ---------------------------------------------------------------------------------------------
// Sensors
// ---------------------------------------------------------------------------------------------

void Scene::addMainLayer(DisplayObject* layer, bool touchable) {
    // A pivot of (850, 600) puts the artwork's centre at the layer's origin, which gives the
    // -850..850 by -600..600 range that placeLayers and the bars assume. The 0.5 scale is
    // provisional, because placeLayers sets scalePercent + 1. The layer goes on top of the
    // children added so far.
    if (layer->pivotX() != 850) layer->setPivotX(850);
    if (layer->pivotY() != 600) layer->setPivotY(600);
    layer->setScale(0.5);
    if (touchable) layer->setTouchable(true);
    addChildAt(lang::Ref<DisplayObject>(layer), numChildren());
}

display::ISensor* Scene::addQuadSensor(DisplayObjectContainer* target, const lang::String& name, double x, double y,
                                       double width, double height, bool enabled, bool touchable) {
    // A sensor already registered under this name is reused: it is moved and resized in place and
    // keeps its other settings.
    Ref<display::SensorQuad> sensor(dynamic_cast<display::SensorQuad*>(mGlobal.getSensor(name)));
    if (sensor) {
        sensor->setX(x);
        sensor->setY(y);
        sensor->setWidth(width);
        sensor->setHeight(height);
        sensor->setEnabled(enabled);
    } else {
        sensor = lang::make<display::SensorQuad>(name, x, y, width, height, enabled, 0xFFFF00);
    }
    sensor->setTouchable(touchable);
    // The cursor and visibility come from the name. "BG" is invisible with the default cursor. Any
    // name containing P followed by digits gets the walk cursor and those digits as its id, so
    // "P12" gives 12. Anything else gets the button cursor.
    if (name == "BG") {
        sensor->setCursor("auto");
        sensor->setAlpha(0);
    } else {
        static const std::regex walkStop("P(\\d+)");
        std::smatch match;
        const std::string& text = name.value();
        // regex_search matches anywhere in the name and takes the first such run, so "XP3a" also
        // gives 3.
        if (std::regex_search(text, match, walkStop)) {
            sensor->setCursor("walk");
            sensor->setNumId(static_cast<std::int32_t>(std::stol(match[1].str())));
        } else {
            sensor->setCursor("button");
        }
        sensor->setAlpha(mGlobal.bDebuggingSensors ? 0.2 : 0.0);
    }
    // A name given again registers its sensor again, on top of the others, but once: a second
    // entry would outlive the sensor's removal and keep a removed spot in the hit test.
    mGlobal.removeSensor(sensor.get());
    mGlobal.addSensor(sensor.get());
    // Adding a reused sensor to a container moves it on top there.
    target->addChild(sensor);
    return sensor.get();
}

// An unknown name does nothing.
void Scene::removeQuadSensor(const lang::String& name) {
    if (auto* sensor = dynamic_cast<display::SensorQuad*>(mGlobal.getSensor(name))) {
        // The extra reference keeps the sensor alive between its removal from the parent and the
        // end of its own dispose.
        Ref<display::SensorQuad> keep(sensor);
        sensor->removeFromParent();
        sensor->dispose();
    }
}

void Scene::enableSensor(const lang::String& name) { mGlobal.enableSensor(name); }
void Scene::disableSensor(const lang::String& name) { mGlobal.disableSensor(name); }
void Scene::enableSensors(std::vector<lang::String>& names) { mGlobal.enableSensors(names); }
void Scene::disableSensors(std::vector<lang::String>& names) { mGlobal.disableSensors(names); }

// ---------------------------------------------------------------------------------------------
// Dragging
// ---------------------------------------------------------------------------------------------

DisplayObjectContainer* Scene::onDragItem(const lang::String& name, double scale, double ofs) {
    host::trace("onDragItem:  " + name.str());
    Ref<DisplayObject> obj = core::Assets::getTimelineObject(name.value(), false);
    // A missing asset still yields an empty carrying container, which gets the name.
    DisplayObjectContainer* container = onDragItemObject(obj.get(), scale, ofs);
    container->setName(name);
    return container;
}

// The carrying sprite starts at mPoint, the last touch location followTouch stored. The object
// grows to scale over 0.5 s and drops by ofs*scale times the DPI factor. For example, ofs -60 at
// scale 1 and DPI factor 2 moves it to y -120, above the finger.
DisplayObjectContainer* Scene::onDragItemObject(DisplayObject* obj, double scale, double ofs) {
    draggingObject = lang::make<Sprite>();
    if (obj) draggingObject->addChild(obj);
    draggingObject->setX(mPoint.x);
    draggingObject->setY(mPoint.y);
    if (obj) {
        auto tween = lang::make<engine::animation::Tween>(Ref<lang::Object>(obj), 0.5, "easeOut");
        tween->animate("scaleX", scale);
        tween->animate("scaleY", scale);
        tween->animate("y", core::Global::scaleByDPI() * ofs * scale);
        if (auto* j = juggler()) j->add(tween);
    }
    addChild(draggingObject);
    // The camera freezes while an item is carried, so a finger dragging the item does not also
    // pan.
    disableZoomImmediate();
    // The item binds to the first began touch of the event being handled. When that is -1, onTouch
    // binds it later in the same event.
    mDragTouchId = sLiftTouchId;
    return draggingObject.get();
}

// Clearing the drag also re-enables the zoom that onDragItemObject turned off.
void Scene::removeDraggingObject() {
    host::trace("removeDraggingObject: " + std::string(draggingObject ? "[object Sprite]" : "null"));
    if (draggingObject) {
        draggingObject->removeFromParent(true);
        draggingObject = nullptr;
    }
    mDragTouchId = -1;
    setZoomEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Touch forms, drag binding, timers
// ---------------------------------------------------------------------------------------------

display::ISensor* Scene::eventSensor(engine::events::TouchEvent* e) {
    return e ? dynamic_cast<display::ISensor*>(e->currentTarget()) : nullptr;
}

display::ISensor* Scene::touchSensor(engine::events::Touch* touch) {
    return touch ? dynamic_cast<display::ISensor*>(touch->target()) : nullptr;
}

namespace {
// The first began touch of the event: a drag that starts while the event is handled is bound
// to it.
std::int32_t firstBeganTouch(engine::events::TouchEvent* e) {
    if (!e) return -1;
    for (const Ref<engine::events::Touch>& touch : e->touches()) {
        if (touch->phase() == "began") return touch->id();
    }
    return -1;
}
}  // namespace

// Returns the sensor only when it is enabled, a touch over this scene has ended in the event, and,
// when noCameraDrag is set, no camera pan is under way. sLiftTouchId is set before any of these
// checks, so a drag the caller starts is bound to the right finger even on a null result.
display::ISensor* Scene::releasedOn(engine::events::TouchEvent* e, bool noCameraDrag) {
    display::ISensor* sensor = eventSensor(e);
    sLiftTouchId = firstBeganTouch(e);
    if (!sensor) return nullptr;
    const auto ended = e->getTouches(this, "ended");
    if (!sensor->enabled() || ended.empty()) return nullptr;
    if (noCameraDrag && bWasMoving) return nullptr;
    return sensor;
}

// Unlike onTouch, every touch of the event is bucketed, whether or not it concerns this scene.
void Scene::sortTouches(engine::events::TouchEvent* e) {
    sTouchesBegan.clear();
    sTouchesMoved.clear();
    sTouchesEnded.clear();
    sLiftTouchId = firstBeganTouch(e);
    if (!e) return;
    for (const Ref<engine::events::Touch>& touch : e->touches()) {
        const std::string& phase = touch->phase();
        if (phase == "began") sTouchesBegan.push_back(touch);
        else if (phase == "moved") sTouchesMoved.push_back(touch);
        else if (phase == "ended") sTouchesEnded.push_back(touch);
    }
}

// Only a one-touch event records a press point. A multi-touch event turns walk-change detection
// off.
void Scene::recordPress(engine::events::TouchEvent* e, engine::events::Touch* touch) {
    if (e && touch && e->touches().size() == 1) {
        mOnPressedX = touch->globalX();
        mOnPressedY = touch->globalY();
        mCanDetectWalkChange = true;
    } else {
        mCanDetectWalkChange = false;
    }
}

// Returns null for a disabled sensor or while the camera is panning, so a pan that ends on a
// sensor does not tap it.
display::ISensor* Scene::tapTarget(engine::events::Touch* touch) const {
    display::ISensor* sensor = touchSensor(touch);
    if (!sensor || !sensor->enabled() || bWasMoving) return nullptr;
    return sensor;
}

// mPoint follows any touch passed in, but only the finger bound to the drag moves the item, so a
// second finger cannot pull it away.
void Scene::followTouch(engine::events::Touch* touch) {
    if (!touch) return;
    touch->getLocation(this, mPoint);
    if (draggingObject && carriesItem(touch)) {
        setXIfDifferent(*draggingObject, mPoint.x);
        setYIfDifferent(*draggingObject, mPoint.y);
    }
}

// An id of -1 never matches, so an unbound drag is carried by no touch.
bool Scene::carriesItem(const engine::events::Touch* touch) const {
    return draggingObject && touch && mDragTouchId >= 0 && touch->id() == mDragTouchId;
}

void Scene::bindDrag(const engine::events::Touch* touch) {
    mDragTouchId = touch ? touch->id() : -1;
}

void Scene::onDragTouchEnded(engine::events::Touch*) {
    removeDraggingObject();
}

// The id lives in a shared slot because the callback is created before schedule returns the id,
// and it reads the slot later when it runs. The callback unlists its id before running the action,
// so the action may schedule new timers or dispose the scene. Throws without a running runtime.
std::uint32_t Scene::setTimeout(std::function<void()> action, double delayMs) {
    host::Runtime* runtime = host::Runtime::current();
    if (!runtime) throw lang::IllegalOperationError("No runtime is running.");
    auto id = std::make_shared<std::uint32_t>(0);
    *id = runtime->schedule(
        [this, id, action = std::move(action)] {
            mTimers.erase(std::remove(mTimers.begin(), mTimers.end(), *id), mTimers.end());
            action();
        },
        delayMs);
    mTimers.push_back(*id);
    return *id;
}

// Ids not scheduled by this scene, or already run or cleared, are ignored.
void Scene::clearTimeout(std::uint32_t id) {
    const auto it = std::find(mTimers.begin(), mTimers.end(), id);
    if (it == mTimers.end()) return;
    mTimers.erase(it);
    if (host::Runtime* runtime = host::Runtime::current()) runtime->clearTimeout(id);
}

// Returns null when no timeline object exists for id. Otherwise the object is named by its id, so
// it can be found by that name.
DisplayObject* Scene::addAnimation(DisplayObjectContainer* target, const lang::String& id, double x, double y,
                                   double scaleX, double scaleY, double rotation) {
    Ref<DisplayObject> obj = core::Assets::getTimelineObject(id.value(), false);
    if (!obj) return nullptr;
    obj->setX(x);
    obj->setY(y);
    obj->setScaleX(scaleX);
    obj->setScaleY(scaleY);
    obj->setRotation(rotation);
    obj->setName(id);
    target->addChild(obj);
    return obj.get();
}

// ---------------------------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------------------------

void Scene::initFocus() {
    // Without an engine stage, the game size is used only if no stage size has been set yet;
    // otherwise the last one stays.
    auto* engine = engine::core::Engine::current();
    if (engine && engine->stage()) {
        stageWidth = engine->stage()->stageWidth();
        stageHeight = engine->stage()->stageHeight();
    } else if (std::isnan(stageWidth)) {
        stageWidth = gameWidth;
        stageHeight = gameHeight;
    }
    // 1700x1200 is the artwork's size. For a 1280x720 stage: the stage is wide (1.78 > 1.42),
    // minScale 0.6, maxScale 0.753, zoomFactor 0.255. zoomFactor is the scalePercent at which
    // minScale*(1+scalePercent) reaches maxScale, so the artwork then fills the stage.
    stageAspectRatio = std::min(1700.0 / 1200.0, stageWidth / stageHeight);
    bIsWide = 1700.0 / 1200.0 < stageWidth / stageHeight;
    minScale = std::min(stageHeight / 1200.0, stageWidth / 1700.0);
    maxScale = std::max(stageHeight / 1200.0, stageWidth / 1700.0);
    stageCenterX = stageWidth * 0.5;
    zoomFactor = (maxScale - minScale) / minScale;
    setX(stageCenterX);
    stageCenterY = stageHeight * 0.5;
    setY(stageCenterY);
    positionY = _focusY = positionX = _focusX = 0;
    _focusXMax = 850;
    _focusXMaxOver = 0;
    _focusYMax = stageHeight;
    // A stage narrower than the artwork's ratio is locked at full zoom. For example, 1024x768
    // gives zoomFactor (0.64-0.602)/0.602 ≈ 0.0625.
    if (!bIsWide) _focusZoom = scalePercent = zoomFactor;
    _focusXMin = -_focusXMax;
    _focusXMinOver = -_focusXMaxOver;
    _focusYMin = -_focusYMax;
    stageCenterXNegate = -stageCenterX;
    stageCenterYNegate = -stageCenterY;
    placeBars();
}

void Scene::storeFocus() {
    // Stores the focus as fractions of its range; for example, _focusX 425 of 850 gives 0.5.
    mFocusAtX = _focusX / _focusXMax;
    mFocusAtY = _focusY / stageCenterY;
    mFocusZoom = _focusZoom;
}

// The elapsed time is not used: every step and damping factor below is per frame.
void Scene::updateFocus(double) {
    // _focusCam weights the scripted camera. For example, at 0.5 with _focusY 0 and _focusCamY
    // 100, _focusY becomes 50 this frame.
    if (_focusCam > 0) {
        _focusY += _focusCam * (_focusCamY - _focusY);
        _focusZoom += (_focusCamZoom - _focusZoom) * _focusCam;
        if (_focusY > _focusYMax) _focusY = _focusYMax;
        else if (_focusY < _focusYMin) _focusY = _focusYMin;
    }
    // _focusRealAC and _focusRealACScale spring towards _focusAC and _focusACScale. Both divide
    // the velocity step, so a large value such as 8 (set by focusTo) glides slowly and 0.1 (set by
    // the wheel) follows quickly.
    const double a = _focusVAC + (_focusAC - _focusRealAC) / 0.05 * 0.026;
    _focusRealAC += a;
    _focusVAC = a * 0.1;
    const double b = _focusVACScale + (_focusACScale - _focusRealACScale) / 0.05 * 0.016;
    _focusRealACScale += b;
    _focusVACScale = b * 0.2;
    _focusVScale += (_focusZoom - scalePercent) / _focusRealACScale * 0.026;
    _focusVY += (_focusY - positionY) / (_focusRealAC * stageAspectRatio) * 0.026;
    // While _focusACStart is below 1, the velocities are scaled down and the factor ramps up by
    // _focusACSpeed each frame, which softens the start of a move.
    if (_focusACStart < 1) {
        _focusVY *= _focusACStart;
        _focusVScale *= _focusACStart;
        _focusACStart += _focusACSpeed;
    }
    // The view moves vertically only on a wide stage; the zoom moves on any stage.
    if (bIsWide) positionY += _focusVY;
    scalePercent += _focusVScale;
    _focusVY *= 0.3;
    _focusVScale *= 0.2;
}

// atX and atY are fractions of 850 and of _focusYMax, so atX 0.5 aims at 425. The zoom is capped
// at zoomFactor. A narrow stage keeps its current y and zoom.
void Scene::focusTo(double atX, double atY, double atZoom, bool animate, bool enableZoom, bool forceZoom) {
    // weekFocusTo records its own call and sets mQuietProbe, so the call is not recorded twice.
    if (!mQuietProbe) core::ShellProbe::note("focusTo", atX, atY, atZoom, animate, enableZoom, forceZoom);
    if (!bIsWide) {
        atY = 0;
        atZoom = _focusZoom;
    }
    const double z = std::min(zoomFactor, atZoom);
    if (animate) {
        // While the user pans with zoom off, a request that enables zoom only enables it and does
        // not move the camera.
        if (enableZoom && bWasMoving && !mZoomEnabled) {
            setZoomEnabled(true);
            return;
        }
        // A target equal to the move already in flight is ignored. The velocities are reset only
        // when the target differs from the last one stored, even a finished one.
        if (!(camAtValid && atX == camAtX && atY == camAtY && z == camAtZoom)) {
            if (!(atX == camAtX && atY == camAtY && z == camAtZoom)) {
                _focusVY = _focusVScale = 0;
                _focusAC = 8;
                _focusACScale = stageAspectRatio * 10;
            }
            camAtValid = true;
            _focusCamX = 850 * atX;
            _focusCamY = atY * _focusYMax;
            _focusCamZoom = z;
            camAtX = atX;
            camAtY = atY;
            camAtZoom = z;
            bStoppingCamera = false;
            if (auto* j = juggler()) if (twCamEnabler) j->remove(twCamEnabler);
            // _focusCam rises to 1 over a second, and then onCameraEnablerComplete hands control
            // back. Already at 1, it completes at once.
            if (_focusCam != 1) {
                camTween().reset(Ref<lang::Object>(this), 1.0, "linear");
                camTween().animate("_focusCam", 1);
                camTween().setOnComplete(lang::Function([this] { onCameraEnablerComplete(); }));
                if (auto* j = juggler()) j->add(&camTween());
            } else {
                onCameraEnablerComplete();
            }
        }
    } else {
        // Without animation, the focus and the shown position jump to the target, clamped to the
        // focus range.
        _focusX = clamp(850 * atX, _focusXMin, _focusXMax);
        _focusY = clamp(atY * _focusYMax, _focusYMin, _focusYMax);
        _focusZoom = scalePercent = z;
        positionX = _focusX;
        positionY = _focusY;
    }
    if (enableZoom) mZoomEnabled = true;
}

void Scene::weekFocusTo(double atX, double atY, double atZoom, double ac) {
    core::ShellProbe::note("weekFocusTo", atX, atY, atZoom, ac);
    // Ignored while the user pans. Otherwise the call always animates and enables zoom, and the
    // caller's acceleration replaces the one focusTo set.
    if (bWasMoving) return;
    host::trace("atZoom: " + lang::str(atZoom) + " maxScale: " + lang::str(maxScale) +
                " zoomFactor: " + lang::str(zoomFactor));
    mQuietProbe = true;
    focusTo(atX, atY, atZoom, true, true, false);
    mQuietProbe = false;
    setFocusAC(ac);
}

// Ends the scripted move. With zoom enabled, _focusCam fades out while _focusUser fades in over
// 0.5 s. If fingers are down, the target is first set to where the view is, so the hand-over does
// not jerk.
void Scene::onCameraEnablerComplete() {
    camAtValid = false;
    camAtZoom = -1;
    if (mZoomEnabled) {
        if (bWasMoving) setFocusAC(0.2);
        if (sNumTouches > 0) {
            _focusCamX = positionX;
            _focusCamY = positionY;
            _focusCamZoom = scalePercent;
        }
        bStoppingCamera = true;
        camTween().reset(Ref<lang::Object>(this), 0.5, "linear");
        camTween().animate("_focusCam", 0);
        camTween().animate("_focusUser", 1);
        camTween().setOnComplete(lang::Function([this] { onCameraStopComplete(); }));
    } else {
        camTween().reset(Ref<lang::Object>(this), 0.5, "easeInOut");
        camTween().animate("_focusCam", 0);
    }
    if (auto* j = juggler()) j->add(&camTween());
}

void Scene::stopCamera(double time) {
    // The target is pulled 90% of the way to the current zoom and 80% to the current y. For
    // example, scalePercent 0.1 and a target of 0.2 leave 0.11.
    _focusCamZoom = scalePercent + (_focusCamZoom - scalePercent) * 0.1;
    camAtValid = false;
    _focusCamY = positionY + (_focusCamY - positionY) * 0.2;
    if (auto* j = juggler()) if (twCamEnabler) j->remove(twCamEnabler);
    // A time of 0 or less stops at once. Otherwise a stop already fading is left to finish.
    if (time <= 0) {
        _focusUser = 1;
        _focusCam = 0;
        bStoppingCamera = false;
    } else if (!bStoppingCamera) {
        bStoppingCamera = true;
        camTween().reset(Ref<lang::Object>(this), time, "linear");
        camTween().animate("_focusCam", 0);
        camTween().animate("_focusUser", 1);
        camTween().setOnComplete(lang::Function([this] { onCameraStopComplete(); }));
        if (auto* j = juggler()) j->add(&camTween());
    }
}

void Scene::setZoomEnabled(bool value) {
    core::ShellProbe::note("zoomEnabled", value);
    // Setting the current value again does nothing, and nothing is recorded.
    if (value == mZoomEnabled) return;
    auto* j = juggler();
    if (j) {
        if (twCamEnabler) j->remove(twCamEnabler);
        if (twZoomEnabler) j->remove(twZoomEnabler);
    }
    _focusUser = value ? 1 : 0;
    // Enabling zoom drops any pan or pinch state, so the next touch starts a fresh gesture.
    if (value) {
        if (_focusCam != 0 && !camAtValid) _focusCam = 0;
        if (bWasMoving) setFocusAC(0.2);
        bZoomingGesture = bWasMoving = bWasFirstMove = false;
    }
    if (j) j->add(&camTween());
    mZoomEnabled = value;
}

// The camera target is frozen at the current focus and both weights are zeroed, so neither a
// scripted move nor the user's gestures shift the view.
void Scene::disableZoomImmediate() {
    core::ShellProbe::note("disableZoomImmediate");
    if (auto* j = juggler()) {
        if (twZoomEnabler) j->remove(twZoomEnabler);
        if (twCamEnabler) j->remove(twCamEnabler);
    }
    camAtValid = false;
    mZoomEnabled = false;
    camAtZoom = -1;
    _focusCamX = _focusX;
    _focusCamY = _focusY;
    _focusCamZoom = _focusZoom;
    _focusCam = 0;
    _focusUser = 0;
}

void Scene::updateFocusZoom(double value) {
    // For example, 0.2 + 0.1 with zoomFactor 0.25 gives 0.25; the result never goes below 0.
    _focusZoom = clamp(_focusZoom + value, 0, zoomFactor);
}

void Scene::changeZoom(double atZoom) {
    // Ignored while a scripted camera move is in flight.
    if (camAtValid) return;
    _focusCam = 0;
    _focusZoom = atZoom;
}

void Scene::changeFocusTo(double atX, double atY, double atZoom) {
    _focusZoom = atZoom;
    // _focusX is _focusXMaxOver times atX, while _focusY is stageCenterY times atY.
    _focusX = _focusXMaxOver * atX;
    _focusY = stageCenterY * atY;
}

void Scene::focusOnPoint(const host::geom::Point& point, bool slow, double) {
    // Needs zoom enabled, no pan under way and AnimSkretLayer set.
    if (!mZoomEnabled || bWasMoving || !AnimSkretLayer) return;
    _focusX = clamp(mFocusOnPointStrange * (AnimSkretLayer->pivotX() - point.x), _focusXMin, _focusXMax);
    if (enabledVFocus) _focusY = clamp(AnimSkretLayer->pivotY() - point.y, _focusYMin, _focusYMax);
    if (slow) {
        // A slow move eases with an acceleration of 2 at zoom 0, falling to 0.5 at full zoom, and
        // starts at a tenth of its speed.
        setFocusAC(std::min(_focusZoom, zoomFactor) / zoomFactor * -1.5 + 2);
        _focusACStart = 0.1;
    }
}

void Scene::onTouch(engine::events::TouchEvent* event) {
    // The sensors' listeners (the scene's onTouchSensor) ran before this one for the same event.
    // A drag whose finger has lifted ends now if they left it open; a drag started in this event
    // without a known finger is bound to its first began touch.
    if (draggingObject && mDragTouchId < 0) mDragTouchId = firstBeganTouch(event);
    if (draggingObject && mDragTouchId >= 0) {
        for (const Ref<engine::events::Touch>& touch : event->touches()) {
            if (touch->id() == mDragTouchId && touch->phase() == "ended") {
                onDragTouchEnded(touch.get());
                if (draggingObject) removeDraggingObject();
                break;
            }
        }
    }
    sTouchesBegan.clear();
    sTouchesMoved.clear();
    sTouchesEnded.clear();
    // Only touches on this scene, or bubbling through it, count towards the gesture.
    for (const Ref<engine::events::Touch>& touch : event->touches()) {
        if (!touch->isTouching(this) && touch->target() != this) {
            bool inChain = false;
            for (const auto& d : touch->bubbleChain()) inChain = inChain || d.get() == this;
            if (!inChain) continue;
        }
        const std::string& phase = touch->phase();
        if (phase == "began") sTouchesBegan.push_back(touch);
        else if (phase == "ended") sTouchesEnded.push_back(touch);
        else if (phase == "moved") sTouchesMoved.push_back(touch);
    }
    // sNumTouches counts fingers down: touches begun minus touches ended. For example, two begun
    // and one ended leaves one.
    sNumTouches += static_cast<std::int32_t>(sTouchesBegan.size()) - static_cast<std::int32_t>(sTouchesEnded.size());
    if (sNumTouches < 1) bWasFirstMove = bZoomingGesture = false;
    DisplayObject* space = parent();
    if (_focusUser > 0) {
        // When the last finger lifts after a pan, the targets are pulled halfway to the shown
        // view, which softens the stop.
        if (bWasMoving && sNumTouches <= 0) {
            bWasFirstMove = false;
            _focusY = positionY + (_focusY - positionY) * 0.5;
            _focusZoom = scalePercent + (_focusZoom - scalePercent) * 0.5;
            bWasMoving = false;
        } else if (!sTouchesMoved.empty()) {
            sTouchesMoved[0]->getLocation(space, sCurrentPosA);
            if (!bWasMoving && mZoomEnabled) {
                if (bWasFirstMove) {
                    const double dx = sCurrentPosA.x - sFirstMovePos.x, dy = sCurrentPosA.y - sFirstMovePos.y;
                    // A pan starts only once the finger is more than 15 units from where it first
                    // moved, so small jitter still counts as a tap.
                    if (std::sqrt(dx * dx + dy * dy) > 15) {
                        bWasMoving = true;
                        if (_focusCam > 0) stopCamera(0);
                        if (!camAtValid) setFocusAC(0.2);
                    }
                } else {
                    sFirstMovePos = sCurrentPosA;
                    bWasFirstMove = true;
                }
            }
            if (sTouchesMoved.size() == 1) bZoomingGesture = false;
            if (bWasMoving && !bZoomingGesture) {
                sTouchesMoved[0]->getMovement(space, sPoint);
                // A one-finger pan moves the y focus by 2.5 times the finger's movement, times
                // _focusUser.
                _focusY = clamp(_focusY + _focusUser * 2.5 * sPoint.y, _focusYMin, _focusYMax);
            }
            if (sTouchesMoved.size() >= 2) {
                sTouchesMoved[1]->getLocation(space, sCurrentPosB);
                sCurrentVector = host::geom::Point(sCurrentPosA.x - sCurrentPosB.x, sCurrentPosA.y - sCurrentPosB.y);
                const double length = std::sqrt(sCurrentVector.x * sCurrentVector.x + sCurrentVector.y * sCurrentVector.y);
                if (!bZoomingGesture) {
                    bZoomingGesture = true;
                    mZoomingStartLength = length;
                    mZoomingStartZoom = _focusZoom;
                } else {
                    // The zoom follows the finger spread at 0.008 per unit; a spread grown by 50
                    // adds 0.4. At either limit the start is re-based, so reversing the pinch
                    // responds at once.
                    _focusZoom = mZoomingStartZoom + _focusUser * 0.008 * (length - mZoomingStartLength);
                    if (_focusZoom < 0 || _focusZoom > zoomFactor) {
                        _focusZoom = _focusZoom < 0 ? 0 : zoomFactor;
                        mZoomingStartZoom = _focusZoom;
                        mZoomingStartLength = length;
                    }
                }
            }
        }
    }
    if (sNumTouches < 1) bWasMoving = false;
    // The lift id is only valid while the sensors' listeners handle an event. Clearing it here
    // keeps a later drag from binding to a finger from this one.
    sLiftTouchId = -1;
}

void Scene::onMouseWheelEvent(host::events::MouseEvent* e) {
    host::trace("onMouseWheelEvent mZoomEnabled: " + std::string(mZoomEnabled ? "true" : "false") +
                " camAtValid: " + std::string(camAtValid ? "true" : "false"));
    // The wheel zooms only when zoom is enabled and the stage is wide.
    if (!mZoomEnabled || !bIsWide) return;
    if (_focusCam > 0) stopCamera(0);
    const std::int32_t now = host::utils::getTimer();
    const auto t = static_cast<std::int32_t>(_focusUser * e->delta());
    const double before = _focusZoom;
    // Zooming in moves a thirtieth of the delta and zooming out a fifteenth. For example, delta 3
    // adds 0.1, and -3 takes away 0.2.
    _focusZoom += t > 0 ? t / 30.0 : t / 15.0;
    _focusZoom = clamp(_focusZoom, 0, zoomFactor);
    if (t <= 0) {
        mPrevWheelDelta = 0;
        setFocusAC(0.3);
    } else {
        // The first zoom-in step of a burst re-centres the focus and eases the start. A burst ends
        // when the wheel rests more than 500 by getTimer.
        if ((mPrevWheelDelta == 0 || now - mPrevWheelTime > 500) && _focusZoom != before) {
            if (AnimSkretLayer) {
                _focusZoomX = clamp(_focusX, _focusXMin, _focusXMax);
                if (enabledVFocus) _focusZoomY = clamp(_focusY, _focusYMin, _focusYMax);
                if (auto* j = juggler()) if (twCamEnabler) j->remove(twCamEnabler);
                _focusUser = 1;
                _focusCam = 0;
                _focusX = _focusZoomX;
                _focusY = _focusZoomY;
                _focusACSpeed = 0.01;
            }
            if (scaleX() == 1 && scalePercent <= 0.001) {
                positionX = _focusX;
                _focusVY = _focusVScale = 0;
            }
            _focusACStart = 0.1;
        }
        // A low acceleration makes the zoom-in follow the wheel closely.
        _focusAC = 0.1;
        _focusACScale = stageAspectRatio * 0.2;
        mPrevWheelDelta = t;
    }
    mPrevWheelTime = now;
}

}  // namespace scenes
