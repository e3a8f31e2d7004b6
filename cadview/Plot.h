#pragma once

#include "base/Errors.h"
#include "cadkit/CadKit.h"
#include "core/ParallelLoad.h"
#include "core/Workspace.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The drawing of the open file: every point of the coordinate list, labelled with its name, and for
// an instrument raw file a ray from each station to each point observed from it. No window needed.
namespace cadview {

// A coordinate beyond the range of a double, which the drawing cannot hold (the lists can).
class CoordinateOutOfRange : public core::FormatError
{
public:
    explicit CoordinateOutOfRange(std::string value);
    // The coordinate's text.
    const std::string& value() const noexcept { return m_value; }

private:
    std::string m_value;
};

// Plots point lines one by one as they come, as CAD32Cizim plots a whole list: a drawing made in the
// same pass that writes the lists.
class PointPlotter
{
public:
    // Clears the document; the lines are read in the layout of `coordOrder` (out of range reads as NCN).
    PointPlotter(cadkit::CadDocHandle doc, int coordOrder);
    // Plots one point line (never an NKT count line). `station` is the line's origin when the list has
    // origins: a station, or an observation that gets a ray from the last station before it. A
    // coordinate that is not a number throws core::FormatError, one beyond a double
    // CoordinateOutOfRange; the points plotted before stay.
    void add(std::string_view line, std::optional<bool> station);
    // Tells the document the batch is complete and shows the whole drawing in `wnd` (may be null).
    void finish(cadkit::CadWndHandle wnd);

private:
    cadkit::CadDocHandle m_doc;
    int m_layout;
    std::array<double, 3> m_station{};
    bool m_hasStation = false;
};

// Sets up a new document as the program draws: styled points, the point style "Pnt" that draws the
// marker and the name, made the current style. `nameHeight` is the names' height in drawing units
// (metres), which the exported drawings keep.
inline constexpr double DefaultNameHeight = 0.5;
void configureDocument(cadkit::CadDocHandle doc, double nameHeight = DefaultNameHeight);

// Clears the document and plots the workspace's coordinate list into it, then shows the whole
// drawing in `wnd` (which may be null). Each point line is read in the layout of CoordOrder (out of
// range reads as NCN); its origin in CoordOrigins tells a station from an observation. An
// observation gets a ray from the last station before it; one before the first station, and every
// point of a list without origins, gets none. A coordinate that is not a number stops the plot
// with core::FormatError, one beyond a double with CoordinateOutOfRange; the points plotted before
// it stay. The lines are read on all cores;
// `tick` is told of the lines plotted, on the calling thread.
void CAD32Cizim(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const core::Workspace& ws,
                const core::LoadTick& tick = {});

} // namespace cadview
