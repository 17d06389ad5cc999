#pragma once
// The hand-written OpenGL baseline the GPU benchmarks measure against: the engine's quad shader
// written directly in GLSL, one vertex buffer in the engine's layout (x, y, r, g, b, a, u, v),
// one index buffer, premultiplied-alpha blending into an RGBA8 framebuffer, all on a headless
// context of its own. A frame is the minimum a hand-written renderer needs: clear, convert the
// doubles to floats, upload, constants once, attributes once, then one texture bind and one draw
// per batch, and wait for the GPU.

#include <cstdint>
#include <memory>
#include <vector>

namespace host::gl {
class GlDevice;
}

namespace bench::support {

class RawGlQuads {
public:
    RawGlQuads();
    ~RawGlQuads();
    RawGlQuads(const RawGlQuads&) = delete;
    RawGlQuads& operator=(const RawGlQuads&) = delete;

    // Builds everything for up to `maxQuads` quads drawn into `width` x `height` pixels (top-left
    // origin), with one 64 x 64 texture of each colour (0xAARRGGBB, premultiplied). Leaves the
    // context current. False when no headless OpenGL 3.3 context is available.
    bool init(int width, int height, int maxQuads, const std::vector<std::uint32_t>& textureColours);
    void makeCurrent();
    // Draws the first `quads` quads of `vertices` (32 doubles a quad, corners top-left, top-right,
    // bottom-left, bottom-right) in `draws` equal batches; batch d samples texture d modulo the
    // number of textures.
    void frame(const double* vertices, int quads, int draws);

private:
    std::unique_ptr<host::gl::GlDevice> device_;  // only for its context and function table
    std::uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fbo_ = 0, rbo_ = 0, sampler_ = 0;
    std::vector<std::uint32_t> textures_;
    int vcLocation_ = -1;
    float vc_[20] = {};  // alpha, then the rows of the pixel-to-clip-space projection
    std::vector<float> floats_;
};

}  // namespace bench::support
