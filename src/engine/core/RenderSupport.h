#pragma once
// The per-frame render state as the display tree's traversal sees it: the model-view matrix with
// its stack, the current blend mode, the clip-rectangle stack, and the calls that close the
// quad batch being collected.
//
// For now this is the interface only: every member the containers and sprites call during
// `render` is declared here, and the full render state (projection, render target, quad-batch
// pool, scissor computation on the GPU context) implements it. The members stay virtual so
// that the traversal can be checked against a recording stand-in.

#include <cstdint>
#include <string>

#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"

namespace engine::core {

class RenderSupport {
public:
    RenderSupport() = default;
    RenderSupport(const RenderSupport&) = delete;
    RenderSupport& operator=(const RenderSupport&) = delete;
    virtual ~RenderSupport() = default;

    // Saves the model-view matrix on the stack; popMatrix restores the last saved one.
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    // The live model-view matrix (local coordinates of the object being drawn to stage
    // coordinates); callers may prepend to it in place.
    virtual host::geom::Matrix& modelViewMatrix() = 0;
    // The model-view matrix followed by the projection; the same object every call.
    virtual const host::geom::Matrix& mvpMatrix() = 0;

    // The current blend mode name. Setting "auto" keeps the current one.
    virtual const std::string& blendMode() const = 0;
    virtual void setBlendMode(const std::string& value) = 0;

    // Pushes a clip rectangle in stage coordinates, intersected with the enclosing one; returns
    // the effective rectangle (callers skip drawing when it is empty).
    virtual host::geom::Rectangle& pushClipRect(const host::geom::Rectangle& rectangle) = 0;
    // Drops the top clip rectangle (nothing when the stack is empty).
    virtual void popClipRect() = 0;
    // Brings the GPU scissor in line with the top clip rectangle.
    virtual void applyClipRect() = 0;

    // Draws the quads collected so far (anything that draws by itself calls this first).
    virtual void finishQuadBatch() = 0;
    virtual void raiseDrawCount(std::uint32_t value = 1) = 0;
};

}  // namespace engine::core
