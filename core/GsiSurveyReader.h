#pragma once

#include "core/SourceLines.h"
#include "core/Survey.h"

// Leica GSI files that hold observations (GSI-8 and GSI-16): every line a block of words, read
// through the builder. Files with coordinate words alone are read as coordinate lists (CoordReader).
namespace core {

// What each block gives, by the words it holds (a line whose first word is not a point number, 11,
// gives nothing: code blocks, 41 to 49, are free codes of no point of their own):
// - Hz (21): an observation to the point, with V (22), the slope distance (31), or else the
//   horizontal distance (32; with the height difference, 33, when V is missing), the target height
//   (87) and the point code (71, else 41); target coordinates (81 to 83) in the same block are
//   the instrument's own result and are kept as the point's;
// - station words (84 to 86) or an instrument height (88): a set-up over the point;
// - target coordinates (81, 82, with 83 when given): a stored point.
// Every value is in the unit its word names. The file does not say how the circle was oriented: the
// first observation after a set-up orients the station when it targets a point whose coordinates are
// known by then; otherwise the station stays without orientation and its points are not computed.
void readGsiSurvey(SourceLines& lines, SurveyBuilder& b);

// Whether the first bytes of a file are GSI blocks with observation words (21, 22 or 31).
bool holdsGsiObservations(std::string_view head) noexcept;

} // namespace core
