/*
 * Dispatches named messages through the controller's ObjectClass. Replacing or exchanging a method
 * on the class therefore changes what every controller of that class answers. Presentations are
 * only recorded.
 */
#include "host/platform/ViewController.h"

#include <string>
#include <utility>

#include "lang/Error.h"

namespace host::platform {

ObjectClass& ViewController::baseClass() {
    // Built once, on the first call, and never freed, so it outlives every controller that points
    // at it. Its methods answer false and 0, meaning no edges.
    static ObjectClass* base = [] {
        auto* cls = new ObjectClass("UIViewController");
        cls->addMethod("prefersHomeIndicatorAutoHidden", [](lang::Object&) { return lang::Value(false); }, "B16@0:8");
        cls->addMethod("preferredScreenEdgesDeferringSystemGestures", [](lang::Object&) { return lang::Value(0); },
                       "Q16@0:8");
        return cls;
    }();
    return *base;
}

lang::Value ViewController::send(std::string_view selector) {
    Method* method = class_->instanceMethod(selector);
    if (!method || !method->implementation) {
        // A missing method and an empty implementation throw the same error, naming the class and
        // the selector.
        throw lang::Error("-[" + class_->name() + " " + std::string(selector) + "]: unrecognized selector");
    }
    lang::KeepAlive keep(this);
    return method->implementation(*this);
}

void ViewController::presentViewController(lang::Ref<ViewController> controller, bool animated) {
    presented_.push_back(Presentation{std::move(controller), animated});
}

}  // namespace host::platform
