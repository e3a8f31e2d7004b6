#pragma once

#include "cadkit/DwgBits.h"

#include <cstdint>
#include <string>

// The header variables of an R2000 drawing.
namespace cadkit::dwg {

struct HeaderInfo
{
    std::uint64_t nextHandle = 0; // HANDSEED: above every handle in the file
    bool empty = true; // no entity: the extents are the "none" values
    double extMin[3] = {0, 0, 0};
    double extMax[3] = {0, 0, 0};
    double textHeight = 0.2;
    double pointSize = 0.0;
    // Creation and update time: Julian day and milliseconds into the day.
    std::uint32_t julianDay = 2451545;
    std::uint32_t milliseconds = 0;
    std::string guid; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
};

void writeHeaderVariables(BitWriter& out, const HeaderInfo& info);

} // namespace cadkit::dwg
