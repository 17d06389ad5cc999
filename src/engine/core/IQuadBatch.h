#pragma once
// What the render state needs of a quad batch: the batches of its pool collect the quads of a
// frame and draw each run of quads with the same state in one call.
//
// The engine's QuadBatch (a display object) implements this interface and installs a factory
// with RenderSupport::setQuadBatchFactory; the render state only ever talks to its batches
// through these members.

#include <cstdint>
#include <string>

#include "host/geom/Matrix.h"
#include "lang/String.h"

namespace engine::display {
class Quad;
}
namespace engine::textures {
class Texture;
}

namespace engine::core {

class IQuadBatch {
public:
    virtual ~IQuadBatch() = default;

    virtual std::int32_t numQuads() const = 0;
    // The texture of all quads, or null.
    virtual textures::Texture* texture() const = 0;
    // The smoothing name of all quads, or null.
    virtual const lang::String& smoothing() const = 0;

    // Whether `numQuads` quads with this state cannot join the batch (an empty batch takes
    // anything).
    virtual bool isStateChange(double parentAlpha, textures::Texture* texture, const lang::String& smoothing,
                               const std::string& blendMode, std::int32_t numQuads = 1) = 0;
    // Adds the quad's vertices transformed by `modelViewMatrix` (the quad's own matrix when
    // null), its alpha scaled by parentAlpha; the first quad fixes the batch's state (the
    // quad's blend mode when blendMode is null).
    virtual void addQuad(display::Quad& quad, double parentAlpha, textures::Texture* texture,
                         const lang::String& smoothing, const host::geom::Matrix* modelViewMatrix,
                         const std::string* blendMode) = 0;
    // The same for all quads of another batch.
    virtual void addQuadBatch(IQuadBatch& quadBatch, double parentAlpha, const host::geom::Matrix* modelViewMatrix,
                              const std::string* blendMode) = 0;
    // Draws the quads with one call (its own blend mode when blendMode is null).
    virtual void renderCustom(const host::geom::Matrix& mvpMatrix, double parentAlpha,
                              const std::string* blendMode) = 0;
    // Empties the batch for reuse (buffers and capacity stay).
    virtual void reset() = 0;
    virtual void dispose() = 0;
};

}  // namespace engine::core
