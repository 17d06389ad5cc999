/*
 * Drives an SDL window as the runtime's stage. The constructor sizes the stage, installs a Stage3D
 * device factory that builds GL devices on this window, and opens audio or a silent capture sink.
 * The destructor undoes these in turn. runOnce() pumps SDL events into stage mouse, touch and key
 * events, runs a frame when one is due, runs due timers or completions, or waits for whichever
 * comes first. A frame runs a turn, updates the cursor, applies display-state changes, and
 * composes and swaps only if something changed. In stepped mode the clock moves only through
 * step(), and no audio device is opened.
 */
#include "host/sdl/SdlRuntime.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "host/desktop/NativeApplication.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/gl/GlDevice.h"
#include "host/media/CaptureSink.h"
#include "host/sdl/AudioOutput.h"
#include "host/sdl/Compositor.h"
#include "host/sdl/KeyMap.h"
#include "host/sdl/SdlGlPlatform.h"
#include "host/sdl/Window.h"
#include "host/trace.h"
#include "host/ui/Mouse.h"
#include "lang/Error.h"

namespace host::sdl {

namespace {

bool envSet(const char* name) {
    // An empty value counts as unset.
    const char* v = std::getenv(name);
    return v && *v;
}

bool isFullScreenState(const std::string& state) {
    return state == "fullScreen" || state == "fullScreenInteractive";
}

}  // namespace

bool SdlRuntime::displayAvailable(std::string* why) {
    if (envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return true;
    if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

std::unique_ptr<SdlRuntime> SdlRuntime::create(const Options& options, std::string* error) {
    // On failure `error` holds the reason given by displayAvailable() or Window::open().
    if (!displayAvailable(error)) return nullptr;
    auto window = sdl::Window::open(options.title, options.width, options.height, options.fullscreen, error);
    if (!window) return nullptr;
    return std::unique_ptr<SdlRuntime>(new SdlRuntime(std::move(window), options.steppedClock));
}

SdlRuntime::SdlRuntime(std::shared_ptr<sdl::Window> window, bool steppedClock)
    : window_(std::move(window)), start_(std::chrono::steady_clock::now()), stepped_(steppedClock) {
    // The stage needs its size and full-screen size before its display state is set.
    updateStageSize();
    stage().setContentsScaleFactor(1.0);
    // The initial display state follows whether the window actually opened full screen.
    displayState_ = (SDL_GetWindowFlags(window_->sdlWindow()) & SDL_WINDOW_FULLSCREEN) ? "fullScreenInteractive"
                                                                                      : "normal";
    stage().setDisplayState(displayState_);
    cursors_.cursorShown(ui::Mouse::cursor());
    // The previous factory is kept so the destructor can put it back.
    previousDefaultFactory_ = display::Stage3D::defaultDeviceFactory();
    display::Stage3D::setDefaultDeviceFactory(deviceFactory());
    desktop::NativeApplication::nativeApplication()->setIdleModeHandler([](const std::string& mode) {
        if (mode == "keepAwake") {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    });
    std::string audioError;
    // Stepped mode never opens audio, so it always gets nullSink_. step() depends on this.
    if (!stepped_) audio_ = sdl::AudioOutput::open(mixer(), &audioError);
    if (!audio_) {
        if (!stepped_) trace("[Sound] " + audioError + "; sound plays silently");
        // The sink drains the mixer from the current clock onward, so sound timing advances even
        // with no device.
        nullSink_ = std::make_unique<media::CaptureSink>(*mixer(), now());
    }
    // The first frame is due immediately.
    nextFrame_ = now();
}

SdlRuntime::~SdlRuntime() {
    // No audio callback may run once the runtime starts to go.
    audio_.reset();
    nullSink_.reset();
    display::Stage3D::setDefaultDeviceFactory(previousDefaultFactory_);
    desktop::NativeApplication::nativeApplication()->setIdleModeHandler(nullptr);
}

double SdlRuntime::now() const {
    // The stepped clock moves only in step(), which makes runs repeatable.
    if (stepped_) return steppedNow_;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

display::Stage3D::DeviceFactory SdlRuntime::deviceFactory() {
    std::weak_ptr<sdl::Window> weak = window_;
    // The factory holds the window weakly, so an installed factory does not keep a closed window
    // alive.
    return [weak](std::string* error) -> std::unique_ptr<display3D::Device> {
        auto window = weak.lock();
        if (!window) {
            if (error) *error = "the window is closed";
            return nullptr;
        }
        // The device's GL setup runs in the window's context.
        window->makeCurrent();
        return gl::GlDevice::create(std::make_unique<sdl::SdlGlPlatform>(window), error);
    };
}

// ---------------------------------------------------------------------------------------------
// Loop

double SdlRuntime::nextFrameDeadline(double deadline, double now, double period) {
    // For example, with a deadline of 100 and a period of 16.67 the result is 116.67. If now is
    // 120, that deadline stays and the next frame runs at once. If now is 150, 116.67 is below
    // 133.33, so the deadline restarts at 150.
    deadline += period;
    // More than a whole frame behind (a stall): start over from now instead of catching up.
    if (deadline < now - period) deadline = now;
    return deadline;
}

std::int64_t SdlRuntime::run(std::int64_t frames) {
    const std::int64_t start = frames_;
    while (!quitRequested() && (frames <= 0 || frames_ - start < frames)) runOnce();
    return frames_ - start;
}

void SdlRuntime::runOnce(double maxWaitMs) {
    if (stepped_) {
        step();
        return;
    }
    // With no audio device, the sink follows the wall clock on every pass.
    if (nullSink_) nullSink_->advanceTo(now());
    pumpEvents();
    if (quitRequested()) return;
    const double t = now();
    if (t >= nextFrame_) {
        frame();
        // now() is read again because the frame itself took time. The period follows the stage's
        // current frame rate.
        nextFrame_ = nextFrameDeadline(nextFrame_, now(), 1000.0 / stage().frameRate());
        return;
    }
    // While paused, due timers wait for the resume: they must not wake the loop. Without a timer
    // (or paused) the next one is due never.
    constexpr double never = std::numeric_limits<double>::infinity();
    const double due = paused() ? never : nextTimerDue().value_or(never);
    // Work that is already due runs as a turn with no frame, then the loop comes back around.
    if (pendingCompletions() > 0 || due <= t) {
        runTurn(false);
        return;
    }
    double wake = std::min(nextFrame_, due);
    // A non-negative maxWaitMs caps how long this pass may block.
    if (maxWaitMs >= 0.0) wake = std::min(wake, t + maxWaitMs);
    waitUntil(wake);
}

void SdlRuntime::step(double ms) {
    if (!stepped_) return;
    // A negative or NaN ms fails this test, and one frame period is used instead.
    if (!(ms >= 0.0)) ms = 1000.0 / stage().frameRate();
    // The callback moves the capture sink to each time the clock passes, so mixed sound follows
    // the stepped clock.
    advanceClock(steppedNow_, steppedNow_ + ms, true, [this](double at) { nullSink_->advanceTo(at); });
    pumpEvents();
    if (quitRequested()) return;
    // The frame is made due at the new time, and the next one is set a full period later.
    nextFrame_ = steppedNow_;
    frame();
    nextFrame_ = steppedNow_ + 1000.0 / stage().frameRate();
}

void SdlRuntime::waitUntil(double deadlineMs) {
    const double remaining = deadlineMs - now();
    if (remaining <= 0.0) return;
    // For example, with 10 ms left SDL waits up to 9 ms. The next pass then finds about 1 ms left
    // and sleeps it out exactly.
    if (remaining > 2.0) {
        // Coarse part: sleep in SDL so that input wakes the loop at once.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(remaining - 1.0));
        return;
    }
    // The last two milliseconds or less are slept without polling for events, to hit the deadline
    // closely.
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remaining));
}

void SdlRuntime::frame() {
    runTurn(true);
    ++frames_;
    // The cursor updates after the turn, so a cursor chosen during the turn shows in this frame.
    cursors_.update(now());
    // A display state set by content is applied to the window here. setFullscreen() then records
    // it in displayState_.
    if (stage().displayState() != displayState_) setFullscreen(isFullScreenState(stage().displayState()));
    compose(false);
}

void SdlRuntime::compose(bool force) {
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    const overlay::Canvas::Box changed = overlay_.update(stage(), w, h, 1.0);
    const bool presented = window_->presentCount() != presentsSeen_;
    // The count is recorded even when composing is skipped, so one present triggers only one
    // compose.
    presentsSeen_ = window_->presentCount();
    // With no new present, no overlay change, no pending request and the same stage colour,
    // nothing is drawn or swapped.
    if (!force && !presented && changed.empty() && !needsCompose_ && stage().color() == composedColor_) return;
    window_->makeCurrent();
    window_->compositor().compose(w, h, stage().color(), overlay_);
    composedColor_ = stage().color();
    needsCompose_ = false;
    // A forced compose leaves the picture in the back buffer without swapping, so readPixels() can
    // read it.
    if (!force) {
        window_->swap();
        ++swaps_;
    }
}

lang::Ref<display::BitmapData> SdlRuntime::screenshot() {
    compose(true);
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    // The bitmap is at least 1 x 1, even when the drawable has zero size.
    auto bitmap = lang::make<display::BitmapData>(std::max(w, 1), std::max(h, 1), false, 0xFF000000u);
    window_->compositor().readPixels(bitmap->premultipliedPixels(), bitmap->width(), bitmap->height());
    // The back buffer now holds this picture; the next frame composes again anyway.
    needsCompose_ = true;
    return bitmap;
}

bool SdlRuntime::fullscreen() const noexcept {
    return (SDL_GetWindowFlags(window_->sdlWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlRuntime::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_->sdlWindow(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // "fullScreen" requested by the stage is kept. Any other way into full screen is recorded as
    // "fullScreenInteractive".
    displayState_ = on ? (isFullScreenState(stage().displayState()) ? stage().displayState() : "fullScreenInteractive")
                       : "normal";
    stage().setDisplayState(displayState_);
    needsCompose_ = true;
}

void SdlRuntime::updateStageSize() {
    // The display first: the stage's resize listeners may read it.
    updateFullScreenSize();
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    stage().setStageSize(w, h);
    needsCompose_ = true;
}

void SdlRuntime::updateFullScreenSize() {
    // Full screen fills the desktop mode of the display the window is on; in the stage's units
    // (drawable pixels) where the display counts in points.
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_->sdlWindow());
    // If the display or its mode cannot be found, the full-screen size is reported as 0 x 0.
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        stage().setFullScreenSize(0, 0);
        return;
    }
    // For example, a display 1440 points wide, with a window whose drawable is twice its point
    // size, reports 2880.
    stage().setFullScreenSize(static_cast<std::int32_t>(std::lround(mode.w * pointsToPixelsX())),
                              static_cast<std::int32_t>(std::lround(mode.h * pointsToPixelsY())));
}

// ---------------------------------------------------------------------------------------------
// Input

double SdlRuntime::pointsToPixelsX() const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_->windowSize(ww, wh);
    window_->drawableSize(dw, dh);
    // A zero window width gives a factor of 1, which avoids dividing by zero.
    return ww > 0 ? static_cast<double>(dw) / ww : 1.0;
}

double SdlRuntime::pointsToPixelsY() const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_->windowSize(ww, wh);
    window_->drawableSize(dw, dh);
    return wh > 0 ? static_cast<double>(dh) / wh : 1.0;
}

void SdlRuntime::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

void SdlRuntime::sendMouse(const char* type, std::int32_t windowX, std::int32_t windowY, std::int32_t delta) {
    const SDL_Keymod mods = SDL_GetModState();
    // SDL reports window points, and the stage works in drawable pixels.
    stage().sendMouseEvent(type, windowX * pointsToPixelsX(), windowY * pointsToPixelsY(), leftDown_, delta,
                           (mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0, (mods & KMOD_SHIFT) != 0);
}

std::int32_t SdlRuntime::touchPointId(std::int64_t fingerId, bool begin, bool& primary) {
    auto it = fingers_.find(fingerId);
    if (it == fingers_.end()) {
        if (!begin) return 0;
        it = fingers_.emplace(fingerId, nextTouchId_).first;
        // Ids wrap to 1 after INT32_MAX, so 0 is never issued. touchPointId() returns 0 for an
        // unknown finger.
        nextTouchId_ = nextTouchId_ == INT32_MAX ? 1 : nextTouchId_ + 1;
        // A new finger becomes primary only while no finger is primary. Fingers already down stay
        // non-primary when the primary one lifts.
        if (!hasPrimaryFinger_) {
            hasPrimaryFinger_ = true;
            primaryFinger_ = fingerId;
        }
    }
    primary = hasPrimaryFinger_ && primaryFinger_ == fingerId;
    return it->second;
}

void SdlRuntime::handleEvent(const SDL_Event& e) {
    display::Stage& s = stage();
    switch (e.type) {
        case SDL_QUIT:
            quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateStageSize();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    updateFullScreenSize();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    needsCompose_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setActive(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setActive(false);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    s.sendMouseLeave();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            sendMouse("mouseMove", e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const char* type = nullptr;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    leftDown_ = down;
                    type = down ? "mouseDown" : "mouseUp";
                    break;
                case SDL_BUTTON_RIGHT:
                    type = down ? "rightMouseDown" : "rightMouseUp";
                    break;
                case SDL_BUTTON_MIDDLE:
                    type = down ? "middleMouseDown" : "middleMouseUp";
                    break;
                default:
                    break;
            }
            if (type) sendMouse(type, e.button.x, e.button.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            std::int32_t delta = e.wheel.y;
            // Flipped scrolling is negated, so the sign means the same direction either way.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
            // Wheel events with no vertical movement send nothing.
            if (delta == 0) break;
            const SDL_Keymod mods = SDL_GetModState();
            // The wheel uses the stage's last mouse position rather than coordinates from the
            // event.
            s.sendMouseEvent("mouseWheel", s.mouseX(), s.mouseY(), leftDown_, delta, (mods & KMOD_CTRL) != 0,
                             (mods & KMOD_ALT) != 0, (mods & KMOD_SHIFT) != 0);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool begin = e.type == SDL_FINGERDOWN;
            bool primary = false;
            const std::int32_t id = touchPointId(e.tfinger.fingerId, begin, primary);
            if (id == 0) break;  // a finger that went down before the window saw it
            const char* type = begin ? "touchBegin" : (e.type == SDL_FINGERUP ? "touchEnd" : "touchMove");
            // SDL's finger position runs from 0 to 1 and is scaled to the stage. For example, 0.5
            // on an 800-wide stage gives 400.
            s.sendTouchEvent(type, id, primary, static_cast<double>(e.tfinger.x) * s.stageWidth(),
                             static_cast<double>(e.tfinger.y) * s.stageHeight(), e.tfinger.pressure);
            if (e.type == SDL_FINGERUP) {
                fingers_.erase(e.tfinger.fingerId);
                if (hasPrimaryFinger_ && primaryFinger_ == e.tfinger.fingerId) hasPrimaryFinger_ = false;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = e.key.keysym.sym;
            const std::uint16_t mods = e.key.keysym.mod;
            const std::uint32_t keyCode = sdl::KeyMap::keyCode(sym);
            const std::uint32_t charCode = sdl::KeyMap::charCode(sym, mods);
            // Keys that have neither a key code nor a character are not sent to the stage.
            if (keyCode == 0 && charCode == 0) break;
            const bool down = e.type == SDL_KEYDOWN;
            const bool proceed = s.sendKeyEvent(down ? "keyDown" : "keyUp", charCode, keyCode,
                                                sdl::KeyMap::keyLocation(sym), (mods & KMOD_CTRL) != 0,
                                                (mods & KMOD_ALT) != 0, (mods & KMOD_SHIFT) != 0);
            // Escape leaves full screen only when sendKeyEvent() returns true for the key-down.
            if (down && proceed && sym == SDLK_ESCAPE && fullscreen()) setFullscreen(false);
            break;
        }
        default:
            break;
    }
}

}  // namespace host::sdl
