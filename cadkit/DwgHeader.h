#pragma once

#include "cadkit/DrawingPlan.h"
#include "cadkit/DwgBits.h"

#include <cstdint>
#include <string>

// The header variables of an R2000 drawing.
namespace cadkit::dwg {

// When and as what the file was made.
struct FileStamp
{
    // Creation and update time: Julian day and milliseconds into the day.
    std::uint32_t julianDay = 2451545;
    std::uint32_t milliseconds = 0;
    std::string guid; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
};

void writeHeaderVariables(BitWriter& out, const plan::DrawingPlan& plan, const FileStamp& stamp);

} // namespace cadkit::dwg
