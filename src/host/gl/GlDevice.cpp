/*
 * Implements the 3D device on OpenGL 3.3 core, turning buffer, texture, program and render-state
 * calls into GL calls on a context supplied by a GlPlatform. Resources live in vectors and are
 * named by 1-based handles, with 0 meaning none; destroying one resets its entry but never removes
 * it, so handles are not reused. Most setters only record the wanted state and mark it dirty.
 * drawTriangles then brings GL in line, comparing against cached copies of what GL already has
 * (glProgram_, glSlots_, glUnitTextures_ and similar) to skip redundant calls. Clears are held and
 * merged until something reads or writes the target.
 */
#include "host/gl/GlDevice.h"

#include <cstdio>
#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/display3D/AgalProgram.h"
#include "host/display3D/DxtDecoder.h"
#include "host/gl/AgalTranslator.h"
#include "host/gl/EglPlatform.h"
#include "lang/Error.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace host::gl {

namespace {

// The device whose context is current on this thread.
const GlDevice* gCurrent = nullptr;

// The texture unit used for uploads, above the eight samplers.
constexpr GLenum kUploadUnit = 8;

// Maps each runtime blend factor to its GL enum; a value outside the enum falls back to GL_ONE.
GLenum blendFactor(display3D::BlendFactor f) {
    switch (f) {
        case display3D::BlendFactor::Zero: return GL_ZERO;
        case display3D::BlendFactor::One: return GL_ONE;
        case display3D::BlendFactor::SourceColor: return GL_SRC_COLOR;
        case display3D::BlendFactor::OneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case display3D::BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case display3D::BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case display3D::BlendFactor::DestinationColor: return GL_DST_COLOR;
        case display3D::BlendFactor::OneMinusDestinationColor: return GL_ONE_MINUS_DST_COLOR;
        case display3D::BlendFactor::DestinationAlpha: return GL_DST_ALPHA;
        case display3D::BlendFactor::OneMinusDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// Maps the runtime compare mode to the GL depth function; unknown values fall back to GL_ALWAYS.
GLenum compareFunc(display3D::CompareMode m) {
    switch (m) {
        case display3D::CompareMode::Never: return GL_NEVER;
        case display3D::CompareMode::Less: return GL_LESS;
        case display3D::CompareMode::Equal: return GL_EQUAL;
        case display3D::CompareMode::LessEqual: return GL_LEQUAL;
        case display3D::CompareMode::Greater: return GL_GREATER;
        case display3D::CompareMode::NotEqual: return GL_NOTEQUAL;
        case display3D::CompareMode::GreaterEqual: return GL_GEQUAL;
        case display3D::CompareMode::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// A software renderer (llvmpipe) takes its binning memory and per-draw vertex scratch from malloc
// and frees it again at the end of every frame: a few megabytes a frame, more with more draws.
// glibc derives the point at which free() hands the top of the heap back to the kernel from the
// largest block the process happened to free before, so depending on that history it can sit
// below this churn. Then every frame gives those pages back and the next draws fault them in
// again, ~10 page faults per draw, each one costly with the renderer's threads sharing the
// address space: 0.2-0.5 ms of main-thread time per draw. A fixed policy keeps the churn in the
// heap: blocks below 4 MiB (buffer storage, scene blocks) come from it, and its top is given back
// only when more than 64 MiB are free there, well above what a frame of the renderer holds.
void keepRendererMemoryInHeap() {
#if defined(__GLIBC__)
    // The policy is set once per process, by the first device initialised, and applies to the
    // whole heap, not only to the renderer's allocations.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

// Adapter for GlFunctions::load: the user pointer is the platform whose getProcAddress resolves
// each name.
void* loadProc(const char* name, void* user) {
    return static_cast<GlPlatform*>(user)->getProcAddress(name);
}

std::string shaderLog(const GlFunctions& gl, GLuint object, bool program) {
    GLint length = 0;
    if (program) gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The buffer holds at least one byte so that data() is writable even when the driver reports
    // no log; trailing terminators and newlines are stripped afterwards.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (program) gl.glGetProgramInfoLog(object, length, nullptr, log.data());
    else gl.glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

}  // namespace

// Returns null when no platform is given or initialisation fails, with the reason from init left
// in error.
std::unique_ptr<GlDevice> GlDevice::create(std::unique_ptr<GlPlatform> platform, std::string* error) {
    std::unique_ptr<GlDevice> device(new GlDevice());
    if (!platform || !device->init(std::move(platform), error)) return nullptr;
    return device;
}

// Wraps an EGL surfaceless platform in a device; a failure at either stage leaves its reason in
// error.
std::unique_ptr<GlDevice> GlDevice::createHeadless(std::string* error) {
    auto platform = EglPlatform::create(error);
    if (!platform) return nullptr;
    return create(std::move(platform), error);
}

// The factory lets Stage3D create headless devices on demand, each with its own context.
display::Stage3D::DeviceFactory GlDevice::headlessFactory() {
    return [](std::string* error) -> std::unique_ptr<display3D::Device> { return createHeadless(error); };
}

bool GlDevice::init(std::unique_ptr<GlPlatform> platform, std::string* error) {
    keepRendererMemoryInHeap();
    platform_ = std::move(platform);
    // The context has to be current before functions are loaded and queried, and gCurrent is set
    // so that later makeCurrent calls skip the platform.
    platform_->makeCurrent();
    gCurrent = this;
    std::string missing;
    if (!gl_.load(loadProc, platform_.get(), &missing)) {
        if (error) *error = "OpenGL function missing: " + missing;
        return false;
    }
    GLint major = 0, minor = 0;
    gl_.glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl_.glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Contexts below 3.3 are refused: 3.2 fails on the minor check and 2.1 on the major one.
    if (major < 3 || (major == 3 && minor < 3)) {
        if (error) *error = "OpenGL 3.3 is required, the context has " + std::to_string(major) + "." + std::to_string(minor);
        return false;
    }
    auto str = [&](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(gl_.glGetString(name));
        return std::string(s ? s : "");
    };
    driverInfo_ = "OpenGL Vendor=" + str(GL_VENDOR) + " Version=" + str(GL_VERSION) + " Renderer=" + str(GL_RENDERER) +
                  " GLSL=" + str(GL_SHADING_LANGUAGE_VERSION) + " (" + platform_->name() + ")";
    // s3tc_ starts equal to availability; while it is false, compressed textures are decoded on
    // the CPU and stored as RGBA8.
    s3tcAvailable_ = gl_.hasExtension("GL_EXT_texture_compression_s3tc");
    s3tc_ = s3tcAvailable_;
    // One vertex array object stays bound for the device's lifetime, so attribute pointers and the
    // element buffer binding live in it.
    gl_.glGenVertexArrays(1, &vao_);
    gl_.glBindVertexArray(vao_);
    // Alignment 1 lets rows of any width be uploaded and read back without padding.
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glEnable(GL_BLEND);
    gl_.glFrontFace(GL_CCW);  // counter-clockwise in GL's flipped frame = clockwise on screen
    // Discards any error raised during setup so that the first check() does not report it.
    gl_.glGetError();
    return true;
}

GlDevice::~GlDevice() {
    if (!platform_) return;
    // Deletions must run on this device's context. The cache map owns the linked programs, while
    // buffers and textures are deleted only where still live.
    makeCurrent();
    for (auto& [key, p] : programCache_) gl_.glDeleteProgram(p->id);
    for (auto& b : buffers_) {
        if (b.live) gl_.glDeleteBuffers(1, &b.id);
    }
    for (auto& t : textures_) {
        if (!t.live) continue;
        if (t.fbo) gl_.glDeleteFramebuffers(1, &t.fbo);
        if (t.depthStencil) gl_.glDeleteRenderbuffers(1, &t.depthStencil);
        gl_.glDeleteTextures(1, &t.id);
    }
    for (auto& [word, s] : samplers_) gl_.glDeleteSamplers(1, &s);
    if (backFbo_) gl_.glDeleteFramebuffers(1, &backFbo_);
    if (backColor_) gl_.glDeleteRenderbuffers(1, &backColor_);
    if (backDepth_) gl_.glDeleteRenderbuffers(1, &backDepth_);
    if (vao_) gl_.glDeleteVertexArrays(1, &vao_);
    // Waits for pending GL work before the platform and its context are released.
    gl_.glFinish();
    if (gCurrent == this) gCurrent = nullptr;
    platform_.reset();
}

void GlDevice::makeCurrent() {
    // Skips the platform call when this device was the last one made current.
    if (gCurrent == this) return;
    platform_->makeCurrent();
    gCurrent = this;
}

void GlDevice::check(const char* what) {
    // With errorChecking_ off, nothing is queried and errors stay pending in GL.
    if (!errorChecking_) return;
    const GLenum e = gl_.glGetError();
    if (e != GL_NO_ERROR) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "OpenGL error 0x%04X in %s", static_cast<unsigned>(e), what);
        throw lang::Error(buf);
    }
}


// ---------------------------------------------------------------------------------------------
// Back buffer and targets

void GlDevice::configureBackBuffer(int width, int height, int antiAlias, bool depthAndStencil) {
    (void)antiAlias;  // rendering is not multisampled; the level is accepted and ignored
    makeCurrent();
    // New storage replaces the old contents; a clear held for them goes first, as it came first.
    if (target_ == 0) flushClear();
    // The framebuffer and colour renderbuffer are made once and reused; later calls only
    // reallocate their storage.
    if (!backFbo_) {
        gl_.glGenFramebuffers(1, &backFbo_);
        gl_.glGenRenderbuffers(1, &backColor_);
    }
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, backColor_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    if (depthAndStencil) {
        if (!backDepth_) gl_.glGenRenderbuffers(1, &backDepth_);
        gl_.glBindRenderbuffer(GL_RENDERBUFFER, backDepth_);
        gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    } else {
        // Without depth and stencil, the attachment is removed but the renderbuffer is kept for a
        // later reconfiguration.
        gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    backWidth_ = width;
    backHeight_ = height;
    backDepthStencil_ = depthAndStencil;
    // The next applyTarget rebinds the framebuffer and sets the viewport to the new size.
    targetDirty_ = true;
    check("configureBackBuffer");
}

void GlDevice::setRenderTarget(Handle texture, bool depthAndStencil) {
    // Selecting the current target again with the same depth choice keeps the held clear and skips
    // rebinding.
    if (texture == target_ && depthAndStencil == targetDepth_) return;
    flushClear();  // the held clear belongs to the target being left
    target_ = texture;
    targetDepth_ = depthAndStencil;
    targetDirty_ = true;
}

void GlDevice::applyTarget() {
    // Binds the selected target and sets the viewport to its size, but only after a change; handle
    // 0 is the back buffer and any other handle is a texture.
    if (!targetDirty_) return;
    targetDirty_ = false;
    if (target_ == 0) {
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
        gl_.glViewport(0, 0, backWidth_, backHeight_);
        return;
    }
    Texture& t = textures_[target_ - 1];
    // A texture's framebuffer is made the first time it is used as a target, with level 0 of the
    // texture as its colour attachment.
    if (!t.fbo) {
        gl_.glGenFramebuffers(1, &t.fbo);
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
    } else {
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    }
    // The depth-stencil renderbuffer is created at the texture's size the first time depth is
    // requested and then kept; a later switch without depth detaches it rather than deleting it.
    if (targetDepth_ && !t.depthStencil) {
        gl_.glGenRenderbuffers(1, &t.depthStencil);
        gl_.glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
        gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
    }
    if (t.depthStencil) {
        gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      targetDepth_ ? t.depthStencil : 0);
    }
    gl_.glViewport(0, 0, t.width, t.height);
}

// A clear only records what it clears. Clearing is independent per plane (colour, depth,
// stencil) and the last clear of a plane decides its value, so a clear merges exactly into one
// still held: its planes take the new values, the others keep theirs. The clear ignores the
// scissor and every write mask (flushClear lifts them), so applying it later gives the same
// pixels as applying it now, as long as nothing reads or writes the target in between: the
// target switch, draw, present, read-back, upload and reconfiguration paths apply it first.
void GlDevice::clear(float red, float green, float blue, float alpha, float depth, std::uint32_t stencil,
                     std::uint32_t mask) {
    // Mask bit 1 selects colour, 2 depth and 4 stencil, so mask 3 records colour and depth and
    // leaves any held stencil value as it was; only the low 8 bits of stencil are kept.
    if (mask & 1) {
        clearBits_ |= GL_COLOR_BUFFER_BIT;
        clearColour_ = {red, green, blue, alpha};
    }
    if (mask & 2) {
        clearBits_ |= GL_DEPTH_BUFFER_BIT;
        clearDepth_ = depth;
    }
    if (mask & 4) {
        clearBits_ |= GL_STENCIL_BUFFER_BIT;
        clearStencil_ = static_cast<GLint>(stencil & 0xFF);
    }
}

void GlDevice::flushClear() {
    if (!clearBits_) return;
    makeCurrent();
    // The clear goes to the target that was selected when it was recorded, since switching targets
    // flushes it first.
    applyTarget();
    // The runtime's clear covers the whole target.
    gl_.glDisable(GL_SCISSOR_TEST);
    // Marking the scissor dirty makes the next draw restore its own scissor state.
    scissorDirty_ = true;
    if (clearBits_ & GL_COLOR_BUFFER_BIT) {
        gl_.glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    }
    if (clearBits_ & GL_DEPTH_BUFFER_BIT) {
        gl_.glClearDepth(clearDepth_);
        // Depth writes must be on for the depth clear to take effect; depthDirty_ makes the next
        // draw set its own mask again.
        gl_.glDepthMask(GL_TRUE);
        depthDirty_ = true;
    }
    if (clearBits_ & GL_STENCIL_BUFFER_BIT) {
        gl_.glClearStencil(clearStencil_);
        gl_.glStencilMask(0xFF);
    }
    gl_.glClear(clearBits_);
    // Resetting the bits ends the held clear, so a later flush does nothing until clear() records
    // another.
    clearBits_ = 0;
    check("clear");
}

void GlDevice::present(double x, double y) {
    makeCurrent();
    // A clear held for a texture target is left pending; only one held for the back buffer is
    // applied before presenting.
    if (target_ == 0) flushClear();
    platform_->present(gl_, backFbo_, backWidth_, backHeight_, x, y);
    targetDirty_ = true;  // a window platform may have rebound framebuffers
    check("present");
}

void GlDevice::readBackBuffer(std::uint32_t* pixels, int width, int height) {
    makeCurrent();
    if (target_ == 0) flushClear();
    // Reads the back buffer whatever the current target is. Binding the read framebuffer changes
    // GL behind the cache, so the target is marked dirty; because translated shaders flip y, the
    // first row read is the image's top row.
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
    gl_.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    targetDirty_ = true;
    check("drawToBitmapData");
}

// ---------------------------------------------------------------------------------------------
// Programs

display3D::Device::Handle GlDevice::createProgram(const display3D::AgalProgram& vertex, const display3D::AgalProgram& fragment) {
    makeCurrent();
    // Translation comes first, so a linkage error throws before any GL object exists.
    AgalTranslator::Result glsl = AgalTranslator::translate(vertex, fragment);
    // Pairs that translate to identical GLSL share one linked program; the separator keeps the
    // vertex and fragment texts from running into each other.
    std::string key = glsl.vertexSource + '\x01' + glsl.fragmentSource;
    LinkedProgram* linked = nullptr;
    auto found = programCache_.find(key);
    if (found != programCache_.end()) {
        linked = found->second.get();
    } else {
        auto compile = [&](GLenum type, const std::string& source) {
            GLuint shader = gl_.glCreateShader(type);
            const char* text = source.c_str();
            gl_.glShaderSource(shader, 1, &text, nullptr);
            gl_.glCompileShader(shader);
            GLint ok = 0;
            gl_.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                std::string log = shaderLog(gl_, shader, false);
                gl_.glDeleteShader(shader);
                // The shader is deleted before throwing, and the message carries the driver's log
                // and the full translated source.
                throw lang::Error("Program3D.upload: the translated " +
                                  std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                  " shader does not compile: " + log + "\n" + source);
            }
            return shader;
        };
        GLuint vs = compile(GL_VERTEX_SHADER, glsl.vertexSource);
        GLuint fs = 0;
        try {
            fs = compile(GL_FRAGMENT_SHADER, glsl.fragmentSource);
        } catch (...) {
            // A failing fragment shader must also free the vertex shader that already compiled.
            gl_.glDeleteShader(vs);
            throw;
        }
        GLuint id = gl_.glCreateProgram();
        gl_.glAttachShader(id, vs);
        gl_.glAttachShader(id, fs);
        gl_.glLinkProgram(id);
        // Shaders are deleted right after linking; GL keeps them while they are attached to the
        // program.
        gl_.glDeleteShader(vs);
        gl_.glDeleteShader(fs);
        GLint ok = 0;
        gl_.glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::string log = shaderLog(gl_, id, true);
            gl_.glDeleteProgram(id);
            throw lang::Error("Program3D.upload: the translated program does not link: " + log);
        }
        auto p = std::make_unique<LinkedProgram>();
        p->id = id;
        p->vcCount = glsl.vertexConstants;
        p->fcCount = glsl.fragmentConstants;
        // Locations are looked up only for arrays the shaders declare; otherwise they stay -1.
        p->vcLocation = p->vcCount ? gl_.glGetUniformLocation(id, "vc") : -1;
        p->fcLocation = p->fcCount ? gl_.glGetUniformLocation(id, "fc") : -1;
        // Each sampler uniform fsN is bound to texture unit N once, which needs the program in
        // use; the previously used program is restored afterwards so that glProgram_ stays true.
        gl_.glUseProgram(id);
        for (int i = 0; i < display3D::AgalProgram::samplerLimit(); ++i) {
            if (!(fragment.samplersUsed() & (1u << i))) continue;
            const std::string name = "fs" + std::to_string(i);
            gl_.glUniform1i(gl_.glGetUniformLocation(id, name.c_str()), i);
        }
        gl_.glUseProgram(glProgram_);
        p->key = key;
        linked = p.get();
        programCache_.emplace(std::move(key), std::move(p));
    }
    // users counts the handles that point at this linked program; releaseProgram deletes it when
    // the count reaches zero.
    ++linked->users;
    ProgramHandle handle;
    handle.linked = linked;
    // Sampler words are kept per handle because filtering, mipmapping and wrapping never appear in
    // the GLSL, so pairs that differ only in them share a linked program.
    handle.samplersUsed = fragment.samplersUsed();
    for (int i = 0; i < display3D::AgalProgram::samplerLimit(); ++i) {
        if (handle.samplersUsed & (1u << i)) handle.samplerWords[static_cast<std::size_t>(i)] = fragment.sampler(i).word;
    }
    programs_.push_back(handle);
    check("Program3D.upload");
    // The handle is the new entry's 1-based position in programs_.
    return static_cast<Handle>(programs_.size());
}

void GlDevice::releaseProgram(LinkedProgram* p) {
    // Only the last release deletes the program; if it is the one in use, it is unbound first so
    // that glProgram_ never names a deleted program.
    if (--p->users > 0) return;
    if (glProgram_ == p->id) {
        gl_.glUseProgram(0);
        glProgram_ = 0;
    }
    gl_.glDeleteProgram(p->id);
    programCache_.erase(p->key);
}

void GlDevice::destroyProgram(Handle program) {
    // Handles that are 0, out of range or already destroyed are ignored.
    if (program == 0 || program > programs_.size()) return;
    ProgramHandle& p = programs_[program - 1];
    if (!p.linked) return;
    makeCurrent();
    // After the current program is destroyed, a later draw needs setProgram first.
    if (program_ == program) program_ = 0;
    releaseProgram(p.linked);
    p = ProgramHandle{};
}

void GlDevice::setProgram(Handle program) {
    // Only recorded; drawTriangles binds the program and needs a live handle here.
    program_ = program;
}

// ---------------------------------------------------------------------------------------------
// Buffers

void GlDevice::bindArrayBuffer(GLuint id) {
    if (glArrayBuffer_ == id) return;
    gl_.glBindBuffer(GL_ARRAY_BUFFER, id);
    glArrayBuffer_ = id;
}

display3D::Device::Handle GlDevice::createVertexBuffer(int numVertices, int data32PerVertex, bool dynamic) {
    makeCurrent();
    Buffer b;
    gl_.glGenBuffers(1, &b.id);
    // Sizes are in bytes, with data32PerVertex 32-bit values per vertex: 100 vertices of 5 values
    // give a stride of 20 and 2000 bytes.
    b.size = static_cast<GLsizeiptr>(numVertices) * data32PerVertex * 4;
    b.stride = data32PerVertex * 4;
    b.usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    b.live = true;
    bindArrayBuffer(b.id);
    gl_.glBufferData(GL_ARRAY_BUFFER, b.size, nullptr, b.usage);
    buffers_.push_back(b);
    check("createVertexBuffer");
    return static_cast<Handle>(buffers_.size());
}

void GlDevice::uploadVertices(Handle buffer, int startVertex, int count, const void* data) {
    makeCurrent();
    // The handle is not range-checked here; it must name a live buffer.
    const Buffer& b = buffers_[buffer - 1];
    bindArrayBuffer(b.id);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * b.stride;
    // A whole-buffer upload orphans the old storage, so draws still reading it do not stall.
    if (startVertex == 0 && bytes == b.size) gl_.glBufferData(GL_ARRAY_BUFFER, b.size, data, b.usage);
    else gl_.glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(startVertex) * b.stride, bytes, data);
    check("VertexBuffer3D.upload");
}

display3D::Device::Handle GlDevice::createIndexBuffer(int numIndices, bool dynamic) {
    makeCurrent();
    Buffer b;
    gl_.glGenBuffers(1, &b.id);
    b.size = static_cast<GLsizeiptr>(numIndices) * 2;
    b.stride = 2;
    b.usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    b.live = true;
    // The element binding is stored in the bound vertex array, and the cache is updated to match.
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.id);
    glElementBuffer_ = b.id;
    gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, b.size, nullptr, b.usage);
    buffers_.push_back(b);
    check("createIndexBuffer");
    return static_cast<Handle>(buffers_.size());
}

void GlDevice::uploadIndices(Handle buffer, int startIndex, int count, const std::uint16_t* data) {
    makeCurrent();
    const Buffer& b = buffers_[buffer - 1];
    if (glElementBuffer_ != b.id) {
        gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.id);
        glElementBuffer_ = b.id;
    }
    // Indices are 16-bit, so positions and sizes are in units of 2 bytes; a whole-buffer upload
    // replaces the storage, as it does for vertices.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * 2;
    if (startIndex == 0 && bytes == b.size) gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, b.size, data, b.usage);
    else gl_.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(startIndex) * 2, bytes, data);
    check("IndexBuffer3D.upload");
}

void GlDevice::destroyBuffer(Handle buffer) {
    if (buffer == 0 || buffer > buffers_.size()) return;
    Buffer& b = buffers_[buffer - 1];
    if (!b.live) return;
    makeCurrent();
    // Slots that referenced the buffer are emptied, and the GL-side copy gets stride -1, so no
    // cached slot matches and the next draw specifies the pointer again.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].buffer == buffer) slots_[i].buffer = 0;
        if (glSlots_[i].buffer == buffer) glSlots_[i].buffer = 0, glSlots_[i].stride = -1;
    }
    // GL may give the deleted name to a new buffer, so cached bindings that name it are forgotten;
    // otherwise the next bind could be skipped.
    if (glArrayBuffer_ == b.id) glArrayBuffer_ = 0;
    if (glElementBuffer_ == b.id) glElementBuffer_ = 0;
    gl_.glDeleteBuffers(1, &b.id);
    b = Buffer{};
}

void GlDevice::setVertexBuffer(int slot, Handle buffer, int offset, int stride, display3D::VertexFormat format) {
    // Only recorded for the next draw, with offset counted in 32-bit values; slot must lie within
    // slots_, which is not checked.
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.buffer = buffer;
    s.offset = offset;
    s.stride = stride;
    s.format = format;
}

// ---------------------------------------------------------------------------------------------
// Textures

void GlDevice::bindUploadTexture(GLuint id) {
    // Uploads use unit 8, above the units that draws bind samplers to, so binding a texture for
    // upload leaves the cached sampler-unit bindings valid.
    if (glActiveUnit_ != kUploadUnit) {
        gl_.glActiveTexture(GL_TEXTURE0 + kUploadUnit);
        glActiveUnit_ = kUploadUnit;
    }
    if (glUploadTexture_ != id) {
        gl_.glBindTexture(GL_TEXTURE_2D, id);
        glUploadTexture_ = id;
    }
}

display3D::Device::Handle GlDevice::createTexture(int width, int height, display3D::TextureFormat format, int levels, bool renderTarget) {
    (void)renderTarget;
    makeCurrent();
    Texture t;
    gl_.glGenTextures(1, &t.id);
    t.width = width;
    t.height = height;
    t.format = format;
    t.levels = levels;
    t.live = true;
    bindUploadTexture(t.id);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Only level 0 is sampled until setTextureMaxLevel raises the maximum level.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Level 0 exists from the start (render targets need storage before any upload).
    if (format == display3D::TextureFormat::Bgra || !s3tc_) {
        gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    textures_.push_back(t);
    check("createTexture");
    return static_cast<Handle>(textures_.size());
}

void GlDevice::uploadTexture(Handle texture, int level, int width, int height, const std::uint32_t* pixels,
                             int rowPixels) {
    makeCurrent();
    if (texture == target_) flushClear();  // the upload lands on top of the cleared contents
    Texture& t = textures_[texture - 1];
    bindUploadTexture(t.id);
    // A non-zero row length is needed only when source rows are longer than the upload width; it
    // is reset after the upload so that later uploads start from tight rows.
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels == width ? 0 : rowPixels);
    // Level 0 of an RGBA8 texture already has storage and is updated in place; other levels, and
    // compressed formats while S3TC is on, are allocated by this call.
    if (level == 0 && (t.format == display3D::TextureFormat::Bgra || !s3tc_)) {
        gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    } else {
        gl_.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    }
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    check("Texture.uploadFromBitmapData");
}

void GlDevice::uploadCompressedTexture(Handle texture, int level, int width, int height, const std::uint8_t* blocks,
                                       std::size_t size) {
    makeCurrent();
    if (texture == target_) flushClear();
    Texture& t = textures_[texture - 1];
    // CompressedAlpha uses DXT5 blocks, and any other format uses DXT1.
    const bool dxt5 = t.format == display3D::TextureFormat::CompressedAlpha;
    if (!s3tc_) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // Without S3TC, the blocks are decoded into 32-bit pixels and uploaded as an ordinary
        // tightly packed level.
        display3D::DxtDecoder::decode(blocks, width, height, dxt5, pixels.data());
        uploadTexture(texture, level, width, height, pixels.data(), width);
        return;
    }
    bindUploadTexture(t.id);
    // With S3TC, the compressed blocks are passed unchanged and each call allocates the level.
    gl_.glCompressedTexImage2D(GL_TEXTURE_2D, level,
                               dxt5 ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, width,
                               height, 0, static_cast<GLsizei>(size), blocks);
    check("Texture.uploadCompressedTextureFromByteArray");
}

void GlDevice::setTextureMaxLevel(Handle texture, int maxLevel) {
    makeCurrent();
    bindUploadTexture(textures_[texture - 1].id);
    // Raising the maximum level lets mipmapped sampling use the levels uploaded so far.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
}

void GlDevice::destroyTexture(Handle texture) {
    if (texture == 0 || texture > textures_.size()) return;
    Texture& t = textures_[texture - 1];
    if (!t.live) return;
    makeCurrent();
    // Units that referenced the texture are emptied, and the GL-side caches forget its name
    // because GL may reuse it.
    for (std::size_t i = 0; i < textureUnits_.size(); ++i) {
        if (textureUnits_[i] == texture) textureUnits_[i] = 0;
        if (glUnitTextures_[i] == t.id) glUnitTextures_[i] = 0;
    }
    if (glUploadTexture_ == t.id) glUploadTexture_ = 0;
    if (target_ == texture) {
        clearBits_ = 0;  // nothing can read the cleared texture any more
        target_ = 0;
        targetDirty_ = true;
    }
    if (t.fbo) {
        // The framebuffer is unbound before deletion, and the target is marked dirty so that the
        // next applyTarget binds one again.
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.glDeleteFramebuffers(1, &t.fbo);
        targetDirty_ = true;
    }
    if (t.depthStencil) gl_.glDeleteRenderbuffers(1, &t.depthStencil);
    gl_.glDeleteTextures(1, &t.id);
    t = Texture{};
}

void GlDevice::setTexture(int sampler, Handle texture) {
    textureUnits_[static_cast<std::size_t>(sampler)] = texture;
}

GLuint GlDevice::samplerFor(std::uint32_t word) {
    // Only filter, mip mapping and wrapping matter for the sampler object.
    const std::uint32_t key = word & 0xFFF00000u;
    auto found = samplers_.find(key);
    if (found != samplers_.end()) return found->second;
    GLuint s = 0;
    gl_.glGenSamplers(1, &s);
    // The word's top three 4-bit fields are filter (bits 28-31), mip (24-27) and wrap (20-23),
    // which is why the key keeps only bits 20-31.
    const std::uint32_t filter = (word >> 28) & 15, mip = (word >> 24) & 15, wrap = (word >> 20) & 15;
    const bool linear = filter >= 1;  // anisotropic filtering counts as linear
    GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
    // mip 1 picks the nearest level and mip 2 blends two levels; any other value leaves mipmapping
    // off.
    if (mip == 1) minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == 2) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    gl_.glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    gl_.glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    // wrap 1 repeats on both axes, 2 only on v and 3 only on u; other values clamp to the edge.
    const bool repeatU = wrap == 1 || wrap == 3, repeatV = wrap == 1 || wrap == 2;
    gl_.glSamplerParameteri(s, GL_TEXTURE_WRAP_S, repeatU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl_.glSamplerParameteri(s, GL_TEXTURE_WRAP_T, repeatV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    samplers_.emplace(key, s);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Fixed-function state

void GlDevice::setBlendFactors(display3D::BlendFactor source, display3D::BlendFactor destination) {
    // These setters record state and mark it dirty only when it changes; drawTriangles applies it.
    if (source == blendSource_ && destination == blendDestination_) return;
    blendSource_ = source;
    blendDestination_ = destination;
    blendDirty_ = true;
}

void GlDevice::setDepthTest(bool depthMask, display3D::CompareMode mode) {
    if (depthMask == depthMask_ && mode == depthMode_) return;
    depthMask_ = depthMask;
    depthMode_ = mode;
    depthDirty_ = true;
}

void GlDevice::setCulling(display3D::TriangleFace face) {
    if (face == culling_) return;
    culling_ = face;
    cullDirty_ = true;
}

void GlDevice::setScissor(bool enabled, int x, int y, int width, int height) {
    const std::array<int, 4> r{x, y, width, height};
    // A disabled scissor counts as unchanged whatever its rectangle; an enabled one compares all
    // four values.
    if (enabled == scissorEnabled_ && (!enabled || r == scissor_)) return;
    scissorEnabled_ = enabled;
    scissor_ = r;
    scissorDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void GlDevice::drawTriangles(Handle indexBuffer, int firstIndex, int numTriangles, const float* vertexConstants,
                             std::uint64_t vertexVersion, const float* fragmentConstants,
                             std::uint64_t fragmentVersion) {
    makeCurrent();
    // The target is bound before a held clear is applied and the draw is issued, so both reach the
    // same framebuffer.
    applyTarget();
    if (clearBits_) flushClear();
    // program_ must name a live program handle.
    const ProgramHandle& handle = programs_[program_ - 1];
    LinkedProgram& p = *handle.linked;
    if (glProgram_ != p.id) {
        gl_.glUseProgram(p.id);
        glProgram_ = p.id;
    }
    // Constants are uploaded only when the caller's version differs from the one this linked
    // program last received; the version is kept per linked program, so each program catches up on
    // its next draw.
    if (p.vcCount && p.vcVersion != vertexVersion) {
        gl_.glUniform4fv(p.vcLocation, p.vcCount, vertexConstants);
        p.vcVersion = vertexVersion;
    }
    if (p.fcCount && p.fcVersion != fragmentVersion) {
        gl_.glUniform4fv(p.fcLocation, p.fcCount, fragmentConstants);
        p.fcVersion = fragmentVersion;
    }
    // Attribute slots are compared with what GL was last given: only a change of buffer, offset,
    // stride or format specifies the pointer again, and empty slots are disabled.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& want = slots_[i];
        Slot& have = glSlots_[i];
        if (want.buffer == 0) {
            if (glSlotEnabled_[i]) {
                gl_.glDisableVertexAttribArray(static_cast<GLuint>(i));
                glSlotEnabled_[i] = false;
            }
            continue;
        }
        if (want.buffer != have.buffer || want.offset != have.offset || want.stride != have.stride ||
            want.format != have.format) {
            const Buffer& b = buffers_[want.buffer - 1];
            bindArrayBuffer(b.id);
            // Offsets are stored in 32-bit units and converted to bytes here, so offset 3 starts
            // at byte 12; the stride passed to GL is the buffer's own.
            const void* offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(want.offset) * 4);
            // Bytes4 reads four unsigned bytes normalised to 0..1; float formats take as many
            // components as the format's enumerator value plus one.
            if (want.format == display3D::VertexFormat::Bytes4) {
                gl_.glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_UNSIGNED_BYTE, GL_TRUE, b.stride, offset);
            } else {
                gl_.glVertexAttribPointer(static_cast<GLuint>(i), static_cast<GLint>(want.format) + 1, GL_FLOAT,
                                          GL_FALSE, b.stride, offset);
            }
            have = want;
        }
        if (!glSlotEnabled_[i]) {
            gl_.glEnableVertexAttribArray(static_cast<GLuint>(i));
            glSlotEnabled_[i] = true;
        }
    }
    // Walks the program's sampler mask bit by bit and stops after the highest set bit; each used
    // unit needs a live texture set for it.
    for (std::uint32_t used = handle.samplersUsed, i = 0; used; used >>= 1, ++i) {
        if (!(used & 1)) continue;
        const GLuint tex = textures_[textureUnits_[i] - 1].id;
        // Sampler objects come from the per-handle word, so two handles sharing a linked program
        // may sample differently.
        const GLuint sampler = samplerFor(handle.samplerWords[i]);
        // The active unit is switched only when a texture binding actually changes; binding a
        // sampler needs no active unit.
        if (glUnitTextures_[i] != tex) {
            if (glActiveUnit_ != i) {
                gl_.glActiveTexture(GL_TEXTURE0 + i);
                glActiveUnit_ = i;
            }
            gl_.glBindTexture(GL_TEXTURE_2D, tex);
            glUnitTextures_[i] = tex;
        }
        if (glUnitSamplers_[i] != sampler) {
            gl_.glBindSampler(i, sampler);
            glUnitSamplers_[i] = sampler;
        }
    }
    if (blendDirty_) {
        gl_.glBlendFunc(blendFactor(blendSource_), blendFactor(blendDestination_));
        blendDirty_ = false;
    }
    if (depthDirty_) {
        // Always with writes off has no effect on depth, so the test is disabled entirely;
        // otherwise both the function and the mask are set.
        if (depthMode_ == display3D::CompareMode::Always && !depthMask_) {
            gl_.glDisable(GL_DEPTH_TEST);
        } else {
            gl_.glEnable(GL_DEPTH_TEST);
            gl_.glDepthFunc(compareFunc(depthMode_));
            gl_.glDepthMask(depthMask_ ? GL_TRUE : GL_FALSE);
        }
        depthDirty_ = false;
    }
    if (cullDirty_) {
        if (culling_ == display3D::TriangleFace::None) {
            gl_.glDisable(GL_CULL_FACE);
        } else {
            gl_.glEnable(GL_CULL_FACE);
            // Culls back, front, or both faces for any other value; which face counts as front
            // follows the glFrontFace setting made at init.
            gl_.glCullFace(culling_ == display3D::TriangleFace::Back ? GL_BACK
                           : culling_ == display3D::TriangleFace::Front ? GL_FRONT
                                                              : GL_FRONT_AND_BACK);
        }
        cullDirty_ = false;
    }
    if (scissorDirty_) {
        if (scissorEnabled_) {
            gl_.glEnable(GL_SCISSOR_TEST);
            gl_.glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
        } else {
            gl_.glDisable(GL_SCISSOR_TEST);
        }
        scissorDirty_ = false;
    }
    const Buffer& ib = buffers_[indexBuffer - 1];
    if (glElementBuffer_ != ib.id) {
        gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib.id);
        glElementBuffer_ = ib.id;
    }
    // numTriangles * 3 indices are drawn starting at firstIndex, whose byte offset is firstIndex *
    // 2, so firstIndex 6 starts at byte 12.
    gl_.glDrawElements(GL_TRIANGLES, numTriangles * 3, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * 2));
    check("drawTriangles");
}

}  // namespace host::gl
