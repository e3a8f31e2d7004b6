// Exporting a coordinate list of a million points as each point file, from the list's lines to the
// file in place (the file made from the lines and written as it is made, and put in place through
// the file transaction), against the yardstick of putting the same bytes in place through the same transaction.
// The file sizes are reported as the "bytes" counter.

#include "base/FileTransaction.h"
#include "core/CoordFormat.h"
#include "core/ExportFiles.h"
#include "core/LineList.h"
#include "core/ListFile.h"
#include "core/NumberText.h"
#include "core/PointExport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using core::ExportKind;

constexpr std::size_t kPoints = 1000000;

constexpr std::array<ExportKind, 8> kKinds{ExportKind::Gsi16,  ExportKind::Gsi8, ExportKind::Sdr33,   ExportKind::Nikon,
                                           ExportKind::Topcon, ExportKind::Cass, ExportKind::LandXml, ExportKind::Csv};

// An NCN list of `kPoints` points in millimetres: national grid values, or for GSI-8, whose words
// hold 8 digits, a local grid. Names "P1"..., one code in ten with Turkish letters.
const core::LineList& bigList(bool local)
{
    const auto make = [](bool localGrid) {
        core::LineList list;
        std::mt19937_64 random(47);
        std::uniform_int_distribution<long> millimetres(0, 5000000);
        const long east = localGrid ? 10000000 : 500000000;
        const long north = localGrid ? 20000000 : 4400000000;
        for (std::size_t i = 0; i < kPoints; ++i) {
            const core::Real y = static_cast<core::Real>(east + millimetres(random)) / 1000;
            const core::Real x = static_cast<core::Real>(north + millimetres(random)) / 1000;
            const core::Real z = static_cast<core::Real>(900000 + millimetres(random) / 10) / 1000;
            const std::string code = i % 10 == 0 ? "K\xD6\xDE"
                                                   "E"
                                                 : "S\xDD"
                                                   "NIR";
            list.push_back("P" + std::to_string(i + 1) + " " + core::numberText(y, 3) + " " + core::numberText(x, 3)
                           + " " + core::numberText(z, 3) + " 0 \"" + code + "\"");
        }
        return list;
    };
    static const core::LineList national = make(false);
    static const core::LineList localGrid = make(true);
    return local ? localGrid : national;
}

ExportKind kindOf(const benchmark::State& state)
{
    return kKinds[static_cast<std::size_t>(state.range(0))];
}

const core::LineList& listFor(ExportKind kind)
{
    return bigList(kind == ExportKind::Gsi8);
}

fs::path benchFile()
{
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("m47-export-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder / "points";
}

core::ExportOptions options()
{
    core::ExportOptions o;
    o.jobName = "BENCH";
    o.time = {2026, 12, 17, 9, 5, 0};
    return o;
}

void finish(benchmark::State& state, const fs::path& file)
{
    const auto size = fs::file_size(file);
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.SetLabel(std::string(core::exportKindLabel(kindOf(state))));
    fs::remove(file);
    fs::remove(core::backupPathOf(file));
}

void exportFile(benchmark::State& state)
{
    const ExportKind kind = kindOf(state);
    const core::LineList& list = listFor(kind);
    const fs::path file = benchFile();
    for (auto _ : state) {
        core::FileTransaction transaction;
        core::stageListExport(transaction, file, list, core::NCN, kind, options());
        transaction.commit();
    }
    finish(state, file);
}

// The yardstick: the same bytes, already made, put in place through the same transaction.
void copySameBytes(benchmark::State& state)
{
    const ExportKind kind = kindOf(state);
    const std::string bytes = core::exportPoints(core::listPoints(listFor(kind), core::NCN), kind, options()).text;
    const fs::path file = benchFile();
    for (auto _ : state) {
        core::FileTransaction transaction;
        core::stageFile(transaction, file, bytes);
        transaction.commit();
    }
    finish(state, file);
}

} // namespace

int main(int argc, char** argv)
{
    // Each kind's export and its yardstick one after the other, so that a busy moment of the
    // machine slows both alike.
    for (std::int64_t kind = 0; kind < static_cast<std::int64_t>(kKinds.size()); ++kind) {
        benchmark::RegisterBenchmark("exportFile", exportFile)->Arg(kind)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("copySameBytes", copySameBytes)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
