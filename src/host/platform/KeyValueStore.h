#pragma once
// The platform's cloud key-value store of strings. Writes change the local copy only;
// synchronize exchanges it with the store's shared copy.

#include "lang/String.h"

namespace host::platform {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual void setString(const lang::String& key, const lang::String& value) = 0;
    // Null when the store holds nothing under the key.
    virtual lang::String stringForKey(const lang::String& key) = 0;
    // False when the exchange failed; the local changes are then kept for the next one.
    virtual bool synchronize() = 0;
};

}  // namespace host::platform
