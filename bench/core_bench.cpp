// Throughput of the readers and the number text, in process (Google Benchmark).

#include "bench/generate.h"
#include "core/CoordFormat.h"
#include "core/Hesap.h"
#include "core/NumberText.h"
#include "core/Readers.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// Makes the 100,000-record file once, loads it and deletes it again, so only the lines in memory
// are left for the timed loops. The cache is keyed by `name` alone, so each writer needs a name of
// its own: a second writer under a used name would get the first one's lines. The returned
// reference stays valid because std::map does not move its elements when others are added.
const core::LineList& linesOf(void (*write)(const fs::path&, std::size_t), const char* name)
{
    static std::map<std::string, core::LineList> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const fs::path path = fs::temp_directory_path() / name;
        write(path, 100000);
        it = cache.emplace(name, core::loadFileLines(path)).first;
        fs::remove(path);
    }
    return it->second;
}

void readM47(benchmark::State& state)
{
    const core::LineList& lines = linesOf(bench::writeM47, "m47-bench-100k.m47");
    for (auto _ : state) {
        // A new workspace for each pass, so no results of the pass before are left in it. Setting
        // it up, the source list included, is part of the measured time.
        core::Workspace ws;
        ws.AngleOrder = static_cast<int>(state.range(0));
        ws.CoordOrder = static_cast<int>(state.range(1));
        ws.SourceList = lines;
        core::readObservationLines(ws);
        benchmark::DoNotOptimize(ws.AngleList.size());
    }
    // Counts lines, not passes, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
// Angle order YDE or YMK, coordinate order NCN or NKT.
BENCHMARK(readM47)->Args({0, 0})->Args({1, 0})->Args({0, 2})->Unit(benchmark::kMillisecond);

void readGsi(benchmark::State& state)
{
    const core::LineList& lines = linesOf(bench::writeGsi16, "m47-bench-100k.gsi");
    for (auto _ : state) {
        core::Workspace ws;
        ws.SourceType = "GSI";
        ws.SourceList = lines;
        core::readCoordinateLines(ws, "BIG.GSI", {});
        benchmark::DoNotOptimize(ws.AngleList.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(readGsi)->Unit(benchmark::kMillisecond);

// The coordinate list of the raw file in the layout `layout` (NCN, XYZ, NKT), as the reader writes it.
const core::LineList& listIn(int layout)
{
    // One list per layout, made at the first request. The benchmark asks before its loop starts,
    // so the making is not timed.
    static std::map<int, core::LineList> cache;
    auto it = cache.find(layout);
    if (it == cache.end()) {
        core::Workspace ws;
        ws.CoordOrder = layout;
        ws.SourceList = linesOf(bench::writeM47, "m47-bench-100k.m47");
        core::readObservationLines(ws);
        // The workspace ends with this block, so its list is moved out rather than copied.
        it = cache.emplace(layout, std::move(ws.CoordList)).first;
    }
    return it->second;
}

// A coordinate list of each layout read in its own layout.
void readCoordList(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    const core::LineList& lines = listIn(layout);
    for (auto _ : state) {
        core::Workspace ws;
        // The source type and the coordinate order come from the same number, so the two agree on
        // the layout being read.
        ws.SourceType = core::coordWord(layout);
        ws.CoordOrder = layout;
        ws.SourceList = lines;
        core::readCoordinateLines(ws, "BIG", {});
        benchmark::DoNotOptimize(ws.CoordList.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(readCoordList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void numberTextOfReal(benchmark::State& state)
{
    core::Real v = 4512345.6785L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::numberText(v, 3));
        // Moves the value by a thousandth, so that the passes do not all convert the same number.
        v += 0.001L;
    }
}
BENCHMARK(numberTextOfReal);

void fieldText(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        // The text is appended to `out`; without clearing, the string would grow with every pass.
        out.clear();
        core::appendFieldText(out, "4512345.6785", 3);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(fieldText);

} // namespace

BENCHMARK_MAIN();
