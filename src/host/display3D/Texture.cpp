/*
 * A mipmapped texture sized for a full chain down to 1x1, taking bitmap uploads per level and ATF
 * uploads. An ATF upload first has checkAtf validate the whole header and every level's length,
 * throwing before anything reaches the device. uploadAtfLevels then sends each level. The async
 * form copies the bytes and posts the upload plus a TEXTURE_READY event to the runtime, or runs
 * them at once when no runtime is current.
 */
#include "host/display3D/Texture.h"

#include <cstring>
#include <memory>
#include <vector>

#include "host/Runtime.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/DxtDecoder.h"
#include "host/events/Event.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::display3D {

namespace {

// There is one level per halving of the longer side until it reaches 1: 256x64 gives 9 levels, and
// 5x5 gives 3 (5, 2, 1).
int levelsFor(int width, int height) {
    int levels = 1;
    for (int side = width > height ? width : height; side > 1; side >>= 1) ++levels;
    return levels;
}

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void atfError(const std::string& what) {
    throw lang::Error("ATF data: " + what);
}

}  // namespace

Texture::Texture(Context3D& context, int width, int height, TextureFormat format, bool optimizeForRenderToTexture,
                 int streamingLevels)
    : TextureBase(context, "tex", width, height, format, levelsFor(width, height), optimizeForRenderToTexture, false) {
    (void)streamingLevels;
}

void Texture::uploadFromBitmapData(const display::BitmapData& source, std::uint32_t miplevel) {
    // The clamp comes before the int cast, so miplevel 40 is passed as 31.
    uploadBitmapLevel(source, static_cast<int>(miplevel > 31 ? 31 : miplevel), "uploadFromBitmapData");
}

int Texture::checkAtf(const std::uint8_t* bytes, std::size_t size, std::size_t& body) const {
    // The 10-byte minimum is the old header size; the new header, marked by 0xFF at byte 6, needs
    // 16.
    if (size < 10 || bytes[0] != 'A' || bytes[1] != 'T' || bytes[2] != 'F') atfError("no \"ATF\" signature at the offset");
    const bool newHeader = bytes[6] == 0xFF;
    if (newHeader && size < 16) atfError("the header is cut short");
    const std::uint8_t* h = bytes + (newHeader ? 12 : 6);
    const std::uint32_t formatByte = h[0];
    TextureFormat format;
    // Format bytes map to the three texture formats as listed; any other value is refused.
    if (formatByte <= 1) format = TextureFormat::Bgra;
    else if (formatByte == 2 || formatByte == 3 || formatByte == 12) format = TextureFormat::Compressed;
    else if (formatByte == 4 || formatByte == 5 || formatByte == 13) format = TextureFormat::CompressedAlpha;
    else atfError("unknown format byte " + std::to_string(formatByte));
    // The exponent limit caps each side at 1 << 12 = 4096 and keeps the shift defined.
    if (h[1] > 12 || h[2] > 12) atfError("the size exponents are out of range");
    const int width = 1 << h[1], height = 1 << h[2];
    int count = h[3];
    // In the new header a non-zero byte 5 overrides the count: an odd value means 1 level,
    // otherwise bits 1 to 7 give the count, so 0x06 gives 3.
    if (newHeader && bytes[5] != 0) count = (bytes[5] & 1) ? 1 : ((bytes[5] >> 1) & 0x7F);
    if (format != this->format()) {
        static const char* names[] = {"bgra", "compressed", "compressedAlpha"};
        atfError(std::string("the data is \"") + names[static_cast<int>(format)] + "\" but the texture is \"" +
                 std::string(formatName()) + "\"");
    }
    if (width != this->width() || height != this->height()) {
        atfError("the data is " + std::to_string(width) + "x" + std::to_string(height) + " but the texture is " +
                 std::to_string(this->width()) + "x" + std::to_string(this->height()));
    }
    // The data may carry fewer levels than the texture, starting from level 0, but never more and
    // never none.
    if (count < 1 || count > levels()) {
        atfError("the data has " + std::to_string(count) + " mip levels, the texture " + std::to_string(levels()));
    }
    body = newHeader ? 16 : 10;
    std::size_t p = body;
    // Each level is a 4-byte length followed by its bytes. Every length must match exactly and fit
    // within size, so the upload pass can read without bounds checks.
    for (int level = 0; level < count; ++level) {
        if (p + 4 > size) atfError("mip level " + std::to_string(level) + " is missing");
        const std::size_t length = readU32(bytes + p);
        const int w = levelWidth(level), hgt = levelHeight(level);
        // For example, a 2x2 DXT1 level still takes one 8-byte block, while a 2x2 bgra level takes
        // 16 bytes.
        const std::size_t expected = format == TextureFormat::Bgra
                                         ? static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt) * 4
                                         : DxtDecoder::levelSize(w, hgt, format == TextureFormat::CompressedAlpha);
        if (length != expected) {
            atfError("mip level " + std::to_string(level) + " holds " + std::to_string(length) + " bytes, " +
                     std::to_string(expected) + " expected for " + std::to_string(w) + "x" + std::to_string(hgt));
        }
        if (p + 4 + length > size) atfError("mip level " + std::to_string(level) + " is cut short");
        p += 4 + length;
    }
    return count;
}

void Texture::uploadAtfLevels(const std::uint8_t* bytes, std::size_t size, std::size_t body, int count) {
    (void)size;
    Device* device = liveDevice();
    // This also covers async uploads whose context was lost, or whose texture was disposed, before
    // the posted task ran.
    if (!device || isDisposed()) return;
    std::size_t p = body;
    std::vector<std::uint32_t> pixels;
    for (int level = 0; level < count; ++level) {
        const std::size_t length = readU32(bytes + p);
        const std::uint8_t* data = bytes + p + 4;
        const int w = levelWidth(level), h = levelHeight(level);
        if (format() == TextureFormat::Bgra) {
            // The level is copied into a word vector so the device gets aligned 32-bit pixels;
            // after checkAtf, length equals w * h * 4.
            pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            std::memcpy(pixels.data(), data, length);
            device->uploadTexture(handle(), level, w, h, pixels.data(), w);
        } else {
            device->uploadCompressedTexture(handle(), level, w, h, data, length);
        }
        markUploaded(level);
        p += 4 + length;
    }
}

void Texture::uploadCompressedTextureFromByteArray(const utils::ByteArray& data, std::uint32_t byteArrayOffset,
                                                   bool async) {
    Device* device = liveDevice();
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) {
        ctx->log(logName() + ".uploadCompressedTextureFromByteArray(" + std::to_string(byteArrayOffset) + ", " +
                 (async ? "true" : "false") + ")");
    }
    if (!device) {
        // A lost context still ends a background upload, so whoever waits for it goes on.
        if (async) {
            lang::Ref<Texture> self(this);
            if (Runtime* runtime = Runtime::current()) {
                runtime->post([self] { self->dispatchNativeEvent(lang::make<events::Event>(events::Event::TEXTURE_READY)); });
            }
        }
        return;
    }
    checkNotDisposed();
    // An offset equal to the size leaves no bytes, which checkAtf then refuses for lacking the
    // signature.
    if (byteArrayOffset > data.size()) atfError("the offset " + std::to_string(byteArrayOffset) + " is past the end");
    const std::uint8_t* bytes = data.data() + byteArrayOffset;
    const std::size_t size = data.size() - byteArrayOffset;
    std::size_t body = 0;
    const int count = checkAtf(bytes, size, body);
    if (!async) {
        uploadAtfLevels(bytes, size, body, count);
        return;
    }
    // The posted task reads its own copy, so later changes to the ByteArray do not reach it.
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes, bytes + size);
    lang::Ref<Texture> self(this);
    // Capturing self keeps the texture alive until the task runs.
    auto finish = [self, copy, body, count] {
        self->uploadAtfLevels(copy->data(), copy->size(), body, count);
        // A texture disposed before the task ran gets no event, unlike on the lost-context path
        // above.
        if (!self->isDisposed()) self->dispatchNativeEvent(lang::make<events::Event>(events::Event::TEXTURE_READY));
    };
    // Without a current runtime the async upload completes synchronously, event included.
    if (Runtime* runtime = Runtime::current()) runtime->post(std::move(finish));
    else finish();
}

}  // namespace host::display3D
