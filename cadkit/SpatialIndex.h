#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace cadkit {

class Document;

// An axis-parallel rectangle in drawing units; empty while max < min.
struct Bounds
{
    double minX = 0.0;
    double minY = 0.0;
    double maxX = -1.0;
    double maxY = -1.0;

    bool isEmpty() const noexcept { return !(maxX >= minX && maxY >= minY); }
    double width() const noexcept { return maxX - minX; }
    double height() const noexcept { return maxY - minY; }
    void include(double x, double y) noexcept;
    bool contains(const Bounds& other) const noexcept;
};

// A uniform grid of columns x rows cells over a rectangle. Places outside it fall into the
// nearest border cell.
struct GridFrame
{
    struct Range
    {
        int col0 = 0, row0 = 0, col1 = -1, row1 = -1;
        bool isEmpty() const noexcept { return col1 < col0 || row1 < row0; }
    };

    double originX = 0.0;
    double originY = 0.0;
    double cellW = 1.0;
    double cellH = 1.0;
    int columns = 1;
    int rows = 1;

    // About `cells` cells of a shape close to square over `area` (which must not be empty).
    static GridFrame over(const Bounds& area, std::size_t cells);
    int column(double x) const noexcept;
    int row(double y) const noexcept;
    std::size_t cell(double x, double y) const noexcept
    {
        return static_cast<std::size_t>(row(y)) * static_cast<std::size_t>(columns)
               + static_cast<std::size_t>(column(x));
    }
    std::size_t cellCount() const noexcept
    {
        return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    }
    // The cells that hold places inside `area`; empty when `area` misses the grid.
    Range range(const Bounds& area) const noexcept;
    double cellX(int col) const noexcept { return originX + col * cellW; }
    double cellY(int row) const noexcept { return originY + row * cellH; }
};

// Where a document's points and lines lie, for drawing a part of a big drawing and for finding the
// point nearest to the pointer. Built from the document in linear time; rebuilt, never updated.
//
// Points are sorted into the cells of a uniform grid (about eight to a cell). Each keeps its place
// as single-precision offsets from its cell's corner, which is exact to micrometres, and its index
// in the document. Lines go into a hierarchy of grids whose cells double in size from level to
// level: a line lives in the first level whose cells are as large as its bounding box, in the cell
// of the box's lower left corner, so a search widens the area by one cell on that side per level.
//
// A point at which a line starts is a station (the document's lines are rays from stations to the
// points observed there); any point on the very place of a station is one too. Within each cell the
// stations come after the other points, so that they are drawn over them.
//
// Places that are not finite or lie beyond MaxCoordinate are left out: they cannot be shown.
class SpatialIndex
{
public:
    static constexpr double MaxCoordinate = 1e12;

    struct PointEntry
    {
        float dx; // from the cell's lower left corner, drawing units
        float dy;
        std::uint32_t index; // in the document
    };
    using Progress = std::function<void(int percent)>;

    void build(const Document& doc, const Progress& progress = {});
    void clear();

    // What build() indexes: the showable points and lines (up to MaxEntries of each) and their bounds.
    struct Extents
    {
        Bounds pointBounds;
        Bounds lineBounds;
        Bounds all; // bounds() of an index built now
        std::size_t points = 0;
        std::size_t lines = 0;
    };
    static Extents extentsOf(const Document& doc);

    // Every indexed point and line lies inside.
    const Bounds& bounds() const noexcept { return m_bounds; }
    std::size_t pointCount() const noexcept { return m_points.size(); }
    std::size_t lineCount() const noexcept { return m_lines.size(); }
    const GridFrame& pointGrid() const noexcept { return m_pointGrid; }

    // Whether the document's point `index` is a station; false for points left out.
    bool isStation(std::uint32_t index) const noexcept
    {
        const std::size_t word = index >> 6;
        return word < m_stations.size() && ((m_stations[word] >> (index & 63)) & 1);
    }
    std::size_t stationCount() const noexcept { return m_stationCount; }

    // How many points lie in the grid cells that `area` touches (at least those inside it).
    std::size_t pointsNear(const Bounds& area) const;

    // Calls f(cellX, cellY, first, last) for each non-empty cell that `area` touches, row by row.
    template <class F>
    void forEachPointCell(const Bounds& area, F&& f) const
    {
        if (m_points.empty())
            return;
        const GridFrame::Range r = m_pointGrid.range(area);
        for (int row = r.row0; row <= r.row1; ++row) {
            const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_pointGrid.columns);
            for (int col = r.col0; col <= r.col1; ++col) {
                const std::size_t c = rowStart + static_cast<std::size_t>(col);
                const std::uint32_t first = m_pointCellStart[c];
                const std::uint32_t last = m_pointCellStart[c + 1];
                if (first != last)
                    f(m_pointGrid.cellX(col), m_pointGrid.cellY(row), m_points.data() + first, m_points.data() + last);
            }
        }
    }

    // Calls f(lineIndex) for every line whose bounding box may meet `area` (and some that do not).
    template <class F>
    void forEachLine(const Bounds& area, F&& f) const
    {
        if (m_lines.empty())
            return;
        if (area.contains(m_bounds)) {
            for (const std::uint32_t line : m_lines)
                f(line);
            return;
        }
        for (std::size_t level = 0; level + 1 < m_levelFirstKey.size(); ++level) {
            const LevelRange r = levelRange(area, level);
            for (int row = r.row0; row <= r.row1; ++row) {
                const std::size_t key = r.firstKey + static_cast<std::size_t>(row) * r.columns;
                const std::uint32_t first = m_lineCellStart[key + static_cast<std::size_t>(r.col0)];
                const std::uint32_t last = m_lineCellStart[key + static_cast<std::size_t>(r.col1) + 1];
                for (std::uint32_t i = first; i < last; ++i)
                    f(m_lines[i]);
            }
        }
    }

    // The document index of the point nearest to (x, y) within `maxDistance`, measured with the
    // document's exact coordinates.
    std::optional<std::uint32_t> nearestPoint(const Document& doc, double x, double y, double maxDistance) const;

    // Heap memory held, in bytes.
    std::size_t memoryBytes() const noexcept;

private:
    struct LevelRange
    {
        std::size_t firstKey = 0;
        std::size_t columns = 0;
        int col0 = 0, row0 = 0, col1 = -1, row1 = -1;
    };
    LevelRange levelRange(const Bounds& area, std::size_t level) const noexcept;
    void buildPoints(const Document& doc, std::size_t drawable);
    void buildLines(const Document& doc, std::size_t drawable);
    void findStations(const Document& doc);
    void putStationsLast();
    std::size_t lineKey(double minX, double minY, double w, double h) const noexcept;

    Bounds m_bounds;
    GridFrame m_pointGrid;
    std::vector<std::uint32_t> m_pointCellStart; // cells + 1
    std::vector<PointEntry> m_points;
    std::vector<std::uint64_t> m_stations; // a bit a document point
    std::size_t m_stationCount = 0;
    GridFrame m_lineGrid; // level 0
    std::vector<std::size_t> m_levelFirstKey; // levels + 1
    std::vector<std::uint32_t> m_lineCellStart; // all levels' cells + 1
    std::vector<std::uint32_t> m_lines; // document line indexes, sorted by cell
};

} // namespace cadkit
