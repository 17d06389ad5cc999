// Builds the built-in "mini" font from its glyph table: packs the glyphs into a 128 x 64
// raster, writes the raster as one zlib stream of big-endian 32-bit words (white pixels,
// alpha-red-green-blue) and the font description, and emits both as the engine's source file.
//
//   km2_minifont tools/minifont/glyphs.txt src/engine/text/MiniBitmapFontData.cpp
//   km2_minifont --check tools/minifont/glyphs.txt src/engine/text/MiniBitmapFontData.cpp
//
// --check compares what the checked-in file holds (the inflated raster and the description)
// with what the table gives, and fails when they differ.
//
// The table's format is described at its top. Placement is deterministic (glyphs fixed with
// "at" first, then the others by falling height and width, each at the first free place row
// by row, one blank pixel between glyphs), so the same table always gives the same file.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Raster size in pixels; the description repeats it as scaleW and scaleH.
constexpr int kWidth = 128;
constexpr int kHeight = 64;

// Offsets and advance are in pixels. Rows hold '#' for a set pixel and '.' for a blank one, and
// the width is taken from the first row because readRows keeps all rows the same width.
struct Shape {
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    std::vector<std::string> rows;
    int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int height() const { return static_cast<int>(rows.size()); }
};

// `at` fixes a glyph's top-left corner; x and y hold the corner pack finally gives it. An empty
// glyph has no rows, so raster draws nothing for it.
struct Glyph {
    int code = 0;
    Shape shape;
    bool empty = false;  // no picture: yoffset 127
    std::optional<std::pair<int, int>> at;
    int x = 0;
    int y = 0;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// Reads the pixel rows after a header line until a blank line or the end of the file, and `what`
// (the header) prefixes errors. Rows that begin with '#' are taken here, so the table reader never
// sees them as comment lines.
std::vector<std::string> readRows(std::istream& in, const std::string& what) {
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line) && !line.empty()) {
        if (!rows.empty() && line.size() != rows[0].size()) fail(what + ": rows of different widths");
        if (line.find_first_not_of("#.") != std::string::npos) fail(what + ": rows hold only '#' and '.'");
        rows.push_back(line);
    }
    return rows;
}

// The accent centred over (or under) the base, `gap` blank rows between, `pad` blank rows on top.
Shape compose(const Shape& base, const Shape& accent, bool above, int gap, int pad) {
    // Floor of half the width difference. Base 5 with accent 3 gives shift 1. Base 3 with accent 6
    // gives −3/2 = −1, minus 1 for the odd negative, so −2.
    const int shift = (base.width() - accent.width()) / 2 - ((base.width() - accent.width()) < 0 &&
                                                             (base.width() - accent.width()) % 2 != 0);
    // The result widens when the accent sticks out. In the −2 example, left is −2 and right is
    // max(3, 4) = 4, so the width is 6.
    const int left = std::min(0, shift);
    const int right = std::max(base.width(), shift + accent.width());
    const int width = right - left;
    auto place = [&](const std::string& row, int at) {
        std::string out(static_cast<std::size_t>(width), '.');
        for (std::size_t i = 0; i < row.size(); ++i) {
            // at − left turns a position relative to the base into a column of the widened row.
            if (row[i] == '#') out[static_cast<std::size_t>(at - left) + i] = '#';
        }
        return out;
    };
    Shape result;
    // Moving xOffset by `left` keeps the base's pixels where they were drawn before widening.
    result.xOffset = base.xOffset + left;
    result.xAdvance = base.xAdvance;
    const std::string blank(static_cast<std::size_t>(width), '.');
    if (above) {
        for (int i = 0; i < pad; ++i) result.rows.push_back(blank);
        for (const auto& row : accent.rows) result.rows.push_back(place(row, shift));
        for (int i = 0; i < gap; ++i) result.rows.push_back(blank);
        for (const auto& row : base.rows) result.rows.push_back(place(row, 0));
        // The rows added above raise the top, so yOffset drops by the same count and the base
        // stays at its old height; below, the top is the base's own.
        result.yOffset = base.yOffset - pad - accent.height() - gap;
    } else {
        for (const auto& row : base.rows) result.rows.push_back(place(row, 0));
        for (int i = 0; i < gap; ++i) result.rows.push_back(blank);
        for (const auto& row : accent.rows) result.rows.push_back(place(row, shift));
        result.yOffset = base.yOffset;
    }
    return result;
}

std::vector<Glyph> readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::map<std::string, Shape> bases;
    std::map<std::string, Shape> accents;
    std::vector<Glyph> glyphs;
    std::string line;
    // Takes any number of "at x y" pairs, the last one winning; any other word fails.
    auto readAt = [](std::istringstream& words, Glyph& glyph) {
        std::string word;
        while (words >> word) {
            if (word != "at") fail("unexpected '" + word + "'");
            int x = 0, y = 0;
            if (!(words >> x >> y)) fail("'at' needs x and y");
            glyph.at = std::make_pair(x, y);
        }
    };
    while (std::getline(in, line)) {
        // Comment and blank lines are skipped only between entries, never inside a pixel block.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "glyph" || kind == "base") {
            std::string name;
            Shape shape;
            // Header: a name, then xOffset, yOffset and xAdvance, then rows, and for glyph an
            // optional "at".
            if (!(words >> name >> shape.xOffset >> shape.yOffset >> shape.xAdvance)) fail("bad line: " + line);
            shape.rows = readRows(in, line);
            if (kind == "base") {
                bases[name] = shape;
                continue;
            }
            Glyph glyph;
            // A glyph's name is its character code; std::stoi throws on a name that is not a
            // number, and main reports it.
            glyph.code = std::stoi(name);
            glyph.shape = shape;
            readAt(words, glyph);
            // Drawn glyphs are also stored as bases, so a compose line after them can use them by
            // code.
            bases[name] = shape;
            glyphs.push_back(glyph);
        } else if (kind == "accent") {
            std::string name;
            words >> name;
            // Only the rows of an accent are read; compose uses the base's offsets and advance.
            accents[name].rows = readRows(in, line);
        } else if (kind == "empty") {
            Glyph glyph;
            glyph.empty = true;
            // An empty glyph has a code and an advance but no pixel rows.
            if (!(words >> glyph.code >> glyph.shape.xAdvance)) fail("bad line: " + line);
            readAt(words, glyph);
            glyphs.push_back(glyph);
        } else if (kind == "compose") {
            Glyph glyph;
            std::string base, accent, where;
            int gap = 0;
            if (!(words >> glyph.code >> base >> accent >> where >> gap)) fail("bad line: " + line);
            int pad = 0;
            std::string word;
            // After the gap, "pad" and "at" may come in any order.
            while (words >> word) {
                if (word == "pad") {
                    words >> pad;
                } else if (word == "at") {
                    int x = 0, y = 0;
                    words >> x >> y;
                    glyph.at = std::make_pair(x, y);
                } else {
                    fail("unexpected '" + word + "'");
                }
            }
            if (!bases.count(base)) fail("unknown base " + base);
            if (!accents.count(accent)) fail("unknown accent " + accent);
            // Only "above" puts the accent on top; any other word puts it below.
            glyph.shape = compose(bases[base], accents[accent], where == "above", gap, pad);
            glyphs.push_back(glyph);
        } else {
            fail("unknown line: " + line);
        }
    }
    // Sorting by code makes the description's order depend on codes alone, and puts duplicates
    // next to each other for the check below.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        if (glyphs[i].code == glyphs[i - 1].code) fail("code " + std::to_string(glyphs[i].code) + " twice");
    }
    return glyphs;
}

// Places every glyph; each keeps one blank column to its right and one blank row below it.
void pack(std::vector<Glyph>& glyphs) {
    // `used` covers glyphs plus their blank margins, while `fixedCells` covers only fixed glyphs'
    // own pixels, so fixed glyphs may touch each other but not overlap.
    std::vector<bool> used(kWidth * kHeight, false);
    std::vector<bool> fixedCells(kWidth * kHeight, false);
    auto fits = [&](int x, int y, int w, int h) {
        if (x < 0 || y < 0 || x + w > kWidth || y + h > kHeight) return false;
        // The bounds up to x + w and y + h take in the blank column and row after the glyph,
        // clamped so a glyph may end at the raster's edge.
        for (int j = y; j <= std::min(y + h, kHeight - 1); ++j) {
            for (int i = x; i <= std::min(x + w, kWidth - 1); ++i) {
                if (used[j * kWidth + i]) return false;
            }
        }
        return true;
    };
    auto mark = [&](int x, int y, int w, int h) {
        // Marking from x − 1 and y − 1 also keeps a blank pixel between this glyph and later ones
        // placed to its left or above.
        for (int j = std::max(0, y - 1); j <= std::min(y + h, kHeight - 1); ++j) {
            for (int i = std::max(0, x - 1); i <= std::min(x + w, kWidth - 1); ++i) used[j * kWidth + i] = true;
        }
    };
    for (Glyph& g : glyphs) {
        if (!g.at) continue;
        g.x = g.at->first;
        g.y = g.at->second;
        // An empty fixed glyph only takes its position and reserves no cells.
        if (g.empty) continue;
        // Fixed glyphs may touch each other; they must not overlap or leave the raster.
        for (int j = g.y; j < g.y + g.shape.height(); ++j) {
            for (int i = g.x; i < g.x + g.shape.width(); ++i) {
                if (i >= kWidth || j >= kHeight || fixedCells[j * kWidth + i]) {
                    fail("fixed glyph " + std::to_string(g.code) + " collides");
                }
                fixedCells[j * kWidth + i] = true;
            }
        }
        mark(g.x, g.y, g.shape.width(), g.shape.height());
    }
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) {
        if (!g.at) order.push_back(&g);
    }
    // Tallest first, then widest; stable sorting keeps code order among equal sizes, so placement
    // is repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        if (a->shape.height() != b->shape.height()) return a->shape.height() > b->shape.height();
        return a->shape.width() > b->shape.width();
    });
    for (Glyph* g : order) {
        bool placed = false;
        // Row-major scan: the first free top-left position wins.
        for (int y = 0; y < kHeight && !placed; ++y) {
            for (int x = 0; x < kWidth && !placed; ++x) {
                if (fits(x, y, g->shape.width(), g->shape.height())) {
                    g->x = x;
                    g->y = y;
                    mark(x, y, g->shape.width(), g->shape.height());
                    placed = true;
                }
            }
        }
        if (!placed) fail("no room for glyph " + std::to_string(g->code));
    }
}

// 128 x 64 alpha-red-green-blue pixels, big-endian, top row first.
std::vector<unsigned char> raster(const std::vector<Glyph>& glyphs) {
    // Unset pixels stay 0 (transparent). Each '#' becomes 0xFF in all four bytes, which is opaque
    // white.
    std::vector<unsigned char> bytes(kWidth * kHeight * 4, 0);
    for (const Glyph& g : glyphs) {
        for (int j = 0; j < g.shape.height(); ++j) {
            for (int i = 0; i < g.shape.width(); ++i) {
                if (g.shape.rows[j][i] != '#') continue;
                const std::size_t at = (static_cast<std::size_t>(g.y + j) * kWidth + static_cast<std::size_t>(g.x + i)) * 4;
                for (int k = 0; k < 4; ++k) bytes[at + k] = 0xFF;
            }
        }
    }
    return bytes;
}

// The raster as one zlib stream (best compression, header 78 DA) whose length is a whole number
// of 32-bit words: settings (and empty flush blocks, which only lengthen the stream) are tried
// in a fixed order until one gives such a length.
std::vector<unsigned char> compressToWords(const std::vector<unsigned char>& input) {
    // Up to 4 × 2 × 9 = 72 attempts, in this fixed order.
    for (int flushes = 0; flushes <= 3; ++flushes) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
            for (int memLevel = 9; memLevel >= 1; --memLevel) {
                z_stream stream{};
                if (deflateInit2(&stream, 9, Z_DEFLATED, 15, memLevel, strategy) != Z_OK) fail("deflateInit2");
                // The 64 spare bytes hold the sync-flush markers that deflateBound does not count.
                std::vector<unsigned char> out(deflateBound(&stream, input.size()) + 64);
                stream.next_in = const_cast<unsigned char*>(input.data());
                stream.avail_in = static_cast<uInt>(input.size());
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                if (deflate(&stream, Z_NO_FLUSH) != Z_OK) fail("deflate");
                for (int i = 0; i < flushes; ++i) {
                    if (deflate(&stream, Z_SYNC_FLUSH) != Z_OK) fail("deflate");
                }
                if (deflate(&stream, Z_FINISH) != Z_STREAM_END) fail("deflate");
                // total_out is the stream's full length after Z_FINISH.
                out.resize(stream.total_out);
                deflateEnd(&stream);
                if (out.size() % 4 == 0) return out;
            }
        }
    }
    fail("no setting gives a stream of whole words");
}

std::string description(const std::vector<Glyph>& glyphs) {
    std::ostringstream xml;
    xml << "<font>\n  <info face=\"mini\" size=\"8\" bold=\"0\" italic=\"0\" smooth=\"0\"/>\n"
        << "  <common lineHeight=\"8\" base=\"7\" scaleW=\"128\" scaleH=\"64\" pages=\"1\" packed=\"0\"/>\n"
        << "  <chars count=\"" << glyphs.size() << "\">\n";
    // Empty glyphs are written with size 0 and yoffset 127, whatever their shape holds.
    for (const Glyph& g : glyphs) {
        xml << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\""
            << (g.empty ? 0 : g.shape.width()) << "\" height=\"" << (g.empty ? 0 : g.shape.height())
            << "\" xoffset=\"" << g.shape.xOffset << "\" yoffset=\"" << (g.empty ? 127 : g.shape.yOffset)
            << "\" xadvance=\"" << g.shape.xAdvance << "\"/>\n";
    }
    xml << "  </chars>\n</font>\n";
    return xml.str();
}

}  // namespace

// Whether the generated file holds the raster and the description of these glyphs.
bool matches(const std::vector<Glyph>& glyphs, const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // These markers are the ones main writes around the word array and the raw-string description.
    const std::size_t dataStart = text.find("BITMAP_DATA[] = {");
    const std::size_t dataEnd = text.find("};", dataStart);
    const std::size_t xmlStart = text.find("R\"(");
    const std::size_t xmlEnd = text.find(")\";", xmlStart);
    if (dataStart == std::string::npos || dataEnd == std::string::npos || xmlStart == std::string::npos ||
        xmlEnd == std::string::npos) {
        fail(path + " is not a generated font file");
    }
    std::vector<unsigned char> stream;
    // 17 is the length of "BITMAP_DATA[] = {", so the parse starts at the first word.
    std::istringstream words(text.substr(dataStart + 17, dataEnd - dataStart - 17));
    std::string word;
    while (std::getline(words, word, ',')) {
        const std::size_t at = word.find("0x");
        // The piece after the last comma holds no "0x" and is skipped.
        if (at == std::string::npos) continue;
        const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(word.substr(at), nullptr, 16));
        // Each word is unpacked high byte first, the same order in which main packed it.
        for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<unsigned char>(value >> shift));
    }
    std::vector<unsigned char> inflated(kWidth * kHeight * 4 + 1);
    uLongf length = static_cast<uLongf>(inflated.size());
    // uncompress fails when the stream inflates past this buffer, and the file then counts as out
    // of date.
    if (uncompress(inflated.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) return false;
    inflated.resize(length);
    // Only the inflated raster is compared, not the compressed bytes, so a file compressed with
    // other settings still matches.
    return inflated == raster(glyphs) && text.substr(xmlStart + 3, xmlEnd - xmlStart - 3) == description(glyphs);
}

int main(int argc, char** argv) {
    // --check must come first, with exactly two paths after it.
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::cerr << "usage: km2_minifont [--check] GLYPH_TABLE OUTPUT.cpp\n";
        return 2;
    }
    // Skipping the flag puts the table at argv[1] and the output at argv[2] in both modes.
    if (check) ++argv;
    try {
        std::vector<Glyph> glyphs = readTable(argv[1]);
        pack(glyphs);
        if (check) {
            if (matches(glyphs, argv[2])) return 0;
            std::cerr << "km2_minifont: " << argv[2] << " is out of date with " << argv[1] << "; run the tool again\n";
            return 1;
        }
        const std::vector<unsigned char> stream = compressToWords(raster(glyphs));
        std::ostringstream out;
        out << "// Generated by tools/minifont from tools/minifont/glyphs.txt; change the table and run the tool\n"
            << "// again instead of editing this file.\n\n"
            << "#include \"engine/text/MiniBitmapFont.h\"\n\nnamespace engine::text {\n\n"
            << "const std::uint32_t MiniBitmapFont::BITMAP_DATA[] = {";
        for (std::size_t i = 0; i < stream.size(); i += 4) {
            // i steps by 4 bytes, so each line holds six words.
            if (i % 24 == 0) out << "\n   ";
            char word[16];
            std::snprintf(word, sizeof word, " 0x%02X%02X%02X%02X,", stream[i], stream[i + 1], stream[i + 2],
                          stream[i + 3]);
            out << word;
        }
        // The length is counted in 32-bit words, which is why compressToWords needs a whole number
        // of them.
        out << "\n};\n\nconst std::size_t MiniBitmapFont::BITMAP_DATA_LENGTH = " << stream.size() / 4 << ";\n\n"
            << "const char* const MiniBitmapFont::XML_TEXT = R\"(" << description(glyphs) << ")\";\n\n"
            << "}  // namespace engine::text\n";
        std::ofstream file(argv[2]);
        file << out.str();
        // Checked after writing, so the test catches both a failed open and a failed write.
        if (!file) fail(std::string("cannot write ") + argv[2]);
        std::cout << glyphs.size() << " glyphs, " << stream.size() << " bytes compressed\n";
    } catch (const std::exception& e) {
        std::cerr << "km2_minifont: " << e.what() << "\n";
        // Table, packing, compression and file errors all end here with exit code 1; usage errors
        // return 2.
        return 1;
    }
    return 0;
}
