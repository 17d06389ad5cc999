// Stage3D: contexts arrive on a later turn of the runtime, profiles the device offers, refuses
// or lacks, software drivers, device loss and restore (also with real GL pixels).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/events/ErrorEvent.h"
#include "host/gl/EglPlatform.h"
#include "host/gl/GlDevice.h"
#include "host/headless/HeadlessRuntime.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/Shaders.h"

namespace {

using host::display::Stage3D;
using lang::Ref;

// Each test gets its own headless runtime and Stage3D; the two listeners record every
// context3DCreate as "create:" plus the new context's profile and every error as "error:" plus its
// ID, so tests compare the full sequence.
struct Stage3DFixture : testing::Test {
    host::headless::HeadlessRuntime runtime;
    Ref<Stage3D> stage3D = lang::make<Stage3D>();
    std::vector<std::string> events;

    void SetUp() override {
        stage3D->addEventListener("context3DCreate", lang::Function([this](const Ref<host::events::Event>&) {
                                      // The profile is read from stage3D's current context at
                                      // dispatch time.
                                      events.push_back("create:" + stage3D->context3D()->profile());
                                  }));
        stage3D->addEventListener("error", lang::Function([this](const Ref<host::events::ErrorEvent>& e) {
                                      events.push_back("error:" + std::to_string(e->errorID()));
                                  }));
    }
};

TEST_F(Stage3DFixture, ContextArrivesOnALaterTurn) {
    // The request returns at once, and the context is created only when completions run.
    stage3D->requestContext3D("auto", "standard");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stage3D->context3D(), nullptr);
    runtime.runCompletions();
    EXPECT_THAT(events, testing::ElementsAre("create:standard"));
    // Without a device factory, the headless runtime supplies a null device.
    EXPECT_EQ(stage3D->context3D()->driverInfo(), "Null Device=headless");
}

TEST_F(Stage3DFixture, ProfilesTheDeviceLacksRefusesOrDoesNotKnow) {
    // Only offered profiles can be created, and refused ones are rejected at request time.
    stage3D->setOfferedProfiles({"baseline", "baselineConstrained"});
    stage3D->setRefusedProfiles({"standardExtended"});
    try {
        // A refused profile throws error 3702 synchronously instead of sending an error event.
        stage3D->requestContext3D("auto", "standardExtended");
        ADD_FAILURE() << "refused profile accepted";
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.errorID(), 3702);
    }
    // An unknown profile name and an unknown render mode both throw ArgumentError right away.
    EXPECT_THROW(stage3D->requestContext3D("auto", "fancy"), lang::ArgumentError);
    EXPECT_THROW(stage3D->requestContext3D("direct3d", "baseline"), lang::ArgumentError);
    // "standard" is a known profile but not an offered one, so its failure arrives later as an
    // error event with ID 3702, not as a throw.
    stage3D->requestContext3D("auto", "standard");
    runtime.runCompletions();
    stage3D->requestContext3D("auto", "baseline");
    runtime.runCompletions();
    EXPECT_THAT(events, testing::ElementsAre("error:3702", "create:baseline"));
}

TEST_F(Stage3DFixture, OnlyTheLatestRequestIsAnsweredAndTheOldContextIsDisposed) {
    stage3D->requestContext3D("auto", "baseline");
    runtime.runCompletions();
    Ref<host::display3D::Context3D> first = stage3D->context3D();
    stage3D->requestContext3D("auto", "standard");
    stage3D->requestContext3D("auto", "standardConstrained");
    // The earlier context is disposed by the new request itself, before any completion runs.
    EXPECT_EQ(first->driverInfo(), "Disposed");
    runtime.runCompletions();
    // Of the two pending requests, only the later one is answered.
    EXPECT_THAT(events, testing::ElementsAre("create:baseline", "create:standardConstrained"));
}

TEST_F(Stage3DFixture, SoftwareDriversSaySo) {
    // With the software-driver flag set, even an "auto" request gets a driver whose info starts
    // with "Software".
    stage3D->setSoftwareDriver(true);
    stage3D->requestContext3D("auto", "baseline");
    runtime.runCompletions();
    EXPECT_THAT(stage3D->context3D()->driverInfo(), testing::StartsWith("Software"));
    stage3D->setSoftwareDriver(false);
    // Requesting the "software" mode explicitly still gives a software driver after the flag is
    // cleared.
    stage3D->requestContext3D("software", "baseline");
    runtime.runCompletions();
    EXPECT_THAT(stage3D->context3D()->driverInfo(), testing::HasSubstr("Software"));
}

TEST_F(Stage3DFixture, AFailingDeviceGivesError3702) {
    // The factory reports failure by returning null and writing its reason through the pointer;
    // the reason ends up in the error event's text.
    stage3D->setDeviceFactory([](std::string* why) -> std::unique_ptr<host::display3D::Device> {
        *why = "no GPU here";
        return nullptr;
    });
    Ref<host::events::ErrorEvent> received;
    // This listener comes in addition to the fixture's, and it keeps the event for inspection.
    stage3D->addEventListener("error", lang::Function([&](const Ref<host::events::ErrorEvent>& e) { received = e; }));
    stage3D->requestContext3D("auto", "baseline");
    runtime.runCompletions();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->errorID(), 3702);
    EXPECT_THAT(received->text(), testing::HasSubstr("no GPU here"));
}

TEST_F(Stage3DFixture, LostDeviceReportsDisposedAndRestoreAnnouncesANewContext) {
    stage3D->requestContext3D("auto", "standard");
    runtime.runCompletions();
    Ref<host::display3D::Context3D> old = stage3D->context3D();
    // Losing the device disposes the context at once, and calls on it afterwards must not throw.
    stage3D->loseDevice();
    EXPECT_EQ(old->driverInfo(), "Disposed");
    EXPECT_NO_THROW(old->clear());
    stage3D->restoreDevice();
    // Restoring sends nothing synchronously; the fresh context is announced on the next
    // completion.
    EXPECT_EQ(events.size(), 1u);
    runtime.runCompletions();
    EXPECT_THAT(events, testing::ElementsAre("create:standard", "create:standard"));
    EXPECT_NE(stage3D->context3D(), old);
    EXPECT_NE(stage3D->context3D()->driverInfo(), "Disposed");
    // dispose(true) asks for a new context too; dispose(false) does not.
    stage3D->context3D()->dispose(true);
    runtime.runCompletions();
    EXPECT_EQ(events.size(), 3u);
    stage3D->context3D()->dispose(false);
    runtime.runCompletions();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Stage3DFixture, ListenersSeeTheEventByPriority) {
    std::vector<int> order;
    stage3D->addEventListener("context3DCreate", lang::Function([&] { order.push_back(10); }), false, 10);
    stage3D->addEventListener("context3DCreate", lang::Function([&] { order.push_back(100); }), false, 100);
    stage3D->addEventListener("context3DCreate", lang::Function([&] { order.push_back(5); }), false, 5);
    stage3D->requestContext3D("auto", "baseline");
    runtime.runCompletions();
    // Listeners with higher priority run first, so the order is 100, then 10, then 5.
    EXPECT_THAT(order, testing::ElementsAre(100, 10, 5));
}

// The loss with real pixels: the new context draws again, the old one and its objects stay
// harmless.
TEST_F(Stage3DFixture, GlDeviceLossAndRestore) {
    std::string why;
    // Pixel tests need an EGL display; without one the test is skipped with the reason that
    // available reported.
    if (!host::gl::EglPlatform::available(&why)) GTEST_SKIP() << "no EGL display for pixel tests: " << why;
    stage3D->setDeviceFactory(host::gl::GlDevice::headlessFactory());
    // Draws into a 32 x 32 back buffer: it clears to green, then covers the whole clip square with
    // one triangle with corners (-1,1), (3,1) and (-1,-3), coloured by fragment constant 0, and
    // returns the pixel at (5, 5).
    auto green = [](host::display3D::Context3D& ctx) {
        ctx.configureBackBuffer(32, 32, 0, false);
        ctx.clear(0, 1, 0, 1);
        auto prog = km2test::program(ctx, "mov op, va0", "mov oc, fc0");
        // Three vertices of two values each, matching the float2 format bound at slot 0.
        auto vb = ctx.createVertexBuffer(3, 2);
        const double tri[] = {-1, 1, 3, 1, -1, -3};
        vb->uploadFromVector(tri, 0, 3);
        auto ib = ctx.createIndexBuffer(3);
        const std::uint32_t idx[] = {0, 1, 2};
        ib->uploadFromVector(idx, 0, 3);
        ctx.setProgram(prog);
        const double blue[] = {0, 0, 1, 1};
        ctx.setProgramConstantsFromVector("fragment", 0, blue);
        ctx.setVertexBufferAt(0, vb, 0, "float2");
        ctx.drawTriangles(ib);
        // An opaque bitmap filled with 0 reads back as 0xFF000000 if nothing is copied into it.
        auto shot = lang::make<host::display::BitmapData>(32, 32, false, 0);
        ctx.drawToBitmapData(*shot);
        return shot->getPixel32(5, 5);
    };
    stage3D->requestContext3D("auto", "baseline");
    runtime.runCompletions();
    ASSERT_TRUE(stage3D->context3D());
    auto old = stage3D->context3D();
    // The triangle covers the green clear, so the blue constant is what is read back.
    EXPECT_EQ(green(*old), 0xFF0000FFu);
    auto oldTexture = old->createTexture(4, 4, "bgra", false);
    stage3D->loseDevice();
    EXPECT_EQ(old->driverInfo(), "Disposed");
    EXPECT_EQ(green(*old), 0xFF000000u) << "nothing is drawn or read on a lost device";
    // Objects created on the lost context still accept calls without throwing.
    EXPECT_NO_THROW(oldTexture->uploadFromBitmapData(host::display::BitmapData(4, 4)));
    stage3D->restoreDevice();
    runtime.runCompletions();
    // Two create events: one for the first request and one for the restore.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_THAT(stage3D->context3D()->driverInfo(), testing::StartsWith("OpenGL"));
    EXPECT_EQ(green(*stage3D->context3D()), 0xFF0000FFu);
}

}  // namespace
