/*
 * Builds delimited text by appending to the caller's string, so one buffer can gather the heading
 * and the point lines. csvColumns comes first: it checks the separator and settles the column
 * list, which the heading and point functions then walk without checking again. Passing both the
 * same list and separator keeps titles above their values. Nothing here reads options.header, so
 * writing the heading is the caller's decision.
 */
#include "core/CsvExport.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/ExportTexts.h"
#include "core/NumberText.h"

#include <array>

namespace core {
namespace {

constexpr int kListDecimals = 3;

} // namespace

void checkCsvSeparator(char separator, bool decimalComma)
{
    const char s = separator;
    // These characters can occur inside a number or have a meaning of their own in the format;
    // number fields are written without quotes, so a '.' separator would split 12.500 in two.
    if (s == '"' || s == '\r' || s == '\n' || s == '\0' || s == '.' || s == '-' || s == '+' || (s >= '0' && s <= '9'))
        throw FormatError(fillMessage(msg::BadCsvSeparator, {cp1254ToUtf8(std::string_view(&s, 1))}));
    if (decimalComma && s == ',')
        throw FormatError(std::string(msg::CsvSeparatorIsDecimal));
}

void appendCsvText(std::string& out, std::string_view text, char separator)
{
    // With ';' as separator, AB stays bare while A;"B becomes "A;""B".
    if (text.find(separator) == std::string_view::npos && text.find('"') == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendCsvNumber(std::string& out, Real value, int decimals, bool decimalComma)
{
    const std::size_t start = out.size();
    appendNumberText(out, value, decimals);
    // The search begins at this field's first character, because earlier fields in the line may
    // hold points, as in a name like P.1. The appended text must contain a point.
    if (decimalComma)
        out[out.find('.', start)] = ',';
}

void appendCsvNumber(std::string& out, std::string_view field, int decimals, bool decimalComma)
{
    const std::size_t start = out.size();
    appendFieldText(out, field, decimals);
    if (decimalComma)
        out[out.find('.', start)] = ',';
}

std::vector<CsvColumn> csvColumns(const CsvOptions& options)
{
    checkCsvSeparator(options.separator, options.decimalComma);
    std::vector<CsvColumn> columns;
    for (const CsvColumn c : options.columns)
        if (options.withZ || c != CsvColumn::Height)
            columns.push_back(c);
    // Happens for an empty choice, or when Height is the sole column and withZ is false.
    if (columns.empty())
        throw FormatError(std::string(msg::CsvNoColumns));
    return columns;
}

void appendCsvHeader(std::string& out, const std::vector<CsvColumn>& columns, char separator)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i != 0)
            out += separator;
        // Indexed by the enum's value, so the titles must stay in the order of CsvColumn.
        static constexpr std::array<std::string_view, 5> kTitles{msg::CsvName, "Y", "X", "Z", msg::CsvCode};
        out += utf8ToCp1254(kTitles[static_cast<std::size_t>(columns[i])]);
    }
    out += "\r\n";
}

template <class P>
void appendCsvPoint(std::string& out, const P& p, std::string_view name, const std::vector<CsvColumn>& columns,
                    const CsvOptions& options)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i != 0)
            out += options.separator;
        switch (columns[i]) {
        case CsvColumn::Name:
            appendCsvText(out, name, options.separator);
            break;
        case CsvColumn::Easting:
            // The type of the coordinate member picks the appendCsvNumber overload, a Real or a
            // list's field text.
            appendCsvNumber(out, p.y, kListDecimals, options.decimalComma);
            break;
        case CsvColumn::Northing:
            appendCsvNumber(out, p.x, kListDecimals, options.decimalComma);
            break;
        case CsvColumn::Height:
            appendCsvNumber(out, p.z, kListDecimals, options.decimalComma);
            break;
        case CsvColumn::Code:
            appendCsvText(out, p.code, options.separator);
            break;
        }
    }
    out += "\r\n";
}

// The template's body is visible only in this source file, so each point type used elsewhere needs
// an instantiation here to link.
template void appendCsvPoint<Point>(std::string&, const Point&, std::string_view, const std::vector<CsvColumn>&,
                                    const CsvOptions&);
template void appendCsvPoint<CoordTexts>(std::string&, const CoordTexts&, std::string_view,
                                         const std::vector<CsvColumn>&, const CsvOptions&);

} // namespace core
