#pragma once

#include "core/CoordFormat.h"

#include <string>
#include <string_view>
#include <vector>

// Delimited text with the user's choices: separator, decimal point or comma, the height on or off,
// a heading line on or off and the order of the columns.
namespace core {

enum class CsvColumn { Name, Easting, Northing, Height, Code };

struct CsvOptions
{
    char separator = ',';
    bool decimalComma = false;
    bool withZ = true; // false leaves out the Height column wherever it stands
    bool header = true; // a first line naming the columns
    std::vector<CsvColumn> columns{CsvColumn::Name, CsvColumn::Easting, CsvColumn::Northing, CsvColumn::Height,
                                   CsvColumn::Code};
};

// Throws FormatError when `separator` cannot part CSV fields: a quote, a line end, a digit, a point, a
// sign, or a comma beside a decimal comma.
void checkCsvSeparator(char separator, bool decimalComma);

// The columns written: options.columns, without Height unless withZ. Throws FormatError for a
// separator checkCsvSeparator refuses and when no column is left.
std::vector<CsvColumn> csvColumns(const CsvOptions& options);

// A text field: between double quotes, with inner quotes doubled, when it holds the separator or a quote.
void appendCsvText(std::string& out, std::string_view text, char separator);
// A number text of `decimals` decimals; its point a comma when `decimalComma`.
void appendCsvNumber(std::string& out, Real value, int decimals, bool decimalComma);
// The same for a list's number field, read as the list's reader reads it (appendFieldText).
void appendCsvNumber(std::string& out, std::string_view field, int decimals, bool decimalComma);

// The heading line ("Nokta", "Y", "X", "Z", "Kod") and one point's line, CR LF, cp1254; coordinates
// with the list's 3 decimals. `name` stands in for the point's own name.
void appendCsvHeader(std::string& out, const std::vector<CsvColumn>& columns, char separator);
// The point is a Point or the CoordTexts of a list line.
template <class P>
void appendCsvPoint(std::string& out, const P& p, std::string_view name, const std::vector<CsvColumn>& columns,
                    const CsvOptions& options);

} // namespace core
