#include "core/PointExport.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/LargePages.h"
#include "core/ExportFiles.h"
#include "core/ExportTexts.h"
#include "core/NumberText.h"
#include "core/Parts.h"

#include <algorithm>
#include <array>
#include <ostream>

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

// A coordinate by its letter: Y the easting, X the northing, Z the height.
struct Axis
{
    std::string_view label;
    int index; // 0 Y, 1 X, 2 Z
};
constexpr std::array<Axis, 3> kYXZ{{{"Y", 0}, {"X", 1}, {"Z", 2}}};
constexpr std::array<Axis, 3> kXYZ{{{"X", 1}, {"Y", 0}, {"Z", 2}}};

// A point is a Point or the CoordTexts of a list line, whose number fields are read as the list's
// reader reads them: both give the same number texts.
void appendCoordinate(std::string& out, const Point& p, const Axis& axis, int decimals)
{
    appendNumberText(out, axis.index == 0 ? p.y : axis.index == 1 ? p.x : p.z, decimals);
}

void appendCoordinate(std::string& out, const CoordTexts& t, const Axis& axis, int decimals)
{
    appendFieldText(out, axis.index == 0 ? t.y : axis.index == 1 ? t.x : t.z, decimals);
}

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

template <class P>
[[noreturn]] void throwValueDoesNotFit(const P& p, const Axis& axis, ExportKind kind, std::size_t width)
{
    const std::string name = cp1254ToUtf8(p.name);
    std::string value;
    appendCoordinate(value, p, axis, kDecimals);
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

// The sign and `width` digits of a coordinate in units of 10^-decimals, from its number text; false
// when it needs more digits.
template <class P>
bool appendGsiData(std::string& out, const P& p, const Axis& axis, int decimals, std::size_t width,
                   std::string& scratch)
{
    scratch.clear();
    appendCoordinate(scratch, p, axis, decimals);
    // The digits without the point and the zeros in front.
    std::array<char, 24> digits{};
    std::size_t count = 0;
    for (const char c : scratch) {
        if (c < '0' || c > '9' || (count == 0 && c == '0'))
            continue;
        if (count == digits.size())
            return false;
        digits[count++] = c;
    }
    if (count > width)
        return false;
    out += scratch.front() == '-' ? '-' : '+';
    out.append(width - count, '0');
    out.append(digits.data(), count);
    return true;
}

template <class P>
void appendGsiBlock(std::string& out, std::size_t index, const P& p, std::string_view name, ExportKind kind,
                    GsiUnit unit, std::string& scratch)
{
    const bool wide = kind == ExportKind::Gsi16;
    const std::size_t width = wide ? 16 : 8;
    const int decimals = unit == GsiUnit::Millimetre ? 3 : 4;
    if (wide)
        out += '*';
    out += "11";
    // The block number, 0001 on, 0000 after 9999.
    const std::size_t block = (index + 1) % 10000;
    for (const std::size_t place : {std::size_t{1000}, std::size_t{100}, std::size_t{10}, std::size_t{1}})
        out += static_cast<char>('0' + block / place % 10);
    out += '+';
    appendPadded(out, name, width, '0', true);
    // Word index, "." reserved, "." no automatic index, input mode 0, then the unit digit.
    static constexpr std::array<std::string_view, 3> kWords{"81..0", "82..0", "83..0"};
    for (std::size_t k = 0; k < kYXZ.size(); ++k) {
        out += ' ';
        out += kWords[k];
        out += unit == GsiUnit::Millimetre ? '0' : '6';
        if (!appendGsiData(out, p, kYXZ[k], decimals, width, scratch))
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

template <class P>
void appendSdrRecord(std::string& out, const P& p, std::string_view name, std::string& scratch)
{
    out += "08KI";
    appendPadded(out, name, kSdrField, ' ', true);
    for (const Axis& axis : kXYZ) {
        scratch.clear();
        appendCoordinate(scratch, p, axis, kDecimals);
        if (scratch.size() > kSdrField)
            throwValueDoesNotFit(p, axis, ExportKind::Sdr33, kSdrField);
        appendPadded(out, scratch, kSdrField, ' ', false);
    }
    appendPadded(out, p.code, kSdrField, ' ', false);
    out += kCrLf;
}

// ---- Delimited lines: Nikon, Topcon-style, CASS.

template <class P>
void appendValue(std::string& out, const P& p, const Axis& axis)
{
    appendCoordinate(out, p, axis, kDecimals);
}

template <class P>
void appendNikonLine(std::string& out, const P& p, std::string_view name)
{
    out += name;
    for (const Axis& axis : kXYZ) {
        out += ',';
        appendValue(out, p, axis);
    }
    if (!p.code.empty()) {
        out += ',';
        out += p.code;
    }
    out += kCrLf;
}

template <class P>
void appendTopconLine(std::string& out, const P& p, std::string_view name, TopconOrder order)
{
    const bool northFirst = order == TopconOrder::PNEZD || order == TopconOrder::PNEZ;
    out += name;
    out += ',';
    appendValue(out, p, northFirst ? kXYZ[0] : kYXZ[0]);
    out += ',';
    appendValue(out, p, northFirst ? kXYZ[1] : kYXZ[1]);
    out += ',';
    appendValue(out, p, kXYZ[2]);
    if (order == TopconOrder::PNEZD || order == TopconOrder::PENZD) {
        out += ',';
        out += p.code;
    }
    out += kCrLf;
}

template <class P>
void appendCassLine(std::string& out, const P& p, std::string_view name)
{
    out += name;
    out += ',';
    out += p.code;
    for (const Axis& axis : kYXZ) {
        out += ',';
        appendValue(out, p, axis);
    }
    out += kCrLf;
}

// ---- LandXML 1.2: CgPoints, each "N E Z" with its name and code.

void appendXmlText(std::string& out, std::string_view text)
{
    // The runs between the characters XML escapes go in whole.
    for (;;) {
        const std::size_t special = text.find_first_of("&<>\"");
        out.append(text.substr(0, special));
        if (special == std::string_view::npos)
            return;
        switch (text[special]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += "&quot;";
        }
        text.remove_prefix(special + 1);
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

template <class P>
void appendCgPoint(std::string& out, const P& p, std::string_view name)
{
    out += "    <CgPoint name=\"";
    appendXmlText(out, name);
    if (!p.code.empty()) {
        out += "\" code=\"";
        appendXmlText(out, p.code);
    }
    out += "\">";
    for (const Axis& axis : kXYZ) {
        if (axis.index != kXYZ[0].index)
            out += ' ';
        appendValue(out, p, axis);
    }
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

template <class P>
void appendPoint(std::string& out, std::size_t index, const P& p, std::string_view name, ExportKind kind,
                 const ExportOptions& options, const std::vector<CsvColumn>& columns, std::string& scratch)
{
    switch (kind) {
    case ExportKind::Gsi16:
    case ExportKind::Gsi8:
        appendGsiBlock(out, index, p, name, kind, options.gsiUnit, scratch);
        break;
    case ExportKind::Sdr33:
        appendSdrRecord(out, p, name, scratch);
        break;
    case ExportKind::Nikon:
        appendNikonLine(out, p, name);
        break;
    case ExportKind::Topcon:
        appendTopconLine(out, p, name, options.topconOrder);
        break;
    case ExportKind::Cass:
        appendCassLine(out, p, name);
        break;
    case ExportKind::LandXml:
        appendCgPoint(out, p, name);
        break;
    case ExportKind::Csv:
        appendCsvPoint(out, p, name, columns, options.csv);
        break;
    }
}

// Points a batch of lines is made of; the memory of a few batches is all a file of any size takes.
constexpr std::size_t kBatchPoints = 16384;

// The file of `items` items: its head, their points' lines and its tail, handed to put(text) in
// pieces. The lines are made a batch at a time on as many threads: eachPoint(first, end, put)
// calls put(index, point, name) for the points of items [first, end), in order. A value that does
// not fit names the first such point; nothing after the batch that holds it is put.
template <class EachPoint, class Put>
void makeExport(std::size_t items, ExportKind kind, const ExportOptions& options, EachPoint&& eachPoint, Put&& put)
{
    const std::vector<CsvColumn> columns = kind == ExportKind::Csv ? csvColumns(options.csv) : std::vector<CsvColumn>{};
    std::string head;
    if (kind == ExportKind::Sdr33)
        appendSdrHead(head, options);
    else if (kind == ExportKind::LandXml)
        appendLandXmlHead(head, options.time);
    else if (kind == ExportKind::Csv && options.csv.header)
        appendCsvHeader(head, columns, options.csv.separator);
    put(std::string_view(head));
    inOrderedBatches(
        items, kBatchPoints,
        [&](std::size_t first, std::size_t end, std::string& lines) {
            lines.reserve((end - first) * bytesAPoint(kind));
            std::string scratch;
            eachPoint(first, end, [&](std::size_t index, const auto& p, std::string_view name) {
                appendPoint(lines, index, p, name, kind, options, columns, scratch);
            });
        },
        [&](std::string_view text, std::size_t, std::size_t) { put(text); });
    if (kind == ExportKind::LandXml)
        put(kLandXmlTail);
}

// The same, into one text.
template <class EachPoint>
std::string exportText(std::size_t items, ExportKind kind, const ExportOptions& options, EachPoint&& eachPoint)
{
    std::string out;
    out.reserve(items * bytesAPoint(kind) + 1024);
    adviseLargePages(out.data(), out.capacity());
    makeExport(items, kind, options, eachPoint, [&out](std::string_view piece) { out += piece; });
    return out;
}

// The point file of a coordinate list's lines, handed to put(text) in pieces, as makeExport hands
// them. False, when a name or a code does not fit the kind or a line is no point: the file is then
// the points' (exportPoints), which renames or refuses them, and what was put is to be dropped.
template <class Put>
bool makeListExport(const LineList& lines, int layout, ExportKind kind, const ExportOptions& options, Put&& put)
{
    const std::size_t skip = std::min<std::size_t>(coordLayout(layout).countLine ? 1 : 0, lines.size());
    const std::size_t items = lines.size() - skip;
    const TextRule& nameRule = exportNameRule(kind);
    const TextRule& codeRule = exportCodeRule(kind);
    const bool codes = writesCode(kind, options);
    // The points before each batch, for the numbers of GSI blocks, which count points, not lines.
    std::vector<std::size_t> before;
    if (kind == ExportKind::Gsi16 || kind == ExportKind::Gsi8) {
        const std::size_t batches = (items + kBatchPoints - 1) / kBatchPoints;
        before.assign(batches + 1, 0);
        inParts(batches, 2, [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k)
                for (std::size_t i = k * kBatchPoints; i < std::min(items, (k + 1) * kBatchPoints); ++i)
                    if (!isBlankListLine(lines[skip + i]))
                        ++before[k + 1];
            return to;
        });
        for (std::size_t k = 1; k < before.size(); ++k)
            before[k] += before[k - 1];
    }
    struct DoesNotFit // a name or a code as it stands
    {
    };
    try {
        makeExport(
            items, kind, options,
            [&](std::size_t first, std::size_t end, auto point) {
                std::size_t index = before.empty() ? 0 : before[first / kBatchPoints];
                for (std::size_t i = first; i < end; ++i) {
                    const std::string_view line = lines[skip + i];
                    if (isBlankListLine(line))
                        continue;
                    const CoordTexts t = cutCoordLine(line, layout);
                    if (!keepsTo(t.name, nameRule) || (codes && !keepsTo(t.code, codeRule)))
                        throw DoesNotFit{};
                    point(index++, t, t.name);
                }
            },
            put);
        return true;
    } catch (const FormatError&) {
        return false;
    } catch (const DoesNotFit&) {
        return false;
    }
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
    const std::vector<std::string_view> names = fileNames(points, result.renamed);
    result.text = exportText(points.size(), kind, options, [&](std::size_t first, std::size_t end, auto put) {
        for (std::size_t i = first; i < end; ++i)
            put(i, points[i], names[i]);
    });
    return result;
}

bool isBlankListLine(std::string_view line) noexcept
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

ExportText exportList(const LineList& lines, int layout, ExportKind kind, const ExportOptions& options)
{
    ExportText result;
    result.text.reserve(lines.size() * bytesAPoint(kind) + 1024);
    if (makeListExport(lines, layout, kind, options, [&result](std::string_view piece) { result.text += piece; }))
        return result;
    // The list as points, the usual way: it names what does not fit, or a field that is no number,
    // as it always does.
    return exportPoints(listPoints(lines, layout), kind, options);
}

bool writeListExport(std::ostream& out, const LineList& lines, int layout, ExportKind kind,
                     const ExportOptions& options)
{
    return makeListExport(lines, layout, kind, options, [&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
}

} // namespace core
