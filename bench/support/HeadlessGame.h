#pragma once
// The whole game on the headless runtime, for the benchmarks that time what a player waits for:
// a runtime on the real clock (the loader's fades and time slices are timed by it), and the
// teardown that makes the next start a first start again.
#include <chrono>
#include <filesystem>

#include "Main.h"
#include "host/headless/HeadlessRuntime.h"

namespace km2bench {

class RealClockRuntime : public host::headless::HeadlessRuntime {
public:
    double now() const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A new empty folder "km2bench-XXXXXX" in the system's temporary folder for a benchmark's game
// data; aborts when none can be made.
std::filesystem::path temporaryDirectory();

// Disposes the engine of `main`, takes `main` off the runtime's stage and puts the statics of the
// game, of the engine's context and hooks and of the host's file directories back to their start
// values; the runtime is no longer current afterwards.
void tearDownGame(lang::Ref<game::Main>& main, host::headless::HeadlessRuntime& runtime);

}  // namespace km2bench
