#pragma once
// A signal whose listeners receive one value. The type given to the constructor names what the
// signal carries; dispatch does not check it.

#include <string>
#include <utility>

#include "net/zorovovirezud/ANETolvaneIOS/signals/SignalBase.h"

namespace net::zorovovirezud::ANETolvaneIOS::signals {

class GCSignal1 : public SignalBase {
public:
    explicit GCSignal1(std::string type) : type_(std::move(type)) {}

    const std::string& type() const noexcept { return type_; }
    void dispatch(const lang::Value& object) { dispatchWith(&object); }

private:
    std::string type_;
};

}  // namespace net::zorovovirezud::ANETolvaneIOS::signals
