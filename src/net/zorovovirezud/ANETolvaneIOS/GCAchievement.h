#pragma once
// An achievement as the native side reports it: its identifier and its completion as a fraction
// (percent complete / 100; NaN until set).

#include <limits>
#include <string>

#include "host/external/ScriptObject.h"
#include "lang/String.h"

namespace net::zorovovirezud::ANETolvaneIOS {

class GCAchievement : public host::external::ScriptObject {
public:
    static constexpr const char* kClassName = "net.zorovovirezud.ANETolvaneIOS.GCAchievement";

    lang::String id;
    double value = std::numeric_limits<double>::quiet_NaN();

    const std::string& className() const override;
    SetResult setProperty(std::string_view name, const lang::Value& value) override;
};

}  // namespace net::zorovovirezud::ANETolvaneIOS
