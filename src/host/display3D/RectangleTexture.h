#pragma once
// A GPU texture of any size without mip levels.

#include <cstdint>

#include "host/display3D/TextureBase.h"

namespace host::display3D {

class RectangleTexture : public TextureBase {
public:
    RectangleTexture(Context3D& context, int width, int height, TextureFormat format, bool optimizeForRenderToTexture);

    // `source` must be at least as large as the texture; its top-left part is uploaded.
    void uploadFromBitmapData(const display::BitmapData& source);
};

}  // namespace host::display3D
