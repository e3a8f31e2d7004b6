#include "core/GtsReader.h"

#include <cmath>
#include <optional>
#include <vector>

namespace core {

namespace {

constexpr double kGonPerRadian = 200.0 / 3.141592653589793238462643383279502884;

enum class Word {
    Unknown,
    Skipped, // a record with nothing the lists need
    Units,
    Station,
    Coordinates,
    Backsight,
    BacksightPoint,
    Foresight,
    Angles,
    Slope,
    Reduced,
};

struct WordName
{
    std::string_view name;
    Word word;
};

// The control words of the format. Skipped: the job's name, date, surveyor and instrument, the
// scale and atmosphere (distances are taken as recorded), the control codes, the offsets of an
// offset shot (the measurement is taken as made), the missing-line and resection records, notes.
// A word not here is skipped as well.
constexpr WordName kWords[] = {
    {"UNITS", Word::Units},       {"STN", Word::Station},  {"XYZ", Word::Coordinates}, {"BKB", Word::Backsight},
    {"BS", Word::BacksightPoint}, {"FS", Word::Foresight}, {"SS", Word::Foresight},    {"HV", Word::Angles},
    {"SD", Word::Slope},          {"HD", Word::Reduced},   {"JOB", Word::Skipped},     {"DATE", Word::Skipped},
    {"NAME", Word::Skipped},      {"INST", Word::Skipped}, {"SCALE", Word::Skipped},   {"ATMOS", Word::Skipped},
    {"TEMP", Word::Skipped},      {"CTL", Word::Skipped},  {"NOTE", Word::Skipped},    {"OFFSET", Word::Skipped},
    {"PTL_OFF", Word::Skipped},   {"MLM", Word::Skipped},  {"RES_OBS", Word::Skipped},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` is `name` in any ASCII case.
bool sameWord(std::string_view text, std::string_view name)
{
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != name[i])
            return false;
    return true;
}

// The version line, "GTS-700 v1.0" or the like.
bool isVersionWord(std::string_view word)
{
    return word.size() >= 5 && sameWord(word.substr(0, 5), "GTS-7");
}

Word wordOf(std::string_view text)
{
    for (const WordName& w : kWords)
        if (sameWord(text, w.name))
            return w.word;
    return isVersionWord(text) ? Word::Skipped : Word::Unknown;
}

// A line cut into its control word and the text of its fields.
struct Record
{
    std::string_view word, fields;
};

Record cutRecord(std::string_view line)
{
    line = trimmed(line);
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return {line.substr(0, end), trimmed(line.substr(end))};
}

// The comma-separated fields of a record, each without its blanks; empty past the last.
class Fields
{
public:
    explicit Fields(std::string_view text)
        : m_rest(text)
        , m_more(!text.empty())
    {
    }
    std::string_view next()
    {
        if (!m_more)
            return {};
        const std::size_t comma = m_rest.find(',');
        const std::string_view field = m_rest.substr(0, comma);
        m_more = comma != std::string_view::npos;
        m_rest = m_more ? m_rest.substr(comma + 1) : std::string_view{};
        return trimmed(field);
    }

private:
    std::string_view m_rest;
    bool m_more;
};

struct Measurement
{
    double horizontal, zenith;
    std::optional<double> slope;
};

struct Coordinates
{
    double north, east;
    std::optional<double> height;
};

// The records in the file's order. A point's record (STN, BKB, BS, FS, SS) is held until the next
// one: the XYZ and the measurements that follow it belong to it, and a point the file gives
// coordinates for must reach the builder before its observations do.
class GtsRecords
{
public:
    explicit GtsRecords(SurveyBuilder& b)
        : m_b(b)
    {
    }

    void read(std::string_view line);
    // Hands the point held over to the builder.
    void flush();

private:
    enum class Held { Nothing, Station, Backsight, Target };

    double length(std::string_view field, std::string_view text) const
    {
        return toMetres(m_b.number(field, text), m_length);
    }
    double lengthOrZero(std::string_view field, std::string_view text) const
    {
        return text.empty() ? 0.0 : length(field, text);
    }
    double angle(std::string_view field, std::string_view text) const;
    std::string_view name(std::string_view text) const;

    void units(Fields f);
    void station(Fields f);
    void coordinates(Fields f);
    void backsight(Fields f);
    void target(Fields f, bool backsightPoint);
    void measurement(Word word, Fields f, std::string_view line);
    void flushTarget();

    SurveyBuilder& m_b;
    LengthUnit m_length = LengthUnit::Metres;
    AngleUnit m_angle = AngleUnit::DegreesMinutesSeconds;
    bool m_oriented = false; // the station in force has its orientation

    // The point held.
    Held m_held = Held::Nothing;
    std::string m_name, m_code; // copies: the lines they come from may be gone by the flush
    double m_height = 0.0; // the instrument's or the target's
    std::optional<Coordinates> m_at;
    std::optional<double> m_bearing;
    double m_reading = 0.0;
    bool m_backsightPoint = false;
    std::vector<Measurement> m_measurements;
};

double GtsRecords::angle(std::string_view field, std::string_view text) const
{
    if (m_angle != AngleUnit::DegreesMinutesSeconds)
        return toGon(m_b.number(field, text), m_angle);
    const std::optional<double> gon = dmsTextToGon(text);
    if (!gon)
        m_b.fail(field, text);
    return *gon;
}

std::string_view GtsRecords::name(std::string_view text) const
{
    if (text.empty())
        m_b.fail("nokta adı", text);
    return text;
}

void GtsRecords::read(std::string_view line)
{
    const Record r = cutRecord(line);
    const Word word = wordOf(r.word);
    const Fields f(r.fields);
    switch (word) {
    case Word::Unknown:
    case Word::Skipped:
        return;
    case Word::Units:
        return units(f);
    case Word::Station:
        return station(f);
    case Word::Coordinates:
        return coordinates(f);
    case Word::Backsight:
        return backsight(f);
    case Word::BacksightPoint:
    case Word::Foresight:
        return target(f, word == Word::BacksightPoint);
    case Word::Angles:
    case Word::Slope:
    case Word::Reduced:
        return measurement(word, f, line);
    }
}

// UNITS length,angle: each by its first letter; an empty field keeps its unit.
void GtsRecords::units(Fields f)
{
    const std::string_view length = f.next();
    const std::string_view angle = f.next();
    if (!length.empty()) {
        switch (upper(length.front())) {
        case 'M':
            m_length = LengthUnit::Metres;
            break;
        case 'F':
            m_length = LengthUnit::Feet;
            break;
        case 'U': // "US", "USFT"
            m_length = LengthUnit::UsFeet;
            break;
        default:
            m_b.fail("uzunluk birimi", length);
        }
        m_b.lengthUnit(m_length);
    }
    if (!angle.empty()) {
        switch (upper(angle.front())) {
        case 'D':
            m_angle = AngleUnit::DegreesMinutesSeconds;
            break;
        case 'G':
            m_angle = AngleUnit::Gon;
            break;
        case 'M': // "MIL"
            m_angle = AngleUnit::Mils;
            break;
        default:
            m_b.fail("açı birimi", angle);
        }
    }
}

// STN ptno,instrument height,code
void GtsRecords::station(Fields f)
{
    flush();
    m_name = name(f.next());
    m_height = lengthOrZero("alet yüksekliği", f.next());
    m_code = f.next();
    m_held = Held::Station;
}

// XYZ east,north,elevation of the point held; with none, there is nothing to place them at.
void GtsRecords::coordinates(Fields f)
{
    const std::string_view east = f.next();
    const std::string_view north = f.next();
    const std::string_view height = f.next();
    const double eastMetres = length("doğu", east);
    Coordinates at{length("kuzey", north), eastMetres, std::nullopt};
    if (!height.empty())
        at.height = length("kot", height);
    if (m_held != Held::Nothing)
        m_at = at;
}

// BKB ptno,back bearing,reading: the circle reading `reading` points at `bearing`. Without a
// bearing, the backsight point's own bearing from the station is taken.
void GtsRecords::backsight(Fields f)
{
    flush();
    m_name = name(f.next());
    m_code.clear();
    const std::string_view bearing = f.next();
    const std::string_view reading = f.next();
    m_bearing.reset();
    if (!bearing.empty())
        m_bearing = angle("semt açısı", bearing);
    m_reading = reading.empty() ? 0.0 : angle("yatay açı", reading);
    m_held = Held::Backsight;
}

// BS ptno[,target height]; FS and SS ptno,target height,code[,string]
void GtsRecords::target(Fields f, bool backsightPoint)
{
    flush();
    m_name = name(f.next());
    m_height = lengthOrZero("hedef yüksekliği", f.next());
    m_code = backsightPoint ? std::string_view{} : f.next();
    m_backsightPoint = backsightPoint;
    m_held = Held::Target;
}

// HV hz,zenith; SD hz,zenith,slope; HD hz,horizontal distance,height difference. They measure the
// point held, which must be a BS, FS or SS point.
void GtsRecords::measurement(Word word, Fields f, std::string_view line)
{
    if (m_held != Held::Target)
        m_b.fail("nokta adı", trimmed(line));
    Measurement m{angle("yatay açı", f.next()), 100.0, std::nullopt};
    if (word == Word::Reduced) {
        const double level = length("yatay mesafe", f.next());
        const double rise = length("yükseklik farkı", f.next());
        m.zenith = std::atan2(level, rise) * kGonPerRadian;
        m.slope = std::hypot(level, rise);
    } else {
        m.zenith = angle("düşey açı", f.next());
        if (word == Word::Slope)
            m.slope = length("eğik mesafe", f.next());
    }
    m_measurements.push_back(m);
}

void GtsRecords::flush()
{
    switch (m_held) {
    case Held::Nothing:
        break;
    case Held::Station:
        m_b.station(SurveyStation{m_name, m_at ? std::optional(m_at->north) : std::nullopt,
                                  m_at ? std::optional(m_at->east) : std::nullopt, m_at ? m_at->height : std::nullopt,
                                  m_height, m_code});
        m_oriented = false;
        break;
    case Held::Backsight:
        if (m_at)
            m_b.point(SurveyPoint{m_name, m_at->north, m_at->east, m_at->height, {}});
        if (m_bearing)
            m_b.orientByAzimuth(*m_bearing, m_reading);
        else
            m_b.orientByPoint(m_name, m_reading);
        m_oriented = true;
        break;
    case Held::Target:
        flushTarget();
        break;
    }
    m_held = Held::Nothing;
    m_at.reset();
    m_measurements.clear();
}

// A point with coordinates and no measurement is a stored point. A backsight measured at a station
// without BKB orients it: its first reading points at the backsight point's bearing.
void GtsRecords::flushTarget()
{
    if (m_at)
        m_b.point(SurveyPoint{m_name, m_at->north, m_at->east, m_at->height, m_code});
    if (m_backsightPoint && !m_oriented && !m_measurements.empty()) {
        m_b.orientByPoint(m_name, m_measurements.front().horizontal);
        m_oriented = true;
    }
    for (const Measurement& m : m_measurements)
        m_b.observe(SurveyObservation{m_name, m.horizontal, m.zenith, m.slope, m_height, m_code});
}

} // namespace

void readGts(SourceLines& lines, SurveyBuilder& b)
{
    GtsRecords records(b);
    std::string_view line;
    while (lines.next(line)) {
        b.line(lines.number());
        records.read(line);
    }
    records.flush();
}

bool looksLikeGts(std::string_view head) noexcept
{
    // The bytes after the last line break may be a line cut short.
    const std::size_t end = head.find_last_of("\r\n");
    if (end == std::string_view::npos)
        return false;
    std::size_t known = 0, other = 0;
    forEachLine(head.substr(0, end), [&](std::string_view line) {
        const std::string_view word = cutRecord(line).word;
        if (word.empty())
            return;
        // Upper case only, as the instruments write them: a text's "Note ..." is no record.
        bool upperCase = true;
        for (const char c : word)
            upperCase = upperCase && !(c >= 'a' && c <= 'z');
        const bool isRecord = (upperCase && wordOf(word) != Word::Unknown) || isVersionWord(word);
        ++(isRecord ? known : other);
    });
    return known >= 2 && known > other;
}

} // namespace core
