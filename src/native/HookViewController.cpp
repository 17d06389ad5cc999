/*
 * Changes two answer methods on the class of the root view controller at run time. hookClass
 * builds, once, a class holding the replacement implementations. doHooks finds the class to change
 * and calls hookMehod for each replacement, which keeps the original implementation under the
 * replacement's name when the class accepts that name. The change is made on the class, not on the
 * one controller.
 */
#include "native/HookViewController.h"

#include "host/platform/Platform.h"
#include "host/platform/ViewController.h"
#include "host/platform/systemLog.h"

namespace native {

using host::platform::ObjectClass;
using host::platform::systemLog;
using host::platform::ViewController;

// Built on first use and kept for the rest of the run. Each method is registered with its name, an
// implementation and a type-encoding string.
ObjectClass& HookViewController::hookClass() {
    static ObjectClass* cls = [] {
        auto* c = new ObjectClass("HookViewController");
        // Answering false keeps the home indicator shown.
        c->addMethod("prefersHomeIndicatorAutoHiddenHooked",
                     [](lang::Object&) {
                         systemLog("[hook] prefersHomeIndicatorAutoHidden");
                         return lang::Value(false);
                     },
                     "B16@0:8");
        // Answering with all four edges asks the system to defer its gestures on every side.
        c->addMethod("preferredScreenEdgesDeferringSystemGesturesHooked",
                     [](lang::Object&) {
                         systemLog("[hook] preferredScreenEdgesDeferringSystemGestures");
                         return lang::Value(ViewController::kEdgeTop | ViewController::kEdgeLeft |
                                            ViewController::kEdgeBottom | ViewController::kEdgeRight);
                     },
                     "Q16@0:8");
        c->addMethod("prefersHomeIndicatorAutoHiddenDefault", [](lang::Object&) { return lang::Value(true); },
                     "B16@0:8");
        c->addMethod("preferredScreenEdgesDeferringSystemGesturesDefault", [](lang::Object&) { return lang::Value(0); },
                     "Q16@0:8");
        return c;
    }();
    return *cls;
}

void HookViewController::doHooks() {
    systemLog("[hook] doHooks");
    host::platform::Device& device = host::platform::Platform::device();
    // Below system version 11 nothing is changed; a missing root view controller also leaves
    // everything as it is.
    if (device.systemVersionNumber() < 11) return;
    const lang::Ref<ViewController> controller = device.rootViewController();
    systemLog("[hook] rootViewController " +
              (controller ? "<" + controller->objectClass().name() + ">" : std::string("(null)")));
    if (!controller) return;
    ObjectClass& cls = controller->objectClass();
    systemLog("[hook] vcClass " + cls.name());
    hookMehod("prefersHomeIndicatorAutoHidden", "prefersHomeIndicatorAutoHiddenHooked", cls);
    hookMehod("preferredScreenEdgesDeferringSystemGestures", "preferredScreenEdgesDeferringSystemGesturesHooked", cls);
    controller->setNeedsUpdateOfScreenEdgesDeferringSystemGestures();
}

void HookViewController::hookMehod(const std::string& target, const std::string& replacement, ObjectClass& cls) {
    systemLog("[hook] hookMehod in class: " + cls.name());
    host::platform::Method* existing = cls.instanceMethod(target);
    host::platform::Method* substitute = hookClass().instanceMethod(replacement);
    // Stays false when either method is missing, and the log then shows 0.
    bool added = false;
    // A class without the target method has nothing to replace.
    if (existing && substitute) {
        // Adding the original implementation under the replacement name keeps it callable, and the
        // target then takes the substitute's implementation. When the add fails, the two
        // implementations are exchanged instead.
        added = cls.addMethod(replacement, existing->implementation, existing->typeEncoding);
        if (added) {
            cls.replaceMethod(target, substitute->implementation, substitute->typeEncoding);
        } else {
            ObjectClass::exchangeImplementations(*existing, *substitute);
        }
    }
    systemLog(std::string("[hook] didAddMethod: ") + (added ? "1" : "0"));
}

}  // namespace native
