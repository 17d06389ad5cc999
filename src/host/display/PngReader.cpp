/*
 * Decodes a PNG with libpng's simplified API. It checks the signature, reads the header, rejects
 * out-of-range sizes, then decodes straight into the bitmap's pixel buffer as BGRA and converts
 * each pixel into the premultiplied form BitmapData keeps.
 */
#include "host/display/PngReader.h"

#include <png.h>

#include <vector>

#include "lang/Error.h"

namespace host::display {

namespace {

[[noreturn]] void invalid(const std::string& why) {
    throw lang::Error("Invalid PNG image: " + why);
}

}  // namespace

lang::Ref<BitmapData> PngReader::decode(std::span<const std::uint8_t> bytes) {
    // Fewer than 8 bytes cannot hold the PNG signature.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) invalid("not a PNG file");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) invalid(image.message);
    // Released on every path below, the error paths included.
    struct Guard {
        png_image& image;
        ~Guard() { png_image_free(&image); }
    } guard{image};
    // The size is checked before the bitmap is allocated, so a header claiming more than MAX_SIZE
    // on either side is rejected without allocating.
    if (image.width < 1 || image.height < 1 || image.width > static_cast<png_uint_32>(BitmapData::MAX_SIZE) ||
        image.height > static_cast<png_uint_32>(BitmapData::MAX_SIZE)) {
        invalid("size " + std::to_string(image.width) + " x " + std::to_string(image.height) + " out of range");
    }
    // Whether the source has alpha is read before format is overwritten with the output format.
    const bool transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Straight BGRA bytes, which on a little-endian machine are the 0xAARRGGBB words.
    image.format = PNG_FORMAT_BGRA;
    auto bitmap = lang::make<BitmapData>(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                                         transparent, 0);
    std::uint32_t* pixels = bitmap->premultipliedPixels();
    // A row stride of 0 lets libpng use packed rows of width times 4 bytes.
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) invalid(image.message);
    const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < n; ++i) {
        // Opaque images get their alpha forced to 0xFF; images with alpha are premultiplied.
        pixels[i] = transparent ? BitmapData::premultiply(pixels[i]) : (pixels[i] | 0xFF000000u);
    }
    return bitmap;
}

}  // namespace host::display
