#pragma once
// A signal whose listeners take no argument.

#include "net/zorovovirezud/ANETolvaneIOS/signals/SignalBase.h"

namespace net::zorovovirezud::ANETolvaneIOS::signals {

class GCSignal0 : public SignalBase {
public:
    void dispatch() { dispatchWith(nullptr); }
};

}  // namespace net::zorovovirezud::ANETolvaneIOS::signals
