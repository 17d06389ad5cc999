// The view-controller settings that every new extension context applies: the root view
// controller keeps the home indicator and defers the system gestures on all edges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/external/ExtensionContext.h"
#include "host/platform/ViewController.h"
#include "native/GameCenterExtension.h"
#include "native/HookViewController.h"
#include "support/ExtensionFixture.h"

namespace {

using host::platform::ViewController;

// Fixture on ExtensionFixture, whose device and systemLog the tests use to watch what the hooks do
// to the root view controller.
class HookViewControllerTest : public km2test::ExtensionFixture {
protected:
    // Each call builds a new extension context under the GameCenter extension ID; the tests below
    // show that every creation runs the hooks again.
    lang::Ref<host::external::ExtensionContext> newContext() {
        return host::external::ExtensionContext::createExtensionContext(native::GameCenterExtension::kExtensionID,
                                                                        "GameCenter");
    }
};

TEST_F(HookViewControllerTest, EachContextKeepsTheHomeIndicatorAndDefersAllEdges) {
    // The root controller's answers are read before any context exists, so the baseline is the
    // unhooked behaviour.
    const auto& root = device->rootViewController();
    EXPECT_FALSE(root->prefersHomeIndicatorAutoHidden());
    EXPECT_EQ(root->preferredScreenEdgesDeferringSystemGestures(), 0);
    auto first = newContext();
    // The first context on version 11 or later finds the root controller's class and adds two
    // methods to it, each logged with didAddMethod 1.
    EXPECT_EQ(systemLog, (std::vector<std::string>{"[hook] doHooks", "[hook] rootViewController <DesktopViewController>",
                                                   "[hook] vcClass DesktopViewController",
                                                   "[hook] hookMehod in class: DesktopViewController",
                                                   "[hook] didAddMethod: 1",
                                                   "[hook] hookMehod in class: DesktopViewController",
                                                   "[hook] didAddMethod: 1"}));
    // Besides installing the methods, the hook asks the controller once to re-read its deferred
    // edges.
    EXPECT_EQ(root->edgeUpdateRequests(), 1);
    systemLog.clear();
    EXPECT_FALSE(root->prefersHomeIndicatorAutoHidden());
    // After hooking, the home-indicator answer stays false while the edges answer goes from 0 to
    // 15, and each query now passes through the hook, as the log shows.
    EXPECT_EQ(root->preferredScreenEdgesDeferringSystemGestures(), 15);
    EXPECT_EQ(systemLog, (std::vector<std::string>{"[hook] prefersHomeIndicatorAutoHidden",
                                                   "[hook] preferredScreenEdgesDeferringSystemGestures"}));
    // The former answers stay reachable under the replacement names.
    EXPECT_EQ(root->send("preferredScreenEdgesDeferringSystemGesturesHooked"), lang::Value(0));

    // A second context on the same class: nothing is added, the answers stay.
    systemLog.clear();
    // The class already has the methods, so both additions report 0; the edge update is still
    // requested, which raises the count to 2.
    auto second = newContext();
    EXPECT_EQ(systemLogLines("[hook] didAddMethod"),
              (std::vector<std::string>{"[hook] didAddMethod: 0", "[hook] didAddMethod: 0"}));
    EXPECT_FALSE(root->prefersHomeIndicatorAutoHidden());
    EXPECT_EQ(root->preferredScreenEdgesDeferringSystemGestures(), 15);
    EXPECT_EQ(root->edgeUpdateRequests(), 2);

    // Other controllers of the system's base class keep the defaults.
    ViewController other(ViewController::baseClass());
    // The swap touches only the root's own class, so a controller built from the base class still
    // answers 0.
    EXPECT_EQ(other.preferredScreenEdgesDeferringSystemGestures(), 0);
}

TEST_F(HookViewControllerTest, NothingChangesBelowVersion11OrWithoutARootViewController) {
    // Below version 11 the hook logs its entry and then returns without looking for a root
    // controller.
    device->setSystemVersion("10.3");
    newContext();
    EXPECT_EQ(systemLog, (std::vector<std::string>{"[hook] doHooks"}));
    device->setSystemVersion("11.0");
    const lang::Ref<ViewController> root = device->rootViewController();
    // The root is kept in a local ref before being removed, so its state can still be checked
    // after the hook sees null.
    device->setRootViewController(nullptr);
    systemLog.clear();
    newContext();
    EXPECT_EQ(systemLog, (std::vector<std::string>{"[hook] doHooks", "[hook] rootViewController (null)"}));
    // With no root controller the hook stops at the null check, so the old root is never changed
    // or asked to update its edges.
    EXPECT_EQ(root->preferredScreenEdgesDeferringSystemGestures(), 0);
    EXPECT_EQ(root->edgeUpdateRequests(), 0);
}

}  // namespace
