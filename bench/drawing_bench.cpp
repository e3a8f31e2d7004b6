// Writing a surveyor's largest drawing (1,000,000 named points, 800,000 rays) as DWG and DXF files,
// against the yardstick of writing the same number of bytes through the same file transaction.
// The file sizes are reported as the "bytes" counter.

#include "cadkit/DwgWriter.h"
#include "cadkit/DxfWriter.h"
#include "cadkit/VectorDrawing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPoints = 1000000;
// Must not exceed kPoints: line i ends at point i.
constexpr std::size_t kLines = 800000;

// Built at the first call and shared by all the benchmarks here. The callers fetch it outside
// their timed loops. The fixed seed gives the same drawing each time the same build runs.
const cadkit::VectorDrawing& bigDrawing()
{
    static const cadkit::VectorDrawing drawing = [] {
        cadkit::VectorDrawing d;
        d.height = 0.5;
        d.gap = 0.25;
        d.points.reserve(kPoints);
        std::mt19937_64 random(47);
        std::uniform_real_distribution<double> offset(0.0, 5000.0);
        for (std::size_t i = 0; i < kPoints; ++i) {
            // Millimetre coordinates of a national grid; a few names with Turkish letters.
            const double x = 4500000.0 + std::round(offset(random) * 1000.0) / 1000.0;
            // Rounded to three decimals: an offset of 1234.56789 becomes 1234568 after scaling and
            // rounding, then 1234.568.
            const double y = 4400000.0 + std::round(offset(random) * 1000.0) / 1000.0;
            // Whole hundredths from 900.00 to 950.00: an offset of 1234.5678 rounds to 1235 and
            // gives 912.35.
            const double z = 900.0 + std::round(offset(random)) / 100.0;
            // The literal is split after \xDE because the E that follows is a hex digit and would
            // be read as part of the escape.
            d.points.push_back({x, y, z,
                                (i % 10 == 0 ? "\xDE"
                                               "EH\xDD"
                                               "R"
                                             : "P")
                                    + std::to_string(i)});
        }
        d.lines.reserve(kLines);
        for (std::size_t i = 0; i < kLines; ++i) {
            // Integer division picks the first point of each group of 50 as the station: for i =
            // 137 it is 137 / 50 * 50 = 100, so the ray runs from point 100 to point 137.
            const auto& station = d.points[i / 50 * 50];
            const auto& target = d.points[i];
            d.lines.push_back({station.x, station.y, station.z, target.x, target.y, target.z});
        }
        return d;
    }();
    return drawing;
}

// The folder gets a random number once per process, so that two runs at the same time do not write
// over each other's files.
fs::path benchFile(const char* extension)
{
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("m47-drawing-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder / (std::string("drawing") + extension);
}

// `write` takes the drawing and the path and returns a result with `ok` and `reason`. Every pass
// writes to the same path, so the size on disk afterwards is that of one file and is multiplied by
// the passes for the throughput.
template <typename Write>
void writeDrawing(benchmark::State& state, const char* extension, Write write)
{
    const cadkit::VectorDrawing& drawing = bigDrawing();
    const fs::path file = benchFile(extension);
    for (auto _ : state) {
        const auto result = write(drawing, file);
        if (!result.ok)
            state.SkipWithError(result.reason.c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    // The yardstick for the same extension uses this path too; removing the file lets it start
    // without one, as this benchmark did.
    fs::remove(file);
}

// The yardstick: the bytes of the same file, already made, written through the same transaction.
void copySameBytes(benchmark::State& state, const char* extension)
{
    std::stringstream made;
    // Made a std::string so that the characters are compared, not two pointers. An extension other
    // than ".dwg" gives DXF bytes.
    if (std::string(extension) == ".dwg")
        cadkit::writeDwg(bigDrawing(), made);
    else
        cadkit::writeDxf(bigDrawing(), made);
    // The bytes are complete before the loop starts, so the time holds the writing alone and not
    // the making of the drawing's format.
    const std::string bytes = made.str();
    const fs::path file = benchFile(extension);
    for (auto _ : state) {
        const auto result = cadkit::writeFileAtomically(file, [&bytes](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Hands the stream's state back, so that a failed write is reported and not taken for
            // a finished file.
            return static_cast<bool>(out);
        });
        if (!result.ok)
            state.SkipWithError(result.reason.c_str());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    fs::remove(file);
}

void writeDwgFile(benchmark::State& state)
{
    writeDrawing(state, ".dwg", [](const auto& d, const fs::path& f) { return cadkit::writeDwgFile(d, f); });
}
// Three passes are set by hand, in place of the library's own choice of a count, for this
// benchmark and the other three, so each file is written equally often.
BENCHMARK(writeDwgFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void copyDwgBytes(benchmark::State& state)
{
    copySameBytes(state, ".dwg");
}
BENCHMARK(copyDwgBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void writeDxfFile(benchmark::State& state)
{
    writeDrawing(state, ".dxf", [](const auto& d, const fs::path& f) { return cadkit::writeDxfFile(d, f); });
}
BENCHMARK(writeDxfFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void copyDxfBytes(benchmark::State& state)
{
    copySameBytes(state, ".dxf");
}
BENCHMARK(copyDxfBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
