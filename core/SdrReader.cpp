#include "core/SdrReader.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

namespace {

// The Turkish names of the fields in the messages of a record that cannot be read.
constexpr std::string_view kHeaderField = "başlık kaydı";
constexpr std::string_view kAngleUnitField = "açı birimi";
constexpr std::string_view kLengthUnitField = "uzunluk birimi";
constexpr std::string_view kOrderField = "koordinat sırası";
constexpr std::string_view kVerticalZeroField = "düşey açı başlangıcı";
constexpr std::string_view kNameField = "nokta adı";
constexpr std::string_view kNorthField = "kuzey koordinatı";
constexpr std::string_view kEastField = "doğu koordinatı";
constexpr std::string_view kHeightField = "yükseklik";
constexpr std::string_view kInstrumentHeightField = "alet yüksekliği";
constexpr std::string_view kTargetHeightField = "hedef yüksekliği";
constexpr std::string_view kAzimuthField = "semt açısı";
constexpr std::string_view kHorizontalField = "yatay açı";
constexpr std::string_view kVerticalField = "düşey açı";
constexpr std::string_view kSlopeField = "eğik uzaklık";

// The widths of a layout's fields: point names and numbers; codes are 16 characters in both.
struct Widths
{
    std::size_t name, value;
};
constexpr Widths kSdr2x{4, 10};
constexpr Widths kSdr33{16, 16};
constexpr std::size_t kCodeWidth = 16;
constexpr std::size_t kNoteWidth = 60;

// What the header and the instrument record declare, and the target height in force.
struct Settings
{
    Widths widths = kSdr33;
    AngleUnit angles = AngleUnit::Degrees;
    LengthUnit lengths = LengthUnit::Metres;
    bool eastFirst = false;
    bool fromHorizon = false; // vertical angles of uncorrected observations count from the horizon
    double targetHeight = 0.0; // metres
};

std::string_view trimmed(std::string_view text) noexcept
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool blank(std::string_view text) noexcept
{
    return trimmed(text).empty();
}

// The fields of one record, cut one after another from the fifth character on; a field past the
// line's end is empty.
class Fields
{
public:
    explicit Fields(std::string_view record) noexcept
        : m_record(record)
    {
    }
    std::string_view next(std::size_t width) noexcept
    {
        const std::size_t from = m_at < m_record.size() ? m_at : m_record.size();
        m_at += width;
        return m_record.substr(from, width);
    }

private:
    std::string_view m_record;
    std::size_t m_at = 4;
};

// The character at 1-based column `at`, or a space past the line's end.
char column(std::string_view record, std::size_t at) noexcept
{
    return at <= record.size() ? record[at - 1] : ' ';
}

// The zenith angle of a vertical angle counted from the horizon, in [0, 400): a face-2 reading
// (200 less the elevation) gives the face-2 zenith angle, 400 less the face-1 one.
double zenithFromHorizon(double vertical) noexcept
{
    const double zenith = std::fmod(100.0 - vertical, 400.0);
    return zenith < 0 ? zenith + 400.0 : zenith;
}

// The header's angle unit: 1 degrees (decimal), 2 gon, 4 mils. None for any other code (3, quadrant
// bearings, among them).
std::optional<AngleUnit> angleUnitOf(char code) noexcept
{
    switch (code) {
    case '1':
        return AngleUnit::Degrees;
    case '2':
        return AngleUnit::Gon;
    case '4':
        return AngleUnit::Mils;
    default:
        return std::nullopt;
    }
}

// The header's distance unit: 1 metres, 2 feet.
std::optional<LengthUnit> lengthUnitOf(char code) noexcept
{
    switch (code) {
    case '1':
        return LengthUnit::Metres;
    case '2':
        return LengthUnit::Feet;
    default:
        return std::nullopt;
    }
}

class SdrReader
{
public:
    SdrReader(SourceLines& lines, SurveyBuilder& b)
        : m_lines(lines)
        , m_b(b)
    {
    }
    void read();

private:
    void header(std::string_view record);
    void instrument(std::string_view record);
    void station(std::string_view record);
    void targetHeight(std::string_view record);
    void backsight(std::string_view record);
    void storedPoint(std::string_view record);
    void observation(std::string_view record);

    std::string_view name(std::string_view field) const;
    double length(std::string_view field, std::string_view text) const;
    double angle(std::string_view field, std::string_view text) const;
    std::optional<double> optionalLength(std::string_view field, std::string_view text) const;
    std::string_view codeOf(std::string_view field);
    void setUpOver(std::string_view stationName);

    SourceLines& m_lines;
    SurveyBuilder& m_b;
    Settings m_settings;
    bool m_haveHeader = false;
    std::optional<std::string> m_station; // the name of the station in force
};

void SdrReader::read()
{
    std::string_view record;
    while (m_lines.next(record)) {
        if (blank(record))
            continue;
        m_b.line(m_lines.number());
        const std::string_view type = record.substr(0, 2);
        if (!m_haveHeader && type != "00")
            m_b.fail(kHeaderField, record);
        if (type == "00")
            header(record);
        else if (type == "01")
            instrument(record);
        else if (type == "02")
            station(record);
        else if (type == "03")
            targetHeight(record);
        else if (type == "07")
            backsight(record);
        else if (type == "08")
            storedPoint(record);
        else if (type == "09")
            observation(record);
        // Skipped: 10 job (its name and settings change nothing in the lists), 11 reduced
        // observations (azimuth and distances, not the readings), 13 notes (a feature code note is
        // read with the record before it), and the records of other types.
    }
}

// 00NM, the version in columns 5-20, the units in 41-45.
void SdrReader::header(std::string_view record)
{
    if (record.size() < 45 || record.substr(0, 4) != "00NM")
        m_b.fail(kHeaderField, record);
    m_haveHeader = true;
    m_settings.widths = trimmed(record.substr(4, 16)).starts_with("SDR2") ? kSdr2x : kSdr33;
    const std::optional<AngleUnit> angles = angleUnitOf(column(record, 41));
    if (!angles)
        m_b.fail(kAngleUnitField, record.substr(40, 1));
    const std::optional<LengthUnit> lengths = lengthUnitOf(column(record, 42));
    if (!lengths)
        m_b.fail(kLengthUnitField, record.substr(41, 1));
    const char order = column(record, 45);
    if (order != '1' && order != '2')
        m_b.fail(kOrderField, record.substr(44, 1));
    m_settings.angles = *angles;
    m_settings.lengths = *lengths;
    m_settings.eastFirst = order == '2';
    m_b.lengthUnit(*lengths);
}

// 01: the reference of the vertical angles in column 51 (blank: the zenith).
void SdrReader::instrument(std::string_view record)
{
    const char zero = column(record, 51);
    if (zero != '1' && zero != '2' && zero != ' ')
        m_b.fail(kVerticalZeroField, record.substr(50, 1));
    m_settings.fromHorizon = zero == '2';
}

std::string_view SdrReader::name(std::string_view field) const
{
    const std::string_view text = trimmed(field);
    if (text.empty())
        m_b.fail(kNameField, text);
    return text;
}

// A number field's value; a message shows the field's text without the padding.
double SdrReader::length(std::string_view field, std::string_view text) const
{
    return toMetres(m_b.number(field, trimmed(text)), m_settings.lengths);
}

double SdrReader::angle(std::string_view field, std::string_view text) const
{
    return toGon(m_b.number(field, trimmed(text)), m_settings.angles);
}

std::optional<double> SdrReader::optionalLength(std::string_view field, std::string_view text) const
{
    if (blank(text))
        return std::nullopt;
    return length(field, text);
}

// The record's code, or when it has none the text of a feature code note (13FC) on the next line.
std::string_view SdrReader::codeOf(std::string_view field)
{
    const std::string_view code = trimmed(field);
    if (!code.empty())
        return code;
    const std::optional<std::string_view> next = m_lines.following();
    if (!next || !next->starts_with("13FC"))
        return code;
    return trimmed(Fields(*next).next(kNoteWidth));
}

// A set-up over a point named by an observation or a backsight record, when it is not the station
// in force: the instrument was moved without a station record.
void SdrReader::setUpOver(std::string_view stationName)
{
    if (stationName.empty() || (m_station && *m_station == stationName))
        return;
    SurveyStation s;
    s.name = stationName;
    m_b.station(s);
    m_station = std::string(stationName);
}

// 02: name, the two coordinates in the header's order, elevation, instrument height, code.
void SdrReader::station(std::string_view record)
{
    Fields f(record);
    const Widths w = m_settings.widths;
    SurveyStation s;
    s.name = name(f.next(w.name));
    const std::string_view first = f.next(w.value);
    const std::string_view second = f.next(w.value);
    const std::string_view north = m_settings.eastFirst ? second : first;
    const std::string_view east = m_settings.eastFirst ? first : second;
    if (!blank(north) || !blank(east)) {
        s.north = length(kNorthField, north);
        s.east = length(kEastField, east);
    }
    s.height = optionalLength(kHeightField, f.next(w.value));
    s.instrumentHeight = optionalLength(kInstrumentHeightField, f.next(w.value)).value_or(0.0);
    s.code = codeOf(f.next(kCodeWidth));
    m_b.station(s);
    m_station = std::string(s.name);
}

// 03: the target height of the observations that follow.
void SdrReader::targetHeight(std::string_view record)
{
    m_settings.targetHeight = length(kTargetHeightField, Fields(record).next(m_settings.widths.value));
}

// 07: station, backsight point, the backsight's azimuth and the horizontal reading towards it.
void SdrReader::backsight(std::string_view record)
{
    Fields f(record);
    const Widths w = m_settings.widths;
    setUpOver(trimmed(f.next(w.name)));
    const std::string_view target = name(f.next(w.name));
    const std::string_view azimuth = f.next(w.value);
    const std::string_view reading = f.next(w.value);
    const double horizontal = blank(reading) ? 0.0 : angle(kHorizontalField, reading);
    if (blank(azimuth))
        m_b.orientByPoint(target, horizontal);
    else
        m_b.orientByAzimuth(angle(kAzimuthField, azimuth), horizontal);
}

// 08: name, the two coordinates in the header's order, elevation, code.
void SdrReader::storedPoint(std::string_view record)
{
    Fields f(record);
    const Widths w = m_settings.widths;
    SurveyPoint p;
    p.name = name(f.next(w.name));
    const std::string_view first = f.next(w.value);
    const std::string_view second = f.next(w.value);
    p.north = length(kNorthField, m_settings.eastFirst ? second : first);
    p.east = length(kEastField, m_settings.eastFirst ? first : second);
    p.height = optionalLength(kHeightField, f.next(w.value));
    p.code = codeOf(f.next(kCodeWidth));
    m_b.point(p);
}

// 09: station, target, slope distance (blank: angles only), vertical angle, horizontal reading,
// code.
void SdrReader::observation(std::string_view record)
{
    Fields f(record);
    const Widths w = m_settings.widths;
    setUpOver(trimmed(f.next(w.name)));
    SurveyObservation o;
    o.name = name(f.next(w.name));
    o.slope = optionalLength(kSlopeField, f.next(w.value));
    o.zenith = angle(kVerticalField, f.next(w.value));
    o.horizontal = angle(kHorizontalField, f.next(w.value));
    o.targetHeight = m_settings.targetHeight;
    o.code = codeOf(f.next(kCodeWidth));
    // The instrument record's reference holds for the uncorrected readings (F1, F2, MD); the vertical
    // angles of the other observations are read as zenith angles.
    const std::string_view derivation = record.substr(2, 2);
    if (m_settings.fromHorizon && (derivation == "F1" || derivation == "F2" || derivation == "MD"))
        o.zenith = zenithFromHorizon(o.zenith);
    m_b.observe(o);
}

} // namespace

void readSdr(SourceLines& lines, SurveyBuilder& b)
{
    SdrReader(lines, b).read();
}

Fit recogniseSdr(const InputKind& kind, const FileSample& sample)
{
    if (sample.head.starts_with("00NMSDR"))
        return Fit::ByContent;
    return byNameEnd(kind, sample);
}

} // namespace core
