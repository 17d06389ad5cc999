#pragma once
// The font built into the program, "mini": an 8-point pixel font (line height 8, baseline 7)
// covering codes 32 to 126, 161 to 255 and the euro sign, so that text can be drawn before and
// without any asset. Its two halves are constants: the glyph picture, a 128 x 64 raster of
// white-on-transparent pixels stored as one zlib stream of big-endian 32-bit words (inflated:
// alpha-red-green-blue pixels, rows top to bottom), and the font description in the XML form
// BitmapFont reads.
//
// Both are generated from the glyph table in tools/minifont (MiniBitmapFontData.cpp): change
// the table and run the tool rather than editing the data.

#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "lang/Object.h"

namespace engine::text {

class MiniBitmapFont {
public:
    static constexpr std::int32_t BITMAP_WIDTH = 128;
    static constexpr std::int32_t BITMAP_HEIGHT = 64;
    static const std::uint32_t BITMAP_DATA[];
    static const std::size_t BITMAP_DATA_LENGTH;
    static const char* const XML_TEXT;

    // A new texture of the raster on every call (owned by the caller), scale 1, "bgra", no
    // mipmaps; it refills itself after a lost context for as long as it exists.
    static lang::Ref<textures::Texture> texture();
    // The parsed description: the same root element on every call.
    static pugi::xml_node xml();
    // The decoded raster.
    static lang::Ref<host::display::BitmapData> getBitmapData();
};

}  // namespace engine::text
