#pragma once
// The common part of the GPU textures: size, format, mip levels, which levels hold data, and
// the "textureReady" event of background uploads.

#include <cstdint>
#include <string_view>

#include "host/display3D/ContextResource.h"
#include "host/events/EventDispatcher.h"

namespace host::display {
class BitmapData;
}

namespace host::display3D {

class TextureBase : public events::EventDispatcher, public ContextResource {
public:
    ~TextureBase() override;

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    TextureFormat format() const noexcept { return format_; }
    // "bgra", "compressed", "compressedAlpha".
    std::string_view formatName() const noexcept;
    int levels() const noexcept { return levels_; }
    bool optimizedForRenderToTexture() const noexcept { return renderTarget_; }
    bool isRectangle() const noexcept { return rectangle_; }
    // Bit i set when mip level i received data.
    std::uint32_t uploadedLevels() const noexcept { return uploadedLevels_; }

    void dispose();

protected:
    TextureBase(Context3D& context, const char* kind, int width, int height, TextureFormat format, int levels,
                bool renderTarget, bool rectangle);

    // Uploads level `level` from a bitmap at least as large as the level (its top-left part).
    void uploadBitmapLevel(const display::BitmapData& source, int level, const char* call);
    // Records that `level` holds data and clamps sampling to the levels filled from 0 on.
    void markUploaded(int level);
    int levelWidth(int level) const noexcept { return width_ >> level ? width_ >> level : 1; }
    int levelHeight(int level) const noexcept { return height_ >> level ? height_ >> level : 1; }

private:
    int width_;
    int height_;
    TextureFormat format_;
    int levels_;
    bool renderTarget_;
    bool rectangle_;
    std::uint32_t uploadedLevels_ = 0;
    int maxLevel_ = 0;
};

}  // namespace host::display3D
