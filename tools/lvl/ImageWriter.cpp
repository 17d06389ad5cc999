/*
 * Encodes straight ARGB words as PNG with libpng's simplified API, or as JPEG with libjpeg. Both
 * first check that the size matches the pixel count and convert to the byte order their library
 * takes. JPEG errors are routed through a setjmp/longjmp pair so they come back as exceptions.
 */
#include "lvl/ImageWriter.h"

#include <png.h>

#include <cstdio>
#include <csetjmp>
#include <stdexcept>

#include <jpeglib.h>

namespace lvl {

namespace {

// Zero sizes fail, and the product is taken in 64 bits so it cannot wrap.
void checkSize(std::uint32_t width, std::uint32_t height, std::size_t pixels) {
    if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height != pixels)
        throw std::invalid_argument("image size does not match its pixels");
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit with a jump back to the setjmp in encodeJpeg. The cast
// works because the error manager is the first member of JpegError.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

std::vector<std::uint8_t> encodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb) {
    checkSize(width, height, argb.size());
    // BGRA bytes in memory are the little-endian 0xAARRGGBB words.
    std::vector<std::uint8_t> bgra(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t p = argb[i];
        // 0x80112233 becomes the bytes 33 22 11 80.
        bgra[i * 4 + 0] = static_cast<std::uint8_t>(p);
        bgra[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        bgra[i * 4 + 2] = static_cast<std::uint8_t>(p >> 16);
        bgra[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bgra.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoder: ") + image.message);
    std::vector<std::uint8_t> out(size);
    // The second call writes into the sized buffer.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, bgra.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoder: ") + image.message);
    // Trims to the size the second call actually reports.
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb,
                                     int quality) {
    checkSize(width, height, argb.size());
    // Alpha is dropped, and only the RGB bytes are encoded.
    std::vector<std::uint8_t> rgb(argb.size() * 3);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgb[i * 3 + 0] = static_cast<std::uint8_t>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(argb[i]);
    }
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Returns nonzero when jpegFail jumps back. The compressor and the memory buffer are released
    // before throwing.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("JPEG encoder failed");
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows the output buffer; buffer and size hold the result after finish.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Each row starts width * 3 bytes after the previous one.
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace lvl
