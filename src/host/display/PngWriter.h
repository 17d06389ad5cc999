#pragma once
// Writes a BitmapData as a PNG image (screenshots, reference images of the pixel tests):
// 8-bit RGBA with straight alpha for a transparent bitmap, 8-bit RGB for an opaque one.

#include <string>
#include <vector>

#include <cstdint>

namespace host::display {

class BitmapData;

class PngWriter {
public:
    PngWriter() = delete;

    // The PNG file's bytes; throws lang::Error when encoding fails.
    static std::vector<std::uint8_t> encode(const BitmapData& bitmap);
    // Writes the file; throws lang::IOError when it cannot be written.
    static void writeFile(const BitmapData& bitmap, const std::string& path);
};

}  // namespace host::display
