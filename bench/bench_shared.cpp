// Checksum cost per RTU frame (bit by bit, no table).
#include "ZorShared.h"

#include <benchmark/benchmark.h>

static void BM_Crc16Modbus(benchmark::State &state)
{
    const QByteArray frame(int(state.range(0)), '\x5A');
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc16Modbus(frame));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus)->Arg(8)->Arg(256);

BENCHMARK_MAIN();
