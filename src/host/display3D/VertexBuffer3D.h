#pragma once
// A GPU vertex buffer of numVertices x data32PerVertex 32-bit words.

#include <cstdint>
#include <span>
#include <vector>

#include "host/display3D/ContextResource.h"
#include "lang/Object.h"

namespace host::display3D {

class VertexBuffer3D : public lang::Object, public ContextResource {
public:
    VertexBuffer3D(Context3D& context, int numVertices, int data32PerVertex, bool dynamic);
    ~VertexBuffer3D() override;

    int numVertices() const noexcept { return numVertices_; }
    int data32PerVertex() const noexcept { return data32PerVertex_; }

    // Numbers become 32-bit floats; `data` must hold numVertices x data32PerVertex of them.
    void uploadFromVector(std::span<const double> data, int startVertex, int numVertices);
    void uploadFromFloats(std::span<const float> data, int startVertex, int numVertices);
    void dispose();

private:
    void checkRange(int startVertex, int count, std::size_t available, const char* what) const;

    int numVertices_;
    int data32PerVertex_;
    std::vector<float> scratch_;  // reused conversion buffer
};

}  // namespace host::display3D
