#pragma once
// The event loop that stands in for the original runtime: the millisecond clock, one-shot
// timers, the native frame pulse on the stage, and a queue of completions delivered on later
// turns. Everything runs on one thread.
//
// A turn of the loop (runTurn), whatever drives it:
//   1. the completions that were queued before the turn began, first in first out;
//   2. the timers due at the clock's present time that existed before the pass began, by due
//      time and then by creation order;
//   3. when it is a frame turn, the "enterFrame" broadcast: every display object with an
//      "enterFrame" listener, the stage among them, in the order they got their first one.
// Work queued or armed during a turn therefore runs on a later turn, never inside its caller,
// even a timer of delay 0. An exception escaping a timer, a completion or a listener that the
// host calls is caught there, reported (reportUncaughtError) and the loop goes on.
//
// This is the one interface the application holds. The back ends (sdl::SdlRuntime: a window and
// the real clock; headless::HeadlessRuntime: a virtual clock) provide the clock, decide when
// turns happen, set up the GPU device of the stage's Stage3Ds and keep the picture for
// screenshots; the turn logic lives here. openRuntime (host/openRuntime.h) picks one.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace host {

namespace display {
class BitmapData;
class Stage;
}
namespace events {
class Event;
}
namespace media {
class Mixer;
}
namespace ui {
class CursorHost;
}

class Runtime {
public:
    // What a back end is opened with.
    struct Options {
        int width = 1024;  // the window's size in points, or the headless stage's in pixels
        int height = 768;
        bool fullscreen = false;  // windows only
        std::string title = "Kelpmoor 2";
        bool headless = false;  // for openRuntime: no window even when one could be opened
        // Windows only: a clock that starts at 0 and moves only when the loop steps it, one frame
        // period per frame however long the frame took (sdl::SdlRuntime::step), so that the same
        // input gives the same run.
        bool steppedClock = false;
    };

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    virtual ~Runtime();

    // The runtime that the free functions (host::utils::getTimer, ...) and the native objects
    // use. A new runtime becomes current when none is; a destroyed one stops being current.
    static Runtime* current() noexcept;
    static void setCurrent(Runtime* runtime) noexcept;

    // Milliseconds since the runtime started, as an int.
    std::int32_t getTimer() const;
    // The clock in milliseconds, with fractions (back ends may step it finely).
    virtual double now() const = 0;

    // Calls `closure` with `args` once, `delayMs` after now, on a later turn. A delay that is
    // negative or NaN counts as 0. Returns the timer's id (never 0).
    std::uint32_t setTimeout(lang::Function closure, double delayMs, std::vector<lang::Value> args = {});
    // The same for host code that needs no arguments.
    std::uint32_t schedule(std::function<void()> callback, double delayMs);
    // Cancels a timer that has not run yet; unknown ids are ignored.
    void clearTimeout(std::uint32_t id);
    std::size_t pendingTimers() const noexcept { return timers_.size(); }
    // The due time of the earliest timer, if any.
    std::optional<double> nextTimerDue() const;

    // Runs `frames` frames, or, when `frames` is 0 or less, until quit() (the headless runtime
    // then paces its frames in real time and also stops on SIGINT or SIGTERM). Returns the frames
    // run. Once quit() was called nothing runs any more.
    virtual std::int64_t run(std::int64_t frames = 0) = 0;
    // Asks the loop to end after the present turn.
    void quit() noexcept { quit_ = true; }
    bool quitRequested() const noexcept { return quit_; }
    // The stage as last shown, opaque: the stage colour, the last presented GPU frame at its
    // Stage3D's position, and the native overlay on top.
    virtual lang::Ref<display::BitmapData> screenshot() = 0;

    // What shows the native cursor of this back end (host::ui::Mouse tells it of registrations
    // and choices); null when nothing does.
    virtual ui::CursorHost* cursorHost() noexcept { return nullptr; }

    // Queues work to be delivered on a later turn, in the order posted.
    void post(std::function<void()> completion);
    std::size_t pendingCompletions() const noexcept { return completions_.size(); }

    // The native stage: "enterFrame" arrives there on every frame turn; input, resize and
    // activation are sent to it by the back end.
    display::Stage& stage() const noexcept { return *stage_; }

    // The mixer that plays every sound of this runtime (host::media). Each turn begins with its
    // update (streams refilled, ended sounds retired, "soundComplete" queued); the back end
    // decides what renders it: an audio device, or a sink driven by the clock.
    const std::shared_ptr<media::Mixer>& mixer() const noexcept { return mixer_; }

    // Whether the application is in the foreground. Changing it broadcasts "activate" or
    // "deactivate" to every display object listening for it; setting the present state again
    // does nothing.
    bool isActive() const noexcept { return active_; }
    void setActive(bool active);

    // System.pause / System.resume: while paused there is no frame pulse, no timer runs (those
    // that fall due meanwhile run on the first turn after the resume, in their order) and the
    // mixer plays silence without moving its voices. Completions, input and activation still
    // arrive, so the application can resume itself.
    bool paused() const noexcept { return paused_; }
    void setPaused(bool paused);

    // Reports an exception that escaped a callback of the host: a lang::Error with its stack
    // trace, anything else with its message, to the trace output. The current runtime, if any,
    // also keeps the text (reportedErrors) for tests and back ends.
    static void reportUncaughtError(std::exception_ptr error);
    // Runs `fn`, reporting what escapes it; false when something did.
    template <class F>
    static bool guarded(F&& fn) {
        try {
            std::forward<F>(fn)();
            return true;
        } catch (...) {
            reportUncaughtError(std::current_exception());
            return false;
        }
    }
    const std::vector<std::string>& reportedErrors() const noexcept { return reportedErrors_; }
    void clearReportedErrors() { reportedErrors_.clear(); }

protected:
    Runtime();

    // One turn as described above; the frame pulse only when `frame` is true.
    void runTurn(bool frame);
    // Step 1 alone; returns how many completions ran.
    std::size_t runQueuedCompletions();
    // Step 2 alone, at now(); returns how many timers ran.
    std::size_t runDueTimers();
    // For a back end that keeps a clock of its own (the headless runtime, the window's stepped
    // clock): moves `clock` to `end`, running every timer due on the way at its own due time and
    // telling `moved` each time the clock moves before the timers run (the sound follows it).
    // Stops early when paused, or on quit() where `stopOnQuit`. Timers that keep arming timers of
    // delay 0 would hold the clock still for ever: that ends in an IllegalOperationError instead.
    void advanceClock(double& clock, double end, bool stopOnQuit, const std::function<void(double)>& moved);
    // Step 3 alone.
    void pulseFrame();

private:
    struct TimerKey {
        double due;
        std::uint64_t seq;  // creation order
        bool operator<(const TimerKey& o) const noexcept { return due < o.due || (due == o.due && seq < o.seq); }
    };
    struct Timer {
        std::uint32_t id;
        std::function<void()> callback;
    };

    std::map<TimerKey, Timer> timers_;
    std::unordered_map<std::uint32_t, TimerKey> timerKeys_;
    std::uint64_t nextSeq_ = 0;
    std::uint32_t lastId_ = 0;
    std::deque<std::function<void()>> completions_;
    lang::Ref<display::Stage> stage_;
    lang::Ref<events::Event> frameEvent_;
    std::shared_ptr<media::Mixer> mixer_;
    bool active_ = true;
    bool paused_ = false;
    bool quit_ = false;
    std::vector<std::string> reportedErrors_;
};

}  // namespace host
