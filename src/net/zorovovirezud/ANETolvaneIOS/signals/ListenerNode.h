#pragma once
// One entry of a signal's listener list.

#include "lang/Function.h"
#include "lang/Object.h"

namespace net::zorovovirezud::ANETolvaneIOS::signals {

class ListenerNode : public lang::Object {
public:
    // The preceding node of the list it is in (not owned), or null.
    ListenerNode* previous = nullptr;
    // The following node. A removed node keeps it, so a dispatch standing on the node goes on
    // with the one that followed.
    lang::Ref<ListenerNode> next;
    lang::Function listener;
    // Remove the listener after its first call.
    bool once = false;
};

}  // namespace net::zorovovirezud::ANETolvaneIOS::signals
