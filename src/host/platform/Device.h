#pragma once
// What the extension asks of the device: the system version, the key window's bottom safe-area
// inset and its root view controller, and which platform classes exist. The desktop values:
// system version "50.0" (the host's own major version), no safe area, a root view controller
// of its own class whose settings are only recorded.

#include <memory>
#include <string>
#include <utility>

#include "host/platform/ObjectClass.h"
#include "host/platform/ViewController.h"
#include "lang/Object.h"

namespace host::platform {

class Device {
public:
    Device();

    const std::string& systemVersion() const noexcept { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    // The system version read as a number, as the platform's floatValue reads it: the leading
    // decimal number ("10.3.1" gives 10.3), 0 when there is none.
    double systemVersionNumber() const;

    double safeAreaInsetBottom() const noexcept { return safeAreaInsetBottom_; }
    void setSafeAreaInsetBottom(double inset) { safeAreaInsetBottom_ = inset; }

    // The key window's root view controller; null when there is none (yet).
    const lang::Ref<ViewController>& rootViewController() const noexcept { return rootViewController_; }
    void setRootViewController(lang::Ref<ViewController> controller) { rootViewController_ = std::move(controller); }

private:
    std::string systemVersion_ = "50.0";
    double safeAreaInsetBottom_ = 0.0;
    std::unique_ptr<ObjectClass> rootClass_;
    lang::Ref<ViewController> rootViewController_;
};

}  // namespace host::platform
