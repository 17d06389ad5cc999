/*
 * Keeps a signal's listeners as a doubly linked chain of ListenerNode objects, plus a map from
 * listener to node for duplicate checks and removal. While dispatching_ is set, new nodes go to a
 * separate pending chain, and endDispatch splices it onto the end of the active chain. Removal
 * unlinks a node but leaves its next link as it was, so a dispatch walking the chain goes on past
 * it.
 */
#include "net/zorovovirezud/ANETolvaneIOS/signals/SignalBase.h"

#include <exception>

#include "lang/Error.h"

namespace net::zorovovirezud::ANETolvaneIOS::signals {

SignalBase::~SignalBase() {
    // Break the forward links iteratively, so a long list is not freed by deep recursion.
    for (lang::Ref<ListenerNode>* list : {&head, &toAddHead_}) {
        lang::Ref<ListenerNode> node = std::move(*list);
        while (node) node = std::move(node->next);
    }
}

void SignalBase::add(const lang::Function& listener) {
    registerListener(listener, false);
}

void SignalBase::addOnce(const lang::Function& listener) {
    registerListener(listener, true);
}

void SignalBase::registerListener(const lang::Function& listener, bool once) {
    if (!listener) throw lang::TypeError("Parameter listener must be non-null.", 2007);
    if (nodes_.count(listener)) return;
    auto node = lang::make<ListenerNode>();
    node->listener = listener;
    node->once = once;
    nodes_.emplace(listener, node);
    addNode(node);
}

void SignalBase::addNode(const lang::Ref<ListenerNode>& node) {
    // The flag picks the chain: the active one outside a dispatch, the pending one during it, so
    // the running walk never reaches a listener added meanwhile.
    lang::Ref<ListenerNode>& first = dispatching_ ? toAddHead_ : head;
    lang::Ref<ListenerNode>& last = dispatching_ ? toAddTail_ : tail;
    if (!first) {
        first = node;
        last = node;
    } else {
        last->next = node;
        node->previous = last.get();
        last = node;
    }
}

void SignalBase::remove(const lang::Function& listener) {
    auto it = nodes_.find(listener);
    if (it == nodes_.end()) return;
    const lang::Ref<ListenerNode> node = it->second;  // alive until the links are mended
    nodes_.erase(it);
    // A node can be the end of either chain, so all four end pointers are checked before the
    // neighbours are relinked.
    if (head == node) head = node->next;
    if (tail == node) tail = node->previous;
    if (toAddHead_ == node) toAddHead_ = node->next;
    if (toAddTail_ == node) toAddTail_ = node->previous;
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    // The node keeps its own links: a dispatch standing on it continues with its successor.
}

void SignalBase::removeAll() {
    for (lang::Ref<ListenerNode>* list : {&head, &toAddHead_}) {
        // Clearing each node's next link means a dispatch in progress stops after the listener
        // that called removeAll, since the walk then reads null.
        while (lang::Ref<ListenerNode> node = *list) {
            *list = node->next;
            node->previous = nullptr;
            node->next = nullptr;
        }
    }
    tail = nullptr;
    toAddTail_ = nullptr;
    nodes_.clear();
}

void SignalBase::endDispatch() noexcept {
    dispatching_ = false;
    if (!toAddHead_) return;
    if (!head) {
        head = toAddHead_;
    } else {
        // A non-null head means the chain has at least one node, so tail is non-null here.
        tail->next = toAddHead_;
        toAddHead_->previous = tail.get();
    }
    tail = toAddTail_;
    toAddHead_ = nullptr;
    toAddTail_ = nullptr;
}

void SignalBase::dispatchWith(const lang::Value* arg) {
    // Holds the signal alive even if a listener drops the last reference to it mid-dispatch.
    lang::KeepAlive keep(this);
    startDispatch();
    std::exception_ptr firstError;
    lang::Ref<ListenerNode> node = head;
    while (node) {
        const lang::Function listener = node->listener;
        try {
            if (arg) {
                listener(*arg);
            } else {
                listener();
            }
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
        // A once listener is removed even when it threw. If it already removed itself, remove
        // finds no entry and does nothing.
        if (node->once) remove(listener);
        node = node->next;
    }
    // The dispatch is ended before rethrowing, so listeners added during it still join the chain.
    endDispatch();
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace net::zorovovirezud::ANETolvaneIOS::signals
