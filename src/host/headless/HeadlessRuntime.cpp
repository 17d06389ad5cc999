#include "host/headless/HeadlessRuntime.h"

#include "host/display/Stage.h"
#include "lang/Error.h"

namespace host::headless {

HeadlessRuntime::HeadlessRuntime() = default;
HeadlessRuntime::~HeadlessRuntime() = default;

void HeadlessRuntime::advance(double ms) {
    if (!(ms > 0.0)) ms = 0.0;
    const double end = now_ + ms;
    // Timers that keep arming timers of delay 0 would hold the clock still for ever; a test in
    // that state gets an error instead of a hang.
    std::int64_t passesWithoutProgress = 0;
    for (;;) {
        const auto due = nextTimerDue();
        if (!due || *due > end) break;
        if (*due > now_) {
            now_ = *due;
            passesWithoutProgress = 0;
        } else if (++passesWithoutProgress > 100000) {
            throw lang::IllegalOperationError("Timers keep re-arming without delay; the clock cannot advance.");
        }
        runDueTimers();
    }
    now_ = end;
}

void HeadlessRuntime::runFrames(std::int32_t n, double msPerFrame) {
    if (!(msPerFrame >= 0.0)) msPerFrame = 1000.0 / stage().frameRate();
    for (std::int32_t i = 0; i < n; ++i) {
        advance(msPerFrame);
        runFrame();
    }
}

}  // namespace host::headless
