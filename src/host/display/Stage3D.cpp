/*
 * Creates Context3D objects for a stage surface on a later turn of the runtime. requestContext3D
 * checks the mode and the profile, disposes any current context and calls scheduleCreate.
 * scheduleCreate numbers the request and posts a task, or runs it at once when there is no
 * runtime. The task makes a device from the factory and wraps it in a Context3D, or dispatches an
 * error event. A newer request cancels pending ones through request_, and loseDevice,
 * restoreDevice and recreateContext use the same path.
 */
#include "host/display/Stage3D.h"

#include <algorithm>

#include "host/Runtime.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/NullDevice.h"
#include "host/events/ErrorEvent.h"
#include "host/events/Event.h"
#include "lang/Error.h"

namespace host::display {

namespace {

// The process-wide factory that setDefaultDeviceFactory replaces; it stays empty until set.
Stage3D::DeviceFactory& defaultFactory() {
    static Stage3D::DeviceFactory factory;
    return factory;
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

const std::vector<std::string>& Stage3D::knownProfiles() {
    static const std::vector<std::string> profiles = {"baselineConstrained", "baseline",  "baselineExtended",
                                                      "standardConstrained", "standard",  "standardExtended"};
    return profiles;
}

// Each Stage3D takes the default factory in force when it is built and offers every known profile.
Stage3D::Stage3D() : factory_(defaultDeviceFactory()), offered_(knownProfiles()) {}

Stage3D::~Stage3D() {
    // The context is detached from this stage before the stage goes away.
    if (context_) context_->detachFromStage3D();
}

void Stage3D::setDefaultDeviceFactory(DeviceFactory factory) {
    defaultFactory() = std::move(factory);
}

Stage3D::DeviceFactory Stage3D::defaultDeviceFactory() {
    // An empty default falls back to the null device.
    return defaultFactory() ? defaultFactory() : nullDeviceFactory();
}

Stage3D::DeviceFactory Stage3D::nullDeviceFactory() {
    return [](std::string*) -> std::unique_ptr<display3D::Device> { return std::make_unique<display3D::NullDevice>(); };
}

void Stage3D::requestContext3D(std::string_view context3DRenderMode, std::string_view profile) {
    if (context3DRenderMode != "auto" && context3DRenderMode != "software") {
        throw lang::ArgumentError("Error #2008: Parameter context3DRenderMode must be one of the accepted values.", 2008);
    }
    // An unknown profile throws 2008 at once; a profile the device refuses throws 3702 at once; a
    // known profile that is not offered fails later, as an error event.
    if (!contains(knownProfiles(), profile)) {
        throw lang::ArgumentError("Error #2008: Parameter profile must be one of the accepted values.", 2008);
    }
    if (contains(refused_, profile)) {
        throw lang::Error("Error #3702: Context3D not available. The device refuses the profile \"" +
                              std::string(profile) + "\".",
                          3702);
    }
    if (context_) {
        // The old context is disposed and detached before a new one is scheduled.
        context_->dispose(false);
        context_->detachFromStage3D();
    }
    scheduleCreate(std::string(context3DRenderMode), std::string(profile));
}

void Stage3D::scheduleCreate(std::string renderMode, std::string profile) {
    renderMode_ = renderMode;
    profile_ = profile;
    const std::uint64_t request = ++request_;
    lang::Ref<Stage3D> self(this);
    auto answer = [self, request, renderMode = std::move(renderMode), profile = std::move(profile)] {
        // A task whose request was replaced by a later request does nothing.
        if (request != self->request_) return;  // a later request replaced this one
        std::string why;
        std::unique_ptr<display3D::Device> device;
        if (contains(self->offered_, profile)) {
            // The factory may return null after writing the reason into why; a missing factory
            // also gives no device.
            device = self->factory_ ? self->factory_(&why) : nullptr;
        } else {
            why = "the device does not offer the profile \"" + profile + "\"";
        }
        if (!device) {
            self->dispatchNativeEvent(lang::make<events::ErrorEvent>(
                events::ErrorEvent::ERROR, false, false, "Error #3702: Context3D not available. " + why, 3702));
            return;
        }
        device->setErrorChecking(false);
        auto context = lang::make<display3D::Context3D>(std::move(device), profile, self.get());
        // The software flag or the "software" mode prefixes the device's driver info, keeping the
        // original text in parentheses.
        if (self->software_ || renderMode == "software") {
            context->setDriverInfo("Software Hw_disabled=explicit (" + context->driverInfo() + ")");
        }
        self->context_ = context;
        // created_ counts each context actually made.
        ++self->created_;
        self->dispatchNativeEvent(lang::make<events::Event>(events::Event::CONTEXT3D_CREATE));
    };
    // Without a runtime the task runs synchronously, so "context3DCreate" or the error fires
    // before requestContext3D returns.
    if (Runtime* runtime = Runtime::current()) {
        runtime->post(std::move(answer));
    } else {
        answer();
    }
}

void Stage3D::loseDevice() {
    // The context is kept; only its device is lost.
    if (context_) context_->loseDevice();
}

void Stage3D::restoreDevice() {
    // The old context loses its device and is detached, then a new one is requested with the last
    // mode and profile.
    if (context_) {
        context_->loseDevice();
        context_->detachFromStage3D();
    }
    scheduleCreate(renderMode_, profile_);
}

void Stage3D::recreateContext() {
    // Unlike restoreDevice, the old context is only detached, not made to lose its device.
    if (context_) context_->detachFromStage3D();
    scheduleCreate(renderMode_, profile_);
}

}  // namespace host::display
