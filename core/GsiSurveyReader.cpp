#include "core/GsiSurveyReader.h"

#include "core/GsiLine.h"
#include "core/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

namespace core {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kGonToRadians = kPi / 200.0;
// What the lists hold for a point the file gives no code.
constexpr std::string_view kNoCode = "------";

// The words read, each with its field's name for the messages. The rest are passed over: 12, 13
// and 19 (instrument, serial number, time), 25 (Hz difference), 42 to 49 (code information), 51,
// 58 and 59 (distance corrections, already applied to the distances), 72 to 79 (attributes).
enum class Word {
    Name,
    Hz,
    V,
    Slope,
    Level,
    Rise,
    East,
    North,
    Height,
    StationEast,
    StationNorth,
    StationHeight,
    TargetHeight,
    InstrumentHeight,
    Code,
    FreeCode
};

struct WordName
{
    std::string_view index;
    Word word;
    std::string_view field;
};

// clang-format off
constexpr std::array<WordName, 16> kWords = {{
    {"11", Word::Name,             "nokta adı"},
    {"21", Word::Hz,               "yatay açı"},
    {"22", Word::V,                "düşey açı"},
    {"31", Word::Slope,            "eğik mesafe"},
    {"32", Word::Level,            "yatay mesafe"},
    {"33", Word::Rise,             "yükseklik farkı"},
    {"81", Word::East,             "Y koordinatı"},
    {"82", Word::North,            "X koordinatı"},
    {"83", Word::Height,           "Z koordinatı"},
    {"84", Word::StationEast,      "istasyonun Y koordinatı"},
    {"85", Word::StationNorth,     "istasyonun X koordinatı"},
    {"86", Word::StationHeight,    "istasyonun Z koordinatı"},
    {"87", Word::TargetHeight,     "hedef yüksekliği"},
    {"88", Word::InstrumentHeight, "alet yüksekliği"},
    {"71", Word::Code,             "nokta kodu"},
    {"41", Word::FreeCode,         "kod"},
}};
// clang-format on

const WordName* wordNamed(std::string_view index)
{
    for (const WordName& w : kWords)
        if (w.index == index)
            return &w;
    return nullptr;
}

// What one block holds, in gon and metres.
struct Block
{
    std::string_view name;
    std::optional<double> hz, v, slope, level, rise, targetHeight, instrumentHeight;
    std::array<std::optional<double>, 3> target; // 81 to 83: easting, northing, height
    std::array<std::optional<double>, 3> station; // 84 to 86
    std::string_view code, freeCode;
    bool feet = false; // a length in feet

    bool hasStationWords() const { return station[0] || station[1] || station[2] || instrumentHeight; }
    bool hasTargetCoordinates() const { return target[0] && target[1]; }
    std::string_view pointCode() const
    {
        if (!code.empty())
            return code;
        return freeCode.empty() ? kNoCode : freeCode;
    }
};

// A text without its leading zeros: point numbers and codes are written right-aligned, filled with
// "0". A point number of zeros only is "0"; a code of zeros only is none.
std::string_view withoutLeadingZeros(std::string_view data, std::string_view whenZeros)
{
    const std::size_t first = data.find_first_not_of('0');
    return first == std::string_view::npos ? whenZeros : data.substr(first);
}

// The word's signed value with `decimals` of its digits behind the point: "17920860", 5 -> 179.20860.
// `text` gets the number as written, for the DDD.MMSSs form.
double scaledValue(const SurveyBuilder& b, std::string_view field, const GsiWord& w, int decimals, std::string& text)
{
    constexpr std::size_t kMostDigits = 16; // GSI-16
    if (w.data.size() > kMostDigits)
        b.fail(field, w.text);
    for (const char c : w.data)
        if (c < '0' || c > '9')
            b.fail(field, w.text);
    const auto size = static_cast<std::ptrdiff_t>(w.data.size());
    const std::ptrdiff_t whole = size - decimals;
    text.assign(w.negative ? "-" : "");
    if (whole > 0)
        text.append(w.data.substr(0, static_cast<std::size_t>(whole)));
    else
        text.append("0");
    text.append(".");
    if (whole < 0)
        text.append(static_cast<std::size_t>(-whole), '0');
    text.append(w.data.substr(static_cast<std::size_t>(std::max<std::ptrdiff_t>(whole, 0))));
    if (const std::optional<double> plain = plainDecimal(text))
        return *plain;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An angle word in gon: the unit 2 is gon, 3 decimal degrees, 4 degrees, minutes and seconds
// (DDD.MMSSs), all with five decimals, 5 mils with four.
double angleValue(const SurveyBuilder& b, std::string_view field, const GsiWord& w)
{
    std::string text;
    switch (w.unit) {
    case '2':
        return scaledValue(b, field, w, 5, text);
    case '3':
        return toGon(scaledValue(b, field, w, 5, text), AngleUnit::Degrees);
    case '4': {
        scaledValue(b, field, w, 5, text);
        const std::optional<double> gon = dmsTextToGon(text);
        if (!gon)
            b.fail(field, w.text);
        return *gon;
    }
    case '5':
        return toGon(scaledValue(b, field, w, 4, text), AngleUnit::Mils);
    default:
        b.fail(field, w.text);
    }
}

// A length word in metres: the unit 0 is mm, 6 a tenth and 8 a hundredth of that, 1 a thousandth
// and 7 a ten-thousandth of a foot. Any other unit is read as mm, as the coordinate lists read it.
double lengthValue(const SurveyBuilder& b, std::string_view field, const GsiWord& w, bool& feet)
{
    std::string text;
    switch (w.unit) {
    case '1':
        feet = true;
        return toMetres(scaledValue(b, field, w, 3, text), LengthUnit::Feet);
    case '7':
        feet = true;
        return toMetres(scaledValue(b, field, w, 4, text), LengthUnit::Feet);
    case '6':
        return scaledValue(b, field, w, 4, text);
    case '8':
        return scaledValue(b, field, w, 5, text);
    default:
        return scaledValue(b, field, w, 3, text);
    }
}

void readWord(const SurveyBuilder& b, const WordName& name, const GsiWord& w, Block& block)
{
    const auto length = [&] { return lengthValue(b, name.field, w, block.feet); };
    switch (name.word) {
    case Word::Name:
        block.name = withoutLeadingZeros(w.data, "0");
        break;
    case Word::Hz:
        block.hz = angleValue(b, name.field, w);
        break;
    case Word::V:
        block.v = angleValue(b, name.field, w);
        break;
    case Word::Slope:
        block.slope = length();
        break;
    case Word::Level:
        block.level = length();
        break;
    case Word::Rise:
        block.rise = length();
        break;
    case Word::East:
    case Word::North:
    case Word::Height:
        block.target[static_cast<std::size_t>(name.word) - static_cast<std::size_t>(Word::East)] = length();
        break;
    case Word::StationEast:
    case Word::StationNorth:
    case Word::StationHeight:
        block.station[static_cast<std::size_t>(name.word) - static_cast<std::size_t>(Word::StationEast)] = length();
        break;
    case Word::TargetHeight:
        block.targetHeight = length();
        break;
    case Word::InstrumentHeight:
        block.instrumentHeight = length();
        break;
    case Word::Code:
        block.code = withoutLeadingZeros(w.data, {});
        break;
    case Word::FreeCode:
        block.freeCode = withoutLeadingZeros(w.data, {});
        break;
    }
}

// The words of a line; false for a line that is no point's block (its first word is not 11).
bool readBlock(const SurveyBuilder& b, std::string_view line, Block& block)
{
    GsiWord w;
    if (!nextGsiWord(line, w) || w.index != "11")
        return false;
    do {
        const WordName* name = wordNamed(w.index);
        if (!name)
            continue;
        if (!w.wellFormed)
            b.fail(name->field, w.text);
        readWord(b, *name, w, block);
    } while (nextGsiWord(line, w));
    return true;
}

// The zenith angle and slope distance of an observation: the slope distance as written, or from the
// horizontal distance and V, or from the horizontal distance and the height difference without V.
void distances(const Block& block, double& zenith, std::optional<double>& slope)
{
    zenith = block.v.value_or(100.0);
    slope = block.slope;
    if (slope || !block.level)
        return;
    if (!block.v && block.rise) {
        zenith = std::atan2(*block.level, *block.rise) / kGonToRadians;
        slope = std::hypot(*block.level, *block.rise);
        return;
    }
    // In the second face V passes 200 gon and its sine turns negative; the builder's horizontal
    // distance, sin(V) times the slope distance, turns with it, as Hz does.
    const double sine = std::abs(std::sin(zenith * kGonToRadians));
    if (sine > 1e-12)
        slope = *block.level / sine;
}

class Reader
{
public:
    explicit Reader(SurveyBuilder& b)
        : m_b(b)
    {
    }

    void add(const Block& block)
    {
        m_feet = m_feet || block.feet;
        if (block.hz)
            observe(block);
        else if (block.hasStationWords())
            station(block);
        else if (block.hasTargetCoordinates())
            store(block);
        // A point number with none of these words gives nothing.
    }

    bool feet() const { return m_feet; }

private:
    void store(const Block& block)
    {
        m_b.point(SurveyPoint{block.name, *block.target[1], *block.target[0], block.target[2], block.pointCode()});
    }

    // Station words in an observation's block are not a set-up: only a block of its own starts one.
    void station(const Block& block)
    {
        m_b.station(SurveyStation{block.name, block.station[1], block.station[0], block.station[2],
                                  block.instrumentHeight.value_or(0.0), kNoCode});
        m_backsightDue = true;
    }

    void observe(const Block& block)
    {
        if (block.hasTargetCoordinates())
            store(block);
        if (m_backsightDue)
            m_b.orientByPoint(block.name, *block.hz);
        m_backsightDue = false;
        SurveyObservation o{block.name,       *block.hz, 100.0, std::nullopt, block.targetHeight.value_or(0.0),
                            block.pointCode()};
        distances(block, o.zenith, o.slope);
        m_b.observe(o);
    }

    SurveyBuilder& m_b;
    bool m_backsightDue = false; // a set-up whose first observation is still to come
    bool m_feet = false;
};

} // namespace

void readGsiSurvey(SourceLines& lines, SurveyBuilder& b)
{
    Reader reader(b);
    std::string_view line;
    while (lines.next(line)) {
        b.line(lines.number());
        Block block;
        if (readBlock(b, line, block))
            reader.add(block);
    }
    if (reader.feet())
        b.lengthUnit(LengthUnit::Feet);
}

bool holdsGsiObservations(std::string_view head) noexcept
{
    bool observations = false;
    while (!head.empty()) {
        const std::size_t end = std::min(head.find('\n'), head.size());
        std::string_view line = head.substr(0, end);
        const bool complete = end < head.size();
        head.remove_prefix(std::min(end + 1, head.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        GsiWord w;
        if (!nextGsiWord(line, w))
            continue; // a blank line
        // Every whole line is a block of words, the first one's index two digits.
        const bool digits
            = w.index.size() == 2 && w.index[0] >= '0' && w.index[0] <= '9' && w.index[1] >= '0' && w.index[1] <= '9';
        if (!w.wellFormed || !digits) {
            if (complete)
                return false;
            continue;
        }
        do
            observations = observations || (w.wellFormed && (w.index == "21" || w.index == "22" || w.index == "31"));
        while (nextGsiWord(line, w));
    }
    return observations;
}

} // namespace core
