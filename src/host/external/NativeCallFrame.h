#pragma once
// The bridge's side of a native call: while a CallFrame lives, native code may receive and make
// objects; they all become invalid when it ends. Frames nest (a native call may lead to
// another), each releasing only what was made during it.

#include <cstddef>

#include "host/external/NativeInterface.h"
#include "lang/Value.h"

namespace host::external {

class CallFrame {
public:
    CallFrame() noexcept;
    ~CallFrame();
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    // A handle for value, valid during this frame.
    static NXObject wrap(lang::Value value);
    // The value behind a handle of a running frame; null when the handle is not valid (a null
    // handle is the null value and counts as valid).
    static const lang::Value* unwrap(NXObject object) noexcept;
    static bool active() noexcept;

private:
    std::size_t base_;
};

}  // namespace host::external
