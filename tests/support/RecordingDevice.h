/*
 * Setters such as setRenderTarget, setProgram, setTexture and setBlendFactors only remember the
 * current state in public fields. Clear and drawTriangles copy that state into each record they
 * append, so a test sees the program, texture, target and blend a call actually ran with. Every
 * creator takes its handle from one counter shared by programs, vertex and index buffers and
 * textures, so no two resources share a handle and 0 is never handed out.
 */
#pragma once
// The recording GPU device: no pixels, but every upload, clear, scissor, draw (with the program,
// texture and blend factors it was made with), back-buffer size and present that reaches it is
// kept in public lists for tests to read. Contexts on it behave like any other (see Device).
// Headless fixtures install it as the Stage3D's device; read-back gives transparent black.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/display3D/Device.h"

namespace km2test {

class RecordingDevice final : public host::display3D::Device {
public:
    // One uploadTexture call with its own copy of the pixels, so the record stays readable after
    // the caller's buffer is gone.
    struct Upload {
        Handle texture;
        int level;
        int width;
        int height;
        std::vector<std::uint32_t> pixels;  // width x height, premultiplied ARGB
    };
    // Only the byte count of a compressed upload is kept, not its bytes.
    struct CompressedUpload {
        Handle texture;
        int level;
        int width;
        int height;
        std::size_t size;
    };
    // Only the colour of a clear call and the render target in force at that moment are kept; its
    // other arguments are dropped.
    struct Clear {
        Handle target;
        float red, green, blue, alpha;
    };
    struct Scissor {
        bool enabled;
        int x, y, width, height;
    };
    // A draw with the state it was made in.
    struct Draw {
        Handle program;
        Handle texture;  // at sampler 0
        int numTriangles;
        host::display3D::BlendFactor source;
        host::display3D::BlendFactor destination;
        Handle target;  // 0: the back buffer
        // Left all zero when the draw passed no vertex constants; otherwise these are the first
        // five registers, four floats each.
        std::array<float, 20> vertexConstants;    // vc0..vc4
        std::array<float, 24> fragmentConstants;  // fc0..fc5
    };

    std::string driverInfo() const override { return "Recording Device=headless"; }
    // Each call appends its size, so repeated configuration leaves a history in order.
    void configureBackBuffer(int width, int height, int, bool) override { backBuffers.emplace_back(width, height); }
    void clear(float r, float g, float b, float a, float, std::uint32_t, std::uint32_t) override {
        clears.push_back({renderTarget, r, g, b, a});
    }
    // Only counts the calls; both arguments are ignored.
    void present(double, double) override { ++presents; }
    void readBackBuffer(std::uint32_t* pixels, int width, int height) override;
    Handle createProgram(const host::display3D::AgalProgram&, const host::display3D::AgalProgram&) override {
        ++programsCreated;
        return next();
    }
    void destroyProgram(Handle) override {}
    // Buffers, textures and programs all draw from next(), so handles are unique across kinds and
    // start at 1, leaving 0 free to mean the back buffer or nothing bound.
    Handle createVertexBuffer(int, int, bool) override { return next(); }
    // A running sum of vertex counts over every buffer and call, never reset.
    void uploadVertices(Handle, int, int count, const void*) override { verticesUploaded += count; }
    Handle createIndexBuffer(int, bool) override { return next(); }
    void uploadIndices(Handle, int, int, const std::uint16_t*) override {}
    void destroyBuffer(Handle) override {}
    Handle createTexture(int, int, host::display3D::TextureFormat, int, bool) override { return next(); }
    void uploadTexture(Handle texture, int level, int width, int height, const std::uint32_t* pixels,
                       int rowPixels) override;
    void uploadCompressedTexture(Handle texture, int level, int width, int height, const std::uint8_t*,
                                 std::size_t size) override {
        compressedUploads.push_back({texture, level, width, height, size});
    }
    void setTextureMaxLevel(Handle, int) override {}
    void destroyTexture(Handle texture) override { destroyedTextures.push_back(texture); }
    void setRenderTarget(Handle texture, bool) override { renderTarget = texture; }
    void setBlendFactors(host::display3D::BlendFactor s, host::display3D::BlendFactor d) override {
        blendSource = s;
        blendDestination = d;
    }
    void setDepthTest(bool, host::display3D::CompareMode) override {}
    void setCulling(host::display3D::TriangleFace) override {}
    void setScissor(bool enabled, int x, int y, int width, int height) override {
        scissors.push_back({enabled, x, y, width, height});
    }
    void setProgram(Handle program) override { currentProgram = program; }
    void setVertexBuffer(int, Handle, int, int, host::display3D::VertexFormat) override {}
    // Only sampler 0 is tracked, so a texture bound to any other sampler never appears in a Draw.
    void setTexture(int sampler, Handle texture) override {
        if (sampler == 0) texture0 = texture;
    }
    void drawTriangles(Handle, int, int numTriangles, const float* vertex, std::uint64_t, const float* fragment,
                       std::uint64_t) override {
        // Exactly 20 vertex and 24 fragment floats are copied whatever the count arguments say, so
        // a non-null array must hold at least that many.
        draws.push_back({currentProgram, texture0, numTriangles, blendSource, blendDestination, renderTarget, {}, {}});
        if (vertex) std::copy(vertex, vertex + 20, draws.back().vertexConstants.begin());
        if (fragment) std::copy(fragment, fragment + 24, draws.back().fragmentConstants.begin());
    }

    // The uploads of one texture, in order.
    std::vector<const Upload*> uploadsOf(Handle texture) const;

    std::vector<Upload> uploads;
    std::vector<CompressedUpload> compressedUploads;
    std::vector<Clear> clears;
    std::vector<Scissor> scissors;
    std::vector<Handle> destroyedTextures;
    std::vector<Draw> draws;
    Handle renderTarget = 0;
    Handle currentProgram = 0;
    Handle texture0 = 0;
    host::display3D::BlendFactor blendSource = host::display3D::BlendFactor::One;
    host::display3D::BlendFactor blendDestination = host::display3D::BlendFactor::Zero;
    std::vector<std::pair<int, int>> backBuffers;
    int presents = 0;
    int programsCreated = 0;
    long verticesUploaded = 0;

private:
    // Pre-increment: the first handle is 1.
    Handle next() noexcept { return ++last_; }
    Handle last_ = 0;
};

}  // namespace km2test
