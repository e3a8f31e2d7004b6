#include "core/Survey.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/CoordFormat.h"
#include "core/NumberText.h"

#include <charconv>
#include <cmath>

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

SurveyBuilder::SurveyBuilder(Workspace& ws, std::string fileName)
    : m_ws(ws)
    , m_file(std::move(fileName))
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

void SurveyBuilder::point(const SurveyPoint& p)
{
    const std::string name(p.name);
    m_known[name] = Known{p.north, p.east, p.height};
    const auto [it, added] = m_stored.try_emplace(name, m_entries.size());
    if (!added) {
        Entry& e = m_entries[it->second];
        e.north = p.north;
        e.east = p.east;
        e.height = p.height;
        e.code = std::string(p.code);
        return;
    }
    m_entries.push_back(Entry{name, std::string(p.code), p.north, p.east, p.height, 0, false, false});
}

void SurveyBuilder::addAngleLine(const AngleTexts& texts)
{
    std::string line(angleLineRoom(texts, m_ws.AngleOrder), '\0');
    line.resize(static_cast<std::size_t>(writeAngleLine(line.data(), texts, m_ws.AngleOrder) - line.data()));
    m_ws.AngleList.push_back(line);
}

void SurveyBuilder::station(const SurveyStation& s)
{
    m_haveStation = true;
    m_stationName = std::string(s.name);
    m_instrumentHeight = s.instrumentHeight;
    m_orientation.reset();
    m_stationAt.reset();
    if (s.north && s.east) {
        m_stationAt = Known{*s.north, *s.east, s.height};
        m_known[m_stationName] = *m_stationAt;
    } else if (const auto it = m_known.find(m_stationName); it != m_known.end()) {
        m_stationAt = it->second;
        if (s.height)
            m_stationAt->height = s.height;
    }

    AngleTexts texts = kStationAngles;
    const std::string height = numberText(s.instrumentHeight, 3);
    texts.name = s.name;
    texts.target = height;
    addAngleLine(texts);
    if (m_stationAt) {
        std::string code(s.code.empty() ? kStationAngles.code : s.code);
        // A stored point set up on is written where it is set up on, as the ray's start, with its
        // code unless the set-up gives one.
        if (const auto it = m_stored.find(m_stationName); it != m_stored.end() && !m_entries[it->second].observed) {
            Entry& stored = m_entries[it->second];
            stored.dropped = true;
            if (s.code.empty() && !stored.code.empty())
                code = stored.code;
            it->second = m_entries.size();
        }
        m_entries.push_back(Entry{m_stationName, std::move(code), m_stationAt->north, m_stationAt->east,
                                  m_stationAt->height, static_cast<std::uint32_t>(m_ws.AngleList.size() - 1), true,
                                  true});
    }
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
    const auto it = m_known.find(std::string(backsight));
    if (!m_stationAt || it == m_known.end())
        return;
    const double dn = it->second.north - m_stationAt->north;
    const double de = it->second.east - m_stationAt->east;
    if (dn == 0 && de == 0)
        return;
    m_orientation = std::atan2(de, dn) / kGonToRadians - horizontal;
}

void SurveyBuilder::leaveOut(std::size_t& reason)
{
    ++reason;
}

void SurveyBuilder::observe(const SurveyObservation& o)
{
    const double slope = o.slope.value_or(0.0);
    const double zenithRadians = o.zenith * kGonToRadians;
    const double level = std::sin(zenithRadians) * slope;
    const double rise = std::cos(zenithRadians) * slope;

    const std::string horizontal = numberText(normalisedGon(o.horizontal), 4);
    const std::string vertical = numberText(o.zenith, 4);
    const std::string slopeText = numberText(slope, 3);
    const std::string target = numberText(o.targetHeight, 3);
    std::string levelText, riseText;
    if (angleLayout(m_ws.AngleOrder).reduced) {
        levelText = numberText(level, 3);
        riseText = numberText(rise + m_instrumentHeight - o.targetHeight, 3);
    }
    addAngleLine(AngleTexts{o.name, horizontal, vertical, slopeText, levelText, riseText, target, o.code});

    if (!m_haveStation)
        return leaveOut(m_noStation);
    const auto angleLine = static_cast<std::uint32_t>(m_ws.AngleList.size() - 1);
    const std::string name(o.name);
    // A point the file stores keeps its stored coordinates, now with its ray.
    if (const auto it = m_stored.find(name); it != m_stored.end()) {
        Entry& stored = m_entries[it->second];
        Entry seen = stored;
        seen.observed = true;
        seen.angleLine = angleLine;
        seen.station = false;
        if (!stored.observed) {
            stored.dropped = true;
            it->second = m_entries.size();
        }
        m_entries.push_back(std::move(seen));
        return;
    }
    if (!m_stationAt)
        return leaveOut(m_noStationCoordinates);
    if (!m_orientation)
        return leaveOut(m_noOrientation);
    if (!o.slope)
        return leaveOut(m_noDistance);
    const double azimuth = (o.horizontal + *m_orientation) * kGonToRadians;
    Known at{m_stationAt->north + level * std::cos(azimuth), m_stationAt->east + level * std::sin(azimuth),
             std::nullopt};
    if (m_stationAt->height)
        at.height = *m_stationAt->height + m_instrumentHeight + rise - o.targetHeight;
    m_known[name] = at;
    m_entries.push_back(Entry{name, std::string(o.code), at.north, at.east, at.height, angleLine, false, true});
}

std::size_t SurveyBuilder::withoutCoordinates() const noexcept
{
    return m_noStation + m_noStationCoordinates + m_noOrientation + m_noDistance;
}

void SurveyBuilder::finish()
{
    const int layout = m_ws.CoordOrder;
    std::string line, y, x, z;
    const auto write = [&](const Entry& e) {
        y = numberText(e.east, 3);
        x = numberText(e.north, 3);
        z = numberText(e.height.value_or(0.0), 3);
        const CoordTexts texts{e.name, y, x, z, e.code};
        line.resize(coordLineRoom(texts));
        line.resize(static_cast<std::size_t>(writeCoordLine(line.data(), texts, layout, true) - line.data()));
        m_ws.CoordList.push_back(line);
    };
    std::size_t points = 0;
    // Stored points that no observation reached come first: before any station, they get no ray.
    for (const Entry& e : m_entries)
        if (!e.observed && !e.dropped) {
            write(e);
            m_ws.CoordOrigins.push_back(CoordOrigin{0, false});
            ++points;
        }
    bool anyStation = false;
    for (const Entry& e : m_entries)
        if (e.observed) {
            // An observation before the first station would get a ray from nowhere: there is none,
            // since a point is computed only from a station.
            anyStation = anyStation || e.station;
            write(e);
            m_ws.CoordOrigins.push_back(CoordOrigin{e.angleLine, e.station});
            ++points;
        }
    if (coordLayout(layout).countLine)
        m_ws.CoordList.insert(0, countLine(points));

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
