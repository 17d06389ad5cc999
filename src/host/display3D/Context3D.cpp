/*
 * Validates each Context3D call the way the runtime does, appends it to a call log when logging is
 * on, and forwards it to a Device. Once device_ is null, after dispose or device loss, most calls
 * only log and return; some still validate names or indexes first. Created resources sit in an
 * intrusive doubly linked list, so the context can free their device objects or tell them the
 * device or context is gone. The context keeps the bound program, attributes, textures and render
 * target, plus CPU copies of the constant registers with version counters that drawTriangles hands
 * to the device after its draw-time checks.
 */
#include "host/display3D/Context3D.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/display/BitmapData.h"
#include "host/display/Stage3D.h"
#include "host/display3D/ContextResource.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/RectangleTexture.h"
#include "host/display3D/Texture.h"
#include "host/display3D/VertexBuffer3D.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace host::display3D {

namespace {

// driverInfo reports this once no device remains.
constexpr const char* kDisposed = "Disposed";

// Raises ArgumentError #2008 naming the offending parameter.
[[noreturn]] void badValue(const char* parameter) {
    throw lang::ArgumentError(std::string("Error #2008: Parameter ") + parameter + " must be one of the accepted values.",
                              2008);
}

// Matches are exact and case-sensitive. The parameter name is passed in because both
// setBlendFactors arguments share this parser.
BlendFactor blendFactor(std::string_view name, const char* parameter) {
    if (name == "one") return BlendFactor::One;
    if (name == "zero") return BlendFactor::Zero;
    if (name == "sourceAlpha") return BlendFactor::SourceAlpha;
    if (name == "oneMinusSourceAlpha") return BlendFactor::OneMinusSourceAlpha;
    if (name == "sourceColor") return BlendFactor::SourceColor;
    if (name == "oneMinusSourceColor") return BlendFactor::OneMinusSourceColor;
    if (name == "destinationAlpha") return BlendFactor::DestinationAlpha;
    if (name == "oneMinusDestinationAlpha") return BlendFactor::OneMinusDestinationAlpha;
    if (name == "destinationColor") return BlendFactor::DestinationColor;
    if (name == "oneMinusDestinationColor") return BlendFactor::OneMinusDestinationColor;
    badValue(parameter);
}

CompareMode compareMode(std::string_view name) {
    if (name == "always") return CompareMode::Always;
    if (name == "less") return CompareMode::Less;
    if (name == "lessEqual") return CompareMode::LessEqual;
    if (name == "equal") return CompareMode::Equal;
    if (name == "greater") return CompareMode::Greater;
    if (name == "greaterEqual") return CompareMode::GreaterEqual;
    if (name == "notEqual") return CompareMode::NotEqual;
    if (name == "never") return CompareMode::Never;
    badValue("passCompareMode");
}

TriangleFace triangleFace(std::string_view name) {
    if (name == "none") return TriangleFace::None;
    if (name == "back") return TriangleFace::Back;
    if (name == "front") return TriangleFace::Front;
    if (name == "frontAndBack") return TriangleFace::FrontAndBack;
    badValue("triangleFaceToCull");
}

// The accepted names for setVertexBufferAt's format; anything else throws #2008.
VertexFormat vertexFormat(std::string_view name) {
    if (name == "float2") return VertexFormat::Float2;
    if (name == "float4") return VertexFormat::Float4;
    if (name == "float3") return VertexFormat::Float3;
    if (name == "float1") return VertexFormat::Float1;
    if (name == "bytes4") return VertexFormat::Bytes4;
    badValue("format");
}

// Number of 32-bit values one attribute occupies. Bytes4 packs into one, and each float format
// takes its enum value plus one, so setVertexBufferAt's bound assumes FloatN has value N-1.
int formatWords(VertexFormat f) {
    return f == VertexFormat::Bytes4 ? 1 : static_cast<int>(f) + 1;
}

TextureFormat textureFormat(std::string_view name) {
    if (name == "bgra") return TextureFormat::Bgra;
    if (name == "compressed") return TextureFormat::Compressed;
    if (name == "compressedAlpha") return TextureFormat::CompressedAlpha;
    badValue("format");
}

// Anything other than the two names throws, which is why it is also called only to validate
// programType when there is no device.
bool isVertexType(std::string_view type) {
    if (type == "vertex") return true;
    if (type == "fragment") return false;
    badValue("programType");
}

// For example 256 & 255 is 0, so 256 passes; 0 and negative values fail.
bool powerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Raises TypeError #2007 for a null argument.
void nonNull(const void* p, const char* parameter) {
    if (!p) throw lang::TypeError(std::string("Error #2007: Parameter ") + parameter + " must be non-null.", 2007);
}

}  // namespace

// Limits come from the profile name. Any name starting with "standard" gets 250 vertex constants,
// 64 fragment constants, AGAL 2 and 4096-pixel textures. "standardExtended" raises these to 200
// fragment constants and AGAL 3. Every other name gets 128, 28, AGAL 1 and 2048. A null device
// makes the context start out "Disposed".
Context3D::Context3D(std::unique_ptr<Device> device, std::string profile, display::Stage3D* owner)
    : device_(std::move(device)), owner_(owner), profile_(std::move(profile)) {
    const bool standard = profile_.rfind("standard", 0) == 0;
    vertexLimit_ = standard ? 250 : 128;
    fragmentLimit_ = profile_ == "standardExtended" ? 200 : (standard ? 64 : 28);
    maxAgal_ = profile_ == "standardExtended" ? 3 : (standard ? 2 : 1);
    maxTextureSize_ = standard ? 4096 : 2048;
    driverInfo_ = device_ ? device_->driverInfo() : kDisposed;
}

// Frees the device objects first, then detaches each resource, reading next_ before contextGone so
// the walk does not depend on the resource afterwards.
Context3D::~Context3D() {
    releaseAll(true);
    while (resources_) {
        ContextResource* r = resources_;
        resources_ = r->next_;
        r->contextGone();
    }
}

// Disposed resources stay in the list but are not counted.
std::size_t Context3D::liveResources() const noexcept {
    std::size_t n = 0;
    for (const ContextResource* r = resources_; r; r = r->next_) n += r->disposed_ ? 0 : 1;
    return n;
}

// Pushes at the head, so linking takes constant time.
void Context3D::link(ContextResource* r) noexcept {
    r->prev_ = nullptr;
    r->next_ = resources_;
    if (resources_) resources_->prev_ = r;
    resources_ = r;
}

// A node with no prev_ is unlinked only if it is the head; a node not in the list just has its own
// pointers cleared.
void Context3D::unlink(ContextResource* r) noexcept {
    if (r->prev_) r->prev_->next_ = r->next_;
    else if (resources_ == r) resources_ = r->next_;
    if (r->next_) r->next_->prev_ = r->prev_;
    r->prev_ = r->next_ = nullptr;
}

// Bindings are dropped first. Then each resource either frees its device object (when asked and a
// device exists) or is only told the device is gone, as after a loss, when nothing can be freed.
// Resources stay linked afterwards.
void Context3D::releaseAll(bool freeOnDevice) {
    program_ = nullptr;
    for (auto& a : attributes_) a = Attribute{};
    for (auto& t : textures_) t = nullptr;
    renderTarget_ = nullptr;
    for (ContextResource* r = resources_; r; r = r->next_) {
        if (freeOnDevice && device_) {
            r->releaseDeviceObject();
        } else {
            r->deviceGone();
        }
    }
    device_.reset();
    driverInfo_ = kDisposed;
}

void Context3D::log(std::string entry) {
    if (logging_) log_.push_back(std::move(entry));
}

void Context3D::checkOwn(const ContextResource& r, const char* what) const {
    if (r.context() != this) {
        throw lang::Error(std::string(what) + ": " + r.logName() + " belongs to another Context3D");
    }
    r.checkNotDisposed();
}

// The flag is kept even without a device; it reaches the device only when one exists.
void Context3D::setEnableErrorChecking(bool value) {
    errorChecking_ = value;
    if (device_) device_->setErrorChecking(value);
}

// Logs before validating, and with no device returns before the size check. Sizes must be 32 to
// 8192 on each side. The stored size is set only after the device call, and backWidth_ == 0 means
// "not configured" to clear, present and drawTriangles.
void Context3D::configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                                    bool wantsBestResolution, bool wantsBestResolutionOnBrowserZoom) {
    (void)wantsBestResolution, (void)wantsBestResolutionOnBrowserZoom;
    if (logging_) {
        log("configureBackBuffer(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
            std::to_string(antiAlias) + ", " + lang::str(enableDepthAndStencil) + ")");
    }
    if (!device_) return;
    if (width < 32 || height < 32 || width > 8192 || height > 8192) {
        throw lang::ArgumentError("Error #3669: Bad input size. configureBackBuffer needs 32..8192 pixels, got " +
                                      std::to_string(width) + "x" + std::to_string(height) + ".",
                                  3669);
    }
    device_->configureBackBuffer(width, height, antiAlias, enableDepthAndStencil);
    backWidth_ = width;
    backHeight_ = height;
    backDepth_ = enableDepthAndStencil;
}

void Context3D::clear(double red, double green, double blue, double alpha, double depth, std::uint32_t stencil,
                      std::uint32_t mask) {
    if (logging_) {
        log("clear(" + lang::str(red) + ", " + lang::str(green) + ", " + lang::str(blue) + ", " + lang::str(alpha) +
            ", " + lang::str(depth) + ", " + std::to_string(stencil) + ", " + std::to_string(mask) + ")");
    }
    if (!device_) return;
    // Clearing is allowed without a back buffer when a texture is the render target.
    if (!renderTarget_ && backWidth_ == 0) {
        throw lang::Error("Context3D.clear: configureBackBuffer must be called before the back buffer is used");
    }
    // Only the three low bits of mask are passed on.
    device_->clear(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                   static_cast<float>(alpha), static_cast<float>(depth), stencil, mask & 7);
}

void Context3D::present() {
    if (logging_) log("present()");
    if (!device_) return;
    if (backWidth_ == 0) throw lang::Error("Context3D.present: configureBackBuffer must be called first");
    // Presents at the owning Stage3D's position, or at 0, 0 when there is no owner.
    device_->present(owner_ ? owner_->x() : 0.0, owner_ ? owner_->y() : 0.0);
}

// Copies the overlap of back buffer and bitmap: an 800x600 back buffer into a 256x256 bitmap
// copies 256x256. Rows are written with the bitmap's width as stride. An opaque bitmap gets alpha
// forced to 0xFF.
void Context3D::drawToBitmapData(display::BitmapData& destination) {
    if (logging_) {
        log("drawToBitmapData(" + std::to_string(destination.width()) + "x" + std::to_string(destination.height()) + ")");
    }
    if (!device_) return;
    if (backWidth_ == 0) throw lang::Error("Context3D.drawToBitmapData: configureBackBuffer must be called first");
    const int w = std::min(destination.width(), backWidth_);
    const int h = std::min(destination.height(), backHeight_);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    device_->readBackBuffer(pixels.data(), w, h);
    std::uint32_t* out = destination.premultipliedPixels();
    const bool opaque = !destination.transparent();
    const int stride = destination.width();
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = &pixels[static_cast<std::size_t>(y) * w];
        std::uint32_t* dst = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x) dst[x] = opaque ? (src[x] | 0xFF000000u) : src[x];
    }
}

// Names are parsed even without a device, so a bad name still throws after the device is lost.
void Context3D::setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor) {
    if (logging_) log("setBlendFactors(" + std::string(sourceFactor) + ", " + std::string(destinationFactor) + ")");
    const BlendFactor s = blendFactor(sourceFactor, "sourceFactor");
    const BlendFactor d = blendFactor(destinationFactor, "destinationFactor");
    if (device_) device_->setBlendFactors(s, d);
}

void Context3D::setDepthTest(bool depthMask, std::string_view passCompareMode) {
    if (logging_) log("setDepthTest(" + lang::str(depthMask) + ", " + std::string(passCompareMode) + ")");
    const CompareMode mode = compareMode(passCompareMode);
    if (device_) device_->setDepthTest(depthMask, mode);
}

void Context3D::setCulling(std::string_view triangleFaceToCull) {
    if (logging_) log("setCulling(" + std::string(triangleFaceToCull) + ")");
    const TriangleFace face = triangleFace(triangleFaceToCull);
    if (device_) device_->setCulling(face);
}

// Null disables scissoring. Coordinates go through toInt32, and negative sizes are clamped to 0.
void Context3D::setScissorRectangle(const geom::Rectangle* r) {
    if (logging_) {
        log(r ? "setScissorRectangle(" + lang::str(r->x) + ", " + lang::str(r->y) + ", " + lang::str(r->width) + ", " +
                    lang::str(r->height) + ")"
              : std::string("setScissorRectangle(null)"));
    }
    if (!device_) return;
    if (!r) {
        device_->setScissor(false, 0, 0, 0, 0);
        return;
    }
    const int x = lang::toInt32(r->x), y = lang::toInt32(r->y);
    const int w = std::max(0, lang::toInt32(r->width)), h = std::max(0, lang::toInt32(r->height));
    device_->setScissor(true, x, y, w, h);
}

// Without a device nothing is checked. Only bgra textures of this context can be targets, and only
// surface 0 and colour output 0 exist. renderTarget_ is used by clear's configuration check and by
// drawTriangles' sampler check.
void Context3D::setRenderToTexture(const lang::Ref<TextureBase>& texture, bool enableDepthAndStencil, int antiAlias,
                                   int surfaceSelector, int colorOutputIndex) {
    if (logging_) {
        log("setRenderToTexture(" + (texture ? texture->logName() : std::string("null")) + ", " +
            lang::str(enableDepthAndStencil) + ", " + std::to_string(antiAlias) + ", " + std::to_string(surfaceSelector) +
            ", " + std::to_string(colorOutputIndex) + ")");
    }
    if (!device_) return;
    nonNull(texture.get(), "texture");
    checkOwn(*texture, "setRenderToTexture");
    if (texture->format() != TextureFormat::Bgra) {
        throw lang::Error("setRenderToTexture: a \"" + std::string(texture->formatName()) +
                          "\" texture cannot be rendered into");
    }
    if (surfaceSelector != 0 || colorOutputIndex != 0) {
        throw lang::RangeError("setRenderToTexture: only surface 0 and colour output 0 exist for 2D textures");
    }
    renderTarget_ = texture;
    device_->setRenderTarget(texture->handle(), enableDepthAndStencil);
}

// The back buffer's depth setting comes from the last configureBackBuffer call.
void Context3D::setRenderToBackBuffer() {
    if (logging_) log("setRenderToBackBuffer()");
    if (!device_) return;
    renderTarget_ = nullptr;
    device_->setRenderTarget(0, backDepth_);
}

// Programs are created with or without a device.
lang::Ref<Program3D> Context3D::createProgram() {
    lang::Ref<Program3D> p = lang::make<Program3D>(*this);
    if (logging_) log("createProgram() -> " + p->logName());
    return p;
}

// A null program unbinds, passing handle 0 to the device.
void Context3D::setProgram(const lang::Ref<Program3D>& program) {
    if (logging_) log("setProgram(" + (program ? program->logName() : std::string("null")) + ")");
    if (!device_) return;
    if (program) checkOwn(*program, "setProgram");
    program_ = program;
    device_->setProgram(program ? program->handle() : 0);
}

// Range-checks a register span and returns a pointer into the CPU copy, 4 floats per register. For
// example, a vertex limit of 128 with first 126 and count 4 ends at 130, which throws RangeError.
float* Context3D::constantsFor(std::string_view programType, int firstRegister, int count, const char* call) {
    const bool vertex = isVertexType(programType);
    const int limit = vertex ? vertexLimit_ : fragmentLimit_;
    if (firstRegister < 0 || count < 0 || firstRegister + count > limit) {
        throw lang::RangeError(std::string(call) + ": registers " + std::to_string(firstRegister) + " to " +
                               std::to_string(firstRegister + count - 1) + " are outside the " +
                               std::string(programType) + " constants 0 to " + std::to_string(limit - 1));
    }
    return (vertex ? vertexConstants_.data() : fragmentConstants_.data()) + 4 * firstRegister;
}

void Context3D::storeConstants(std::string_view programType, float* out, const float* values, std::size_t count) {
    // Programs re-upload their constants only when a version moved, and the engine sets the same
    // matrix for every batch of a frame: unchanged values keep the version.
    if (std::memcmp(out, values, count * sizeof(float)) == 0) return;
    // Only a real change bumps the version. programType has already been validated by
    // constantsFor, so anything other than "vertex" here is "fragment".
    std::memcpy(out, values, count * sizeof(float));
    if (programType == "vertex") ++vertexVersion_;
    else ++fragmentVersion_;
}

// A negative numRegisters derives the count from the data: 12 values give 3 registers, while 10
// throw. A given count needs at least numRegisters·4 values, and extra values are ignored. These
// size checks run even without a device.
void Context3D::setProgramConstantsFromVector(std::string_view programType, int firstRegister,
                                              std::span<const double> data, int numRegisters) {
    if (logging_) {
        std::string values;
        for (std::size_t i = 0; i < data.size(); ++i) values += (i ? ", " : "") + lang::str(data[i]);
        log("setProgramConstantsFromVector(" + std::string(programType) + ", " + std::to_string(firstRegister) + ", [" +
            values + "], " + std::to_string(numRegisters) + ")");
    }
    if (numRegisters < 0) {
        if (data.size() % 4 != 0) {
            throw lang::RangeError("setProgramConstantsFromVector: " + std::to_string(data.size()) +
                                   " values do not fill whole registers of 4");
        }
        numRegisters = static_cast<int>(data.size() / 4);
    } else if (data.size() < static_cast<std::size_t>(numRegisters) * 4) {
        throw lang::RangeError("setProgramConstantsFromVector: " + std::to_string(numRegisters) + " registers need " +
                               std::to_string(numRegisters * 4) + " values, the vector holds " +
                               std::to_string(data.size()));
    }
    if (!device_) {
        // Called only to validate programType; the result is ignored.
        isVertexType(programType);
        return;
    }
    float* out = constantsFor(programType, firstRegister, numRegisters, "setProgramConstantsFromVector");
    const std::size_t n = static_cast<std::size_t>(numRegisters) * 4;
    float values[kVertexRegisters * 4];
    // n has already been bounded by constantsFor's register limit.
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(data[i]);
    storeConstants(programType, out, values, n);
}

// Always fills 4 registers. Untransposed, register k takes rawData[4k] to rawData[4k+3].
// Transposed, it takes rawData[k], [k+4], [k+8] and [k+12], that is column k.
void Context3D::setProgramConstantsFromMatrix(std::string_view programType, int firstRegister,
                                              const geom::Matrix3D& matrix, bool transposedMatrix) {
    const auto& m = matrix.rawData;
    if (logging_) {
        std::string values;
        for (std::size_t i = 0; i < 16; ++i) values += (i ? ", " : "") + lang::str(m[i]);
        log("setProgramConstantsFromMatrix(" + std::string(programType) + ", " + std::to_string(firstRegister) + ", [" +
            values + "], " + lang::str(transposedMatrix) + ")");
    }
    if (!device_) {
        isVertexType(programType);
        return;
    }
    float* out = constantsFor(programType, firstRegister, 4, "setProgramConstantsFromMatrix");
    float values[16];
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 4; ++c) {
            values[4 * k + c] = static_cast<float>(transposedMatrix ? m[static_cast<std::size_t>(k + 4 * c)]
                                                                    : m[static_cast<std::size_t>(4 * k + c)]);
        }
    }
    storeConstants(programType, out, values, 16);
}

// Usage must be "staticDraw" or "dynamicDraw". Sizes are 1 to 65535 vertices of 1 to 64 values.
// Buffers are created with or without a device.
lang::Ref<VertexBuffer3D> Context3D::createVertexBuffer(int numVertices, int data32PerVertex,
                                                        std::string_view bufferUsage) {
    const bool dynamic = bufferUsage == "dynamicDraw";
    if (!dynamic && bufferUsage != "staticDraw") badValue("bufferUsage");
    if (numVertices < 1 || numVertices > 65535 || data32PerVertex < 1 || data32PerVertex > 64) {
        throw lang::RangeError("createVertexBuffer: " + std::to_string(numVertices) + " vertices of " +
                               std::to_string(data32PerVertex) +
                               " values are outside 1..65535 vertices of 1..64 values");
    }
    lang::Ref<VertexBuffer3D> b = lang::make<VertexBuffer3D>(*this, numVertices, data32PerVertex, dynamic);
    if (logging_) {
        log("createVertexBuffer(" + std::to_string(numVertices) + ", " + std::to_string(data32PerVertex) + ", " +
            std::string(bufferUsage) + ") -> " + b->logName());
    }
    return b;
}

// Usage follows the same two names as vertex buffers; counts are 1 to 524287 indices.
lang::Ref<IndexBuffer3D> Context3D::createIndexBuffer(int numIndices, std::string_view bufferUsage) {
    const bool dynamic = bufferUsage == "dynamicDraw";
    if (!dynamic && bufferUsage != "staticDraw") badValue("bufferUsage");
    if (numIndices < 1 || numIndices > 524287) {
        throw lang::RangeError("createIndexBuffer: " + std::to_string(numIndices) + " indices are outside 1..524287");
    }
    lang::Ref<IndexBuffer3D> b = lang::make<IndexBuffer3D>(*this, numIndices, dynamic);
    if (logging_) {
        log("createIndexBuffer(" + std::to_string(numIndices) + ", " + std::string(bufferUsage) + ") -> " + b->logName());
    }
    return b;
}

// The index is range-checked before the device check, so a bad index throws even after loss. A
// null buffer clears the slot. The offset bound: with 5 values per vertex, float3 at offset 3
// needs 6 and throws, while bytes4 at offset 4 fits.
void Context3D::setVertexBufferAt(int index, const lang::Ref<VertexBuffer3D>& buffer, int bufferOffset,
                                  std::string_view format) {
    if (logging_) {
        log("setVertexBufferAt(" + std::to_string(index) + ", " + (buffer ? buffer->logName() : std::string("null")) +
            ", " + std::to_string(bufferOffset) + ", " + std::string(format) + ")");
    }
    if (index < 0 || index >= kMaxAttributes) {
        throw lang::RangeError("setVertexBufferAt: index " + std::to_string(index) + " is outside 0.." +
                               std::to_string(kMaxAttributes - 1));
    }
    if (!device_) return;
    Attribute& a = attributes_[static_cast<std::size_t>(index)];
    if (!buffer) {
        a = Attribute{};
        device_->setVertexBuffer(index, 0, 0, 0, VertexFormat::Float4);
        return;
    }
    checkOwn(*buffer, "setVertexBufferAt");
    const VertexFormat f = vertexFormat(format);
    if (bufferOffset < 0 || bufferOffset + formatWords(f) > buffer->data32PerVertex()) {
        throw lang::RangeError("setVertexBufferAt: offset " + std::to_string(bufferOffset) + " with " +
                               std::string(format) + " reads past the " + std::to_string(buffer->data32PerVertex()) +
                               " values of a vertex");
    }
    a.buffer = buffer;
    a.offset = bufferOffset;
    a.format = f;
    device_->setVertexBuffer(index, buffer->handle(), bufferOffset, buffer->data32PerVertex(), f);
}

// Each side must be a power of two up to maxTextureSize_: 512x256 passes on every profile, 4096
// needs a standard profile, and 300 always fails.
lang::Ref<Texture> Context3D::createTexture(int width, int height, std::string_view format,
                                            bool optimizeForRenderToTexture, int streamingLevels) {
    const TextureFormat f = textureFormat(format);
    if (!powerOfTwo(width) || !powerOfTwo(height) || width > maxTextureSize_ || height > maxTextureSize_) {
        throw lang::ArgumentError("Error #3683: Texture size must be a power of two from 1 to " +
                                      std::to_string(maxTextureSize_) + " (got " + std::to_string(width) + "x" +
                                      std::to_string(height) + ").",
                                  3683);
    }
    lang::Ref<Texture> t = lang::make<Texture>(*this, width, height, f, optimizeForRenderToTexture, streamingLevels);
    if (logging_) {
        log("createTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " + std::string(format) + ", " +
            lang::str(optimizeForRenderToTexture) + ", " + std::to_string(streamingLevels) + ") -> " + t->logName());
    }
    return t;
}

// Rectangle textures accept any size from 1 up to maxTextureSize_, but only bgra.
lang::Ref<RectangleTexture> Context3D::createRectangleTexture(int width, int height, std::string_view format,
                                                              bool optimizeForRenderToTexture) {
    const TextureFormat f = textureFormat(format);
    if (f != TextureFormat::Bgra) {
        throw lang::ArgumentError("createRectangleTexture: rectangle textures cannot be \"" + std::string(format) + "\"");
    }
    if (width < 1 || height < 1 || width > maxTextureSize_ || height > maxTextureSize_) {
        throw lang::ArgumentError("Error #3683: Texture size must be from 1 to " + std::to_string(maxTextureSize_) +
                                      " (got " + std::to_string(width) + "x" + std::to_string(height) + ").",
                                  3683);
    }
    lang::Ref<RectangleTexture> t = lang::make<RectangleTexture>(*this, width, height, f, optimizeForRenderToTexture);
    if (logging_) {
        log("createRectangleTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
            std::string(format) + ", " + lang::str(optimizeForRenderToTexture) + ") -> " + t->logName());
    }
    return t;
}

// Range-checked before the device check; a null texture unbinds the sampler with handle 0.
void Context3D::setTextureAt(int sampler, const lang::Ref<TextureBase>& texture) {
    if (logging_) {
        log("setTextureAt(" + std::to_string(sampler) + ", " + (texture ? texture->logName() : std::string("null")) + ")");
    }
    if (sampler < 0 || sampler >= kMaxSamplers) {
        throw lang::RangeError("setTextureAt: sampler " + std::to_string(sampler) + " is outside 0.." +
                               std::to_string(kMaxSamplers - 1));
    }
    if (!device_) return;
    if (texture) checkOwn(*texture, "setTextureAt");
    textures_[static_cast<std::size_t>(sampler)] = texture;
    device_->setTexture(sampler, texture ? texture->handle() : 0);
}

// Checks run in order: index buffer, back buffer or target, program, index range, vertex buffers,
// then samplers. A negative numTriangles draws the rest of the buffer: 30 indices from firstIndex
// 3 give 9 triangles. Zero triangles pass every check and then return without drawing.
void Context3D::drawTriangles(const lang::Ref<IndexBuffer3D>& indexBuffer, int firstIndex, int numTriangles) {
    if (logging_) {
        log("drawTriangles(" + (indexBuffer ? indexBuffer->logName() : std::string("null")) + ", " +
            std::to_string(firstIndex) + ", " + std::to_string(numTriangles) + ")");
    }
    if (!device_) return;
    nonNull(indexBuffer.get(), "indexBuffer");
    const IndexBuffer3D& ib = *indexBuffer;
    checkOwn(ib, "drawTriangles");
    if (!renderTarget_ && backWidth_ == 0) {
        throw lang::Error("drawTriangles: configureBackBuffer must be called before the back buffer is drawn to");
    }
    if (!program_) throw lang::Error("drawTriangles: no program is set (setProgram)");
    const Program3D& program = *program_;
    // checkOwn runs only for a disposed program, to raise its error.
    if (program.isDisposed()) checkOwn(program, "drawTriangles");
    if (!program.isUploaded()) throw lang::Error("drawTriangles: the program " + program.logName() + " was never uploaded");
    if (firstIndex < 0 || firstIndex > ib.numIndices()) {
        throw lang::RangeError("drawTriangles: firstIndex " + std::to_string(firstIndex) + " is outside the " +
                               std::to_string(ib.numIndices()) + " indices of " + ib.logName());
    }
    const int triangles = numTriangles < 0 ? (ib.numIndices() - firstIndex) / 3 : numTriangles;
    if (firstIndex + triangles * 3 > ib.numIndices()) {
        throw lang::RangeError("drawTriangles: " + std::to_string(triangles) + " triangles from index " +
                               std::to_string(firstIndex) + " read past the " + std::to_string(ib.numIndices()) +
                               " indices of " + ib.logName());
    }
    // The vertex count starts above any buffer's limit of 65535. smallest stays -1 when the
    // program reads no attributes, which skips the index check.
    int vertices = 65536;
    int smallest = -1;
    for (std::uint32_t used = program.vertexProgram().attributesRead(), i = 0; used; used >>= 1, ++i) {
        if (!(used & 1)) continue;
        const Attribute& a = attributes_[i];
        if (!a.buffer) {
            throw lang::Error("drawTriangles: the program reads va" + std::to_string(i) +
                              " but no vertex buffer is set at index " + std::to_string(i) + " (setVertexBufferAt)");
        }
        if (a.buffer->isDisposed()) checkOwn(*a.buffer, "drawTriangles");
        if (a.buffer->numVertices() < vertices) vertices = a.buffer->numVertices(), smallest = static_cast<int>(i);
    }
    // The whole buffer's maximum index is tested first; only when it reaches the vertex count is
    // the drawn range scanned.
    if (smallest >= 0 && ib.maxIndex() >= static_cast<std::uint32_t>(vertices)) {
        const std::uint32_t reached = ib.maxIndexIn(firstIndex, triangles * 3);
        if (reached >= static_cast<std::uint32_t>(vertices)) {
            throw lang::RangeError("drawTriangles: index " + std::to_string(reached) + " is past the " +
                                   std::to_string(vertices) + " vertices of the buffer at va" + std::to_string(smallest));
        }
    }
    const AgalProgram& fragment = program.fragmentProgram();
    for (std::uint32_t used = fragment.samplersUsed(), i = 0; used; used >>= 1, ++i) {
        if (!(used & 1)) continue;
        const TextureBase* t = textures_[i].get();
        if (!t) {
            throw lang::Error("drawTriangles: the program samples fs" + std::to_string(i) +
                              " but no texture is set at sampler " + std::to_string(i) + " (setTextureAt)");
        }
        if (t->isDisposed()) checkOwn(*t, "drawTriangles");
        const std::uint32_t wanted = fragment.sampler(static_cast<int>(i)).format();
        if (wanted != static_cast<std::uint32_t>(t->format())) {
            // wanted is 0 to 2 here, because parse refused sampler formats above 2.
            static const char* options[] = {"no format option", "dxt1", "dxt5"};
            throw lang::Error("drawTriangles: sampler fs" + std::to_string(i) + " is declared with " +
                              options[wanted] + " but the texture " + t->logName() + " is \"" +
                              std::string(t->formatName()) + "\"");
        }
        // A texture cannot be sampled while it is the render target.
        if (t == renderTarget_.get()) {
            throw lang::Error("drawTriangles: the texture at sampler fs" + std::to_string(i) +
                              " is the current render target");
        }
    }
    if (triangles == 0) return;
    // draws_ counts only the draws handed to the device.
    ++draws_;
    device_->drawTriangles(ib.handle(), firstIndex, triangles, vertexConstants_.data(), vertexVersion_,
                           fragmentConstants_.data(), fragmentVersion_);
}

// Does nothing without a device. Otherwise it frees device objects, and with recreate asks the
// owning Stage3D for a new context.
void Context3D::dispose(bool recreate) {
    if (logging_) log("dispose(" + lang::str(recreate) + ")");
    if (!device_) return;
    releaseAll(true);
    if (recreate && owner_) owner_->recreateContext();
}

// Resources are only told the device is gone, not freed. The context keeps existing and reports
// "Disposed".
void Context3D::loseDevice() {
    if (logging_) log("(device lost)");
    releaseAll(false);
}

}  // namespace host::display3D
