#include "core/PointExport.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/LargePages.h"
#include "core/ExportTexts.h"
#include "core/NumberText.h"
#include "core/Parts.h"

#include <algorithm>
#include <array>

namespace core {
namespace {

constexpr int kDecimals = 3;
constexpr std::string_view kCrLf = "\r\n";

// clang-format off
constexpr TextRule kGsi16Name{16, true,  "+-\"", true,  msg::GsiNameRule16};
constexpr TextRule kGsi8Name {8,  true,  "+-\"", true,  msg::GsiNameRule8};
constexpr TextRule kSdrName  {14, true,  "",     false, msg::SdrNameRule};
constexpr TextRule kSdrCode  {16, false, "",     false, msg::SdrCodeRule};
constexpr TextRule kNikonName{12, true,  ",",    false, msg::NikonNameRule};
constexpr TextRule kNikonCode{12, false, ",",    false, msg::NikonCodeRule};
constexpr TextRule kCommaText{0,  false, ",",    false, msg::CommaTextRule};
constexpr TextRule kAnyText  {0,  false, "",     false, msg::ControlRule};
// clang-format on

struct Axis
{
    std::string_view label;
    Real Point::*value;
};
constexpr std::array<Axis, 3> kYXZ{{{"Y", &Point::y}, {"X", &Point::x}, {"Z", &Point::z}}};
constexpr std::array<Axis, 3> kXYZ{{{"X", &Point::x}, {"Y", &Point::y}, {"Z", &Point::z}}};

// The names the file gets: the list's, or the new ones of renamed points.
std::vector<std::string_view> fileNames(const std::vector<Point>& points, const std::vector<RenamedPoint>& renamed)
{
    std::vector<std::string_view> names;
    names.reserve(points.size());
    for (const Point& p : points)
        names.emplace_back(p.name);
    for (const RenamedPoint& r : renamed)
        names[r.index] = r.newName;
    return names;
}

bool writesCode(ExportKind kind, const ExportOptions& options)
{
    switch (kind) {
    case ExportKind::Gsi16:
    case ExportKind::Gsi8:
        return false;
    case ExportKind::Topcon:
        return options.topconOrder == TopconOrder::PNEZD || options.topconOrder == TopconOrder::PENZD;
    case ExportKind::Csv: {
        const auto& c = options.csv.columns;
        return std::find(c.begin(), c.end(), CsvColumn::Code) != c.end();
    }
    default:
        return true;
    }
}

void checkCodes(const std::vector<Point>& points, ExportKind kind)
{
    const TextRule& rule = exportCodeRule(kind);
    for (const Point& p : points)
        if (!keepsTo(p.code, rule))
            throw FormatError(fillMessage(msg::CodeDoesNotFit, {cp1254ToUtf8(p.name), cp1254ToUtf8(p.code),
                                                                exportKindLabel(kind), rule.allowed}));
}

[[noreturn]] void throwValueDoesNotFit(const Point& p, const Axis& axis, ExportKind kind, std::size_t width)
{
    const std::string name = cp1254ToUtf8(p.name);
    const std::string value = numberText(p.*axis.value, kDecimals);
    if (kind == ExportKind::Gsi8)
        throw FormatError(fillMessage(msg::ValueDoesNotFitGsi8, {name, axis.label, value}));
    throw FormatError(
        fillMessage(msg::ValueDoesNotFit, {name, axis.label, value, exportKindLabel(kind), std::to_string(width)}));
}

void appendPadded(std::string& out, std::string_view text, std::size_t width, char fill, bool right)
{
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (right)
        out.append(pad, fill);
    out += text;
    if (!right)
        out.append(pad, fill);
}

// ---- Leica GSI: blocks of words "WI" + 4 information bytes + sign + 8 or 16 data bytes + blank.

// The sign and `width` digits of `value` in units of 10^-decimals, from its number text; false when
// it needs more digits.
bool appendGsiData(std::string& out, Real value, int decimals, std::size_t width, std::string& scratch)
{
    scratch.clear();
    appendNumberText(scratch, value, decimals);
    const bool negative = scratch.front() == '-';
    std::string digits;
    for (const char c : scratch)
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
            digits += c;
    if (digits.size() > width)
        return false;
    out += negative ? '-' : '+';
    appendPadded(out, digits, width, '0', true);
    return true;
}

void appendGsiBlock(std::string& out, std::size_t index, const Point& p, std::string_view name, ExportKind kind,
                    GsiUnit unit, std::string& scratch)
{
    const bool wide = kind == ExportKind::Gsi16;
    const std::size_t width = wide ? 16 : 8;
    const int decimals = unit == GsiUnit::Millimetre ? 3 : 4;
    if (wide)
        out += '*';
    out += "11";
    appendPadded(out, std::to_string((index + 1) % 10000), 4, '0', true); // block number, 0001 on, 0000 after 9999
    out += '+';
    appendPadded(out, name, width, '0', true);
    // Word index, "." reserved, "." no automatic index, input mode 0, then the unit digit.
    static constexpr std::array<std::string_view, 3> kWords{"81..0", "82..0", "83..0"};
    for (std::size_t k = 0; k < kYXZ.size(); ++k) {
        out += ' ';
        out += kWords[k];
        out += unit == GsiUnit::Millimetre ? '0' : '6';
        if (!appendGsiData(out, p.*kYXZ[k].value, decimals, width, scratch))
            throwValueDoesNotFit(p, kYXZ[k], kind, width);
    }
    out += ' ';
    out += kCrLf;
}

// ---- Sokkia SDR33: fixed-width records; header, job, one 08KI coordinate record (N, E, Z) per point.

constexpr std::size_t kSdrField = 16;

std::string twoDigits(int n)
{
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// "DD-MMM-YY HH:MM ", the 16 bytes of the header's date and time.
std::string sdrDateTime(const JobTime& t)
{
    static constexpr std::array<std::string_view, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const auto month = static_cast<std::size_t>(t.month >= 1 && t.month <= 12 ? t.month - 1 : 0);
    return twoDigits(t.day) + '-' + std::string(kMonths[month]) + '-' + twoDigits(t.year % 100) + ' '
           + twoDigits(t.hour) + ':' + twoDigits(t.minute) + ' ';
}

void appendSdrHead(std::string& out, const ExportOptions& options)
{
    out += "00NM";
    appendPadded(out, "SDR33V04-01", kSdrField, ' ', false);
    out += "0000";
    out += sdrDateTime(options.time);
    out += "213111"; // gons, metres, hPa, Celsius, NEZ order, 1
    out += kCrLf;
    out += "10NM";
    appendPadded(out, std::string_view(options.jobName).substr(0, kSdrField), kSdrField, ' ', false);
    out += "121111";
    out += kCrLf;
}

void appendSdrRecord(std::string& out, const Point& p, std::string_view name, std::string& scratch)
{
    out += "08KI";
    appendPadded(out, name, kSdrField, ' ', true);
    for (const Axis& axis : kXYZ) {
        scratch.clear();
        appendNumberText(scratch, p.*axis.value, kDecimals);
        if (scratch.size() > kSdrField)
            throwValueDoesNotFit(p, axis, ExportKind::Sdr33, kSdrField);
        appendPadded(out, scratch, kSdrField, ' ', false);
    }
    appendPadded(out, p.code, kSdrField, ' ', false);
    out += kCrLf;
}

// ---- Delimited lines: Nikon, Topcon-style, CASS.

void appendValue(std::string& out, Real value)
{
    appendNumberText(out, value, kDecimals);
}

void appendNikonLine(std::string& out, const Point& p, std::string_view name)
{
    out += name;
    for (const Axis& axis : kXYZ) {
        out += ',';
        appendValue(out, p.*axis.value);
    }
    if (!p.code.empty()) {
        out += ',';
        out += p.code;
    }
    out += kCrLf;
}

void appendTopconLine(std::string& out, const Point& p, std::string_view name, TopconOrder order)
{
    const bool northFirst = order == TopconOrder::PNEZD || order == TopconOrder::PNEZ;
    out += name;
    out += ',';
    appendValue(out, northFirst ? p.x : p.y);
    out += ',';
    appendValue(out, northFirst ? p.y : p.x);
    out += ',';
    appendValue(out, p.z);
    if (order == TopconOrder::PNEZD || order == TopconOrder::PENZD) {
        out += ',';
        out += p.code;
    }
    out += kCrLf;
}

void appendCassLine(std::string& out, const Point& p, std::string_view name)
{
    out += name;
    out += ',';
    out += p.code;
    for (const Axis& axis : kYXZ) {
        out += ',';
        appendValue(out, p.*axis.value);
    }
    out += kCrLf;
}

// ---- LandXML 1.2: CgPoints, each "N E Z" with its name and code.

void appendXmlText(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

void appendLandXmlHead(std::string& out, const JobTime& t)
{
    out += "<?xml version=\"1.0\" encoding=\"windows-1254\"?>\r\n";
    out += "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"";
    out += std::to_string(t.year) + '-' + twoDigits(t.month) + '-' + twoDigits(t.day) + "\" time=\"";
    out += twoDigits(t.hour) + ':' + twoDigits(t.minute) + ':' + twoDigits(t.second) + "\">\r\n";
    out += "  <Units>\r\n";
    out += "    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
           "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"grads\" directionUnit=\"grads\"/>\r\n";
    out += "  </Units>\r\n";
    out += "  <CgPoints>\r\n";
}

void appendCgPoint(std::string& out, const Point& p, std::string_view name)
{
    out += "    <CgPoint name=\"";
    appendXmlText(out, name);
    if (!p.code.empty()) {
        out += "\" code=\"";
        appendXmlText(out, p.code);
    }
    out += "\">";
    appendValue(out, p.x);
    out += ' ';
    appendValue(out, p.y);
    out += ' ';
    appendValue(out, p.z);
    out += "</CgPoint>\r\n";
}

constexpr std::string_view kLandXmlTail = "  </CgPoints>\r\n</LandXML>\r\n";

// About the bytes a point takes in the file of `kind`, for the room kept.
std::size_t bytesAPoint(ExportKind kind) noexcept
{
    switch (kind) {
    case ExportKind::Gsi16:
        return 104;
    case ExportKind::Gsi8:
        return 72;
    case ExportKind::Sdr33:
    case ExportKind::LandXml:
        return 96;
    default:
        return 64;
    }
}

// Appends the lines of points [first, end) to `out`.
void appendPointLines(std::string& out, const std::vector<Point>& points, const std::vector<std::string_view>& names,
                      ExportKind kind, const ExportOptions& options, const std::vector<CsvColumn>& columns,
                      std::size_t first, std::size_t end)
{
    std::string scratch;
    for (std::size_t i = first; i < end; ++i) {
        const Point& p = points[i];
        switch (kind) {
        case ExportKind::Gsi16:
        case ExportKind::Gsi8:
            appendGsiBlock(out, i, p, names[i], kind, options.gsiUnit, scratch);
            break;
        case ExportKind::Sdr33:
            appendSdrRecord(out, p, names[i], scratch);
            break;
        case ExportKind::Nikon:
            appendNikonLine(out, p, names[i]);
            break;
        case ExportKind::Topcon:
            appendTopconLine(out, p, names[i], options.topconOrder);
            break;
        case ExportKind::Cass:
            appendCassLine(out, p, names[i]);
            break;
        case ExportKind::LandXml:
            appendCgPoint(out, p, names[i]);
            break;
        case ExportKind::Csv:
            appendCsvPoint(out, p, names[i], columns, options.csv);
            break;
        }
    }
}

std::string exportText(const std::vector<Point>& points, const std::vector<std::string_view>& names, ExportKind kind,
                       const ExportOptions& options)
{
    // Room for the whole file, where the first part's lines are written straight after the head.
    std::string out;
    out.reserve(points.size() * bytesAPoint(kind) + 1024);
    adviseLargePages(out.data(), out.capacity());
    const std::vector<CsvColumn> columns = kind == ExportKind::Csv ? csvColumns(options.csv) : std::vector<CsvColumn>{};
    if (kind == ExportKind::Sdr33)
        appendSdrHead(out, options);
    else if (kind == ExportKind::LandXml)
        appendLandXmlHead(out, options.time);
    else if (kind == ExportKind::Csv && options.csv.header)
        appendCsvHeader(out, columns, options.csv.separator);
    // The lines are made in parts on as many threads; a value that does not fit names the first
    // such point of the file.
    const std::vector<std::string> parts = inParts(points.size(), 50000, [&](std::size_t first, std::size_t end) {
        std::string lines;
        if (first == 0) {
            appendPointLines(out, points, names, kind, options, columns, first, end);
        } else {
            lines.reserve((end - first) * bytesAPoint(kind));
            appendPointLines(lines, points, names, kind, options, columns, first, end);
        }
        return lines;
    });
    for (const std::string& part : parts)
        out += part;
    if (kind == ExportKind::LandXml)
        out += kLandXmlTail;
    return out;
}

} // namespace

std::string_view exportKindLabel(ExportKind kind) noexcept
{
    static constexpr std::array<std::string_view, 8> kLabels{"GSI-16", "GSI-8", "SDR33",   "Nikon",
                                                             "Topcon", "CASS",  "LandXML", "CSV"};
    return kLabels[static_cast<std::size_t>(kind)];
}

const TextRule& exportNameRule(ExportKind kind) noexcept
{
    switch (kind) {
    case ExportKind::Gsi16:
        return kGsi16Name;
    case ExportKind::Gsi8:
        return kGsi8Name;
    case ExportKind::Sdr33:
        return kSdrName;
    case ExportKind::Nikon:
        return kNikonName;
    case ExportKind::Topcon:
    case ExportKind::Cass:
        return kCommaText;
    default:
        return kAnyText;
    }
}

const TextRule& exportCodeRule(ExportKind kind) noexcept
{
    switch (kind) {
    case ExportKind::Sdr33:
        return kSdrCode;
    case ExportKind::Nikon:
        return kNikonCode;
    case ExportKind::Topcon:
    case ExportKind::Cass:
        return kCommaText;
    default:
        return kAnyText;
    }
}

ExportText exportPoints(const std::vector<Point>& points, ExportKind kind, const ExportOptions& options)
{
    ExportText result;
    result.renamed = fitPointNames(points, exportNameRule(kind), exportKindLabel(kind), options.shortenNames);
    if (writesCode(kind, options))
        checkCodes(points, kind);
    result.text = exportText(points, fileNames(points, result.renamed), kind, options);
    return result;
}

} // namespace core
