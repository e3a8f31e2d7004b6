#pragma once

#include "base/FileTransaction.h"
#include "core/FileKinds.h"
#include "core/PointExport.h"

#include <filesystem>
#include <string>
#include <vector>

// What m47conv writes from an input's coordinate list besides the lists: point files for instruments
// and other programs (--export) and the stakeout list (--stake-from). They go where the lists go, named
// after the input: NAME-gsi16.gsi, NAME-aplikasyon.txt, so that no two kinds share a name.
namespace cli {

struct ExportRequest
{
    std::vector<const core::OutputKind*> kinds; // Product::Points, each once, in the order asked
    core::ExportOptions options; // without the job name and time, which each input gives
    std::string station; // the stakeout list's station and backsight (cp1254); empty for no list
    std::string backsight;

    bool empty() const noexcept { return kinds.empty() && station.empty(); }
};

// When args[i] is an option of the exports, takes it and its value (i moves on to the value) into
// `request` and gives true; `error` is then the usage error's text, empty when the option is good.
bool takeExportOption(const std::vector<std::string>& args, std::size_t& i, ExportRequest& request, std::string& error);

// The lines of m47conv's usage about the exports.
std::string exportUsage();

// Every file the request may write for an input whose outputs go to `dir`, named after `stem`: the
// tables of renamed points too when names may be shortened.
std::vector<std::filesystem::path> exportPathsOf(const std::filesystem::path& dir, const std::filesystem::path& stem,
                                                 const ExportRequest& request);

// The exports of one input: its coordinate list is read from `list` in the layout `layout`; the files
// are written beside their targets and added to `transaction`. Gives the files the commit puts in
// place. Throws FormatError when a point does not fit a kind or the stakeout names are not found.
struct ExportInput
{
    std::filesystem::path list;
    int layout = 0;
    std::filesystem::path dir;
    std::filesystem::path stem;
    core::JobTime time;
};
std::vector<std::filesystem::path> stageExports(const ExportInput& input, const ExportRequest& request,
                                                core::FileTransaction& transaction);

} // namespace cli
