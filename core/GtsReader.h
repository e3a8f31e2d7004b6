#pragma once

#include "core/SourceLines.h"
#include "core/Survey.h"

#include <string_view>

// Topcon GTS-7 (GTS-700) field files, which many other instruments write as well: one record a line,
// a control word, blanks, then the fields separated by commas:
//
//   UNITS  M,D                    length unit (M, F, US), angle unit (D DDD.MMSS, G gon, MIL mils)
//   STN    ptno,inst ht,code      a set-up
//   XYZ    east,north,elev        the coordinates of the point of the record before it
//   BKB    ptno,bearing,reading   the backsight: its bearing and the circle reading towards it
//   BS     ptno[,target ht]       the backsight point the next measurements are of
//   FS|SS  ptno,target ht,code    a foresight or side shot point
//   HV     hz,zenith              angles alone
//   SD     hz,zenith,slope        angles and slope distance
//   HD     hz,horiz,vert          horizontal distance and height difference
namespace core {

// Reads the records of `lines` into `b`, one line at a time (b.line() before each).
void readGts(SourceLines& lines, SurveyBuilder& b);

// Whether the first bytes of a file read as GTS-7 records: most of its whole lines start with a
// control word followed by blanks (or are the version line "GTS-700 ..."), at least two of them.
bool looksLikeGts(std::string_view head) noexcept;

} // namespace core
