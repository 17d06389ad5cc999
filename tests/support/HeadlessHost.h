#pragma once
// The headless runtime fixture: a HeadlessRuntime made current (virtual clock at 0; nothing
// happens unless a test pumps it), its native stage, a GPU for the stage's first Stage3D, and
// the trace output captured. The GPU is chosen per fixture:
//   Gpu::Recording  RecordingDevice (every device made is kept in `devices`, the present last)
//   Gpu::Null       the null device (no pixels, nothing recorded)
//   Gpu::Gl         OpenGL through EGL surfaceless; what is presented lands in `glFrame`
//                   (glAvailable says whether this machine has it; tests skip without it)
// Dropping the fixture leaves clean statics (resetStatics), so that several can follow each
// other inside one test. Use it as a base or member of a GoogleTest fixture, or on its own.

#include <memory>
#include <string>
#include <vector>

#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/headless/CapturingGlPlatform.h"
#include "host/headless/HeadlessRuntime.h"
#include "support/RecordingDevice.h"
#include "support/TraceCapture.h"

namespace km2test {

enum class Gpu { Recording, Null, Gl };

class HeadlessHost {
public:
    explicit HeadlessHost(Gpu gpu = Gpu::Recording);
    virtual ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Whether Gpu::Gl can make a context here; `why` says why not.
    static bool glAvailable(std::string* why = nullptr);

    host::display::Stage& nativeStage() const { return runtime->stage(); }
    host::display::Stage3D& stage3D() const { return *nativeStage().stage3Ds()[0]; }
    // The present recording device (Gpu::Recording).
    RecordingDevice& device() const { return *devices.back(); }

    // One native frame `ms` after the previous one.
    void frame(double ms = 1000.0 / 60.0);
    // The device goes away and the Stage3D makes a new context for the same profile, announced
    // at once; an error escaping a listener on the way fails the test.
    void loseAndRestoreDevice();

    TraceCapture trace;
    std::unique_ptr<host::headless::HeadlessRuntime> runtime;
    std::vector<RecordingDevice*> devices;
    std::shared_ptr<host::headless::CapturingGlPlatform::Frame> glFrame;
};

}  // namespace km2test
