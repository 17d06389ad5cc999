/*
 * Assembles shader source text into the byte code a Program3D is uploaded with: assemble writes a
 * seven-byte header, reads the text line by line through AgalTokenizer, and turns each line with a
 * known opcode into one 24-byte record. The opcode and sampler tables are constant; the sorted
 * opcode index is built by the first MiniAssembler, and the register table is rewritten by every
 * assemble call for its version and limit switch, so both are shared by all assemblers. An
 * Assembly carries one call's settings and writes into the assembler's code_ and error_; the first
 * error stops the loop, empties the code and is traced with its line. assemble2 assembles a vertex
 * and a fragment text and uploads both into a new program of the given context.
 */
#include "com/gpu/utils/MiniAssembler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "com/gpu/utils/AgalTokenizer.h"
#include "host/display3D/Context3D.h"
#include "host/display3D/Program3D.h"
#include "host/trace.h"
#include "host/utils/timers.h"
#include "lang/Number.h"

namespace com::gpu::utils {

namespace {

// ---------------------------------------------------------------------------------------------
// Tables

// Opcode flags.
constexpr std::uint32_t OP_SCALAR = 1;
constexpr std::uint32_t OP_SPECIAL_TEX = 8;
constexpr std::uint32_t OP_SPECIAL_MATRIX = 16;
constexpr std::uint32_t OP_FRAG_ONLY = 32;
constexpr std::uint32_t OP_VERT_ONLY = 64;
constexpr std::uint32_t OP_NO_DEST = 128;
constexpr std::uint32_t OP_VERSION2 = 256;
constexpr std::uint32_t OP_INCNEST = 512;
constexpr std::uint32_t OP_DECNEST = 1024;

// Register flags.
constexpr std::uint32_t REG_WRITE = 1;
constexpr std::uint32_t REG_READ = 2;
// REG_FRAG and REG_VERT decide which kind of program may name a register; Assembly::operand
// rejects a register without the flag for its kind.
constexpr std::uint32_t REG_FRAG = 32;
constexpr std::uint32_t REG_VERT = 64;

// Sampler field positions in the sampler word.
constexpr std::uint32_t SAMPLER_TYPE_SHIFT = 8;
// Each sampler option sets a four-bit field at its shift in the 32-bit sampler word;
// Assembly::operand clears the field before setting it, except the special field, whose options
// accumulate, so "centroid single" leaves 3 there.
constexpr std::uint32_t SAMPLER_DIM_SHIFT = 12;
constexpr std::uint32_t SAMPLER_SPECIAL_SHIFT = 16;
constexpr std::uint32_t SAMPLER_REPEAT_SHIFT = 20;
constexpr std::uint32_t SAMPLER_MIPMAP_SHIFT = 24;
constexpr std::uint32_t SAMPLER_FILTER_SHIFT = 28;

// One row of OPCODES: the mnemonic, the operand count a line must supply exactly, the 32-bit code
// that opens the record, and the OP_ flags checked per line and per operand.
class OpCode {
public:
    constexpr OpCode(std::string_view name, std::uint32_t numRegister, std::uint32_t emitCode, std::uint32_t flags)
        : name_(name), numRegister_(numRegister), emitCode_(emitCode), flags_(flags) {}
    constexpr std::string_view name() const { return name_; }
    constexpr std::uint32_t numRegister() const { return numRegister_; }
    constexpr std::uint32_t emitCode() const { return emitCode_; }
    constexpr std::uint32_t flags() const { return flags_; }
    std::string toString() const {
        return "[OpCode name=\"" + std::string(name_) + "\", numRegister=" + lang::str(numRegister_) +
               ", emitCode=" + lang::str(emitCode_) + ", flags=" + lang::str(flags_) + "]";
    }

private:
    std::string_view name_;
    std::uint32_t numRegister_, emitCode_, flags_;
};

// One row of REGMAP: emitCode is the register-type byte of an operand token and range the highest
// index accepted, so range 7 allows indices 0 to 7.
class Register {
public:
    constexpr Register(std::string_view name, std::string_view longName, std::uint32_t emitCode, std::uint32_t range,
                       std::uint32_t flags)
        : name_(name), longName_(longName), emitCode_(emitCode), range_(range), flags_(flags) {}
    constexpr std::string_view name() const { return name_; }
    constexpr std::string_view longName() const { return longName_; }
    constexpr std::uint32_t emitCode() const { return emitCode_; }
    constexpr std::uint32_t range() const { return range_; }
    constexpr std::uint32_t flags() const { return flags_; }
    std::string toString() const {
        return "[Register name=\"" + std::string(name_) + "\", longName=\"" + std::string(longName_) +
               "\", emitCode=" + lang::str(emitCode_) + ", range=" + lang::str(range_) +
               ", flags=" + lang::str(flags_) + "]";
    }

private:
    std::string_view name_, longName_;
    std::uint32_t emitCode_, range_, flags_;
};

// One sampler option word: flag is the bit shift of its field in the sampler word and mask the
// value placed there.
class Sampler {
public:
    constexpr Sampler(std::string_view name, std::uint32_t flag, std::uint32_t mask)
        : name_(name), flag_(flag), mask_(mask) {}
    constexpr std::string_view name() const { return name_; }
    constexpr std::uint32_t flag() const { return flag_; }
    constexpr std::uint32_t mask() const { return mask_; }
    std::string toString() const {
        return "[Sampler name=\"" + std::string(name_) + "\", flag=\"" + lang::str(flag_) +
               "\", mask=" + lang::str(mask_) + "]";
    }

private:
    std::string_view name_;
    std::uint32_t flag_, mask_;
};

// Mnemonics are matched on exactly three bytes and case-sensitively, so "MOV" is no opcode;
// numRegister includes the destination, so "add" takes three operands, "kil" one, and "els" and
// "eif" none.
constexpr std::array<OpCode, 41> OPCODES = {{
    {"mov", 2, 0x00, 0},
    {"add", 3, 0x01, 0},
    {"sub", 3, 0x02, 0},
    {"mul", 3, 0x03, 0},
    {"div", 3, 0x04, 0},
    {"rcp", 2, 0x05, 0},
    {"min", 3, 0x06, 0},
    {"max", 3, 0x07, 0},
    {"frc", 2, 0x08, 0},
    {"sqt", 2, 0x09, 0},
    {"rsq", 2, 0x0a, 0},
    {"pow", 3, 0x0b, 0},
    {"log", 2, 0x0c, 0},
    {"exp", 2, 0x0d, 0},
    {"nrm", 2, 0x0e, 0},
    {"sin", 2, 0x0f, 0},
    {"cos", 2, 0x10, 0},
    {"crs", 3, 0x11, 0},
    {"dp3", 3, 0x12, 0},
    {"dp4", 3, 0x13, 0},
    {"abs", 2, 0x14, 0},
    {"neg", 2, 0x15, 0},
    {"sat", 2, 0x16, 0},
    {"m33", 3, 0x17, OP_SPECIAL_MATRIX},
    {"m44", 3, 0x18, OP_SPECIAL_MATRIX},
    {"m34", 3, 0x19, OP_SPECIAL_MATRIX},
    {"ddx", 2, 0x1a, OP_VERSION2 | OP_FRAG_ONLY},
    {"ddy", 2, 0x1b, OP_VERSION2 | OP_FRAG_ONLY},
    {"ife", 2, 0x1c, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
    {"ine", 2, 0x1d, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
    {"ifg", 2, 0x1e, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
    {"ifl", 2, 0x1f, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
    {"els", 0, 0x20, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_DECNEST | OP_SCALAR},
    {"eif", 0, 0x21, OP_NO_DEST | OP_VERSION2 | OP_DECNEST | OP_SCALAR},
    // 0x22 to 0x26 are unused
    {"kil", 1, 0x27, OP_NO_DEST | OP_FRAG_ONLY},
    {"tex", 3, 0x28, OP_FRAG_ONLY | OP_SPECIAL_TEX},
    {"sge", 3, 0x29, 0},
    {"slt", 3, 0x2a, 0},
    {"sgn", 2, 0x2b, 0},
    {"seq", 3, 0x2c, 0},
    {"sne", 3, 0x2d, 0},
}};

// Several names share a value ("dxt1" and "compressed", "repeat" and "wrap", "mipnone" and
// "nomip"); outside the special field a later option of the same field replaces an earlier one.
// Lookup compares whole words case-sensitively, in table order.
constexpr std::array<Sampler, 27> SAMPLERS = {{
    {"rgba", SAMPLER_TYPE_SHIFT, 0},
    {"compressed", SAMPLER_TYPE_SHIFT, 1},
    {"compressedalpha", SAMPLER_TYPE_SHIFT, 2},
    {"dxt1", SAMPLER_TYPE_SHIFT, 1},
    {"dxt5", SAMPLER_TYPE_SHIFT, 2},
    {"video", SAMPLER_TYPE_SHIFT, 3},
    {"2d", SAMPLER_DIM_SHIFT, 0},
    {"cube", SAMPLER_DIM_SHIFT, 1},
    {"3d", SAMPLER_DIM_SHIFT, 2},
    {"centroid", SAMPLER_SPECIAL_SHIFT, 1},
    {"single", SAMPLER_SPECIAL_SHIFT, 2},
    {"ignoresampler", SAMPLER_SPECIAL_SHIFT, 4},
    {"clamp", SAMPLER_REPEAT_SHIFT, 0},
    {"repeat", SAMPLER_REPEAT_SHIFT, 1},
    {"wrap", SAMPLER_REPEAT_SHIFT, 1},
    {"clamp_u_repeat_v", SAMPLER_REPEAT_SHIFT, 2},
    {"repeat_u_clamp_v", SAMPLER_REPEAT_SHIFT, 3},
    {"mipnone", SAMPLER_MIPMAP_SHIFT, 0},
    {"nomip", SAMPLER_MIPMAP_SHIFT, 0},
    {"mipnearest", SAMPLER_MIPMAP_SHIFT, 1},
    {"miplinear", SAMPLER_MIPMAP_SHIFT, 2},
    {"nearest", SAMPLER_FILTER_SHIFT, 0},
    {"linear", SAMPLER_FILTER_SHIFT, 1},
    {"anisotropic2x", SAMPLER_FILTER_SHIFT, 2},
    {"anisotropic4x", SAMPLER_FILTER_SHIFT, 3},
    {"anisotropic8x", SAMPLER_FILTER_SHIFT, 4},
    {"anisotropic16x", SAMPLER_FILTER_SHIFT, 5},
}};

// OPMAP: the opcode rows keyed by their three letters packed into one integer, sorted for
// binary search. Built once, by the first assembler constructed.
struct OpKey {
    std::uint32_t key;
    const OpCode* op;
};
// Filled and sorted by init(); until then every key is 0, which no three-character name packs to,
// so every lookup finds nothing.
std::array<OpKey, OPCODES.size()> sOpMap;
bool sInitialized = false;

// Packs the first three bytes into the low 24 bits, first byte lowest, e.g. "add" gives 'a' | 'd'
// << 8 | 'd' << 16; the caller must pass at least three characters.
constexpr std::uint32_t packOp(std::string_view s) noexcept {
    return static_cast<unsigned char>(s[0]) | static_cast<unsigned char>(s[1]) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16;
}

// The mnemonics are distinct, so their keys are too, and the sorted array with lower_bound serves
// as the map.
void init() {
    sInitialized = true;
    for (std::size_t i = 0; i < OPCODES.size(); ++i) sOpMap[i] = {packOp(OPCODES[i].name()), &OPCODES[i]};
    std::sort(sOpMap.begin(), sOpMap.end(), [](const OpKey& a, const OpKey& b) { return a.key < b.key; });
}

// Returns nullptr for an unknown mnemonic; the only caller has already checked that the text
// starts with three word characters, so three bytes exist.
const OpCode* findOpCode(std::string_view three) noexcept {
    const std::uint32_t key = packOp(three);
    const auto it = std::lower_bound(sOpMap.begin(), sOpMap.end(), key,
                                     [](const OpKey& e, std::uint32_t k) { return e.key < k; });
    return (it != sOpMap.end() && it->key == key) ? it->op : nullptr;
}

const Sampler* findSampler(std::string_view word) noexcept {
    for (const Sampler& s : SAMPLERS)
        if (s.name() == word) return &s;
    return nullptr;
}

// REGMAP: the ten registers, refilled for the version and limit switch of every assembly.
enum RegId : std::size_t { VA, VC, VT, VO, VI, FC, FT, FS, FO, FD, NUM_REGS };
// Rows hold only names until initregmap fills emit codes, ranges and flags at the start of each
// assemble call; findRegister hands out pointers into this array, so the rows they see are those
// of the current call.
std::array<Register, NUM_REGS> sRegMap = {{
    {"va", "", 0, 0, 0}, {"vc", "", 0, 0, 0}, {"vt", "", 0, 0, 0}, {"vo", "", 0, 0, 0}, {"vi", "", 0, 0, 0},
    {"fc", "", 0, 0, 0}, {"ft", "", 0, 0, 0}, {"fs", "", 0, 0, 0}, {"fo", "", 0, 0, 0}, {"fd", "", 0, 0, 0},
}};

// ignorelimits turns every range into 1024. Version 1 gives va 7, vc 127, vt and ft 7, fc 27;
// version 2 gives va 7, vc 249, fc 63; later versions va 15 and fc 199. With version 1 the range
// of fd is the largest 32-bit value, so no index is refused for it.
void initregmap(std::uint32_t version, bool ignorelimits) {
    auto r = [ignorelimits](std::uint32_t range) { return ignorelimits ? 1024u : range; };
    const bool v1 = version == 1;
    sRegMap[VA] = {"va", "vertex attribute", 0, r((version == 1 || version == 2) ? 7u : 15u), REG_VERT | REG_READ};
    sRegMap[VC] = {"vc", "vertex constant", 1, r(v1 ? 127u : 249u), REG_VERT | REG_READ};
    sRegMap[VT] = {"vt", "vertex temporary", 2, r(v1 ? 7u : 25u), REG_VERT | REG_WRITE | REG_READ};
    sRegMap[VO] = {"vo", "vertex output", 3, r(0u), REG_VERT | REG_WRITE};
    sRegMap[VI] = {"vi", "varying", 4, r(v1 ? 7u : 9u), REG_VERT | REG_FRAG | REG_READ | REG_WRITE};
    sRegMap[FC] = {"fc", "fragment constant", 1, r(v1 ? 27u : version == 2 ? 63u : 199u), REG_FRAG | REG_READ};
    sRegMap[FT] = {"ft", "fragment temporary", 2, r(v1 ? 7u : 25u), REG_FRAG | REG_WRITE | REG_READ};
    sRegMap[FS] = {"fs", "texture sampler", 5, r(7u), REG_FRAG | REG_READ};
    sRegMap[FO] = {"fo", "fragment output", 3, r(v1 ? 0u : 3u), REG_FRAG | REG_WRITE};
    sRegMap[FD] = {"fd", "fragment depth output", 6, r(v1 ? 0xFFFFFFFFu : 0u), REG_FRAG | REG_WRITE};
}

// Looks a name up in REGMAP, aliases included; the lookup is case-sensitive.
const Register* findRegister(std::string_view name) noexcept {
    // A lone "v" or "i" is the varying register; the two-letter aliases are "fi" for the varying,
    // "op" for vertex output, "oc" for fragment output and "od" for depth output. Names are
    // compared case-sensitively, so "VC" fails although the operand scanner accepts it.
    if (name.size() == 1) return (name[0] == 'i' || name[0] == 'v') ? &sRegMap[VI] : nullptr;
    if (name.size() != 2) return nullptr;
    const char a = name[0], b = name[1];
    if (a == 'v') {
        switch (b) {
            case 'a': return &sRegMap[VA];
            case 'c': return &sRegMap[VC];
            case 't': return &sRegMap[VT];
            case 'o': return &sRegMap[VO];
            case 'i': return &sRegMap[VI];
            default: return nullptr;
        }
    }
    if (a == 'f') {
        switch (b) {
            case 'c': return &sRegMap[FC];
            case 't': return &sRegMap[FT];
            case 's': return &sRegMap[FS];
            case 'o': return &sRegMap[FO];
            case 'd': return &sRegMap[FD];
            case 'i': return &sRegMap[VI];
            default: return nullptr;
        }
    }
    if (a == 'o') {
        switch (b) {
            case 'p': return &sRegMap[VO];
            case 'c': return &sRegMap[FO];
            case 'd': return &sRegMap[FD];
            default: return nullptr;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Small scanners for the sub-patterns applied to one operand

inline bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool isLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// First occurrence of a two-character text. Lines and operands are short, so a plain loop beats
// the library search with its call overhead.
inline std::size_t findPair(std::string_view s, char a, char b) noexcept {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == a && s[i + 1] == b) return i;
    return std::string_view::npos;
}

// "\d+", first match; empty when there is none.
std::string_view firstDigits(std::string_view s) noexcept {
    // For example "12.x" gives "12", and "x" gives an empty view, which digitsToUint reads as 0.
    std::size_t b = 0;
    while (b < s.size() && !isDigit(s[b])) ++b;
    std::size_t e = b;
    while (e < s.size() && isDigit(s[e])) ++e;
    return s.substr(b, e - b);
}

// A digit run read as a number and converted to an unsigned 32-bit integer (wrapping; a run
// too long for a double gives infinity, hence 0).
std::uint32_t digitsToUint(std::string_view digits) noexcept {
    if (digits.empty()) return 0;
    // Nine digits are at most 999,999,999, which fits in 32 bits, so short runs take the direct
    // loop; longer runs go through the number parser and its 32-bit conversion.
    if (digits.size() <= 9) {
        std::uint32_t v = 0;
        for (char c : digits) v = v * 10 + static_cast<std::uint32_t>(c - '0');
        return v;
    }
    return lang::toUint32(lang::parseNumber(digits));
}

// "[A-Za-z]{1,2}", first match; empty when there is none. With `atStart` it must begin at 0.
std::string_view firstLetters(std::string_view s, bool atStart) noexcept {
    // With atStart, "vc0.x" gives "vc" and "0x" gives an empty view, which no register matches;
    // without it, "[va0.x+5]" skips the bracket and gives "va".
    std::size_t b = 0;
    if (!atStart)
        while (b < s.size() && !isLetter(s[b])) ++b;
    std::size_t e = b;
    while (e < s.size() && e - b < 2 && isLetter(s[e])) ++e;
    return s.substr(b, e - b);
}

// "(\.[xyzw]{1,N})" without the case flag, first match; empty when there is none.
std::string_view firstComponents(std::string_view s, std::size_t maxLetters) noexcept {
    auto comp = [](char c) { return c == 'x' || c == 'y' || c == 'z' || c == 'w'; };
    // Only lower-case components count, so "ft0.XY" yields nothing and the operand gets the
    // default mask or swizzle; "0.xyzw" with maxLetters 4 gives ".xyzw", and "[va0.x+5]" with 1
    // gives ".x".
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '.' || !comp(s[i + 1])) continue;
        std::size_t k = 1;
        while (k < maxLetters && i + 1 + k < s.size() && comp(s[i + 1 + k])) ++k;
        return s.substr(i, 1 + k);
    }
    return {};
}

// Component code of a letter: its distance from "x" as an unsigned number, anything above 2
// (that is "w", which lies before "x") counting as 3.
inline std::uint32_t componentCode(char c) noexcept {
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - 'x';
    return v > 2 ? 3 : v;
}

// ---------------------------------------------------------------------------------------------
// One assembly

struct Assembly {
    // These are the assembler's code_ and error_: finished records are appended to out, and a
    // non-empty error is the only failure signal line() gives.
    std::vector<std::uint8_t>& out;
    std::string& error;
    bool fragment;
    std::uint32_t version;
    bool debug;
    bool verbose;

    Assembly(std::vector<std::uint8_t>& out, std::string& error, bool fragment, std::uint32_t version, bool debug,
             bool verbose)
        : out(out), error(error), fragment(fragment), version(version), debug(debug), verbose(verbose) {}

    // One instruction record: the opcode, the operand tokens and the zero fill up to 24 bytes
    // (the tokens never take more than the 160 bits after the opcode).
    std::uint8_t record[24] = {};
    // Write index into record; the put helpers write little-endian, low half first, so put32(0x28)
    // stores 28 00 00 00.
    std::size_t recordPos = 0;

    void put8(std::uint32_t v) { record[recordPos++] = static_cast<std::uint8_t>(v); }
    void put16(std::uint32_t v) {
        put8(v);
        put8(v >> 8);
    }
    void put32(std::uint32_t v) {
        put16(v);
        put16(v >> 16);
    }

    void line(std::size_t i, std::string_view rawLine, std::int32_t& numOpcodes);
    // Returns false after an error.
    bool operand(std::size_t j, const OpCode& op, const AgalTokenizer::Operand& operandToken,
                 std::string_view options);
};

// Trims the line, drops a "//" comment, cuts the options group "<...>" off the end, looks the
// opcode up from the first three characters, checks version and program kind, then writes the
// opcode and each operand into record. A line with no known opcode is skipped, with a warning only
// when at least three UTF-16 units remain, so blank and short lines pass silently.
void Assembly::line(std::size_t i, std::string_view rawLine, std::int32_t& numOpcodes) {
    std::string_view text = AgalTokenizer::trim(rawLine);
    // The comment is cut before the options group is searched, so a "<" inside a comment opens no
    // group.
    if (const std::size_t c = findPair(text, '/', '/'); c != std::string_view::npos) text = text.substr(0, c);
    std::string_view options;
    if (const std::size_t g = AgalTokenizer::findOptionsGroup(text); g != std::string_view::npos) {
        options = text.substr(g);
        text = text.substr(0, g);
    }

    const OpCode* op = nullptr;
    if (AgalTokenizer::startsWithThreeWordChars(text)) {
        op = findOpCode(text.substr(0, 3));
        if (debug) host::trace(op ? op->toString() : std::string("null"));
    }
    if (!op) {
        if (AgalTokenizer::utf16Length(text) >= 3)
            host::trace("warning: bad line " + lang::str(static_cast<std::uint64_t>(i)) + ": " + std::string(rawLine));
        return;
    }
    // The mnemonic is cut off before operands are searched, because its own letters would
    // otherwise match the operand pattern, e.g. the "o" of "mov".
    const std::string_view rest = text.substr(3);

    // These checks come before anything is written, so a refused opcode leaves record and out
    // unchanged.
    if ((op->flags() & OP_VERSION2) && version < 2) {
        error = "error: opcode requires version 2.";
        return;
    }
    if ((op->flags() & OP_VERT_ONLY) && fragment) {
        error = "error: opcode is only allowed in vertex programs.";
        return;
    }
    if ((op->flags() & OP_FRAG_ONLY) && !fragment) {
        error = "error: opcode is only allowed in fragment programs.";
        return;
    }
    if (verbose) host::trace("emit opcode=" + op->toString());
    // The record is cleared for every instruction, so bytes the operands do not write stay zero up
    // to 24.
    std::memset(record, 0, sizeof record);
    recordPos = 0;
    put32(op->emitCode());
    // The count is raised before the test, so the opcode that goes past MAX_OPCODES is the one
    // reported, and its record is never appended.
    if (++numOpcodes > MiniAssembler::MAX_OPCODES) {
        error = "error: too many opcodes. maximum is " + lang::str(MiniAssembler::MAX_OPCODES) + ".";
        return;
    }

    // Operands: no opcode takes more than three, so slot 3 takes every operand beyond the third,
    // which is only counted.
    AgalTokenizer::Operand operands[4];
    std::uint32_t count = 0;
    // Slot 3 is overwritten by every operand past the third, so count still reaches the true
    // number, e.g. five for a line with five operands, and the mismatch below reports it.
    for (std::size_t pos = 0; AgalTokenizer::nextOperand(rest, pos, operands[count < 3 ? count : 3]);) ++count;
    if (count != op->numRegister()) {
        error = "error: wrong number of operands. found " + lang::str(count) + " but expected " +
                lang::str(op->numRegister()) + ".";
        return;
    }

    // Operands are encoded in order; the first failing one returns with error set, and the record
    // is not appended.
    for (std::uint32_t j = 0; j < count; ++j)
        if (!operand(j, *op, operands[j], options)) return;
    // Every accepted instruction adds exactly 24 bytes to out.
    out.insert(out.end(), record, record + sizeof record);
}

bool Assembly::operand(std::size_t j, const OpCode& op, const AgalTokenizer::Operand& token,
                       std::string_view options) {
    auto jText = [j] { return lang::str(static_cast<std::uint64_t>(j)); };  // error texts only

    // A relative operand "vc[va0.x+5].xy" is read as "vc0.xy"; the brackets are looked at below.
    std::string_view bracket;
    std::string relativeText;
    std::string_view opnd = token.text;
    if (token.relative) {
        // bracketBegin is always 2, just after "vc", so "vc[va0.x+5].xy" gives bracket "[va0.x+5]"
        // while the rest is read as "vc0.xy".
        bracket = token.text.substr(token.bracketBegin, token.bracketEnd - token.bracketBegin);
        relativeText.reserve(token.text.size());
        relativeText.append(token.text.substr(0, token.bracketBegin));
        relativeText += '0';
        relativeText.append(token.text.substr(token.bracketEnd));
        opnd = relativeText;
        if (verbose) host::trace("IS REL");
    }

    // The register name is the one or two letters at the very start; a non-letter there gives an
    // empty name and the error below.
    const Register* reg = findRegister(firstLetters(opnd, true));
    if (debug) host::trace(reg ? reg->toString() : std::string("null"));
    if (!reg) {
        error = "error: could not find register name for operand " + jText() + " (" + std::string(opnd) + ").";
        return false;
    }
    // In a fragment program the register must carry REG_FRAG and may not be relative; in a vertex
    // program it must carry REG_VERT. The varying register carries both.
    if (fragment) {
        if (!(reg->flags() & REG_FRAG)) {
            error = "error: register operand " + jText() + " (" + std::string(opnd) + ") only allowed in vertex programs.";
            return false;
        }
        if (token.relative) {
            error = "error: register operand " + jText() + " (" + std::string(opnd) +
                    ") relative adressing not allowed in fragment programs.";
            return false;
        }
    } else if (!(reg->flags() & REG_VERT)) {
        error = "error: register operand " + jText() + " (" + std::string(opnd) + ") only allowed in fragment programs.";
        return false;
    }

    // What follows the register's name; an alias ("v0", "oc", "op") just loses its first letter.
    if (const std::size_t at = findPair(opnd, reg->name()[0], reg->name()[1]); at != std::string_view::npos)
        opnd = opnd.substr(at + reg->name().size());
    else
        opnd = opnd.substr(1);

    // For a relative operand the index is the first digit run inside the brackets, e.g. 2 for
    // "[va2.x+5]"; otherwise it is the first digit run after the name, and 0 when there is none.
    const std::uint32_t index = digitsToUint(firstDigits(token.relative ? bracket : opnd));
    // The limit is inclusive: with range 7, index 7 passes and 8 fails with "limit of 8".
    if (index > reg->range()) {
        error = "error: register operand " + jText() + " (" + std::string(opnd) + ") index exceeds limit of " +
                lang::str(static_cast<std::uint64_t>(reg->range()) + 1) + ".";
        return false;
    }

    const std::string_view suffix = firstComponents(opnd, 4);
    // Only the first operand of an opcode with a destination is a destination, so for ife or kil
    // the first operand is a source; the third operand of tex is the sampler.
    const bool isDest = j == 0 && !(op.flags() & OP_NO_DEST);
    const bool isSampler = j == 2 && (op.flags() & OP_SPECIAL_TEX);
    if (isDest && token.relative) {
        error = "error: relative can not be destination";
        return false;
    }

    std::uint32_t maskOrSwizzle;
    // A destination gets one bit per named component, e.g. ".xz" gives 1 | 4 = 5, and 0x0F by
    // default. A source gets two bits per position with the last letter repeated to fill four,
    // e.g. ".xy" gives 0 | 1<<2 | 1<<4 | 1<<6 = 0x54; the default 0xE4 is x, y, z, w in order.
    if (!suffix.empty()) {
        maskOrSwizzle = 0;
        std::uint32_t code = 0;
        std::size_t k = 1;
        for (; k < suffix.size(); ++k) {
            code = componentCode(suffix[k]);
            if (isDest) maskOrSwizzle |= 1u << code;
            else maskOrSwizzle |= code << ((k - 1) * 2);
        }
        if (!isDest)
            for (; k <= 4; ++k) maskOrSwizzle |= code << ((k - 1) * 2);
    } else {
        maskOrSwizzle = isDest ? 0x0F : 0xE4;
    }

    std::uint32_t indexRegType = 0;
    std::uint32_t indexSelect = 0;
    std::uint32_t offset = 0;
    if (token.relative) {
        // The index register is the first one or two letters inside the bracket, e.g. "va"; any
        // name findRegister knows is taken, aliases included.
        const std::string_view indexLetters = firstLetters(bracket, false);
        const Register* indexReg = findRegister(indexLetters);
        if (!indexReg) {
            error = "error: bad index register";
            return false;
        }
        indexRegType = indexReg->emitCode();
        // The select is the first lower-case ".x"-style component inside the bracket; "[va0.x+5]"
        // gives code 0.
        const std::string_view select = firstComponents(bracket, 1);
        if (select.empty()) {
            error = "error: bad index register select";
            return false;
        }
        indexSelect = componentCode(select[1]);
        // "\+\d{1,3}", first match.
        for (std::size_t plus = bracket.find('+'); plus != std::string_view::npos; plus = bracket.find('+', plus + 1)) {
            std::size_t e = plus + 1;
            while (e < bracket.size() && e - plus <= 3 && isDigit(bracket[e])) ++e;
            if (e > plus + 1) {
                offset = digitsToUint(bracket.substr(plus + 1, e - plus - 1));
                break;
            }
        }
        // Three digits can reach 999 but the offset is written as one byte, so "+300" is refused.
        if (offset > 255) {
            error = "error: index offset " + lang::str(offset) + " out of bounds. [0..255]";
            return false;
        }
        if (verbose)
            host::trace("RELATIVE: type=" + lang::str(indexRegType) + "==" + std::string(indexLetters) +
                        " sel=" + lang::str(indexSelect) + "==" + std::string(select) + " idx=" + lang::str(index) +
                        " offset=" + lang::str(offset));
    }

    if (verbose)
        host::trace("  emit argcode=" + reg->toString() + "[" + lang::str(index) + "][" + lang::str(maskOrSwizzle) + "]");

    // A destination token is 4 bytes: the 16-bit index, the write mask and the register type.
    if (isDest) {
        put16(index);
        put8(maskOrSwizzle);
        put8(reg->emitCode());
    } else if (isSampler) {
        if (verbose) host::trace("  emit sampler");
        // The sampler token is 8 bytes: the 16-bit sampler index, a bias byte, a zero byte and the
        // 32-bit word, which starts from 5 and gets one field per recognised option word.
        std::uint32_t word = 5;
        double bias = 0;
        std::size_t pos = 0;
        std::string_view word_;
        // Option words come from the line's "<...>" group; a word that is no sampler name is
        // parsed as the bias, so "<2d, linear, -0.5>" sets a bias of -0.5, and the last such word
        // wins.
        while (AgalTokenizer::nextOptionWord(options, pos, word_)) {
            if (verbose) host::trace("    opt: " + std::string(word_));
            if (const Sampler* s = findSampler(word_)) {
                if (s->flag() != SAMPLER_SPECIAL_SHIFT) word &= ~(0xFu << s->flag());
                word |= s->mask() << s->flag();
            } else {
                bias = lang::parseNumber(word_);
                if (verbose) host::trace("    bias: " + lang::str(bias));
            }
        }
        put16(index);
        // The bias is stored in eighths: -0.5 gives -4, kept as its low byte 0xFC.
        put8(static_cast<std::uint32_t>(lang::toInt32(bias * 8.0)));
        put8(0);
        put32(word);
        if (verbose) host::trace("    bits: " + lang::str(word - 5));
    } else {
        // An opcode without destination gets four zero bytes where the destination token would be,
        // so its sources start at the same place as in other records.
        if (j == 0) {  // the first operand of an opcode without destination
            put32(0);
            }
        // A source token is 8 bytes: 16-bit index, offset, swizzle, register type, index register
        // type, and a 16-bit select with bit 15 set for a relative operand.
        put16(index);
        put8(offset);
        put8(maskOrSwizzle);
        put8(reg->emitCode());
        put8(indexRegType);
        put16(token.relative ? (indexSelect | 0x8000u) : 0u);
    }
    return true;
}

}  // namespace

// The first construction builds the opcode index that every later assembler uses.
MiniAssembler::MiniAssembler(bool debugging) : debugEnabled_(debugging) {
    if (!sInitialized) init();
}

lang::Ref<host::utils::ByteArray> MiniAssembler::assemble(std::string_view mode, std::string_view source,
                                                          std::uint32_t version, bool ignorelimits) {
    // The runtime's clock, for the verbose timing line only.
    const std::int32_t start = verbose ? host::utils::getTimer() : 0;
    code_.clear();
    error_.clear();

    bool fragment = false;
    if (mode == FRAGMENT) {
        fragment = true;
    } else if (mode != VERTEX) {
        error_ = "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"" + std::string(mode) + "\".";
    }

    Assembly a(code_, error_, fragment, version, debugEnabled_, verbose);
    // The header: 0xA0, the version as four little-endian bytes, 0xA1, then 1 for a fragment or 0
    // for a vertex program.
    const std::uint8_t header[7] = {0xA0,
                                    static_cast<std::uint8_t>(version),
                                    static_cast<std::uint8_t>(version >> 8),
                                    static_cast<std::uint8_t>(version >> 16),
                                    static_cast<std::uint8_t>(version >> 24),
                                    0xA1,
                                    static_cast<std::uint8_t>(fragment ? 1 : 0)};
    code_.insert(code_.end(), header, header + sizeof header);

    // The register table is refilled before the first line, because its ranges depend on this
    // call's version and limit switch.
    initregmap(version, ignorelimits);

    std::size_t pos = 0;
    std::size_t i = 0;
    std::string_view line = AgalTokenizer::nextLine(source, pos);
    std::int32_t numOpcodes = 0;
    // The loop stops on the first error or after the last line; nextLine sets pos to npos when it
    // returns the final line, so a text ending in a break assembles one more, empty line.
    while (error_.empty()) {
        a.line(i, line, numOpcodes);
        if (!error_.empty() || pos == std::string_view::npos) break;
        line = AgalTokenizer::nextLine(source, pos);
        ++i;
    }

    if (!error_.empty()) {
        // i and line still name the failing line, counted from 0.
        error_ += "\n  at line " + lang::str(static_cast<std::uint64_t>(i)) + " " + std::string(line);
        // On error the result holds no bytes at all, not a partial program.
        code_.clear();
        host::trace(error_);
    }

    // As if written in place: little endian, the position after the last byte.
    agalcode_ = lang::make<host::utils::ByteArray>(code_.data(), code_.size());
    agalcode_->setEndian(host::utils::Endian::littleEndian);
    agalcode_->setPosition(static_cast<std::uint32_t>(code_.size()));

    if (debugEnabled_) {
        // The dump prints two hex digits per byte, a space before every fourth byte and a new line
        // every sixteen, e.g. " a0010000 00a10101" for a version 1 fragment header.
        static constexpr char hex[] = "0123456789abcdef";
        std::string dump = "generated bytecode:";
        dump.reserve(dump.size() + code_.size() * 3 + code_.size() / 16 + code_.size() / 4);
        for (std::size_t k = 0; k < code_.size(); ++k) {
            if (k % 16 == 0) dump += '\n';
            if (k % 4 == 0) dump += ' ';
            dump += hex[code_[k] >> 4];
            dump += hex[code_[k] & 0xF];
        }
        host::trace(dump);
    }
    if (verbose) {
        // The clock difference is divided by 1000 and reported as seconds.
        const double elapsed = static_cast<double>(host::utils::getTimer()) - static_cast<double>(start);
        host::trace("MiniAssembler.assemble time: " + lang::str(elapsed / 1000.0) + "s");
    }
    return agalcode_;
}

lang::Ref<host::display3D::Program3D> MiniAssembler::assemble2(const lang::Ref<host::display3D::Context3D>& ctx3d,
                                                              std::uint32_t version, std::string_view vertexsrc,
                                                              std::string_view fragmentsrc) {
    // Both texts use the same version; the vertex result is held in its own reference because the
    // second call replaces agalcode_.
    const lang::Ref<host::utils::ByteArray> vertex = assemble(VERTEX, vertexsrc, version);
    const lang::Ref<host::utils::ByteArray> fragment = assemble(FRAGMENT, fragmentsrc, version);
    lang::Ref<host::display3D::Program3D> program = ctx3d->createProgram();
    program->upload(*vertex, *fragment);
    return program;
}

}  // namespace com::gpu::utils
