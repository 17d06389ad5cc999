#pragma once
// The one image type of the renderer: an abstract base with two kinds, ConcreteTexture (owns a
// GPU texture) and SubTexture (a region of another texture). Drawing code asks a texture for its
// GPU object (`base`), its sizes and sampling flags; a sub-texture also rewrites the texture
// coordinates and frame offsets of the vertices that use it.
//
// Sizes come in points (layout) and native pixels (the GPU texture): points = pixels / scale.
//
// The static factories are the only way textures are made. Each one that makes a GPU texture
// installs a restore function on the resulting ConcreteTexture, which refills it after the GPU
// context was lost and made anew. A factory's result belongs to the caller, who disposes it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/geom/Rectangle.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace host::display {
class Bitmap;
class BitmapData;
}
namespace host::display3D {
class TextureBase;
}
namespace host::utils {
class ByteArray;
}
namespace engine::utils {
class VertexData;
}

namespace engine::textures {

class ConcreteTexture;
class TextureOptions;

class Texture : public lang::Object {
public:
    // An embedded asset: makes a fresh instance (a Bitmap, or a ByteArray of ATF data) on every
    // call.
    using AssetFactory = std::function<lang::Ref<lang::Object>()>;

    Texture() = default;
    ~Texture() override = default;

    // Frees what the texture holds (the base frees nothing).
    virtual void dispose() {}
    // Maps the texture coordinates of `count` vertices from vertexID on into the root texture's
    // space (and applies a frame); the base leaves them alone.
    virtual void adjustVertexData(utils::VertexData& vertexData, std::int32_t vertexID, std::int32_t count);
    // Maps pairs (u, v) in place, starting at startIndex with `stride` values between pairs;
    // a negative count means "as many as fit". The base leaves them alone.
    virtual void adjustTexCoords(std::span<double> texCoords, std::int32_t startIndex = 0, std::int32_t stride = 0,
                                 std::int32_t count = -1);
    // The untrimmed image's rectangle relative to this one, or null.
    virtual const host::geom::Rectangle* frame() const { return nullptr; }
    virtual bool repeat() const { return false; }
    // Points.
    virtual double width() const { return 0.0; }
    virtual double height() const { return 0.0; }
    // Pixels.
    virtual double nativeWidth() const { return 0.0; }
    virtual double nativeHeight() const { return 0.0; }
    virtual double scale() const { return 1.0; }
    // The GPU texture, or null.
    virtual host::display3D::TextureBase* base() const { return nullptr; }
    // The concrete texture at the top of the parent chain, or null.
    virtual ConcreteTexture* root() const { return nullptr; }
    // "bgra", "compressed" or "compressedAlpha".
    virtual const std::string& format() const;
    virtual bool mipMapping() const { return false; }
    virtual bool premultipliedAlpha() const { return false; }

    // A texture of width x height points with undefined content (transparent black after a
    // restore). A ConcreteTexture when the GPU texture has exactly that size, otherwise a pooled
    // SubTexture over the requested area of a larger ConcreteTexture that it owns. A scale of 0
    // or below takes the engine's content scale factor. Throws MissingContextError without a
    // context.
    static lang::Ref<Texture> empty(double width, double height, bool premultipliedAlpha = true,
                                    bool mipMapping = true, bool optimizeForRenderToTexture = false,
                                    double scale = -1, const std::string& format = "bgra", bool repeat = false);
    // A texture filled with one ARGB colour.
    static lang::Ref<Texture> fromColor(double width, double height, std::uint32_t color = 0xFFFFFFFF,
                                        bool optimizeForRenderToTexture = false, double scale = -1,
                                        const std::string& format = "bgra");
    // A premultiplied texture holding the bitmap's pixels; a restore uploads the same bitmap
    // again (the texture keeps it alive).
    static lang::Ref<Texture> fromBitmapData(const lang::Ref<host::display::BitmapData>& data,
                                             bool generateMipMaps = true, bool optimizeForRenderToTexture = false,
                                             double scale = 1, const std::string& format = "bgra",
                                             bool repeat = false);
    // fromBitmapData with the bitmap's bitmap data (a null bitmap is the null-reference error).
    static lang::Ref<Texture> fromBitmap(const lang::Ref<host::display::Bitmap>& bitmap, bool generateMipMaps = true,
                                         bool optimizeForRenderToTexture = false, double scale = 1,
                                         const std::string& format = "bgra", bool repeat = false);
    // A texture filled from ATF data at the array's position; with a callback the upload runs in
    // the background and the callback gets the texture (one parameter) or nothing when it is
    // done. A restore uploads the same bytes again from the same offset, synchronously. Sizes
    // beyond the device's limit are refused before a GPU texture is made.
    static lang::Ref<Texture> fromAtfData(const lang::Ref<host::utils::ByteArray>& data, double scale = 1,
                                          bool useMipMaps = true, const lang::Function& async = nullptr,
                                          bool repeat = false);
    // Makes one instance of the asset (a Bitmap or a ByteArray of ATF data) and a texture of it;
    // a restore makes the asset anew. Another kind: ArgumentError "Invalid asset type: " + class.
    static lang::Ref<Texture> fromEmbeddedAsset(const AssetFactory& assetClass, bool mipMapping = true,
                                                bool optimizeForRenderToTexture = false, double scale = 1,
                                                const std::string& format = "bgra", bool repeat = false);
    // By the kind of data: a bitmap, bitmap data or a byte array of ATF data, with the options' settings
    // (scale 1, no mipmaps, "bgra", no repeat when null). Another kind of data: ArgumentError
    // "Unsupported 'data' type: " + class.
    static lang::Ref<Texture> fromData(const lang::Ref<lang::Object>& data, const TextureOptions* options = nullptr);
    static lang::Ref<Texture> fromData(const AssetFactory& data, const TextureOptions* options = nullptr);
    // A pooled sub-texture of `texture` that does not own it (region and frame in its points).
    static lang::Ref<Texture> fromTexture(const lang::Ref<Texture>& texture,
                                          const host::geom::Rectangle* region = nullptr,
                                          const host::geom::Rectangle* frame = nullptr, bool rotated = false);

    // "package::Class" of an object as messages name it, e.g. "host.utils::ByteArray".
    static std::string qualifiedClassName(const lang::Object& object);
};

}  // namespace engine::textures
