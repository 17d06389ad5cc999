/*
 * Reads AGAL byte code and checks it in a single pass, building one Instruction per 24-byte
 * record. parse checks the 7-byte header first. For each record it looks the opcode up in opInfo,
 * decodes the destination and the two source tokens (a sampler token for tex), and works out which
 * source components the opcode reads. It then checks the sources through checkSource, and only
 * after that records what the destination writes into tempWritten and the usage masks. The
 * conditional stack is closed and output 0 is checked once every record has passed. checkLinkage
 * later compares the varying masks of two parsed programs.
 */
#include "host/display3D/AgalProgram.h"

#include <cstring>
#include <string>

#include "lang/Error.h"

namespace host::display3D {

namespace {

// Every validation error carries the same prefix, and [[noreturn]] lets callers use it as the last
// statement of a branch.
[[noreturn]] void fail(const std::string& what) {
    throw lang::Error("AGAL validation failed: " + what);
}

// The index is zero-based, so a fault in the first record reads " (instruction 0)".
std::string at(std::size_t i) {
    return " (instruction " + std::to_string(i) + ")";
}

// Little endian: bytes 0x34, 0x12 give 0x1234.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Little endian over four bytes, the lowest byte first.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Which source components an opcode reads. parse turns this into a position mask: DestMask follows
// the write mask, Xyz is 7, Xyzw is 15, Xy is 3, X is 1 and None is 0.
enum class Reads : std::uint8_t { DestMask, Xyz, Xyzw, Xy, X, None };

// Per-opcode rules used by parse: source count, whether there is a destination, the components
// read, and whether the opcode is restricted to fragment programs or to AGAL version 2 and up.
struct OpInfo {
    const char* name;
    int operands;  // sources after the destination (or, without destination, the operands)
    bool hasDest;
    Reads reads;
    bool fragmentOnly;
    bool version2;
};

// Returns the rules for an opcode, or null for an unknown one. The first table is indexed directly
// by opcode, so its 34 entries must stay in the order of the Op enum from MOV = 0 to EIF = 33.
// Opcodes 34 to 38 and anything above SNE come back null.
const OpInfo* opInfo(std::uint32_t op) {
    static const OpInfo table[] = {
        {"mov", 1, true, Reads::DestMask, false, false}, {"add", 2, true, Reads::DestMask, false, false},
        {"sub", 2, true, Reads::DestMask, false, false}, {"mul", 2, true, Reads::DestMask, false, false},
        {"div", 2, true, Reads::DestMask, false, false}, {"rcp", 1, true, Reads::DestMask, false, false},
        {"min", 2, true, Reads::DestMask, false, false}, {"max", 2, true, Reads::DestMask, false, false},
        {"frc", 1, true, Reads::DestMask, false, false}, {"sqt", 1, true, Reads::DestMask, false, false},
        {"rsq", 1, true, Reads::DestMask, false, false}, {"pow", 2, true, Reads::DestMask, false, false},
        {"log", 1, true, Reads::DestMask, false, false}, {"exp", 1, true, Reads::DestMask, false, false},
        {"nrm", 1, true, Reads::Xyz, false, false},      {"sin", 1, true, Reads::DestMask, false, false},
        {"cos", 1, true, Reads::DestMask, false, false}, {"crs", 2, true, Reads::Xyz, false, false},
        {"dp3", 2, true, Reads::Xyz, false, false},      {"dp4", 2, true, Reads::Xyzw, false, false},
        {"abs", 1, true, Reads::DestMask, false, false}, {"neg", 1, true, Reads::DestMask, false, false},
        {"sat", 1, true, Reads::DestMask, false, false}, {"m33", 2, true, Reads::Xyz, false, false},
        {"m44", 2, true, Reads::Xyzw, false, false},     {"m34", 2, true, Reads::Xyzw, false, false},
        {"ddx", 1, true, Reads::DestMask, true, true},   {"ddy", 1, true, Reads::DestMask, true, true},
        {"ife", 2, false, Reads::X, false, true},        {"ine", 2, false, Reads::X, false, true},
        {"ifg", 2, false, Reads::X, false, true},        {"ifl", 2, false, Reads::X, false, true},
        {"els", 0, false, Reads::None, false, true},     {"eif", 0, false, Reads::None, false, true},
    };
    // kil has no destination, reads only the x of its operand, and is fragment-only.
    static const OpInfo kil = {"kil", 1, false, Reads::X, true, false};
    // tex reads the xy of its coordinate operand; its second token is the sampler, not a source.
    static const OpInfo tex = {"tex", 1, true, Reads::Xy, true, false};
    static const OpInfo compare[] = {
        {"sge", 2, true, Reads::DestMask, false, false}, {"slt", 2, true, Reads::DestMask, false, false},
        {"sgn", 1, true, Reads::DestMask, false, false}, {"seq", 2, true, Reads::DestMask, false, false},
        {"sne", 2, true, Reads::DestMask, false, false},
    };
    if (op <= AgalProgram::EIF) return &table[op];
    if (op == AgalProgram::KIL) return &kil;
    if (op == AgalProgram::TEX) return &tex;
    // For example SLT (42) maps to compare[1].
    if (op >= AgalProgram::SGE && op <= AgalProgram::SNE) return &compare[op - AgalProgram::SGE];
    return nullptr;
}

// Register prefix for messages. The same type code prints differently per program kind: type 1 is
// vc in a vertex program and fc in a fragment one. Unknown codes print "?".
const char* typeName(AgalProgram::Kind kind, std::uint8_t type) {
    const bool v = kind == AgalProgram::Kind::Vertex;
    switch (type) {
        case AgalProgram::kAttribute: return "va";
        case AgalProgram::kConstant: return v ? "vc" : "fc";
        case AgalProgram::kTemporary: return v ? "vt" : "ft";
        case AgalProgram::kOutput: return v ? "op" : "oc";
        case AgalProgram::kVarying: return "v";
        case AgalProgram::kSampler: return "fs";
        case AgalProgram::kDepthOutput: return "od";
        default: return "?";
    }
}

}  // namespace

AgalProgram AgalProgram::parse(std::span<const std::uint8_t> code, Kind expected) {
    const char* kindText = expected == Kind::Vertex ? "vertex" : "fragment";
    // The header alone is 7 bytes, so anything shorter, including an empty span, fails before any
    // byte is read.
    if (code.size() < 7) fail(std::string(kindText) + " program is empty or shorter than its header");
    if (code[0] != 0xA0) fail(std::string(kindText) + " program does not start with the AGAL magic byte 0xA0");
    AgalProgram p;
    // The version is bytes 1 to 4; only 1, 2 and 3 pass.
    p.version_ = u32(&code[1]);
    if (p.version_ < 1 || p.version_ > 3) fail("unsupported AGAL version " + std::to_string(p.version_));
    if (code[5] != 0xA1) fail(std::string(kindText) + " program has no shader type marker 0xA1");
    // Byte 6 must equal the Kind value. The message treats any nonzero byte as a fragment program.
    if (code[6] != static_cast<std::uint8_t>(expected)) {
        fail(std::string("a ") + (code[6] == 0 ? "vertex" : "fragment") + " program was given as the " + kindText +
             " program");
    }
    p.kind_ = expected;
    // The records must fill the rest exactly: 79 bytes give 3 instructions, while 80 bytes fail.
    if ((code.size() - 7) % 24 != 0) fail(std::string(kindText) + " program length is not 7 + 24 x instructions");
    const std::size_t count = (code.size() - 7) / 24;
    if (count == 0) fail(std::string(kindText) + " program has no instructions");
    // The limit depends only on the version, for example 200 instructions for version 1.
    if (count > static_cast<std::size_t>(instructionLimit(p.version_))) {
        fail(std::string(kindText) + " program has " + std::to_string(count) + " instructions; AGAL version " +
             std::to_string(p.version_) + " allows " + std::to_string(instructionLimit(p.version_)));
    }
    const bool vertex = expected == Kind::Vertex;
    // Constant limits come from the byte code's version here; the context's profile limits are
    // applied separately when constants are set.
    const int constantLimit = vertex ? vertexConstantLimit(p.version_) : fragmentConstantLimit(p.version_);
    // Bit c of entry n is set once component c of temporary n has been written. Destination
    // indexes are held below 32 before they index this array.
    std::array<std::uint8_t, 32> tempWritten{};  // component mask per temporary
    // nesting counts open if blocks; elseSeen holds one flag per open block recording whether its
    // els was seen.
    int nesting = 0;
    std::vector<bool> elseSeen;
    p.code_.reserve(count);

    // Checks one source and records what it uses. rows is how many consecutive registers are read:
    // 1 normally, 3 or 4 for the matrix operand of m33, m34 and m44. readMask lists the components
    // that must already be written when the source is a temporary.
    auto checkSource = [&](std::size_t i, const Source& s, const char* which, std::uint8_t readMask, int rows) {
        const char* name = typeName(expected, s.type);
        switch (s.type) {
            case kAttribute:
                if (!vertex) fail(std::string("fragment programs cannot read vertex attributes") + at(i));
                // A multi-row read must fit whole: for example, four rows from va6 reach va9, past
                // the 8 attributes of version 1.
                if (s.index + rows > attributeLimit(p.version_)) fail(std::string("attribute index out of range: va") + std::to_string(s.index) + at(i));
                // One bit per row read, so a 4-row read from va2 sets bits 2 to 5.
                for (int r = 0; r < rows; ++r) p.attributesRead_ |= 1u << (s.index + r);
                break;
            case kConstant:
                if (s.relative) {
                    if (!vertex) fail("relative addressing is only allowed in vertex programs" + at(i));
                    if (s.indexType == kAttribute) {
                        if (s.index >= attributeLimit(p.version_)) fail("index register out of range" + at(i));
                        p.attributesRead_ |= 1u << s.index;
                    } else if (s.indexType == kTemporary) {
                        // indexSelect is 0 to 3, so the bit is the single component used as the
                        // index.
                        const std::uint8_t bit = static_cast<std::uint8_t>(1u << s.indexSelect);
                        // The index check comes first so tempWritten is never read past the
                        // temporary file.
                        if (s.index >= temporaryLimit(p.version_) || !(tempWritten[s.index] & bit)) {
                            fail("the index register of a relative operand is read before it is written" + at(i));
                        }
                    } else {
                        fail("bad index register for relative addressing" + at(i));
                    }
                    // A relative read can reach any constant, which is why constantsUsed_ is
                    // widened to the whole file after the loop.
                    p.constantsRelative_ = true;
                } else {
                    if (s.index + rows > constantLimit) {
                        fail(std::string("constant register out of range: ") + name + std::to_string(s.index) +
                             " (the limit is " + std::to_string(constantLimit) + ")" + at(i));
                    }
                    // constantsUsed_ ends one past the highest register read: an m44 reading vc4
                    // leaves it at least 8.
                    if (s.index + rows > p.constantsUsed_) p.constantsUsed_ = s.index + rows;
                }
                break;
            case kTemporary:
                if (s.index + rows > temporaryLimit(p.version_)) fail(std::string("temporary register out of range: ") + name + std::to_string(s.index) + at(i));
                for (int r = 0; r < rows; ++r) {
                    // Every component in readMask must be written in every row. For example, after
                    // mov vt0.xy, reading vt0.xyz fails because the z bit is missing.
                    if ((tempWritten[static_cast<std::size_t>(s.index + r)] & readMask) != readMask) {
                        fail(std::string("temporary register ") + name + std::to_string(s.index + r) +
                             " is read (" + which + " operand) before all the components read were written" + at(i));
                    }
                }
                break;
            case kVarying:
                if (vertex) fail("vertex programs cannot read varyings" + at(i));
                if (s.index >= varyingLimit(p.version_)) fail("varying out of range: v" + std::to_string(s.index) + at(i));
                // Fragment reads go into the same mask that vertex writes do; checkLinkage
                // compares the two.
                p.varyings_ |= 1u << s.index;
                break;
            default:
                // Samplers, outputs and the depth output cannot be read as sources.
                fail(std::string("register type ") + std::to_string(s.type) + " cannot be read (" + which + " operand)" + at(i));
        }
        // This runs after the switch, so a relative flag on any non-constant type is refused here.
        if (s.relative && s.type != kConstant) fail("relative addressing is only allowed on constants" + at(i));
    };

    for (std::size_t i = 0; i < count; ++i) {
        // Record i starts at byte 7 + 24·i.
        const std::uint8_t* r = code.data() + 7 + 24 * i;
        Instruction in;
        in.opcode = u32(r);
        const OpInfo* info = opInfo(in.opcode);
        if (!info) fail("unknown opcode " + std::to_string(in.opcode) + at(i));
        if (info->version2 && p.version_ < 2) fail(std::string("opcode ") + info->name + " requires AGAL version 2" + at(i));
        if (info->fragmentOnly && vertex) fail(std::string("opcode ") + info->name + " is only allowed in fragment programs" + at(i));
        // Destination token: index u16, write mask in byte 6, register type in byte 7.
        in.dest = Destination{u16(r + 4), r[6], r[7]};
        // Decodes an 8-byte source token. The last u16 carries the relative flag in its top bit
        // and the index component in its low two bits.
        auto readSource = [](const std::uint8_t* t) {
            Source s;
            s.index = u16(t);
            s.offset = t[2];
            s.swizzle = t[3];
            s.type = t[4];
            s.indexType = t[5];
            const std::uint16_t sel = u16(t + 6);
            s.relative = (sel & 0x8000) != 0;
            s.indexSelect = static_cast<std::uint8_t>(sel & 3);
            return s;
        };
        in.a = readSource(r + 8);
        // For tex the second token is the sampler, so b keeps its default values.
        if (in.opcode == TEX) {
            in.sampler.index = u16(r + 16);
            in.sampler.bias = static_cast<std::int8_t>(r[18]);
            in.sampler.word = u32(r + 20);
        } else {
            in.b = readSource(r + 16);
        }

        // Components of the sources this opcode reads.
        std::uint8_t positions = 0;
        switch (info->reads) {
            // For example, mul with write mask .xz (5) reads positions 0 and 2 of each source.
            case Reads::DestMask: positions = in.dest.mask & 15; break;
            case Reads::Xyz: positions = 7; break;
            case Reads::Xyzw: positions = 15; break;
            case Reads::Xy: positions = 3; break;
            case Reads::X: positions = 1; break;
            case Reads::None: positions = 0; break;
        }
        // Maps the positions through the source swizzle: dp3 (positions 7) on a source swizzled
        // .xxxx reads only x, giving mask 1.
        auto componentsRead = [positions](const Source& s) {
            std::uint8_t m = 0;
            for (int q = 0; q < 4; ++q) {
                if (positions & (1 << q)) m |= static_cast<std::uint8_t>(1u << s.component(q));
            }
            return m;
        };

        // Only the destination type is checked here; its write is recorded after the sources, so
        // an instruction that reads and writes the same temporary still needs an earlier write.
        if (info->hasDest) {
            const std::uint8_t t = in.dest.type;
            // A write mask of zero is refused.
            if ((in.dest.mask & 15) == 0) fail(std::string("empty write mask") + at(i));
            if (vertex) {
                if (t != kTemporary && t != kOutput && t != kVarying) {
                    fail(std::string("register ") + typeName(expected, t) + " cannot be written in a vertex program" + at(i));
                }
            } else if (t != kTemporary && t != kOutput && t != kDepthOutput) {
                fail(std::string("register ") + typeName(expected, t) + " cannot be written in a fragment program" + at(i));
            }
        }
        // Every opcode with at least one operand has its first source checked; els and eif have
        // none.
        if (info->operands >= 1) {
            checkSource(i, in.a, "first", componentsRead(in.a), 1);
        }
        // Samplers must be fs0 to fs7, two-dimensional, and in formats 0 to 2. The options of the
        // first tex reading a sampler are kept; later tex instructions on the same sampler do not
        // replace them.
        if (in.opcode == TEX) {
            if (in.sampler.index >= samplerLimit()) fail("sampler out of range: fs" + std::to_string(in.sampler.index) + at(i));
            if (in.sampler.dimension() != 0) fail("only 2d samplers are supported (cube and 3d textures are not)" + at(i));
            if (in.sampler.format() > 2) fail("video textures are not supported" + at(i));
            const std::uint32_t bit = 1u << in.sampler.index;
            if (!(p.samplersUsed_ & bit)) {
                p.samplersUsed_ |= bit;
                p.samplers_[in.sampler.index] = in.sampler;
            }
        } else if (info->operands >= 2) {
            // For m33, m34 and m44 the second operand spans rows registers. Its mask is rebuilt
            // from the swizzle positions read in each row: 3 for m33, 4 for m34 and m44. For
            // example, m44 vt0, va0, vc4 reads vc4 to vc7.
            int rows = 1;
            std::uint8_t mask = componentsRead(in.b);
            if (in.opcode == M33) rows = 3, mask = 0;
            if (in.opcode == M44) rows = 4, mask = 0;
            if (in.opcode == M34) rows = 3, mask = 0;
            if (rows > 1) {
                // Each row register is read through the operand's swizzle.
                for (int q = 0; q < (in.opcode == M33 ? 3 : 4); ++q) mask |= static_cast<std::uint8_t>(1u << in.b.component(q));
            }
            checkSource(i, in.b, "second", mask, rows);
        }

        if (info->hasDest) {
            const std::uint8_t t = in.dest.type;
            // This bound keeps tempWritten in range before the per-type limits below apply.
            if (in.dest.index >= 32) fail("register index out of range" + at(i));
            switch (t) {
                case kTemporary:
                    if (in.dest.index >= temporaryLimit(p.version_)) fail("temporary register out of range" + at(i));
                    // The write is recorded only now, after this instruction's sources passed.
                    tempWritten[in.dest.index] |= in.dest.mask & 15;
                    // temporariesUsed_ is one past the highest temporary written.
                    if (in.dest.index + 1 > p.temporariesUsed_) p.temporariesUsed_ = in.dest.index + 1;
                    break;
                case kOutput:
                    // A vertex program has only op (index 0). A fragment program has oc0 in
                    // version 1 and oc0 to oc3 from version 2.
                    if (in.dest.index >= (vertex ? 1 : (p.version_ == 1 ? 1 : 4))) fail("output register out of range" + at(i));
                    p.outputsWritten_ |= 1u << in.dest.index;
                    break;
                case kVarying:
                    if (in.dest.index >= varyingLimit(p.version_)) fail("varying out of range: v" + std::to_string(in.dest.index) + at(i));
                    p.varyings_ |= 1u << in.dest.index;
                    break;
                case kDepthOutput:
                    if (in.dest.index != 0) fail("depth output out of range" + at(i));
                    p.writesDepth_ = true;
                    break;
                default: break;
            }
        }

        // Each if pushes a level and eif pops it; els is allowed once per level.
        switch (in.opcode) {
            case IFE: case INE: case IFG: case IFL:
                ++nesting;
                elseSeen.push_back(false);
                break;
            case ELS:
                // nesting == 0 short-circuits before back(), so the empty stack is never touched.
                if (nesting == 0 || elseSeen.back()) fail("els without a matching if" + at(i));
                elseSeen.back() = true;
                break;
            case EIF:
                if (nesting == 0) fail("eif without a matching if" + at(i));
                --nesting;
                elseSeen.pop_back();
                break;
            default: break;
        }
        p.code_.push_back(in);
    }
    // Any if left open at the end of the code is refused.
    if (nesting != 0) fail("a conditional block is not closed with eif");
    // Bit 0 stands for op in a vertex program and oc0 in a fragment one; it must be set in both
    // cases.
    if (vertex && !(p.outputsWritten_ & 1)) fail("the vertex program never writes the position output op");
    if (!vertex && !(p.outputsWritten_ & 1)) fail("the fragment program never writes the colour output oc");
    // A relative read can reach any register, so the whole file is counted as used.
    if (p.constantsRelative_) p.constantsUsed_ = constantLimit;
    return p;
}

// Reports only the lowest missing varying. For example, fragment mask 0b0110 against vertex mask
// 0b0010 leaves 0b0100, which names v2.
void AgalProgram::checkLinkage(const AgalProgram& vertex, const AgalProgram& fragment) {
    const std::uint32_t missing = fragment.varyings() & ~vertex.varyings();
    if (missing) {
        int v = 0;
        while (!(missing & (1u << v))) ++v;
        throw lang::Error("AGAL validation failed: the fragment program reads varying v" + std::to_string(v) +
                          ", which the vertex program never writes");
    }
}

}  // namespace host::display3D
