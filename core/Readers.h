#pragma once

#include "JobFormat.h"
#include "LineSink.h"
#include "Workspace.h"

#include <filesystem>
#include <functional>

// The two readers. Each loads the file into SourceList and appends to the result lists; a failure
// (FormatError) leaves in the lists what was added before the failing line and adds nothing more.
// Orders outside their range are read as 0.
namespace core {

// Instrument raw observation file (.M47): angle lines into AngleList, coordinate lines into
// CoordList (NKT count line first).
void ydedosya(Workspace& ws, const std::filesystem::path& file);

// Coordinate list or GSI file: coordinate lines into CoordList, the job into AngleList (DAT lines)
// and IndexList (INX lines). `jobPath8` is the cp1254 path the job name comes from; `whenLoaded`
// runs once the file's lines are in SourceList and before the first point is read.
void kordosya(Workspace& ws, const std::filesystem::path& file, std::string_view jobPath8, const JobTime& now,
              const std::function<void()>& whenLoaded = {});

// The lines of a coordinate list or GSI file; an empty file stops with "List index out of bounds (0)".
LineList loadNonEmptyLines(const std::filesystem::path& file);

// The parts of the readers that work on lines already loaded, into the workspace's lists.
void readObservationLines(Workspace& ws);
void readCoordinateLines(Workspace& ws, std::string_view jobPath8, const JobTime& now);

// The same into any sinks: `angles` and `coords` for a raw file; `coords`, `dat` and `inx` for a
// coordinate list or GSI file of the given source type.
void readObservationLines(const LineList& source, int angleOrder, int coordOrder, LineSink& angles,
                          LineSink& coords);
void readCoordinateLines(const LineList& source, std::string_view sourceType, int coordOrder, LineSink& coords,
                         LineSink& dat, LineSink& inx, std::string_view jobPath8, const JobTime& now);

} // namespace core
