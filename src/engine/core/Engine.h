#pragma once
// The engine instance: the one object that binds the engine to the runtime. It owns the engine
// stage (root of the display tree), the root object, the main juggler, the per-frame render
// state, the touch processor, the viewport and back buffer and the heap, and it listens to the
// native stage's frame, input and resize events and to the Stage3D it renders into.
//
// Frame loop (each native "enterFrame", unless the context is shared):
//   started            nextFrame: time step since the last frame (seconds, at most 1.0), then
//                      touches, enter-frame listeners and the main juggler advance by it
//                      (guarded: an error becomes the fatal-error display and stops time), then
//                      the stage is rendered and presented, also in the frame whose update failed
//   stopped, rendering render only (after stop() or a fatal error)
//   neither            nothing (after construction, or stop(true))
// Nothing is advanced or rendered while there is no valid context.
//
// GPU context: the constructor shares a live context already on the Stage3D (initialised one
// millisecond later) or requests one, trying the profiles of "auto" from the strongest down
// ("standardExtended" ... "baselineConstrained"), each retry a millisecond after a failure; a
// software renderer is taken only for the last profile, or when the render mode is not "auto".
// Every new context (also after a device loss) is taken up before anybody else hears of it:
// stored, error checking applied, the program registry emptied, the back buffer configured,
// and "context3DCreate" dispatched on the instance; the root is created after the first one
// ("rootCreated"). With handleLostContext off, a second context is fatal instead.
//
// Input is only queued in the native handlers (touch processor samples, in stage points); it is
// processed at the start of the next frame's update. Keys go to the engine stage at once.
//
// Lifetime: owned by a Ref. dispose (or the destructor) removes every registration the
// instance made on the native stage, the Stage3D and itself, and cancels its pending timers.
// Engine::current() is the instance that runs engine code now: the constructor, makeCurrent
// and every step that runs engine code for an instance (context set-up, update, render, keys,
// the deferred resize) make it current; it also makes its stage and juggler the ones that
// display objects and tweens use.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "host/geom/Rectangle.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace host::display {
class Sprite;
class Stage;
}  // namespace host::display
namespace host::events {
class Event;
}
namespace engine::animation {
class Juggler;
}
namespace engine::display {
class DisplayObject;
class Stage;
}  // namespace engine::display
namespace engine::events {
class TouchProcessor;
}
namespace engine::utils::memory {
class Memory;
}

namespace engine::core {

class StatsDisplay;

class Engine : public EngineContext {
public:
    static constexpr const char* VERSION = "1.6";

    // The class of the root object: its name (for messages) and a maker of new instances.
    struct RootClass {
        std::string name;
        std::function<lang::Ref<lang::Object>()> create;

        template <class T>
        static RootClass of(std::string name) {
            return {std::move(name), [] { return lang::Ref<lang::Object>(lang::make<T>()); }};
        }
        explicit operator bool() const noexcept { return static_cast<bool>(create); }
        // "[class Name]".
        std::string toString() const { return "[class " + name + "]"; }
    };

    // stage: the native stage (ArgumentError "Stage must not be null"); rootClass
    // (ArgumentError "Root class must not be null"); viewPort: the area of the native stage
    // drawn into, in pixels (the whole native stage when null); stage3D: the native stage's
    // first one when null; profile: a profile name, "auto", or an array of names that the
    // fallback empties from the front (anything else: ArgumentError "Profile must be of type
    // 'String' or 'Array'").
    Engine(RootClass rootClass, host::display::Stage* stage, const host::geom::Rectangle* viewPort = nullptr,
           host::display::Stage3D* stage3D = nullptr, std::string renderMode = "auto",
           lang::Value profile = lang::Value("auto"));
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Engine* engine() noexcept override { return this; }

    // --- control ---
    // Time runs and frames render; the first frame after a start has a near-zero step.
    void start();
    // Time stops; rendering goes on unless suspendRendering.
    void stop(bool suspendRendering = false);
    void makeCurrent();
    // Stops for good: registrations removed, stage, render state and touch processor disposed,
    // an own context disposed. The heap, juggler and root stay.
    void dispose();
    // The red box on the native overlay (white 12 px text, 75 % of the stage width, centred,
    // at (stage height - box height) / 4.5 from the top); time stops, rendering goes on. A tab
    // in the message shows as four spaces (the indent of a stack trace's lines).
    void showFatalError(const std::string& message);
    // Whether the box has been shown: it stays up until the instance goes, so the run ended in it.
    bool fatalErrorShown() const noexcept { return mFatalErrorShown; }
    // The statistics display on top of the stage, made when first shown, scaled by `scale` and
    // placed by the alignments ("left"/"right", "top"/"bottom", anything else centred). Without
    // a context it is shown once the root exists.
    void showStatsAt(const std::string& hAlign = "left", const std::string& vAlign = "top", double scale = 1.0);
    // Whether the display is shown; hiding removes it (not disposed), showing re-adds it on top.
    bool showStats() const;
    void setShowStats(bool value);
    StatsDisplay* statsDisplay() const noexcept { return mStatsDisplay.get(); }

    // --- frame steps ---
    void nextFrame();
    void advanceTime(double passedTime);
    void render();

    // --- properties ---
    bool isStarted() const noexcept { return mStarted; }
    bool isRendering() const noexcept { return mRendering; }
    animation::Juggler* juggler() const noexcept { return mJuggler.get(); }
    utils::memory::Memory* memory() const noexcept { return mHeapMemory.get(); }
    display::Stage* stage() const noexcept { return mStage.get(); }
    host::display::Stage* nativeStage() const noexcept { return mNativeStage.get(); }
    display::DisplayObject* root() const noexcept { return mRoot.get(); }
    host::display::Sprite* nativeOverlay() const noexcept { return mNativeOverlay.get(); }
    RenderSupport& support() const noexcept { return *mSupport; }

    // The live rectangle: changing it in place takes effect at the next rendered frame.
    host::geom::Rectangle& viewPort() noexcept { return mViewPort; }
    // Stores a copy.
    void setViewPort(const host::geom::Rectangle& value) { mViewPort = value; }
    // The viewport intersected with the native stage (sizes the back buffer).
    const host::geom::Rectangle& clippedViewPort() const noexcept { return mClippedViewPort; }

    // Viewport width x pixels per point / stage width.
    double contentScaleFactor() const override;
    std::int32_t backBufferWidth() const override;
    std::int32_t backBufferHeight() const override;
    std::int32_t backBufferPixelsPerPoint() const;

    std::int32_t antiAliasing() const noexcept { return mAntiAliasing; }
    void setAntiAliasing(std::int32_t value);
    bool supportHighResolutions() const noexcept { return mSupportHighResolutions; }
    void setSupportHighResolutions(bool value);
    bool enableErrorChecking() const noexcept { return mEnableErrorChecking; }
    void setEnableErrorChecking(bool value);
    bool simulateMultitouch() const noexcept { return mSimulateMultitouch; }
    void setSimulateMultitouch(bool value);
    bool shareContext() const noexcept { return mShareContext; }
    void setShareContext(bool value) noexcept { mShareContext = value; }
    events::TouchProcessor* touchProcessor() const noexcept { return mTouchProcessor.get(); }
    // Disposes the old processor when the value differs.
    void setTouchProcessor(const lang::Ref<events::TouchProcessor>& value);

    // --- statics ---
    static Engine* current() noexcept;
    // Every live instance, in order of construction.
    static const std::vector<Engine*>& all() noexcept { return sAll; }
    static animation::Juggler* currentJuggler() noexcept;
    static utils::memory::Memory* currentMemory() noexcept;
    // True when the native input mode is "touchPoint". Setting needs no current instance
    // (IllegalOperationError "'multitouchEnabled' must be set before Engine instance is created").
    static bool multitouchEnabled();
    static void setMultitouchEnabled(bool value);
    // IllegalOperationError "'handleLostContext' must be set before Engine instance is created"
    // while an instance is current.
    static void setHandleLostContext(bool value);

private:
    // The state of one context request, shared by its handlers.
    struct ContextRequest {
        std::string renderMode;
        lang::Ref<lang::Array> profiles;
        std::string currentProfile;
        lang::Function onCreated;
        lang::Function onError;
        bool listening = false;
    };

    // --- viewport ---
    void updateViewPort(bool forceUpdate = false);
    void configureBackBuffer(std::int32_t width, std::int32_t height, std::int32_t antiAlias,
                             bool enableDepthAndStencil, bool wantsBestResolution = false);
    void updateNativeOverlay();

    // --- native events ---
    void onEnterFrame(host::events::Event* event);
    void onKey(host::events::Event* event);
    void onResize(host::events::Event* event);
    void onMouseLeave(host::events::Event* event);
    void onTouch(host::events::Event* event);
    // The native input types listened to (by the input mode and the cursor).
    static std::vector<std::string> touchEventTypes();

    // --- context ---
    void requestContext3D(host::display::Stage3D* stage3D, const std::string& renderMode, const lang::Value& profile);
    void requestNextProfile();
    void onRequestCreated(host::events::Event* event);
    void onRequestError(host::events::Event* event);
    void onRequestFinished();
    void onContextCreated(host::events::Event* event);
    void onStage3DError(host::events::Event* event);
    void initialize();
    void initializeGraphicsAPI();
    void initializeRoot();

    // Runs `callback` on a later turn, 1 ms from now; the id is kept so that dispose can cancel.
    void runLater(std::uint32_t& timer, std::function<void()> callback);
    // Removes every registration made on the native stage, the Stage3D and this instance, and
    // cancels pending timers.
    void unregisterAll();
    void setCurrentInstance();

    RootClass mRootClass;
    lang::Ref<display::DisplayObject> mRoot;
    lang::Ref<display::Stage> mStage;
    lang::Ref<animation::Juggler> mJuggler;
    std::unique_ptr<RenderSupport> mSupport;
    lang::Ref<events::TouchProcessor> mTouchProcessor;
    std::int32_t mAntiAliasing = 0;
    bool mSimulateMultitouch = false;
    bool mEnableErrorChecking = false;
    double mLastFrameTimestamp = 0.0;
    bool mLeftMouseDown = false;
    bool mShareContext = false;
    bool mStarted = false;
    bool mRendering = false;
    bool mSupportHighResolutions = false;
    bool mDisposed = false;
    bool mFatalErrorShown = false;
    std::unique_ptr<utils::memory::Memory> mHeapMemory;
    host::geom::Rectangle mViewPort;
    host::geom::Rectangle mPreviousViewPort;
    host::geom::Rectangle mClippedViewPort;
    lang::Ref<host::display::Stage> mNativeStage;
    lang::Ref<StatsDisplay> mStatsDisplay;
    // The pending showStatsAt that waits for the root.
    lang::Function mShowStatsOnRoot;
    lang::Ref<host::display::Sprite> mNativeOverlay;
    double mNativeStageContentScaleFactor = 1.0;

    // Registrations to undo.
    std::vector<std::string> mTouchEventTypes;
    std::unique_ptr<ContextRequest> mRequest;
    std::uint32_t mRetryTimer = 0;
    std::uint32_t mInitializeTimer = 0;
    struct PendingResize {
        std::uint32_t id;
        lang::Function handler;
    };
    std::vector<PendingResize> mPendingResizes;
    std::uint32_t mNextResizeId = 0;

    static inline std::vector<Engine*> sAll;
    static host::geom::Rectangle sRectangle;
};

}  // namespace engine::core
