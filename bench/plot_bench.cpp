// Plotting a million points (CAD32Cizim) against loading the same file into the workspace, in one
// run: the plot should take less time than the load. Counters give the drawing's memory per point.

#include "bench/generate.h"
#include "cadkit/KitDocument.h"
#include "cadview/Plot.h"
#include "core/Readers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecords = 1000000;

// A raw file of a million records (a station every 50), written once for the whole run.
const fs::path& rawFile()
{
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path()
                           / ("m47-plot-bench-"
                              + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".m47");
        bench::writeM47(p, kRecords);
        return p;
    }();
    return path;
}

struct RemoveRawFile
{
    ~RemoveRawFile()
    {
        std::error_code ignored;
        fs::remove(rawFile(), ignored);
    }
};

core::Workspace loaded()
{
    core::Workspace ws;
    core::ydedosya(ws, rawFile());
    return ws;
}

long long residentBytes()
{
#ifdef __linux__
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
#else
    return 0;
#endif
}

// The file read into SourceList and converted into AngleList and CoordList, as a load does.
void loadRawFile(benchmark::State& state)
{
    rawFile();
    std::size_t points = 0;
    for (auto _ : state) {
        const core::Workspace ws = loaded();
        points = ws.CoordList.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
}
BENCHMARK(loadRawFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plot of that workspace into a fresh document with its point style.
void plotRawFile(benchmark::State& state)
{
    const core::Workspace ws = loaded();
    double residentPerPoint = 0;
    std::size_t structureBytes = 0;
    std::size_t rays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<cadkit::Document>();
        cadview::configureDocument(doc.get());
        const long long before = residentBytes();
        state.ResumeTiming();

        cadview::CAD32Cizim(doc.get(), nullptr, ws);

        state.PauseTiming();
        const auto points = doc->points().size();
        rays = doc->lines().size();
        residentPerPoint = static_cast<double>(residentBytes() - before) / static_cast<double>(points);
        structureBytes = doc->points().capacity() * sizeof(cadkit::Document::Point)
                         + doc->lines().capacity() * sizeof(cadkit::DrawingLine);
        for (std::size_t i = 0; i < points; ++i)
            structureBytes += doc->pointText(i).size();
        doc.reset();
        state.ResumeTiming();
    }
    const auto points = static_cast<double>(ws.CoordList.size());
    state.counters["points"] = points;
    state.counters["rays"] = static_cast<double>(rays);
    state.counters["resident_bytes_per_point"] = residentPerPoint;
    state.counters["content_bytes_per_point"] = static_cast<double>(structureBytes) / points;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ws.CoordList.size()));
}
BENCHMARK(plotRawFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

const RemoveRawFile removeAtExit;

} // namespace

BENCHMARK_MAIN();
