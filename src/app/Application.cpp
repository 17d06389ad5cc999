/*
 * Carries the application from set-up to exit status. setUp checks the data directory, opens the
 * runtime, takes the stage's first Stage3D, sets the storage directory and installs platform
 * services. run then calls the start-up hook, arms the optional device loss, drives the loop,
 * writes the screenshot and asks the fatal-error check. The destructor undoes the services only
 * when they were installed, and releases the Stage3D before the runtime.
 */
#include "app/Application.h"

#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display/PngWriter.h"
#include "host/display/Stage.h"
#include "host/display3D/Context3D.h"
#include "host/events/ErrorEvent.h"
#include "host/events/Event.h"
#include "host/external/ExtensionContext.h"
#include "host/filesystem/File.h"
#include "host/platform/Platform.h"
#include "host/openRuntime.h"
#include "host/trace.h"
#include "lang/Error.h"
#include "native/GameCenterExtension.h"

namespace app {

namespace {

// stat fails for a missing path, so a missing path and a path naming a file both count as not a
// directory.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Application::Application(CommandLine::Options options) : Application(std::move(options), std::cout, std::cerr) {}

Application::Application(CommandLine::Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), start_(&Application::placeholderStart) {}

Application::~Application() {
    // Only undo what installPlatformServices did; with --services none the platform was never
    // installed.
    if (servicesInstalled_) {
        host::external::ExtensionContext::unregisterAll();
        host::platform::Platform::reset();
    }
    stage3D_ = nullptr;
    runtime_.reset();
}

host::Runtime& Application::runtime() const {
    // Calls made before setUp has opened the runtime throw instead of dereferencing null.
    if (!runtime_) throw lang::IllegalOperationError("The application has no runtime before run().");
    return *runtime_;
}

host::display::Stage& Application::nativeStage() const {
    return runtime().stage();
}

void Application::quit() {
    if (runtime_) runtime_->quit();
}

bool Application::setUp() {
    // An empty data directory means none was given and skips the check; a missing one returns
    // false, which run turns into exit status 2.
    if (!options_.dataDirectory.empty() && !isDirectory(options_.dataDirectory)) {
        err_ << "kelpmoor2: the data directory '" << options_.dataDirectory << "' does not exist\n";
        return false;
    }
    host::Runtime::Options runtimeOptions;
    runtimeOptions.width = options_.width;
    runtimeOptions.height = options_.height;
    runtimeOptions.fullscreen = options_.fullscreen;
    runtimeOptions.headless = options_.headless;
    std::vector<std::string> notices;
    runtime_ = host::openRuntime(runtimeOptions, notices);
    for (const std::string& notice : notices) err_ << "kelpmoor2: " << notice << "\n";
    host::Runtime::setCurrent(runtime_.get());
    // The stage must offer at least one Stage3D; the first is the one the start-up hook and the
    // context loss use.
    stage3D_ = runtime_->stage().stage3Ds().front();
    if (!options_.storageDirectory.empty()) host::filesystem::File::setApplicationStorageDirectory(options_.storageDirectory);
    installPlatformServices();
    return true;
}

std::string Application::storageDirectory() const {
    return host::filesystem::File::applicationStorageDirectory()->nativePath();
}

void Application::installPlatformServices() {
    if (options_.services != "local") return;
    host::platform::Platform::installDesktop(storageDirectory());
    native::GameCenterExtension::registerExtension();
    servicesInstalled_ = true;
}

int Application::run() {
    if (!setUp()) return 2;
    try {
        if (start_) start_(*this);
    } catch (...) {
        host::Runtime::reportUncaughtError(std::current_exception());
        err_ << "kelpmoor2: the start-up failed\n";
        return 1;
    }
    if (options_.loseContextAfter > 0) loseContextAfter(options_.loseContextAfter);
    runtime_->run(options_.frames > 0 ? options_.frames : 0);
    if (!options_.screenshot.empty()) {
        try {
            // Writing comes after the loop, so the PNG shows the last frame presented; a failed
            // write is reported and gives status 1 even when the run itself went well.
            host::display::PngWriter::writeFile(*screenshot(), options_.screenshot);
            out_ << "kelpmoor2: screenshot written to " << options_.screenshot << "\n";
        } catch (const lang::Error& e) {
            err_ << "kelpmoor2: cannot write the screenshot: " << e.message() << "\n";
            return 1;
        }
    }
    // Asked after the screenshot so the file still records the error box; with no check set, no
    // run gets the fatal status.
    if (fatalErrorCheck_ && fatalErrorCheck_()) {
        err_ << "kelpmoor2: the run ended in a fatal error (exit status " << kFatalErrorStatus << ")\n";
        return kFatalErrorStatus;
    }
    return 0;
}

void Application::loseContextAfter(std::int64_t frames) {
    framesUntilLoss_ = frames;
    // Counts down once per frame: with frames = 3 it returns on the first two frames and acts on
    // the third, removing itself first so the loss happens once.
    lossListener_ = lang::Function([this] {
        if (--framesUntilLoss_ > 0) return;
        nativeStage().removeEventListener(host::events::Event::ENTER_FRAME, lossListener_);
        host::trace("[kelpmoor2] the GPU device is lost after " + std::to_string(options_.loseContextAfter) + " frames");
        if (stage3D_) stage3D_->restoreDevice();
    });
    nativeStage().addEventListener(host::events::Event::ENTER_FRAME, lossListener_);
}

lang::Ref<host::display::BitmapData> Application::screenshot() {
    return runtime().screenshot();
}

void Application::placeholderStart(Application& app) {
    lang::Ref<host::display::Stage3D> stage3D = app.stage3D();
    host::display::Stage& stage = app.nativeStage();
    host::display::Stage3D* s3d = stage3D.get();
    // On each new context (the first and any announced after a device loss) the back buffer is
    // sized to the stage, never below 32 x 32 pixels.
    stage3D->addEventListener(host::events::Event::CONTEXT3D_CREATE, lang::Function([s3d, &stage] {
        s3d->context3D()->configureBackBuffer(std::max(stage.stageWidth(), 32), std::max(stage.stageHeight(), 32), 0,
                                              false);
    }));
    stage3D->addEventListener("error", lang::Function([](host::events::ErrorEvent* e) {
        host::trace("[kelpmoor2] no GPU context: " + (e ? e->text() : std::string("unknown error")));
    }));
    stage.addEventListener(host::events::Event::ENTER_FRAME, lang::Function([s3d, &stage] {
        const auto& context = s3d->context3D();
        // A missing or disposed context, as between a loss and the new context, skips the frame.
        if (!context || context->isDisposed()) return;
        const int w = std::max(stage.stageWidth(), 32), h = std::max(stage.stageHeight(), 32);
        if (context->backBufferWidth() != w || context->backBufferHeight() != h) {
            context->configureBackBuffer(w, h, 0, false);
        }
        const std::uint32_t c = stage.color();
        // Splits the 0xRRGGBB stage colour into channels scaled to 0..1: 0x336699 gives 0.2, 0.4
        // and 0.6, with alpha 1.
        context->clear(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0);
        context->present();
    }));
    stage3D->requestContext3D("auto", "baseline");
}

}  // namespace app
