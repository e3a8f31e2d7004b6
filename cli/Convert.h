#pragma once

#include "cli/Export.h"
#include "core/JobFormat.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The batch converter behind m47conv: one input file in, its list files out.
namespace cli {

struct Options
{
    int angleOrder = 0; // 0 yde, 1 ymk
    int coordOrder = 0; // 0 ncn, 1 xyz, 2 nkt
    std::optional<std::filesystem::path> outputDir;
    core::JobTime time;
    // Also the drawing of the points as NAME.cad, NAME.dwg or NAME.dxf: the extension, empty for none
    // (builds with M47_CLI_DRAWING only).
    std::string drawing;
    // Delimited text: the column order ("ad,y,x,z,kod"); empty for the default.
    std::string columns;
    // Point files and the stakeout list from the coordinate list (Export.h).
    ExportRequest exports;
};

struct Written
{
    std::filesystem::path path;
    bool backedUp = false;
};

struct Result
{
    std::vector<Written> written;
    std::vector<std::filesystem::path> skipped; // outputs that would have been the input itself
    std::string notice; // what the reading has to tell (UTF-8): points left without coordinates
    std::string statusNote; // the file's unit when it is not metres (UTF-8)
};

// A file of a kind the program does not read. Its what() names the file and the kinds looked for:
// a warning, so without the full stop that failures end with.
class UnsupportedKind : public std::runtime_error
{
public:
    explicit UnsupportedKind(const std::filesystem::path& input);
};

// Converts one file. All outputs are written or none: a failure throws core::FormatError and leaves
// every existing file as it was; an input of another kind throws UnsupportedKind and touches nothing.
// An existing output is first copied to its backup.
Result convertFile(const std::filesystem::path& input, const Options& options);

// Parses the command line (without the program name) and runs the batch; returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace cli
