/*
 * Implements VertexData over one std::vector<double> with 8 slots per vertex, addressed through
 * at(). Range-taking methods first resolve the count with rangeCount, then validate it with
 * checkRange (checkVertex for a single vertex) before writing, so a failing call leaves the data
 * as it was. The colour methods convert between 0xRRGGBB integers and 0..1 fractions, multiplying
 * by or dividing out the stored alpha when the premultiplied flag is set. That is why setColor
 * depends on the alpha already stored. setNumVertices, clone and append update mNumVertices and
 * mRawData together.
 */
#include "engine/utils/VertexData.h"

#include <cstdio>
#include <limits>

#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::utils {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

namespace {

constexpr std::size_t kStride = VertexData::ELEMENTS_PER_VERTEX;

// Index of a vertex's first slot: vertex 3 starts at 24. Callers must pass a non-negative ID,
// because a negative one would wrap to a huge size_t.
inline std::size_t at(std::int32_t vertexID) { return static_cast<std::size_t>(vertexID) * kStride; }

}  // namespace

VertexData::VertexData(std::int32_t numVertices, bool premultipliedAlpha) : mPremultipliedAlpha(premultipliedAlpha) {
    setNumVertices(numVertices);
}

// The range rule: a negative count, or one running past the end, becomes "to the end". With 4
// vertices, (1, -1) and (1, 9) both give 3. A start past the end gives a negative count, which
// checkRange then rejects.
std::int32_t VertexData::rangeCount(std::int32_t vertexID, std::int32_t numVertices) const noexcept {
    if (numVertices < 0 || static_cast<std::int64_t>(vertexID) + numVertices > mNumVertices) {
        return mNumVertices - vertexID;
    }
    return numVertices;
}

// The 64-bit sum keeps vertexID + count from overflowing int32. The check covers every vertex in
// the range, so callers may write without further checks.
void VertexData::checkRange(std::int32_t vertexID, std::int32_t count) const {
    const std::int64_t end = static_cast<std::int64_t>(vertexID) + count;
    if (vertexID < 0 || count < 0 || end > mNumVertices) {
        // The index the storage would have been read or written at first outside its length.
        const std::int64_t index = (vertexID < 0 || vertexID > mNumVertices ? vertexID : mNumVertices) *
                                   static_cast<std::int64_t>(kStride);
        // With 4 vertices, vertexID 3 and count 2 produce "The index 32 is out of range 32.",
        // because the first slot outside the storage is 4 * 8.
        throw lang::RangeError("Error #1125: The index " + std::to_string(index) + " is out of range " +
                                   std::to_string(mRawData.size()) + ".",
                               1125);
    }
}

void VertexData::setNumVertices(std::int32_t value) {
    // Checked before resize so the storage is untouched on failure.
    if (value < 0) {
        throw lang::RangeError("Error #1125: The index " + std::to_string(value) + " is out of range " +
                                   std::to_string(mRawData.size()) + ".",
                               1125);
    }
    const std::int32_t old = mNumVertices;
    mRawData.resize(at(value), 0.0);
    // Only vertices beyond the old count get alpha 1.0; shrinking runs no iterations, and kept
    // vertices keep their values.
    for (std::int32_t i = old; i < value; ++i) mRawData[at(i) + COLOR_OFFSET + 3] = 1.0;
    mNumVertices = value;
}

lang::Ref<VertexData> VertexData::clone(std::int32_t vertexID, std::int32_t numVertices) const {
    const std::int32_t count = rangeCount(vertexID, numVertices);
    checkRange(vertexID, count);
    // Starts empty; the slice is then assigned directly, so setNumVertices does not reset alpha on
    // the copied vertices.
    lang::Ref<VertexData> copy = lang::make<VertexData>(0, mPremultipliedAlpha);
    copy->mRawData.assign(mRawData.begin() + static_cast<std::ptrdiff_t>(at(vertexID)),
                          mRawData.begin() + static_cast<std::ptrdiff_t>(at(vertexID + count)));
    // Set directly to match the copied slice, which holds count * 8 doubles.
    copy->mNumVertices = count;
    return copy;
}

void VertexData::copyTo(VertexData& targetData, std::int32_t targetVertexID, std::int32_t vertexID,
                        std::int32_t numVertices) const {
    copyTransformedTo(targetData, targetVertexID, nullptr, vertexID, numVertices);
}

void VertexData::copyTransformedTo(VertexData& targetData, std::int32_t targetVertexID, const Matrix* matrix,
                                   std::int32_t vertexID, std::int32_t numVertices) const {
    const std::int32_t count = rangeCount(vertexID, numVertices);
    checkRange(vertexID, count);
    // Both source and target are validated before the first write, so a target too short for count
    // throws without a partial copy.
    targetData.checkRange(targetVertexID, count);
    const double* source = mRawData.data() + at(vertexID);
    const double* end = mRawData.data() + at(vertexID + count);
    double* target = targetData.mRawData.data() + at(targetVertexID);
    if (matrix) {
        const Matrix& m = *matrix;
        for (; source < end; source += kStride, target += kStride) {
            const double x = source[0];
            const double y = source[1];
            // The source may be the target itself: both positions are read before writing.
            target[0] = m.a * x + m.c * y + m.tx;
            target[1] = m.d * y + m.b * x + m.ty;
            // Colour, alpha and texture coordinates are copied unchanged; only x and y are
            // transformed.
            for (std::size_t k = 2; k < kStride; ++k) target[k] = source[k];
        }
    } else {
        // Plain element-by-element copy of count * 8 doubles, with no colour conversion.
        for (; source < end; ++source, ++target) *target = *source;
    }
}

void VertexData::append(const VertexData& data) {
    const std::size_t n = data.mRawData.size();
    if (&data == this) {
        // Inserting a vector's own iterators into itself is not allowed, so self-append copies
        // element by element. Reserving first means push_back never reallocates while it reads
        // mRawData[i].
        mRawData.reserve(2 * n);
        for (std::size_t i = 0; i < n; ++i) mRawData.push_back(mRawData[i]);
    } else {
        mRawData.insert(mRawData.end(), data.mRawData.begin(), data.mRawData.end());
    }
    // When appending itself, this doubles the count, matching the doubled storage.
    mNumVertices += data.mNumVertices;
}

void VertexData::setPosition(std::int32_t vertexID, double x, double y) {
    checkVertex(vertexID);
    double* v = mRawData.data() + at(vertexID);
    v[0] = x;
    v[1] = y;
}

void VertexData::getPosition(std::int32_t vertexID, Point& position) const {
    checkVertex(vertexID);
    const double* v = mRawData.data() + at(vertexID);
    position.x = v[0];
    position.y = v[1];
}

void VertexData::setColorAndAlpha(std::int32_t vertexID, std::uint32_t color, double alpha) {
    checkVertex(vertexID);
    // The lower bound applies in both colour forms. It keeps a premultiplied colour divisible by
    // its alpha in getColor.
    if (alpha < 0.001) alpha = 0.001;
    else if (alpha > 1.0) alpha = 1.0;
    const double multiplier = mPremultipliedAlpha ? alpha : 1.0;
    double* v = mRawData.data() + at(vertexID) + COLOR_OFFSET;
    // For 0xFF8000 with alpha 0.5 in premultiplied form, this stores r = 0.5, g = 128 / 255 * 0.5
    // ≈ 0.251 and b = 0.
    v[0] = ((color >> 16) & 0xFF) / 255.0 * multiplier;
    v[1] = ((color >> 8) & 0xFF) / 255.0 * multiplier;
    v[2] = (color & 0xFF) / 255.0 * multiplier;
    v[3] = alpha;
}

void VertexData::setColor(std::int32_t vertexID, std::uint32_t color) {
    checkVertex(vertexID);
    double* v = mRawData.data() + at(vertexID) + COLOR_OFFSET;
    // The stored alpha is reused and left unchanged, so to set both, set alpha first or use
    // setColorAndAlpha.
    const double multiplier = mPremultipliedAlpha ? v[3] : 1.0;
    v[0] = ((color >> 16) & 0xFF) / 255.0 * multiplier;
    v[1] = ((color >> 8) & 0xFF) / 255.0 * multiplier;
    v[2] = (color & 0xFF) / 255.0 * multiplier;
}

std::uint32_t VertexData::getColor(std::int32_t vertexID) const {
    checkVertex(vertexID);
    const double* v = mRawData.data() + at(vertexID) + COLOR_OFFSET;
    const double divisor = mPremultipliedAlpha ? v[3] : 1.0;
    // A zero alpha in premultiplied form returns 0 instead of dividing by zero.
    if (divisor == 0) return 0;
    // toInt32 truncates. A stored r of 0.25 with alpha 0.5 gives 0.5 * 255 = 127.5, which becomes
    // 127.
    const auto red = static_cast<std::uint32_t>(lang::toInt32(v[0] / divisor * 255));
    const auto green = static_cast<std::uint32_t>(lang::toInt32(v[1] / divisor * 255));
    const auto blue = static_cast<std::uint32_t>(lang::toInt32(v[2] / divisor * 255));
    return (red << 16) | (green << 8) | blue;
}

void VertexData::setAlpha(std::int32_t vertexID, double alpha) {
    if (mPremultipliedAlpha) {
        // The colour is divided out with the old alpha and multiplied in again with the new,
        // clamped one.
        setColorAndAlpha(vertexID, getColor(vertexID), alpha);
    } else {
        checkVertex(vertexID);
        // The straight form stores the alpha unclamped, so values above 1 or below 0.001 are kept.
        mRawData[at(vertexID) + COLOR_OFFSET + 3] = alpha;
    }
}

double VertexData::getAlpha(std::int32_t vertexID) const {
    checkVertex(vertexID);
    return mRawData[at(vertexID) + COLOR_OFFSET + 3];
}

void VertexData::setTexCoords(std::int32_t vertexID, double u, double v) {
    checkVertex(vertexID);
    double* p = mRawData.data() + at(vertexID) + TEXCOORD_OFFSET;
    p[0] = u;
    p[1] = v;
}

void VertexData::getTexCoords(std::int32_t vertexID, Point& texCoords) const {
    checkVertex(vertexID);
    const double* p = mRawData.data() + at(vertexID) + TEXCOORD_OFFSET;
    texCoords.x = p[0];
    texCoords.y = p[1];
}

void VertexData::translateVertex(std::int32_t vertexID, double deltaX, double deltaY) {
    checkVertex(vertexID);
    double* v = mRawData.data() + at(vertexID);
    v[0] += deltaX;
    v[1] += deltaY;
}

void VertexData::transformVertex(std::int32_t vertexID, const Matrix& matrix, std::int32_t numVertices) {
    // The count is used exactly, without the range rule, so a negative or overlong count throws.
    checkRange(vertexID, numVertices);
    double* v = mRawData.data() + at(vertexID);
    for (std::int32_t i = 0; i < numVertices; ++i, v += kStride) {
        // Both coordinates are read before either is overwritten, because each new value depends
        // on both old ones.
        const double x = v[0];
        const double y = v[1];
        v[0] = matrix.a * x + matrix.c * y + matrix.tx;
        v[1] = matrix.d * y + matrix.b * x + matrix.ty;
    }
}

void VertexData::setUniformColor(std::uint32_t color) {
    for (std::int32_t i = 0; i < mNumVertices; ++i) setColor(i, color);
}

void VertexData::setUniformAlpha(double alpha) {
    for (std::int32_t i = 0; i < mNumVertices; ++i) setAlpha(i, alpha);
}

void VertexData::scaleAlpha(std::int32_t vertexID, double factor, std::int32_t numVertices) {
    // This return comes before the range check, so with a factor of 1.0 even an invalid range
    // returns without throwing.
    if (factor == 1.0) return;
    const std::int32_t count = rangeCount(vertexID, numVertices);
    checkRange(vertexID, count);
    if (mPremultipliedAlpha) {
        // Goes through setAlpha, so the result is clamped: alpha 0.5 scaled by 4 becomes 1.0 here
        // but 2.0 in the straight branch below.
        for (std::int32_t i = vertexID; i < vertexID + count; ++i) setAlpha(i, getAlpha(i) * factor);
    } else {
        for (std::int32_t i = vertexID; i < vertexID + count; ++i) mRawData[at(i) + COLOR_OFFSET + 3] *= factor;
    }
}

Rectangle& VertexData::getBounds(const Matrix* transformationMatrix, std::int32_t vertexID, std::int32_t numVertices,
                                 Rectangle& resultRect) const {
    const std::int32_t count = rangeCount(vertexID, numVertices);
    checkRange(vertexID, count);
    // An empty range has no vertices to bound. With a matrix, the result is a zero-size rectangle
    // at the transformed origin (tx, ty).
    if (count == 0) {
        if (transformationMatrix) {
            const Matrix& m = *transformationMatrix;
            resultRect.setTo(m.tx, m.ty, 0, 0);
        } else {
            resultRect.setEmpty();
        }
        return resultRect;
    }
    constexpr double kMax = std::numeric_limits<double>::max();
    // Starting from the extremes lets the first vertex set both minimum and maximum. Vertices (0,
    // 0) and (2, 3) under a scale of 2 give (0, 0, 4, 6).
    double minX = kMax, maxX = -kMax, minY = kMax, maxY = -kMax;
    const double* v = mRawData.data() + at(vertexID);
    for (std::int32_t i = 0; i < count; ++i, v += kStride) {
        double x = v[0];
        double y = v[1];
        if (transformationMatrix) {
            const Matrix& m = *transformationMatrix;
            const double tx = m.a * x + m.c * y + m.tx;
            y = m.b * x + m.d * y + m.ty;
            x = tx;
        }
        if (minX > x) minX = x;
        if (maxX < x) maxX = x;
        if (minY > y) minY = y;
        if (maxY < y) maxY = y;
    }
    resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
    return resultRect;
}

// Value-returning form; it fills a fresh rectangle through the overload above.
Rectangle VertexData::getBounds(const Matrix* transformationMatrix, std::int32_t vertexID,
                                std::int32_t numVertices) const {
    Rectangle result;
    getBounds(transformationMatrix, vertexID, numVertices, result);
    return result;
}

std::string VertexData::toString() const {
    std::string result = "[VertexData \n";
    Point position;
    Point texCoords;
    for (std::int32_t i = 0; i < mNumVertices; ++i) {
        getPosition(i, position);
        getTexCoords(i, texCoords);
        char rgb[16];
        // %x prints no leading zeros, so 0x00FF00 appears as "ff00"; 16 bytes fit any 32-bit
        // value.
        std::snprintf(rgb, sizeof rgb, "%x", getColor(i));
        result += "  [Vertex " + std::to_string(i) + ": x=" + lang::toFixed(position.x, 1) +
                  ", y=" + lang::toFixed(position.y, 1) + ", rgb=" + rgb + ", a=" + lang::toFixed(getAlpha(i), 2) +
                  ", u=" + lang::toFixed(texCoords.x, 4) + ", v=" + lang::toFixed(texCoords.y, 4) + "]" +
                  (i == mNumVertices - 1 ? "\n" : ",\n");
    }
    return result + "]";
}

bool VertexData::tinted() const {
    const double* v = mRawData.data();
    for (std::int32_t i = 0; i < mNumVertices; ++i, v += kStride) {
        // Compares r, g, b and a exactly with 1.0. Fresh vertices have colour 0, so a newly sized
        // array counts as tinted.
        for (std::size_t k = 0; k < 4; ++k) {
            if (v[COLOR_OFFSET + k] != 1.0) return true;
        }
    }
    return false;
}

void VertexData::setPremultipliedAlpha(bool value, bool updateData) {
    // Returns when the form is unchanged, so the colours are never converted twice.
    if (value == mPremultipliedAlpha) return;
    if (updateData) {
        double* v = mRawData.data();
        for (std::int32_t i = 0; i < mNumVertices; ++i, v += kStride) {
            const double alpha = v[COLOR_OFFSET + 3];
            const double divisor = mPremultipliedAlpha ? alpha : 1.0;
            const double multiplier = value ? alpha : 1.0;
            // A zero divisor happens only when leaving the premultiplied form with alpha 0; that
            // vertex keeps its stored colour.
            if (divisor != 0) {
                for (std::size_t k = 0; k < 3; ++k) v[COLOR_OFFSET + k] = v[COLOR_OFFSET + k] / divisor * multiplier;
            }
        }
    }
    mPremultipliedAlpha = value;
}

}  // namespace engine::utils
