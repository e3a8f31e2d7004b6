// The search for a GSI line's first coordinate word behind many other words, against copying the
// same bytes. Per byte the search must cost the same at every length: bytes_per_second stays level
// from the shortest line to the longest (it fell with the length while the search was quadratic).

#include "core/GsiLine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A line, already split at its signs, of about `bytes` bytes: the point number, code words, then the
// three coordinate words.
std::string longGsiLine(std::size_t bytes)
{
    std::string line = "*110001 0000000000000001 ";
    while (line.size() < bytes)
        line += "71....  0000000000000001 ";
    line += "81..00 0000000450123456 82..00 0000004512345678 83..00 0000000000123400";
    return line;
}

void searchFirstCoordinateWord(benchmark::State& state)
{
    const std::string line = longGsiLine(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const core::GsiFields fields = core::readGsiFields(line);
        benchmark::DoNotOptimize(fields.found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(searchFirstCoordinateWord)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

// Yardstick: copying the same bytes.
void copySameBytes(benchmark::State& state)
{
    const std::string line = longGsiLine(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string copy = line;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(copySameBytes)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
