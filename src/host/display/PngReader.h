#pragma once
// Reads PNG images into the runtime's BitmapData (pictures that come with the application, and
// images decoded for the loader). Any PNG colour type and bit depth becomes 32-bit ARGB,
// premultiplied as BitmapData keeps it; an image without alpha gives an opaque bitmap.
//
// The bytes are outside input: a damaged or truncated image, or one whose size lies outside
// 1..BitmapData::MAX_SIZE, is the error "Invalid PNG image: " followed by the reason. Nothing is
// read past the bytes given.

#include <cstdint>
#include <span>
#include <string>

#include "host/display/BitmapData.h"
#include "lang/Object.h"

namespace host::display {

class PngReader {
public:
    PngReader() = delete;

    static lang::Ref<BitmapData> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace host::display
