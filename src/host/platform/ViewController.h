#pragma once
// A view controller of the platform's user interface, with the answers the system asks it for
// (home indicator, screen edges that defer system gestures) as methods of its class, so they can
// be replaced at run time, and a record of what was asked of it: refreshes of the deferred edges
// and view controllers presented on it. The desktop has no such interface; the record is what
// tests read.

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/platform/ObjectClass.h"
#include "lang/Object.h"

namespace host::platform {

class ViewController : public lang::Object {
public:
    // Screen edges (a bit set).
    static constexpr std::int32_t kEdgeTop = 1, kEdgeLeft = 2, kEdgeBottom = 4, kEdgeRight = 8;

    explicit ViewController(ObjectClass& cls) : class_(&cls) {}

    // The system's base class: home indicator not auto-hidden, no deferred edges.
    static ObjectClass& baseClass();

    // The object's actual class.
    ObjectClass& objectClass() const noexcept { return *class_; }
    // Sends a message: runs the class's method of that name. A class without one is an error.
    lang::Value send(std::string_view selector);

    bool prefersHomeIndicatorAutoHidden() { return send("prefersHomeIndicatorAutoHidden").toBoolean(); }
    std::int32_t preferredScreenEdgesDeferringSystemGestures() {
        return send("preferredScreenEdgesDeferringSystemGestures").toInt32();
    }
    void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++edgeUpdateRequests_; }
    std::int32_t edgeUpdateRequests() const noexcept { return edgeUpdateRequests_; }

    void presentViewController(lang::Ref<ViewController> controller, bool animated);
    struct Presentation {
        lang::Ref<ViewController> controller;
        bool animated;
    };
    const std::vector<Presentation>& presented() const noexcept { return presented_; }

private:
    ObjectClass* class_;
    std::int32_t edgeUpdateRequests_ = 0;
    std::vector<Presentation> presented_;
};

}  // namespace host::platform
