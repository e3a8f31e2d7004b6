/*
 * Runs the observation and coordinate readers on chunks of SourceList at once and joins their
 * output in file order. Each worker writes only to its chunk's own lists, and the calling thread
 * alone appends these to the workspace, so SourceList and the orders must stay unchanged until
 * runChunks returns. What a reader would carry from earlier lines is handed to each chunk
 * separately. The closing step runs once, on the joined lists, and is skipped when a chunk's
 * failure is thrown.
 */
#include "core/ParallelLoad.h"

#include "base/LargePages.h"
#include "core/Readers.h"

#include <array>

namespace core {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What a reader made of a chunk of SourceList.
template <std::size_t N>
struct ReadLists
{
    std::size_t lastStation = kNone; // raw files: the last station record before the chunk
    std::array<LineList, N> lists;
    std::vector<CoordOrigin> origins; // angle line indexes count from the chunk's first angle line

    // Leaves lastStation alone: prepare sets it before the work starts, and the work calls clear()
    // first, so resetting it here would lose the chunk's instrument height.
    void clear()
    {
        for (LineList& l : lists)
            l.clearKeepingMemory();
        origins.clear();
    }
};

} // namespace

void readObservationLinesParallel(Workspace& ws, const LoadOptions& options)
{
    const LineList& source = ws.SourceList;
    const std::size_t count = source.size();
    ws.AngleList.reserve(count, count * 48);
    ws.CoordList.reserve(count + 1, count * 48);
    ws.CoordOrigins.clear();
    // The advice is only needed for newly allocated memory, and is given before any origin is
    // written to it.
    if (count > ws.CoordOrigins.capacity()) {
        ws.CoordOrigins.reserve(count);
        adviseLargePages(ws.CoordOrigins.data(), count * sizeof(CoordOrigin));
    }
    const int angleOrder = ws.AngleOrder;
    const int coordOrder = ws.CoordOrder;

    // The instrument height a chunk starts with is the one of the last station record before it.
    std::size_t scanned = 0;
    std::size_t lastStation = kNone;
    using Chunk = ChunkOf<ReadLists<2>>;
    const auto prepare = [&](Chunk& chunk) {
        for (; scanned < chunk.begin; ++scanned)
            if (source[scanned].starts_with('A'))
                lastStation = scanned;
        chunk.result.lastStation = lastStation;
    };
    const auto work = [&source, angleOrder, coordOrder](Chunk& chunk) {
        ReadLists<2>& out = chunk.result;
        out.clear();
        ListSink angles(out.lists[0]);
        ListSink coords(out.lists[1]);
        const std::size_t n = chunk.end - chunk.begin;
        angles.reserve(n, n * 48);
        coords.reserve(n, n * 48);
        out.origins.reserve(n);
        ObservationReader reader(angleOrder, coordOrder, angles, coords);
        reader.recordOrigins(out.origins);
        // The station record is read again into sinks that keep nothing, just for its height,
        // since its lines come from its own chunk. Should it fail here, it has failed in that
        // earlier chunk too, whose error is thrown first.
        if (out.lastStation != kNone) {
            NullSink none;
            ObservationReader station(angleOrder, coordOrder, none, none);
            station.read(source[out.lastStation]);
            reader.setInstrumentHeight(station.instrumentHeight());
        }
        for (std::size_t i = chunk.begin; i < chunk.end; ++i)
            reader.read(source[i]);
    };
    const auto deliver = [&ws](Chunk& chunk) {
        const ReadLists<2>& out = chunk.result;
        const auto base = static_cast<std::uint32_t>(ws.AngleList.size());
        ws.AngleList.append(out.lists[0]);
        ws.CoordList.append(out.lists[1]);
        for (const CoordOrigin& o : out.origins)
            ws.CoordOrigins.push_back({o.angleLine + base, o.station});
    };
    runChunks<ReadLists<2>>(count, options, prepare, work, deliver);

    ListSink angles(ws.AngleList);
    ListSink coords(ws.CoordList);
    // A fresh reader will do, because finish() needs only the layout and the full list. Chunk
    // readers never call it, or each chunk would get a count line of its own.
    ObservationReader(angleOrder, coordOrder, angles, coords).finish();
}

void readCoordinateLinesParallel(Workspace& ws, std::string_view jobPath8, const JobTime& now,
                                 const LoadOptions& options)
{
    const std::size_t count = ws.SourceList.size();
    ws.CoordOrigins.clear(); // coordinate lists and GSI files have no records of angles
    ws.CoordList.reserve(count + 1, count * 48);
    ws.AngleList.reserve(count + 2, count * (JobLineWidth + 1));
    ws.IndexList.reserve(count + 2, count * (IndexLineWidth + 1));

    using Chunk = ChunkOf<ReadLists<3>>;
    const auto work = [&ws](Chunk& chunk) {
        ReadLists<3>& out = chunk.result;
        out.clear();
        ListSink coords(out.lists[0]);
        ListSink dat(out.lists[1]);
        ListSink inx(out.lists[2]);
        const std::size_t n = chunk.end - chunk.begin;
        coords.reserve(n, n * 48);
        dat.reserve(n, n * (JobLineWidth + 1));
        inx.reserve(n, n * (IndexLineWidth + 1));
        CoordinateReader reader(ws.SourceType, ws.CoordOrder, coords, dat, inx);
        // Every chunk but the first tells its reader that lines came before it, as the reader
        // itself starts anew.
        if (chunk.begin > 0)
            reader.continuing();
        for (std::size_t i = chunk.begin; i < chunk.end; ++i)
            reader.read(ws.SourceList[i]);
    };
    // The list numbers must match the sinks in `work`: the second list, `dat`, goes to AngleList
    // here.
    const auto deliver = [&ws](Chunk& chunk) {
        ws.CoordList.append(chunk.result.lists[0]);
        ws.AngleList.append(chunk.result.lists[1]);
        ws.IndexList.append(chunk.result.lists[2]);
    };
    runChunks<ReadLists<3>>(
        count, options, [](Chunk&) {}, work, deliver);

    ListSink coords(ws.CoordList);
    ListSink dat(ws.AngleList);
    ListSink inx(ws.IndexList);
    // The job path and time are used only here, once all chunks are in the lists.
    CoordinateReader(ws.SourceType, ws.CoordOrder, coords, dat, inx).finish(jobPath8, now);
}

} // namespace core
