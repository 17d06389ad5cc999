// VertexData: layout, colours with and without premultiplied alpha, ranges, copies with
// transforms, bounds and text.

#include <gtest/gtest.h>

#include <vector>

#include "engine/utils/VertexData.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"

namespace {

using engine::utils::VertexData;
using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;
using lang::Ref;

// Each vertex takes 8 doubles: x and y at offsets 0 and 1, red, green and blue at 2 to 4, alpha at
// 5, and u and v at 6 and 7. With 2 vertices that gives 16 values, with alpha 1 at indices 5 and
// 13.
TEST(VertexData, NewVerticesAreBlackOpaqueAtTheOriginAndCountAsTinted) {
    VertexData data(2);
    ASSERT_EQ(data.rawData().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(data.rawData()[i], (i == 5 || i == 13) ? 1.0 : 0.0) << i;
    EXPECT_TRUE(data.tinted());  // colour 0 is not white
    EXPECT_FALSE(data.premultipliedAlpha());

    // Tinted means some vertex is not opaque white. Uniform white clears it, any alpha below 1
    // sets it again, and zero vertices count as untinted.
    data.setUniformColor(0xFFFFFF);
    EXPECT_FALSE(data.tinted());
    data.setAlpha(1, 0.5);
    EXPECT_TRUE(data.tinted());
    EXPECT_FALSE(VertexData(0).tinted());
}

TEST(VertexData, GrowingKeepsVerticesAndAddsOpaqueOnesShrinkingDropsTheEnd) {
    VertexData data(4);
    for (int i = 0; i < 4; ++i) data.setPosition(i, i + 1, i + 2);
    // Growing from 4 to 6 vertices keeps values 0 to 31 and adds default vertices at 32 to 47,
    // with alpha 1 at 37 and 45.
    data.setNumVertices(6);
    ASSERT_EQ(data.rawData().size(), 48u);
    Point p;
    for (int i = 0; i < 4; ++i) {
        data.getPosition(i, p);
        EXPECT_EQ(p.x, i + 1);
    }
    for (std::size_t k = 32; k < 48; ++k) EXPECT_EQ(data.rawData()[k], (k == 37 || k == 45) ? 1.0 : 0.0) << k;
    data.setNumVertices(1);
    EXPECT_EQ(data.rawData().size(), 8u);
    EXPECT_EQ(data.numVertices(), 1);
}

TEST(VertexData, ColourAndAlphaInBothForms) {
    // Premultiplied: alpha never below 0.001, colour multiplied and divided back.
    VertexData pma(1, true);
    // With premultiplied alpha, alpha is raised to at least 0.001, so colours can still be divided
    // back. Red 1 times 0.001 is stored at offset 2.
    pma.setColorAndAlpha(0, 0xFF0000, 0.0);
    EXPECT_EQ(pma.getAlpha(0), 0.001);
    EXPECT_EQ(pma.rawData()[2], 0.001);
    EXPECT_EQ(pma.getColor(0), 0xFF0000u);

    // Truncation: alpha 0.3, channel 7 reads back as 6.
    pma.setColorAndAlpha(0, 0x070707, 0.3);
    EXPECT_EQ(pma.getColor(0), 0x060606u);

    pma.setAlpha(0, 1.5);
    EXPECT_EQ(pma.getAlpha(0), 1.0);
    // When the stored alpha is 0, the colour is not divided back and reads as 0.
    pma.rawData()[5] = 0.0;
    EXPECT_EQ(pma.getColor(0), 0u);

    // Straight: stored as given, unclamped.
    VertexData straight(1);
    straight.setAlpha(0, 1.5);
    EXPECT_EQ(straight.getAlpha(0), 1.5);
    // Straight storage keeps channel/255 as is: 0x33/255 at offset 2.
    straight.setColorAndAlpha(0, 0x336699, 0.5);
    EXPECT_EQ(straight.rawData()[2], 0x33 / 255.0);
    EXPECT_EQ(straight.getColor(0), 0x336699u);

    // setColor keeps the alpha and premultiplies with the stored one.
    VertexData half(1, true);
    half.setColorAndAlpha(0, 0xFFFFFF, 0.5);
    // The new green is multiplied by the kept alpha 0.5, and red becomes 0.
    half.setColor(0, 0x00FF00);
    EXPECT_EQ(half.getAlpha(0), 0.5);
    EXPECT_EQ(half.rawData()[3], 0.5);
    EXPECT_EQ(half.rawData()[2], 0.0);
}

TEST(VertexData, ConvertingTheColourFormSkipsVerticesWithoutAlpha) {
    VertexData data(2, true);
    data.setColorAndAlpha(0, 0xFF8000, 0.5);
    data.rawData()[8 + 2] = 0.25;  // vertex 1: alpha 0, a colour that cannot be divided back
    data.rawData()[8 + 5] = 0.0;
    // Switching to straight divides each colour by its alpha. Vertex 1 has alpha 0 and is skipped,
    // so its 0.25 stays.
    data.setPremultipliedAlpha(false);
    EXPECT_FALSE(data.premultipliedAlpha());
    EXPECT_EQ(data.rawData()[2], 1.0);
    EXPECT_EQ(data.rawData()[3], 0x80 / 255.0 * 0.5 / 0.5);
    EXPECT_EQ(data.rawData()[8 + 2], 0.25);

    // Switching back multiplies again: red 1 × 0.5 = 0.5.
    data.setPremultipliedAlpha(true);
    EXPECT_EQ(data.rawData()[2], 0.5);

    // Flag only.
    VertexData straight(1);
    straight.setColorAndAlpha(0, 0xFFFFFF, 0.5);
    // With a second argument of false only the flag changes; the stored colours are not converted.
    straight.setPremultipliedAlpha(true, false);
    EXPECT_TRUE(straight.premultipliedAlpha());
    EXPECT_EQ(straight.rawData()[2], 1.0);
}

TEST(VertexData, ScaleAlphaHonoursTheRangeAndTheForm) {
    VertexData straight(4);
    straight.scaleAlpha(0, 1.0, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(straight.getAlpha(i), 1.0);
    // The count defaults to 1, so only vertex 2 changes.
    straight.scaleAlpha(2, 0.5);
    EXPECT_EQ(straight.getAlpha(1), 1.0);
    EXPECT_EQ(straight.getAlpha(2), 0.5);
    EXPECT_EQ(straight.getAlpha(3), 1.0);
    // A count past the end stops at the last vertex. Straight alpha is not clamped: 1 × 3 = 3.
    straight.scaleAlpha(1, 3.0, 100);  // the range rule: to the end; straight alpha unclamped
    EXPECT_EQ(straight.getAlpha(3), 3.0);

    VertexData pma(2, true);
    pma.setUniformColor(0xFFFFFF);
    // A count of -1 means every vertex from the start to the end. In premultiplied form the colour
    // is scaled with the alpha (white to 0.5), and the alpha is clamped to 1.
    pma.scaleAlpha(0, 0.5, -1);
    EXPECT_EQ(pma.getAlpha(1), 0.5);
    EXPECT_EQ(pma.rawData()[8 + 2], 0.5);  // colour re-multiplied
    pma.scaleAlpha(0, 4.0, 1);
    EXPECT_EQ(pma.getAlpha(0), 1.0);  // clamped
}

TEST(VertexData, CloneAndCopyTakeTheirRange) {
    VertexData data(4, true);
    for (int i = 0; i < 4; ++i) data.setPosition(i, i, 10 * i);
    // clone(1, 2) copies vertices 1 and 2 and keeps the premultiplied flag. Their x values 1 and 2
    // land at offsets 0 and 8. A count past the end is cut to the vertices that exist (clone(3,
    // 50) has 1).
    Ref<VertexData> middle = data.clone(1, 2);
    EXPECT_EQ(middle->numVertices(), 2);
    EXPECT_EQ(middle->rawData().size(), 16u);
    EXPECT_TRUE(middle->premultipliedAlpha());
    EXPECT_EQ(middle->rawData()[0], 1.0);
    EXPECT_EQ(middle->rawData()[8], 2.0);
    EXPECT_EQ(data.clone()->rawData(), data.rawData());
    EXPECT_EQ(data.clone(3, 50)->numVertices(), 1);

    VertexData target(8);
    // The 4 vertices go to target vertices 4 to 7 as raw values, so source vertex 3 (y = 30)
    // becomes target vertex 7.
    data.copyTo(target, 4);
    Point p;
    target.getPosition(7, p);
    EXPECT_EQ(p.y, 30);
    EXPECT_FALSE(target.premultipliedAlpha());  // the target's form is not touched

    // A target too small: nothing written, the storage's range error.
    VertexData small(4);
    small.setPosition(0, 42, 42);
    // The size is checked before anything is written, so small's vertex 0 keeps x = 42.
    EXPECT_THROW(data.copyTo(small, 4), lang::RangeError);
    small.getPosition(0, p);
    EXPECT_EQ(p.x, 42);

    // With a matrix only x and y change; a point maps to (a·x + c·y + tx, b·x + d·y + ty).
    const Matrix m(2, 1, 0.5, 3, 10, 20);
    data.setColorAndAlpha(1, 0x123456, 0.5);
    data.setTexCoords(1, 0.25, 0.75);
    VertexData moved(2, true);
    // Copies source vertex 1 (x = 1, y = 10) to target vertex 0: x' = 2·1 + 0.5·10 + 10 = 17 and
    // y' = 1·1 + 3·10 + 20 = 51. Offsets 2 to 7 are copied unchanged.
    data.copyTransformedTo(moved, 0, &m, 1, 1);
    moved.getPosition(0, p);
    EXPECT_EQ(p.x, 2 * 1 + 0.5 * 10 + 10);
    EXPECT_EQ(p.y, 3 * 10 + 1 * 1 + 20);
    for (std::size_t k = 2; k < 8; ++k) EXPECT_EQ(moved.rawData()[k], data.rawData()[8 + k]);
}

TEST(VertexData, AppendTakesTheOtherStorageAsItIs) {
    VertexData a(1, true);
    a.setColorAndAlpha(0, 0xFFFFFF, 0.5);
    VertexData b(2);
    b.setColorAndAlpha(1, 0xFFFFFF, 0.5);
    // The raw values are appended without converting between colour forms, so b's straight red 1.0
    // stays 1.0 in premultiplied a.
    a.append(b);
    EXPECT_EQ(a.numVertices(), 3);
    EXPECT_EQ(a.rawData().size(), 24u);
    EXPECT_EQ(a.rawData()[16 + 2], 1.0);  // straight value, not converted
    // Appending a to itself doubles it from 3 to 6 vertices, and vertex 5 (offset 40) repeats
    // vertex 2.
    a.append(a);
    EXPECT_EQ(a.numVertices(), 6);
    EXPECT_EQ(a.rawData()[40 + 2], 1.0);
}

TEST(VertexData, BoundsOfEmptyTransformedAndPlainRanges) {
    VertexData empty(0);
    EXPECT_TRUE(empty.getBounds().equals(Rectangle(0, 0, 0, 0)));
    const Matrix shift(1, 0, 0, 1, 10, 20);
    // With no vertices the bounds are an empty rectangle at the matrix's translation.
    EXPECT_TRUE(empty.getBounds(&shift).equals(Rectangle(10, 20, 0, 0)));

    VertexData quad(4);
    quad.setPosition(0, 0, 0);
    quad.setPosition(1, 100, 0);
    quad.setPosition(2, 0, 50);
    quad.setPosition(3, 100, 50);
    EXPECT_TRUE(quad.getBounds().equals(Rectangle(0, 0, 100, 50)));
    // getBounds(matrix, start, count): vertices 1 and 2, (100, 0) and (0, 50), span the full
    // rectangle. Vertex 3 alone gives a zero-size rectangle at (100, 50).
    EXPECT_TRUE(quad.getBounds(nullptr, 1, 2).equals(Rectangle(0, 0, 100, 50)));
    EXPECT_TRUE(quad.getBounds(nullptr, 3, 1).equals(Rectangle(100, 50, 0, 0)));
    const Matrix turn(0, 1, -1, 0, 0, 0);  // quarter turn
    Rectangle result(1, 2, 3, 4);
    // The quarter turn maps (x, y) to (−y, x), giving x from −50 to 0 and y from 0 to 100. The
    // result argument is filled and returned by reference.
    EXPECT_EQ(&quad.getBounds(&turn, 0, -1, result), &result);
    EXPECT_TRUE(result.equals(Rectangle(-50, 0, 50, 100)));
}

TEST(VertexData, TransformTranslateAndIndicesOutsideTheStorage) {
    VertexData data(2);
    data.setPosition(0, 1, 2);
    data.setPosition(1, 3, 4);
    // With a count of 2 both vertices are transformed: (1, 2) becomes (3, 5) and (3, 4) becomes
    // (7, 9). The translation then moves vertex 1 to (0, 9.5).
    data.transformVertex(0, Matrix(2, 0, 0, 2, 1, 1), 2);
    data.translateVertex(1, -7, 0.5);
    Point p;
    data.getPosition(0, p);
    EXPECT_TRUE(p.equals(Point(3, 5)));
    data.getPosition(1, p);
    EXPECT_TRUE(p.equals(Point(0, 9.5)));

    EXPECT_THROW(data.setPosition(2, 0, 0), lang::RangeError);
    EXPECT_THROW(data.getAlpha(-1), lang::RangeError);
    // Any index or range that reaches past the last vertex throws RangeError. Here vertex 1 plus a
    // count of 2 needs a vertex 2.
    EXPECT_THROW(data.transformVertex(1, Matrix(), 2), lang::RangeError);
    EXPECT_THROW(data.clone(3), lang::RangeError);
    EXPECT_EQ(data.rawData().size(), 16u);  // a failed write never grows the storage
}

TEST(VertexData, TextListsEveryVertex) {
    VertexData one(1);
    one.setUniformColor(0xFFFFFF);
    // Each vertex is printed on its own line: x and y with one decimal (1.25 shows as 1.3), rgb as
    // lowercase hex without padding, alpha with two decimals, u and v with four.
    EXPECT_EQ(one.toString(), "[VertexData \n  [Vertex 0: x=0.0, y=0.0, rgb=ffffff, a=1.00, u=0.0000, v=0.0000]\n]");
    VertexData two(2);
    two.setPosition(1, 1.25, -3);
    two.setColorAndAlpha(1, 0x0000AB, 0.5);
    two.setTexCoords(1, 0.5, 1);
    EXPECT_EQ(two.toString(),
              "[VertexData \n  [Vertex 0: x=0.0, y=0.0, rgb=0, a=1.00, u=0.0000, v=0.0000],\n"
              "  [Vertex 1: x=1.3, y=-3.0, rgb=ab, a=0.50, u=0.5000, v=1.0000]\n]");
}

}  // namespace
