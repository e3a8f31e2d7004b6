#pragma once

#include "core/FileKinds.h"
#include "core/SourceLines.h"
#include "core/Survey.h"

// Sokkia SDR field files (SDR2x and SDR33 data recorders): fixed-width records, two digits of
// record type and two letters of derivation code ("09F1") at the start of each line.
namespace core {

// Reads the records of an SDR file through the builder, in the units and coordinate order its
// header (00) declares:
// - 00 header: the layout (a version beginning "SDR2" has 4-character point names and 10-character
//   values, any other 16 and 16), angle unit (1 degrees, 2 gon, 4 mils), distance unit (1 metres,
//   2 feet) and coordinate order (1 north first, 2 east first);
// - 01 instrument: whether the vertical angles of uncorrected observations (F1, F2, MD) count from
//   the zenith (1) or the horizon (2);
// - 02 station set-up, 03 target height, 07 backsight (azimuth and the reading towards it, or only
//   the backsight point when the azimuth is blank), 08 stored coordinates, 09 observation;
// - a 13FC feature code note right after a 02, 08 or 09 record without a code is that record's code.
// Every other record is skipped. A file whose first record is not a header fails.
void readSdr(SourceLines& lines, SurveyBuilder& b);

// ByContent for a file that starts with an SDR header record ("00NMSDR"), ByName for a name ending
// ".SDR", else No.
Fit recogniseSdr(const InputKind& kind, const FileSample& sample);

} // namespace core
