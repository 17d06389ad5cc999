/*
 * Keeps the one-shot timers in a map ordered by due time, then by creation sequence, with an id
 * index beside it so that clearTimeout finds an entry directly. runTurn updates the mixer, runs
 * the queued completions, then the due timers, then pulses the frame. Each callback goes through
 * guarded, so an escaping exception is traced rather than ending the loop.
 */
#include "host/Runtime.h"

#include <cmath>

#include "host/desktop/NativeApplication.h"
#include "host/display/DisplayObject.h"
#include "host/display/Stage.h"
#include "host/events/Event.h"
#include "host/media/Mixer.h"
#include "host/media/SoundMixer.h"
#include "host/trace.h"
#include "lang/Error.h"

namespace host {

namespace {
Runtime* gCurrent = nullptr;
}  // namespace

Runtime::Runtime() : stage_(lang::make<display::Stage>()), mixer_(std::make_shared<media::Mixer>(*this)) {
    mixer_->setMaster(media::SoundMixer::masterGains());
    // Only the first runtime made while none is current takes the slot; later ones need
    // setCurrent.
    if (!gCurrent) gCurrent = this;
}

Runtime::~Runtime() {
    // The back end has closed its output by now; channels that outlive the runtime stay stopped.
    mixer_->shutdown();
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime* Runtime::current() noexcept {
    return gCurrent;
}

void Runtime::setCurrent(Runtime* runtime) noexcept {
    gCurrent = runtime;
}

std::int32_t Runtime::getTimer() const {
    // Floors to the earlier millisecond: a clock of 1234.9 gives 1234.
    return lang::toInt32(std::floor(now()));
}

std::uint32_t Runtime::setTimeout(lang::Function closure, double delayMs, std::vector<lang::Value> args) {
    if (!closure) throw lang::TypeError("Error #2007: Parameter closure must be non-null.", 2007);
    // The closure and its arguments are moved into the callback, which calls the closure with them
    // when it runs.
    return schedule([closure = std::move(closure), args = std::move(args)] { closure.call(args); }, delayMs);
}

std::uint32_t Runtime::schedule(std::function<void()> callback, double delayMs) {
    if (!(delayMs > 0.0)) delayMs = 0.0;  // negative and NaN
    std::uint32_t id;
    // Skips 0 and any id still held by a pending timer, so after lastId_ wraps round no id is
    // given to two pending timers at once.
    do {
        id = ++lastId_;
    } while (id == 0 || timerKeys_.count(id));
    // The sequence breaks ties: two timers armed at 1000 ms with delay 0 both fall due at 1000 and
    // run in the order they were armed.
    const TimerKey key{now() + delayMs, nextSeq_++};
    timers_.emplace(key, Timer{id, std::move(callback)});
    timerKeys_.emplace(id, key);
    return id;
}

void Runtime::clearTimeout(std::uint32_t id) {
    auto it = timerKeys_.find(id);
    if (it == timerKeys_.end()) return;
    timers_.erase(it->second);
    timerKeys_.erase(it);
}

std::optional<double> Runtime::nextTimerDue() const {
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.due;
}

void Runtime::post(std::function<void()> completion) {
    completions_.push_back(std::move(completion));
}

void Runtime::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    display::DisplayObject::broadcast(
        lang::make<events::Event>(active ? events::Event::ACTIVATE : events::Event::DEACTIVATE));
    // The application object hears about focus changes too; it sends its own events.
    desktop::NativeApplication::nativeApplication()->setActive(active);
}

void Runtime::setPaused(bool paused) {
    paused_ = paused;
    mixer_->setPaused(paused);
}

void Runtime::reportUncaughtError(std::exception_ptr error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const lang::Error& e) {
        text = e.getStackTrace();
    } catch (const std::exception& e) {
        text = std::string("Error: ") + e.what();
    } catch (...) {
        text = "Error: unknown exception";
    }
    trace(text);
    if (gCurrent) gCurrent->reportedErrors_.push_back(std::move(text));
}

void Runtime::runTurn(bool frame) {
    mixer_->update();
    runQueuedCompletions();
    runDueTimers();
    if (frame) pulseFrame();
}

std::size_t Runtime::runQueuedCompletions() {
    // Only what was queued before this pass: work posted by a completion waits for the next turn.
    std::size_t n = completions_.size();
    std::size_t ran = 0;
    // With 3 queued when the pass begins and 2 posted by those, exactly 3 run and the 2 wait for
    // the next turn.
    while (n-- > 0 && !completions_.empty()) {
        std::function<void()> work = std::move(completions_.front());
        completions_.pop_front();
        ++ran;
        if (work) guarded(work);
    }
    return ran;
}

void Runtime::advanceClock(double& clock, double end, bool stopOnQuit, const std::function<void(double)>& moved) {
    std::int64_t passesWithoutProgress = 0;
    while (!paused() && !(stopOnQuit && quitRequested())) {
        const auto due = nextTimerDue();
        if (!due || *due > end) break;
        // A timer due at or before the clock runs without moving it; the counter grows only while
        // the clock stands still, and any move resets it.
        if (*due > clock) {
            clock = *due;
            passesWithoutProgress = 0;
        } else if (++passesWithoutProgress > 100000) {
            throw lang::IllegalOperationError("Timers keep re-arming without delay; the clock cannot advance.");
        }
        moved(clock);
        runDueTimers();
    }
    // Also reached when paused or quitting, so the clock lands on end even with timers left before
    // it.
    clock = end;
    moved(clock);
}

std::size_t Runtime::runDueTimers() {
    // Timers armed during this pass get a later sequence number and wait for the next pass, so
    // a timer of delay 0 never runs inside the callback that armed it.
    if (paused_) return 0;
    const std::uint64_t limit = nextSeq_;
    const double t = now();
    std::size_t ran = 0;
    while (!timers_.empty()) {
        auto it = timers_.begin();
        if (it->first.due > t || it->first.seq >= limit) break;
        // The entry is removed before the call, so clearTimeout on its own id inside the callback
        // finds nothing, and new timers can be armed freely.
        std::function<void()> callback = std::move(it->second.callback);
        timerKeys_.erase(it->second.id);
        timers_.erase(it);
        ++ran;
        guarded(callback);
    }
    return ran;
}

void Runtime::pulseFrame() {
    if (paused_) return;
    // One event object serves every frame unless a listener kept the previous one.
    if (!frameEvent_ || frameEvent_->refCount() > 1) {
        frameEvent_ = lang::make<events::Event>(events::Event::ENTER_FRAME);
    }
    display::DisplayObject::broadcast(frameEvent_);
}

}  // namespace host
