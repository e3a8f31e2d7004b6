#include "cadview/Plot.h"

#include "cadview/CadTexts.h"
#include "core/CoordFormat.h"
#include "core/Hesap.h"
#include "core/NumberText.h"
#include "core/ParallelLoad.h"

#include <cmath>
#include <optional>
#include <vector>

namespace cadview {

namespace {

// The drawing's values of one coordinate line: x the easting, y the northing.
struct PlotPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::string_view name;
};

double readCoordinate(std::string_view field)
{
    const double value = static_cast<double>(core::readReal(field));
    if (!std::isfinite(value))
        throw CoordinateOutOfRange(std::string(field));
    return value;
}

PlotPoint readPlotPoint(std::string_view line, int layout)
{
    const core::CoordTexts texts = core::cutCoordLine(line, layout, false);
    // The easting first, whatever comes first in the line.
    PlotPoint p;
    p.x = readCoordinate(texts.y);
    p.y = readCoordinate(texts.x);
    p.z = readCoordinate(texts.z);
    p.name = texts.name;
    return p;
}

// A number beyond a double is thousands of digits long in a list line: the message shows its start.
std::string shownValue(const std::string& value)
{
    constexpr std::size_t kShown = 24;
    if (value.size() <= kShown + 16)
        return value;
    return value.substr(0, kShown) + "... (" + std::to_string(value.size()) + " karakter)";
}

// An observation whose record carried no coordinates stands in the XYZ and NKT lists at 0, 0, 0 (the
// NCN list leaves it out). Drawn, it would pull the drawing to the grid's origin with a ray that
// crosses the country.
bool withoutCoordinates(const PlotPoint& p)
{
    return p.x == 0.0 && p.y == 0.0 && p.z == 0.0;
}

} // namespace

CoordinateOutOfRange::CoordinateOutOfRange(std::string value)
    : core::FormatError(core::fillMessage(texts::OutOfRange, {shownValue(value)}))
    , m_value(std::move(value))
{
}

PointPlotter::PointPlotter(cadkit::CadDocHandle doc, int coordOrder)
    : m_doc(doc)
    , m_layout(coordOrder)
{
    cadkit::CadPurge(doc, cadkit::PurgeContent);
}

void PointPlotter::add(std::string_view line, std::optional<bool> station)
{
    const PlotPoint p = readPlotPoint(line, m_layout);
    if (station && !*station && withoutCoordinates(p))
        return;
    cadkit::CadPointPutText(cadkit::CadAddPoint(m_doc, p.x, p.y, p.z), p.name);
    if (!station)
        return;
    if (*station) {
        m_station = {p.x, p.y, p.z};
        m_hasStation = true;
    } else if (m_hasStation) {
        cadkit::CadAddLine(m_doc, m_station[0], m_station[1], m_station[2], p.x, p.y, p.z);
    }
}

void PointPlotter::finish(cadkit::CadWndHandle wnd)
{
    cadkit::CadUpdate(m_doc);
    cadkit::CadExecute(m_doc, wnd, cadkit::CmdZoomExtents);
}

void configureDocument(cadkit::CadDocHandle doc, double nameHeight)
{
    cadkit::CadPutPointMode(doc, cadkit::PointModeStyled);
    cadkit::CadAddPntStyle(doc, "Pnt", 0, 1.0, "Cad__32.vcf", nameHeight, 1.0);
    cadkit::CadPntStylePutDrawMode(cadkit::CadGetPntStyleByName(doc, "Pnt"), cadkit::DrawModeMarkAndName);
    cadkit::CadSetCurPntStyleByName(doc, "Pnt");
}

void CAD32Cizim(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const core::Workspace& ws,
                const core::LoadTick& tick)
{
    cadkit::CadPurge(doc, cadkit::PurgeContent);
    const int layout = ws.CoordOrder;
    const std::size_t first = core::coordLayout(layout).countLine ? 1 : 0;
    const std::size_t count = ws.CoordList.size() > first ? ws.CoordList.size() - first : 0;
    // The lines are read on all cores; the points go into the drawing in order, here.
    using Chunk = core::ChunkOf<std::vector<PlotPoint>>;
    const auto read = [&ws, first, layout](Chunk& chunk) {
        chunk.result.clear();
        chunk.result.reserve(chunk.end - chunk.begin);
        for (std::size_t k = chunk.begin; k < chunk.end; ++k)
            chunk.result.push_back(readPlotPoint(ws.CoordList[first + k], layout));
    };
    std::optional<PlotPoint> station;
    const auto plot = [&](Chunk& chunk) {
        for (std::size_t j = 0; j < chunk.result.size(); ++j) {
            const PlotPoint& p = chunk.result[j];
            const std::size_t k = chunk.begin + j;
            const bool observed = k < ws.CoordOrigins.size();
            if (observed && !ws.CoordOrigins[k].station && withoutCoordinates(p))
                continue;
            cadkit::CadPointPutText(cadkit::CadAddPoint(doc, p.x, p.y, p.z), p.name);
            if (!observed)
                continue;
            if (ws.CoordOrigins[k].station)
                station = p;
            else if (station)
                cadkit::CadAddLine(doc, station->x, station->y, station->z, p.x, p.y, p.z);
        }
    };
    core::LoadOptions options;
    options.tick = tick;
    core::runChunks<std::vector<PlotPoint>>(
        count, options, [](Chunk&) {}, read, plot);
    cadkit::CadUpdate(doc);
    cadkit::CadExecute(doc, wnd, cadkit::CmdZoomExtents);
}

} // namespace cadview
