#pragma once
// Image files for texture packs: PNG (libpng) and JPEG (libjpeg-turbo), from straight ARGB
// pixels (0xAARRGGBB, top row first). A size of 0 or a pixel count that does not match is a
// std::invalid_argument; an encoder failure a std::runtime_error.

#include <cstdint>
#include <vector>

namespace lvl {

std::vector<std::uint8_t> encodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb);
// Alpha is dropped; quality 1..100.
std::vector<std::uint8_t> encodeJpeg(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb,
                                     int quality = 95);

}  // namespace lvl
