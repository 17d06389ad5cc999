#include "engine/animation/invokeCallback.h"

#include <cstddef>
#include <span>
#include <vector>

namespace engine::animation {

void invokeCallback(const lang::Function& callback, const lang::Ref<lang::Array>& args) {
    const lang::Function func = callback;
    if (!args || args->size() == 0) {
        func.call(std::span<const lang::Value>());
        return;
    }
    // Copies of the elements: the callback may empty or refill the array it was given.
    constexpr std::size_t kInline = 8;
    const std::size_t n = args->size();
    if (n <= kInline) {
        lang::Value values[kInline];
        for (std::size_t i = 0; i < n; ++i) values[i] = (*args)[i];
        func.call(std::span<const lang::Value>(values, n));
        return;
    }
    const std::vector<lang::Value> values = args->values();
    func.call(std::span<const lang::Value>(values));
}

}  // namespace engine::animation
