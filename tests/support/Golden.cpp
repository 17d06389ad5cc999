/*
 * Reads and compares PNG pictures for image tests. readPng decodes a file into a BitmapData
 * through libpng's simplified API. matchesGolden finds the reference under the source directory
 * and either rewrites it or compares every pixel exactly; on a mismatch it writes out the actual
 * picture. pictureDistance and distinctColours give looser measures for pictures that need only
 * look alike.
 */
#include "support/Golden.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "host/display/PngWriter.h"

namespace km2test {

using host::display::BitmapData;

namespace {

// Root of the tests/golden paths: KM2_SOURCE_DIR when set, otherwise the working directory, so
// without it the tests must run from the source root.
std::string sourceDir() {
    const char* dir = std::getenv("KM2_SOURCE_DIR");
    return dir ? dir : ".";
}

}  // namespace

lang::Ref<BitmapData> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    // Alpha is taken from the file's own format before that format is overwritten, so an RGB file
    // gives an opaque bitmap.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;  // memory order B, G, R, A = 0xAARRGGBB words
    // One 32-bit word per pixel, row after row; the stride of 0 passed below tells libpng the rows
    // are packed at the image width.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    auto bitmap = lang::make<BitmapData>(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                                         alpha, 0);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            bitmap->setPixel32(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), pixels[y * image.width + x]);
        }
    }
    return bitmap;
}

testing::AssertionResult matchesGolden(const BitmapData& actual, const std::string& name) {
    const std::string path = sourceDir() + "/tests/golden/" + name + ".png";
    const char* update = std::getenv("KM2_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the reference; any other value compares as usual.
    if (update && std::string(update) == "1") {
        host::display::PngWriter::writeFile(actual, path);
        return testing::AssertionSuccess() << "wrote " << path;
    }
    auto expected = readPng(path);
    // Every failure writes km2-actual-<name>.png to the temporary directory, so a new failure
    // under the same name replaces the last one.
    const std::string actualPath = (std::filesystem::temp_directory_path() / ("km2-actual-" + name + ".png")).string();
    auto fail = [&](const std::string& what) {
        host::display::PngWriter::writeFile(actual, actualPath);
        return testing::AssertionFailure() << what << " (actual image written to " << actualPath
                                           << "; KM2_UPDATE_GOLDEN=1 rewrites the reference)";
    };
    if (!expected) return fail("cannot read " + path);
    if (expected->width() != actual.width() || expected->height() != actual.height()) {
        return fail("size differs from " + path);
    }
    int differing = 0;
    std::string first;
    for (std::int32_t y = 0; y < actual.height(); ++y) {
        for (std::int32_t x = 0; x < actual.width(); ++x) {
            const std::uint32_t a = actual.getPixel32(x, y), e = expected->getPixel32(x, y);
            if (a != e) {
                // Only the first differing pixel in row-major order is described; every later one
                // is just counted.
                if (!differing) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "first at (%d, %d): 0x%08X instead of 0x%08X", x, y, a, e);
                    first = buf;
                }
                ++differing;
            }
        }
    }
    if (differing) return fail(std::to_string(differing) + " pixels differ from " + path + ", " + first);
    return testing::AssertionSuccess();
}

PictureDistance pictureDistance(const BitmapData& a, const BitmapData& b, int tolerance) {
    // Unequal or empty sizes return the defaults (1 and 255, wholly apart), which also keeps the
    // divisions below from dividing by zero pixels.
    if (a.width() != b.width() || a.height() != b.height() || a.width() <= 0 || a.height() <= 0) return {};
    std::uint64_t differing = 0, sum = 0;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
            const std::uint32_t pa = a.getPixel32(x, y), pb = b.getPixel32(x, y);
            int worst = 0;
            // All four 8-bit channels are compared, and a pixel differs when its worst channel
            // exceeds `tolerance`. For example, channel differences of 3, 0, 9 and 0 with
            // tolerance 8 count the pixel once and add 12 to the sum.
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(static_cast<int>((pa >> shift) & 0xFF) - static_cast<int>((pb >> shift) & 0xFF));
                sum += static_cast<std::uint64_t>(d);
                worst = std::max(worst, d);
            }
            if (worst > tolerance) ++differing;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    // The mean divides by four channels per pixel, so it stays on the 0..255 channel scale.
    return {static_cast<double>(differing) / pixels, static_cast<double>(sum) / (pixels * 4)};
}

int distinctColours(const BitmapData& picture, int limit) {
    std::unordered_set<std::uint32_t> colours;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            colours.insert(picture.getPixel32(x, y));
            // Stops as soon as `limit` colours have been seen, so the result is never above
            // `limit`.
            if (static_cast<int>(colours.size()) >= limit) return limit;
        }
    }
    return static_cast<int>(colours.size());
}

}  // namespace km2test
