#pragma once
// Shader assembler: turns shader text into AGAL byte code, versions 1 and 2.
//
// One instruction per line: a three-letter opcode and its operands, e.g.
//     m44 op, va0, vc1
//     tex ft1, v1, fs0 <2d, clamp, linear, mipnone>
// Registers: va vc vt vo vi (vertex), fc ft fs fo fd (fragment), with the aliases op (vo),
// v/i/fi (vi), oc (fo), od (fd). Relative addressing: vc[va0.x+12]. Comments start with "//".
// Lines without a known opcode are skipped (with a warning trace when they are not short).
//
// Bad text never throws: the first error ends the assembly, `error()` holds the message plus
// "\n  at line <i> <line>", the message is traced, and the result is an empty byte array.
//
// Byte code layout (all values little endian):
//   header, 7 bytes:  0xA0 | version (u32) | 0xA1 | 0 vertex / 1 fragment
//   per instruction, 24 bytes: opcode (u32), then the operand tokens, zero-filled to 24 bytes.
//     An opcode without destination (kil, ife, ine, ifg, ifl, els, eif) has 4 zero bytes in
//     the destination's place, then its first operand as a source token.
//   destination token, 4 bytes: index (u16) | write mask (u8: bit0 x .. bit3 w) | type (u8)
//   source token, 8 bytes: index (u16) | offset (u8) | swizzle (u8: 2 bits per position,
//     first in bits 0-1; x 0, y 1, z 2, w 3) | type (u8) | index register type (u8) |
//     u16: 0x8000 | index register component when relative, else 0.
//     For a relative operand "vc[va2.w+5]" the index is the index register's number (2), the
//     offset 5, the type that of vc.
//   sampler token, 8 bytes: sampler index (u16) | lod bias × 8 (s8) | 0 (u8) | u32 word:
//     bits 0-3 = 5, format at bits 8-11 (rgba 0, dxt1 1, dxt5 2, video 3), dimension 12-15
//     (2d 0, cube 1, 3d 2), special flags 16-19 (centroid 1, single 2, ignoresampler 4),
//     wrapping 20-23 (clamp 0, repeat 1, clamp_u_repeat_v 2, repeat_u_clamp_v 3), mip mapping
//     24-27 (none 0, nearest 1, linear 2), filter 28-31 (nearest 0, linear 1, anisotropic
//     2x/4x/8x/16x 2..5).
//   Register types: va 0, vc/fc 1, vt/ft 2, vo/fo 3, vi 4, fs 5, fd 6.
//   Opcodes: mov 0 add 1 sub 2 mul 3 div 4 rcp 5 min 6 max 7 frc 8 sqt 9 rsq 10 pow 11 log 12
//     exp 13 nrm 14 sin 15 cos 16 crs 17 dp3 18 dp4 19 abs 20 neg 21 sat 22 m33 23 m44 24
//     m34 25 ddx 26 ddy 27 ife 28 ine 29 ifg 30 ifl 31 els 32 eif 33 kil 39 tex 40 sge 41
//     slt 42 sgn 43 seq 44 sne 45.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace host::display3D {
class Context3D;
class Program3D;
}  // namespace host::display3D

namespace com::gpu::utils {

class MiniAssembler : public lang::Object {
public:
    static constexpr std::int32_t MAX_OPCODES = 4096;
    static constexpr std::string_view FRAGMENT = "fragment";
    static constexpr std::string_view VERTEX = "vertex";

    // `debugging` turns on the debug traces (looked-up rows, registers, a hex dump).
    explicit MiniAssembler(bool debugging = false);

    // Assembles `source` as a "vertex" or "fragment" program of AGAL `version`; `ignorelimits`
    // raises every register range to 1024. Returns the new `agalcode()` (empty after an error).
    lang::Ref<host::utils::ByteArray> assemble(std::string_view mode, std::string_view source,
                                               std::uint32_t version = 1, bool ignorelimits = false);

    // Assembles `vertexsrc` as "vertex" and `fragmentsrc` as "fragment" with `version` (limits
    // enforced), makes a program of `ctx3d` and uploads both arrays into it, vertex first. The
    // error texts are not looked at: a failed text uploads its empty array, which the upload
    // rejects with its own error. A null context is the null-reference error.
    lang::Ref<host::display3D::Program3D> assemble2(const lang::Ref<host::display3D::Context3D>& ctx3d,
                                                    std::uint32_t version, std::string_view vertexsrc,
                                                    std::string_view fragmentsrc);

    // The result of the last assembly (null before the first): a new array for every call.
    const lang::Ref<host::utils::ByteArray>& agalcode() const noexcept { return agalcode_; }
    // Empty when the last assembly succeeded, else its message.
    const std::string& error() const noexcept { return error_; }

    // Turns on the verbose traces (every emitted opcode, operand and sampler option).
    bool verbose = false;

private:
    bool debugEnabled_;
    lang::Ref<host::utils::ByteArray> agalcode_;
    std::string error_;
    std::vector<std::uint8_t> code_;  // scratch output, reused between assemblies
};

}  // namespace com::gpu::utils
