/*
 * Turns a linked vertex and fragment AGAL program into two GLSL 330 sources. translate writes each
 * shader's declarations from the program's usage masks, zero-initialises temporaries and outputs
 * inside main, then passes every instruction in order to a Writer. The Writer appends one indented
 * GLSL statement or block line per instruction. One Writer is built per shader; it knows its
 * stage, the declared constant count used to clamp relative reads, and the current block depth,
 * which if, else and endif instructions raise and lower.
 */
#include "host/gl/AgalTranslator.h"

#include <cstdio>

#include "lang/Error.h"

namespace host::gl {

namespace {

using P = display3D::AgalProgram;

// Component letters indexed 0..3; both swizzle selectors and write-mask bits map through this
// table.
const char kLetters[] = "xyzw";

struct Writer {
    const display3D::AgalProgram& prog;
    int constants;  // declared size of the constant array
    bool vertex;
    std::string out;
    // Indentation level in units of four spaces; 1 is the body of main, raised by each if and
    // lowered by els and eif.
    int depth = 1;

    std::string reg(std::uint8_t type, std::uint16_t index) const {
        const std::string n = std::to_string(index);
        switch (type) {
            case P::kAttribute: return "va" + n;
            case P::kConstant: return (vertex ? "vc[" : "fc[") + n + "]";
            case P::kTemporary: return (vertex ? "vt" : "ft") + n;
            // The vertex stage has a single position output, so the register index is ignored
            // there.
            case P::kOutput: return vertex ? std::string("op") : "oc" + n;
            case P::kVarying: return "v" + n;
            case P::kDepthOutput: return "od";
            default: return "?";
        }
    }

    // The source read as a vec4, `row` registers after the named one.
    std::string source(const P::Source& s, int row = 0) const {
        std::string base;
        if (s.type == P::kConstant && s.relative) {
            char buf[160];
            // Relative reads index the constant array at run time: the index register's selected
            // component plus offset and row is clamped to 0..constants-1, so offset 3 with 10
            // constants gives vc[clamp(int(va0.x) + 3, 0, 9)].
            std::snprintf(buf, sizeof buf, "%s[clamp(int(%s.%c) + %d, 0, %d)]", vertex ? "vc" : "fc",
                          reg(s.indexType, s.index).c_str(), kLetters[s.indexSelect], s.offset + row, constants - 1);
            base = buf;
        } else {
            // Direct reads name the register `row` places after the given one, so row 2 of vc4 is
            // vc[6].
            base = reg(s.type, static_cast<std::uint16_t>(s.index + row));
        }
        if (s.swizzle == 0xE4) return base;
        base += '.';
        for (int q = 0; q < 4; ++q) base += kLetters[s.component(q)];
        return base;
    }
    // The first swizzled component as a float.
    std::string scalar(const P::Source& s) const {
        std::string base = source(s);
        const std::size_t dot = base.rfind('.');
        // The cut happens only when source appended a suffix; otherwise the last dot may be the
        // one inside a relative index such as va0.x. The first suffix letter is component(0), so
        // ft0.yzwx becomes ft0.y.
        if (s.swizzle != 0xE4 && dot != std::string::npos) base.resize(dot);
        return base + "." + kLetters[s.component(0)];
    }

    void line(const std::string& text) {
        out.append(static_cast<std::size_t>(depth) * 4, ' ');
        out += text;
        out += '\n';
    }

    void assign(const P::Destination& d, const std::string& expr) {
        const std::string name = reg(d.type, d.index);
        if ((d.mask & 15) == 15) {
            line(name + " = " + expr + ";");
            return;
        }
        // Partial writes list the masked components in xyzw order on both sides, so mask 5 gives
        // vt0.xz = (expr).xz; and the other components keep their values.
        std::string m;
        for (int q = 0; q < 4; ++q) {
            if (d.mask & (1 << q)) m += kLetters[q];
        }
        line(name + "." + m + " = (" + expr + ")." + m + ";");
    }

    void instruction(const P::Instruction& in) {
        // els and eif carry no source operand, so A is left empty for them instead of formatting
        // a.
        const std::string A = in.opcode == P::ELS || in.opcode == P::EIF ? std::string() : source(in.a);
        auto B = [&](int row = 0) { return source(in.b, row); };
        auto bin = [&](const char* op) { return "(" + A + " " + op + " " + B() + ")"; };
        auto fn1 = [&](const char* f) { return std::string(f) + "(" + A + ")"; };
        auto fn2 = [&](const char* f) { return std::string(f) + "(" + A + ", " + B() + ")"; };
        // The comparison functions return a bvec4; wrapping it in vec4 turns true into 1.0 and
        // false into 0.0.
        auto cmp = [&](const char* f) { return std::string("vec4(") + f + "(" + A + ", " + B() + "))"; };
        switch (in.opcode) {
            case P::MOV: assign(in.dest, A); break;
            case P::ADD: assign(in.dest, bin("+")); break;
            case P::SUB: assign(in.dest, bin("-")); break;
            case P::MUL: assign(in.dest, bin("*")); break;
            case P::DIV: assign(in.dest, bin("/")); break;
            case P::RCP: assign(in.dest, "(1.0 / " + A + ")"); break;
            case P::MIN: assign(in.dest, fn2("min")); break;
            case P::MAX: assign(in.dest, fn2("max")); break;
            case P::FRC: assign(in.dest, fn1("fract")); break;
            case P::SQT: assign(in.dest, fn1("sqrt")); break;
            case P::RSQ: assign(in.dest, fn1("inversesqrt")); break;
            case P::POW: assign(in.dest, fn2("pow")); break;
            case P::LOG: assign(in.dest, fn1("log2")); break;
            case P::EXP: assign(in.dest, fn1("exp2")); break;
            case P::NRM: assign(in.dest, "vec4(normalize((" + A + ").xyz), 0.0)"); break;
            case P::SIN: assign(in.dest, fn1("sin")); break;
            case P::COS: assign(in.dest, fn1("cos")); break;
            case P::CRS: assign(in.dest, "vec4(cross((" + A + ").xyz, (" + B() + ").xyz), 0.0)"); break;
            case P::DP3: assign(in.dest, "vec4(dot((" + A + ").xyz, (" + B() + ").xyz))"); break;
            case P::DP4: assign(in.dest, "vec4(dot(" + A + ", " + B() + "))"); break;
            case P::ABS: assign(in.dest, fn1("abs")); break;
            case P::NEG: assign(in.dest, "(-" + A + ")"); break;
            case P::SAT: assign(in.dest, "clamp(" + A + ", 0.0, 1.0)"); break;
            case P::M33: {
                std::string e = "vec4(";
                // One dot product over xyz per row register, b, b+1 and b+2, with w set to 0.0;
                // when b is vc4 this reads vc[4], vc[5] and vc[6].
                for (int r = 0; r < 3; ++r) e += "dot((" + A + ").xyz, (" + B(r) + ").xyz), ";
                assign(in.dest, e + "0.0)");
                break;
            }
            case P::M44:
            case P::M34: {
                const int rows = in.opcode == P::M44 ? 4 : 3;
                std::string e = "vec4(";
                // m44 takes four full dot products against b..b+3, and m34 takes three with 0.0
                // appended as w; no separator is written before the first term.
                for (int r = 0; r < rows; ++r) e += (r ? ", " : "") + std::string("dot(") + A + ", " + B(r) + ")";
                assign(in.dest, e + (rows == 3 ? ", 0.0)" : ")"));
                break;
            }
            case P::DDX: assign(in.dest, fn1("dFdx")); break;
            case P::DDY: assign(in.dest, fn1("dFdy")); break;
            case P::IFE: case P::INE: case P::IFG: case P::IFL: {
                const char* op = in.opcode == P::IFE ? "==" : in.opcode == P::INE ? "!=" : in.opcode == P::IFG ? ">" : "<";
                // Opens a block. depth rises, so the following instructions are indented until els
                // or eif lowers it, and only eif writes the closing brace.
                line("if (" + scalar(in.a) + " " + op + " " + scalar(in.b) + ") {");
                ++depth;
                break;
            }
            case P::ELS:
                // The else line sits at the if's level, then the else body is indented again.
                --depth;
                line("} else {");
                ++depth;
                break;
            case P::EIF:
                --depth;
                line("}");
                break;
            case P::KIL: line("if (" + scalar(in.a) + " < 0.0) discard;"); break;
            case P::TEX: {
                std::string e = "texture(fs" + std::to_string(in.sampler.index) + ", (" + A + ").xy";
                // A zero bias adds no lod argument; otherwise the bias is divided by 8, so 4 gives
                // , 0.5000 and -8 gives , -1.0000.
                if (in.sampler.bias != 0) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, ", %.4f", in.sampler.bias / 8.0);
                    e += buf;
                }
                assign(in.dest, e + ")");
                break;
            }
            case P::SGE: assign(in.dest, cmp("greaterThanEqual")); break;
            case P::SLT: assign(in.dest, cmp("lessThan")); break;
            case P::SEQ: assign(in.dest, cmp("equal")); break;
            case P::SNE: assign(in.dest, cmp("notEqual")); break;
            case P::SGN: assign(in.dest, fn1("sign")); break;
            default: throw lang::Error("AGAL translation: unknown opcode " + std::to_string(in.opcode));
        }
    }
};

}  // namespace

AgalTranslator::Result AgalTranslator::translate(const display3D::AgalProgram& vertex, const display3D::AgalProgram& fragment) {
    // Linkage is checked before any text is built, so a mismatched pair throws without partial
    // output.
    display3D::AgalProgram::checkLinkage(vertex, fragment);
    Result result;
    // These counts size the uniform arrays and also become the clamp bound for relative reads.
    result.vertexConstants = vertex.constantsUsed();
    result.fragmentConstants = fragment.constantsUsed();

    {
        // The header goes straight into the Writer's buffer, so instruction lines are appended
        // after the declarations.
        Writer w{vertex, result.vertexConstants, true, {}};
        std::string& s = w.out;
        s = "#version 330 core\n";
        for (int i = 0; i < 16; ++i) {
            // Only attributes the program reads are declared, each bound to the location equal to
            // its register number, so va3 gets location 3.
            if (vertex.attributesRead() & (1u << i)) {
                s += "layout(location = " + std::to_string(i) + ") in vec4 va" + std::to_string(i) + ";\n";
            }
        }
        // No array is declared when no constants are read, because a zero-length array would not
        // compile.
        if (result.vertexConstants > 0) s += "uniform vec4 vc[" + std::to_string(result.vertexConstants) + "];\n";
        for (int i = 0; i < 16; ++i) {
            if (vertex.varyings() & (1u << i)) s += "out vec4 v" + std::to_string(i) + ";\n";
        }
        s += "void main() {\n";
        // Temporaries, the position and every declared varying start at zero, so components that
        // are never written still have a defined value.
        for (int i = 0; i < vertex.temporariesUsed(); ++i) s += "    vec4 vt" + std::to_string(i) + " = vec4(0.0);\n";
        s += "    vec4 op = vec4(0.0);\n";
        for (int i = 0; i < 16; ++i) {
            if (vertex.varyings() & (1u << i)) s += "    v" + std::to_string(i) + " = vec4(0.0);\n";
        }
        for (const auto& in : vertex.instructions()) w.instruction(in);
        s += "    gl_Position = vec4(op.x, -op.y, op.z * 2.0 - op.w, op.w);\n}\n";
        result.vertexSource = std::move(s);
    }
    {
        Writer w{fragment, result.fragmentConstants, false, {}};
        std::string& s = w.out;
        s = "#version 330 core\n";
        for (int i = 0; i < 16; ++i) {
            if (fragment.varyings() & (1u << i)) s += "in vec4 v" + std::to_string(i) + ";\n";
        }
        if (result.fragmentConstants > 0) s += "uniform vec4 fc[" + std::to_string(result.fragmentConstants) + "];\n";
        for (int i = 0; i < display3D::AgalProgram::samplerLimit(); ++i) {
            // Sampler N is declared as fsN; the device sets its texture unit to N when it links
            // the program.
            if (fragment.samplersUsed() & (1u << i)) s += "uniform sampler2D fs" + std::to_string(i) + ";\n";
        }
        for (int i = 0; i < 4; ++i) {
            if (fragment.outputsWritten() & (1u << i)) {
                s += "layout(location = " + std::to_string(i) + ") out vec4 oc" + std::to_string(i) + ";\n";
            }
        }
        s += "void main() {\n";
        for (int i = 0; i < fragment.temporariesUsed(); ++i) s += "    vec4 ft" + std::to_string(i) + " = vec4(0.0);\n";
        for (int i = 0; i < 4; ++i) {
            if (fragment.outputsWritten() & (1u << i)) s += "    oc" + std::to_string(i) + " = vec4(0.0);\n";
        }
        // The depth register is a local vec4 declared only when the program writes depth; after
        // the instructions, its x component clamped to 0..1 becomes gl_FragDepth.
        if (fragment.writesDepth()) s += "    vec4 od = vec4(0.0);\n";
        for (const auto& in : fragment.instructions()) w.instruction(in);
        if (fragment.writesDepth()) s += "    gl_FragDepth = clamp(od.x, 0.0, 1.0);\n";
        s += "}\n";
        result.fragmentSource = std::move(s);
    }
    return result;
}

}  // namespace host::gl
