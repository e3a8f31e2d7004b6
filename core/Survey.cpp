#include "core/Survey.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/LargePages.h"
#include "core/CoordFormat.h"
#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace core {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kGonToRadians = kPi / 200.0;

std::string numberText(double value, int decimals)
{
    std::string text;
    appendNumberText(text, static_cast<Real>(value), decimals);
    return text;
}

// Two digits of a DDD.MMSS text's fraction from `pos`, missing digits read as 0.
int twoDigits(std::string_view fraction, std::size_t pos)
{
    int value = 0;
    for (std::size_t k = pos; k < pos + 2; ++k)
        value = value * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    return value;
}

double normalisedGon(double gon)
{
    gon = std::fmod(gon, 400.0);
    return gon < 0 ? gon + 400.0 : gon;
}

} // namespace

double toGon(double value, AngleUnit unit) noexcept
{
    switch (unit) {
    case AngleUnit::Gon:
        return value;
    case AngleUnit::Degrees:
        return value * (400.0 / 360.0);
    case AngleUnit::DegreesMinutesSeconds:
        return dmsTextToGon(numberText(value, 8)).value_or(value * (400.0 / 360.0));
    case AngleUnit::Mils:
        return value * (400.0 / 6400.0);
    case AngleUnit::Radians:
        return value / kGonToRadians;
    }
    return value;
}

double toMetres(double value, LengthUnit unit) noexcept
{
    switch (unit) {
    case LengthUnit::Metres:
        return value;
    case LengthUnit::Feet:
        return value * 0.3048;
    case LengthUnit::UsFeet:
        return value * 1200.0 / 3937.0;
    }
    return value;
}

std::optional<double> dmsTextToGon(std::string_view text) noexcept
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    for (std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9')
                return std::nullopt;
    double degrees = 0;
    for (const char c : whole)
        degrees = degrees * 10 + (c - '0');
    const int minutes = twoDigits(fraction, 0);
    const int seconds = twoDigits(fraction, 2);
    double secondParts = 0; // the digits after the seconds
    double scale = 0.1;
    for (std::size_t k = 4; k < fraction.size(); ++k, scale /= 10)
        secondParts += (fraction[k] - '0') * scale;
    if (minutes >= 60 || seconds >= 60)
        return std::nullopt;
    const double value = (degrees + minutes / 60.0 + (seconds + secondParts) / 3600.0) * (400.0 / 360.0);
    return negative ? -value : value;
}

std::string_view SurveyBuilder::TextStore::keep(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_left) {
        constexpr std::size_t kBlock = std::size_t{8} << 20;
        const std::size_t size = std::max(kBlock, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_free = m_blocks.back().get();
        adviseLargePages(m_free, size);
        m_left = size;
    }
    char* const at = m_free;
    std::memcpy(at, text.data(), text.size());
    m_free += text.size();
    m_left -= text.size();
    return {at, text.size()};
}

namespace {

// A slot with no entry: every name in the table has at least one.
bool emptySlot(std::uint32_t known, std::uint32_t stored)
{
    return known == 0 && stored == 0;
}

} // namespace

SurveyBuilder::PointTable::Slot& SurveyBuilder::PointTable::slotOf(std::string_view name, std::uint64_t hash,
                                                                   const std::vector<Entry>& entries)
{
    const std::size_t mask = m_size - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (emptySlot(slot.point.known, slot.point.stored))
            return slot;
        if (slot.hash == hash) {
            const std::uint32_t index = slot.point.known != 0 ? slot.point.known : slot.point.stored;
            if (entries[index - 1].name == name)
                return slot;
        }
    }
}

SurveyBuilder::Point* SurveyBuilder::PointTable::find(std::string_view name, const std::vector<Entry>& entries)
{
    if (m_size == 0)
        return nullptr;
    Slot& slot = slotOf(name, std::hash<std::string_view>{}(name), entries);
    return emptySlot(slot.point.known, slot.point.stored) ? nullptr : &slot.point;
}

SurveyBuilder::Point& SurveyBuilder::PointTable::insert(std::string_view name, const std::vector<Entry>& entries)
{
    // At most three quarters full, so that a search soon meets an empty slot.
    if ((m_used + 1) * 4 > m_size * 3)
        grow();
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    Slot& slot = slotOf(name, hash, entries);
    if (emptySlot(slot.point.known, slot.point.stored)) {
        slot.hash = hash;
        ++m_used;
    }
    return slot.point;
}

void SurveyBuilder::PointTable::Free::operator()(Slot* slots) const noexcept
{
    std::free(slots);
}

void SurveyBuilder::PointTable::grow()
{
    // The new table comes zeroed from the system and backed by large pages; it is touched only
    // where names land.
    const std::size_t size = std::max<std::size_t>(1024, m_size * 2);
    Slots bigger(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
    if (!bigger)
        throw std::bad_alloc();
    adviseLargePages(bigger.get(), size * sizeof(Slot));
    const std::size_t mask = size - 1;
    for (std::size_t k = 0; k < m_size; ++k) {
        const Slot& slot = m_slots[k];
        if (emptySlot(slot.point.known, slot.point.stored))
            continue;
        std::size_t i = slot.hash & mask;
        while (!emptySlot(bigger[i].point.known, bigger[i].point.stored))
            i = (i + 1) & mask;
        bigger[i] = slot;
    }
    m_slots = std::move(bigger);
    m_size = size;
}

SurveyBuilder::SurveyBuilder(Workspace& ws, std::string fileName, const SurveyOutputs& outputs)
    : m_ws(ws)
    , m_file(std::move(fileName))
    , m_angleList(ws.AngleList)
    , m_coordList(ws.CoordList)
    , m_angles(outputs.angles ? outputs.angles : &m_angleList)
    , m_coords(outputs.coords ? outputs.coords : &m_coordList)
{
    m_ws.AngleList.clear();
    m_ws.CoordList.clear();
    m_ws.IndexList.clear();
    m_ws.CoordOrigins.clear();
    m_ws.Notice.clear();
    m_ws.StatusNote.clear();
}

void SurveyBuilder::fail(std::string_view field, std::string_view text) const
{
    throw FormatError(fillMessage(msg::BadField, {m_file, std::to_string(m_line), field, cp1254ToUtf8(text)}));
}

double SurveyBuilder::number(std::string_view field, std::string_view text) const
{
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
        fail(field, text);
    return value;
}

std::uint32_t SurveyBuilder::add(const Entry& e)
{
    if (m_entries.size() >= std::numeric_limits<std::uint32_t>::max())
        fail("nokta", e.name); // beyond four thousand million points
    makeLargeRoom(m_entries);
    m_entries.push_back(e);
    return static_cast<std::uint32_t>(m_entries.size());
}

std::string_view SurveyBuilder::numberText(std::size_t slot, double value, int decimals)
{
    std::string& text = m_numbers[slot];
    text.clear();
    appendNumberText(text, static_cast<Real>(value), decimals);
    return text;
}

void SurveyBuilder::point(const SurveyPoint& p)
{
    const std::string_view code = m_texts.keep(p.code);
    if (Point* known = m_table.find(p.name, m_entries); known && known->stored != 0) {
        Entry& e = entry(known->stored);
        e.north = p.north;
        e.east = p.east;
        e.height = p.height.value_or(0.0);
        e.hasHeight = p.height.has_value();
        e.code = code;
        known->known = known->stored;
        return;
    }
    const std::uint32_t added = add(Entry{m_texts.keep(p.name), code, p.north, p.east, p.height.value_or(0.0), 0,
                                          p.height.has_value(), false, false});
    Point& at = m_table.insert(p.name, m_entries);
    at.known = added;
    at.stored = added;
}

void SurveyBuilder::addAngleLine(const AngleTexts& texts)
{
    char* const line = m_angles->beginLine(angleLineRoom(texts, m_ws.AngleOrder));
    m_angles->addLine(static_cast<std::size_t>(writeAngleLine(line, texts, m_ws.AngleOrder) - line));
}

void SurveyBuilder::station(const SurveyStation& s)
{
    Point* const at = m_table.find(s.name, m_entries);
    m_haveStation = true;
    m_instrumentHeight = s.instrumentHeight;
    m_orientation.reset();
    m_stationKnown = false;
    if (s.north && s.east) {
        m_stationKnown = true;
        m_stationNorth = *s.north;
        m_stationEast = *s.east;
        m_stationHeight = s.height;
    } else if (at && at->known != 0) {
        const Entry& known = entry(at->known);
        m_stationKnown = true;
        m_stationNorth = known.north;
        m_stationEast = known.east;
        m_stationHeight = s.height ? s.height : known.hasHeight ? std::optional<double>(known.height) : std::nullopt;
    }

    AngleTexts texts = kStationAngles;
    texts.name = s.name;
    texts.target = numberText(0, s.instrumentHeight, 3);
    addAngleLine(texts);
    m_stationName = at ? entry(at->known != 0 ? at->known : at->stored).name : m_texts.keep(s.name);
    if (!m_stationKnown)
        return;
    std::string_view code = s.code.empty() ? kStationAngles.code : m_texts.keep(s.code);
    // A stored point set up on is written where it is set up on, as the ray's start, with its code
    // unless the set-up gives one.
    bool movesStored = false;
    if (at && at->stored != 0 && !entry(at->stored).observed) {
        Entry& stored = entry(at->stored);
        stored.dropped = true;
        movesStored = true;
        if (s.code.empty() && !stored.code.empty())
            code = stored.code;
    }
    const std::uint32_t added
        = add(Entry{m_stationName, code, m_stationNorth, m_stationEast, m_stationHeight.value_or(0.0),
                    static_cast<std::uint32_t>(m_angles->size() - 1), m_stationHeight.has_value(), true, true});
    // The set-up's coordinates are the name's when the record gives them.
    Point& point = m_table.insert(s.name, m_entries);
    if (s.north && s.east)
        point.known = added;
    if (movesStored)
        point.stored = added;
}

void SurveyBuilder::orientByAzimuth(double azimuth, double horizontal)
{
    if (m_haveStation)
        m_orientation = azimuth - horizontal;
}

void SurveyBuilder::orientByPoint(std::string_view backsight, double horizontal)
{
    if (!m_haveStation)
        return;
    m_orientation.reset();
    const Point* const at = m_table.find(backsight, m_entries);
    if (!m_stationKnown || !at || at->known == 0)
        return;
    const Entry& known = entry(at->known);
    const double dn = known.north - m_stationNorth;
    const double de = known.east - m_stationEast;
    if (dn == 0 && de == 0)
        return;
    m_orientation = std::atan2(de, dn) / kGonToRadians - horizontal;
}

void SurveyBuilder::observe(const SurveyObservation& o)
{
    const double slope = o.slope.value_or(0.0);
    const double zenithRadians = o.zenith * kGonToRadians;
    const double level = std::sin(zenithRadians) * slope;
    const double rise = std::cos(zenithRadians) * slope;

    AngleTexts texts{o.name,
                     numberText(0, normalisedGon(o.horizontal), 4),
                     numberText(1, o.zenith, 4),
                     numberText(2, slope, 3),
                     {},
                     {},
                     numberText(3, o.targetHeight, 3),
                     o.code};
    if (angleLayout(m_ws.AngleOrder).reduced) {
        texts.level = numberText(4, level, 3);
        texts.rise = numberText(5, rise + m_instrumentHeight - o.targetHeight, 3);
    }
    addAngleLine(texts);

    if (!m_haveStation) {
        ++m_noStation;
        return;
    }
    const auto angleLine = static_cast<std::uint32_t>(m_angles->size() - 1);
    Point* const at = m_table.find(o.name, m_entries);
    // A point the file stores keeps its stored coordinates, now with its ray.
    if (at && at->stored != 0) {
        Entry seen = entry(at->stored);
        const bool wasStored = !seen.observed;
        seen.observed = true;
        seen.angleLine = angleLine;
        seen.station = false;
        const std::uint32_t added = add(seen);
        if (wasStored) {
            Point& moved = *m_table.find(o.name, m_entries);
            entry(moved.stored).dropped = true;
            moved.stored = added;
        }
        return;
    }
    if (!m_stationKnown) {
        ++m_noStationCoordinates;
        return;
    }
    if (!m_orientation) {
        ++m_noOrientation;
        return;
    }
    if (!o.slope) {
        ++m_noDistance;
        return;
    }
    const double azimuth = (o.horizontal + *m_orientation) * kGonToRadians;
    const bool hasHeight = m_stationHeight.has_value();
    const std::string_view name = at ? entry(at->known).name : m_texts.keep(o.name);
    const std::uint32_t added
        = add(Entry{name, m_texts.keep(o.code), m_stationNorth + level * std::cos(azimuth),
                    m_stationEast + level * std::sin(azimuth),
                    hasHeight ? *m_stationHeight + m_instrumentHeight + rise - o.targetHeight : 0.0, angleLine,
                    hasHeight, false, true});
    m_table.insert(o.name, m_entries).known = added;
}

std::size_t SurveyBuilder::withoutCoordinates() const noexcept
{
    return m_noStation + m_noStationCoordinates + m_noOrientation + m_noDistance;
}

void SurveyBuilder::finish()
{
    const int layout = m_ws.CoordOrder;
    const auto write = [&](const Entry& e) {
        const std::string_view y = numberText(0, e.east, 3);
        const std::string_view x = numberText(1, e.north, 3);
        const std::string_view z = numberText(2, e.hasHeight ? e.height : 0.0, 3);
        const CoordTexts texts{e.name, y, x, z, e.code};
        char* const line = m_coords->beginLine(coordLineRoom(texts));
        m_coords->addLine(static_cast<std::size_t>(writeCoordLine(line, texts, layout, true) - line));
    };
    std::size_t points = 0;
    for (const Entry& e : m_entries)
        if (e.observed || !e.dropped)
            ++points;
    if (coordLayout(layout).countLine)
        m_coords->push_back(countLine(points));
    // Lists that go to files are not drawn.
    const bool origins = m_coords == &m_coordList;
    if (origins) {
        m_ws.CoordOrigins.reserve(points);
        adviseLargePages(m_ws.CoordOrigins.data(), points * sizeof(CoordOrigin));
    }
    // Stored points that no observation reached come first: before any station, they get no ray.
    for (const Entry& e : m_entries)
        if (!e.observed && !e.dropped) {
            write(e);
            if (origins)
                m_ws.CoordOrigins.push_back(CoordOrigin{0, false});
        }
    for (const Entry& e : m_entries)
        if (e.observed) {
            write(e);
            if (origins)
                m_ws.CoordOrigins.push_back(CoordOrigin{e.angleLine, e.station});
        }

    if (const std::size_t missing = withoutCoordinates()) {
        std::string reasons;
        const auto reason = [&reasons](std::size_t count, std::string_view text) {
            if (count == 0)
                return;
            if (!reasons.empty())
                reasons += ", ";
            reasons += fillMessage(text, {std::to_string(count)});
        };
        reason(m_noStation, msg::NoStation);
        reason(m_noStationCoordinates, msg::NoStationCoordinates);
        reason(m_noOrientation, msg::NoOrientation);
        reason(m_noDistance, msg::NoDistance);
        m_ws.Notice = fillMessage(msg::NoCoordinates, {std::to_string(missing), reasons});
    }
    if (m_unit == LengthUnit::Feet)
        m_ws.StatusNote = std::string(msg::InFeet);
    else if (m_unit == LengthUnit::UsFeet)
        m_ws.StatusNote = std::string(msg::InUsFeet);
}

} // namespace core
