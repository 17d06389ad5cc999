#pragma once
// The GPU behind a Context3D. The context keeps the runtime's API, its state and its checks;
// a device only carries out what has already been checked, on handles it gave out (0 is "none").
// State setters may be called any time; a device applies them lazily at the next clear or draw
// and skips what did not change.
//
// Conventions shared by all devices:
// - pixels are 32-bit premultiplied 0xAARRGGBB (memory order B, G, R, A), top row first;
// - every render target, the back buffer included, is addressed with y = 0 at the top
//   (scissor, read-back, render-to-texture sampled with v = 0 at the top);
// - vertex data is 32-bit words, data32PerVertex per vertex; offsets count words.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::display3D {

class AgalProgram;

enum class TextureFormat : std::uint8_t { Bgra, Compressed, CompressedAlpha };
enum class VertexFormat : std::uint8_t { Float1, Float2, Float3, Float4, Bytes4 };
enum class BlendFactor : std::uint8_t {
    Zero, One, SourceColor, OneMinusSourceColor, SourceAlpha, OneMinusSourceAlpha,
    DestinationColor, OneMinusDestinationColor, DestinationAlpha, OneMinusDestinationAlpha
};
enum class CompareMode : std::uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
// Front faces wind clockwise on screen (top-left coordinates).
enum class TriangleFace : std::uint8_t { None, Back, Front, FrontAndBack };

class Device {
public:
    using Handle = std::uint32_t;

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    // What Context3D.driverInfo reports for this device.
    virtual std::string driverInfo() const = 0;
    // Whether "compressed"/"compressedAlpha" data reaches the GPU as is (else it is decoded).
    virtual bool supportsCompressedTextures() const { return false; }
    // Checks for GPU errors after each operation and throws them (slow; for debugging).
    virtual void setErrorChecking(bool enabled) { (void)enabled; }

    virtual void configureBackBuffer(int width, int height, int antiAlias, bool depthAndStencil) = 0;
    // Clears the whole current target, ignoring the scissor; mask bits: 1 colour, 2 depth,
    // 4 stencil. A device may hold the clear back until the target's contents are next needed
    // (a draw into it, present or read-back of the back buffer, an upload into it, a switch of
    // target, reconfiguring the back buffer), as long as the pixels come out the same.
    virtual void clear(float red, float green, float blue, float alpha, float depth, std::uint32_t stencil,
                       std::uint32_t mask) = 0;
    virtual void present(double x, double y) = 0;
    // Copies the top-left width x height pixels of the back buffer (both within it).
    virtual void readBackBuffer(std::uint32_t* pixels, int width, int height) = 0;

    // Throws lang::Error when the GPU refuses the program.
    virtual Handle createProgram(const AgalProgram& vertex, const AgalProgram& fragment) = 0;
    virtual void destroyProgram(Handle program) = 0;

    virtual Handle createVertexBuffer(int numVertices, int data32PerVertex, bool dynamic) = 0;
    // `data` holds count x data32PerVertex words.
    virtual void uploadVertices(Handle buffer, int startVertex, int count, const void* data) = 0;
    virtual Handle createIndexBuffer(int numIndices, bool dynamic) = 0;
    virtual void uploadIndices(Handle buffer, int startIndex, int count, const std::uint16_t* data) = 0;
    virtual void destroyBuffer(Handle buffer) = 0;

    // A 2D texture of `levels` mip levels (1 for rectangle textures).
    virtual Handle createTexture(int width, int height, TextureFormat format, int levels, bool renderTarget) = 0;
    // Level `level` (width x height) from premultiplied pixels, `rowPixels` per source row.
    virtual void uploadTexture(Handle texture, int level, int width, int height, const std::uint32_t* pixels,
                               int rowPixels) = 0;
    // DXT1 ("compressed") or DXT5 ("compressedAlpha") blocks of one level.
    virtual void uploadCompressedTexture(Handle texture, int level, int width, int height, const std::uint8_t* blocks,
                                         std::size_t size) = 0;
    // Sampling never reads past this level.
    virtual void setTextureMaxLevel(Handle texture, int maxLevel) = 0;
    virtual void destroyTexture(Handle texture) = 0;

    // 0 renders to the back buffer.
    virtual void setRenderTarget(Handle texture, bool depthAndStencil) = 0;
    virtual void setBlendFactors(BlendFactor source, BlendFactor destination) = 0;
    virtual void setDepthTest(bool depthMask, CompareMode mode) = 0;
    virtual void setCulling(TriangleFace face) = 0;
    virtual void setScissor(bool enabled, int x, int y, int width, int height) = 0;
    virtual void setProgram(Handle program) = 0;
    // buffer 0 unbinds the slot; `stride` is the buffer's data32PerVertex.
    virtual void setVertexBuffer(int slot, Handle buffer, int offset, int stride, VertexFormat format) = 0;
    virtual void setTexture(int sampler, Handle texture) = 0;
    // Draws with the constant registers as they are now; a version number that did not change
    // since the program last saw it means the registers did not change either.
    virtual void drawTriangles(Handle indexBuffer, int firstIndex, int numTriangles, const float* vertexConstants,
                               std::uint64_t vertexVersion, const float* fragmentConstants,
                               std::uint64_t fragmentVersion) = 0;
};

}  // namespace host::display3D
