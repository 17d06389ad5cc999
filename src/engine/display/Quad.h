#pragma once
// A rectangle of four vertices with a colour and an alpha per vertex: the simplest leaf of the
// display tree. It draws by handing itself to the render state's batching.
//
// - Vertices: 0 top left (0, 0), 1 top right (width, 0), 2 bottom left (0, height), 3 bottom
//   right (width, height), in the quad's local space. Any size is accepted, 0 and negative
//   included.
// - The object's alpha is not stored in the vertices: it is applied when the quad is batched.
// - Every quad counts as tinted: batches always draw with the colour-applying programs.
// - onVertexDataChanged is the hook subclasses (Image) use to invalidate what they derive from
//   the vertex data; every change of the vertex data calls it.

#include <cstdint>

#include "engine/display/DisplayObject.h"
#include "engine/utils/VertexData.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"

namespace engine::display {

class Quad : public DisplayObject {
public:
    Quad(double width, double height, std::uint32_t color = 0xFFFFFF, bool premultipliedAlpha = true);
    ~Quad() override;

    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect) override;
    void render(core::RenderSupport& support, double parentAlpha) override;
    // Only the display object's alpha; the vertices keep theirs.
    void setAlpha(double value) override;

    virtual void onVertexDataChanged() {}

    std::uint32_t getVertexColor(std::int32_t vertexID) const { return mVertexData.getColor(vertexID); }
    void setVertexColor(std::int32_t vertexID, std::uint32_t color);
    double getVertexAlpha(std::int32_t vertexID) const { return mVertexData.getAlpha(vertexID); }
    void setVertexAlpha(std::int32_t vertexID, double alpha);

    // The colour of vertex 0; setting gives all four vertices the colour (alphas kept).
    std::uint32_t color() const { return mVertexData.getColor(0); }
    void setColor(std::uint32_t value);

    // The four vertices, untransformed, into the target from targetVertexID on.
    virtual void copyVertexDataTo(utils::VertexData& targetData, std::int32_t targetVertexID = 0);
    // The same, positions transformed by the matrix when one is given (how batches take quads).
    virtual void copyVertexDataTransformedTo(utils::VertexData& targetData, std::int32_t targetVertexID = 0,
                                             const host::geom::Matrix* matrix = nullptr);

    bool tinted() const noexcept { return mTinted; }
    bool premultipliedAlpha() const noexcept { return mVertexData.premultipliedAlpha(); }

protected:
    bool mTinted = true;
    utils::VertexData mVertexData;

    static host::geom::Point sHelperPoint;
    static host::geom::Matrix sHelperMatrix;
};

}  // namespace engine::display
