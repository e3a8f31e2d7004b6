#include "core/NikonReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

namespace {

using Fields = std::vector<std::string_view>;

// The settings the CO lines declare, as the records after them are read. A file without them is
// read in metres and gon, azimuths from north, zenith angles, coordinates north first.
struct Settings
{
    LengthUnit length = LengthUnit::Metres;
    AngleUnit angle = AngleUnit::Gon;
    double azimuthZero = 0.0; // what the file's azimuths add to one from north, gon
    bool fromZenith = true; // vertical angles from the zenith, else from the level upwards
    bool northFirst = true;
};

// What a reader needs beyond the builder: the settings and the station's backsight, which names the
// backsight shot that the station record is followed by.
struct State
{
    Settings settings;
    std::string backsight;
};

std::string_view trimmed(std::string_view text) noexcept
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void split(std::string_view line, Fields& fields)
{
    fields.clear();
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.push_back(trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return;
        line.remove_prefix(comma + 1);
    }
}

std::string_view field(const Fields& fields, std::size_t i) noexcept
{
    return i < fields.size() ? fields[i] : std::string_view{};
}

// The point's number, or its id when the number is empty.
std::string_view pointName(const Fields& fields, std::size_t number, std::size_t id) noexcept
{
    const std::string_view name = field(fields, number);
    return name.empty() ? field(fields, id) : name;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool containsNoCase(std::string_view text, std::string_view part) noexcept
{
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (startsWithNoCase(text.substr(i), part))
            return true;
    return false;
}

double normalised(double gon) noexcept
{
    gon = std::fmod(gon, 400.0);
    return gon < 0 ? gon + 400.0 : gon;
}

// ---- Settings

LengthUnit lengthUnit(const SurveyBuilder& b, std::string_view value)
{
    if (startsWithNoCase(value, "us"))
        return LengthUnit::UsFeet;
    if (startsWithNoCase(value, "f") || containsNoCase(value, "feet"))
        return LengthUnit::Feet;
    if (startsWithNoCase(value, "m"))
        return LengthUnit::Metres;
    b.fail("uzunluk birimi", value);
}

AngleUnit angleUnit(const SurveyBuilder& b, std::string_view value)
{
    if (startsWithNoCase(value, "gon") || startsWithNoCase(value, "grad"))
        return AngleUnit::Gon;
    if (startsWithNoCase(value, "deg") || startsWithNoCase(value, "dms"))
        return AngleUnit::DegreesMinutesSeconds;
    if (startsWithNoCase(value, "mil"))
        return AngleUnit::Mils;
    b.fail("açı birimi", value);
}

// A CO line: a setting when its text is "<name>: <value>" with a name the reader knows, else a
// comment.
void readComment(std::string_view line, State& s, SurveyBuilder& b)
{
    const std::string_view text = line.substr(line.find(',') + 1);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view name = trimmed(text.substr(0, colon));
    const std::string_view value = trimmed(text.substr(colon + 1));
    const auto is
        = [name](std::string_view known) { return name.size() == known.size() && startsWithNoCase(name, known); };
    Settings& set = s.settings;
    if (is("dist units")) {
        set.length = lengthUnit(b, value);
        b.lengthUnit(set.length);
    } else if (is("angle units")) {
        set.angle = angleUnit(b, value);
    } else if (is("zero azimuth")) {
        if (startsWithNoCase(value, "north"))
            set.azimuthZero = 0.0;
        else if (startsWithNoCase(value, "south"))
            set.azimuthZero = 200.0;
        else
            b.fail("azimut başlangıcı", value);
    } else if (is("zero va")) {
        if (startsWithNoCase(value, "zenith"))
            set.fromZenith = true;
        else if (startsWithNoCase(value, "horiz") || startsWithNoCase(value, "compass"))
            set.fromZenith = false;
        else
            b.fail("düşey açı başlangıcı", value);
    } else if (is("coord order")) {
        if (startsWithNoCase(value, "nez"))
            set.northFirst = true;
        else if (startsWithNoCase(value, "enz"))
            set.northFirst = false;
        else
            b.fail("koordinat sırası", value);
    }
}

// ---- Values in the file's units

double length(const SurveyBuilder& b, const Settings& set, std::string_view name, std::string_view text)
{
    return toMetres(b.number(name, text), set.length);
}

// An empty length field is 0 (heights) or none (distances).
std::optional<double> optionalLength(const SurveyBuilder& b, const Settings& set, std::string_view name,
                                     std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    return length(b, set, name, text);
}

// Degrees are written DDD.MMSS and read from their digits.
double angle(const SurveyBuilder& b, const Settings& set, std::string_view name, std::string_view text)
{
    if (set.angle == AngleUnit::DegreesMinutesSeconds) {
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        const std::optional<double> gon = dmsTextToGon(digits);
        if (!gon)
            b.fail(name, text);
        return *gon;
    }
    return toGon(b.number(name, text), set.angle);
}

// ---- Records

// UP, MP, CC, RE: pt, (pt id), the two plane coordinates in the file's order, elevation, code.
void readCoordinates(const Fields& f, const State& s, SurveyBuilder& b)
{
    const std::string_view name = pointName(f, 1, 2);
    if (name.empty())
        b.fail("nokta adı", name);
    const Settings& set = s.settings;
    const double first = length(b, set, set.northFirst ? "kuzey" : "doğu", field(f, 3));
    const double second = length(b, set, set.northFirst ? "doğu" : "kuzey", field(f, 4));
    SurveyPoint p;
    p.name = name;
    p.north = set.northFirst ? first : second;
    p.east = set.northFirst ? second : first;
    p.height = optionalLength(b, set, "kot", field(f, 5));
    p.code = field(f, 6);
    b.point(p);
}

// ST: stnpt, (stn id), bspt, (bs id), hi, bsazim, bsha. The backsight azimuth orients the station;
// without one, the backsight point does, when its coordinates are known.
void readStation(const Fields& f, State& s, SurveyBuilder& b)
{
    const Settings& set = s.settings;
    SurveyStation st;
    st.name = pointName(f, 1, 2);
    if (st.name.empty())
        b.fail("istasyon adı", st.name);
    st.instrumentHeight = optionalLength(b, set, "alet yüksekliği", field(f, 5)).value_or(0.0);
    b.station(st);

    s.backsight = pointName(f, 3, 4);
    const std::string_view azimuth = field(f, 6);
    const std::string_view reading = field(f, 7);
    const double horizontal = reading.empty() ? 0.0 : angle(b, set, "geri bakış yatay açısı", reading);
    if (!azimuth.empty())
        b.orientByAzimuth(normalised(angle(b, set, "geri bakış semti", azimuth) + set.azimuthZero), horizontal);
    else if (!s.backsight.empty())
        b.orientByPoint(s.backsight, horizontal);
}

// Where a shot's fields stand.
struct ShotLayout
{
    std::size_t name, id, height, slope, horizontal, vertical, code; // kNone: not in the record
};
constexpr std::size_t kNone = 99;
// SS: pt, ht, sd, ha, va, time, code.
constexpr ShotLayout kSideshot{1, kNone, 2, 3, 4, 5, 7};
// CP: pt, (pt id), ht, sd, ha, va, time, code.
constexpr ShotLayout kControl{1, 2, 3, 4, 5, 6, 8};
// SO: pt, (the point staked), ht, sd, ha, va, time.
constexpr ShotLayout kStakeout{1, kNone, 3, 4, 5, 6, kNone};
// F1, F2: pt, ht, sd, ha, va, time.
constexpr ShotLayout kFace{1, kNone, 2, 3, 4, 5, kNone};

void readShot(const Fields& f, const ShotLayout& at, bool face, bool faceTwo, const State& s, SurveyBuilder& b)
{
    const Settings& set = s.settings;
    SurveyObservation o;
    o.name = pointName(f, at.name, at.id);
    // The shot to the backsight after a station record names no point.
    if (o.name.empty() && face) {
        if (s.backsight.empty())
            return;
        o.name = s.backsight;
    }
    if (o.name.empty())
        b.fail("nokta adı", o.name);
    o.targetHeight = optionalLength(b, set, "hedef yüksekliği", field(f, at.height)).value_or(0.0);
    o.slope = optionalLength(b, set, "eğik mesafe", field(f, at.slope));
    o.horizontal = angle(b, set, "yatay açı", field(f, at.horizontal));
    const double vertical = angle(b, set, "düşey açı", field(f, at.vertical));
    o.zenith = set.fromZenith ? vertical : normalised(100.0 - vertical);
    if (faceTwo) {
        o.horizontal = normalised(o.horizontal - 200.0);
        o.zenith = 400.0 - o.zenith;
    }
    o.code = field(f, at.code);
    b.observe(o);
}

bool isCoordinateRecord(std::string_view type) noexcept
{
    return type == "UP" || type == "MP" || type == "CC" || type == "RE";
}

// The records whose name starts a file of this kind.
constexpr std::array<std::string_view, 11> kKnownRecords{"CO", "UP", "MP", "CC", "RE", "ST",
                                                         "SS", "CP", "SO", "F1", "F2"};

} // namespace

void readNikon(SourceLines& lines, SurveyBuilder& b)
{
    State s;
    Fields f;
    std::string_view line;
    while (lines.next(line)) {
        b.line(lines.number());
        const std::string_view type = trimmed(line.substr(0, line.find(',')));
        if (type == "CO") {
            readComment(line, s, b);
            continue;
        }
        split(line, f);
        if (isCoordinateRecord(type))
            readCoordinates(f, s, b);
        else if (type == "ST")
            readStation(f, s, b);
        else if (type == "SS")
            readShot(f, kSideshot, false, false, s, b);
        else if (type == "CP")
            readShot(f, kControl, false, false, s, b);
        else if (type == "SO")
            readShot(f, kStakeout, false, false, s, b);
        else if (type == "F1" || type == "F2")
            readShot(f, kFace, true, type == "F2", s, b);
        // Anything else (AR, empty lines) is not needed for the lists.
    }
}

bool looksLikeNikonRaw(std::string_view head) noexcept
{
    const auto isNameChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    bool first = true;
    bool fits = true;
    forEachLine(head, [&](std::string_view line) {
        // The last piece may be cut short by the head's end; it is judged only when it is all.
        const bool whole = line.data() + line.size() < head.data() + head.size() || first;
        if (!fits || line.empty() || !whole)
            return;
        if (line.size() < 3 || !isNameChar(line[0]) || !isNameChar(line[1]) || line[2] != ',') {
            fits = false;
            return;
        }
        if (first) {
            fits = std::find(kKnownRecords.begin(), kKnownRecords.end(), line.substr(0, 2)) != kKnownRecords.end();
            first = false;
        }
    });
    return fits && !first;
}

} // namespace core
