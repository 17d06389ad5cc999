#pragma once
// The signed-in player as the native side reports it: the game service's identifier and the
// player's display name. Keep the identifier out of logs.

#include <string>

#include "host/external/ScriptObject.h"
#include "lang/String.h"

namespace net::zorovovirezud::ANETolvaneIOS {

class GCLocalPlayer : public host::external::ScriptObject {
public:
    static constexpr const char* kClassName = "net.zorovovirezud.ANETolvaneIOS.GCLocalPlayer";

    lang::String id;
    lang::String alias;

    const std::string& className() const override;
    SetResult setProperty(std::string_view name, const lang::Value& value) override;
};

}  // namespace net::zorovovirezud::ANETolvaneIOS
