#pragma once
// One shader program in AGAL byte code (versions 1 to 3), read and checked as the GPU runtime
// does when a program is uploaded: header, opcodes, register kinds allowed in this program
// kind, register limits of the version, conditional nesting, temporaries read before they are
// written, and outputs written. What it finds out (attributes read, constants used, samplers
// with their options, varyings) is kept for translation and for the draw-time checks.
//
// Byte code layout, little endian: header 0xA0 | version u32 | 0xA1 | 0 vertex / 1 fragment;
// then 24 bytes per instruction: opcode u32, destination token (index u16, mask u8, type u8),
// two source tokens of 8 bytes (index u16, offset u8, swizzle u8, type u8, index type u8,
// u16 = 0x8000 | index component when relative), the second being a sampler token for tex
// (index u16, bias*8 s8, 0, sampler word u32).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace host::display3D {

class AgalProgram {
public:
    enum class Kind : std::uint8_t { Vertex = 0, Fragment = 1 };

    // Register types of the byte code.
    static constexpr std::uint8_t kAttribute = 0;
    static constexpr std::uint8_t kConstant = 1;
    static constexpr std::uint8_t kTemporary = 2;
    static constexpr std::uint8_t kOutput = 3;
    static constexpr std::uint8_t kVarying = 4;
    static constexpr std::uint8_t kSampler = 5;
    static constexpr std::uint8_t kDepthOutput = 6;

    // Opcodes.
    enum Op : std::uint32_t {
        MOV = 0, ADD, SUB, MUL, DIV, RCP, MIN, MAX, FRC, SQT, RSQ, POW, LOG, EXP, NRM, SIN, COS, CRS,
        DP3, DP4, ABS, NEG, SAT, M33, M44, M34, DDX, DDY, IFE, INE, IFG, IFL, ELS, EIF,
        KIL = 39, TEX = 40, SGE = 41, SLT = 42, SGN = 43, SEQ = 44, SNE = 45
    };

    struct Destination {
        std::uint16_t index = 0;
        std::uint8_t mask = 0;
        std::uint8_t type = 0;
    };
    struct Source {
        std::uint16_t index = 0;
        std::uint8_t offset = 0;
        std::uint8_t swizzle = 0xE4;
        std::uint8_t type = 0;
        std::uint8_t indexType = 0;
        std::uint8_t indexSelect = 0;
        bool relative = false;
        // The component read at swizzle position p (0..3).
        std::uint8_t component(int p) const noexcept { return (swizzle >> (2 * p)) & 3; }
    };
    // The options of a tex instruction's sampler token.
    struct Sampler {
        std::uint16_t index = 0;
        std::int8_t bias = 0;  // lod bias x 8
        std::uint32_t word = 5;
        std::uint32_t format() const noexcept { return (word >> 8) & 15; }     // 0 rgba, 1 dxt1, 2 dxt5, 3 video
        std::uint32_t dimension() const noexcept { return (word >> 12) & 15; }  // 0 2d, 1 cube, 2 3d
        std::uint32_t special() const noexcept { return (word >> 16) & 15; }
        std::uint32_t wrapping() const noexcept { return (word >> 20) & 15; }   // 0 clamp, 1 repeat, 2 clamp_u_repeat_v, 3 repeat_u_clamp_v
        std::uint32_t mipmap() const noexcept { return (word >> 24) & 15; }     // 0 none, 1 nearest, 2 linear
        std::uint32_t filter() const noexcept { return (word >> 28) & 15; }     // 0 nearest, 1 linear, 2.. anisotropic
    };
    struct Instruction {
        std::uint32_t opcode = 0;
        Destination dest;
        Source a;
        Source b;
        Sampler sampler;  // tex only
    };

    // Reads and checks `code`; throws lang::Error ("AGAL validation failed: ...") on anything the
    // runtime refuses. `expected` is the kind the caller needs.
    static AgalProgram parse(std::span<const std::uint8_t> code, Kind expected);

    // Throws lang::Error when the fragment program reads a varying the vertex program never writes.
    static void checkLinkage(const AgalProgram& vertex, const AgalProgram& fragment);

    Kind kind() const noexcept { return kind_; }
    std::uint32_t version() const noexcept { return version_; }
    const std::vector<Instruction>& instructions() const noexcept { return code_; }

    // Vertex attributes read (bit i = va i).
    std::uint32_t attributesRead() const noexcept { return attributesRead_; }
    // Varyings written (vertex) or read (fragment), bit i = v i.
    std::uint32_t varyings() const noexcept { return varyings_; }
    // Constant registers needed: one past the highest read, or the whole file when read
    // relatively.
    int constantsUsed() const noexcept { return constantsUsed_; }
    bool constantsRelative() const noexcept { return constantsRelative_; }
    int temporariesUsed() const noexcept { return temporariesUsed_; }
    // Samplers read by tex (bit i = fs i) and the options of the first tex reading each.
    std::uint32_t samplersUsed() const noexcept { return samplersUsed_; }
    const Sampler& sampler(int index) const noexcept { return samplers_[static_cast<std::size_t>(index)]; }
    bool writesDepth() const noexcept { return writesDepth_; }
    // Colour outputs written (bit i = oc i).
    std::uint32_t outputsWritten() const noexcept { return outputsWritten_; }

    // Register file sizes for a version (the runtime's limits).
    static int attributeLimit(std::uint32_t version) noexcept { return version >= 3 ? 16 : 8; }
    static int vertexConstantLimit(std::uint32_t version) noexcept { return version == 1 ? 128 : 250; }
    static int fragmentConstantLimit(std::uint32_t version) noexcept {
        return version == 1 ? 28 : (version == 2 ? 64 : 200);
    }
    static int temporaryLimit(std::uint32_t version) noexcept { return version == 1 ? 8 : 26; }
    static int varyingLimit(std::uint32_t version) noexcept { return version == 1 ? 8 : 10; }
    static int samplerLimit() noexcept { return 8; }
    static int instructionLimit(std::uint32_t version) noexcept {
        return version == 1 ? 200 : (version == 2 ? 1024 : 2048);
    }

private:
    Kind kind_ = Kind::Vertex;
    std::uint32_t version_ = 1;
    std::vector<Instruction> code_;
    std::uint32_t attributesRead_ = 0;
    std::uint32_t varyings_ = 0;
    int constantsUsed_ = 0;
    bool constantsRelative_ = false;
    int temporariesUsed_ = 0;
    std::uint32_t samplersUsed_ = 0;
    std::array<Sampler, 8> samplers_{};
    bool writesDepth_ = false;
    std::uint32_t outputsWritten_ = 0;
};

}  // namespace host::display3D
