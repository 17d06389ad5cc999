/*
 * Builds a headless runtime whose clock moves only when pumped, and installs a Stage3D device
 * factory for as long as the runtime lives. Frames run either a fixed number of times or in real
 * time until a quit or a stop signal. Screenshots layer the stage colour, then the captured GPU
 * picture, then the overlay.
 */
#include "host/headless/HeadlessRuntime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/gl/EglPlatform.h"
#include "host/headless/CapturingGlPlatform.h"
#include "host/overlay/OverlayRenderer.h"
#include "lang/Error.h"

namespace host::headless {

namespace {

// Set only by the signal handler; run() clears it before each unbounded loop.
std::atomic<bool> gStopRequested{false};

extern "C" void onStopSignal(int) {
    gStopRequested = true;
}

}  // namespace

std::unique_ptr<HeadlessRuntime> HeadlessRuntime::create(const Options& options, std::string* gpuProblem) {
    auto runtime = std::make_unique<HeadlessRuntime>();
    runtime->stage().setStageSize(options.width, options.height);
    // The previous default factory is saved and ownsDefaultFactory_ is set, so only runtimes made
    // here put that factory back when destroyed.
    runtime->previousDefaultFactory_ = display::Stage3D::defaultDeviceFactory();
    runtime->ownsDefaultFactory_ = true;
    std::string why;
    if (gl::EglPlatform::available(&why)) {
        // Presented frames are kept: without a window they are the only picture there is.
        runtime->capturedFrame_ = std::make_shared<CapturedFrame>();
        display::Stage3D::setDefaultDeviceFactory(CapturingGlPlatform::headlessFactory(runtime->capturedFrame_));
    } else {
        if (gpuProblem) *gpuProblem = why;
        display::Stage3D::setDefaultDeviceFactory(display::Stage3D::nullDeviceFactory());
    }
    return runtime;
}

HeadlessRuntime::HeadlessRuntime() : audio_(*mixer()) {}

HeadlessRuntime::~HeadlessRuntime() {
    if (ownsDefaultFactory_) display::Stage3D::setDefaultDeviceFactory(previousDefaultFactory_);
}

void HeadlessRuntime::advance(double ms) {
    // Negative and NaN steps both fail ms > 0.0 and become 0.
    if (!(ms > 0.0)) ms = 0.0;
    advanceClock(now_, now_ + ms, false, [this](double at) { audio_.advanceTo(at); });
}

void HeadlessRuntime::runFrames(std::int32_t n, double msPerFrame) {
    // The default of -1, and NaN, fall back to one frame at the stage rate; for example, 60 fps
    // gives about 16.67 ms.
    if (!(msPerFrame >= 0.0)) msPerFrame = 1000.0 / stage().frameRate();
    for (std::int32_t i = 0; i < n; ++i) {
        advance(msPerFrame);
        runFrame();
    }
}

std::int64_t HeadlessRuntime::run(std::int64_t frames) {
    std::int64_t ran = 0;
    if (frames > 0) {
        for (; ran < frames && !quitRequested(); ++ran) runFrames(1);
        return ran;
    }
    // Until stopped: frames paced in real time, so that the run behaves like a windowed one.
    gStopRequested = false;
    auto previousInt = std::signal(SIGINT, onStopSignal);
    auto previousTerm = std::signal(SIGTERM, onStopSignal);
    auto next = std::chrono::steady_clock::now();
    while (!quitRequested() && !gStopRequested) {
        runFrames(1);
        ++ran;
        // Each deadline is one frame after the previous one. When a frame runs late, the deadline
        // moves to now, so no burst of catch-up frames follows.
        next += std::chrono::microseconds(static_cast<std::int64_t>(1e6 / stage().frameRate()));
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
    // The handlers that were installed before the loop are put back.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return ran;
}

lang::Ref<display::BitmapData> HeadlessRuntime::screenshot() {
    display::Stage& s = stage();
    // The bitmap is at least 1x1, filled with the stage colour made opaque; the captured picture
    // and then the overlay go on top of it.
    auto bitmap = lang::make<display::BitmapData>(std::max(s.stageWidth(), 1), std::max(s.stageHeight(), 1), false,
                                                  0xFF000000u | s.color());
    if (capturedFrame_) capturedFrame_->paint(*bitmap);
    overlay::OverlayRenderer::composeOver(s, *bitmap);
    return bitmap;
}

}  // namespace host::headless
