// Shader programs assembled per second, for the programs the engine and the game assemble.

#include <benchmark/benchmark.h>

#include <string>

#include "com/gpu/utils/MiniAssembler.h"

using com::gpu::utils::MiniAssembler;

namespace {

// One program to assemble: the mode string given to MiniAssembler::assemble as its first argument,
// and the assembly text with one instruction per line.
struct Program {
    const char* mode;
    const char* source;
};

const Program kQuadVertex = {"vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \n"};
const Program kQuadFragment = {"fragment", "mov oc, v0       \n"};
const Program kTexturedVertex = {"vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n"};
const Program kTexturedFragment = {"fragment",
                                   "tex ft1,  v1, fs0 <2d,clamp,linear,mipnearest> \nmul  oc, ft1,  v0       \n"};
const Program kColorMatrixFragment = {"fragment",
                                      "tex ft0, v0,  fs0 <2d, clamp, linear, mipnone>  \n"
                                      "max ft0, ft0, fc5              \n"
                                      "div ft0.xyz, ft0.xyz, ft0.www  \n"
                                      "m44 ft0, ft0, fc0              \n"
                                      "add ft0, ft0, fc4              \n"
                                      "mul ft0.xyz, ft0.xyz, ft0.www  \n"
                                      "mov oc, ft0                    \n"};
// The longest single engine program here, at nine instructions; it writes temporaries one
// component at a time, for example vt3.x and vt1.y.
const Program kStarFieldVertex = {"vertex",
                                  "mov vt1, va0            \n"
                                  "sub vt3.y, va2.y, va2.x \n"
                                  "mul vt3.x, va3.y, vc0.y \n"
                                  "add vt3.x, va3.x, vt3.x \n"
                                  "frc vt3.x, vt3.x        \n"
                                  "mul vt1.y, vt3.y, vt3.x \n"
                                  "add vt1.y, vt1.y, va2.x \n"
                                  "m44 op, vt1, vc1        \n"
                                  "mov v0, va1             \n"};

// The same assembler instance is reused across iterations, and DoNotOptimize takes each result so
// the call is not dropped. Items processed equal iterations, so items per second reads as programs
// assembled per second.
void assembleProgram(benchmark::State& state, const Program* program) {
    MiniAssembler assembler;
    for (auto _ : state) benchmark::DoNotOptimize(assembler.assemble(program->mode, program->source));
    state.SetItemsProcessed(state.iterations());
}

// Every program the engine builds after a new context: the untextured and one textured quad pair,
// the filter pair and the colour-matrix fragment program, the vector-shape and star-field pairs.
void assembleEngineSet(benchmark::State& state) {
    // Each iteration assembles these six programs in this order. Items processed are iterations
    // times six, so the rate stays in programs per second and compares directly with the
    // single-program rows.
    const Program* set[] = {&kQuadVertex, &kQuadFragment, &kTexturedVertex, &kTexturedFragment,
                            &kColorMatrixFragment, &kStarFieldVertex};
    MiniAssembler assembler;
    for (auto _ : state)
        for (const Program* p : set) benchmark::DoNotOptimize(assembler.assemble(p->mode, p->source));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(set)));
}

// The longest program allowed: 4096 instructions.
void assembleLongProgram(benchmark::State& state) {
    std::string source;
    // The source is built once, outside the timed loop. Each repetition adds four instructions in
    // 84 bytes, so the total is MAX_OPCODES instructions when that is a multiple of four; with
    // 4096 that is 1024 repetitions and 86016 bytes. The second instruction uses relative
    // addressing, vc[va1.x+4].
    for (int i = 0; i < MiniAssembler::MAX_OPCODES / 4; ++i)
        source += "m44 vt0, va0, vc1\nmul vt1.xyz, vt0.xyz, vc[va1.x+4].w\nadd vt2, vt1, vc5\nmov op, vt2\n";
    MiniAssembler assembler;
    for (auto _ : state) benchmark::DoNotOptimize(assembler.assemble("vertex", source));
    state.SetItemsProcessed(state.iterations());
    // Bytes are counted over the source text, so this row also gives assembly throughput in bytes
    // per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

}  // namespace

// Each capture registers one row named after its second argument and passes a pointer to one of
// the constant programs above.
BENCHMARK_CAPTURE(assembleProgram, QuadVertex, &kQuadVertex);
BENCHMARK_CAPTURE(assembleProgram, QuadFragment, &kQuadFragment);
BENCHMARK_CAPTURE(assembleProgram, TexturedVertex, &kTexturedVertex);
BENCHMARK_CAPTURE(assembleProgram, TexturedFragment, &kTexturedFragment);
BENCHMARK_CAPTURE(assembleProgram, ColorMatrixFragment, &kColorMatrixFragment);
BENCHMARK_CAPTURE(assembleProgram, StarFieldVertex, &kStarFieldVertex);
BENCHMARK(assembleEngineSet);
BENCHMARK(assembleLongProgram);
