#pragma once
// The runtime's extension context: the script side of an extension compiled into the binary.
//
// createExtensionContext finds the extension by its id among the registered ones (null when there
// is none), loads it on first use (its initializer runs once) and makes a context: the context
// initializer gives the table of named functions. call(name, args...) runs the named function
// with the arguments and gives its answer (null for nothing). Status events the native side
// queues arrive later as "status" events (host::events::StatusEvent) on this object, one per
// runtime turn's completion, in order; an exception from a listener is reported and the loop goes
// on. dispose() runs the context finalizer; a disposed context refuses calls and drops its pending
// events.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "host/events/EventDispatcher.h"
#include "host/external/NativeInterface.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace host::external {

class ExtensionContext : public events::EventDispatcher {
public:
    ~ExtensionContext() override;

    // A new context of the extension, or null when no extension of that id is registered.
    static lang::Ref<ExtensionContext> createExtensionContext(const std::string& extensionID,
                                                              const lang::String& contextType);

    // Calls a native function by name. An unknown name is an ArgumentError, a call on a disposed
    // context an IllegalOperationError.
    template <class... Args>
    lang::Value call(const std::string& functionName, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return callWith(functionName, {});
        } else {
            const lang::Value values[] = {lang::Value(std::forward<Args>(args))...};
            return callWith(functionName, std::span<const lang::Value>(values, sizeof...(Args)));
        }
    }
    lang::Value callWith(const std::string& functionName, std::span<const lang::Value> args);

    void dispose();
    bool isDisposed() const noexcept { return disposed_; }
    const std::string& extensionID() const noexcept { return extensionID_; }

    // Extensions compiled into the binary register here (the application does it at start-up).
    // Registering an id again replaces the entry for contexts made from then on.
    static void registerExtension(const std::string& extensionID, NXInitializer initializer, NXFinalizer finalizer);
    // Forgets every registration after finalizing the loaded extensions (tests, shut-down).
    static void unregisterAll();

    // The context behind a native handle, or null when it is unknown or disposed.
    static ExtensionContext* fromHandle(NXContext handle) noexcept;
    NXContext handle() const noexcept { return handle_; }

private:
    struct Function {
        NXFunction function;
        void* data;
    };
    ExtensionContext(std::string extensionID, NXContext handle, NXContextFinalizer finalizer);

    std::string extensionID_;
    NXContext handle_;
    NXContextFinalizer finalizer_;
    std::unordered_map<std::string, Function> functions_;
    bool disposed_ = false;
};

}  // namespace host::external
