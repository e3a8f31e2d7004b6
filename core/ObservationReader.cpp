#include "CoordFormat.h"
#include "Hesap.h"
#include "Readers.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace core {

namespace {

constexpr std::string_view kZeroCoordinates = " 0.000 0.000 0.000 0";
constexpr Real kPi = 3.141592653589793238462643383279502884L;

// The search skips ahead by the pattern's length where a plain find stops at every space.
bool containsZeroCoordinates(std::string_view line)
{
    static const std::boyer_moore_horspool_searcher searcher(kZeroCoordinates.begin(), kZeroCoordinates.end());
    return std::search(line.begin(), line.end(), searcher) != line.end();
}

} // namespace

ObservationReader::ObservationReader(int angleOrder, int coordOrder, LineSink& angles, LineSink& coords)
    : m_angles(angles)
    , m_coords(coords)
    , m_coordOrder(coordOrder >= 0 && coordOrder <= 2 ? coordOrder : 0)
    , m_ymk(angleOrder == 1)
{
}

void ObservationReader::read(std::string_view line)
{
    if (line.empty())
        return;
    if (line[0] == 'A')
        station(line);
    else if (line[0] == 'C' || line[0] == 'F')
        observation(line);
}

void ObservationReader::finish()
{
    if (m_coordOrder == NKT)
        m_coords.insertFront(countLine(m_coords.size()));
}

void ObservationReader::station(std::string_view line)
{
    FieldCutter f(line);
    f.next();
    const std::string_view name = f.next();
    for (std::string* piece : {&m_x, &m_y, &m_z, &m_a, &m_b, &m_c, &m_d})
        piece->clear();
    appendFieldText(m_x, f.next(), 3);
    appendFieldText(m_y, f.next(), 3);
    appendFieldText(m_z, f.next(), 3);
    m_instrumentHeight = appendFieldTextAsDouble(m_a, f.next(), 3);

    m_line.clear();
    m_line += name;
    m_line += " 0.0000 0.0000 0.000 ";
    m_line += m_a;
    m_line += " \"------\"";
    m_angles.push_back(m_line);

    m_line.clear();
    appendCoordLine(m_line, name, m_y, m_x, m_z, "------", m_coordOrder, true);
    addCoordLine(true);
}

void ObservationReader::observation(std::string_view line)
{
    FieldCutter f(line);
    f.next();
    const std::string_view name = f.next();
    for (std::string* piece : {&m_x, &m_y, &m_z, &m_a, &m_b, &m_c, &m_d})
        piece->clear();
    appendRawAngleText(m_a, f.next()); // horizontal angle
    appendRawAngleText(m_b, f.next()); // vertical angle
    f.next();
    const double slope = appendFieldTextAsDouble(m_c, f.next(), 3);
    f.next();
    const double target = appendFieldTextAsDouble(m_d, f.next(), 3);
    appendFieldText(m_x, f.next(), 3);
    appendFieldText(m_y, f.next(), 3);
    appendFieldText(m_z, f.next(), 3);
    f.skip(7);
    const std::string_view code = f.next();

    m_line.clear();
    m_line += name;
    m_line += ' ';
    m_line += m_a;
    m_line += ' ';
    if (m_ymk) {
        const auto zenith = static_cast<double>(readReal(m_b) * kPi / 200.0L);
        const Real horizontal = std::sin(static_cast<Real>(zenith)) * static_cast<Real>(slope);
        const Real height = std::cos(static_cast<Real>(zenith)) * static_cast<Real>(slope)
                            + static_cast<Real>(m_instrumentHeight) - static_cast<Real>(target);
        appendNumberText(m_line, horizontal, 3);
        m_line += ' ';
        appendNumberText(m_line, height, 3);
    } else {
        m_line += m_b;
        m_line += ' ';
        m_line += m_c;
    }
    m_line += ' ';
    m_line += m_d;
    m_line += " \"";
    m_line += code;
    m_line += '"';
    m_angles.push_back(m_line);

    m_line.clear();
    appendCoordLine(m_line, name, m_y, m_x, m_z, code, m_coordOrder, true);
    if (!containsZeroCoordinates(m_line))
        addCoordLine(false);
}

// Adds the coordinate line built in m_line, paired with the angle line just added.
void ObservationReader::addCoordLine(bool station)
{
    m_coords.push_back(m_line);
    if (m_origins)
        m_origins->push_back(CoordOrigin{static_cast<std::uint32_t>(m_angles.size() - 1), station});
}

void readObservationLines(Workspace& ws)
{
    ListSink angles(ws.AngleList);
    ListSink coords(ws.CoordList);
    const std::size_t count = ws.SourceList.size();
    angles.reserve(count, count * 48);
    coords.reserve(count + 1, count * 48);
    ws.CoordOrigins.clear();
    ws.CoordOrigins.reserve(count);
    ObservationReader reader(ws.AngleOrder, ws.CoordOrder, angles, coords);
    reader.recordOrigins(ws.CoordOrigins);
    for (std::size_t i = 0; i < count; ++i)
        reader.read(ws.SourceList[i]);
    reader.finish();
}

void ydedosya(Workspace& ws, const std::filesystem::path& file, const ReadProgress& progress, const LoadTick& tick)
{
    ws.SourceList = loadFileLines(file, progress);
    LoadOptions options;
    options.tick = tick;
    readObservationLinesParallel(ws, options);
}

} // namespace core
