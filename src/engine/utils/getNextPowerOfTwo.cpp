#include "engine/utils/getNextPowerOfTwo.h"

#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::utils {

std::int32_t getNextPowerOfTwo(double number) {
    constexpr double kLargest = 1073741824.0;  // 2^30, the largest power of two an int holds
    if (number > 0 && number <= kLargest) {
        const auto whole = static_cast<std::int32_t>(number);
        if (whole == number && (whole & lang::toInt32(number - 1)) == 0) return whole;
    }
    // Doubling past 2^30 would overflow the int and never end; refuse instead.
    if (number - 1e-9 > kLargest)
        throw lang::ArgumentError("getNextPowerOfTwo: " + lang::str(number) +
                                  " is above the largest power of two an int holds (1073741824)");
    std::int32_t result = 1;
    while (result < number - 1e-9) result *= 2;  // false at once for NaN and numbers below 1
    return result;
}

}  // namespace engine::utils
