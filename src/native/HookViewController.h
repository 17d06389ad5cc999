#pragma once
// Keeps the home indicator visible and defers the system gestures on all four screen edges, on
// system version 11 and later, by replacing two methods of the class of the key window's root
// view controller with methods of its own. The change lasts for the rest of the run; running it
// again on the same class leaves the answers as they are.

#include <string>

#include "host/platform/ObjectClass.h"

namespace native {

class HookViewController {
public:
    HookViewController() = delete;

    // The class holding the replacement methods (and the unused defaults).
    static host::platform::ObjectClass& hookClass();

    // Installs the two replacements on the root view controller's class and asks the controller to
    // refresh its deferred edges.
    static void doHooks();
    // Puts the replacement method in place of the target method in cls.
    static void hookMehod(const std::string& target, const std::string& replacement, host::platform::ObjectClass& cls);
};

}  // namespace native
