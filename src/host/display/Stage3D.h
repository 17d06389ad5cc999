#pragma once
// The runtime's surface for GPU rendering. requestContext3D answers on a later turn of the
// runtime (its completion queue): "context3DCreate" once context3D holds the new context, or
// "error" (ErrorEvent, errorID 3702, "Error #3702: Context3D not available.") when the device
// does not offer the profile or cannot be made. A profile the device refuses outright throws at
// once; an unknown profile or render mode name is an ArgumentError (#2008). Requesting again
// disposes the present context first; only the latest request is answered.
//
// What the "device" offers is host state that tests and back ends set: the device factory
// (NullDevice by default; a back end installs its GPU device for real pixels), the profiles it offers and those it
// refuses, and whether its contexts report a software driver ("Software" in driverInfo).
// loseDevice() makes the present context report "Disposed" and turn every call into a no-op;
// restoreDevice() then makes a new context for the same profile and announces it with
// "context3DCreate", as the runtime does after a device loss.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/events/EventDispatcher.h"
#include "lang/Object.h"

namespace host::display3D {
class Context3D;
class Device;
}

namespace host::display {

class Stage3D : public events::EventDispatcher {
public:
    // Makes a device, or returns null with the reason in `error`.
    using DeviceFactory = std::function<std::unique_ptr<display3D::Device>(std::string* error)>;

    // The profile names of the runtime, from the weakest.
    static const std::vector<std::string>& knownProfiles();

    Stage3D();
    ~Stage3D() override;

    // Null until a context was created; the same object after it was lost (then "Disposed").
    const lang::Ref<display3D::Context3D>& context3D() const noexcept { return context_; }
    double x() const noexcept { return x_; }
    void setX(double value) noexcept { x_ = value; }
    double y() const noexcept { return y_; }
    void setY(double value) noexcept { y_ = value; }

    // renderMode "auto" or "software".
    void requestContext3D(std::string_view context3DRenderMode = "auto", std::string_view profile = "baseline");

    // --- host side ---
    // The factory new Stage3Ds start with (NullDevice unless set); tests reset it.
    static void setDefaultDeviceFactory(DeviceFactory factory);
    static DeviceFactory defaultDeviceFactory();
    static DeviceFactory nullDeviceFactory();

    void setDeviceFactory(DeviceFactory factory) { factory_ = std::move(factory); }
    // Profiles that get a context (all known ones unless set).
    void setOfferedProfiles(std::vector<std::string> profiles) { offered_ = std::move(profiles); }
    const std::vector<std::string>& offeredProfiles() const noexcept { return offered_; }
    // Profiles rejected synchronously (none unless set).
    void setRefusedProfiles(std::vector<std::string> profiles) { refused_ = std::move(profiles); }
    void setSoftwareDriver(bool software) noexcept { software_ = software; }
    bool softwareDriver() const noexcept { return software_; }

    void loseDevice();
    // A new context for the last profile, announced on a later turn.
    void restoreDevice();
    // Called by Context3D.dispose(true).
    void recreateContext();
    // Requests answered so far with "context3DCreate" (for tests).
    int contextsCreated() const noexcept { return created_; }

private:
    void scheduleCreate(std::string renderMode, std::string profile);

    lang::Ref<display3D::Context3D> context_;
    DeviceFactory factory_;
    std::vector<std::string> offered_;
    std::vector<std::string> refused_;
    bool software_ = false;
    double x_ = 0.0;
    double y_ = 0.0;
    std::string renderMode_ = "auto";
    std::string profile_ = "baseline";
    std::uint64_t request_ = 0;
    int created_ = 0;
};

}  // namespace host::display
