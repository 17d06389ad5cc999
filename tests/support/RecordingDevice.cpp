/*
 * Holds the out-of-line parts of the recording device: read-back fills the caller's buffer with
 * zeros, texture uploads are copied row by row into the uploads list, and uploadsOf filters that
 * list by handle.
 */
#include "support/RecordingDevice.h"

#include <algorithm>

namespace km2test {

void RecordingDevice::readBackBuffer(std::uint32_t* pixels, int width, int height) {
    std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height, 0u);
}

void RecordingDevice::uploadTexture(Handle texture, int level, int width, int height, const std::uint32_t* pixels,
                                    int rowPixels) {
    Upload upload{texture, level, width, height, {}};
    upload.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Source rows are rowPixels apart, and only the first width pixels of each are kept, so the
    // stored pixels are packed tightly, width per row.
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * rowPixels;
        upload.pixels.insert(upload.pixels.end(), row, row + width);
    }
    uploads.push_back(std::move(upload));
}

std::vector<const RecordingDevice::Upload*> RecordingDevice::uploadsOf(Handle texture) const {
    std::vector<const Upload*> result;
    for (const Upload& u : uploads) {
        if (u.texture == texture) result.push_back(&u);
    }
    return result;
}

}  // namespace km2test
