/*
 * Encodes a bitmap as PNG in memory. encode unpacks each pixel through getPixel32 into packed RGB
 * or RGBA rows; writePng streams them through libpng, which appends its output to a byte vector
 * through onWrite; writeFile saves the result. A libpng error longjmps back into writePng, which
 * then returns false, and encode turns that into lang::Error.
 */
#include "host/display/PngWriter.h"

#include <png.h>

#include <cstdio>

#include "host/display/BitmapData.h"
#include "lang/Error.h"

namespace host::display {

namespace {

// Appends each block libpng produces to the vector registered as its io pointer.
void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output stays in memory, so there is nothing to flush.
void onFlush(png_structp) {}

// Warnings are dropped.
void onWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp back here; only trivially destructible locals live in this
// frame.
bool writePng(std::vector<std::uint8_t>* out, const std::uint8_t* rows, png_uint_32 width, png_uint_32 height,
              bool alpha) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng longjmps after an error; both structs are freed on that
    // path too.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Bytes per row; for example width 10 with alpha gives 40, without alpha 30.
    const png_size_t stride = static_cast<png_size_t>(width) * (alpha ? 4 : 3);
    png_set_write_fn(png, out, onWrite, onFlush);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rows + stride * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> PngWriter::encode(const BitmapData& bitmap) {
    const std::int32_t width = bitmap.width(), height = bitmap.height();
    const bool alpha = bitmap.transparent();
    const int channels = alpha ? 4 : 3;
    // An opaque bitmap is written with 3 channels and its alpha is dropped.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * channels);
    std::size_t k = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // getPixel32 gives 0xAARRGGBB, and the bytes are reordered to R, G, B, A: for example
            // 0x80FF0000 becomes FF 00 00 80.
            const std::uint32_t p = bitmap.getPixel32(x, y);
            rows[k++] = static_cast<std::uint8_t>(p >> 16);
            rows[k++] = static_cast<std::uint8_t>(p >> 8);
            rows[k++] = static_cast<std::uint8_t>(p);
            if (alpha) rows[k++] = static_cast<std::uint8_t>(p >> 24);
        }
    }
    std::vector<std::uint8_t> out;
    if (!writePng(&out, rows.data(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), alpha)) {
        throw lang::Error("PNG encoding failed");
    }
    return out;
}

void PngWriter::writeFile(const BitmapData& bitmap, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encode(bitmap);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw lang::IOError("Cannot write " + path);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked as well, since buffered data may fail to reach the file only when it is
    // closed; the file is closed before either failure is thrown.
    if (std::fclose(f) != 0 || !ok) throw lang::IOError("Cannot write " + path);
}

}  // namespace host::display
