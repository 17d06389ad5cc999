#pragma once
// Calls a function with the argument list fitted to its declared parameters: missing arguments
// are null, extra ones are dropped. A null function does nothing. Used for runtime methods whose
// parameter lists differ between runtime versions.

#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "lang/Function.h"
#include "lang/Value.h"

namespace engine::utils {

void execute(const lang::Function& func, std::span<const lang::Value> args);

inline void execute(const lang::Function& func, const std::vector<lang::Value>& args) {
    execute(func, std::span<const lang::Value>(args));
}

template <class... Args>
    requires(std::is_constructible_v<lang::Value, Args &&> && ...)
void execute(const lang::Function& func, Args&&... args) {
    if (!func) return;
    if constexpr (sizeof...(Args) == 0) {
        execute(func, std::span<const lang::Value>());
    } else {
        const lang::Value values[] = {lang::Value(std::forward<Args>(args))...};
        execute(func, std::span<const lang::Value>(values, sizeof...(Args)));
    }
}

}  // namespace engine::utils
