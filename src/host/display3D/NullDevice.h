/*
 * A Device whose operations do nothing except hand out handles and zero-fill read-backs, so the
 * context's checks and bookkeeping run with no GPU. Every create call draws from one counter, so
 * programs, buffers and textures share one handle sequence, and destroy calls free nothing.
 */
#pragma once
// A device without pixels, for logic tests and machines without a GPU: it hands out handles,
// keeps nothing, draws nothing, and reads back transparent black.

#include <string>

#include "host/display3D/Device.h"

namespace host::display3D {

class NullDevice final : public Device {
public:
    std::string driverInfo() const override { return "Null Device=headless"; }

    // Back-buffer size and settings are discarded; readBackBuffer relies only on the caller's
    // width and height.
    void configureBackBuffer(int, int, int, bool) override {}
    void clear(float, float, float, float, float, std::uint32_t, std::uint32_t) override {}
    void present(double, double) override {}
    void readBackBuffer(std::uint32_t* pixels, int width, int height) override;

    // The AGAL programs are not looked at; each created program gets a fresh handle.
    Handle createProgram(const AgalProgram&, const AgalProgram&) override { return next(); }
    void destroyProgram(Handle) override {}
    Handle createVertexBuffer(int, int, bool) override { return next(); }
    void uploadVertices(Handle, int, int, const void*) override {}
    Handle createIndexBuffer(int, bool) override { return next(); }
    void uploadIndices(Handle, int, int, const std::uint16_t*) override {}
    void destroyBuffer(Handle) override {}
    Handle createTexture(int, int, TextureFormat, int, bool) override { return next(); }
    void uploadTexture(Handle, int, int, int, const std::uint32_t*, int) override {}
    void uploadCompressedTexture(Handle, int, int, int, const std::uint8_t*, std::size_t) override {}
    void setTextureMaxLevel(Handle, int) override {}
    void destroyTexture(Handle) override {}

    void setRenderTarget(Handle, bool) override {}
    void setBlendFactors(BlendFactor, BlendFactor) override {}
    void setDepthTest(bool, CompareMode) override {}
    void setCulling(TriangleFace) override {}
    void setScissor(bool, int, int, int, int) override {}
    void setProgram(Handle) override {}
    void setVertexBuffer(int, Handle, int, int, VertexFormat) override {}
    void setTexture(int, Handle) override {}
    void drawTriangles(Handle, int, int, const float*, std::uint64_t, const float*, std::uint64_t) override {}

private:
    // Pre-increment starts handles at 1, so none equals 0, the "none" handle, and no handle is
    // ever reused.
    Handle next() noexcept { return ++last_; }
    Handle last_ = 0;
};

}  // namespace host::display3D
