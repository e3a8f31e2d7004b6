/*
 * Turns raw survey records into two lists of text: an angle line for each record starting with A,
 * C or F, and a coordinate line beside it unless an observation's coordinates are zero. An A
 * record also sets the instrument height used by the observations after it, so a reader must get
 * its records in file order. finish() belongs after the last record because it counts the
 * coordinate lines. ydedosya loads a file and spreads this work over threads, while
 * readObservationLines does it with a single reader.
 */
#include "core/CoordFormat.h"
#include "core/Hesap.h"
#include "core/Readers.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace core {

namespace {

// The leading blank keeps a value such as 10.000 from passing for the first zero.
constexpr std::string_view kZeroCoordinates = " 0.000 0.000 0.000 0";
constexpr Real kPi = 3.141592653589793238462643383279502884L;

// The search skips ahead by the pattern's length where a plain find stops at every space.
bool containsZeroCoordinates(std::string_view line)
{
    // Built once, on the first call, and then shared as a const object by the readers on all
    // threads.
    static const std::boyer_moore_horspool_searcher searcher(kZeroCoordinates.begin(), kZeroCoordinates.end());
    return std::search(line.begin(), line.end(), searcher) != line.end();
}

} // namespace

ObservationReader::ObservationReader(int angleOrder, int coordOrder, LineSink& angles, LineSink& coords)
    : m_angles(angles)
    , m_coords(coords)
    , m_coordOrder(coordOrder)
    , m_angleOrder(angleOrder)
{
}

void ObservationReader::read(std::string_view line)
{
    // Must come first, as line[0] on an empty view is undefined. Records starting with other
    // letters fall through below and add nothing.
    if (line.empty())
        return;
    if (line[0] == 'A')
        station(line);
    else if (line[0] == 'C' || line[0] == 'F')
        observation(line);
}

void ObservationReader::finish()
{
    // The count line gets no entry in the origins, so in these layouts the coordinate lines stand
    // one place behind their origins.
    if (coordLayout(m_coordOrder).countLine)
        m_coords.insertFront(countLine(m_coords.size()));
}

void ObservationReader::station(std::string_view line)
{
    FieldCutter f(line);
    f.next();
    const std::string_view name = f.next();
    m_x.setField(f.next(), 3);
    m_y.setField(f.next(), 3);
    m_z.setField(f.next(), 3);
    // m_a only lends its buffer here and is overwritten by the next observation, so the number is
    // kept in its own member until another station record replaces it.
    m_instrumentHeight = m_a.setFieldAsDouble(f.next(), 3);

    AngleTexts angles = kStationAngles;
    angles.name = name;
    angles.target = m_a.text();
    char* const start = m_angles.beginLine(angleLineRoom(angles, m_angleOrder));
    m_angles.addLine(static_cast<std::size_t>(writeAngleLine(start, angles, m_angleOrder) - start));

    // The record gives x before y, but the coordinate texts take y first.
    const CoordTexts texts{name, m_y.text(), m_x.text(), m_z.text(), angles.code};
    char* const coords = m_coords.beginLine(coordLineRoom(texts));
    m_coords.addLine(static_cast<std::size_t>(writeCoordLine(coords, texts, m_coordOrder, true) - coords));
    addedCoordLine(true);
}

void ObservationReader::observation(std::string_view line)
{
    FieldCutter f(line);
    f.next();
    const std::string_view name = f.next();
    m_a.setRawAngle(f.next()); // horizontal angle
    m_b.setRawAngle(f.next()); // vertical angle
    f.next();
    // The slope distance and the target height as numbers only count where the layout reduces the
    // slope distance (YMK).
    double slope = 0.0;
    double target = 0.0;
    const bool reduced = angleLayout(m_angleOrder).reduced;
    // Both branches take three fields and pass over the middle one, so the coordinates that follow
    // are found at the same place either way.
    if (reduced) {
        slope = m_c.setFieldAsDouble(f.next(), 3);
        f.next();
        target = m_d.setFieldAsDouble(f.next(), 3);
    } else {
        m_c.setDoubleFieldText(f.next(), 3);
        f.next();
        m_d.setDoubleFieldText(f.next(), 3);
    }
    m_x.setField(f.next(), 3);
    m_y.setField(f.next(), 3);
    m_z.setField(f.next(), 3);
    f.skip(7);
    const std::string_view code = f.next();

    AngleTexts angles{name, m_a.text(), m_b.text(), m_c.text(), {}, {}, m_d.text(), code};
    if (reduced) {
        // The angle is in gon, 200 to a half circle. With a zenith of 100, a slope of 50, an
        // instrument height of 1.5 and a target height of 1.6, the sine is 1 and the cosine 0,
        // which gives a level of 50.000 and a rise of -0.100.
        const auto zenith = static_cast<double>(readReal(m_b.text()) * kPi / 200.0L);
        const Real level = std::sin(static_cast<Real>(zenith)) * static_cast<Real>(slope);
        const Real rise = std::cos(static_cast<Real>(zenith)) * static_cast<Real>(slope)
                          + static_cast<Real>(m_instrumentHeight) - static_cast<Real>(target);
        // appendNumberText adds to what is there, so the previous observation's digits have to go
        // first.
        m_level.clear();
        appendNumberText(m_level, level, 3);
        m_rise.clear();
        appendNumberText(m_rise, rise, 3);
        angles.level = m_level;
        angles.rise = m_rise;
    }
    char* const start = m_angles.beginLine(angleLineRoom(angles, m_angleOrder));
    m_angles.addLine(static_cast<std::size_t>(writeAngleLine(start, angles, m_angleOrder) - start));

    const CoordTexts texts{name, m_y.text(), m_x.text(), m_z.text(), code};
    char* const coords = m_coords.beginLine(coordLineRoom(texts));
    const std::string_view coordLine(
        coords, static_cast<std::size_t>(writeCoordLine(coords, texts, m_coordOrder, true) - coords));
    // The text needs three zero values in a row, and only the name and the three values can be one
    // (the code is quoted): a line none of whose values is zero need not be searched.
    constexpr std::string_view kZero = "0.000";
    const bool anyZero = m_y.text() == kZero || m_x.text() == kZero || m_z.text() == kZero;
    // Returning before addLine drops the coordinate line, but the angle line is already in its
    // list. The two lists can therefore differ in length, and only the origins tell which lines
    // belong together.
    if (anyZero && containsZeroCoordinates(coordLine))
        return;
    m_coords.addLine(coordLine.size());
    addedCoordLine(false);
}

// Records the origin of the coordinate line just added: the angle line just added.
void ObservationReader::addedCoordLine(bool station)
{
    // The index is right only if the angle line was added before this call. Readers not given a
    // list by recordOrigins skip this.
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
    // At most one origin comes from a record, so count is enough room.
    ws.CoordOrigins.reserve(count);
    ObservationReader reader(ws.AngleOrder, ws.CoordOrder, angles, coords);
    reader.recordOrigins(ws.CoordOrigins);
    for (std::size_t i = 0; i < count; ++i)
        reader.read(ws.SourceList[i]);
    reader.finish();
}

void ydedosya(Workspace& ws, const std::filesystem::path& file, const ReadProgress& progress, const LoadTick& tick)
{
    // `progress` follows the loading of the file, `tick` the reading of its lines afterwards.
    ws.SourceList = loadFileLines(file, progress);
    LoadOptions options;
    options.tick = tick;
    readObservationLinesParallel(ws, options);
}

} // namespace core
