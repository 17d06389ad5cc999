#pragma once
// Fills numbered placeholders: every "{i}" in the format becomes the text of the i-th argument
// (as the language converts it: numbers through lang::str, null as "null"). Placeholders are
// replaced for i = 0, 1, ... in turn; one without a matching argument stays as it is. Argument
// texts are inserted literally ("$&" and the like have no special meaning).

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lang/Value.h"

namespace engine::utils {

std::string formatString(std::string_view format, std::span<const lang::Value> args);

template <class... Args>
    requires(std::is_constructible_v<lang::Value, Args &&> && ...)
std::string formatString(std::string_view format, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return std::string(format);
    } else {
        const lang::Value values[] = {lang::Value(std::forward<Args>(args))...};
        return formatString(format, std::span<const lang::Value>(values, sizeof...(Args)));
    }
}

}  // namespace engine::utils
