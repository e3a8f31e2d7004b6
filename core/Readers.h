#pragma once

#include "core/CoordFormat.h"
#include "core/GsiLine.h"
#include "core/JobFormat.h"
#include "core/LineSink.h"
#include "core/NumberText.h"
#include "core/ParallelLoad.h"
#include "core/Workspace.h"

#include <filesystem>
#include <functional>

// The two readers. Each loads the file into SourceList and appends to the result lists; a failure
// (FormatError) leaves in the lists what was added before the failing line and adds nothing more.
// Orders outside their range are read as 0.
namespace core {

// Instrument raw observation file (.M47): angle lines into AngleList, coordinate lines into
// CoordList (NKT count line first), the origin of each coordinate line into CoordOrigins. The lines
// are read on all cores; `tick` is told of the lines done, on the calling thread.
void ydedosya(Workspace& ws, const std::filesystem::path& file, const ReadProgress& progress = {},
              const LoadTick& tick = {});

// Coordinate list or GSI file: coordinate lines into CoordList, the job into AngleList (DAT lines)
// and IndexList (INX lines). `jobPath8` is the cp1254 path the job name comes from; `whenLoaded`
// runs once the file's lines are in SourceList and before the first point is read. The lines are
// read on all cores, as ydedosya reads them.
void kordosya(Workspace& ws, const std::filesystem::path& file, std::string_view jobPath8, const JobTime& now,
              const std::function<void()>& whenLoaded = {}, const ReadProgress& progress = {},
              const LoadTick& tick = {});

// The lines of a coordinate list or GSI file; an empty file stops with "List index out of bounds (0)".
LineList loadNonEmptyLines(const std::filesystem::path& file, const ReadProgress& progress = {});

// The parts of the readers that work on lines already loaded, into the workspace's lists.
void readObservationLines(Workspace& ws);
void readCoordinateLines(Workspace& ws, std::string_view jobPath8, const JobTime& now);

// Reads an instrument raw file line by line into two sinks; finish() puts the NKT count line on
// top. A bad field throws FormatError before the line adds anything.
class ObservationReader
{
public:
    ObservationReader(int angleOrder, int coordOrder, LineSink& angles, LineSink& coords);
    void read(std::string_view line);
    void finish();

    // From now on, each coordinate line added also adds its origin to `origins` (angle line
    // indexes count the lines of the angle sink).
    void recordOrigins(std::vector<CoordOrigin>& origins) noexcept { m_origins = &origins; }

    // The station's instrument height in force, for reading a file in pieces.
    double instrumentHeight() const noexcept { return m_instrumentHeight; }
    void setInstrumentHeight(double height) noexcept { m_instrumentHeight = height; }

private:
    void station(std::string_view line);
    void observation(std::string_view line);

    LineSink& m_angles;
    LineSink& m_coords;
    const int m_coordOrder;
    const int m_angleOrder;
    void addedCoordLine(bool station);

    double m_instrumentHeight = 0.0;
    std::vector<CoordOrigin>* m_origins = nullptr;
    NumberPiece m_x, m_y, m_z, m_a, m_b, m_c, m_d;
    std::string m_level, m_rise;
};

// Reads a coordinate list or a GSI file line by line into the coordinate list and the job's DAT
// and INX lists; the first line of an NKT file is skipped. finish() completes the lists (count
// line, job headers, end markers).
class CoordinateReader
{
public:
    CoordinateReader(std::string_view sourceType, int coordOrder, LineSink& coords, LineSink& dat, LineSink& inx);
    void read(std::string_view line);
    void finish(std::string_view jobPath8, const JobTime& now);

    // The lines that follow are not the file's first ones (for reading a file in pieces).
    void continuing() noexcept { m_skipNext = false; }

private:
    void readListLine(std::string_view raw);
    void readGsiLine(std::string_view raw);
    void addInPieces(std::string_view raw, const CoordTexts& texts);

    LineSink& m_coords;
    LineSink& m_dat;
    LineSink& m_inx;
    const int m_coordOrder;
    const bool m_gsi;
    bool m_skipNext;
    GsiFields m_fields;
    // The pieces of the line being read; the names look into the line itself.
    std::string_view m_name, m_code;
    NumberPiece m_y, m_x, m_z;
};

} // namespace core
