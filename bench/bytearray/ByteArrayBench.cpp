// Typed reads as the level loader does them: a mix of small integers over a large buffer.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/utils/ByteArray.h"

namespace {

// Writes count records, each a byte, a short, an unsigned int and a float in little-endian order.
// Read back unsigned, the byte keeps only i modulo 256. The product is taken in 32-bit unsigned
// arithmetic, so it wraps.
host::utils::ByteArray makeRecords(int count) {
    host::utils::ByteArray b;
    b.setEndian(host::utils::Endian::littleEndian);
    for (int i = 0; i < count; ++i) {
        b.writeByte(i);
        b.writeShort(i * 3);
        b.writeUnsignedInt(static_cast<std::uint32_t>(i) * 2654435761u);
        b.writeFloat(i * 0.5);
    }
    return b;
}

void BM_TypedReads(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    host::utils::ByteArray b = makeRecords(count);
    for (auto _ : state) {
        // Rewinding to the start makes each iteration read all count records again; the sums go to
        // DoNotOptimize so the reads are not dropped.
        b.setPosition(0);
        std::uint64_t sum = 0;
        double fsum = 0;
        for (int i = 0; i < count; ++i) {
            sum += b.readUnsignedByte();
            sum += static_cast<std::uint32_t>(b.readShort());
            sum += b.readUnsignedInt();
            fsum += b.readFloat();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
    }
    // The real buffer length is used here, so the rate holds whatever sizes the typed writes take.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(b.length()));
}
BENCHMARK(BM_TypedReads)->Arg(1 << 16);

void BM_Utf(benchmark::State& state) {
    host::utils::ByteArray b;
    for (int i = 0; i < 1000; ++i) b.writeUTF("Univerzal/HvezdyVB");
    for (auto _ : state) {
        b.setPosition(0);
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(b.readUTF());
    }
}
BENCHMARK(BM_Utf);

}  // namespace
