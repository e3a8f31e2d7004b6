/*
 * Builds and searches two grids over a document: a flat one for points and a hierarchy of coarser
 * and coarser ones for lines. A build measures the extents, lays a grid over each kind of entry,
 * sorts the entries by cell into one flat array with a table of cell starts, and last marks the
 * points at which lines start. Searches turn an area into a range of cells and read slices of
 * those arrays, so they rely on the same clamping and cell numbering as the build. The arrays hold
 * document indexes, not copies of the document's data, so an index goes with the document it was
 * built from.
 */
#include "cadkit/SpatialIndex.h"

#include "cadkit/KitDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cadkit {

namespace {

constexpr std::size_t PointsPerCell = 8;
constexpr std::size_t LinesPerCell = 8;
// Caps the memory of the cell tables: from 8 × 4,194,304 = 33,554,432 entries on, cells hold more
// than eight on average instead of growing in number.
constexpr std::size_t MaxCells = std::size_t{1} << 22;
// Entries are numbered with 32 bits.
constexpr std::size_t MaxEntries = std::numeric_limits<std::uint32_t>::max();

bool showable(double v) noexcept
{
    return std::abs(v) <= SpatialIndex::MaxCoordinate; // false for NaN
}

bool showable(const Document::Point& p) noexcept
{
    return showable(p.x) && showable(p.y);
}

bool showable(const DrawingLine& l) noexcept
{
    return showable(l.x1) && showable(l.y1) && showable(l.x2) && showable(l.y2);
}

template <class T>
std::size_t capacityBytes(const std::vector<T>& v) noexcept
{
    return v.capacity() * sizeof(T);
}

} // namespace

void Bounds::include(double x, double y) noexcept
{
    // The defaults of an empty rectangle are not places in the drawing. Without this case,
    // including (5, 5) first would leave the minimum at 0.
    if (isEmpty()) {
        minX = maxX = x;
        minY = maxY = y;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

bool Bounds::contains(const Bounds& other) const noexcept
{
    return !isEmpty() && !other.isEmpty() && minX <= other.minX && minY <= other.minY && maxX >= other.maxX
           && maxY >= other.maxY;
}

GridFrame GridFrame::over(const Bounds& area, std::size_t cells)
{
    cells = std::clamp<std::size_t>(cells, 1, MaxCells);
    // A drawing along a single easting or northing still gets cells of a usable size.
    const double tiny = std::max({area.width(), area.height(), 1e-3}) * 1e-6;
    // Keeps the divisions below away from zero. An area 1000 wide and 0 high gets h = 0.001; for
    // 100 cells `wanted` is then 10,000, which the clamp brings down to 100 columns in one row.
    const double w = std::max(area.width(), tiny);
    const double h = std::max(area.height(), tiny);
    const double wanted = std::sqrt(static_cast<double>(cells) * w / h);
    GridFrame g;
    g.columns = static_cast<int>(std::clamp(std::round(wanted), 1.0, static_cast<double>(cells)));
    // Rounds up, so the grid has at least the cells asked for: 10 cells over a square give 3
    // columns and 4 rows, 12 in all.
    g.rows = static_cast<int>((cells + static_cast<std::size_t>(g.columns) - 1) / static_cast<std::size_t>(g.columns));
    g.originX = area.minX;
    g.originY = area.minY;
    g.cellW = w / g.columns;
    g.cellH = h / g.rows;
    return g;
}

// Clamps while the value is still a double, because converting one that does not fit an int is
// undefined. A place on the right edge computes to `columns` and so falls into the last column;
// NaN fails the first test and gives 0.
int GridFrame::column(double x) const noexcept
{
    const double c = std::floor((x - originX) / cellW);
    if (!(c > 0))
        return 0;
    return c >= columns - 1 ? columns - 1 : static_cast<int>(c);
}

int GridFrame::row(double y) const noexcept
{
    const double r = std::floor((y - originY) / cellH);
    if (!(r > 0))
        return 0;
    return r >= rows - 1 ? rows - 1 : static_cast<int>(r);
}

GridFrame::Range GridFrame::range(const Bounds& area) const noexcept
{
    // column() and row() clamp to the border, so an area wholly outside would otherwise pick up
    // border cells. The default range ends at -1, and loops over it do not run.
    if (area.isEmpty() || area.maxX < originX || area.maxY < originY || area.minX > originX + columns * cellW
        || area.minY > originY + rows * cellH)
        return {};
    return Range{column(area.minX), row(area.minY), column(area.maxX), row(area.maxY)};
}

void SpatialIndex::clear()
{
    *this = SpatialIndex();
}

SpatialIndex::Extents SpatialIndex::extentsOf(const Document& doc)
{
    Extents e;
    for (const Document::Point& p : doc.points()) {
        if (showable(p) && e.points < MaxEntries) {
            e.pointBounds.include(p.x, p.y);
            ++e.points;
        }
    }
    for (const DrawingLine& l : doc.lines()) {
        // Both ends must be showable, or the line is neither counted nor given a cell.
        if (showable(l) && e.lines < MaxEntries) {
            e.lineBounds.include(l.x1, l.y1);
            e.lineBounds.include(l.x2, l.y2);
            ++e.lines;
        }
    }
    e.all = e.pointBounds;
    // Two opposite corners are enough to widen `all`. An empty rectangle has to be skipped, as its
    // default corners (0, 0) and (-1, -1) would be taken for places.
    if (!e.lineBounds.isEmpty()) {
        e.all.include(e.lineBounds.minX, e.lineBounds.minY);
        e.all.include(e.lineBounds.maxX, e.lineBounds.maxY);
    }
    return e;
}

void SpatialIndex::build(const Document& doc, const Progress& progress)
{
    const auto report = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    // Needed before the steps below, which are skipped for a document without points or lines and
    // would leave old entries in place; the station count is also only ever added to.
    clear();
    report(0);
    const Extents e = extentsOf(doc);
    m_bounds = e.all;
    report(10);
    if (e.points > 0) {
        m_pointGrid = GridFrame::over(e.pointBounds, e.points / PointsPerCell);
        buildPoints(doc, e.points);
    }
    report(60);
    if (e.lines > 0) {
        m_lineGrid = GridFrame::over(e.lineBounds, e.lines / LinesPerCell);
        buildLines(doc, e.lines);
    }
    report(90);
    // Runs after buildPoints(), as it looks line starts up in the finished point cells.
    if (e.points > 0 && e.lines > 0)
        findStations(doc);
    report(100);
}

// A counting sort by cell: count, sum up, place.
void SpatialIndex::buildPoints(const Document& doc, std::size_t drawable)
{
    const std::vector<Document::Point>& source = doc.points();
    const std::size_t n = std::min(source.size(), MaxEntries);
    // Counts go one slot past their cell, so that summing turns them into starts: cells with 2, 0
    // and 3 points give 0, 2, 0, 3 and then 0, 2, 2, 5. Cell c owns the entries from slot c up to
    // slot c + 1, and the last slot is the total.
    m_pointCellStart.assign(m_pointGrid.cellCount() + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (showable(source[i]))
            ++m_pointCellStart[m_pointGrid.cell(source[i].x, source[i].y) + 1];
    }
    for (std::size_t c = 1; c < m_pointCellStart.size(); ++c)
        m_pointCellStart[c] += m_pointCellStart[c - 1];
    // Write positions that move on as cells fill. They are a copy because searches need the starts
    // unchanged.
    std::vector<std::uint32_t> next(m_pointCellStart.begin(), m_pointCellStart.end() - 1);
    m_points.resize(drawable);
    for (std::size_t i = 0; i < n; ++i) {
        const Document::Point& p = source[i];
        if (!showable(p))
            continue;
        const int col = m_pointGrid.column(p.x);
        const int row = m_pointGrid.row(p.y);
        const std::size_t c = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_pointGrid.columns)
                              + static_cast<std::size_t>(col);
        // The corner is subtracted in double precision and only the small rest is narrowed. A
        // float near 5,000,000 moves in steps of 0.5, too coarse for a whole coordinate.
        m_points[next[c]++]
            = PointEntry{static_cast<float>(p.x - m_pointGrid.cellX(col)),
                         static_cast<float>(p.y - m_pointGrid.cellY(row)), static_cast<std::uint32_t>(i)};
    }
}

void SpatialIndex::buildLines(const Document& doc, std::size_t drawable)
{
    m_levelFirstKey.assign(1, 0);
    for (int level = 0;; ++level) {
        // Halves the grid, rounding up, until one cell covers it. For 5 columns and 2 rows the
        // levels have 5 × 2, 3 × 1, 2 × 1 and 1 × 1 cells, so the first keys are 0, 10, 13, 15
        // and, as the total, 16.
        const std::size_t cols = static_cast<std::size_t>((m_lineGrid.columns - 1) >> level) + 1;
        const std::size_t rows = static_cast<std::size_t>((m_lineGrid.rows - 1) >> level) + 1;
        m_levelFirstKey.push_back(m_levelFirstKey.back() + cols * rows);
        if (cols == 1 && rows == 1)
            break;
    }
    const std::vector<DrawingLine>& source = doc.lines();
    const std::size_t n = std::min(source.size(), MaxEntries);
    // Used for counting and for placing alike: a line has to get the same key both times, or it
    // would land in another cell's slots. The direction of the line does not matter.
    const auto keyOf = [this](const DrawingLine& l) {
        return lineKey(std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
    };
    m_lineCellStart.assign(m_levelFirstKey.back() + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (showable(source[i]))
            ++m_lineCellStart[keyOf(source[i]) + 1];
    }
    for (std::size_t c = 1; c < m_lineCellStart.size(); ++c)
        m_lineCellStart[c] += m_lineCellStart[c - 1];
    std::vector<std::uint32_t> next(m_lineCellStart.begin(), m_lineCellStart.end() - 1);
    m_lines.resize(drawable);
    for (std::size_t i = 0; i < n; ++i) {
        if (showable(source[i]))
            m_lines[next[keyOf(source[i])]++] = static_cast<std::uint32_t>(i);
    }
}

// Looks each line's start up among the points of its cell. A station's rays follow one another in
// the document, so a start like the one before is not looked up again. The cell is found from the
// same coordinates as a point on the same place, and the offsets from its corner are rounded alike:
// the exact comparison with the document's coordinates only runs for points that match already.
void SpatialIndex::findStations(const Document& doc)
{
    const std::vector<Document::Point>& points = doc.points();
    // One bit for each document point, in words of 64: 65 points take two words. Point 70 is bit 6
    // of word 1.
    m_stations.assign((std::min(points.size(), MaxEntries) + 63) / 64, 0);
    const DrawingLine* previous = nullptr;
    for (const DrawingLine& l : doc.lines()) {
        if (previous && previous->x1 == l.x1 && previous->y1 == l.y1)
            continue;
        previous = &l;
        // Only the start is tested, so a line left out of the line grid for its far end can still
        // mark a station.
        if (!showable(l.x1) || !showable(l.y1))
            continue;
        const int col = m_pointGrid.column(l.x1);
        const int row = m_pointGrid.row(l.y1);
        const std::size_t c = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_pointGrid.columns)
                              + static_cast<std::size_t>(col);
        const float dx = static_cast<float>(l.x1 - m_pointGrid.cellX(col));
        const float dy = static_cast<float>(l.y1 - m_pointGrid.cellY(row));
        for (std::uint32_t i = m_pointCellStart[c]; i < m_pointCellStart[c + 1]; ++i) {
            const PointEntry& e = m_points[i];
            // The scan goes on after a match, so that several points on one place are all marked.
            // The isStation() test keeps a start that comes back later in the document from being
            // counted twice.
            if (e.dx == dx && e.dy == dy && points[e.index].x == l.x1 && points[e.index].y == l.y1
                && !isStation(e.index)) {
                m_stations[e.index >> 6] |= std::uint64_t{1} << (e.index & 63);
                ++m_stationCount;
            }
        }
    }
    if (m_stationCount > 0)
        putStationsLast();
}

// Moves the stations of each cell behind its other points, each group in the document's order.
void SpatialIndex::putStationsLast()
{
    // Other points are moved forward in place, which is sound because `out` never overtakes `e`;
    // stations wait in this buffer, reused from cell to cell. Entries stay within their cell, so
    // the cell starts remain valid, and the station bits go by document index and are not
    // affected.
    std::vector<PointEntry> stations;
    for (std::size_t c = 0; c + 1 < m_pointCellStart.size(); ++c) {
        PointEntry* const first = m_points.data() + m_pointCellStart[c];
        PointEntry* const last = m_points.data() + m_pointCellStart[c + 1];
        PointEntry* out = first;
        stations.clear();
        for (PointEntry* e = first; e != last; ++e) {
            if (isStation(e->index))
                stations.push_back(*e);
            else
                *out++ = *e;
        }
        std::copy(stations.begin(), stations.end(), out);
    }
}

std::size_t SpatialIndex::lineKey(double minX, double minY, double w, double h) const noexcept
{
    const std::size_t top = m_levelFirstKey.size() - 2;
    std::size_t level = 0;
    double cw = m_lineGrid.cellW;
    double ch = m_lineGrid.cellH;
    // With cells of 10 × 10, a box of 25 × 4 passes 10 and 20 and stops at 40, level 2. A box no
    // larger than its cell reaches at most into the next one, which levelRange() counts on. The
    // top level takes whatever is left.
    while (level < top && (w > cw || h > ch)) {
        ++level;
        cw *= 2;
        ch *= 2;
    }
    const int shift = static_cast<int>(level);
    const std::size_t cols = static_cast<std::size_t>((m_lineGrid.columns - 1) >> shift) + 1;
    // Coarse cells are found by shifting the clamped level 0 column, here and in levelRange(), so
    // that both agree on the numbering: column 5 lies in column 1 of level 2.
    const std::size_t col = static_cast<std::size_t>(m_lineGrid.column(minX) >> shift);
    const std::size_t row = static_cast<std::size_t>(m_lineGrid.row(minY) >> shift);
    return m_levelFirstKey[level] + row * cols + col;
}

SpatialIndex::LevelRange SpatialIndex::levelRange(const Bounds& area, std::size_t level) const noexcept
{
    const int shift = static_cast<int>(level);
    const double cw = std::ldexp(m_lineGrid.cellW, shift);
    const double ch = std::ldexp(m_lineGrid.cellH, shift);
    // A line is filed only under its lower left corner, so one that starts before the area may
    // still reach into it. At a cell width of 40, a search from x = 100 has to look from x = 60.
    const GridFrame::Range base = m_lineGrid.range(Bounds{area.minX - cw, area.minY - ch, area.maxX, area.maxY});
    LevelRange r;
    if (base.isEmpty())
        return r;
    r.firstKey = m_levelFirstKey[level];
    r.columns = static_cast<std::size_t>((m_lineGrid.columns - 1) >> shift) + 1;
    r.col0 = base.col0 >> shift;
    r.row0 = base.row0 >> shift;
    r.col1 = base.col1 >> shift;
    r.row1 = base.row1 >> shift;
    return r;
}

std::size_t SpatialIndex::pointsNear(const Bounds& area) const
{
    // Without points there is no table of cell starts, yet the default grid still has one cell
    // that `area` could touch.
    if (m_points.empty())
        return 0;
    const GridFrame::Range r = m_pointGrid.range(area);
    std::size_t count = 0;
    for (int row = r.row0; row <= r.row1; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_pointGrid.columns);
        // Cells of a row are neighbours in the table, so one subtraction counts the whole span
        // without visiting its cells.
        count += m_pointCellStart[rowStart + static_cast<std::size_t>(r.col1) + 1]
                 - m_pointCellStart[rowStart + static_cast<std::size_t>(r.col0)];
    }
    return count;
}

std::optional<std::uint32_t> SpatialIndex::nearestPoint(const Document& doc, double x, double y,
                                                        double maxDistance) const
{
    // Turns away NaN as well as negative distances. Zero is allowed and finds a point on the very
    // place.
    if (!(maxDistance >= 0))
        return std::nullopt;
    const std::vector<Document::Point>& points = doc.points();
    std::optional<std::uint32_t> nearest;
    double best = maxDistance * maxDistance;
    const Bounds area{x - maxDistance, y - maxDistance, x + maxDistance, y + maxDistance};
    forEachPointCell(area, [&](double, double, const PointEntry* first, const PointEntry* last) {
        for (const PointEntry* e = first; e != last; ++e) {
            if (e->index >= points.size())
                continue;
            const double dx = points[e->index].x - x;
            const double dy = points[e->index].y - y;
            const double d2 = dx * dx + dy * dy;
            // A point at exactly `maxDistance` still counts. Cells are not visited in document
            // order, so equal distances are settled by the lower index, which keeps the answer
            // independent of the grid.
            if (d2 <= best && (!nearest || d2 < best || e->index < *nearest)) {
                best = d2;
                nearest = e->index;
            }
        }
    });
    return nearest;
}

std::size_t SpatialIndex::memoryBytes() const noexcept
{
    // Counts capacity, not size, since vectors may hold more than they use; the object itself is
    // not included.
    return capacityBytes(m_pointCellStart) + capacityBytes(m_points) + capacityBytes(m_stations)
           + capacityBytes(m_levelFirstKey) + capacityBytes(m_lineCellStart) + capacityBytes(m_lines);
}

} // namespace cadkit
