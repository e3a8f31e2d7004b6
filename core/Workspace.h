#pragma once

#include "core/JobFormat.h"
#include "core/LineList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// Where a coordinate line of an instrument raw file came from: the record's angle line and whether
// the record is a station set-up.
struct CoordOrigin
{
    std::uint32_t angleLine = 0; // index in AngleList
    bool station = false;
};

// The state of the one open file: its kind, the two chosen list types and the four lists.
struct Workspace
{
    std::string SourceType; // empty, "M47", "NCN", "XYZ", "NKT" or "GSI"
    int AngleOrder = 0; // 0 YDE, 1 YMK
    int CoordOrder = 0; // 0 NCN, 1 XYZ, 2 NKT

    LineList SourceList;
    LineList AngleList;
    LineList CoordList;
    LineList IndexList;

    // For an instrument raw file, one entry per point line of CoordList (the NKT count line has
    // none), in order, as the reader built the lists; empty for every other source. Deleting lines
    // does not change it: it describes the lists of the load.
    std::vector<CoordOrigin> CoordOrigins;

    // What the load has to tell once it ended (UTF-8): points that could not be computed. Empty
    // when there is nothing to tell.
    std::string Notice;
    // A note for the status bar about the file read (UTF-8): lengths converted from feet.
    std::string StatusNote;
};

// "YDE" or "YMK" for 0 and 1; empty otherwise.
std::string_view angleWord(int order) noexcept;

// Puts freshly built job headers in line 0 of AngleList (DAT form) and IndexList (INX form), with
// N the record lines of AngleList (its count less the header and the end marker), as a save does.
void rebuildJobHeaders(Workspace& ws, std::string_view jobName, const JobTime& time);

} // namespace core
