#pragma once
// The OpenGL 3.3 core device. Programs are translated from AGAL to GLSL 330 (AgalTranslator)
// and linked once per distinct source pair; constants go up as one glUniform4fv array per
// program and only when they changed; one vertex array object is kept bound and only the
// attribute slots that changed are re-specified; sampler state comes from each program's
// sampler tokens through cached sampler objects; every target (back buffer included) is a
// framebuffer object stored top row first. A clear is held back until the target's contents
// are next needed, so a clear that a later clear overwrites costs nothing (the engine clears
// right after every present and again at the start of the next frame). DXT data is uploaded as
// S3TC when the driver has it and decoded in software otherwise. The first device fixes the C
// library's heap policy for the process, so that a software renderer's per-frame scratch memory
// stays mapped (GlDevice.cpp).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/display/Stage3D.h"
#include "host/display3D/Device.h"
#include "host/gl/GlFunctions.h"
#include "host/gl/GlPlatform.h"

namespace host::gl {

class GlDevice final : public display3D::Device {
public:
    // A device on the platform's context (made current here); null with the reason in `error`
    // when the context cannot serve (functions missing, version below 3.3).
    static std::unique_ptr<GlDevice> create(std::unique_ptr<GlPlatform> platform, std::string* error = nullptr);
    // A device on a new headless EGL context.
    static std::unique_ptr<GlDevice> createHeadless(std::string* error = nullptr);
    // Stage3D device factory: createHeadless.
    static display::Stage3D::DeviceFactory headlessFactory();

    ~GlDevice() override;

    std::string driverInfo() const override { return driverInfo_; }
    bool supportsCompressedTextures() const override { return s3tc_; }
    void setErrorChecking(bool enabled) override { errorChecking_ = enabled; }
    // For tests: decode DXT data in software even when the driver could take it.
    void setCompressedTexturesEnabled(bool enabled) noexcept { s3tc_ = enabled && s3tcAvailable_; }

    void configureBackBuffer(int width, int height, int antiAlias, bool depthAndStencil) override;
    void clear(float red, float green, float blue, float alpha, float depth, std::uint32_t stencil,
               std::uint32_t mask) override;
    void present(double x, double y) override;
    void readBackBuffer(std::uint32_t* pixels, int width, int height) override;

    Handle createProgram(const display3D::AgalProgram& vertex, const display3D::AgalProgram& fragment) override;
    void destroyProgram(Handle program) override;

    Handle createVertexBuffer(int numVertices, int data32PerVertex, bool dynamic) override;
    void uploadVertices(Handle buffer, int startVertex, int count, const void* data) override;
    Handle createIndexBuffer(int numIndices, bool dynamic) override;
    void uploadIndices(Handle buffer, int startIndex, int count, const std::uint16_t* data) override;
    void destroyBuffer(Handle buffer) override;

    Handle createTexture(int width, int height, display3D::TextureFormat format, int levels, bool renderTarget) override;
    void uploadTexture(Handle texture, int level, int width, int height, const std::uint32_t* pixels,
                       int rowPixels) override;
    void uploadCompressedTexture(Handle texture, int level, int width, int height, const std::uint8_t* blocks,
                                 std::size_t size) override;
    void setTextureMaxLevel(Handle texture, int maxLevel) override;
    void destroyTexture(Handle texture) override;

    void setRenderTarget(Handle texture, bool depthAndStencil) override;
    void setBlendFactors(display3D::BlendFactor source, display3D::BlendFactor destination) override;
    void setDepthTest(bool depthMask, display3D::CompareMode mode) override;
    void setCulling(display3D::TriangleFace face) override;
    void setScissor(bool enabled, int x, int y, int width, int height) override;
    void setProgram(Handle program) override;
    void setVertexBuffer(int slot, Handle buffer, int offset, int stride, display3D::VertexFormat format) override;
    void setTexture(int sampler, Handle texture) override;
    void drawTriangles(Handle indexBuffer, int firstIndex, int numTriangles, const float* vertexConstants,
                       std::uint64_t vertexVersion, const float* fragmentConstants,
                       std::uint64_t fragmentVersion) override;

    // For tests and benchmarks that talk to GL directly on the same context.
    const GlFunctions& gl() const noexcept { return gl_; }
    void makeCurrent();
    GLuint backBufferFramebuffer() const noexcept { return backFbo_; }
    // Linked GL programs (distinct translated source pairs) alive now.
    std::size_t linkedProgramCount() const noexcept { return programCache_.size(); }

private:
    struct LinkedProgram {
        GLuint id = 0;
        GLint vcLocation = -1;
        GLint fcLocation = -1;
        int vcCount = 0;
        int fcCount = 0;
        std::uint64_t vcVersion = ~0ull;  // constants last uploaded
        std::uint64_t fcVersion = ~0ull;
        int users = 0;
        std::string key;
    };
    struct Buffer {
        GLuint id = 0;
        GLsizeiptr size = 0;
        int stride = 0;  // bytes per vertex (vertex buffers)
        GLenum usage = 0;
        bool live = false;
    };
    struct Texture {
        GLuint id = 0;
        int width = 0;
        int height = 0;
        display3D::TextureFormat format = display3D::TextureFormat::Bgra;
        int levels = 1;
        GLuint fbo = 0;
        GLuint depthStencil = 0;
        bool live = false;
    };
    struct Slot {
        Handle buffer = 0;
        int offset = 0;
        int stride = 0;
        display3D::VertexFormat format = display3D::VertexFormat::Float4;
    };

    GlDevice() = default;
    bool init(std::unique_ptr<GlPlatform> platform, std::string* error);
    void check(const char* what);
    void bindArrayBuffer(GLuint id);
    void bindUploadTexture(GLuint id);
    void applyTarget();
    void flushClear();
    GLuint samplerFor(std::uint32_t word);
    void releaseProgram(LinkedProgram* program);

    std::unique_ptr<GlPlatform> platform_;
    GlFunctions gl_;
    std::string driverInfo_;
    bool s3tcAvailable_ = false;
    bool s3tc_ = false;
    bool errorChecking_ = false;

    GLuint vao_ = 0;
    GLuint backFbo_ = 0;
    GLuint backColor_ = 0;
    GLuint backDepth_ = 0;
    int backWidth_ = 0;
    int backHeight_ = 0;
    bool backDepthStencil_ = false;

    std::unordered_map<std::string, std::unique_ptr<LinkedProgram>> programCache_;
    // A program handle: the shared GL program and this program's own sampler options (two
    // programs that differ only in sampler options translate to the same GLSL).
    struct ProgramHandle {
        LinkedProgram* linked = nullptr;
        std::uint32_t samplersUsed = 0;
        std::array<std::uint32_t, 8> samplerWords{};
    };
    std::vector<ProgramHandle> programs_;  // by handle - 1; linked is null when free
    std::vector<Buffer> buffers_;
    std::vector<Texture> textures_;
    std::unordered_map<std::uint32_t, GLuint> samplers_;

    // Wanted state.
    Handle target_ = 0;
    bool targetDepth_ = false;
    Handle program_ = 0;
    std::array<Slot, 16> slots_{};
    std::array<Handle, 8> textureUnits_{};
    display3D::BlendFactor blendSource_ = display3D::BlendFactor::One;
    display3D::BlendFactor blendDestination_ = display3D::BlendFactor::Zero;
    bool depthMask_ = true;
    display3D::CompareMode depthMode_ = display3D::CompareMode::Less;
    display3D::TriangleFace culling_ = display3D::TriangleFace::None;
    bool scissorEnabled_ = false;
    std::array<int, 4> scissor_{};

    // The clear held back for the current target: the planes it clears (GL bits, 0 when none
    // is pending) and the value of each. It always belongs to target_ (a switch applies it).
    GLbitfield clearBits_ = 0;
    std::array<float, 4> clearColour_{};
    float clearDepth_ = 1.0f;
    GLint clearStencil_ = 0;

    // What GL has now.
    bool targetDirty_ = true;
    GLuint glProgram_ = 0;
    std::array<Slot, 16> glSlots_{};
    std::array<bool, 16> glSlotEnabled_{};
    GLuint glArrayBuffer_ = 0;
    GLuint glElementBuffer_ = 0;
    std::array<GLuint, 8> glUnitTextures_{};
    std::array<GLuint, 8> glUnitSamplers_{};
    GLuint glUploadTexture_ = 0;
    GLenum glActiveUnit_ = 0;
    bool blendDirty_ = true;
    bool depthDirty_ = true;
    bool cullDirty_ = true;
    bool scissorDirty_ = true;
};

}  // namespace host::gl
