#pragma once

#include "core/FileKinds.h"
#include "core/SourceLines.h"
#include "core/Survey.h"
#include "core/Workspace.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Delimited text point files (.txt, .csv): one point a line, its fields separated by commas,
// semicolons, tabs or spaces, in a column order the user names: "ad,y,x,z,kod". This covers the
// plain coordinate files of Topcon-style software ("name,N,E,Z,code" and its sisters) and CASS
// ("name,code,Y,X,Z").
namespace core {

// The kind's id, the workspace's SourceType of such a file.
inline constexpr std::string_view DelimitedKindId = "TXT";

// What a column holds: the point name, the easting (y), the northing (x), the height (z), the
// code, or nothing read.
enum class Column : std::uint8_t { Name, East, North, Height, Code, Skipped };

// A column order: the columns in line order. It holds a name, an easting and a northing once each,
// a height and a code at most once.
struct Columns
{
    std::vector<Column> order;
};

// The order of a file read without a choice.
inline constexpr std::string_view DefaultColumns = "ad,y,x,z,kod";

// The orders offered to choose from, the default first: ours and CASS's, and the Topcon-style N,E,Z
// and E,N,Z files (N the northing x, E the easting y), with and without a code.
std::span<const std::string_view> columnPresets() noexcept;

// Reads a column order: its words separated by commas, "ad" the point name, "y" the easting, "x"
// the northing, "z" the height, "kod" the code, "-" a column passed over; letters in either case,
// spaces around a word allowed. `text` is UTF-8. Throws FormatError naming the fault.
Columns parseColumns(std::string_view text);

// Reads the points of a delimited text file. The separator is found from the first lines: a tab, a
// semicolon or a comma when every line holds one (in that order of preference), else runs of
// spaces. Numbers take a decimal point, or a decimal comma when commas do not separate fields.
// Empty lines are passed over; so is the first line when its number columns do not read (a line of
// column titles). A missing height or code is left out; any other field that does not read stops
// the load, naming the line and the field.
void readDelimited(SourceLines& lines, SurveyBuilder& builder, const Columns& columns);

// The kind's recogniser: by content for lines of 3 to 6 fields of which 2 or 3 are numbers and the
// rest names or codes; by name for ".TXT" and ".CSV". A name end another kind owns by name is left
// to that kind.
Fit recogniseDelimited(const InputKind& kind, const FileSample& sample);

// The kind's load: the points through the builder into the coordinate list, in the column order of
// `request.columns` (the default when empty), then the instrument job from that list as the
// coordinate list reader builds it.
void loadDelimited(Workspace& ws, const LoadRequest& request);

// Texts of the column order.
namespace msg {
inline constexpr std::string_view BadColumns = "Sütun sırası geçersiz: '%s' (%s)";
inline constexpr std::string_view UnknownColumn = "'%s' tanınmıyor; sütunlar: ad, y, x, z, kod, -";
inline constexpr std::string_view RepeatedColumn = "'%s' birden çok kez var";
inline constexpr std::string_view MissingColumn = "'%s' sütunu yok";
inline constexpr std::string_view NoColumns = "sütun yok";
} // namespace msg

} // namespace core
