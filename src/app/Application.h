#pragma once
// The kelpmoor2 application: opens the runtime, sets up the native stage and its Stage3D, runs
// the start-up hook and the loop, and writes the screenshot.
//
// The runtime is the one host::openRuntime picks: an SDL window unless --headless is given or no
// window can be opened (it then says why on the error stream and runs headless: the virtual
// clock advances one frame per frame; with --frames the frames run as fast as they can, without
// it they are paced in real time until SIGINT or SIGTERM). Each back end sets up the GPU device
// of the stage's Stage3Ds itself (headless: a GL device on a surfaceless EGL context whose
// presented frames are kept for the screenshot, or a NullDevice when EGL is not available, also
// said on the error stream); the application holds it as a host::Runtime and never asks which.
//
// The start-up hook runs once the runtime, the stage and the Stage3D exist, before the first
// frame; it is where the engine and the root class are created. Until one is set, the start-up
// requests a context on the Stage3D and clears the back buffer to the stage colour and presents
// it every frame.
//
// Platform services (--services): "local" installs the desktop's game service and cloud store on
// the storage directory and makes the platform-services extension available to the game; "none"
// leaves both out, so the game finds no extension.
//
// The screenshot is the whole stage as shown: stage colour, the last presented back buffer at
// the Stage3D's position, and the native overlay on top; drawable-sized for a window.
//
// The fatal-error check is asked once the loop has ended (after the screenshot is written):
// when the run ended in the game's fatal-error box, the run's status is kFatalErrorStatus, so a
// script sees the failure while the screenshot still shows the box. The box does not end the loop:
// a window keeps showing it until it is closed.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "host/display/Stage3D.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace host {
class Runtime;
}
namespace host::display {
class BitmapData;
class Stage;
}

namespace app {

class Application {
public:
    using Start = std::function<void(Application&)>;
    using FatalErrorCheck = std::function<bool()>;

    // The status of a run that ended in the fatal-error box: 1 says that no usable result came
    // (the start-up failed, the screenshot was not written), 2 that an option was unusable.
    static constexpr int kFatalErrorStatus = 3;

    explicit Application(CommandLine::Options options);
    Application(CommandLine::Options options, std::ostream& out, std::ostream& err);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void setStart(Start start) { start_ = std::move(start); }
    void setFatalErrorCheck(FatalErrorCheck check) { fatalErrorCheck_ = std::move(check); }

    // Runs the whole application; returns the process exit code (0, 1 for a failure at run time,
    // 2 for an unusable option value such as a missing data directory, kFatalErrorStatus for a
    // run that ended in the fatal-error box).
    int run();

    // Valid from the start-up hook on.
    host::Runtime& runtime() const;
    host::display::Stage& nativeStage() const;
    // The native stage's first Stage3D (stage3Ds()[0]), with the device its runtime sets up.
    const lang::Ref<host::display::Stage3D>& stage3D() const noexcept { return stage3D_; }
    const CommandLine::Options& options() const noexcept { return options_; }
    // The runtime's storage directory: --storage, or its default (host::filesystem::File).
    std::string storageDirectory() const;

    // The stage as shown now (see above).
    lang::Ref<host::display::BitmapData> screenshot();
    // Asks the loop to end after the present frame.
    void quit();

    // The start-up used until the engine exists: a context on the Stage3D, cleared to the stage
    // colour and presented every frame.
    static void placeholderStart(Application& app);

private:
    bool setUp();
    void installPlatformServices();
    // --lose-context-after: the device of the Stage3D goes after `frames` frames, and a new
    // context is announced.
    void loseContextAfter(std::int64_t frames);

    CommandLine::Options options_;
    std::ostream& out_;
    std::ostream& err_;
    Start start_;
    FatalErrorCheck fatalErrorCheck_;
    std::unique_ptr<host::Runtime> runtime_;
    lang::Ref<host::display::Stage3D> stage3D_;
    bool servicesInstalled_ = false;
    std::int64_t framesUntilLoss_ = 0;
    lang::Function lossListener_;
};

}  // namespace app
