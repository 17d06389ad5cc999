#pragma once
// Up to 16383 quads that share one texture (or none), one smoothing, one blend mode and one
// colour form, in one GPU vertex buffer and one index buffer, drawn with a single draw call.
//
// Uses: the render state's pool of batches that collect the quads of a frame; the flattened
// contents of a sprite (compile, optimize); the glyph quads of a text field; the cached output
// of a fragment filter. It owns the engine's two families of quad programs, registered with
// the engine instance: the untextured "QB_q" and the textured "QB_i.<bits>" named by the
// texture's sampling state.
//
// - The first quad added to an empty batch fixes its state; isStateChange tells whether more
//   quads with some state may join (parentAlpha plays no part: alpha lives in the vertex
//   colours, and every batch draws with colours applied).
// - Capacity grows geometrically (16, then doubling, up to 16383); the index data is written
//   once per capacity step; GPU buffers are made on the first draw and the vertex data is
//   uploaded again only after it changed.
// - After a lost GPU context every batch that is alive rebuilds its buffers when the engine's
//   Stage3D announces the new context (after the engine itself took it up).
// - Lifetime: owned by Refs; a batch dropped without dispose stops listening when it goes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "host/display/Stage3D.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/Program3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/geom/Matrix.h"
#include "host/geom/Matrix3D.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace host::events {
class Event;
}

namespace engine::display {

class Image;
class Quad;

class QuadBatch : public DisplayObject {
public:
    static constexpr std::int32_t MAX_NUM_QUADS = 16383;
    static constexpr const char* QUAD_PROGRAM_NAME = "QB_q";

    // Listens for new contexts on the current engine's Stage3D (when there is one).
    QuadBatch();
    ~QuadBatch() override;

    // Stops listening, drops the GPU buffers and all quads.
    void dispose() override;
    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect) override;
    // Nothing when empty; batchable batches join the render state's current batch, the others
    // draw at once.
    void render(core::RenderSupport& support, double parentAlpha) override;

    void onContextCreated(host::events::Event* event);
    void onVertexDataChanged() { mSyncRequired = true; }

    // A new batch with a copy of the quads in use and the same state, blend mode and alpha.
    lang::Ref<QuadBatch> clone() const;
    // Capacity 16 when below 8, else doubled; at 16383 an Error "Exceeded maximum number of
    // quads!".
    void expand();
    void createBuffers();
    void destroyBuffers();
    void syncBuffers();

    // Draws the quads with one call (the batch's own blend mode when blendMode is null).
    void renderCustom(const host::geom::Matrix& mvpMatrix, double parentAlpha = 1.0,
                      const std::string* blendMode = nullptr);
    void reset();

    void addImage(Image& image, double parentAlpha = 1.0, const host::geom::Matrix* modelViewMatrix = nullptr,
                  const std::string* blendMode = nullptr);
    void addQuad(Quad& quad, double parentAlpha = 1.0, textures::Texture* texture = nullptr,
                 const lang::String& smoothing = lang::String(), const host::geom::Matrix* modelViewMatrix = nullptr,
                 const std::string* blendMode = nullptr);
    void addQuadBatch(QuadBatch& quadBatch, double parentAlpha = 1.0,
                      const host::geom::Matrix* modelViewMatrix = nullptr, const std::string* blendMode = nullptr);
    bool isStateChange(double parentAlpha, textures::Texture* texture, const lang::String& smoothing,
                       const std::string& blendMode, std::int32_t numQuads = 1);

    // --- per quad (ids are not checked against numQuads) ---
    void transformQuad(std::int32_t quadID, const host::geom::Matrix& matrix);
    std::uint32_t getVertexColor(std::int32_t quadID, std::int32_t vertexID) const;
    void setVertexColor(std::int32_t quadID, std::int32_t vertexID, std::uint32_t color);
    double getVertexAlpha(std::int32_t quadID, std::int32_t vertexID) const;
    void setVertexAlpha(std::int32_t quadID, std::int32_t vertexID, double alpha);
    std::uint32_t getQuadColor(std::int32_t quadID) const;
    void setQuadColor(std::int32_t quadID, std::uint32_t color);
    double getQuadAlpha(std::int32_t quadID) const;
    void setQuadAlpha(std::int32_t quadID, double alpha);
    // Overwrites quad quadID with the quad's vertices transformed by its own matrix.
    void setQuad(double quadID, Quad& quad);
    host::geom::Rectangle& getQuadBounds(std::int32_t quadID, const host::geom::Matrix* transformationMatrix,
                                         host::geom::Rectangle& resultRect) const;

    std::int32_t numQuads() const noexcept { return mNumQuads; }
    bool tinted() const noexcept { return mTinted; }
    textures::Texture* texture() const noexcept { return mTexture.get(); }
    const lang::String& smoothing() const noexcept { return mSmoothing; }
    bool premultipliedAlpha() const noexcept { return mVertexData.premultipliedAlpha(); }
    bool batchable() const noexcept { return mBatchable; }
    void setBatchable(bool value) noexcept { mBatchable = value; }
    std::int32_t capacity() const noexcept { return mVertexData.numVertices() / 4; }
    // Error "Capacity must be > 0" for 0 (and below); above 16383 gives 16383. Cuts numQuads,
    // writes the indices of the new quads and drops the GPU buffers.
    void setCapacity(std::int32_t value);

    // The program for the batch's state, registered with the engine when missing.
    host::display3D::Program3D* getProgram(bool tinted);

    // For tests and the renderer.
    const utils::VertexData& vertexData() const noexcept { return mVertexData; }
    const std::vector<std::uint32_t>& indexData() const noexcept { return mIndexData; }
    bool syncRequired() const noexcept { return mSyncRequired; }
    host::display3D::VertexBuffer3D* vertexBuffer() const noexcept { return mVertexBuffer.get(); }

    // Compiles the object's subtree into batches in the object's own space (the first batch is
    // reused, unused ones at the end are disposed).
    static void compile(DisplayObject* object, std::vector<lang::Ref<QuadBatch>>& quadBatches);
    // Returns the index of the last batch written.
    static std::int32_t compileObject(DisplayObject* object, std::vector<lang::Ref<QuadBatch>>& quadBatches,
                                      std::int32_t quadBatchID, const host::geom::Matrix& transformationMatrix,
                                      double alpha = 1.0, const std::string* blendMode = nullptr,
                                      bool ignoreCurrentFilter = false);
    // Merges every later batch that has the same state into an earlier one.
    static void optimize(std::vector<lang::Ref<QuadBatch>>& quadBatches);
    // "QB_i." + the state's bit field in hexadecimal (cached: the same string each time).
    static const std::string& getImageProgramName(bool tinted, bool mipMap = true, bool repeat = false,
                                                  std::string_view format = "bgra",
                                                  std::string_view smoothing = "bilinear");

private:
    void stopListening();

    std::int32_t mNumQuads = 0;
    bool mSyncRequired = false;
    bool mBatchable = false;
    bool mTinted = true;
    lang::Ref<textures::Texture> mTexture;
    lang::String mSmoothing;
    lang::Ref<host::display3D::VertexBuffer3D> mVertexBuffer;
    std::vector<std::uint32_t> mIndexData;
    lang::Ref<host::display3D::IndexBuffer3D> mIndexBuffer;
    utils::VertexData mVertexData;
    // The surface whose new contexts this batch follows.
    lang::Ref<host::display::Stage3D> mStage3D;

    static host::geom::Matrix sHelperMatrix;
    static std::array<double, 4> sRenderAlpha;
    static host::geom::Matrix3D sRenderMatrix;
};

}  // namespace engine::display
