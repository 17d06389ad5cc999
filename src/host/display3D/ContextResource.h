#pragma once
// What every GPU object of a Context3D shares: the device handle, the disposed flag, and its
// place in the context's list of live objects (so that disposing or losing the context reaches
// it). The context is referenced by a plain pointer; when the context goes away first the
// object only forgets it, and every later call on it does nothing.

#include <cstdint>
#include <string>

#include "host/display3D/Device.h"

namespace host::display3D {

class Context3D;

class ContextResource {
public:
    ContextResource(const ContextResource&) = delete;
    ContextResource& operator=(const ContextResource&) = delete;

    // The context this object was made by; null once that context is gone.
    Context3D* context() const noexcept { return context_; }
    Device::Handle handle() const noexcept { return handle_; }
    bool isDisposed() const noexcept { return disposed_; }
    // "vb3", "tex7", ...: the name in the context's call log.
    const std::string& logName() const noexcept { return logName_; }

protected:
    enum class Kind : std::uint8_t { Program, Buffer, Texture };

    ContextResource(Context3D& context, Kind kind, const char* logPrefix);
    ~ContextResource();

    // The device when calls should reach it: the context exists and is not lost or disposed.
    Device* liveDevice() const noexcept;
    // Throws "Error #3694: The object was disposed by an earlier call of dispose() on it."
    // (id 3694) when this object was disposed while its context is live.
    void checkNotDisposed() const;
    // Frees the device object and marks this object disposed.
    void releaseDeviceObject();
    void setHandle(Device::Handle h) noexcept { handle_ = h; }

private:
    friend class Context3D;
    // The device is gone (lost or disposed with its context).
    void deviceGone() noexcept;
    void contextGone() noexcept;

    Context3D* context_;
    Kind kind_;
    Device::Handle handle_ = 0;
    bool disposed_ = false;
    std::string logName_;
    ContextResource* prev_ = nullptr;
    ContextResource* next_ = nullptr;
};

}  // namespace host::display3D
