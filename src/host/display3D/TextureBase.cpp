/*
 * Creates the device texture only when a live device exists, then uploads bitmap levels after
 * checking format, level and bitmap size. Each upload goes through markUploaded, which keeps the
 * uploadedLevels_ bitmask and the device's max sampling level in step. Calls are logged before any
 * check, so failing and device-less calls still appear in the call log.
 */
#include "host/display3D/TextureBase.h"

#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "lang/Error.h"

#include <cstring>
#include <vector>

namespace host::display3D {

TextureBase::TextureBase(Context3D& context, const char* kind, int width, int height, TextureFormat format, int levels,
                         bool renderTarget, bool rectangle)
    : ContextResource(context, Kind::Texture, kind), width_(width), height_(height), format_(format), levels_(levels),
      renderTarget_(renderTarget), rectangle_(rectangle) {
    if (Device* device = liveDevice()) setHandle(device->createTexture(width, height, format, levels, renderTarget));
}

TextureBase::~TextureBase() = default;

std::string_view TextureBase::formatName() const noexcept {
    switch (format_) {
        case TextureFormat::Bgra: return "bgra";
        case TextureFormat::Compressed: return "compressed";
        case TextureFormat::CompressedAlpha: return "compressedAlpha";
    }
    // Reached only for a value outside the three enumerators.
    return "bgra";
}

void TextureBase::dispose() {
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) ctx->log(logName() + ".dispose()");
    releaseDeviceObject();
}

void TextureBase::markUploaded(int level) {
    uploadedLevels_ |= 1u << level;
    int top = -1;
    while (top + 1 < levels_ && (uploadedLevels_ & (1u << (top + 1)))) ++top;
    // With no level 0 yet, top is still -1 and is clamped to 0.
    if (top < 0) top = 0;
    // The device is told only on a change; maxLevel_ starts at 0.
    if (top != maxLevel_) {
        maxLevel_ = top;
        if (Device* device = liveDevice()) device->setTextureMaxLevel(handle(), top);
    }
}

void TextureBase::uploadBitmapLevel(const display::BitmapData& source, int level, const char* call) {
    Device* device = liveDevice();
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) {
        ctx->log(logName() + "." + call + "(" + std::to_string(source.width()) + "x" + std::to_string(source.height()) +
                 ", " + std::to_string(level) + ")");
    }
    // Without a live device the call does nothing, not even the disposed check.
    if (!device) return;
    checkNotDisposed();
    if (format_ != TextureFormat::Bgra) {
        throw lang::Error(std::string(call) + ": a \"" + std::string(formatName()) +
                          "\" texture takes ATF data, not bitmaps");
    }
    if (level < 0 || level >= levels_) {
        throw lang::RangeError(std::string(call) + ": mip level " + std::to_string(level) + " does not exist (the texture has " +
                               std::to_string(levels_) + ")");
    }
    // Width 256 at level 3 gives 32; a side that shifts down to 0 becomes 1.
    const int w = levelWidth(level), h = levelHeight(level);
    if (source.width() < w || source.height() < h) {
        throw lang::ArgumentError(std::string(call) + ": the bitmap is " + std::to_string(source.width()) + "x" +
                                  std::to_string(source.height()) + ", mip level " + std::to_string(level) + " needs " +
                                  std::to_string(w) + "x" + std::to_string(h));
    }
    // Passing the bitmap's own width as the row length uploads just its top-left w by h part.
    device->uploadTexture(handle(), level, w, h, source.premultipliedPixels(), source.width());
    markUploaded(level);
}

}  // namespace host::display3D
