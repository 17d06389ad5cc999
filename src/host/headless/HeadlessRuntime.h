#pragma once
// The runtime for tests and headless runs: a virtual clock that starts at 0, and nothing
// happens unless the runtime is pumped.
//
//   advance(ms)        moves the clock forward, running the timers that fall due on the way in
//                      due order; the clock reads each timer's due time while it runs, and
//                      timers armed meanwhile run too when they fall due within the step.
//                      While paused (System.pause) the clock moves and nothing else happens.
//   runTimers()        the timers due now (those armed by them wait for the next call).
//   runCompletions()   the completions queued so far (those they queue wait for the next call).
//   runFrame()         one frame turn at the present time: completions, due timers, then the
//                      "enterFrame" broadcast (Runtime::runTurn).
//   runFrames(n, ms)   n times: advance(ms), then runFrame(). ms defaults to one frame at the
//                      stage's frame rate.
//   run(frames)        the application's loop: runFrames(1) until `frames` frames have run, as
//                      fast as they go; without a count, paced in real time until quit, SIGINT
//                      or SIGTERM.
//
// GPU: a runtime made with create() sets up the device of its stage's Stage3Ds as the window
// back end does: while it lives, new Stage3Ds get GlDevices on a surfaceless EGL context whose
// presented back buffers are kept on the GPU for the screenshot (read back only when one is
// taken), or NullDevices when EGL is not available
// (it installs its device factory as Stage3D's default and puts the previous one back when
// destroyed). A runtime made with the constructor leaves the devices to the test.
//
// The native cursor is recorded (cursors()).
//
// Sound goes to a null sink (audio()) that the clock drives: advance mixes the time that passes,
// up to each timer's due time before that timer runs. Tests can capture what was mixed.

#include <cstdint>
#include <memory>
#include <string>

#include "host/Runtime.h"
#include "host/display/Stage3D.h"
#include "host/headless/CapturedFrame.h"
#include "host/headless/RecordingCursorHost.h"
#include "host/media/CaptureSink.h"

namespace host::headless {

class HeadlessRuntime : public Runtime {
public:
    // The stage has options.width x options.height pixels. When the GPU cannot be had, the
    // reason goes to `gpuProblem` (the Stage3Ds then get NullDevices).
    static std::unique_ptr<HeadlessRuntime> create(const Options& options, std::string* gpuProblem = nullptr);

    HeadlessRuntime();
    ~HeadlessRuntime() override;

    double now() const override { return now_; }

    void advance(double ms);
    std::size_t runTimers() { return runDueTimers(); }
    std::size_t runCompletions() { return runQueuedCompletions(); }
    void runFrame() { runTurn(true); }
    void runFrames(std::int32_t n, double msPerFrame = -1.0);

    std::int64_t run(std::int64_t frames = 0) override;
    // Stage-sized: the stage colour, the last presented back buffer when the GPU is captured,
    // and the native overlay.
    lang::Ref<display::BitmapData> screenshot() override;
    // The sound output.
    media::CaptureSink& audio() noexcept { return audio_; }
    // The last presented back buffer of the devices create() set up; null without them.
    CapturedFrame* capturedFrame() noexcept { return capturedFrame_.get(); }
    // The native cursor's calls.
    RecordingCursorHost& cursors() noexcept { return cursors_; }
    ui::CursorHost* cursorHost() noexcept override { return &cursors_; }

private:
    double now_ = 0.0;
    bool ownsDefaultFactory_ = false;
    display::Stage3D::DeviceFactory previousDefaultFactory_;
    std::shared_ptr<CapturedFrame> capturedFrame_;
    media::CaptureSink audio_;
    RecordingCursorHost cursors_;
};

}  // namespace host::headless
