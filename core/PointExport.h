#pragma once

#include "core/CoordFormat.h"
#include "core/CsvExport.h"
#include "core/JobFormat.h"
#include "core/LineList.h"
#include "core/PointNames.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Coordinate files for instruments and other programs, made from a list of points. Every value is
// written from the list's number text (3 decimals), so no digit is lost or made up on the way; a value
// or name that a kind cannot hold refuses the whole file with a message naming the point.
namespace core {

// Every kind ends its lines with CR LF.
// - Gsi16, Gsi8: one block per point, word 11 (block number, name padded with zeros in front) and
//   words 81, 82, 83 (easting, northing, height) in 16- or 8-digit words.
// - Sdr33: the 00NM header, the 10NM job, then one 08KI record per point: the name right-aligned, the
//   northing, easting, elevation and code left-aligned, each in a 16-byte field.
// - Nikon: "name,N,E,Z,code", without ",code" for an empty code.
// - Topcon: "name,N,E,Z,code" in the TopconOrder chosen.
// - Cass: "name,code,E,N,Z".
// - LandXml: a LandXML 1.2 document, one CgPoint "N E Z" per point with its name and code.
// - Csv: see CsvExport.h.
enum class ExportKind { Gsi16, Gsi8, Sdr33, Nikon, Topcon, Cass, LandXml, Csv };

// "GSI-16", "GSI-8", "SDR33", "Nikon", "Topcon", "CASS", "LandXML", "CSV": the kind in messages.
std::string_view exportKindLabel(ExportKind kind) noexcept;

// The last digit of a GSI coordinate: 1 mm (unit digit 0) or 1/10 mm (unit digit 6).
enum class GsiUnit { Millimetre, TenthMillimetre };

// The columns of a Topcon-style line: P name, N northing, E easting, Z height, D code.
enum class TopconOrder { PNEZD, PENZD, PNEZ, PENZ };

struct ExportOptions
{
    GsiUnit gsiUnit = GsiUnit::Millimetre;
    TopconOrder topconOrder = TopconOrder::PNEZD;
    CsvOptions csv;
    std::string jobName; // SDR33 job record, cp1254; its first 16 bytes are written
    JobTime time; // SDR33 header, LandXML date and time
    bool shortenNames = false; // make names fit instead of refusing them (see fitPointNames)
};

// A file's bytes (cp1254) and the points renamed to fit it, for the table beside it (renamedTable).
struct ExportText
{
    std::string text;
    std::vector<RenamedPoint> renamed;
};

// What `kind` allows in point names and in codes (codes are never shortened).
const TextRule& exportNameRule(ExportKind kind) noexcept;
const TextRule& exportCodeRule(ExportKind kind) noexcept;

// The file of `kind` holding `points` in their order. Throws FormatError with the Turkish text when a
// name (unless options.shortenNames), a code or a value does not fit the kind, or the CSV options
// contradict each other; nothing is made then.
ExportText exportPoints(const std::vector<Point>& points, ExportKind kind, const ExportOptions& options);

// The same file made straight from the lines of a coordinate list in the layout `layout` (0 NCN,
// 1 XYZ, 2 NKT), as exportPoints(listPoints(lines, layout), ...) makes it, without the points in
// between: the number fields are read as the list's reader reads them.
ExportText exportList(const LineList& lines, int layout, ExportKind kind, const ExportOptions& options);

// The same file written to `out` as it is made, so that a file of any size takes the memory of a few
// of its pieces. False, when a name or a code does not fit the kind or a line is no point: what was
// written is then to be dropped, and the file made by exportPoints(listPoints(lines, layout), ...),
// which renames or refuses them.
bool writeListExport(std::ostream& out, const LineList& lines, int layout, ExportKind kind,
                     const ExportOptions& options);

// A blank line of a coordinate list: spaces and tabs only. It holds no point.
bool isBlankListLine(std::string_view line) noexcept;

} // namespace core
