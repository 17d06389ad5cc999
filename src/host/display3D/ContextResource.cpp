/*
 * Ties each GPU object to its Context3D: construction names and links it, and destruction frees
 * its device object and unlinks it. The context, a friend, calls deviceGone or contextGone to drop
 * handles when the device or context disappears.
 */
#include "host/display3D/ContextResource.h"

#include "host/display3D/Context3D.h"
#include "lang/Error.h"

namespace host::display3D {

ContextResource::ContextResource(Context3D& context, Kind kind, const char* logPrefix)
    : context_(&context), kind_(kind) {
    // The id comes from a counter on the context, incremented before each use, so objects of every
    // kind share one numbering.
    logName_ = logPrefix + std::to_string(++context.nextId_);
    context.link(this);
}

ContextResource::~ContextResource() {
    releaseDeviceObject();
    if (context_) context_->unlink(this);
}

Device* ContextResource::liveDevice() const noexcept {
    return context_ ? context_->device_.get() : nullptr;
}

void ContextResource::checkNotDisposed() const {
    if (disposed_ && liveDevice()) {
        throw lang::Error("Error #3694: The object was disposed by an earlier call of dispose() on it.", 3694);
    }
}

void ContextResource::releaseDeviceObject() {
    // This makes the call idempotent: later dispose calls and the destructor stop here.
    if (disposed_) return;
    disposed_ = true;
    Device* device = liveDevice();
    if (device && handle_) {
        switch (kind_) {
            case Kind::Program: device->destroyProgram(handle_); break;
            case Kind::Buffer: device->destroyBuffer(handle_); break;
            case Kind::Texture: device->destroyTexture(handle_); break;
        }
    }
    handle_ = 0;
}

void ContextResource::deviceGone() noexcept {
    handle_ = 0;
}

void ContextResource::contextGone() noexcept {
    handle_ = 0;
    context_ = nullptr;
    prev_ = next_ = nullptr;
}

}  // namespace host::display3D
