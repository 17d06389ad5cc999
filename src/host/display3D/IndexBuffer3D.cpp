/*
 * Keeps a 16-bit CPU copy of the indices beside the device buffer so that draws can check the
 * highest index. An upload writes the copy first, recomputes the maximum, then sends the affected
 * slice to the device.
 */
#include "host/display3D/IndexBuffer3D.h"

#include <algorithm>
#include <cstring>

#include "host/display3D/Context3D.h"
#include "lang/Error.h"

namespace host::display3D {

IndexBuffer3D::IndexBuffer3D(Context3D& context, int numIndices, bool dynamic)
    : ContextResource(context, Kind::Buffer, "ib"), numIndices_(numIndices),
      indices_(static_cast<std::size_t>(numIndices), 0) {
    if (Device* device = liveDevice()) setHandle(device->createIndexBuffer(numIndices, dynamic));
}

IndexBuffer3D::~IndexBuffer3D() = default;

std::uint32_t IndexBuffer3D::maxIndexIn(int first, int count) const noexcept {
    if (count <= 0) return 0;
    const auto begin = indices_.begin() + first;
    return *std::max_element(begin, begin + count);
}

void IndexBuffer3D::store(int startOffset, int count) {
    (void)startOffset, (void)count;
    // This rescans the whole buffer, not just the uploaded range, so overwriting the old maximum
    // with smaller values lowers it.
    maxIndex_ = indices_.empty() ? 0 : *std::max_element(indices_.begin(), indices_.end());
}

void IndexBuffer3D::uploadFromVector(std::span<const std::uint32_t> data, int startOffset, int count) {
    Device* device = liveDevice();
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) {
        ctx->log(logName() + ".uploadFromVector(" + std::to_string(startOffset) + ", " + std::to_string(count) + ")");
    }
    // A lost or gone context turns the call into a logged no-op. This test comes before the
    // disposed test, so no error is thrown in that case.
    if (!device) return;
    checkNotDisposed();
    // For example, 6 indices with startOffset 4 and count 3 gives 7 > 6, which throws RangeError.
    if (startOffset < 0 || count < 0 || startOffset + count > numIndices_ || data.size() < static_cast<std::size_t>(count)) {
        throw lang::RangeError("IndexBuffer3D.uploadFromVector: indices " + std::to_string(startOffset) + " to " +
                               std::to_string(startOffset + count) + " do not fit the buffer's " +
                               std::to_string(numIndices_) + " indices or the data's " + std::to_string(data.size()));
    }
    // Each value is truncated to 16 bits: 70000 becomes 4464.
    for (int i = 0; i < count; ++i) indices_[static_cast<std::size_t>(startOffset + i)] = static_cast<std::uint16_t>(data[static_cast<std::size_t>(i)]);
    store(startOffset, count);
    // The device receives the truncated values, read from the CPU copy.
    device->uploadIndices(handle(), startOffset, count, indices_.data() + startOffset);
}

void IndexBuffer3D::dispose() {
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) ctx->log(logName() + ".dispose()");
    releaseDeviceObject();
}

}  // namespace host::display3D
