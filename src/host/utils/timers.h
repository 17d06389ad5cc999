#pragma once
// The runtime's global timing functions, forwarding to the current runtime (Runtime::current()).
// Without a current runtime getTimer() gives 0 and the others throw the runtime's
// IllegalOperationError.

#include <cstdint>
#include <utility>
#include <vector>

#include "host/Runtime.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Value.h"

namespace host::utils {

namespace detail {
inline Runtime& runtime() {
    Runtime* r = Runtime::current();
    if (!r) throw lang::IllegalOperationError("No runtime is running.");
    return *r;
}
}  // namespace detail

// Milliseconds since the runtime started.
inline std::int32_t getTimer() {
    Runtime* r = Runtime::current();
    return r ? r->getTimer() : 0;
}

// Calls `closure` once with `args`, `delay` ms from now, on a later turn; returns its id.
template <class... Args>
std::uint32_t setTimeout(lang::Function closure, double delay, Args&&... args) {
    return detail::runtime().setTimeout(std::move(closure), delay,
                                        std::vector<lang::Value>{lang::Value(std::forward<Args>(args))...});
}

inline void clearTimeout(std::uint32_t id) {
    if (Runtime* r = Runtime::current()) r->clearTimeout(id);
}

}  // namespace host::utils
