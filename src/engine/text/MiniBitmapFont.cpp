/*
 * Builds the built-in font's two halves at run time. getBitmapData inflates the constant words
 * into a 128 x 64 bitmap. texture() uploads that bitmap and gives the texture a restore callback
 * that decodes the raster again. xml() parses the description text once and hands out its root
 * element on every call.
 */
#include "engine/text/MiniBitmapFont.h"

#include "engine/textures/ConcreteTexture.h"
#include "host/geom/Rectangle.h"
#include "host/utils/ByteArray.h"
#include "lang/Function.h"

namespace engine::text {

// The bitmap starts fully opaque white, but setPixels overwrites the whole rectangle, so that fill
// never shows.
lang::Ref<host::display::BitmapData> MiniBitmapFont::getBitmapData() {
    const lang::Ref<host::display::BitmapData> bitmap =
        lang::make<host::display::BitmapData>(BITMAP_WIDTH, BITMAP_HEIGHT, true, 0xFFFFFFFFu);
    host::utils::ByteArray bytes;
    for (std::size_t i = 0; i < BITMAP_DATA_LENGTH; ++i) bytes.writeUnsignedInt(BITMAP_DATA[i]);
    bytes.uncompress(host::utils::CompressionAlgorithm::zlib);
    // setPixels reads from the current position, which writing and inflating have moved, so rewind
    // to the first byte.
    bytes.setPosition(0);
    bitmap->setPixels(host::geom::Rectangle(0, 0, BITMAP_WIDTH, BITMAP_HEIGHT), bytes);
    bytes.clear();
    return bitmap;
}

lang::Ref<textures::Texture> MiniBitmapFont::texture() {
    const lang::Ref<host::display::BitmapData> bitmap = getBitmapData();
    lang::Ref<textures::Texture> texture = textures::Texture::fromBitmapData(bitmap, false, false, 1.0, "bgra", false);
    bitmap->dispose();
    textures::ConcreteTexture* root = texture->root();
    // The callback keeps no raster in memory; it decodes the constant data again after a lost
    // context and uploads into the same root it captured.
    root->setOnRestore(lang::Function([root] {
        const lang::Ref<host::display::BitmapData> restored = getBitmapData();
        root->uploadBitmapData(*restored);
        restored->dispose();
    }));
    return texture;
}

pugi::xml_node MiniBitmapFont::xml() {
    // The function-local static is parsed on the first call only and never deleted, so every
    // returned node stays valid for the rest of the program.
    static const pugi::xml_document* const document = [] {
        auto* parsed = new pugi::xml_document();
        parsed->load_string(XML_TEXT);
        return parsed;
    }();
    return document->document_element();
}

}  // namespace engine::text
