#pragma once
// The flat vertex array behind every drawable quad: 8 doubles a vertex in the order x, y, r, g,
// b, a, u, v. The storage is uploaded to the GPU unchanged, so this is also the vertex-buffer
// layout of the quad shaders.
//
// Colours and alpha are fractions 0..1; with premultiplied alpha the stored r, g, b are already
// multiplied by the vertex's alpha. A premultiplied alpha is never stored below 0.001, so the
// colour can always be divided back out.
//
// The storage has a fixed length between operations: it grows only through setNumVertices and
// append. Vertex indices are not checked one by one; an operation whose range reaches outside
// the storage throws lang::RangeError before it changes anything.

#include <cstdint>
#include <string>
#include <vector>

#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace engine::utils {

class VertexData : public lang::Object {
public:
    static constexpr std::int32_t ELEMENTS_PER_VERTEX = 8;
    static constexpr std::int32_t POSITION_OFFSET = 0;
    static constexpr std::int32_t COLOR_OFFSET = 2;
    static constexpr std::int32_t TEXCOORD_OFFSET = 6;

    // Every vertex starts at (0, 0) with colour 0, alpha 1.0 and texture coordinates (0, 0).
    explicit VertexData(std::int32_t numVertices, bool premultipliedAlpha = false);

    // A new array with the same colour form holding a copy of the range (range rule: a negative
    // count, or one reaching past the end, means "to the end").
    lang::Ref<VertexData> clone(std::int32_t vertexID = 0, std::int32_t numVertices = -1) const;
    void copyTo(VertexData& targetData, std::int32_t targetVertexID = 0, std::int32_t vertexID = 0,
                std::int32_t numVertices = -1) const;
    // Copies the range into the target at targetVertexID, transforming x and y by the matrix
    // when one is given. The target's colour form is neither consulted nor changed; it must
    // already hold the vertices written.
    void copyTransformedTo(VertexData& targetData, std::int32_t targetVertexID = 0,
                           const host::geom::Matrix* matrix = nullptr, std::int32_t vertexID = 0,
                           std::int32_t numVertices = -1) const;
    // Appends all of data's vertices as they are stored (no colour conversion).
    void append(const VertexData& data);

    void setPosition(std::int32_t vertexID, double x, double y);
    void getPosition(std::int32_t vertexID, host::geom::Point& position) const;
    // Alpha clamped to 0.001..1.0; the colour premultiplied when the array is.
    void setColorAndAlpha(std::int32_t vertexID, std::uint32_t color, double alpha);
    void setColor(std::int32_t vertexID, std::uint32_t color);
    // Channels divided back (premultiplied) and truncated to whole bytes.
    std::uint32_t getColor(std::int32_t vertexID) const;
    // Premultiplied: the colour is re-multiplied and the alpha clamped; straight: stored as is.
    void setAlpha(std::int32_t vertexID, double alpha);
    double getAlpha(std::int32_t vertexID) const;
    void setTexCoords(std::int32_t vertexID, double u, double v);
    void getTexCoords(std::int32_t vertexID, host::geom::Point& texCoords) const;

    void translateVertex(std::int32_t vertexID, double deltaX, double deltaY);
    // Replaces the positions of numVertices vertices from vertexID by their transforms.
    void transformVertex(std::int32_t vertexID, const host::geom::Matrix& matrix, std::int32_t numVertices = 1);
    void setUniformColor(std::uint32_t color);
    void setUniformAlpha(double alpha);
    // Nothing for a factor of exactly 1.0; the range rule applies.
    void scaleAlpha(std::int32_t vertexID, double factor, std::int32_t numVertices = 1);

    // The bounds of the range, transformed by the matrix when one is given; written into
    // resultRect and returned.
    host::geom::Rectangle& getBounds(const host::geom::Matrix* transformationMatrix, std::int32_t vertexID,
                                     std::int32_t numVertices, host::geom::Rectangle& resultRect) const;
    host::geom::Rectangle getBounds(const host::geom::Matrix* transformationMatrix = nullptr,
                                    std::int32_t vertexID = 0, std::int32_t numVertices = -1) const;

    std::string toString() const;

    // True as soon as any vertex has r, g, b or a different from 1.0.
    bool tinted() const;

    // With updateData every vertex's colour is converted to the new form (vertices of alpha 0
    // are skipped); without it only the flag changes.
    void setPremultipliedAlpha(bool value, bool updateData = true);
    bool premultipliedAlpha() const noexcept { return mPremultipliedAlpha; }

    std::int32_t numVertices() const noexcept { return mNumVertices; }
    // Resizes the storage keeping the values; new vertices get alpha 1.0 and zeros elsewhere.
    void setNumVertices(std::int32_t value);

    // The storage itself (uploaded by quad batches; textures rewrite texture coordinates in it).
    std::vector<double>& rawData() noexcept { return mRawData; }
    const std::vector<double>& rawData() const noexcept { return mRawData; }

private:
    // The vertex count of the range rule.
    std::int32_t rangeCount(std::int32_t vertexID, std::int32_t numVertices) const noexcept;
    // Throws the storage's range error unless vertices [vertexID, vertexID + count) exist.
    void checkRange(std::int32_t vertexID, std::int32_t count) const;
    void checkVertex(std::int32_t vertexID) const { checkRange(vertexID, 1); }

    bool mPremultipliedAlpha;
    std::int32_t mNumVertices = 0;
    std::vector<double> mRawData;
};

}  // namespace engine::utils
