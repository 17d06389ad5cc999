// Byte-exact assembly of the engine's shader programs and of every error the assembler reports.
// Expected bytes are written out by hand from the opcode, register and sampler tables, one
// instruction record (24 bytes) per row: opcode | destination | source | source or sampler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/gpu/utils/MiniAssembler.h"
#include "host/display3D/AgalProgram.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/NullDevice.h"
#include "host/display3D/Program3D.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "support/TraceCapture.h"

using com::gpu::utils::MiniAssembler;

namespace {

// "a0 01 | 00" -> bytes; blanks, line feeds and bars only separate.
std::vector<std::uint8_t> hex(std::string_view text) {
    // Each pair of lowercase hex digits becomes one byte, and every other character is skipped,
    // including upper-case hex letters, so the tables must be written in lower case. hi holds the
    // pending high nibble, with -1 meaning none. A trailing odd digit is dropped.
    std::vector<std::uint8_t> out;
    int hi = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else continue;
        // The comma operator appends the byte and clears the pending nibble in one statement.
        if (hi < 0) hi = v;
        else out.push_back(static_cast<std::uint8_t>(hi << 4 | v)), hi = -1;
    }
    return out;
}

// Bytes as "a0 01 00 ...", 24 per line after the 7-byte header, so a failing comparison shows
// the instruction that differs.
std::string dump(const std::vector<std::uint8_t>& bytes) {
    // The first line break comes before byte 7 and later ones every 24 bytes after it, so bytes 7
    // and 31 each start a line. Bytes within a line are separated by spaces.
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 7 || (i > 7 && (i - 7) % 24 == 0)) s += '\n';
        else if (i) s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Dumps the bytes held by an assembled array, so results and expected bytes are compared in the
// same text form.
std::string dump(const lang::Ref<host::utils::ByteArray>& a) { return dump(a->bytes()); }

// name becomes the test name and mode is passed to assemble as it is. bytes is read by hex(), and
// version defaults to 1 unless a case sets it.
struct ProgramCase {
    const char* name;
    const char* mode;
    const char* source;
    const char* bytes;
    std::uint32_t version = 1;
};

// The programs the engine and the game assemble, with the texts exactly as their owners write them.
const ProgramCase kPrograms[] = {
    {"QuadBatchUntexturedVertex", "vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \n",
     "a0 01 00 00 00 a1 00"
     "18 00 00 00 | 00 00 0f 03 | 00 00 00 e4 00 00 00 00 | 01 00 00 e4 01 00 00 00"
     "03 00 00 00 | 00 00 0f 04 | 01 00 00 e4 00 00 00 00 | 00 00 00 e4 01 00 00 00"},
    {"QuadBatchUntexturedFragment", "fragment", "mov oc, v0       \n",
     "a0 01 00 00 00 a1 01"
     "00 00 00 00 | 00 00 0f 03 | 00 00 00 e4 04 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"QuadBatchTexturedVertex", "vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n",
     "a0 01 00 00 00 a1 00"
     "18 00 00 00 | 00 00 0f 03 | 00 00 00 e4 00 00 00 00 | 01 00 00 e4 01 00 00 00"
     "03 00 00 00 | 00 00 0f 04 | 01 00 00 e4 00 00 00 00 | 00 00 00 e4 01 00 00 00"
     "00 00 00 00 | 01 00 0f 04 | 02 00 00 e4 00 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"QuadBatchTexturedFragmentMipmapped", "fragment",
     "tex ft1,  v1, fs0 <2d,clamp,linear,mipnearest> \nmul  oc, ft1,  v0       \n",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 01 00 0f 02 | 01 00 00 e4 04 00 00 00 | 00 00 00 00 05 00 00 11"
     "03 00 00 00 | 00 00 0f 03 | 01 00 00 e4 02 00 00 00 | 00 00 00 e4 04 00 00 00"},
    {"QuadBatchTexturedFragmentRepeatDxt1", "fragment",
     "tex ft1,  v1, fs0 <2d,repeat,dxt1,linear,mipnearest> \nmul  oc, ft1,  v0       \n",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 01 00 0f 02 | 01 00 00 e4 04 00 00 00 | 00 00 00 00 05 01 10 11"
     "03 00 00 00 | 00 00 0f 03 | 01 00 00 e4 02 00 00 00 | 00 00 00 e4 04 00 00 00"},
    {"FilterStandardVertex", "vertex", "m44 op, va0, vc0 \nmov v0, va1      \n",
     "a0 01 00 00 00 a1 00"
     "18 00 00 00 | 00 00 0f 03 | 00 00 00 e4 00 00 00 00 | 00 00 00 e4 01 00 00 00"
     "00 00 00 00 | 00 00 0f 04 | 01 00 00 e4 00 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"FilterStandardFragment", "fragment", "tex oc, v0, fs0 <2d, clamp, linear, mipnone>",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 00 00 0f 03 | 00 00 00 e4 04 00 00 00 | 00 00 00 00 05 00 00 10"},
    {"ColorMatrixFragment", "fragment",
     "tex ft0, v0,  fs0 <2d, clamp, linear, mipnone>  \n"
     "max ft0, ft0, fc5              \n"
     "div ft0.xyz, ft0.xyz, ft0.www  \n"
     "m44 ft0, ft0, fc0              \n"
     "add ft0, ft0, fc4              \n"
     "mul ft0.xyz, ft0.xyz, ft0.www  \n"
     "mov oc, ft0                    \n",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 00 00 0f 02 | 00 00 00 e4 04 00 00 00 | 00 00 00 00 05 00 00 10"
     "07 00 00 00 | 00 00 0f 02 | 00 00 00 e4 02 00 00 00 | 05 00 00 e4 01 00 00 00"
     "04 00 00 00 | 00 00 07 02 | 00 00 00 a4 02 00 00 00 | 00 00 00 ff 02 00 00 00"
     "18 00 00 00 | 00 00 0f 02 | 00 00 00 e4 02 00 00 00 | 00 00 00 e4 01 00 00 00"
     "01 00 00 00 | 00 00 0f 02 | 00 00 00 e4 02 00 00 00 | 04 00 00 e4 01 00 00 00"
     "03 00 00 00 | 00 00 07 02 | 00 00 00 a4 02 00 00 00 | 00 00 00 ff 02 00 00 00"
     "00 00 00 00 | 00 00 0f 03 | 00 00 00 e4 02 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"VectorShapeVertex", "vertex", "m44 op, va0, vc0 \nmul v0, va1, vc4 \n",
     "a0 01 00 00 00 a1 00"
     "18 00 00 00 | 00 00 0f 03 | 00 00 00 e4 00 00 00 00 | 00 00 00 e4 01 00 00 00"
     "03 00 00 00 | 00 00 0f 04 | 01 00 00 e4 00 00 00 00 | 04 00 00 e4 01 00 00 00"},
    {"VectorShapeFragment", "fragment", "mov oc, v0       \n",
     "a0 01 00 00 00 a1 01"
     "00 00 00 00 | 00 00 0f 03 | 00 00 00 e4 04 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"StarFieldVertex", "vertex",
     "mov vt1, va0            \n"
     "sub vt3.y, va2.y, va2.x \n"
     "mul vt3.x, va3.y, vc0.y \n"
     "add vt3.x, va3.x, vt3.x \n"
     "frc vt3.x, vt3.x        \n"
     "mul vt1.y, vt3.y, vt3.x \n"
     "add vt1.y, vt1.y, va2.x \n"
     "m44 op, vt1, vc1        \n"
     "mov v0, va1             \n",
     "a0 01 00 00 00 a1 00"
     "00 00 00 00 | 01 00 0f 02 | 00 00 00 e4 00 00 00 00 | 00 00 00 00 00 00 00 00"
     "02 00 00 00 | 03 00 02 02 | 02 00 00 55 00 00 00 00 | 02 00 00 00 00 00 00 00"
     "03 00 00 00 | 03 00 01 02 | 03 00 00 55 00 00 00 00 | 00 00 00 55 01 00 00 00"
     "01 00 00 00 | 03 00 01 02 | 03 00 00 00 00 00 00 00 | 03 00 00 00 02 00 00 00"
     "08 00 00 00 | 03 00 01 02 | 03 00 00 00 02 00 00 00 | 00 00 00 00 00 00 00 00"
     "03 00 00 00 | 01 00 02 02 | 03 00 00 55 02 00 00 00 | 03 00 00 00 02 00 00 00"
     "01 00 00 00 | 01 00 02 02 | 01 00 00 55 02 00 00 00 | 02 00 00 00 00 00 00 00"
     "18 00 00 00 | 00 00 0f 03 | 01 00 00 e4 02 00 00 00 | 01 00 00 e4 01 00 00 00"
     "00 00 00 00 | 00 00 0f 04 | 01 00 00 e4 00 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"StarFieldFragmentDxt1", "fragment", "tex ft1,  v0, fs1 <2d,clamp,dxt1,linear,mipnone> \nmov oc, ft1",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 01 00 0f 02 | 00 00 00 e4 04 00 00 00 | 01 00 00 00 05 01 00 10"
     "00 00 00 00 | 00 00 0f 03 | 01 00 00 e4 02 00 00 00 | 00 00 00 00 00 00 00 00"},
    // Encodings beyond the engine's own programs.
    {"TexLineNoMip", "fragment", "tex ft1, v1, fs0 <2d, clamp, linear, mipnone>",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 01 00 0f 02 | 01 00 00 e4 04 00 00 00 | 00 00 00 00 05 00 00 10"},
    {"SwizzleAndMask", "vertex", "mov op.xy, va0.zw",
     "a0 01 00 00 00 a1 00"
     "00 00 00 00 | 00 00 03 03 | 00 00 00 fe 00 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"RelativeSource", "vertex", "mov vt0, vc[va2.w+255].xy\nadd vt1.xw, vc[v5.y], vc3.wzyx",
     "a0 01 00 00 00 a1 00"
     "00 00 00 00 | 00 00 0f 02 | 02 00 ff 54 01 00 03 80 | 00 00 00 00 00 00 00 00"
     "01 00 00 00 | 01 00 09 02 | 05 00 00 e4 01 04 01 80 | 03 00 00 1b 01 00 00 00"},
    {"KillHasNoDestination", "fragment", "kil ft0.x",
     "a0 01 00 00 00 a1 01"
     "27 00 00 00 | 00 00 00 00 | 00 00 00 00 02 00 00 00 | 00 00 00 00 00 00 00 00"},
    {"Version2Branches", "fragment", "ifg ft0.x, fc0.y\nddx ft1, v0\nels\nddy ft1, v0\neif",
     "a0 02 00 00 00 a1 01"
     "1e 00 00 00 | 00 00 00 00 | 00 00 00 00 02 00 00 00 | 00 00 00 55 01 00 00 00"
     "1a 00 00 00 | 01 00 0f 02 | 00 00 00 e4 04 00 00 00 | 00 00 00 00 00 00 00 00"
     "20 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00"
     "1b 00 00 00 | 01 00 0f 02 | 00 00 00 e4 04 00 00 00 | 00 00 00 00 00 00 00 00"
     "21 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00",
     2},
    {"AliasesAndDepthOutput", "fragment", "mov fd, fi3\nmov od, v.x\nmov fo, v7",
     "a0 01 00 00 00 a1 01"
     "00 00 00 00 | 00 00 0f 06 | 03 00 00 e4 04 00 00 00 | 00 00 00 00 00 00 00 00"
     "00 00 00 00 | 00 00 0f 06 | 00 00 00 00 04 00 00 00 | 00 00 00 00 00 00 00 00"
     "00 00 00 00 | 00 00 0f 03 | 07 00 00 e4 04 00 00 00 | 00 00 00 00 00 00 00 00"},
    // In version 1 the depth output accepts any index; only its low 16 bits are written.
    {"DepthOutputIndexUnchecked", "fragment", "mov fd70000, ft0\nmov fd4294967296, ft0",
     "a0 01 00 00 00 a1 01"
     "00 00 00 00 | 70 11 0f 06 | 00 00 00 e4 02 00 00 00 | 00 00 00 00 00 00 00 00"
     "00 00 00 00 | 00 00 0f 06 | 00 00 00 e4 02 00 00 00 | 00 00 00 00 00 00 00 00"},
    // Comments, blank and unknown lines do not produce bytes; options apply to their line only.
    {"CommentsAndSkippedLines", "fragment",
     "// the colour\r\n\r\n  tex ft0, v0, fs2 <cube, repeat, nearest> // sampled\n  \nxy\ntex ft1, v0, fs3\n",
     "a0 01 00 00 00 a1 01"
     "28 00 00 00 | 00 00 0f 02 | 00 00 00 e4 04 00 00 00 | 02 00 00 00 05 10 10 00"
     "28 00 00 00 | 01 00 0f 02 | 00 00 00 e4 04 00 00 00 | 03 00 00 00 05 00 00 00"},
};

// gtest prints a failing parameter by its name instead of the raw fields.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class EnginePrograms : public ::testing::TestWithParam<ProgramCase> {};

// Each table entry must assemble without an error message and without any trace line. The returned
// array must be the one agalcode() then holds, with little-endian byte order.
TEST_P(EnginePrograms, AssembleToTheExpectedBytes) {
    const ProgramCase& c = GetParam();
    km2test::TraceCapture traces;
    MiniAssembler assembler;
    const auto code = assembler.assemble(c.mode, c.source, c.version);
    EXPECT_EQ(assembler.error(), "");
    ASSERT_TRUE(code);
    // assemble returns the same array that agalcode() hands out afterwards.
    EXPECT_EQ(code, assembler.agalcode());
    // Comparing dumps instead of byte vectors shows a failing case one instruction per line.
    EXPECT_EQ(dump(code), dump(hex(c.bytes)));
    EXPECT_EQ(code->endian(), "littleEndian");
    // No trace at all, so the programs raise no warning about a skipped line.
    EXPECT_EQ(traces.text(), "");
}

// The case name becomes the test's name, so each name must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(MiniAssembler, EnginePrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine's own programs (the first entries of the table) are accepted by the GPU layer's
// byte-code reader, which checks them as the runtime does at upload.
TEST(MiniAssembler, EngineProgramsPassTheUploadChecks) {
    using host::display3D::AgalProgram;
    // One assembler serves every program, so state from one assembly must not disturb the next.
    MiniAssembler assembler;
    for (const ProgramCase& c : kPrograms) {
        // Relies on the table's order: every entry before TexLineNoMip is an engine or game
        // program.
        if (std::string_view(c.name) == "TexLineNoMip") break;  // the encoding cases follow
        const auto code = assembler.assemble(c.mode, c.source, c.version);
        const auto kind = std::string_view(c.mode) == "vertex" ? AgalProgram::Kind::Vertex : AgalProgram::Kind::Fragment;
        // parse throws when the byte code would be refused at upload.
        EXPECT_NO_THROW(AgalProgram::parse(code->bytes(), kind)) << c.name;
    }
}

// 31 bytes are the 7-byte header plus one 24-byte instruction.
TEST(MiniAssembler, SmallestProgramIs31Bytes) {
    MiniAssembler assembler;
    const auto code = assembler.assemble("vertex", "mov op, va0");
    EXPECT_EQ(code->length(), 31u);
    EXPECT_EQ(dump(code), dump(hex("a0 01 00 00 00 a1 00 | 00 00 00 00 | 00 00 0f 03 | 00 00 00 e4 00 00 00 00 |"
                                   "00 00 00 00 00 00 00 00")));
}

// Sampler options: each word sets its 4-bit field; the special flags add up; a later option of
// the same field wins; any other word is the level-of-detail bias.
TEST(MiniAssembler, SamplerOptions) {
    // word is the 32-bit value read little-endian from bytes 27 to 30, and biasByte is byte 25.
    struct Case {
        const char* options;
        std::uint32_t word;
        std::uint8_t biasByte;
    };
    // The bias rows show the bias multiplied by 8, truncated toward zero and kept as a byte. 0.5
    // gives 4 and 1e1 gives 0x50. -1 gives -8, stored as 0xf8, and 0x10 (16) gives 128, stored as
    // 0x80. -0.125 gives -1, stored as 0xff.
    const Case cases[] = {
        {"", 0x00000005, 0},
        {"<rgba>", 0x00000005, 0},
        {"<compressed>", 0x00000105, 0},
        {"<dxt1>", 0x00000105, 0},
        {"<compressedalpha>", 0x00000205, 0},
        {"<dxt5>", 0x00000205, 0},
        {"<video>", 0x00000305, 0},
        {"<2d>", 0x00000005, 0},
        {"<cube>", 0x00001005, 0},
        {"<3d>", 0x00002005, 0},
        {"<centroid>", 0x00010005, 0},
        {"<single>", 0x00020005, 0},
        {"<ignoresampler>", 0x00040005, 0},
        {"<centroid, single, ignoresampler>", 0x00070005, 0},
        {"<clamp>", 0x00000005, 0},
        {"<repeat>", 0x00100005, 0},
        {"<wrap>", 0x00100005, 0},
        {"<clamp_u_repeat_v>", 0x00200005, 0},
        {"<repeat_u_clamp_v>", 0x00300005, 0},
        {"<repeat, clamp>", 0x00000005, 0},
        {"<mipnone>", 0x00000005, 0},
        {"<nomip>", 0x00000005, 0},
        {"<mipnearest>", 0x01000005, 0},
        {"<miplinear>", 0x02000005, 0},
        {"<miplinear, nomip>", 0x00000005, 0},
        {"<nearest>", 0x00000005, 0},
        {"<linear>", 0x10000005, 0},
        {"<anisotropic2x>", 0x20000005, 0},
        {"<anisotropic4x>", 0x30000005, 0},
        {"<anisotropic8x>", 0x40000005, 0},
        {"<anisotropic16x>", 0x50000005, 0},
        {"<anisotropic16x linear>", 0x10000005, 0},
        {"<2d, linear, -1>", 0x10000005, 0xf8},
        {"<0.5>", 0x00000005, 0x04},
        {"<-0.124>", 0x00000005, 0x00},   // -0.992 truncates to 0
        {"<-0.125>", 0x00000005, 0xff},
        {"<1e1>", 0x00000005, 0x50},
        {"<0x10>", 0x00000005, 0x80},
        {"<31.99>", 0x00000005, 0xff},    // 255.92 truncates to 255
        {"<1, 2>", 0x00000005, 0x10},     // the last bias wins
        {"<compressedAlpha>", 0x00000005, 0},  // not an option: a bias that is not a number
        {"<linear> repeat", 0x10100005, 0},     // words after the group count too
    };
    MiniAssembler assembler;
    for (const Case& c : cases) {
        // The options are appended after the sampler operand fs1, so an empty string tests the
        // default word.
        const std::string source = std::string("tex ft0, v0, fs1 ") + c.options;
        const auto code = assembler.assemble("fragment", source);
        ASSERT_EQ(assembler.error(), "") << source;
        // With one instruction the sampler field is the last 8 bytes of the array, bytes 23 to 30.
        ASSERT_EQ(code->length(), 31u) << source;
        const auto& b = code->bytes();
        // b[30] is widened to 32 bits before the shift by 24, so the top byte cannot overflow a
        // signed int.
        const std::uint32_t word = b[27] | b[28] << 8 | b[29] << 16 | static_cast<std::uint32_t>(b[30]) << 24;
        EXPECT_EQ(word, c.word) << source;
        EXPECT_EQ(b[25], c.biasByte) << source;
        EXPECT_EQ(b[23], 1) << source;  // sampler index
        // Byte 26 stays zero for every option tried here.
        EXPECT_EQ(b[26], 0) << source;
    }
}

// Register ranges by version and limit switch: the highest index passes, the next one fails.
TEST(MiniAssembler, RegisterLimits) {
    // ignorelimits is passed as assemble's fourth argument, and an empty error means the line must
    // assemble.
    struct Case {
        const char* mode;
        const char* line;
        std::uint32_t version;
        bool ignorelimits;
        const char* error;  // empty: assembles
    };
    // Each limit is tested in pairs: the highest allowed index assembles and the next one fails
    // with the limit in the message. For example, vertex constants stop at 127 in version 1 but at
    // 249 in version 2. With ignorelimits every kind goes up to 1024.
    const Case cases[] = {
        {"vertex", "mov vt0, va7", 1, false, ""},
        {"vertex", "mov vt0, va8", 1, false, "error: register operand 1 (8) index exceeds limit of 8."},
        {"vertex", "mov vt0, va8", 2, false, "error: register operand 1 (8) index exceeds limit of 8."},
        {"vertex", "mov vt0, va15", 3, false, ""},
        {"vertex", "mov vt0, va16", 3, false, "error: register operand 1 (16) index exceeds limit of 16."},
        {"vertex", "mov vt0, vc127", 1, false, ""},
        {"vertex", "mov vt0, vc128", 1, false, "error: register operand 1 (128) index exceeds limit of 128."},
        {"vertex", "mov vt0, vc249", 2, false, ""},
        {"vertex", "mov vt0, vc250", 2, false, "error: register operand 1 (250) index exceeds limit of 250."},
        {"vertex", "mov vt7, va0", 1, false, ""},
        {"vertex", "mov vt8, va0", 1, false, "error: register operand 0 (8) index exceeds limit of 8."},
        {"vertex", "mov vt25, va0", 2, false, ""},
        {"vertex", "mov vt26, va0", 2, false, "error: register operand 0 (26) index exceeds limit of 26."},
        {"vertex", "mov vo1, va0", 2, false, "error: register operand 0 (1) index exceeds limit of 1."},
        {"vertex", "mov v7, va0", 1, false, ""},
        {"vertex", "mov v8, va0", 1, false, "error: register operand 0 (8) index exceeds limit of 8."},
        {"vertex", "mov vi9, va0", 2, false, ""},
        {"vertex", "mov vi10, va0", 2, false, "error: register operand 0 (10) index exceeds limit of 10."},
        {"fragment", "mov ft0, fc27", 1, false, ""},
        {"fragment", "mov ft0, fc28", 1, false, "error: register operand 1 (28) index exceeds limit of 28."},
        {"fragment", "mov ft0, fc63", 2, false, ""},
        {"fragment", "mov ft0, fc64", 2, false, "error: register operand 1 (64) index exceeds limit of 64."},
        {"fragment", "mov ft0, fc199", 3, false, ""},
        {"fragment", "mov ft0, fc200", 3, false, "error: register operand 1 (200) index exceeds limit of 200."},
        {"fragment", "mov ft8, fc0", 1, false, "error: register operand 0 (8) index exceeds limit of 8."},
        {"fragment", "mov ft25, fc0", 2, false, ""},
        {"fragment", "tex ft0, v0, fs7", 1, false, ""},
        {"fragment", "tex ft0, v0, fs8", 2, false, "error: register operand 2 (8) index exceeds limit of 8."},
        {"fragment", "mov oc1, ft0", 1, false, "error: register operand 0 (c1) index exceeds limit of 1."},
        {"fragment", "mov fo3, ft0", 2, false, ""},
        {"fragment", "mov fo4, ft0", 2, false, "error: register operand 0 (4) index exceeds limit of 4."},
        {"fragment", "mov fd1, ft0", 2, false, "error: register operand 0 (1) index exceeds limit of 1."},
        {"fragment", "mov fd, ft0", 2, false, ""},
        {"vertex", "mov vt0, vc1024", 1, true, ""},
        {"vertex", "mov vt0, vc1025", 1, true, "error: register operand 1 (1025) index exceeds limit of 1025."},
        {"vertex", "mov vo1024, va1024", 1, true, ""},
        {"fragment", "mov fd1025, ft0", 1, true, "error: register operand 0 (1025) index exceeds limit of 1025."},
        {"fragment", "tex ft1024, v1024, fs1024", 2, true, ""},
        // A relative operand is checked by the number of its index register.
        {"vertex", "mov vt0, vc[va7.x+1]", 1, false, ""},
        {"vertex", "mov vt0, vc[va128.x]", 1, false, "error: register operand 1 (0) index exceeds limit of 128."},
    };
    MiniAssembler assembler;
    for (const Case& c : cases) {
        const auto code = assembler.assemble(c.mode, c.line, c.version, c.ignorelimits);
        const std::string expected = *c.error ? std::string(c.error) + "\n  at line 0 " + c.line : "";
        EXPECT_EQ(assembler.error(), expected) << c.line << " v" << c.version;
        // A failed assembly leaves an empty array, and a passing one holds a single instruction.
        EXPECT_EQ(code->length(), *c.error ? 0u : 31u) << c.line;
    }
}

// Every message class, with the line suffix. The assembly stops at the first error, the array is
// emptied and the complete message is traced as one text.
TEST(MiniAssembler, ErrorMessages) {
    // mode, source and version go to assemble; error is the complete text error() must return.
    struct Case {
        const char* mode;
        const char* source;
        std::uint32_t version;
        const char* error;
    };
    const Case cases[] = {
        {"pixel", "mov op, va0\nmov op, va1", 1,
         "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"pixel\".\n  at line 0 mov op, va0"},
        {"Vertex", "", 1, "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"Vertex\".\n  at line 0 "},
        {"vertex", "els", 1, "error: opcode requires version 2.\n  at line 0 els"},
        {"fragment", "ddx ft0, v0", 1, "error: opcode requires version 2.\n  at line 0 ddx ft0, v0"},
        {"fragment", "ddy ft0, v0", 1, "error: opcode requires version 2.\n  at line 0 ddy ft0, v0"},
        {"vertex", "ife vt0.x, vc0.x", 1, "error: opcode requires version 2.\n  at line 0 ife vt0.x, vc0.x"},
        {"vertex", "ine vt0.x, vc0.x", 1, "error: opcode requires version 2.\n  at line 0 ine vt0.x, vc0.x"},
        {"vertex", "ifg vt0.x, vc0.x", 1, "error: opcode requires version 2.\n  at line 0 ifg vt0.x, vc0.x"},
        {"vertex", "ifl vt0.x, vc0.x", 1, "error: opcode requires version 2.\n  at line 0 ifl vt0.x, vc0.x"},
        {"vertex", "eif", 1, "error: opcode requires version 2.\n  at line 0 eif"},
        {"vertex", "ddx vt0, va0", 2, "error: opcode is only allowed in fragment programs.\n  at line 0 ddx vt0, va0"},
        {"vertex", "tex vt0, va0, fs0 <2d>", 1,
         "error: opcode is only allowed in fragment programs.\n  at line 0 tex vt0, va0, fs0 <2d>"},
        {"vertex", "kil vt0.x", 1, "error: opcode is only allowed in fragment programs.\n  at line 0 kil vt0.x"},
        {"fragment", "mov ft0, vc0", 1,
         "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov ft0, vc0"},
        {"fragment", "mov ft0, vc[va0.x]", 1,
         "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov ft0, vc[va0.x]"},
        {"vertex", "mov op, va0\nmov vt0, fc0", 1,
         "error: register operand 1 (fc0) only allowed in fragment programs.\n  at line 1 mov vt0, fc0"},
        {"vertex", "mov oc, va0", 1,
         "error: register operand 0 (oc) only allowed in fragment programs.\n  at line 0 mov oc, va0"},
        {"fragment", "mov ft0, VC0", 1,
         "error: could not find register name for operand 1 (VC0).\n  at line 0 mov ft0, VC0"},
        {"fragment", "mov ft0, fa0", 1,
         "error: could not find register name for operand 1 (fa0).\n  at line 0 mov ft0, fa0"},
        {"fragment", "mov ft1, fc[ft0.x]", 1,
         "error: wrong number of operands. found 3 but expected 2.\n  at line 0 mov ft1, fc[ft0.x]"},
        {"fragment", "mov ft1", 1, "error: wrong number of operands. found 1 but expected 2.\n  at line 0 mov ft1"},
        {"fragment", "els ft1", 2, "error: wrong number of operands. found 1 but expected 0.\n  at line 0 els ft1"},
        {"vertex", "m44 op, 1, 2", 1, "error: wrong number of operands. found 1 but expected 3.\n  at line 0 m44 op, 1, 2"},
        {"vertex", "mov vt0, vc[va0.x+300]", 1,
         "error: index offset 300 out of bounds. [0..255]\n  at line 0 mov vt0, vc[va0.x+300]"},
        {"vertex", "mov vt0, vc[va0]", 1, "error: bad index register select\n  at line 0 mov vt0, vc[va0]"},
        {"vertex", "mov vt0, vc[va0.X]", 1, "error: bad index register select\n  at line 0 mov vt0, vc[va0.X]"},
        {"vertex", "mov vt0, vc[fa0.x]", 1, "error: bad index register\n  at line 0 mov vt0, vc[fa0.x]"},
        {"vertex", "mov vc[va0.x], va1", 1, "error: relative can not be destination\n  at line 0 mov vc[va0.x], va1"},
        // Line numbers: runs of breaks count once, a line of blanks counts, the line is quoted as written.
        {"vertex", "mov op, va0\n\n\r\n\t mov vt0, fc0 // x", 1,
         "error: register operand 1 (fc0) only allowed in fragment programs.\n  at line 1 \t mov vt0, fc0 // x"},
        {"vertex", "  \nmov vt0, vc[va0]\nmov op, va0", 1, "error: bad index register select\n  at line 1 mov vt0, vc[va0]"},
    };
    // A new capture and assembler per case, so the traces hold only that case's message.
    for (const Case& c : cases) {
        km2test::TraceCapture traces;
        MiniAssembler assembler;
        const auto code = assembler.assemble(c.mode, c.source, c.version);
        EXPECT_EQ(assembler.error(), c.error) << c.source;
        // Every error empties the array, whatever the stage at which assembly stopped.
        EXPECT_EQ(code->length(), 0u) << c.source;
        // Exactly one trace line: the full message, newline included, traced as one text.
        EXPECT_EQ(traces.lines(), std::vector<std::string>{c.error}) << c.source;
    }
}

// The length check spells out 4096, so MAX_OPCODES is assumed to be 4096: 4096 lines give 7 + 24 ×
// 4096 bytes and no error.
TEST(MiniAssembler, OpcodeLimit) {
    std::string source;
    for (int i = 0; i < MiniAssembler::MAX_OPCODES; ++i) source += "mov op, va0\n";
    MiniAssembler assembler;
    EXPECT_EQ(assembler.assemble("vertex", source)->length(), 7u + 24u * 4096u);
    EXPECT_EQ(assembler.error(), "");

    source += "mov op, va1";
    EXPECT_EQ(assembler.assemble("vertex", source)->length(), 0u);
    EXPECT_EQ(assembler.error(), "error: too many opcodes. maximum is 4096.\n  at line 4096 mov op, va1");
}

TEST(MiniAssembler, LinesWithoutKnownOpcodeAreSkippedWithAWarning) {
    km2test::TraceCapture traces;
    MiniAssembler assembler;
    const auto code = assembler.assemble(
        "vertex", "MOV op, va0\nted vt0, va0\n  xy  \n// comment only\nab // c\nm4x op\n?mov op, va0\n\n");
    EXPECT_EQ(assembler.error(), "");
    // Only the 7-byte header remains, because no line produced an instruction.
    EXPECT_EQ(dump(code), "a0 01 00 00 00 a1 00");
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{
                                  "warning: bad line 0: MOV op, va0",
                                  "warning: bad line 1: ted vt0, va0",
                                  "warning: bad line 4: ab // c",  // "ab " is cut from it
                                  "warning: bad line 5: m4x op",
                                  "warning: bad line 6: ?mov op, va0",
                              }));
}

// Text is UTF-8: Unicode white space is trimmed, and line lengths count characters as the
// original language does (two accented letters make a short line, not a bad one).
TEST(MiniAssembler, UnicodeText) {
    km2test::TraceCapture traces;
    MiniAssembler assembler;
    EXPECT_EQ(assembler.assemble("vertex", "\u00a0mov op, va0\u3000\n\u00e9\u00e8\n\u00e9\u00e8\u00e0")->length(), 31u);
    EXPECT_EQ(traces.lines(), std::vector<std::string>{"warning: bad line 2: \u00e9\u00e8\u00e0"});
}

TEST(MiniAssembler, EachAssemblyGivesANewArrayAndResetsTheError) {
    MiniAssembler assembler;
    // No array exists before the first assembly.
    EXPECT_FALSE(assembler.agalcode());
    const auto first = assembler.assemble("vertex", "mov op, va0");
    // va9 is above the version 1 attribute limit, so this call fails and sets the error.
    const auto failed = assembler.assemble("vertex", "mov op, va9");
    EXPECT_NE(assembler.error(), "");
    const auto second = assembler.assemble("fragment", "mov oc, v0");
    // A successful assembly clears the error left by the failed one.
    EXPECT_EQ(assembler.error(), "");
    EXPECT_NE(first, second);
    // Arrays returned earlier keep their contents, so each call writes into a new array.
    EXPECT_EQ(first->length(), 31u);  // earlier results stay as they were
    EXPECT_EQ(failed->length(), 0u);
    // Byte 6 is 01 in every fragment row of the table and 00 in every vertex row.
    EXPECT_EQ(second->bytes()[6], 1);
    // The array comes back with its position at the end of the written bytes.
    EXPECT_EQ(second->position(), 31u);
}

// Both the version and the ignorelimits switch apply to one call only. vc200 passes in version 2
// but fails in version 1, and vc1000 passes only while ignorelimits is set.
TEST(MiniAssembler, LimitsOfOneAssemblyDoNotLeakIntoTheNext) {
    MiniAssembler assembler;
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, vc200", 2)->length(), 31u);
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, vc200", 1)->length(), 0u);
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, vc1000", 1, true)->length(), 31u);
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, vc1000", 1)->length(), 0u);
}

TEST(MiniAssembler, DebugTracesRowsAndHexDump) {
    km2test::TraceCapture traces;
    // The constructor argument turns on the debug traces: each opcode and register row found, the
    // warning for a bad line, and a final hex dump of 4-byte words, four words per line.
    MiniAssembler assembler(true);
    assembler.assemble("vertex", "mov op, va0\nfoo op");
    EXPECT_EQ(traces.lines(),
              (std::vector<std::string>{
                  "[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]",
                  "[Register name=\"vo\", longName=\"vertex output\", emitCode=3, range=0, flags=65]",
                  "[Register name=\"va\", longName=\"vertex attribute\", emitCode=0, range=7, flags=66]",
                  "null",
                  "warning: bad line 1: foo op",
                  "generated bytecode:\n a0010000 00a10000 00000000 000f0300\n 0000e400 00000000 00000000 000000",
              }));
}

// verbose is a public field and can be set after construction. Two assemblies give 17 trace lines,
// checked by index.
TEST(MiniAssembler, VerboseTracesOperandsAndSamplerOptions) {
    km2test::TraceCapture traces;
    MiniAssembler assembler;
    assembler.verbose = true;
    assembler.assemble("vertex", "mov vt0, vc[va2.w+5]");
    assembler.assemble("fragment", "tex ft0, v0, fs0 <2d, linear, -1>");
    const std::vector<std::string>& l = traces.lines();
    // The count pins the line indexes used below.
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[0], "emit opcode=[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]");
    EXPECT_EQ(l[1], "  emit argcode=[Register name=\"vt\", longName=\"vertex temporary\", emitCode=2, range=7, flags=67][0][15]");
    EXPECT_EQ(l[2], "IS REL");
    EXPECT_EQ(l[3], "RELATIVE: type=0==va sel=3==.w idx=2 offset=5");
    EXPECT_EQ(l[4], "  emit argcode=[Register name=\"vc\", longName=\"vertex constant\", emitCode=1, range=127, flags=66][2][228]");
    // The timing line varies from run to run, so only its prefix and the trailing "s" are checked.
    EXPECT_EQ(l[5].rfind("MiniAssembler.assemble time: ", 0), 0u);
    EXPECT_EQ(l[5].back(), 's');
    EXPECT_EQ(l[6], "emit opcode=[OpCode name=\"tex\", numRegister=3, emitCode=40, flags=40]");
    EXPECT_EQ(l[9], "  emit argcode=[Register name=\"fs\", longName=\"texture sampler\", emitCode=5, range=7, flags=34][0][228]");
    EXPECT_EQ(l[10], "  emit sampler");
    EXPECT_EQ(l[11], "    opt: 2d");
    EXPECT_EQ(l[12], "    opt: linear");
    EXPECT_EQ(l[13], "    opt: -1");
    EXPECT_EQ(l[14], "    bias: -1");
    EXPECT_EQ(l[15], "    bits: 268435456");
}

// assemble2: both texts assembled and uploaded into a new program of the context, which checks
// the byte code as the GPU runtime does.
TEST(MiniAssembler, Assemble2UploadsBothProgramsIntoANewProgram) {
    using namespace host::display3D;
    // A context on the null device with the "baseline" profile, enough for the upload checks to
    // run without a GPU.
    const auto context = lang::make<Context3D>(std::make_unique<NullDevice>(), "baseline");
    MiniAssembler assembler;
    // assemble2 takes the context, the version and the vertex and fragment texts, and returns a
    // program with both uploaded.
    const auto program = assembler.assemble2(context, 1, "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n",
                                             "tex ft1,  v1, fs0 <2d,clamp,linear,mipnearest> \nmul  oc, ft1,  v0       \n");
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->isUploaded());
    EXPECT_EQ(program->vertexProgram().instructions().size(), 3u);
    // One bit per attribute read: va0, va1 and va2 give 0b111.
    EXPECT_EQ(program->vertexProgram().attributesRead(), 0b111u);
    EXPECT_EQ(program->fragmentProgram().samplersUsed(), 1u);
    // Filter 1 and mipmap 1 come from the linear and mipnearest options of the fragment text.
    EXPECT_EQ(program->fragmentProgram().sampler(0).filter(), 1u);
    EXPECT_EQ(program->fragmentProgram().sampler(0).mipmap(), 1u);
    EXPECT_EQ(assembler.error(), "");
    // Every call creates its own program, even on the same context.
    EXPECT_NE(assembler.assemble2(context, 1, "mov op, va0", "mov oc, fc0"), program);
}

TEST(MiniAssembler, Assemble2UploadsAFailedTextAsItIs) {
    using namespace host::display3D;
    km2test::TraceCapture traces;
    const auto context = lang::make<Context3D>(std::make_unique<NullDevice>(), "baseline");
    MiniAssembler assembler;
    // The assembler only records and traces its message; the upload of the empty array fails.
    EXPECT_THROW(assembler.assemble2(context, 1, "m44 op, va0, vc1", "mov oc, vc0"), lang::Error);
    EXPECT_EQ(assembler.error(), "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov oc, vc0");
    EXPECT_EQ(traces.lines(), std::vector<std::string>{assembler.error()});
    // A null context also ends in lang::Error.
    EXPECT_THROW(assembler.assemble2(nullptr, 1, "mov op, va0", "mov oc, v0"), lang::Error);
}

}  // namespace
