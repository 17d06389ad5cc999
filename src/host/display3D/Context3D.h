#pragma once
// The runtime's GPU context: state, resource factories, draws, and the checks that turn misuse
// into clear errors instead of undefined GPU behaviour. It drives a Device (gl::GlDevice, NullDevice)
// that only sees calls that passed the checks.
//
// Semantics the engine relies on:
// - program constants are context state: they persist across program changes and draws, and
//   are uploaded to the program at draw time; setProgramConstantsFromMatrix with `transposed`
//   puts row k = (raw[k], raw[k+4], raw[k+8], raw[k+12]) into register first + k, so that
//   "m44 op, va0, vc1" maps (x, y) by the matrix whose raw indices 0, 1, 4, 5, 12, 13 hold a, b,
//   c, d, tx, ty; without it register first + k = raw[4k .. 4k+3];
// - a "float2" attribute reads as (x, y, 0, 1), "float3" as (x, y, z, 1), "bytes4" as four
//   unsigned bytes in memory order scaled to 0..1;
// - clear covers the whole target whatever the scissor; the scissor rectangle and
//   render-to-texture use top-left coordinates; sampling a render target reads it with v = 0 at
//   the top row;
// - after the device is lost (driverInfo "Disposed") or the context disposed, every call is a
//   harmless no-op and factories return inert objects.
//
// An optional call log records each call with its arguments ("setVertexBufferAt(0, vb2, 0,
// float2)") for tests.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/display3D/Device.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/RectangleTexture.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/events/EventDispatcher.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace host::display {
class BitmapData;
class Stage3D;
}

namespace host::display3D {

class ContextResource;

class Context3D : public events::EventDispatcher {
public:
    static constexpr int kMaxAttributes = 8;
    static constexpr int kMaxSamplers = 8;
    static constexpr int kVertexRegisters = 250;
    static constexpr int kFragmentRegisters = 200;

    // `profile` is the profile name the context was made for; it sets the register limits
    // ("baseline..." profiles: 128 vertex and 28 fragment constants, AGAL 1; "standard...": 250
    // and 64, AGAL 2, 200 fragment constants for "standardExtended" with AGAL 3).
    Context3D(std::unique_ptr<Device> device, std::string profile, display::Stage3D* owner = nullptr);
    ~Context3D() override;

    // The device's description; "Disposed" after dispose() or a device loss.
    const std::string& driverInfo() const noexcept { return driverInfo_; }
    const std::string& profile() const noexcept { return profile_; }
    bool enableErrorChecking() const noexcept { return errorChecking_; }
    void setEnableErrorChecking(bool value);
    int backBufferWidth() const noexcept { return backWidth_; }
    int backBufferHeight() const noexcept { return backHeight_; }
    // Whether the device is gone (lost or disposed).
    bool isDisposed() const noexcept { return device_ == nullptr; }

    // width and height 32..8192.
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil = true,
                             bool wantsBestResolution = false, bool wantsBestResolutionOnBrowserZoom = false);
    // mask: 1 colour, 2 depth, 4 stencil (Context3DClearMask).
    void clear(double red = 0.0, double green = 0.0, double blue = 0.0, double alpha = 1.0, double depth = 1.0,
               std::uint32_t stencil = 0, std::uint32_t mask = 0xFFFFFFFF);
    void present();
    // Copies the back buffer into `destination` from its top-left corner (as much as fits);
    // an opaque destination keeps alpha 0xFF.
    void drawToBitmapData(display::BitmapData& destination);

    // Names are the runtime's: Context3DBlendFactor, Context3DCompareMode, Context3DTriangleFace;
    // any other name is an ArgumentError.
    void setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor);
    void setDepthTest(bool depthMask, std::string_view passCompareMode);
    void setCulling(std::string_view triangleFaceToCull);
    // Null switches the scissor off. Edges are truncated to whole pixels.
    void setScissorRectangle(const geom::Rectangle* rectangle);
    void setRenderToTexture(const lang::Ref<TextureBase>& texture, bool enableDepthAndStencil = false, int antiAlias = 0,
                            int surfaceSelector = 0, int colorOutputIndex = 0);
    void setRenderToBackBuffer();

    lang::Ref<Program3D> createProgram();
    // Null unsets the program.
    void setProgram(const lang::Ref<Program3D>& program);
    // programType "vertex" or "fragment"; numRegisters -1 takes data.size() / 4 registers.
    void setProgramConstantsFromVector(std::string_view programType, int firstRegister, std::span<const double> data,
                                       int numRegisters = -1);
    void setProgramConstantsFromMatrix(std::string_view programType, int firstRegister, const geom::Matrix3D& matrix,
                                       bool transposedMatrix = false);

    // bufferUsage "staticDraw" or "dynamicDraw". numVertices 1..65535, data32PerVertex 1..64.
    lang::Ref<VertexBuffer3D> createVertexBuffer(int numVertices, int data32PerVertex,
                                                 std::string_view bufferUsage = "staticDraw");
    // numIndices 1..524287.
    lang::Ref<IndexBuffer3D> createIndexBuffer(int numIndices, std::string_view bufferUsage = "staticDraw");
    // format "float1".."float4" or "bytes4"; a null buffer clears the slot (format unchecked).
    void setVertexBufferAt(int index, const lang::Ref<VertexBuffer3D>& buffer, int bufferOffset = 0,
                           std::string_view format = "float4");

    // Power-of-two sides up to 2048 (4096 in the standard profiles); format "bgra", "compressed"
    // or "compressedAlpha".
    lang::Ref<Texture> createTexture(int width, int height, std::string_view format, bool optimizeForRenderToTexture,
                                     int streamingLevels = 0);
    // Any size up to 2048 (4096); "bgra" only.
    lang::Ref<RectangleTexture> createRectangleTexture(int width, int height, std::string_view format,
                                                       bool optimizeForRenderToTexture);
    void setTextureAt(int sampler, const lang::Ref<TextureBase>& texture);

    // numTriangles -1 draws every triangle from firstIndex to the end of the buffer.
    void drawTriangles(const lang::Ref<IndexBuffer3D>& indexBuffer, int firstIndex = 0, int numTriangles = -1);

    // Frees every GPU object of the context; driverInfo becomes "Disposed". With `recreate`
    // the Stage3D announces a new context later, as after a device loss.
    void dispose(bool recreate = true);

    // --- host side ---
    // What driverInfo reports while the device is live (the Stage3D marks software drivers).
    void setDriverInfo(std::string text) {
        if (device_) driverInfo_ = std::move(text);
    }
    // The device is gone: like dispose(false) without freeing anything on it.
    void loseDevice();
    Device* device() const noexcept { return device_.get(); }
    display::Stage3D* stage3D() const noexcept { return owner_; }
    void detachFromStage3D() noexcept { owner_ = nullptr; }

    void setCallLogEnabled(bool enabled) { logging_ = enabled; }
    bool callLogEnabled() const noexcept { return logging_; }
    const std::vector<std::string>& callLog() const noexcept { return log_; }
    void clearCallLog() { log_.clear(); }
    // Appends an entry when the log is on (the objects of the context log through this).
    void log(std::string entry);
    // Draw calls since the context was made.
    std::uint64_t drawCount() const noexcept { return draws_; }
    // The resources made by this context that hold a device object (textures, buffers, programs
    // not yet disposed): what a level left behind shows here even where the device keeps nothing.
    std::size_t liveResources() const noexcept;

    // Register file limits of this context's profile.
    int vertexConstantLimit() const noexcept { return vertexLimit_; }
    int fragmentConstantLimit() const noexcept { return fragmentLimit_; }
    std::uint32_t maxAgalVersion() const noexcept { return maxAgal_; }
    int maxTextureSize() const noexcept { return maxTextureSize_; }

private:
    friend class ContextResource;
    friend class TextureBase;
    friend class Texture;
    friend class Program3D;

    struct Attribute {
        lang::Ref<VertexBuffer3D> buffer;
        int offset = 0;
        VertexFormat format = VertexFormat::Float4;
    };

    void link(ContextResource* r) noexcept;
    void unlink(ContextResource* r) noexcept;
    void releaseAll(bool freeOnDevice);
    void checkOwn(const ContextResource& r, const char* what) const;
    float* constantsFor(std::string_view programType, int firstRegister, int count, const char* call);
    void storeConstants(std::string_view programType, float* out, const float* values, std::size_t count);

    std::unique_ptr<Device> device_;
    display::Stage3D* owner_;
    std::string driverInfo_;
    std::string profile_;
    int vertexLimit_;
    int fragmentLimit_;
    std::uint32_t maxAgal_;
    int maxTextureSize_;
    bool errorChecking_ = false;
    int backWidth_ = 0;
    int backHeight_ = 0;
    bool backDepth_ = false;

    lang::Ref<Program3D> program_;
    std::array<Attribute, kMaxAttributes> attributes_{};
    std::array<lang::Ref<TextureBase>, kMaxSamplers> textures_{};
    lang::Ref<TextureBase> renderTarget_;
    std::array<float, kVertexRegisters * 4> vertexConstants_{};
    std::array<float, kFragmentRegisters * 4> fragmentConstants_{};
    std::uint64_t vertexVersion_ = 1;
    std::uint64_t fragmentVersion_ = 1;
    std::uint64_t draws_ = 0;

    ContextResource* resources_ = nullptr;  // intrusive list of live objects
    std::uint32_t nextId_ = 0;
    bool logging_ = false;
    std::vector<std::string> log_;
};

}  // namespace host::display3D
