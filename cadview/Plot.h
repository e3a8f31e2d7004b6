#pragma once

#include "CadKit.h"
#include "ParallelLoad.h"
#include "Workspace.h"

// The drawing of the open file: every point of the coordinate list, labelled with its name, and for
// an instrument raw file a ray from each station to each point observed from it. No window needed.
namespace cadview {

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
// with core::FormatError; the points plotted before it stay. The lines are read on all cores;
// `tick` is told of the lines plotted, on the calling thread.
void CAD32Cizim(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const core::Workspace& ws,
                const core::LoadTick& tick = {});

} // namespace cadview
