#pragma once

#include "core/SourceLines.h"
#include "core/Survey.h"

#include <string_view>

// Nikon RAW v2.00 files: comma-separated records, each line one record named by its first field.
//
// Read: the settings of the CO lines ("Dist Units", "Angle Units", "Zero azimuth", "Zero VA",
// "Coord Order"; each holds for the records after it), the coordinate records UP, MP, CC, RE
// (point, point id, two coordinates in the file's order, elevation, code), the station record ST
// (station, station id, backsight, backsight id, instrument height, backsight azimuth, backsight
// reading) and the shots CP, SS, SO, F1 and F2. A face-2 shot (F2) is turned into its face-1
// readings (horizontal less 200 gon, zenith 400 gon less the zenith), so that the angle list holds
// one face. Other records (AR and the like) are skipped.
namespace core {

void readNikon(SourceLines& lines, SurveyBuilder& b);

// Whether the first bytes of a file read as Nikon RAW records: every whole line among them, bar
// empty ones, starts with a record name of two capitals or digits and a comma, and the first is a
// record the reader knows.
bool looksLikeNikonRaw(std::string_view head) noexcept;

} // namespace core
