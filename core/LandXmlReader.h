#pragma once

#include "core/LineList.h"
#include "core/SourceLines.h"
#include "core/Survey.h"

namespace core {

// A LandXML 1.2 document (the file's lines, joined again with line feeds) through the builder:
// - Units: Metric or Imperial, the linear unit (millimetres to kilometres, feet, US survey feet,
//   inches, miles) and the angular and direction units (radians when not given, grads, decimal
//   degrees, "decimal dd.mm.ss"); a Survey's own SurveyHeader/Units hold within that Survey;
// - CgPoints/CgPoint, anywhere and nested: stored points "N E" or "N E Z", named by name, else
//   oID, else pntRef; a point without coordinates takes those of the point its pntRef names;
// - Survey/InstrumentSetup: a station (stationName, instrumentHeight, InstrumentPoint by its
//   coordinates or pntRef), its Backsight (azimuth, else the BacksightPoint; circle the reading),
//   and the RawObservations in it, in its ObservationGroups or elsewhere in the Survey by setupID.
// Directions and circle readings are taken clockwise, as instruments record them. Observations
// without a horizontal reading, and those marked unused or deleted, are left out.
// The names and codes come out in cp1254. A document is UTF-8 when it declares UTF-8 or no
// encoding and its bytes are UTF-8; any other is taken as cp1254, whatever it declares.
// A document of plain markup, as instruments and programs write it, is read in one pass over its text
// (PlainXml); any other goes to tinyxml2, and both give the same. A document that does not parse,
// or whose root is not LandXML, stops with the line tinyxml2 names. No DTD is read and no external
// entity fetched.
void readLandXml(const LineList& lines, SurveyBuilder& b);

// The same for lines one after the other (loaded, or the file read a block at a time); `bytes`, at
// least as many as the joined text has, keeps room for it from the start.
void readLandXml(SourceLines& lines, std::size_t bytes, SurveyBuilder& b);

} // namespace core
