/*
 * A single-level texture on TextureBase, logged as "rtex". Its bitmap upload always writes level 0
 * through TextureBase's shared uploadBitmapLevel.
 */
#include "host/display3D/RectangleTexture.h"

#include "host/utils/ByteArray.h"

namespace host::display3D {

RectangleTexture::RectangleTexture(Context3D& context, int width, int height, TextureFormat format,
                                   bool optimizeForRenderToTexture)
    : TextureBase(context, "rtex", width, height, format, 1, optimizeForRenderToTexture, true) {}

void RectangleTexture::uploadFromBitmapData(const display::BitmapData& source) {
    uploadBitmapLevel(source, 0, "uploadFromBitmapData");
}

}  // namespace host::display3D
