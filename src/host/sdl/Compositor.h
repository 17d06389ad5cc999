#pragma once
// Puts the window's picture together in its OpenGL context: the stage colour, the back buffer
// each GPU device presented last (at its Stage3D position), and the native overlay on top.
//
// A device's present() copies its back buffer into a layer of its own here (capture), because
// the engine clears the back buffer right after presenting; compose() then draws the layers
// and the overlay into the window's back buffer, ready to be swapped. A frame without a present
// therefore still shows the last presented picture.
//
// The context is shared with the GPU device (GlDevice), which caches its GL state: every GL
// state this class changes is read first and put back afterwards, and it samples the overlay
// from a texture unit the device never uses.

#include <cstdint>
#include <memory>
#include <vector>


namespace host::gl {
struct GlFunctions;
}
namespace host::overlay {
class OverlayLayer;
}

namespace host::sdl {

class Compositor {
public:
    using ProcLoader = void* (*)(const char* name);

    // Needs the window's context current. Throws lang::Error when a GL function is missing or
    // the overlay shader does not build.
    explicit Compositor(ProcLoader loader);
    // Needs the window's context current.
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Copies `width` x `height` pixels of `framebuffer` (stored top row first) into the layer of
    // `owner`, to be shown with its top-left corner at (x, y) of the window.
    void capture(const void* owner, std::uint32_t framebuffer, int width, int height, double x, double y);
    // Forgets the layer of `owner` (its device is gone).
    void removeLayer(const void* owner);
    std::size_t layerCount() const noexcept { return layers_.size(); }

    // Draws the window picture into the default framebuffer of `width` x `height` pixels:
    // `rgb` everywhere, the layers in the order they were first captured, then the overlay's
    // drawn part (uploaded first) when the overlay has the window's size.
    void compose(int width, int height, std::uint32_t rgb, const overlay::OverlayLayer& overlay);
    // Reads the default framebuffer's back buffer into `pixels` (width x height, top row first,
    // 0xAARRGGBB with alpha 0xFF).
    void readPixels(std::uint32_t* pixels, int width, int height);

private:
    struct Layer {
        const void* owner;
        std::uint32_t framebuffer;
        std::uint32_t renderbuffer;
        int width;
        int height;
        double x;
        double y;
    };
    void uploadOverlay(const overlay::OverlayLayer& overlay);

    std::unique_ptr<gl::GlFunctions> gl_;
    std::vector<Layer> layers_;
    std::uint32_t program_ = 0;
    std::uint32_t vao_ = 0;
    std::uint32_t texture_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int rectLocation_ = -1;
    int texLocation_ = -1;
};

}  // namespace host::sdl
