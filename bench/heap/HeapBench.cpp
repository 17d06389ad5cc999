// The bounds-checked heap loads as the timeline interpreter uses them (a byte opcode, 16-bit ids,
// float matrices read one value at a time), and the fast sine/cosine pair of every transform.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/utils/FastMath.h"
#include "engine/utils/memory/Memory.h"

namespace {

using engine::utils::FastMath;
using engine::utils::memory::Memory;

constexpr std::uint32_t kBytes = 1 << 20;

void BM_HeapRecordReads(benchmark::State& state) {
    Memory heap(kBytes + 1024);
    for (std::uint32_t a = 1024; a + 4 <= kBytes + 1024; a += 4) Memory::sf32(a * 0.5, a);
    for (auto _ : state) {
        double sum = 0;
        std::int32_t ids = 0;
        // Records of 1 opcode byte, a 16-bit id and six floats: 27 bytes.
        for (std::uint32_t p = 1024; p + 27 <= kBytes + 1024; p += 27) {
            ids += Memory::li8(p) + Memory::li16(p + 1);
            for (std::uint32_t k = 0; k < 6; ++k) sum += Memory::lf32(p + 3 + 4 * k);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(ids);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_HeapRecordReads);

void BM_FastSinCos(benchmark::State& state) {
    double angle = -3.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FastMath::sin(angle) + FastMath::cos(angle));
        angle += 0.001;
        if (angle > 3.0) angle = -3.0;
    }
}
BENCHMARK(BM_FastSinCos);

}  // namespace
