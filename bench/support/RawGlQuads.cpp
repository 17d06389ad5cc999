/*
 * A hand-written OpenGL baseline that draws textured quads into an offscreen renderbuffer on its
 * own headless device. init builds the whole pipeline once and leaves it bound: program, vertex
 * array, vertex buffer, an index buffer for maxQuads quads, one flat-coloured texture per colour,
 * a sampler, a framebuffer and blending. frame then only clears, uploads the vertices and issues
 * the draw calls. Each vertex is 8 floats, or 32 bytes: position x and y, colour RGBA, and texture
 * u and v. frame may only be called after init has returned true, with this device current.
 */
#include "support/RawGlQuads.h"

#include <cstddef>
#include <string>

#include "host/gl/GlDevice.h"
#include "host/gl/GlFunctions.h"

namespace bench::support {

namespace {

// The position is dotted with the rows vc1 to vc4 and the colour is scaled by vc0. The shader then
// flips y and maps z from 0..w to -w..w.
const char* const kVertexShader =
    "#version 330 core\nlayout(location=0) in vec4 va0; layout(location=1) in vec4 va1;"
    "layout(location=2) in vec4 va2; uniform vec4 vc[5]; out vec4 v0; out vec4 v1;"
    "void main(){ vec4 op = vec4(dot(va0,vc[1]),dot(va0,vc[2]),dot(va0,vc[3]),dot(va0,vc[4]));"
    "v0 = va1 * vc[0]; v1 = va2; gl_Position = vec4(op.x,-op.y,op.z*2.0-op.w,op.w); }";
// The texel is multiplied by the interpolated vertex colour.
const char* const kFragmentShader =
    "#version 330 core\nin vec4 v0; in vec4 v1; uniform sampler2D fs0;"
    "layout(location=0) out vec4 oc0; void main(){ oc0 = texture(fs0, v1.xy) * v0; }";

// Each texture is 64 x 64 texels of one colour.
constexpr int kTextureSide = 64;

}  // namespace

RawGlQuads::RawGlQuads() = default;
RawGlQuads::~RawGlQuads() = default;

bool RawGlQuads::init(int width, int height, int maxQuads, const std::vector<std::uint32_t>& textureColours) {
    std::string why;
    device_ = host::gl::GlDevice::createHeadless(&why);
    // The reason in why is dropped; false means no headless device was available.
    if (!device_) return false;
    device_->makeCurrent();
    const auto& gl = device_->gl();
    auto compile = [&](GLenum type, const char* src) {
        GLuint s = gl.glCreateShader(type);
        gl.glShaderSource(s, 1, &src, nullptr);
        gl.glCompileShader(s);
        return s;
    };
    program_ = gl.glCreateProgram();
    gl.glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
    gl.glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    gl.glLinkProgram(program_);
    gl.glUseProgram(program_);
    vcLocation_ = gl.glGetUniformLocation(program_, "vc");
    // The sampler fs0 reads texture unit 0, which frame binds.
    gl.glUniform1i(gl.glGetUniformLocation(program_, "fs0"), 0);
    // The core profile needs a bound vertex array for the attribute pointers set in frame.
    gl.glGenVertexArrays(1, &vao_);
    gl.glBindVertexArray(vao_);
    gl.glGenBuffers(1, &vbo_);
    gl.glGenBuffers(1, &ibo_);
    std::vector<std::uint16_t> idx;
    idx.reserve(static_cast<std::size_t>(maxQuads) * 6);
    // Quad q uses vertices 4q to 4q+3 as triangles 0,1,2 and 1,3,2: q = 2 gives 8,9,10,9,11,10.
    // The 16-bit indices hold only while 4 * maxQuads is at most 65536.
    for (int q = 0; q < maxQuads; ++q) {
        for (int k : {0, 1, 2, 1, 3, 2}) idx.push_back(static_cast<std::uint16_t>(4 * q + k));
    }
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // Two bytes per 16-bit index.
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Room for maxQuads quads of 4 vertices of 32 bytes; frame replaces the contents each time.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(maxQuads) * 4 * 32, nullptr, GL_DYNAMIC_DRAW);
    textures_.assign(textureColours.size(), 0);
    gl.glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    for (std::size_t t = 0; t < textures_.size(); ++t) {
        // Each texel is the same 32-bit value, uploaded as BGRA bytes.
        std::vector<std::uint32_t> px(kTextureSide * kTextureSide, textureColours[t]);
        gl.glBindTexture(GL_TEXTURE_2D, textures_[t]);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                        px.data());
        // A maximum level of 0 makes the texture complete without mipmaps.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    gl.glGenSamplers(1, &sampler_);
    gl.glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The sampler on unit 0 overrides the filtering and wrapping of whichever texture is bound
    // there.
    gl.glBindSampler(0, sampler_);
    gl.glGenFramebuffers(1, &fbo_);
    gl.glGenRenderbuffers(1, &rbo_);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, rbo_);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // The framebuffer stays bound, so every frame draws into rbo_ and not into a default
    // framebuffer.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo_);
    gl.glViewport(0, 0, width, height);
    gl.glEnable(GL_BLEND);
    // The source colour is added in full over the destination scaled by one minus the source
    // alpha.
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // vc0 = alpha 1; vc1..vc4 = the rows of the orthographic projection of the pixel area.
    const float vc[20] = {1, 1, 1, 1, static_cast<float>(2.0 / width), 0, 0, -1,
                          0, static_cast<float>(-2.0 / height), 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 20; ++i) vc_[i] = vc[i];
    // Four vertices of 8 floats each per quad.
    floats_.resize(static_cast<std::size_t>(maxQuads) * 32);
    return true;
}

void RawGlQuads::makeCurrent() { device_->makeCurrent(); }

void RawGlQuads::frame(const double* vertices, int quads, int draws) {
    const auto& gl = device_->gl();
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    const std::size_t n = static_cast<std::size_t>(quads) * 32;
    // The caller's buffer must hold quads * 32 doubles; they are narrowed to floats for the
    // upload.
    for (std::size_t i = 0; i < n; ++i) floats_[i] = static_cast<float>(vertices[i]);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The buffer is specified again every frame with just the quads drawn.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 4), floats_.data(), GL_DYNAMIC_DRAW);
    gl.glUniform4fv(vcLocation_, 5, vc_);
    // Stride 32 bytes: the position at byte 0, the colour at byte 8 and the texture coordinates at
    // byte 24.
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    for (GLuint a = 0; a < 3; ++a) gl.glEnableVertexAttribArray(a);
    // Quads are split evenly: 100 quads in 3 draws gives 33 per draw.
    const int perDraw = quads / draws;
    for (int d = 0; d < draws; ++d) {
        // Textures cycle, so draw d uses texture d modulo their count.
        gl.glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(d) % textures_.size()]);
        gl.glDrawElements(GL_TRIANGLES, perDraw * 6, GL_UNSIGNED_SHORT,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(d * perDraw * 12)));
    }
    // Waits for the GPU so that the frame's time includes its drawing.
    gl.glFinish();
}

}  // namespace bench::support
