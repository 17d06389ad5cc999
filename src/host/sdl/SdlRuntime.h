#pragma once
// The real-time runtime: an SDL window with an OpenGL 3.3 core context, the real clock, and a
// loop that paces the native "enterFrame" pulse to the stage's frame rate by itself (swaps do
// not wait for the display: vsync is off and not relied on).
//
// The loop (run, or step by step with runOnce):
//   - pending SDL events are mapped to the native stage's events, as they arrive;
//   - when the next frame is due: a frame turn (Runtime::runTurn: completions, due timers, the
//     "enterFrame" broadcast), then the window's picture is composed and swapped;
//   - between frames: completions and timers run on turns of their own as soon as they are due,
//     and the loop sleeps until the next timer or frame, waking early for input.
// Frames keep a fixed schedule: a frame that starts late does not move the next one (no drift);
// after a stall of more than a whole frame the schedule restarts from now instead of running
// the missed frames in a burst.
//
// Events mapped (positions in stage pixels; the stage has the drawable's size):
//   mouse motion / buttons  "mouseMove", "mouseDown"/"mouseUp" (left), "rightMouseDown"/
//                           "rightMouseUp", "middleMouseDown"/"middleMouseUp"; buttonDown is
//                           the left button's state; modifier keys from SDL
//   wheel                   "mouseWheel" at the pointer, delta = notches (positive away from
//                           the user)
//   pointer leaves window   "mouseLeave"
//   fingers                 "touchBegin"/"touchMove"/"touchEnd" with small touch point ids
//                           (1, 2, ...) and the first finger of a gesture as primary point
//   keys                    "keyDown"/"keyUp" with the runtime's key codes (host::sdl::KeyMap);
//                           Escape leaves full screen unless a listener prevents the default
//   focus gained / lost     Runtime::setActive(true / false)
//   size changed            Stage::setStageSize (drawable pixels)
//   quit, window closed     the loop ends
//
// GPU: while the runtime lives, new Stage3Ds get GlDevices on the window's context (it installs
// its device factory as Stage3D's default and puts the previous one back when destroyed). A
// device's present() hands its back buffer to the window; each frame the window shows the stage
// colour, the last presented back buffer at its Stage3D position and the native overlay (the
// stage's display list, host::overlay) on top. A frame in which nothing was presented and the
// overlay did not change is not swapped again.
//
// Cursor: the native cursor shows the pictures registered with host::ui::Mouse as colour cursors
// (animated ones switch pictures at their frame rate), and SDL's system cursors otherwise
// (host::sdl::Cursors).
//
// Sound: the mixer plays through the default SDL audio device (host::sdl::AudioOutput). When no
// device opens (no sound hardware, a CI machine), one trace line says so and a null sink driven
// by the real clock takes its place, so channels still run and complete on time, silently.
//
// Stepped clock (Options::steppedClock): the clock starts at 0 and stands still between steps;
// each pass of the loop is a step() of one frame period, so the application sees exactly 1/fps
// seconds pass per frame whatever the wall time, and a run repeats exactly for the same input.
// Sound then always plays silently into the null sink on that clock (an audio device would end
// sounds at wall-clock times).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/Runtime.h"
#include "host/display/Stage3D.h"
#include "host/overlay/OverlayLayer.h"
#include "host/sdl/Cursors.h"
#include "lang/Object.h"

union SDL_Event;

namespace host::display {
class BitmapData;
}
namespace host::media {
class CaptureSink;
}

namespace host::sdl {

class AudioOutput;
class Window;

class SdlRuntime : public Runtime {
public:
    using Options = Runtime::Options;

    // Whether a display server is there to open windows on: SDL_VIDEODRIVER names a driver, or
    // DISPLAY or WAYLAND_DISPLAY is set. (SDL would otherwise fall back to its invisible
    // offscreen driver.) False with the reason in `why`.
    static bool displayAvailable(std::string* why = nullptr);

    // Opens the window; null with the reason in `error` when there is no display, SDL video
    // cannot start, or the window or its OpenGL 3.3 core context cannot be made.
    static std::unique_ptr<SdlRuntime> create(const Options& options, std::string* error = nullptr);
    ~SdlRuntime() override;

    // Milliseconds since the runtime was created (monotonic), or the stepped clock.
    double now() const override;

    // Runs the loop until `frames` more frames have run, or until quit when `frames` is 0 or
    // less; returns the frames run.
    std::int64_t run(std::int64_t frames = 0) override;
    // One pass of the loop: pump events, then a frame turn, a timer/completion turn, or a wait of
    // at most `maxWaitMs` for the next due one. With the stepped clock: step() at once.
    void runOnce(double maxWaitMs = 1000.0);
    // With the stepped clock, one frame `ms` later (one frame period when negative or NaN): the
    // clock moves forward, running the timers that fall due on the way in due order, each with
    // the clock at its due time; then the pending SDL events are mapped and the frame runs (the
    // frame turn, the picture composed and swapped) at the new time. Without it, nothing
    // happens (the real clock cannot be stepped).
    void step(double ms = -1.0);
    bool steppedClock() const noexcept { return stepped_; }
    std::int64_t frameCount() const noexcept { return frames_; }
    // When the running frame was due (inside a frame), or the next one is (between frames).
    double frameDeadline() const noexcept { return nextFrame_; }
    // Frames composed and swapped so far.
    std::int64_t swapCount() const noexcept { return swaps_; }
    // The frame after the one due at `deadline`, `period` ms later, seen at time `now` (after
    // that frame ran): on the fixed schedule, unless the loop is more than a whole period behind
    // it, then due at once and the schedule restarts from there.
    static double nextFrameDeadline(double deadline, double now, double period);

    // Takes every queued SDL event and maps it.
    void pumpEvents();
    // Maps one SDL event to the native stage's events (also for events a test made up).
    void handleEvent(const SDL_Event& event);

    // Stage3D device factory: a GlDevice on the window's context.
    display::Stage3D::DeviceFactory deviceFactory();
    // The window's picture as it is composed now (stage colour, presented back buffers, overlay),
    // read back from the window's back buffer, drawable-sized and opaque.
    lang::Ref<display::BitmapData> screenshot() override;
    sdl::Window& window() const noexcept { return *window_; }
    // The native cursor: colour cursors from the registered pictures.
    ui::CursorHost* cursorHost() noexcept override { return &cursors_; }
    const sdl::Cursors& cursors() const noexcept { return cursors_; }
    // The audio device, or null when the null sink plays instead.
    const sdl::AudioOutput* audioOutput() const noexcept { return audio_.get(); }
    bool fullscreen() const noexcept;
    void setFullscreen(bool fullscreen);

private:
    SdlRuntime(std::shared_ptr<sdl::Window> window, bool steppedClock);

    void frame();
    void compose(bool force);
    void updateStageSize();
    // The stage's full-screen size from the window's display.
    void updateFullScreenSize();
    void waitUntil(double deadlineMs);
    void sendMouse(const char* type, std::int32_t windowX, std::int32_t windowY, std::int32_t delta = 0);
    double pointsToPixelsX() const;
    double pointsToPixelsY() const;
    std::int32_t touchPointId(std::int64_t fingerId, bool begin, bool& primary);

    std::shared_ptr<sdl::Window> window_;
    std::unique_ptr<sdl::AudioOutput> audio_;
    std::unique_ptr<media::CaptureSink> nullSink_;
    std::chrono::steady_clock::time_point start_;
    bool stepped_ = false;
    double steppedNow_ = 0.0;
    display::Stage3D::DeviceFactory previousDefaultFactory_;
    overlay::OverlayLayer overlay_;
    double nextFrame_ = 0.0;
    bool leftDown_ = false;
    bool needsCompose_ = true;
    std::uint32_t composedColor_ = 0;
    std::uint64_t presentsSeen_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t swaps_ = 0;
    sdl::Cursors cursors_;
    std::string displayState_;
    std::unordered_map<std::int64_t, std::int32_t> fingers_;  // SDL finger id -> touch point id
    std::int64_t primaryFinger_ = -1;
    bool hasPrimaryFinger_ = false;
    std::int32_t nextTouchId_ = 1;
};

}  // namespace host::sdl
