#pragma once
// The runtime for tests and headless runs: a virtual clock that starts at 0, and nothing
// happens unless the test pumps it.
//
//   advance(ms)        moves the clock forward, running the timers that fall due on the way in
//                      due order; the clock reads each timer's due time while it runs, and
//                      timers armed meanwhile run too when they fall due within the step.
//   runTimers()        the timers due now (those armed by them wait for the next call).
//   runCompletions()   the completions queued so far (those they queue wait for the next call).
//   runFrame()         one frame turn at the present time: completions, due timers, then the
//                      "enterFrame" broadcast (Runtime::runTurn).
//   runFrames(n, ms)   n times: advance(ms), then runFrame(). ms defaults to one frame at the
//                      stage's frame rate.

#include <cstdint>

#include "host/Runtime.h"

namespace host::headless {

class HeadlessRuntime : public Runtime {
public:
    HeadlessRuntime();
    ~HeadlessRuntime() override;

    double now() const override { return now_; }

    void advance(double ms);
    std::size_t runTimers() { return runDueTimers(); }
    std::size_t runCompletions() { return runQueuedCompletions(); }
    void runFrame() { runTurn(true); }
    void runFrames(std::int32_t n, double msPerFrame = -1.0);

private:
    double now_ = 0.0;
};

}  // namespace host::headless
