/*
 * Binds a native stage and a Stage3D surface to the engine's own stage, juggler, touch processor
 * and render support. Construction registers native listeners. It then either shares an existing
 * context, initializing one tick later, or requests a context and tries profile names in turn
 * until one is accepted. initialize sets up the back buffer and creates the root once. Each
 * enter-frame event advances touch, stage and juggler and then renders, unless the context is
 * shared (its owner drives frames) or the engine is stopped. Static lookups go through
 * EngineContext's current engine, which makeCurrent sets before frames, key dispatch and resizes.
 * dispose and the destructor undo the registrations.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/animation/Juggler.h"
#include "engine/core/StatsDisplay.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "engine/utils/SystemUtil.h"
#include "engine/utils/memory/Memory.h"
#include "host/Runtime.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/events/ErrorEvent.h"
#include "host/events/Event.h"
#include "host/events/KeyboardEvent.h"
#include "host/events/MouseEvent.h"
#include "host/events/TouchEvent.h"
#include "host/system/Capabilities.h"
#include "host/text/TextField.h"
#include "host/text/TextFormat.h"
#include "host/trace.h"
#include "host/ui/Mouse.h"
#include "host/ui/Multitouch.h"
#include "host/utils/timers.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::core {

using host::geom::Rectangle;
using lang::Function;
using lang::Ref;

// Scratch rectangle shared by every instance. updateViewPort fills it with the native stage's
// bounds before clipping.
Rectangle Engine::sRectangle;

namespace {

namespace NativeEvent = host::events;

// Native event type names. Registration and unregisterAll use the same strings, so each listener
// is removed under the type it was added with.
constexpr const char* kEnterFrame = "enterFrame";
constexpr const char* kKeyDown = "keyDown";
constexpr const char* kKeyUp = "keyUp";
constexpr const char* kResize = "resize";
constexpr const char* kMouseLeave = "mouseLeave";
constexpr const char* kContextCreate = "context3DCreate";
constexpr const char* kError = "error";

// Native listeners run before the application's (0) but after a context request's (100).
constexpr std::int32_t kPermanentPriority = 10;
// A request's listeners hear an event first. For a failed attempt onRequestError stops the event,
// so onStage3DError never sees it.
constexpr std::int32_t kRequestPriority = 100;

// The order tried for "auto". requestNextProfile takes names from the front, so "standardExtended"
// is tried first.
const std::vector<std::string>& autoProfiles() {
    static const std::vector<std::string> profiles = {"standardExtended",   "standard", "standardConstrained",
                                                      "baselineExtended",   "baseline", "baselineConstrained"};
    return profiles;
}

// getTimer gives milliseconds. Every frame time in this class is in seconds.
double clockSeconds() { return host::utils::getTimer() / 1000.0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

Engine::Engine(RootClass rootClass, host::display::Stage* stage, const Rectangle* viewPort,
               host::display::Stage3D* stage3D, std::string renderMode, lang::Value profile) {
    // Checked before anything is registered, so these errors leave no trace behind.
    if (!stage) throw lang::ArgumentError("Stage must not be null");
    if (!rootClass) throw lang::ArgumentError("Root class must not be null");

    // Without a viewport, the engine covers the whole native stage from its top-left corner.
    mViewPort = viewPort ? *viewPort : Rectangle(0, 0, stage->stageWidth(), stage->stageHeight());
    if (!stage3D) stage3D = stage->stage3Ds().at(0).get();

    mHeapMemory = std::make_unique<utils::memory::Memory>(0);
    utils::SystemUtil::initialize();

    // Listed before anything can throw. The catch block below takes the entry out again.
    sAll.push_back(this);

    mRootClass = std::move(rootClass);
    setStage3D(stage3D);
    // The engine stage is sized from the viewport in points, so at first one point is one viewport
    // pixel.
    mStage = lang::make<display::Stage>(lang::toInt32(mViewPort.width), lang::toInt32(mViewPort.height),
                                        stage->color());
    mNativeOverlay = lang::make<host::display::Sprite>();
    mNativeStage = stage;
    mNativeStageContentScaleFactor = 1.0;
    mJuggler = lang::make<animation::Juggler>();
    // From here on, the static engine stage and juggler are this engine's.
    setCurrentInstance();
    mTouchProcessor = lang::make<events::TouchProcessor>(mStage.get());
    // Start of the frame clock, so the first nextFrame measures from construction.
    mLastFrameTimestamp = clockSeconds();
    mSupport = std::make_unique<RenderSupport>();

    createContextData();

    // The native stage neither scales nor centres content. onTouch and updateNativeOverlay map
    // native pixels to stage points themselves.
    stage->setScaleMode("noScale");
    stage->setAlign("TL");

    // Kept so that unregisterAll removes exactly the types that were added.
    mTouchEventTypes = touchEventTypes();
    for (const std::string& type : mTouchEventTypes) {
        stage->addEventListener(type, Function::bind(this, &Engine::onTouch), false, 0, true);
    }
    stage->addEventListener(kEnterFrame, Function::bind(this, &Engine::onEnterFrame), false, 0, true);
    stage->addEventListener(kKeyDown, Function::bind(this, &Engine::onKey), false, 0, true);
    stage->addEventListener(kKeyUp, Function::bind(this, &Engine::onKey), false, 0, true);
    stage->addEventListener(kResize, Function::bind(this, &Engine::onResize), false, 0, true);
    stage->addEventListener(kMouseLeave, Function::bind(this, &Engine::onMouseLeave), false, 0, true);
    // Permanent surface listeners at priority 10. A request's listeners at 100 run before them.
    stage3D->addEventListener(kContextCreate, Function::bind(this, &Engine::onContextCreated), false,
                              kPermanentPriority, true);
    stage3D->addEventListener(kError, Function::bind(this, &Engine::onStage3DError), false, kPermanentPriority,
                              true);

    try {
        const Ref<host::display3D::Context3D>& existing = stage3D->context3D();
        // A context whose driver reports "Disposed" counts as absent, and a new one is requested.
        if (existing && existing->driverInfo() != "Disposed") {
            // Someone else's context: use it with the profile it was made for.
            if ((profile.isString() && profile.stringRef() == "auto") || profile.isArray()) {
                throw lang::ArgumentError("When sharing the context3D, the actual profile has to be supplied");
            }
            // The context's own profile when it reports one, otherwise the caller's string.
            mProfile = existing->profile().empty() ? profile.toString() : existing->profile();
            mShareContext = true;
            // Initialization waits one tick. The timer id is kept so that unregisterAll can cancel
            // it.
            runLater(mInitializeTimer, [this] { initialize(); });
        } else {
            mShareContext = false;
            requestContext3D(stage3D, renderMode, profile);
        }
    } catch (...) {
        // A failed construction leaves nothing behind that could call into it.
        unregisterAll();
        sAll.erase(std::remove(sAll.begin(), sAll.end(), this), sAll.end());
        if (EngineContext::current() == this) {
            EngineContext::setCurrent(nullptr);
            display::Stage::setEngineStage(nullptr);
            animation::Juggler::setEngineJuggler(nullptr);
        }
        if (mTouchProcessor) mTouchProcessor->dispose();
        // The original error goes on to the caller once the partial registration is undone.
        throw;
    }
}

Engine::~Engine() {
    unregisterAll();
    // After dispose the touch processor is already disposed and is not disposed again.
    if (mTouchProcessor && !mDisposed) mTouchProcessor->dispose();
    sAll.erase(std::remove(sAll.begin(), sAll.end(), this), sAll.end());
    if (EngineContext::current() == this) {
        EngineContext::setCurrent(nullptr);
        // Each static pointer is cleared only while it still points at this engine's object.
        if (display::Stage::engineStage() == mStage.get()) display::Stage::setEngineStage(nullptr);
        if (animation::Juggler::engineJuggler() == mJuggler.get()) animation::Juggler::setEngineJuggler(nullptr);
    }
}

std::vector<std::string> Engine::touchEventTypes() {
    std::vector<std::string> types;
    // Touch events in touch-point mode; mouse events when not in that mode or when a cursor
    // exists. Example: touch mode with a mouse gives three touch and four mouse types, seven in
    // all.
    const bool touchPoint = host::ui::Multitouch::inputMode() == host::ui::Multitouch::TOUCH_POINT;
    if (touchPoint) {
        types = {NativeEvent::TouchEvent::TOUCH_BEGIN, NativeEvent::TouchEvent::TOUCH_MOVE,
                 NativeEvent::TouchEvent::TOUCH_END};
    }
    if (!touchPoint || host::ui::Mouse::supportsCursor()) {
        for (const char* type : {NativeEvent::MouseEvent::MOUSE_DOWN, NativeEvent::MouseEvent::MOUSE_MOVE,
                                 NativeEvent::MouseEvent::MOUSE_UP, NativeEvent::MouseEvent::MOUSE_OVER}) {
            types.emplace_back(type);
        }
    }
    return types;
}

void Engine::unregisterAll() {
    if (mNativeStage) {
        host::display::Stage& stage = *mNativeStage;
        for (const std::string& type : mTouchEventTypes) {
            stage.removeEventListener(type, Function::bind(this, &Engine::onTouch));
        }
        mTouchEventTypes.clear();
        stage.removeEventListener(kEnterFrame, Function::bind(this, &Engine::onEnterFrame));
        stage.removeEventListener(kKeyDown, Function::bind(this, &Engine::onKey));
        stage.removeEventListener(kKeyUp, Function::bind(this, &Engine::onKey));
        stage.removeEventListener(kResize, Function::bind(this, &Engine::onResize));
        stage.removeEventListener(kMouseLeave, Function::bind(this, &Engine::onMouseLeave));
        if (mNativeOverlay && mNativeOverlay->parent()) {
            mNativeOverlay->parent()->removeChild(Ref<host::display::DisplayObject>(mNativeOverlay.get()));
        }
    }
    if (host::display::Stage3D* surface = stage3D()) {
        surface->removeEventListener(kContextCreate, Function::bind(this, &Engine::onContextCreated));
        surface->removeEventListener(kError, Function::bind(this, &Engine::onStage3DError));
        // A context request still in progress loses its listeners too.
        if (mRequest) onRequestFinished();
    }
    // Pending resize handlers were added to the engine itself, not to the surface.
    for (const PendingResize& pending : mPendingResizes) removeEventListener(kContextCreate, pending.handler);
    mPendingResizes.clear();
    // Cancels a pending profile retry and a pending shared-context initialize. Both ids then read
    // 0.
    host::utils::clearTimeout(mRetryTimer);
    host::utils::clearTimeout(mInitializeTimer);
    mRetryTimer = 0;
    mInitializeTimer = 0;
}

void Engine::runLater(std::uint32_t& timer, std::function<void()> callback) {
    host::Runtime* runtime = host::Runtime::current();
    if (!runtime) throw lang::IllegalOperationError("No runtime is running.");
    // The callback resets the caller's id to 0 before it runs. A callback that schedules again
    // into the same id, as a profile retry does, therefore keeps its new id. The referenced member
    // must outlive the tick.
    timer = runtime->schedule(
        [&timer, callback = std::move(callback)] {
            timer = 0;
            callback();
        },
        1);
}

// ---------------------------------------------------------------------------------------------
// Control

void Engine::start() {
    // The clock restarts so that the first frame after start does not count the stopped time.
    mStarted = mRendering = true;
    mLastFrameTimestamp = clockSeconds();
}

void Engine::stop(bool suspendRendering) {
    mStarted = false;
    // stop(false) keeps redrawing the still scene: onEnterFrame renders without advancing while
    // rendering stays on.
    mRendering = !suspendRendering;
}

void Engine::setCurrentInstance() {
    EngineContext::setCurrent(this);
    display::Stage::setEngineStage(mStage.get());
    animation::Juggler::setEngineJuggler(mJuggler.get());
}

void Engine::makeCurrent() { setCurrentInstance(); }

Engine* Engine::current() noexcept {
    EngineContext* context = EngineContext::current();
    // Null when no engine is current.
    return context ? context->engine() : nullptr;
}

animation::Juggler* Engine::currentJuggler() noexcept {
    Engine* engine = current();
    return engine ? engine->juggler() : nullptr;
}

utils::memory::Memory* Engine::currentMemory() noexcept {
    Engine* engine = current();
    return engine ? engine->memory() : nullptr;
}

bool Engine::multitouchEnabled() { return host::ui::Multitouch::inputMode() == host::ui::Multitouch::TOUCH_POINT; }

void Engine::setMultitouchEnabled(bool value) {
    // Input mode can change only while no engine is current.
    if (current()) {
        throw lang::IllegalOperationError("'multitouchEnabled' must be set before Engine instance is created");
    }
    host::ui::Multitouch::setInputMode(value ? host::ui::Multitouch::TOUCH_POINT : host::ui::Multitouch::NONE);
}

void Engine::setHandleLostContext(bool value) {
    if (current()) {
        throw lang::IllegalOperationError("'handleLostContext' must be set before Engine instance is created");
    }
    EngineContext::setHandleLostContext(value);
}

void Engine::dispose() {
    // Stops advancing and rendering first, so no frame runs while the parts below are torn down.
    stop(true);
    unregisterAll();
    if (mStage) mStage->dispose();
    if (mSupport) mSupport->dispose();
    if (mTouchProcessor) mTouchProcessor->dispose();
    mDisposed = true;
    if (EngineContext::current() == this) {
        EngineContext::setCurrent(nullptr);
        if (display::Stage::engineStage() == mStage.get()) display::Stage::setEngineStage(nullptr);
        if (animation::Juggler::engineJuggler() == mJuggler.get()) animation::Juggler::setEngineJuggler(nullptr);
    }
    // An own context goes with the instance; a shared one stays with its owner.
    if (mContext && !mShareContext) mContext->dispose(false);
    // Removed last, after every other part is disposed.
    sAll.erase(std::remove(sAll.begin(), sAll.end(), this), sAll.end());
}

void Engine::showFatalError(const std::string& message) {
    const Ref<host::text::TextField> textField = lang::make<host::text::TextField>();
    const Ref<host::text::TextFormat> format =
        lang::make<host::text::TextFormat>(std::string("Verdana"), 12.0, 0xFFFFFFu);
    format->setAlign(std::string(host::text::TextFormat::CENTER));
    textField->setDefaultTextFormat(format);
    textField->setWordWrap(true);
    textField->setWidth(mStage->stageWidth() * 0.75);
    textField->setAutoSize(host::text::TextFormat::CENTER);
    // The box's font has no tab.
    std::string text;
    text.reserve(message.size());
    for (const char c : message) {
        if (c == '\t') {
            // Each tab becomes four spaces.
            text += "    ";
        } else {
            text += c;
        }
    }
    textField->setText(std::move(text));
    // Centred horizontally. Vertically it sits at 1/4.5 of the free height. Example: a stage 450
    // high and a box 90 high give y = 360 / 4.5 = 80.
    textField->setX((mStage->stageWidth() - textField->width()) * 0.5);
    textField->setY((mStage->stageHeight() - textField->height()) / 4.5);
    textField->setBackground(true);
    textField->setBackgroundColor(0xAA0000);

    // The overlay is added to the native stage, then placed and scaled like the viewport, so the
    // box appears in stage coordinates.
    mNativeStage->addChild(Ref<host::display::DisplayObject>(mNativeOverlay.get()));
    updateNativeOverlay();
    mNativeOverlay->addChild(Ref<host::display::DisplayObject>(textField.get()));
    mFatalErrorShown = true;
    // Frames stop advancing once a fatal error is shown.
    stop();
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Engine::onEnterFrame(host::events::Event*) {
    // With a shared context the owner of that context calls advanceTime and render itself.
    if (mShareContext) return;
    if (mStarted) {
        nextFrame();
    } else if (mRendering) {
        render();
    }
}

void Engine::nextFrame() {
    const double now = clockSeconds();
    double passedTime = now - mLastFrameTimestamp;
    // Taken before the step, so time spent in this frame counts toward the next one.
    mLastFrameTimestamp = now;
    // A frame after a long pause advances at most one second.
    if (passedTime > 1.0) passedTime = 1.0;

    try {
        // An error thrown while advancing is shown in the box and does not leave this method. The
        // frame below is still rendered.
        advanceTime(passedTime);
    } catch (const lang::Error& error) {
        // The log keeps every frame; the box shows those with names (a bare address tells a
        // player nothing).
        host::trace(error.message() + " " + error.getStackTrace());
        showFatalError(error.message() + " " + error.getNamedStackTrace());
    } catch (const std::exception& error) {
        showFatalError(error.what());
    }
    // Runs after an error too, so the stage still shows its last state behind the box.
    render();
}

void Engine::advanceTime(double passedTime) {
    // Until a context is set up, or after it is lost, nothing advances.
    if (!contextValid()) return;
    makeCurrent();
    // Queued touches are processed before the stage and the juggler see the same time step.
    mTouchProcessor->advanceTime(passedTime);
    mStage->advanceTime(passedTime);
    mJuggler->advanceTime(passedTime);
}

void Engine::render() {
    if (!contextValid()) return;
    makeCurrent();
    updateViewPort();
    mSupport->nextFrame();

    // Viewport pixels per stage point. Example: viewport 960 wide on a stage of 480 points gives
    // 2.
    const double scaleX = mViewPort.width / mStage->stageWidth();
    const double scaleY = mViewPort.height / mStage->stageHeight();
    host::display3D::Context3D& context = *mContext;
    // Flat 2D drawing: no depth test and no face culling.
    context.setDepthTest(false, "always");
    context.setCulling("none");

    // Draws to the back buffer. Example for the projection below: viewport x -100 with scaleX 2
    // starts the visible area at stage x 50.
    mSupport->setRenderTarget(nullptr);
    // Only the visible (clipped) part of a viewport that reaches beyond the native stage.
    mSupport->setOrthographicProjection(mViewPort.x < 0 ? -mViewPort.x / scaleX : 0.0,
                                        mViewPort.y < 0 ? -mViewPort.y / scaleY : 0.0,
                                        mClippedViewPort.width / scaleX, mClippedViewPort.height / scaleY);
    // Clears to the stage colour, fully opaque.
    RenderSupport::clear(mStage->color(), 1.0);

    mStage->render(*mSupport, 1.0);
    mSupport->finishQuadBatch();
    // The figure the statistics display shows is this frame's draw count.
    if (mStatsDisplay) mStatsDisplay->setDrawCount(mSupport->drawCount());

    // Present, then clear the back buffer for the next frame.
    context.present();
    context.clear();
}

// ---------------------------------------------------------------------------------------------
// Statistics display

void Engine::showStatsAt(const std::string& hAlign, const std::string& vAlign, double scale) {
    // Without a context the call waits for ROOT_CREATED. A newer call replaces an older waiting
    // one, so only the latest alignment and scale apply.
    if (!mContext) {
        if (mShowStatsOnRoot) removeEventListener(events::Event::ROOT_CREATED, mShowStatsOnRoot);
        mShowStatsOnRoot = lang::Function([this, hAlign, vAlign, scale] {
            // The listener removes itself before calling again. ROOT_CREATED comes after
            // initializeGraphicsAPI has set the context, so the repeated call takes the normal
            // path.
            removeEventListener(events::Event::ROOT_CREATED, mShowStatsOnRoot);
            mShowStatsOnRoot = lang::Function();
            showStatsAt(hAlign, vAlign, scale);
        });
        addEventListener(events::Event::ROOT_CREATED, mShowStatsOnRoot);
        return;
    }
    if (!mStatsDisplay) {
        mStatsDisplay = lang::make<StatsDisplay>();
        mStatsDisplay->setTouchable(false);
        // Inserted at the end of the child list, so it draws above every other child.
        mStage->addChildAt(mStatsDisplay, mStage->numChildren());
        // Tell the display it is on the stage, so that it counts frames and shows them.
        mStatsDisplay->dispatchEventWith(events::Event::ADDED_TO_STAGE);
    }
    mStatsDisplay->setScaleY(scale);
    mStatsDisplay->setScaleX(scale);

    const double stageWidth = mStage->stageWidth();
    const double stageHeight = mStage->stageHeight();
    const double width = mStatsDisplay->width();
    const double height = mStatsDisplay->height();
    // Any value other than the named sides centres, rounded to an integer. Example: stage 480 and
    // display 100 wide give x 190.
    if (hAlign == "left") {
        mStatsDisplay->setX(0);
    } else if (hAlign == "right") {
        mStatsDisplay->setX(stageWidth - width);
    } else {
        mStatsDisplay->setX(lang::toInt32((stageWidth - width) * 0.5));
    }
    if (vAlign == "top") {
        mStatsDisplay->setY(0);
    } else if (vAlign == "bottom") {
        mStatsDisplay->setY(stageHeight - height);
    } else {
        mStatsDisplay->setY(lang::toInt32((stageHeight - height) * 0.5));
    }
}

// Counted as shown while the display has a parent, not merely while it exists.
bool Engine::showStats() const { return mStatsDisplay && mStatsDisplay->parent(); }

void Engine::setShowStats(bool value) {
    if (value == showStats()) return;
    if (!value) {
        // Told while still on the stage: the event means nothing to a node off the stage.
        mStatsDisplay->dispatchEventWith(events::Event::REMOVED_FROM_STAGE);
        mStatsDisplay->removeFromParent(false);
    } else if (mStatsDisplay) {
        mStage->addChild(mStatsDisplay);
        mStatsDisplay->dispatchEventWith(events::Event::ADDED_TO_STAGE);
    } else {
        // First time: created at the top-left corner at scale 1.
        showStatsAt("left", "top", 1.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Viewport

double Engine::contentScaleFactor() const {
    // Example: viewport 960 wide, stage 480 points and native factor 2 give 4.
    return mViewPort.width * mNativeStageContentScaleFactor / mStage->stageWidth();
}

std::int32_t Engine::backBufferWidth() const { return lang::toInt32(mClippedViewPort.width); }

std::int32_t Engine::backBufferHeight() const { return lang::toInt32(mClippedViewPort.height); }

std::int32_t Engine::backBufferPixelsPerPoint() const { return lang::toInt32(mNativeStageContentScaleFactor); }

void Engine::setAntiAliasing(std::int32_t value) {
    if (value == mAntiAliasing) return;
    mAntiAliasing = value;
    // Without a valid context only the value is stored. initialize applies it through its forced
    // updateViewPort.
    if (contextValid()) updateViewPort(true);
}

void Engine::setSupportHighResolutions(bool value) {
    if (value == mSupportHighResolutions) return;
    mSupportHighResolutions = value;
    if (contextValid()) updateViewPort(true);
}

void Engine::setEnableErrorChecking(bool value) {
    mEnableErrorChecking = value;
    if (mContext) mContext->setEnableErrorChecking(value);
}

void Engine::setSimulateMultitouch(bool value) {
    mSimulateMultitouch = value;
    // Before a context exists the flag is only stored. initialize passes it to the touch
    // processor.
    if (mContext) mTouchProcessor->setSimulateMultitouch(value);
}

void Engine::setTouchProcessor(const Ref<events::TouchProcessor>& value) {
    if (value == mTouchProcessor) return;
    // The old processor is disposed. Passing the current one changes nothing.
    if (mTouchProcessor) mTouchProcessor->dispose();
    mTouchProcessor = value;
}

void Engine::updateViewPort(bool forceUpdate) {
    // Nothing to do unless position or size changed or the caller forces it.
    if (!forceUpdate && mPreviousViewPort.width == mViewPort.width && mPreviousViewPort.height == mViewPort.height &&
        mPreviousViewPort.x == mViewPort.x && mPreviousViewPort.y == mViewPort.y) {
        return;
    }
    mPreviousViewPort.setTo(mViewPort.x, mViewPort.y, mViewPort.width, mViewPort.height);

    sRectangle.setTo(0, 0, mNativeStage->stageWidth(), mNativeStage->stageHeight());
    // Example: viewport (-100, 0, 960, 640) on an 800 by 600 native stage clips to (0, 0, 800,
    // 600).
    mClippedViewPort = mViewPort.intersection(sRectangle);

    if (mProfile == "baselineConstrained") configureBackBuffer(32, 32, mAntiAliasing, false);

    host::display::Stage3D& surface = *stage3D();
    // The surface sits at the clipped corner in native pixels, and the back buffer covers only the
    // clipped size.
    surface.setX(mClippedViewPort.x);
    surface.setY(mClippedViewPort.y);
    configureBackBuffer(lang::toInt32(mClippedViewPort.width), lang::toInt32(mClippedViewPort.height),
                        mAntiAliasing, false, mSupportHighResolutions);

    // Read after the back buffer is configured. Without high resolutions it stays 1.
    mNativeStageContentScaleFactor = mSupportHighResolutions ? mNativeStage->contentsScaleFactor() : 1.0;
}

void Engine::configureBackBuffer(std::int32_t width, std::int32_t height, std::int32_t antiAlias,
                                 bool enableDepthAndStencil, bool wantsBestResolution) {
    if (!mContext) lang::throwNullReference();
    mContext->configureBackBuffer(width, height, antiAlias, enableDepthAndStencil, wantsBestResolution);
}

void Engine::updateNativeOverlay() {
    mNativeOverlay->setX(mViewPort.x);
    mNativeOverlay->setY(mViewPort.y);
    // Scaled so that the overlay's children are placed in stage points, like the engine's own
    // stage.
    mNativeOverlay->setScaleX(mViewPort.width / mStage->stageWidth());
    mNativeOverlay->setScaleY(mViewPort.height / mStage->stageHeight());
}

// ---------------------------------------------------------------------------------------------
// Input

void Engine::onKey(host::events::Event* event) {
    // Input is ignored while stopped, and the native default action is left alone.
    if (!mStarted) return;
    auto* native = dynamic_cast<host::events::KeyboardEvent*>(event);
    if (!native) return;
    const Ref<events::KeyboardEvent> keyEvent =
        lang::make<events::KeyboardEvent>(native->type(), native->charCode(), native->keyCode(),
                                          native->keyLocation(), native->ctrlKey(), native->altKey(),
                                          native->shiftKey());
    // Made current before dispatch, so handlers see this engine's stage and juggler as the static
    // ones.
    makeCurrent();
    mStage->dispatchEvent(keyEvent.get());
    // A handler that prevents the default on the engine event also prevents it on the native
    // event.
    if (keyEvent->isDefaultPrevented()) native->preventDefault();
}

void Engine::onResize(host::events::Event*) {
    const std::int32_t width = mNativeStage->stageWidth();
    const std::int32_t height = mNativeStage->stageHeight();
    // Identifies this resize's pending entry, so delivery removes only its own handler.
    const std::uint32_t id = ++mNextResizeId;
    auto dispatchResizeEvent = [this, id, width, height] {
        makeCurrent();
        // Delivery removes the matching pending entry and its listener first, so each pending
        // resize is dispatched once.
        for (auto it = mPendingResizes.begin(); it != mPendingResizes.end(); ++it) {
            if (it->id == id) {
                const Function handler = it->handler;
                removeEventListener(kContextCreate, handler);
                mPendingResizes.erase(it);
                break;
            }
        }
        const Ref<events::ResizeEvent> resize = lang::make<events::ResizeEvent>(events::Event::RESIZE, width, height);
        mStage->dispatchEvent(resize.get());
    };
    if (contextValid()) {
        dispatchResizeEvent();
    } else {
        // The size read now, delivered once the next context is set up.
        const Function handler(dispatchResizeEvent);
        // The size read now is delivered when the engine next dispatches the context-create event.
        // Two resizes while the context is invalid deliver two resize events then.
        mPendingResizes.push_back({id, handler});
        addEventListener(kContextCreate, handler);
    }
}

void Engine::onMouseLeave(host::events::Event*) { mTouchProcessor->enqueueMouseLeftStage(); }

void Engine::onTouch(host::events::Event* event) {
    if (!mStarted || !event) return;

    double globalX;
    double globalY;
    // Mouse input uses touch id 0 with pressure and size 1.
    std::int32_t touchID = 0;
    double pressure = 1.0;
    double width = 1.0;
    double height = 1.0;
    const std::string& type = event->type();

    if (auto* mouse = dynamic_cast<host::events::MouseEvent*>(event)) {
        globalX = mouse->stageX();
        globalY = mouse->stageY();
        if (type == NativeEvent::MouseEvent::MOUSE_DOWN) {
            // Tracks the left button: a move while it is down is MOVED, otherwise HOVER.
            mLeftMouseDown = true;
        } else if (type == NativeEvent::MouseEvent::MOUSE_UP) {
            mLeftMouseDown = false;
        }
    } else if (auto* touch = dynamic_cast<host::events::TouchEvent*>(event)) {
        // With a cursor, the primary contact also arrives as mouse events.
        if (host::ui::Mouse::supportsCursor() && touch->isPrimaryTouchPoint()) return;
        globalX = touch->stageX();
        globalY = touch->stageY();
        touchID = touch->touchPointID();
        pressure = touch->pressure();
        width = touch->sizeX();
        height = touch->sizeY();
    } else {
        return;
    }

    const char* phase = nullptr;
    if (type == NativeEvent::TouchEvent::TOUCH_BEGIN || type == NativeEvent::MouseEvent::MOUSE_DOWN) {
        phase = events::TouchPhase::BEGAN;
    } else if (type == NativeEvent::TouchEvent::TOUCH_MOVE) {
        phase = events::TouchPhase::MOVED;
    } else if (type == NativeEvent::MouseEvent::MOUSE_MOVE) {
        phase = mLeftMouseDown ? events::TouchPhase::MOVED : events::TouchPhase::HOVER;
    } else if (type == NativeEvent::TouchEvent::TOUCH_END || type == NativeEvent::MouseEvent::MOUSE_UP) {
        phase = events::TouchPhase::ENDED;
    } else if (type == NativeEvent::MouseEvent::MOUSE_OVER) {
        phase = events::TouchPhase::HOVER;
    } else {
        return;
    }

    // Native pixels into stage points.
    globalX = mStage->stageWidth() * (globalX - mViewPort.x) / mViewPort.width;
    // Example: stage width 480, viewport x 40 and width 960, native x 520 gives 240 points. y is
    // mapped the same way.
    globalY = mStage->stageHeight() * (globalY - mViewPort.y) / mViewPort.height;

    mTouchProcessor->enqueue(touchID, phase, globalX, globalY, pressure, width, height);

    // Objects under the pointer update their hover state in the same frame.
    if (type == NativeEvent::MouseEvent::MOUSE_UP) {
        mTouchProcessor->enqueue(touchID, events::TouchPhase::HOVER, globalX, globalY, 1.0, 1.0, 1.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Context

void Engine::requestContext3D(host::display::Stage3D* surface, const std::string& renderMode,
                              const lang::Value& profile) {
    auto request = std::make_unique<ContextRequest>();
    request->renderMode = renderMode;
    if (profile.isString() && profile.stringRef() == "auto") {
        // "auto" gets a fresh array of the six names in fallback order.
        request->profiles = lang::make<lang::Array>();
        for (const std::string& name : autoProfiles()) request->profiles->push(lang::Value(name));
    } else if (profile.isString()) {
        // A single name gives a one-element array, so there is no fallback after it.
        request->profiles = lang::make<lang::Array>(std::initializer_list<lang::Value>{profile});
    } else if (profile.isArray()) {
        // The caller's very array: the fallback empties it from the front.
        request->profiles = profile.array();
    } else {
        // Any other kind of profile is rejected before a request or listener exists.
        throw lang::ArgumentError("Profile must be of type 'String' or 'Array'");
    }
    request->onCreated = Function::bind(this, &Engine::onRequestCreated);
    request->onError = Function::bind(this, &Engine::onRequestError);
    // Marks the request's listeners as present. onRequestFinished removes them once and clears the
    // mark.
    request->listening = true;
    mRequest = std::move(request);

    // Priority 100 and not weak, so these run before the permanent listeners.
    surface->addEventListener(kContextCreate, mRequest->onCreated, false, kRequestPriority, false);
    surface->addEventListener(kError, mRequest->onError, false, kRequestPriority, false);
    requestNextProfile();
}

void Engine::requestNextProfile() {
    ContextRequest& request = *mRequest;
    std::vector<lang::Value>& profiles = request.profiles->values();
    request.currentProfile.clear();
    if (!profiles.empty()) {
        // The front name is taken and removed, so the array holds only untried names. A null entry
        // requests an empty profile name.
        request.currentProfile = profiles.front().isNull() ? std::string() : profiles.front().toString();
        profiles.erase(profiles.begin());
    }
    try {
        stage3D()->requestContext3D(request.renderMode, request.currentProfile);
    } catch (...) {
        // Refused at once: try the next name a moment later, or give up.
        if (request.profiles->size() == 0) throw;
        runLater(mRetryTimer, [this] { requestNextProfile(); });
    }
}

void Engine::onRequestCreated(host::events::Event* event) {
    ContextRequest& request = *mRequest;
    const Ref<host::display3D::Context3D>& context = stage3D()->context3D();
    // A software driver is recognised by "Software" in its driver info.
    const bool software = context && context->driverInfo().find("Software") != std::string::npos;
    // In "auto" render mode a software context counts as a failure while names remain, and the
    // next one is tried. The last name is accepted even in software.
    if (request.renderMode == "auto" && request.profiles->size() != 0 && software) {
        onRequestError(event);
    } else {
        // The accepted name becomes the engine's profile. The request listeners are then removed.
        mProfile = request.currentProfile;
        onRequestFinished();
    }
}

void Engine::onRequestError(host::events::Event* event) {
    if (mRequest->profiles->size() != 0) {
        // The permanent listeners never hear of this attempt.
        if (event) event->stopImmediatePropagation();
        runLater(mRetryTimer, [this] { requestNextProfile(); });
    } else {
        // No names left: the request ends without stopping the event, so the permanent listener
        // reports the error.
        onRequestFinished();
    }
}

void Engine::onRequestFinished() {
    // A second call, from unregisterAll after the request ended, does nothing.
    if (!mRequest || !mRequest->listening) return;
    mRequest->listening = false;
    if (host::display::Stage3D* surface = stage3D()) {
        surface->removeEventListener(kContextCreate, mRequest->onCreated);
        surface->removeEventListener(kError, mRequest->onError);
    }
}

void Engine::onContextCreated(host::events::Event* event) {
    // A context-create while a context is already held means the old one was lost. Without
    // handleLostContext that is fatal, and the event goes no further.
    if (!handleLostContext() && mContext) {
        stop();
        if (event) event->stopImmediatePropagation();
        showFatalError("Fatal error: The application lost the device context!");
        host::trace("[Engine] The device context was lost. Enable 'Engine.handleLostContext' to avoid this error.");
    } else {
        initialize();
    }
}

void Engine::onStage3DError(host::events::Event* event) {
    auto* error = dynamic_cast<host::events::ErrorEvent*>(event);
    if (error && error->errorID() == 3702) {
        // The setting named in the message depends on the player type.
        const std::string mode = host::system::Capabilities::playerType() == "Desktop" ? "renderMode" : "wmode";
        showFatalError("Context3D not available! Possible reasons: wrong " + mode + " or missing device support.");
    } else {
        showFatalError("Stage3D error: " + (error ? error->text() : std::string()));
    }
}

void Engine::initialize() {
    makeCurrent();
    initializeGraphicsAPI();
    initializeRoot();
    // Applied here because setSimulateMultitouch passes it on only once a context exists.
    mTouchProcessor->setSimulateMultitouch(mSimulateMultitouch);
    // The next frame does not count the time spent waiting for the context.
    mLastFrameTimestamp = clockSeconds();
}

void Engine::initializeGraphicsAPI() {
    mContext = stage3D()->context3D();
    // No context on the surface is the null-reference error.
    if (!mContext) lang::throwNullReference();
    mContext->setEnableErrorChecking(mEnableErrorChecking);
    resetPrograms();

    host::trace("[Engine] Initialization complete.");
    host::trace("[Engine] Display Driver: " + mContext->driverInfo());

    // Forced: a new context needs its back buffer configured even when the viewport is unchanged.
    updateViewPort(true);
    // Sent after the back buffer is configured. Pending resize handlers listen for this type.
    dispatchEventWith(events::Event::CONTEXT3D_CREATE, false, lang::Value(mContext));
}

void Engine::initializeRoot() {
    // The root is made once. A rebuilt context after a loss keeps the existing root.
    if (mRoot) return;
    const Ref<lang::Object> object = mRootClass.create();
    Ref<display::DisplayObject> root = lang::as<display::DisplayObject>(object);
    // A class whose instance is not a display object is an error naming the class.
    if (!root) throw lang::Error("Invalid root class: " + mRootClass.toString());
    mRoot = root;
    // Index 0 puts the root below everything else, such as the statistics display.
    mStage->addChildAt(root, 0);
    dispatchEventWith(events::Event::ROOT_CREATED, false, lang::Value(root));
}

}  // namespace engine::core
