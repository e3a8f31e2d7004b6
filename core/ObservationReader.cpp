#include "CoordFormat.h"
#include "Hesap.h"
#include "Readers.h"

#include <cmath>

namespace core {

namespace {

constexpr std::string_view kZeroCoordinates = " 0.000 0.000 0.000 0";
constexpr Real kPi = 3.141592653589793238462643383279502884L;

// Number texts of one record, each kept in its own small buffer to avoid allocations per line.
struct Texts
{
    std::string x, y, z, a, b, c, d;
    void clear()
    {
        for (std::string* s : {&x, &y, &z, &a, &b, &c, &d})
            s->clear();
    }
};

class ObservationReader
{
public:
    ObservationReader(int angleOrder, int coordOrder, LineSink& angles, LineSink& coords)
        : m_angles(angles)
        , m_coords(coords)
        , m_coordOrder(coordOrder >= 0 && coordOrder <= 2 ? coordOrder : 0)
        , m_ymk(angleOrder == 1)
    {
    }

    void run(const LineList& source)
    {
        const std::size_t count = source.size();
        m_angles.reserve(count, count * 48);
        m_coords.reserve(count + 1, count * 48);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view line = source[i];
            if (line.empty())
                continue;
            if (line[0] == 'A')
                station(line);
            else if (line[0] == 'C' || line[0] == 'F')
                observation(line);
        }
        if (m_coordOrder == NKT)
            m_coords.insertFront(countLine(m_coords.size()));
    }

private:
    void station(std::string_view line)
    {
        FieldCutter f(line);
        f.next();
        const std::string_view name = f.next();
        m_t.clear();
        appendFieldText(m_t.x, f.next(), 3);
        appendFieldText(m_t.y, f.next(), 3);
        appendFieldText(m_t.z, f.next(), 3);
        m_instrumentHeight = appendFieldTextAsDouble(m_t.a, f.next(), 3);

        m_line.clear();
        m_line += name;
        m_line += " 0.0000 0.0000 0.000 ";
        m_line += m_t.a;
        m_line += " \"------\"";
        m_angles.push_back(m_line);

        m_line.clear();
        appendCoordLine(m_line, name, m_t.y, m_t.x, m_t.z, "------", m_coordOrder, true);
        m_coords.push_back(m_line);
    }

    void observation(std::string_view line)
    {
        FieldCutter f(line);
        f.next();
        const std::string_view name = f.next();
        m_t.clear();
        appendRawAngleText(m_t.a, f.next()); // horizontal angle
        appendRawAngleText(m_t.b, f.next()); // vertical angle
        f.next();
        const double slope = appendFieldTextAsDouble(m_t.c, f.next(), 3);
        f.next();
        const double target = appendFieldTextAsDouble(m_t.d, f.next(), 3);
        appendFieldText(m_t.x, f.next(), 3);
        appendFieldText(m_t.y, f.next(), 3);
        appendFieldText(m_t.z, f.next(), 3);
        f.skip(7);
        const std::string_view code = f.next();

        m_line.clear();
        m_line += name;
        m_line += ' ';
        m_line += m_t.a;
        m_line += ' ';
        if (m_ymk) {
            const auto zenith = static_cast<double>(readReal(m_t.b) * kPi / 200.0L);
            const Real horizontal = std::sin(static_cast<Real>(zenith)) * static_cast<Real>(slope);
            const Real height = std::cos(static_cast<Real>(zenith)) * static_cast<Real>(slope)
                                + static_cast<Real>(m_instrumentHeight) - static_cast<Real>(target);
            appendNumberText(m_line, horizontal, 3);
            m_line += ' ';
            appendNumberText(m_line, height, 3);
        } else {
            m_line += m_t.b;
            m_line += ' ';
            m_line += m_t.c;
        }
        m_line += ' ';
        m_line += m_t.d;
        m_line += " \"";
        m_line += code;
        m_line += '"';
        m_angles.push_back(m_line);

        m_line.clear();
        appendCoordLine(m_line, name, m_t.y, m_t.x, m_t.z, code, m_coordOrder, true);
        if (m_line.find(kZeroCoordinates) == std::string::npos)
            m_coords.push_back(m_line);
    }

    LineSink& m_angles;
    LineSink& m_coords;
    const int m_coordOrder;
    const bool m_ymk;
    double m_instrumentHeight = 0.0;
    Texts m_t;
    std::string m_line;
};

} // namespace

void readObservationLines(const LineList& source, int angleOrder, int coordOrder, LineSink& angles,
                          LineSink& coords)
{
    ObservationReader(angleOrder, coordOrder, angles, coords).run(source);
}

void readObservationLines(Workspace& ws)
{
    ListSink angles(ws.AngleList);
    ListSink coords(ws.CoordList);
    readObservationLines(ws.SourceList, ws.AngleOrder, ws.CoordOrder, angles, coords);
}

void ydedosya(Workspace& ws, const std::filesystem::path& file)
{
    ws.SourceList = loadFileLines(file);
    readObservationLines(ws);
}

} // namespace core
