/*
 * Checks vertex data and uploads it into a device buffer, which the constructor creates only when
 * a live device exists. Both upload paths log first and do nothing without a device. After that
 * they check disposal and range, then call uploadVertices. uploadFromVector narrows doubles into
 * the reused scratch_ buffer, and uploadFromFloats passes the caller's floats straight on.
 */
#include "host/display3D/VertexBuffer3D.h"

#include <cstring>

#include "host/display3D/Context3D.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::display3D {

VertexBuffer3D::VertexBuffer3D(Context3D& context, int numVertices, int data32PerVertex, bool dynamic)
    : ContextResource(context, Kind::Buffer, "vb"), numVertices_(numVertices), data32PerVertex_(data32PerVertex) {
    if (Device* device = liveDevice()) setHandle(device->createVertexBuffer(numVertices, data32PerVertex, dynamic));
}

VertexBuffer3D::~VertexBuffer3D() = default;

void VertexBuffer3D::checkRange(int startVertex, int count, std::size_t available, const char* what) const {
    // With 100 vertices, startVertex 90 and count 20 reach 110 and are rejected.
    if (startVertex < 0 || count < 0 || startVertex + count > numVertices_) {
        throw lang::RangeError(std::string("VertexBuffer3D.") + what + ": vertices " + std::to_string(startVertex) +
                               " to " + std::to_string(startVertex + count) + " are outside the buffer's " +
                               std::to_string(numVertices_) + " vertices");
    }
    // The data must hold count x data32PerVertex values, so 10 vertices of 5 words need 50; extra
    // values are ignored. Products are taken in size_t.
    if (available < static_cast<std::size_t>(count) * static_cast<std::size_t>(data32PerVertex_)) {
        throw lang::RangeError(std::string("VertexBuffer3D.") + what + ": the data holds " + std::to_string(available) +
                               " values, " + std::to_string(count) + " vertices need " +
                               std::to_string(count * data32PerVertex_));
    }
}

void VertexBuffer3D::uploadFromVector(std::span<const double> data, int startVertex, int numVertices) {
    Device* device = liveDevice();
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) {
        ctx->log(logName() + ".uploadFromVector(" + std::to_string(startVertex) + ", " + std::to_string(numVertices) + ")");
    }
    if (!device) return;
    checkNotDisposed();
    checkRange(startVertex, numVertices, data.size(), "uploadFromVector");
    // The first n values are read from index 0 whatever startVertex is; startVertex only places
    // them in the buffer.
    const std::size_t n = static_cast<std::size_t>(numVertices) * static_cast<std::size_t>(data32PerVertex_);
    // scratch_ only grows, so repeated uploads of the same size allocate once.
    if (scratch_.size() < n) scratch_.resize(n);
    // Narrowing from double to float may lose precision.
    for (std::size_t i = 0; i < n; ++i) scratch_[i] = static_cast<float>(data[i]);
    device->uploadVertices(handle(), startVertex, numVertices, scratch_.data());
}

void VertexBuffer3D::uploadFromFloats(std::span<const float> data, int startVertex, int numVertices) {
    Device* device = liveDevice();
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) {
        ctx->log(logName() + ".uploadFromFloats(" + std::to_string(startVertex) + ", " + std::to_string(numVertices) + ")");
    }
    if (!device) return;
    checkNotDisposed();
    checkRange(startVertex, numVertices, data.size(), "uploadFromFloats");
    // No copy is made here: the span's memory goes to the device as it is.
    device->uploadVertices(handle(), startVertex, numVertices, data.data());
}

void VertexBuffer3D::dispose() {
    if (Context3D* ctx = context(); ctx && ctx->callLogEnabled()) ctx->log(logName() + ".dispose()");
    releaseDeviceObject();
}

}  // namespace host::display3D
