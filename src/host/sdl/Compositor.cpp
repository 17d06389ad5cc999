/*
 * Composes the window's frame in OpenGL. capture copies an owner's framebuffer into a private
 * renderbuffer-backed layer. compose clears the default framebuffer to a colour, blits every layer
 * at its position, then draws the overlay texture on top with premultiplied blending. Each method
 * saves the GL state it changes and restores it before returning, so the device sharing the
 * context finds its bindings as it left them. Layers are keyed by owner pointer, made on first
 * capture and kept until removeLayer. readPixels returns the window top row first, fully opaque.
 */
#include "host/sdl/Compositor.h"

#include <algorithm>
#include <string>

#include "host/gl/GlFunctions.h"
#include "host/overlay/OverlayLayer.h"
#include "lang/Error.h"

namespace host::sdl {

namespace {

// Above the device's eight samplers and its upload unit.
constexpr GLenum kOverlayUnit = 15;

// Draws a quad without vertex buffers. Vertex IDs 0 to 3 give the corners (0,0), (1,0), (0,1) and
// (1,1), which as a triangle strip cover the rectangle; uRect and uTex map them to screen and
// texture space.
const char* const kVertexShader = R"(#version 330 core
uniform vec4 uRect;  // left, top, right, bottom in clip space
uniform vec4 uTex;   // the same corners in texture coordinates
out vec2 vUv;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 1.0 : 0.0, (gl_VertexID & 2) != 0 ? 1.0 : 0.0);
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
    vUv = mix(uTex.xy, uTex.zw, corner);
}
)";

const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D uImage;
in vec2 vUv;
out vec4 color;
void main() {
    color = texture(uImage, vUv);
}
)";

}  // namespace

// Throws if any GL function is missing or a shader fails to build. The empty vertex array is
// needed because the core profile does not allow glDrawArrays without one bound, even with no
// attributes.
Compositor::Compositor(ProcLoader loader) : gl_(std::make_unique<gl::GlFunctions>()) {
    // The window's loader takes only the name; GlFunctions hands it through as the user pointer.
    auto byName = [](const char* name, void* user) { return (*static_cast<ProcLoader*>(user))(name); };
    std::string missing;
    if (!gl_->load(byName, &loader, &missing)) {
        throw lang::Error("OpenGL function missing for the window: " + missing);
    }
    const gl::GlFunctions& gl = *gl_;
    auto compile = [&](GLenum type, const char* source) {
        const GLuint shader = gl.glCreateShader(type);
        gl.glShaderSource(shader, 1, &source, nullptr);
        gl.glCompileShader(shader);
        GLint ok = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            // The log is read into a fixed 1024-byte buffer, so a longer message is cut short.
            gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            gl.glDeleteShader(shader);
            throw lang::Error(std::string("overlay shader does not compile: ") + log);
        }
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = gl.glCreateProgram();
    gl.glAttachShader(program_, vs);
    gl.glAttachShader(program_, fs);
    gl.glLinkProgram(program_);
    // Attached shaders can be deleted at once; GL keeps them until the program goes.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint linked = 0;
    gl.glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        gl.glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        gl.glDeleteProgram(program_);
        throw lang::Error(std::string("overlay shader does not link: ") + log);
    }
    rectLocation_ = gl.glGetUniformLocation(program_, "uRect");
    texLocation_ = gl.glGetUniformLocation(program_, "uTex");
    // glUniform1i acts on the current program, so this program is made current just for the call
    // and the previous one is put back.
    GLint previousProgram = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    gl.glUseProgram(program_);
    gl.glUniform1i(gl.glGetUniformLocation(program_, "uImage"), static_cast<GLint>(kOverlayUnit));
    gl.glUseProgram(static_cast<GLuint>(previousProgram));
    gl.glGenVertexArrays(1, &vao_);
}

Compositor::~Compositor() {
    const gl::GlFunctions& gl = *gl_;
    for (const Layer& l : layers_) {
        gl.glDeleteFramebuffers(1, &l.framebuffer);
        gl.glDeleteRenderbuffers(1, &l.renderbuffer);
    }
    if (texture_) gl.glDeleteTextures(1, &texture_);
    if (vao_) gl.glDeleteVertexArrays(1, &vao_);
    if (program_) gl.glDeleteProgram(program_);
}

void Compositor::capture(const void* owner, std::uint32_t framebuffer, int width, int height, double x, double y) {
    // Empty sizes are ignored, and no layer is created for them.
    if (width <= 0 || height <= 0) return;
    const gl::GlFunctions& gl = *gl_;
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.owner == owner; });
    if (it == layers_.end()) {
        // A new layer starts at 0×0, so the size check below allocates its storage on its first
        // capture.
        Layer l{owner, 0, 0, 0, 0, 0.0, 0.0};
        gl.glGenFramebuffers(1, &l.framebuffer);
        gl.glGenRenderbuffers(1, &l.renderbuffer);
        layers_.push_back(l);
        it = layers_.end() - 1;
    }
    GLint drawFbo = 0, readFbo = 0, renderbuffer = 0;
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
    // Storage is reallocated only when the size changes. The attachment made then stays on the
    // framebuffer, and the draw binding changed here is restored after the blit.
    if (it->width != width || it->height != height) {
        gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, it->renderbuffer);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, it->framebuffer);
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, it->renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
        it->width = width;
        it->height = height;
    }
    it->x = x;
    it->y = y;
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);  // blits are scissored
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, it->framebuffer);
    // Source and destination have the same size, so the blit copies pixels unchanged.
    gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
}

void Compositor::removeLayer(const void* owner) {
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.owner == owner; });
    // An unknown owner is ignored.
    if (it == layers_.end()) return;
    gl_->glDeleteFramebuffers(1, &it->framebuffer);
    gl_->glDeleteRenderbuffers(1, &it->renderbuffer);
    layers_.erase(it);
}

void Compositor::uploadOverlay(const overlay::OverlayLayer& overlay) {
    const gl::GlFunctions& gl = *gl_;
    const int w = overlay.width(), h = overlay.height();
    // Only the drawn part is ever sampled, so only that part needs to be current.
    const overlay::Canvas::Box box = overlay.content();
    // Nothing is uploaded for an empty overlay or an empty drawn box, and the texture keeps its
    // old content.
    if (w <= 0 || h <= 0 || box.empty()) return;
    // A new or resized texture is filled from all the pixels at once, so no partial update is
    // needed that time.
    if (!texture_ || textureWidth_ != w || textureHeight_ != h) {
        if (!texture_) gl.glGenTextures(1, &texture_);
        gl.glBindTexture(GL_TEXTURE_2D, texture_);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Only level 0 exists, so with nearest filters the texture is complete without mipmaps.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, overlay.pixels());
        textureWidth_ = w;
        textureHeight_ = h;
        return;
    }
    gl.glBindTexture(GL_TEXTURE_2D, texture_);
    // Unpack state is saved and restored around the upload, so other uploaders keep their own
    // settings.
    GLint rowLength = 0, alignment = 4;
    gl.glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // A row length of w makes GL skip a full overlay row between the box's rows; alignment 4
    // matches 4-byte pixels.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Example: with w = 100 and box (10,20)-(30,25), a 20×5 region is uploaded starting at pixel
    // 20·100 + 10 = 2010.
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, GL_BGRA, GL_UNSIGNED_BYTE,
                       overlay.pixels() + static_cast<std::ptrdiff_t>(box.y0) * w + box.x0);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void Compositor::compose(int width, int height, std::uint32_t rgb, const overlay::OverlayLayer& overlay) {
    const gl::GlFunctions& gl = *gl_;
    // What the device (or anyone else) has set and will expect to find again.
    GLint drawFbo = 0, readFbo = 0, viewport[4] = {0, 0, 0, 0};
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);

    // Drawing goes to the default framebuffer, which is the window.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.glViewport(0, 0, width, height);
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    // rgb is 0xRRGGBB: 0x336699 clears to 0x33/255, 0x66/255 and 0x99/255, which is 0.2, 0.4 and
    // 0.6, opaque.
    gl.glClearColor(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    for (const Layer& l : layers_) {
        // Layers are stored top row first; the window's rows count from the bottom.
        const int x0 = static_cast<int>(l.x), top = height - static_cast<int>(l.y);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, l.framebuffer);
        // The destination runs from top down to top − height, so the blit flips the layer
        // vertically. Example: in a window 600 rows high, a layer at y 100 with 200 rows spans
        // window rows 500 down to 300.
        gl.glBlitFramebuffer(0, 0, l.width, l.height, x0, top, x0 + l.width, top - l.height, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
    }

    const overlay::Canvas::Box& box = overlay.content();
    // Uploads only when the overlay matches the window size. The upload binds on the overlay unit,
    // whose earlier binding and the active unit are then restored.
    if (!box.empty() && overlay.width() == width && overlay.height() == height) {
        GLint unit = 0, bound = 0;
        gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        gl.glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        uploadOverlay(overlay);
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        gl.glActiveTexture(static_cast<GLenum>(unit));
    }
    // The texture must have the window's size, because the box is turned into both screen and
    // texture coordinates with the same width and height.
    if (!box.empty() && texture_ && textureWidth_ == width && textureHeight_ == height) {
        GLint program = 0, vao = 0, activeUnit = 0, unitTexture = 0, srcRgb = 0, dstRgb = 0, srcAlpha = 0,
              dstAlpha = 0;
        gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        gl.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        gl.glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
        gl.glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
        gl.glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
        gl.glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
        const GLboolean blend = gl.glIsEnabled(GL_BLEND);
        const GLboolean depth = gl.glIsEnabled(GL_DEPTH_TEST);
        const GLboolean cull = gl.glIsEnabled(GL_CULL_FACE);

        gl.glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitTexture);
        gl.glBindTexture(GL_TEXTURE_2D, texture_);
        // With no sampler on the unit, the texture's own nearest and clamp parameters apply.
        gl.glBindSampler(kOverlayUnit, 0);
        gl.glUseProgram(program_);
        gl.glBindVertexArray(vao_);
        if (!blend) gl.glEnable(GL_BLEND);
        if (depth) gl.glDisable(GL_DEPTH_TEST);
        if (cull) gl.glDisable(GL_CULL_FACE);
        // Premultiplied-alpha compositing: each result is the source plus the destination times
        // one minus the source alpha.
        gl.glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        // The box goes from pixels to clip space with y flipped. With width 800, x0 = 200 gives
        // 2·200/800 − 1 = −0.5, and y0 = 0 gives a top of 1.0.
        gl.glUniform4f(rectLocation_, 2.0f * static_cast<float>(box.x0) / w - 1.0f,
                       1.0f - 2.0f * static_cast<float>(box.y0) / h, 2.0f * static_cast<float>(box.x1) / w - 1.0f,
                       1.0f - 2.0f * static_cast<float>(box.y1) / h);
        // Texture coordinates take the box unflipped: the overlay's first row was uploaded as
        // texture row 0, and the quad's top corner samples it.
        gl.glUniform4f(texLocation_, static_cast<float>(box.x0) / w, static_cast<float>(box.y0) / h,
                       static_cast<float>(box.x1) / w, static_cast<float>(box.y1) / h);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        gl.glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb), static_cast<GLenum>(srcAlpha),
                               static_cast<GLenum>(dstAlpha));
        if (!blend) gl.glDisable(GL_BLEND);
        if (depth) gl.glEnable(GL_DEPTH_TEST);
        if (cull) gl.glEnable(GL_CULL_FACE);
        gl.glBindVertexArray(static_cast<GLuint>(vao));
        gl.glUseProgram(static_cast<GLuint>(program));
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(unitTexture));
        gl.glActiveTexture(static_cast<GLenum>(activeUnit));
    }

    // The state saved on entry is restored last, after any overlay drawing has put its own changes
    // back.
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
}

// pixels must hold width·height values. It receives the window's back buffer as BGRA, then the
// rows are flipped and alpha is forced to opaque.
void Compositor::readPixels(std::uint32_t* pixels, int width, int height) {
    const gl::GlFunctions& gl = *gl_;
    GLint readFbo = 0, alignment = 4, readBuffer = GL_BACK;
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    // Drawing to the default framebuffer goes to its back buffer, so reading that buffer returns
    // the frame just composed.
    gl.glReadBuffer(GL_BACK);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl.glReadBuffer(static_cast<GLenum>(readBuffer));
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    // GL's rows count from the bottom.
    for (int y = 0; y < height / 2; ++y) {
        // Row y is swapped with row height − 1 − y. With height 5, rows 0 and 4 swap, rows 1 and 3
        // swap, and the middle row 2 stays.
        std::swap_ranges(pixels + static_cast<std::ptrdiff_t>(y) * width,
                         pixels + static_cast<std::ptrdiff_t>(y + 1) * width,
                         pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
    }
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Every pixel's alpha is set to 0xFF, so the window's alpha channel never shows in the result.
    for (std::size_t i = 0; i < n; ++i) pixels[i] |= 0xFF000000u;
}

}  // namespace host::sdl
