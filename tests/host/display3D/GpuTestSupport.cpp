/*
 * Helpers shared by the display3D tests. They build a Context3D over either a headless GL device
 * or the NullDevice, assemble AGAL source into byte code and upload vertex and fragment programs,
 * and compare a rendered bitmap with a reference PNG under the source tree. Assembly errors become
 * test failures at the call site rather than exceptions, while upload errors still propagate from
 * Program3D. Reference images are rewritten instead of compared when KM2_UPDATE_GOLDEN is 1.
 */
#include "GpuTestSupport.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "com/gpu/utils/MiniAssembler.h"
#include "host/display/PngWriter.h"
#include "host/display3D/NullDevice.h"
#include "host/gl/EglPlatform.h"
#include "host/gl/GlDevice.h"
#include "host/utils/ByteArray.h"

// The software GL driver's worker threads live until exit, and the leak checker crashes while
// stopping them; processes that opened the EGL display skip the exit-time leak check (every
// test runs in its own process, so the others keep it).
extern "C" int __lsan_is_turned_off() {
    // A non-zero return turns off the leak check at exit.
    return host::gl::EglPlatform::displayOpened() ? 1 : 0;
}

namespace gputest {

using host::display::BitmapData;
using host::display3D::Context3D;

// When no headless device can be created, the reason goes to why and the caller gets null rather
// than an exception, so it can skip.
lang::Ref<Context3D> makeGlContext(std::string* why, const std::string& profile) {
    auto device = host::gl::GlDevice::createHeadless(why);
    if (!device) return nullptr;
    return lang::make<Context3D>(std::move(device), profile);
}

lang::Ref<Context3D> makeNullContext(const std::string& profile) {
    return lang::make<Context3D>(std::make_unique<host::display3D::NullDevice>(), profile);
}

// A failed assembly is reported through EXPECT_EQ, with the source in the message, and yields an
// empty vector. An empty vector passed on to upload then fails there.
std::vector<std::uint8_t> agal(const char* mode, const std::string& source, std::uint32_t version) {
    com::gpu::utils::MiniAssembler assembler;
    auto code = assembler.assemble(mode, source, version);
    EXPECT_EQ(assembler.error(), "") << source;
    return code ? code->bytes() : std::vector<std::uint8_t>();
}

// Errors from upload propagate, which is how the misuse tests catch bad programs.
lang::Ref<host::display3D::Program3D> program(Context3D& context, const std::string& vertex, const std::string& fragment,
                                              std::uint32_t version) {
    auto p = context.createProgram();
    p->upload(agal("vertex", vertex, version), agal("fragment", fragment, version));
    return p;
}

namespace {

// Reference images are found relative to this directory, so tests run outside the source root need
// KM2_SOURCE_DIR set.
std::string sourceDir() {
    const char* dir = std::getenv("KM2_SOURCE_DIR");
    return dir ? dir : ".";
}

}  // namespace

// Returns null if the file cannot be opened or decoded. The bitmap is transparent only if the file
// itself had an alpha channel.
lang::Ref<BitmapData> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;  // memory order B, G, R, A = 0xAARRGGBB words
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 makes libpng write packed rows of width pixels, matching the y * width + x
    // indexing below.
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

// Compares every pixel exactly, with no tolerance. On failure the actual image goes to the
// temporary directory for inspection.
testing::AssertionResult matchesGolden(const BitmapData& actual, const std::string& name) {
    const std::string path = sourceDir() + "/tests/golden/" + name + ".png";
    const char* update = std::getenv("KM2_UPDATE_GOLDEN");
    // In update mode the reference is overwritten and the check always succeeds, so a wrong
    // rendering becomes the new reference.
    if (update && std::string(update) == "1") {
        host::display::PngWriter::writeFile(actual, path);
        return testing::AssertionSuccess() << "wrote " << path;
    }
    auto expected = readPng(path);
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
                // Only the first difference is described; later ones just add to the count.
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

}  // namespace gputest
