#pragma once
// Named colours and the packing of 0xAARRGGBB values. Static members only.
//
// The packing functions do not mask their inputs: each shifted channel is OR-ed in 32 bits, so a
// channel outside 0..255 spills into its neighbours (a negative one sets every higher bit).

#include <cstdint>

namespace engine::utils {

class Color {
public:
    static constexpr std::uint32_t WHITE = 0xFFFFFF;
    static constexpr std::uint32_t SILVER = 0xC0C0C0;
    static constexpr std::uint32_t GRAY = 0x808080;
    static constexpr std::uint32_t BLACK = 0x000000;
    static constexpr std::uint32_t RED = 0xFF0000;
    static constexpr std::uint32_t MAROON = 0x800000;
    static constexpr std::uint32_t YELLOW = 0xFFFF00;
    static constexpr std::uint32_t OLIVE = 0x808000;
    static constexpr std::uint32_t LIME = 0x00FF00;
    static constexpr std::uint32_t GREEN = 0x008000;
    static constexpr std::uint32_t AQUA = 0x00FFFF;
    static constexpr std::uint32_t TEAL = 0x008080;
    static constexpr std::uint32_t BLUE = 0x0000FF;
    static constexpr std::uint32_t NAVY = 0x000080;
    static constexpr std::uint32_t FUCHSIA = 0xFF00FF;
    static constexpr std::uint32_t PURPLE = 0x800080;

    // Static-only: constructing one throws AbstractClassError.
    Color();

    static constexpr std::int32_t getAlpha(std::uint32_t color) noexcept {
        return static_cast<std::int32_t>(color >> 24);
    }
    static constexpr std::int32_t getRed(std::uint32_t color) noexcept {
        return static_cast<std::int32_t>((color >> 16) & 0xFF);
    }
    static constexpr std::int32_t getGreen(std::uint32_t color) noexcept {
        return static_cast<std::int32_t>((color >> 8) & 0xFF);
    }
    static constexpr std::int32_t getBlue(std::uint32_t color) noexcept {
        return static_cast<std::int32_t>(color & 0xFF);
    }
    static constexpr std::uint32_t rgb(std::int32_t red, std::int32_t green, std::int32_t blue) noexcept {
        return (u(red) << 16) | (u(green) << 8) | u(blue);
    }
    static constexpr std::uint32_t argb(std::int32_t alpha, std::int32_t red, std::int32_t green,
                                        std::int32_t blue) noexcept {
        return (u(alpha) << 24) | (u(red) << 16) | (u(green) << 8) | u(blue);
    }

private:
    // Shifts happen on the 32-bit pattern, as the language's int shifts do.
    static constexpr std::uint32_t u(std::int32_t v) noexcept { return static_cast<std::uint32_t>(v); }
};

}  // namespace engine::utils
