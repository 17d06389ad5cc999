#pragma once
// A GPU index buffer of 16-bit vertex indices.

#include <cstdint>
#include <span>
#include <vector>

#include "host/display3D/ContextResource.h"
#include "lang/Object.h"

namespace host::display3D {

class IndexBuffer3D : public lang::Object, public ContextResource {
public:
    IndexBuffer3D(Context3D& context, int numIndices, bool dynamic);
    ~IndexBuffer3D() override;

    int numIndices() const noexcept { return numIndices_; }
    // The highest index stored anywhere in the buffer (what a draw may reach).
    std::uint32_t maxIndex() const noexcept { return maxIndex_; }
    // The highest index among `count` indices from `first`.
    std::uint32_t maxIndexIn(int first, int count) const noexcept;

    // Each value keeps its low 16 bits.
    void uploadFromVector(std::span<const std::uint32_t> data, int startOffset, int count);
    void dispose();

private:
    void store(int startOffset, int count);

    int numIndices_;
    std::vector<std::uint16_t> indices_;  // CPU copy, for the range checks of draws
    std::uint32_t maxIndex_ = 0;
};

}  // namespace host::display3D
