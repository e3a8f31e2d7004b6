#include "core/DelimitedReader.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/CoordFormat.h"
#include "core/Hesap.h"
#include "core/LineSink.h"
#include "core/NumberText.h"
#include "core/Readers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace core {

namespace {

// clang-format off
constexpr std::array<std::string_view, 5> kPresets = {
    "ad,y,x,z,kod", // ours; Topcon-style E,N,Z with a code
    "ad,x,y,z,kod", // Topcon-style N,E,Z with a code
    "ad,kod,y,x,z", // CASS
    "ad,y,x,z",     // E,N,Z
    "ad,x,y,z",     // N,E,Z
};
// clang-format on

struct ColumnWord
{
    std::string_view word;
    Column column;
    bool required;
};

constexpr std::array<ColumnWord, 6> kColumnWords = {{
    {"ad", Column::Name, true},
    {"y", Column::East, true},
    {"x", Column::North, true},
    {"z", Column::Height, false},
    {"kod", Column::Code, false},
    {"-", Column::Skipped, false},
}};

// The Turkish names of the fields, as a failure names them.
std::string_view fieldName(Column column)
{
    switch (column) {
    case Column::Name:
        return "nokta adı";
    case Column::East:
        return "Y (sağa)";
    case Column::North:
        return "X (yukarı)";
    case Column::Height:
        return "Z (kot)";
    case Column::Code:
        return "kod";
    case Column::Skipped:
        break;
    }
    return "sütun";
}

constexpr std::string_view kNoCode = "------";

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Without the spaces and tabs around it.
std::string_view trimmed(std::string_view text)
{
    std::size_t first = 0, end = text.size();
    while (first < end && blank(text[first]))
        ++first;
    while (end > first && blank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

[[noreturn]] void badColumns(std::string_view text, const std::string& reason)
{
    throw FormatError(fillMessage(msg::BadColumns, {text, reason}));
}

enum class Separator : char { Tab = '\t', Semicolon = ';', Comma = ',', Spaces = ' ' };

// Cuts a line into its fields, each without the spaces around it and one pair of double quotes.
void cutFields(std::string_view line, Separator separator, std::vector<std::string_view>& fields)
{
    fields.clear();
    const auto add = [&fields](std::string_view field) {
        field = trimmed(field);
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
            field = field.substr(1, field.size() - 2);
        fields.push_back(field);
    };
    if (separator == Separator::Spaces) {
        for (std::size_t start = line.find_first_not_of(" \t"); start != std::string_view::npos;) {
            const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
            add(line.substr(start, end - start));
            start = line.find_first_not_of(" \t", end);
        }
        return;
    }
    const char c = static_cast<char>(separator);
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(c, start);
        add(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

// Whether the commas of these lines are decimal commas between fields separated by spaces:
// "P1 100,25 200,5" rather than "P1, 100.25, 200.5".
bool commasInsideSpacedFields(std::span<const std::string_view> lines)
{
    std::vector<std::string_view> fields;
    for (std::string_view line : lines) {
        if (line.find(',') == std::string_view::npos)
            continue;
        cutFields(line, Separator::Spaces, fields);
        if (fields.size() < 3)
            return false;
        for (std::string_view f : fields)
            if (f.front() == ',' || f.back() == ',')
                return false;
    }
    return true;
}

// The separator of a file from some of its non-empty lines: the tab, the semicolon or the comma
// that the most lines hold, every line or every one but the first (a title line), by that
// preference on a tie; else spaces.
Separator findSeparator(std::span<const std::string_view> lines)
{
    const std::size_t needed = lines.size() > 1 ? lines.size() - 1 : lines.size();
    Separator best = Separator::Spaces;
    std::size_t bestCount = 0;
    for (const Separator s : {Separator::Tab, Separator::Semicolon, Separator::Comma}) {
        const auto count = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [s](std::string_view l) {
            return l.find(static_cast<char>(s)) != std::string_view::npos;
        }));
        if (count > bestCount) {
            best = s;
            bestCount = count;
        }
    }
    if (bestCount == 0 || bestCount < needed)
        return Separator::Spaces;
    if (best == Separator::Comma && commasInsideSpacedFields(lines))
        return Separator::Spaces;
    return best;
}

// A number field: a decimal point (or a decimal comma when `commaDecimal`), sign and exponent
// allowed. None for anything else, an empty field too.
std::optional<double> readNumber(std::string_view text, bool commaDecimal)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::array<char, 64> room;
    if (text.empty() || text.size() > room.size())
        return std::nullopt;
    const std::size_t comma = commaDecimal ? text.find(',') : std::string_view::npos;
    if (const std::optional<double> plain = plainDecimal(text, comma != std::string_view::npos ? ',' : '.'))
        return plain;
    if (comma != std::string_view::npos) {
        if (text.find('.') != std::string_view::npos)
            return std::nullopt;
        std::replace_copy(text.begin(), text.end(), room.begin(), ',', '.');
        text = std::string_view(room.data(), text.size());
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The lines that tell the separator: the first ones that are not empty, at most this many.
constexpr std::size_t kSampleLines = 32;

// Reads the lines of one file in one column order.
class DelimitedLines
{
public:
    DelimitedLines(const Columns& columns, Separator separator, SurveyBuilder& builder)
        : m_columns(columns.order)
        , m_commaDecimal(separator != Separator::Comma)
        , m_separator(separator)
        , m_builder(builder)
    {
    }

    // Whether the number columns of a line all read (a missing height counts as read).
    bool numbersRead(std::string_view line)
    {
        cutFields(line, m_separator, m_fields);
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            const Column c = m_columns[k];
            const std::string_view text = k < m_fields.size() ? m_fields[k] : std::string_view{};
            if ((c == Column::East || c == Column::North || (c == Column::Height && !text.empty()))
                && !readNumber(text, m_commaDecimal))
                return false;
        }
        return true;
    }

    void read(std::string_view line)
    {
        cutFields(line, m_separator, m_fields);
        SurveyPoint p;
        p.code = kNoCode;
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            const Column c = m_columns[k];
            const std::string_view text = k < m_fields.size() ? m_fields[k] : std::string_view{};
            switch (c) {
            case Column::Name:
                if (text.empty())
                    m_builder.fail(fieldName(c), text);
                p.name = text;
                break;
            case Column::East:
                p.east = number(c, text);
                break;
            case Column::North:
                p.north = number(c, text);
                break;
            case Column::Height:
                if (!text.empty())
                    p.height = number(c, text);
                break;
            case Column::Code:
                if (!text.empty())
                    p.code = text;
                break;
            case Column::Skipped:
                break;
            }
        }
        m_builder.point(p);
    }

private:
    double number(Column column, std::string_view text)
    {
        const std::optional<double> value = readNumber(text, m_commaDecimal);
        if (!value)
            m_builder.fail(fieldName(column), text);
        return *value;
    }

    const std::vector<Column>& m_columns;
    const bool m_commaDecimal;
    const Separator m_separator;
    SurveyBuilder& m_builder;
    std::vector<std::string_view> m_fields;
};

// ---------------------------------------------------------------------------------------------
// Recognition

// Lines that start records of the keyword formats, which their own kinds claim.
bool startsKeywordRecord(std::string_view line)
{
    line = trimmed(line);
    if (line.starts_with('<') || line.starts_with('*') || line.starts_with("00NM"))
        return true;
    const std::string word = asciiUpper(line.substr(0, line.find_first_of(" \t,;")));
    for (const std::string_view keyword : {"JOB", "STN", "XYZ", "CO", "ST", "SS", "UP"})
        if (word == keyword)
            return true;
    return false;
}

enum class LineShape { Point, Titles, Other };

// A plain point line: 3 to 6 fields, a name first, then 2 or 3 numbers among the rest. A line of
// titles: 3 to 6 fields, none a number.
LineShape shapeOf(std::string_view line, Separator separator, std::vector<std::string_view>& fields)
{
    if (startsKeywordRecord(line))
        return LineShape::Other;
    cutFields(line, separator, fields);
    if (fields.size() < 3 || fields.size() > 6 || fields.front().empty())
        return LineShape::Other;
    const bool commaDecimal = separator != Separator::Comma;
    const auto numbers = std::count_if(fields.begin() + 1, fields.end(),
                                       [commaDecimal](std::string_view f) { return readNumber(f, commaDecimal); });
    if (numbers == 0 && !readNumber(fields.front(), commaDecimal))
        return LineShape::Titles;
    return numbers >= 2 && numbers <= 3 ? LineShape::Point : LineShape::Other;
}

// Whether the lines of a file's head are all plain point lines, but for a first line of titles.
bool plainPointLines(std::string_view head, bool cut)
{
    std::vector<std::string_view> lines;
    forEachLine(head, [&lines](std::string_view line) {
        if (!trimmed(line).empty())
            lines.push_back(line);
    });
    // The head may end inside a line.
    if (cut && !head.empty() && head.back() != '\n' && head.back() != '\r' && !lines.empty())
        lines.pop_back();
    if (lines.empty())
        return false;
    const Separator separator = findSeparator(lines);
    std::vector<std::string_view> fields;
    std::size_t points = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineShape shape = shapeOf(lines[i], separator, fields);
        if (shape == LineShape::Point)
            ++points;
        else if (i > 0 || shape != LineShape::Titles)
            return false;
    }
    return points > 0;
}

} // namespace

std::span<const std::string_view> columnPresets() noexcept
{
    return kPresets;
}

Columns parseColumns(std::string_view text)
{
    Columns columns;
    std::array<int, kColumnWords.size()> seen{};
    if (trimmed(text).empty())
        badColumns(text, std::string(msg::NoColumns));
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string_view word = trimmed(text.substr(start, end - start));
        const std::string upper = asciiUpper(word);
        const auto known = std::find_if(kColumnWords.begin(), kColumnWords.end(),
                                        [&upper](const ColumnWord& w) { return asciiUpper(w.word) == upper; });
        if (known == kColumnWords.end())
            badColumns(text, fillMessage(msg::UnknownColumn, {word}));
        const auto index = static_cast<std::size_t>(known - kColumnWords.begin());
        if (known->column != Column::Skipped && seen[index]++ > 0)
            badColumns(text, fillMessage(msg::RepeatedColumn, {known->word}));
        columns.order.push_back(known->column);
        start = end + 1;
    }
    for (std::size_t k = 0; k < kColumnWords.size(); ++k)
        if (kColumnWords[k].required && seen[k] == 0)
            badColumns(text, fillMessage(msg::MissingColumn, {kColumnWords[k].word}));
    return columns;
}

void readDelimited(SourceLines& lines, SurveyBuilder& builder, const Columns& columns)
{
    const std::vector<std::string> kept
        = lines.firstLines(kSampleLines, [](std::string_view line) { return !trimmed(line).empty(); });
    const std::vector<std::string_view> sample(kept.begin(), kept.end());
    DelimitedLines reader(columns, findSeparator(sample), builder);
    bool first = true;
    std::string_view line;
    while (lines.next(line)) {
        if (trimmed(line).empty())
            continue;
        builder.line(lines.number());
        if (std::exchange(first, false) && !reader.numbersRead(line))
            continue; // the column titles
        reader.read(line);
    }
}

Fit recogniseDelimited(const InputKind& kind, const FileSample& sample)
{
    // The coordinate lists, the instrument raw files and GSI files are known by their names.
    for (const InputKind& other : inputKinds())
        if (&other != &kind && other.recognise == &byNameEnd && other.nameEnd == sample.nameEnd)
            return Fit::No;
    if (plainPointLines(sample.head, sample.head.size() >= kind.headBytes))
        return Fit::ByContent;
    return sample.nameEnd == ".TXT" || sample.nameEnd == ".CSV" ? Fit::ByName : Fit::No;
}

void loadDelimited(Workspace& ws, const LoadRequest& request)
{
    const Columns columns = parseColumns(request.columns.empty() ? DefaultColumns : request.columns);
    // Into files, the builder's coordinate lines go as they stand, the job read from them beside.
    const bool toFiles = request.coordSink && request.angleSink && request.indexSink;
    readSourceLines(ws, request, [&](SourceLines& lines) {
        SurveyBuilder builder(ws, pathToUtf8(request.file.filename()),
                              toFiles ? SurveyOutputs{nullptr, request.coordSink, request.angleSink, request.indexSink}
                                      : SurveyOutputs{});
        const std::size_t expected = lines.expectedLines();
        builder.expect(expected, expected);
        readDelimited(lines, builder, columns);
        builder.finish();
    });
    if (toFiles) {
        NullSink listed;
        CoordinateReader(coordWord(ws.CoordOrder), ws.CoordOrder, listed, *request.angleSink, *request.indexSink)
            .finish(request.jobPath8, request.now);
        return;
    }
    // The job is built from the coordinate list just written, as a list of that layout is read.
    Workspace job;
    job.SourceType = std::string(coordWord(ws.CoordOrder));
    job.CoordOrder = ws.CoordOrder;
    job.SourceList = std::move(ws.CoordList);
    readCoordinateLines(job, request.jobPath8, request.now);
    ws.CoordList = std::move(job.SourceList);
    ws.AngleList = std::move(job.AngleList);
    ws.IndexList = std::move(job.IndexList);
    ws.CoordOrigins.clear(); // as for the other coordinate lists: no rays to draw
}

} // namespace core
