/*
 * This file holds the static factories that make every texture from the current Context3D. Each
 * one creates a GPU texture, wraps it in a ConcreteTexture and gives that texture a restore
 * function suited to its source. empty chooses between a rectangle texture of the exact size and a
 * power-of-two texture. When the GPU size differs from the request, empty returns an owning
 * SubTexture over the requested area. The other pixel factories build on empty, then upload or
 * clear and replace the restore function. The base class's virtuals are no-ops or neutral
 * defaults, and qualifiedClassName names types in error messages.
 */
#include "engine/textures/Texture.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/EngineContext.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/TextureOptions.h"
#include "engine/utils/Color.h"
#include "engine/utils/getNextPowerOfTwo.h"
#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display3D/Context3D.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Gcc12Quirks.h"
#include "lang/Number.h"

namespace engine::textures {

using host::display::BitmapData;
using host::display3D::Context3D;
using host::geom::Rectangle;
using host::utils::ByteArray;

namespace {

// Each factory that makes a GPU texture calls this first, so MissingContextError is thrown before
// anything is allocated.
Context3D& requireContext() {
    Context3D* context = core::EngineContext::currentContext();
    if (!context) throw errors::MissingContextError();
    return *context;
}

}  // namespace

// The base has no parent, so there is no mapping or frame to apply.
void Texture::adjustVertexData(utils::VertexData&, std::int32_t, std::int32_t) {}

void Texture::adjustTexCoords(std::span<double>, std::int32_t, std::int32_t, std::int32_t) {}

const std::string& Texture::format() const {
    // The string is a function-local static, so the returned reference stays valid after the call.
    static const std::string kBgra = "bgra";
    return kBgra;
}

std::string Texture::qualifiedClassName(const lang::Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, and the unique_ptr releases it with std::free. On
    // failure (status other than 0, or null) the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // "host::utils::ByteArray" -> "host.utils::ByteArray": dots between packages, two colons
    // before the class.
    const std::size_t last = name.rfind("::");
    // A name without "::" is returned unchanged.
    if (last == std::string::npos) return name;
    std::string package = name.substr(0, last);
    // For "a::b::C" the package "a::b" becomes "a.b" and the result is "a.b::C". Searching from at
    // + 1 skips the dot just written.
    for (std::size_t at = package.find("::"); at != std::string::npos; at = package.find("::", at + 1)) {
        // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
        KM2_GCC12_QUIET_RESTRICT_BEGIN
        package.replace(at, 2, ".");
        KM2_GCC12_QUIET_END
    }
    return package + name.substr(last);
}

lang::Ref<Texture> Texture::empty(double width, double height, bool premultipliedAlpha, bool mipMapping,
                                  bool optimizeForRenderToTexture, double scale, const std::string& format,
                                  bool repeat) {
    if (scale <= 0) scale = core::EngineContext::currentContentScaleFactor();
    Context3D& context = requireContext();
    core::EngineContext& engine = *core::EngineContext::current();

    // These are pixels: 100 x 75 points at scale 2 gives 200 x 150.
    const double origWidth = width * scale;
    const double origHeight = height * scale;
    // Rectangle textures take any size but are used only without mipmaps or repeat, outside
    // "baselineConstrained", and for uncompressed formats. All other cases fall back to
    // power-of-two sizes.
    const bool useRectangleTexture = !mipMapping && !repeat && engine.profile() != "baselineConstrained" &&
                                     format.find("compressed") == std::string::npos;

    std::int32_t actualWidth;
    std::int32_t actualHeight;
    lang::Ref<host::display3D::TextureBase> base;
    if (useRectangleTexture) {
        // The 1e-9 keeps a value like 100.0000000001 at 100.
        actualWidth = lang::toInt32(std::ceil(origWidth - 1e-9));
        actualHeight = lang::toInt32(std::ceil(origHeight - 1e-9));
        base = context.createRectangleTexture(actualWidth, actualHeight, format, optimizeForRenderToTexture);
    } else {
        actualWidth = utils::getNextPowerOfTwo(origWidth);
        actualHeight = utils::getNextPowerOfTwo(origHeight);
        base = context.createTexture(actualWidth, actualHeight, format, optimizeForRenderToTexture, 0);
    }

    const lang::Ref<ConcreteTexture> concrete =
        lang::make<ConcreteTexture>(base, format, actualWidth, actualHeight, mipMapping, premultipliedAlpha,
                                    optimizeForRenderToTexture, scale, repeat);
    ConcreteTexture* raw = concrete.get();  // the function lives in the texture itself
    // The restore only clears, because the content of an empty texture is not kept.
    concrete->setOnRestore(lang::Function([raw] { raw->clear(); }));

    // A GPU texture within 0.001 pixel of the request is returned as is. For example, a 200 x 150
    // rectangle texture requested as 200 x 150 differs by 0.
    if (actualWidth - origWidth < 0.001 && actualHeight - origHeight < 0.001) return concrete;
    // The region is in points, the units of the parent's width and height that SubTexture divides
    // by.
    const Rectangle region(0, 0, width, height);
    // ownsParent is true, so disposing the returned sub-texture also disposes this
    // ConcreteTexture.
    return SubTexture::fromPool(concrete, &region, true, nullptr, false);
}

lang::Ref<Texture> Texture::fromColor(double width, double height, std::uint32_t color,
                                      bool optimizeForRenderToTexture, double scale, const std::string& format) {
    const lang::Ref<Texture> texture =
        empty(width, height, true, false, optimizeForRenderToTexture, scale, format, false);
    // root is the ConcreteTexture itself or the owned parent of the SubTexture that empty
    // returned.
    ConcreteTexture* root = texture->root();
    // The alpha byte becomes 0..1: 0x80FF0000 gives 128 / 255, about 0.502.
    const double alpha = utils::Color::getAlpha(color) / 255.0;
    root->clear(color, alpha);
    // This replaces the clear-only restore set by empty with a fill in the same colour.
    root->setOnRestore(lang::Function([root, color, alpha] { root->clear(color, alpha); }));
    return texture;
}

lang::Ref<Texture> Texture::fromBitmapData(const lang::Ref<BitmapData>& data, bool generateMipMaps,
                                           bool optimizeForRenderToTexture, double scale, const std::string& format,
                                           bool repeat) {
    BitmapData& bitmap = *data;
    // Pixels are divided by scale into points, and empty multiplies them back. For example, a
    // 256-pixel bitmap at scale 2 asks for 128 points, which is 256 pixels again.
    const lang::Ref<Texture> texture = empty(bitmap.width() / scale, bitmap.height() / scale, true, generateMipMaps,
                                             optimizeForRenderToTexture, scale, format, repeat);
    ConcreteTexture* root = texture->root();
    // The upload goes to the root, which holds the GPU texture whether or not empty wrapped it.
    root->uploadBitmapData(bitmap);
    root->setOnRestore(lang::Function([root, data] { root->uploadBitmapData(*data); }));
    return texture;
}

lang::Ref<Texture> Texture::fromBitmap(const lang::Ref<host::display::Bitmap>& bitmap, bool generateMipMaps,
                                       bool optimizeForRenderToTexture, double scale, const std::string& format,
                                       bool repeat) {
    return fromBitmapData(bitmap->bitmapData(), generateMipMaps, optimizeForRenderToTexture, scale, format, repeat);
}

lang::Ref<Texture> Texture::fromAtfData(const lang::Ref<ByteArray>& data, double scale, bool useMipMaps,
                                        const lang::Function& async, bool repeat) {
    Context3D& context = requireContext();
    const AtfData atf(data);
    // A size exponent from a level file is checked against the device before any GPU texture
    // is made.
    if (atf.width() > context.maxTextureSize() || atf.height() > context.maxTextureSize()) {
        throw lang::ArgumentError("ATF texture of " + std::to_string(atf.width()) + "x" +
                                  std::to_string(atf.height()) + " pixels exceeds the device's limit of " +
                                  std::to_string(context.maxTextureSize()));
    }
    const lang::Ref<host::display3D::TextureBase> base =
        context.createTexture(atf.width(), atf.height(), atf.format(), false, 0);
    const lang::Ref<ConcreteTexture> texture = lang::make<ConcreteTexture>(
        base, atf.format(), atf.width(), atf.height(), useMipMaps && atf.numTextures() > 1, false, false, scale, repeat);

    // The start position is recorded before the upload, so the restore reads from where this call
    // began.
    const std::int32_t offset = static_cast<std::int32_t>(data->position());
    try {
        texture->uploadAtfData(*data, offset, async);
    } catch (...) {
        texture->dispose();
        throw;
    }
    ConcreteTexture* raw = texture.get();
    texture->setOnRestore(lang::Function([raw, data, offset] { raw->uploadAtfData(*data, offset); }));
    return texture;
}

lang::Ref<Texture> Texture::fromEmbeddedAsset(const AssetFactory& assetClass, bool mipMapping,
                                              bool optimizeForRenderToTexture, double scale,
                                              const std::string& format, bool repeat) {
    if (!assetClass) lang::throwNullReference();
    lang::Ref<lang::Object> asset = assetClass();
    // A Bitmap is tried first, then a ByteArray. Any other result, null included, falls through to
    // the error.
    if (const lang::Ref<host::display::Bitmap> bitmap = lang::as<host::display::Bitmap>(asset)) {
        const lang::Ref<Texture> texture =
            fromBitmap(bitmap, mipMapping, optimizeForRenderToTexture, scale, format, repeat);
        ConcreteTexture* root = texture->root();
        // This replaces the restore set by fromBitmapData, so a restore calls the factory again
        // instead of reusing this first instance.
        root->setOnRestore(lang::Function([root, assetClass] {
            const lang::Ref<host::display::Bitmap> fresh = lang::as<host::display::Bitmap>(assetClass());
            if (!fresh) lang::throwNullReference();
            root->uploadBitmap(*fresh);
        }));
        return texture;
    }
    if (const lang::Ref<ByteArray> bytes = lang::as<ByteArray>(asset)) {
        const lang::Ref<Texture> texture = fromAtfData(bytes, scale, mipMapping, nullptr, repeat);
        ConcreteTexture* root = texture->root();
        root->setOnRestore(lang::Function([root, assetClass] {
            const lang::Ref<ByteArray> fresh = lang::as<ByteArray>(assetClass());
            if (!fresh) lang::throwNullReference();
            // A fresh array is read from offset 0, not from the original array's position.
            root->uploadAtfData(*fresh, 0);
        }));
        return texture;
    }
    // A null asset is named "null" in the message.
    throw lang::ArgumentError("Invalid asset type: " + (asset ? qualifiedClassName(*asset) : std::string("null")));
}

lang::Ref<Texture> Texture::fromData(const lang::Ref<lang::Object>& data, const TextureOptions* options) {
    const TextureOptions defaults(1.0, false, "bgra", false);
    const TextureOptions& o = options ? *options : defaults;
    // object is kept for the error message at the end.
    lang::Object& object = *data;
    lang::Ref<lang::Object> source = data;
    // A Bitmap is unwrapped to its bitmap data, so both kinds reach fromBitmapData.
    if (const lang::Ref<host::display::Bitmap> bitmap = lang::as<host::display::Bitmap>(data)) {
        source = bitmap->bitmapData();
    }
    if (const lang::Ref<BitmapData> bitmap = lang::as<BitmapData>(source)) {
        return fromBitmapData(bitmap, o.mipMapping(), o.optimizeForRenderToTexture(), o.scale(), o.format(),
                              o.repeat());
    }
    if (const lang::Ref<ByteArray> bytes = lang::as<ByteArray>(data)) {
        // The options' onReady becomes the async callback, so a set callback makes the upload run
        // in the background.
        return fromAtfData(bytes, o.scale(), o.mipMapping(), o.onReady(), o.repeat());
    }
    throw lang::ArgumentError("Unsupported 'data' type: " + qualifiedClassName(object));
}

lang::Ref<Texture> Texture::fromData(const AssetFactory& data, const TextureOptions* options) {
    const TextureOptions defaults(1.0, false, "bgra", false);
    const TextureOptions& o = options ? *options : defaults;
    return fromEmbeddedAsset(data, o.mipMapping(), o.optimizeForRenderToTexture(), o.scale(), o.format(), o.repeat());
}

lang::Ref<Texture> Texture::fromTexture(const lang::Ref<Texture>& texture, const Rectangle* region,
                                        const Rectangle* frame, bool rotated) {
    // ownsParent is false, so disposing the sub-texture leaves texture alone.
    return SubTexture::fromPool(texture, region, false, frame, rotated);
}

}  // namespace engine::textures
