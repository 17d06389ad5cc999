/*
 * Drives app::Application from a CommandLine::Options value: each test fills in the options,
 * builds the application with two string streams as its output and error streams, installs a start
 * callback with setStart and calls run. It then checks the exit status, the text in the streams
 * and what the callback recorded. The tests cover four things. A headless run composes the stage
 * colour, the presented Stage3D frame and a display-list overlay into the screenshot. With no
 * display variables the run falls back to the headless runtime. A missing data directory gives
 * status 2 and an unwritable screenshot gives status 1. The services option turns GameCenter
 * support on or off.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/Application.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/display3D/Context3D.h"
#include "host/events/Event.h"
#include "host/filesystem/File.h"
#include "host/gl/EglPlatform.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/text/TextField.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "support/TemporaryDirectory.h"

namespace {

using app::Application;
using app::CommandLine;

// Removes the variables that let SDL find a display, for the duration of a test.
class NoDisplay {
public:
    // Each variable's value is saved before it is unset, and nullopt is saved when it was not set
    // at all, so the destructor can tell which ones to put back.
    NoDisplay() {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    // Only variables that had a value are set again, overwriting whatever the test left. Ones that
    // were absent at construction stay unset, because the constructor already removed them.
    ~NoDisplay() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
        }
    }

private:
    // All three are cleared together, so none of them can lead SDL to a display while the object
    // lives.
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // Pairs of a variable name from kNames and its saved value, where nullopt marks a variable
    // that was not set.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The same name always gives the same path under the system temporary directory, so a test that
// writes there removes the file before and after its run.
std::filesystem::path tempFile(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("km2-app-") + name);
}

TEST(Application, HeadlessRunWritesTheLastFrameWithTheOverlayOnTop) {
    std::string why;
    // The test needs a working EGL display; the reason it is missing goes into the skip message
    // instead of failing the run.
    if (!host::gl::EglPlatform::available(&why)) GTEST_SKIP() << "no headless OpenGL here: " << why;
    CommandLine::Options options;
    options.headless = true;
    options.width = 200;
    options.height = 100;
    // Four frames, so the ENTER_FRAME counter below is expected to reach exactly 4.
    options.frames = 4;
    options.screenshot = tempFile("shot.png").string();
    // A screenshot left from an earlier run is removed, so the exists check below proves this run
    // wrote one.
    std::filesystem::remove(options.screenshot);
    std::ostringstream out, err;
    Application application(options, out, err);
    int frames = 0;
    application.setStart([&](Application& app) {
        auto& stage = app.nativeStage();
        EXPECT_EQ(stage.stageWidth(), 200);
        // The application's own stage3D is the first entry of the stage's Stage3D list.
        EXPECT_EQ(app.stage3D(), stage.stage3Ds().front());
        stage.setColor(0x336699);
        auto* stage3D = app.stage3D().get();
        stage3D->setX(100.0);  // the GPU frame covers the right half
        // The back buffer can only be configured once the context exists. 100x100 at x = 100 fills
        // the right half of the 200x100 stage.
        stage3D->addEventListener(host::events::Event::CONTEXT3D_CREATE, lang::Function([stage3D] {
            stage3D->context3D()->configureBackBuffer(100, 100, 0, false);
        }));
        stage.addEventListener(host::events::Event::ENTER_FRAME, lang::Function([stage3D, &frames] {
            ++frames;
            const auto& context = stage3D->context3D();
            // Frames that run before the context is created are counted but draw nothing.
            if (!context) return;
            context->clear(0.0, 1.0, 0.0, 1.0);
            context->present();
            context->clear(1.0, 0.0, 0.0, 1.0);  // as the engine does: cleared again after presenting
        }));
        stage3D->requestContext3D("auto", "baseline");
        // The label spans x 90 to 110 and y 45 to 55, straddling the x = 100 edge of the GPU
        // frame. Pixel (95, 50) therefore lies over the stage colour and (105, 50) over the GPU
        // frame.
        auto label = lang::make<host::text::TextField>();
        label->setBackground(true);
        label->setBackgroundColor(0xAA0000);
        label->setWidth(20.0);
        label->setHeight(10.0);
        label->setX(90.0);
        label->setY(45.0);
        stage.addChild(label);
    });
    // The error stream is printed on failure so the reason for a non-zero status shows in the test
    // output.
    ASSERT_EQ(application.run(), 0) << err.str();
    EXPECT_EQ(frames, 4);
    // The headless option selects the headless runtime.
    EXPECT_NE(dynamic_cast<host::headless::HeadlessRuntime*>(&application.runtime()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(options.screenshot));
    EXPECT_NE(out.str().find("screenshot written"), std::string::npos);

    // Pixels read back as 32-bit values with an opaque alpha byte added. For example,
    // setColor(0x336699) reads as 0xFF336699 and clear(0, 1, 0, 1) as 0xFF00FF00.
    auto shot = application.screenshot();
    EXPECT_EQ(shot->width(), 200);
    EXPECT_EQ(shot->getPixel32(10, 10), 0xFF336699u);   // stage colour
    EXPECT_EQ(shot->getPixel32(150, 10), 0xFF00FF00u);  // the presented frame, not the later clear
    EXPECT_EQ(shot->getPixel32(95, 50), 0xFFAA0000u);   // overlay over the stage colour
    EXPECT_EQ(shot->getPixel32(105, 50), 0xFFAA0000u);  // and over the GPU frame
    std::filesystem::remove(options.screenshot);
}

// Headless is left unset here; clearing the display variables alone must make the run choose the
// headless runtime and say why on the error stream.
TEST(Application, WithoutADisplayItSaysSoAndRunsHeadless) {
    // Lives until the end of the test, so the environment is restored even when an expectation
    // fails.
    NoDisplay noDisplay;
    CommandLine::Options options;
    options.frames = 2;
    std::ostringstream out, err;
    Application application(options, out, err);
    bool started = false;
    application.setStart([&](Application& app) {
        started = true;
        // The fallback has already happened by the time the start callback runs, not only after
        // run returns.
        EXPECT_NE(dynamic_cast<host::headless::HeadlessRuntime*>(&app.runtime()), nullptr);
    });
    EXPECT_EQ(application.run(), 0);
    EXPECT_TRUE(started);
    EXPECT_NE(dynamic_cast<host::headless::HeadlessRuntime*>(&application.runtime()), nullptr);
    EXPECT_NE(err.str().find("no display"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("running headless"), std::string::npos) << err.str();
}

// A data directory that does not exist makes run return 2 before the start callback is ever
// called.
TEST(Application, AMissingDataDirectoryIsAnError) {
    CommandLine::Options options;
    options.headless = true;
    options.frames = 1;
    options.dataDirectory = tempFile("no-such-dir").string();
    std::ostringstream out, err;
    Application application(options, out, err);
    bool started = false;
    application.setStart([&](Application&) { started = true; });
    EXPECT_EQ(application.run(), 2);
    EXPECT_FALSE(started);
    EXPECT_NE(err.str().find("does not exist"), std::string::npos);
}

// The screenshot's parent directory does not exist. The frames run, but the failed write turns the
// status into 1.
TEST(Application, AScreenshotThatCannotBeWrittenFailsTheRun) {
    CommandLine::Options options;
    options.headless = true;
    options.frames = 1;
    options.screenshot = tempFile("no-such-dir/shot.png").string();
    std::ostringstream out, err;
    Application application(options, out, err);
    application.setStart([](Application&) {});
    EXPECT_EQ(application.run(), 1);
    EXPECT_NE(err.str().find("cannot write the screenshot"), std::string::npos) << err.str();
}

TEST(Application, PlatformServicesFollowTheServicesSetting) {
    using net::zorovovirezud::ANETolvaneIOS::GameCenter;
    // Both settings are run through the same steps, so only the mode decides the three results
    // checked below.
    for (const std::string mode : {"local", "none"}) {
        // A fresh storage directory per mode, so the existence of cloud-store.txt reflects only
        // this iteration.
        km2test::TemporaryDirectory storage;
        CommandLine::Options options;
        options.headless = true;
        options.frames = 1;
        options.storageDirectory = storage.path();
        options.services = mode;
        std::ostringstream out, err;
        bool supported = false, cloud = false;
        {
            Application application(options, out, err);
            application.setStart([&](Application&) {
                GameCenter::init();
                supported = GameCenter::isSupported();
                cloud = GameCenter::isCloudSupported();
                // A store and a sync are issued in both modes. Only with "local" does a
                // cloud-store.txt appear in the storage directory.
                GameCenter::iCloudStore("k2save.bin", "AQAAAAIAAAA=");
                GameCenter::iCloudSync();
            });
            EXPECT_EQ(application.run(), 0) << err.str();
            EXPECT_EQ(application.storageDirectory(), storage.path());
        }
        // GameCenter and File keep static state; it is reset so the next mode and later tests
        // start from scratch.
        GameCenter::reset();
        host::filesystem::File::resetForTests();
        EXPECT_EQ(supported, mode == "local") << mode;
        EXPECT_EQ(cloud, mode == "local") << mode;
        EXPECT_EQ(std::filesystem::exists(storage.file("cloud-store.txt")), mode == "local") << mode;
    }
}

}  // namespace
