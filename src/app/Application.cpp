#include "app/Application.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <sys/stat.h>
#include <thread>

#include "host/display/BitmapData.h"
#include "host/display/PngWriter.h"
#include "host/display/Stage.h"
#include "host/display3D/Context3D.h"
#include "host/events/ErrorEvent.h"
#include "host/events/Event.h"
#include "host/gl/EglPlatform.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/overlay/OverlayRenderer.h"
#include "host/sdl/SdlRuntime.h"
#include "host/trace.h"
#include "lang/Error.h"

namespace app {

namespace {

std::atomic<bool> gStopRequested{false};

extern "C" void onStopSignal(int) {
    gStopRequested = true;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Application::Application(CommandLine::Options options) : Application(std::move(options), std::cout, std::cerr) {}

Application::Application(CommandLine::Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), start_(&Application::placeholderStart) {}

Application::~Application() {
    stage3D_ = nullptr;
    headlessRuntime_.reset();
    sdl_.reset();
}

host::Runtime& Application::runtime() const {
    if (sdl_) return *sdl_;
    if (headlessRuntime_) return *headlessRuntime_;
    throw lang::IllegalOperationError("The application has no runtime before run().");
}

host::display::Stage& Application::nativeStage() const {
    return runtime().stage();
}

void Application::quit() {
    quit_ = true;
    if (sdl_) sdl_->quit();
}

bool Application::setUp() {
    if (!options_.dataDirectory.empty() && !isDirectory(options_.dataDirectory)) {
        err_ << "kelpmoor2: the data directory '" << options_.dataDirectory << "' does not exist\n";
        return false;
    }
    headless_ = options_.headless;
    if (!headless_) {
        host::sdl::SdlRuntime::Options window;
        window.width = options_.width;
        window.height = options_.height;
        window.fullscreen = options_.fullscreen;
        std::string why;
        sdl_ = host::sdl::SdlRuntime::create(window, &why);
        if (!sdl_) {
            err_ << "kelpmoor2: cannot open a window (" << why << "); running headless\n";
            headless_ = true;
        }
    }
    if (headless_) {
        headlessRuntime_ = std::make_unique<host::headless::HeadlessRuntime>();
        headlessRuntime_->stage().setStageSize(options_.width, options_.height);
    }
    host::Runtime::setCurrent(&runtime());

    // The native stage's surfaces: with a window their devices draw into it (the window's device
    // factory is in force when they are made); headless they get one here.
    const auto& surfaces = runtime().stage().stage3Ds();
    if (headless_) {
        host::display::Stage3D::DeviceFactory factory;
        std::string why;
        if (!host::gl::EglPlatform::available(&why)) {
            err_ << "kelpmoor2: no headless OpenGL (" << why << "); the GPU frame stays empty\n";
            factory = host::display::Stage3D::nullDeviceFactory();
        } else {
            // Presented frames are kept: without a window they are the only picture there is.
            capturedFrame_ = std::make_shared<host::headless::CapturingGlPlatform::Frame>();
            factory = host::headless::CapturingGlPlatform::headlessFactory(capturedFrame_);
        }
        for (const auto& surface : surfaces) surface->setDeviceFactory(factory);
    }
    stage3D_ = surfaces.front();
    return true;
}

void Application::loop() {
    if (sdl_) {
        if (options_.frames > 0) {
            sdl_->runFrames(options_.frames);
        } else {
            sdl_->run();
        }
        return;
    }
    host::headless::HeadlessRuntime& rt = *headlessRuntime_;
    if (options_.frames > 0) {
        for (std::int64_t i = 0; i < options_.frames && !quit_; ++i) rt.runFrames(1);
        return;
    }
    // Until stopped: frames paced in real time, so that the run behaves like a windowed one.
    gStopRequested = false;
    auto previousInt = std::signal(SIGINT, onStopSignal);
    auto previousTerm = std::signal(SIGTERM, onStopSignal);
    auto next = std::chrono::steady_clock::now();
    while (!quit_ && !gStopRequested) {
        rt.runFrames(1);
        next += std::chrono::microseconds(static_cast<std::int64_t>(1e6 / rt.stage().frameRate()));
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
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
    loop();
    if (!options_.screenshot.empty()) {
        try {
            host::display::PngWriter::writeFile(*screenshot(), options_.screenshot);
            out_ << "kelpmoor2: screenshot written to " << options_.screenshot << "\n";
        } catch (const lang::Error& e) {
            err_ << "kelpmoor2: cannot write the screenshot: " << e.message() << "\n";
            return 1;
        }
    }
    return 0;
}

lang::Ref<host::display::BitmapData> Application::screenshot() {
    if (sdl_) return sdl_->screenshot();
    host::display::Stage& stage = nativeStage();
    auto bitmap = lang::make<host::display::BitmapData>(std::max(stage.stageWidth(), 1), std::max(stage.stageHeight(), 1),
                                                         false, 0xFF000000u | stage.color());
    if (capturedFrame_) capturedFrame_->paint(*bitmap);
    host::overlay::OverlayRenderer::composeOver(stage, *bitmap);
    return bitmap;
}

void Application::placeholderStart(Application& app) {
    lang::Ref<host::display::Stage3D> stage3D = app.stage3D();
    host::display::Stage& stage = app.nativeStage();
    host::display::Stage3D* s3d = stage3D.get();
    stage3D->addEventListener(host::events::Event::CONTEXT3D_CREATE, lang::Function([s3d, &stage] {
        s3d->context3D()->configureBackBuffer(std::max(stage.stageWidth(), 32), std::max(stage.stageHeight(), 32), 0,
                                              false);
    }));
    stage3D->addEventListener("error", lang::Function([](host::events::ErrorEvent* e) {
        host::trace("[kelpmoor2] no GPU context: " + (e ? e->text() : std::string("unknown error")));
    }));
    stage.addEventListener(host::events::Event::ENTER_FRAME, lang::Function([s3d, &stage] {
        const auto& context = s3d->context3D();
        if (!context || context->isDisposed()) return;
        const int w = std::max(stage.stageWidth(), 32), h = std::max(stage.stageHeight(), 32);
        if (context->backBufferWidth() != w || context->backBufferHeight() != h) {
            context->configureBackBuffer(w, h, 0, false);
        }
        const std::uint32_t c = stage.color();
        context->clear(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0);
        context->present();
    }));
    stage3D->requestContext3D("auto", "baseline");
}

}  // namespace app
