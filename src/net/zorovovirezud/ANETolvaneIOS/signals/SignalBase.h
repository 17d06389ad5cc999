#pragma once
// A minimal signal: an ordered list of listeners, each registered at most once.
//
// - Listeners are called in order of registration. Adding a registered listener again changes
//   nothing (not even its once flag).
// - A listener added during a dispatch waits in a pending list and is first called by the next
//   dispatch; a listener removed during a dispatch before its turn is not called; one that
//   removes itself does not stop the dispatch.
// - A listener that throws does not end the dispatch early: the listeners after it are still
//   called, the dispatch is ended properly (so listeners added meanwhile join the list), and the
//   first error then reaches the caller of dispatch.
// - A dispatch of the same signal from one of its listeners runs over the same list and clears
//   the dispatching state for the rest of the outer dispatch.

#include <cstddef>
#include <unordered_map>

#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"
#include "net/zorovovirezud/ANETolvaneIOS/signals/ListenerNode.h"

namespace net::zorovovirezud::ANETolvaneIOS::signals {

class SignalBase : public lang::Object {
public:
    SignalBase() = default;
    ~SignalBase() override;
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;

    // Registers the listener unless it is registered already. A null listener is the runtime's
    // TypeError.
    void add(const lang::Function& listener);
    // As add; the listener is removed after its first call.
    void addOnce(const lang::Function& listener);
    // Unregisters the listener, from the active or the pending list; nothing when it is not
    // registered.
    void remove(const lang::Function& listener);
    // Unregisters every listener, pending ones included.
    void removeAll();

    // The number of registered listeners (active and pending).
    std::size_t numListeners() const noexcept { return nodes_.size(); }
    bool has(const lang::Function& listener) const { return nodes_.count(listener) != 0; }

protected:
    // Calls every listener of the active list with `arg` (none when null).
    void dispatchWith(const lang::Value* arg);

    lang::Ref<ListenerNode> head;
    lang::Ref<ListenerNode> tail;

private:
    void startDispatch() noexcept { dispatching_ = true; }
    void endDispatch() noexcept;
    void registerListener(const lang::Function& listener, bool once);
    void addNode(const lang::Ref<ListenerNode>& node);

    std::unordered_map<lang::Function, lang::Ref<ListenerNode>> nodes_;
    lang::Ref<ListenerNode> toAddHead_;
    lang::Ref<ListenerNode> toAddTail_;
    bool dispatching_ = false;
};

}  // namespace net::zorovovirezud::ANETolvaneIOS::signals
