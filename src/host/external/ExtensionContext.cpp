/*
 * Keeps two process-wide tables, registered extensions by id and live contexts by handle number.
 * createExtensionContext loads an extension once, makes a context with a fresh handle and fills
 * its function table. callWith runs a native function inside a CallFrame. dispose unlists the
 * handle before finalizing. Native code reaches a context only through fromHandle, so a handle
 * works just while its context is listed.
 */
#include "host/external/ExtensionContext.h"

#include <cstdint>
#include <map>
#include <vector>

#include "host/Runtime.h"
#include "host/events/StatusEvent.h"
#include "host/external/NativeCallFrame.h"
#include "lang/Error.h"

namespace host::external {

namespace {

// One registration. loaded is set once the initializer has run; data and the two context hooks are
// what the initializer handed back.
struct Extension {
    NXInitializer initializer = nullptr;
    NXFinalizer finalizer = nullptr;
    bool loaded = false;
    void* data = nullptr;
    NXContextInitializer contextInitializer = nullptr;
    NXContextFinalizer contextFinalizer = nullptr;
};

std::map<std::string, Extension>& extensions() {
    static auto* table = new std::map<std::string, Extension>();  // outlives every context
    return *table;
}

// Live contexts by handle. Handles are numbers that are never reused, so a native side that
// keeps a handle past dispose gets a clean refusal instead of reaching a freed object.
std::map<std::uintptr_t, ExtensionContext*>& contexts() {
    static auto* table = new std::map<std::uintptr_t, ExtensionContext*>();  // outlives static contexts
    return *table;
}
// Last handle number given out; the first handle is 1, so no handle is null.
std::uintptr_t gLastHandle = 0;

std::uintptr_t handleNumber(NXContext handle) noexcept {
    return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace

ExtensionContext::ExtensionContext(std::string extensionID, NXContext handle, NXContextFinalizer finalizer)
    : extensionID_(std::move(extensionID)), handle_(handle), finalizer_(finalizer) {
    // Listed here so that fromHandle already finds the context while its context initializer runs.
    contexts()[handleNumber(handle_)] = this;
}

ExtensionContext::~ExtensionContext() {
    // A context released without dispose still gets its finalizer. The erase that follows is
    // harmless when dispose has already removed the entry.
    if (!disposed_) Runtime::guarded([this] { dispose(); });
    contexts().erase(handleNumber(handle_));
}

lang::Ref<ExtensionContext> ExtensionContext::createExtensionContext(const std::string& extensionID,
                                                                     const lang::String& contextType) {
    auto it = extensions().find(extensionID);
    if (it == extensions().end()) return nullptr;
    Extension& ext = it->second;
    if (!ext.loaded) {
        // Marked before the call, so the initializer runs at most once per registration.
        ext.loaded = true;
        if (ext.initializer) ext.initializer(&ext.data, &ext.contextInitializer, &ext.contextFinalizer);
    }
    const NXContext handle = reinterpret_cast<NXContext>(++gLastHandle);
    lang::Ref<ExtensionContext> context(new ExtensionContext(extensionID, handle, ext.contextFinalizer));
    if (ext.contextInitializer) {
        std::uint32_t count = 0;
        const NXNamedFunction* table = nullptr;
        // A frame is open so the initializer may make objects; they are released when the frame
        // ends.
        CallFrame frame;
        ext.contextInitializer(ext.data, contextType.isNull() ? nullptr : contextType.c_str(), handle, &count, &table);
        // Entries with a null name or a null function are skipped; a repeated name keeps its last
        // function.
        for (std::uint32_t i = 0; table && i < count; ++i) {
            if (table[i].name && table[i].function) {
                context->functions_[table[i].name] = Function{table[i].function, table[i].functionData};
            }
        }
    }
    return context;
}

lang::Value ExtensionContext::callWith(const std::string& functionName, std::span<const lang::Value> args) {
    if (disposed_) throw lang::IllegalOperationError("The extension context has been disposed.");
    auto it = functions_.find(functionName);
    if (it == functions_.end()) {
        throw lang::ArgumentError("The extension context has no function named " + functionName + ".");
    }
    // Holds the context for the length of the call.
    lang::KeepAlive keep(this);
    CallFrame frame;
    std::vector<NXObject> argv;
    argv.reserve(args.size());
    for (const lang::Value& arg : args) argv.push_back(CallFrame::wrap(arg));
    const NXObject result = it->second.function(handle_, it->second.data, static_cast<std::uint32_t>(argv.size()),
                                                argv.empty() ? nullptr : argv.data());
    // The result is copied out before the frame ends and releases it; an invalid handle gives the
    // default value.
    const lang::Value* value = CallFrame::unwrap(result);
    return value ? *value : lang::Value();
}

void ExtensionContext::dispose() {
    if (disposed_) return;
    // Flagged and unlisted before the finalizer runs. A second dispose then returns early, and
    // fromHandle gives null both during finalization and to status events still queued.
    disposed_ = true;
    contexts().erase(handleNumber(handle_));
    functions_.clear();
    if (finalizer_) {
        CallFrame frame;
        finalizer_(handle_);
    }
}

void ExtensionContext::registerExtension(const std::string& extensionID, NXInitializer initializer,
                                         NXFinalizer finalizer) {
    Extension& ext = extensions()[extensionID];
    // The old entry's finalizer runs with its own data before the entry is replaced by an unloaded
    // one. Contexts already made keep their own context finalizer.
    if (ext.loaded && ext.finalizer) ext.finalizer(ext.data);
    ext = Extension{initializer, finalizer};
}

void ExtensionContext::unregisterAll() {
    // Contexts still held somewhere are disposed first: their finalizers belong to the extension.
    std::vector<lang::Ref<ExtensionContext>> live;
    // Collected first because dispose erases from the table being walked; the references also keep
    // each context alive through its dispose.
    for (auto& [number, context] : contexts()) live.emplace_back(context);
    for (auto& context : live) context->dispose();
    for (auto& [id, ext] : extensions()) {
        if (ext.loaded && ext.finalizer) ext.finalizer(ext.data);
    }
    extensions().clear();
}

ExtensionContext* ExtensionContext::fromHandle(NXContext handle) noexcept {
    auto it = contexts().find(handleNumber(handle));
    return it == contexts().end() ? nullptr : it->second;
}

}  // namespace host::external

extern "C" NXResult NXDispatchStatusEventAsync(NXContext ctx, const uint8_t* code, const uint8_t* level) {
    using host::external::ExtensionContext;
    if (!code || !level) return NX_INVALID_ARGUMENT;
    if (!ExtensionContext::fromHandle(ctx)) return NX_ILLEGAL_STATE;
    host::Runtime* runtime = host::Runtime::current();
    if (!runtime) return NX_ILLEGAL_STATE;
    // The texts are copied now because the native buffers need not outlast this call; the handle
    // is checked again when the task runs.
    runtime->post([ctx, code = std::string(reinterpret_cast<const char*>(code)),
                   level = std::string(reinterpret_cast<const char*>(level))] {
        ExtensionContext* context = ExtensionContext::fromHandle(ctx);
        if (!context) return;  // disposed meanwhile
        lang::Ref<ExtensionContext> keep(context);
        context->dispatchNativeEvent(
            lang::make<host::events::StatusEvent>(host::events::StatusEvent::STATUS, false, false, code, level));
    });
    return NX_OK;
}
