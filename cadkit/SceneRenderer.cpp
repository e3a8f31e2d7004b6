#include "cadkit/SceneRenderer.h"

#include "cadkit/CadKit.h"
#include "cadkit/KitDocument.h"
#include "cadkit/PixelCanvas.h"
#include "cadkit/SpatialIndex.h"
#include "cadkit/ViewTransform.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace cadkit {

namespace {

// More points than this in sight, or closer together than this many pixels of area each, are
// drawn as single pixels.
constexpr std::size_t MarkerLimit = 20000;
constexpr double PixelsPerMarker = 64.0;
// Sizes in logical pixels.
constexpr double MinNamePixels = 11.0;
constexpr double MaxNamePixels = 32.0;
constexpr double MinMarkerArm = 2.0;
constexpr double MaxMarkerArm = 12.0;
constexpr double MinGap = 2.0;
// Points this far outside the image may still show part of their marker or name inside.
constexpr double MarginPixels = 48.0;

int namePixels(const Document& doc, double scale, double pixelRatio)
{
    const double wanted = doc.currentStyle().textHeight * scale;
    return static_cast<int>(std::lround(std::clamp(wanted, MinNamePixels * pixelRatio, MaxNamePixels * pixelRatio)));
}

} // namespace

void SceneRenderer::render(QImage& image, const Document* doc, const SpatialIndex& index,
                           const ViewTransform& transform, double pixelRatio)
{
    image.fill(Background);
    m_labels.clear();
    if (!doc || (index.pointCount() == 0 && index.lineCount() == 0) || image.isNull())
        return;
    if (m_layers.lines)
        drawLines(image, *doc, index, transform);
    if (m_layers.points && index.pointCount() > 0) {
        const std::vector<Look> looks = looksOf(*doc, transform.scale, pixelRatio);
        m_placer.begin(image.width(), image.height(), namePixels(*doc, transform.scale, pixelRatio));
        const std::size_t inSight = index.pointsNear(transform.visible());
        const double pixels = static_cast<double>(image.width()) * image.height();
        if (inSight <= MarkerLimit && static_cast<double>(inSight) * PixelsPerMarker <= pixels)
            drawMarkers(image, *doc, index, transform, looks);
        else
            drawPixels(image, *doc, index, transform, looks);
    }
    drawLabels(image, *doc);
}

std::vector<SceneRenderer::Look> SceneRenderer::looksOf(const Document& doc, double scale, double pixelRatio) const
{
    const bool styled = doc.pointMode() == PointModeStyled;
    const double maxGap = 2.0 * namePixels(doc, scale, pixelRatio);
    std::vector<Look> looks;
    looks.reserve(doc.styles().size());
    for (const PointStyle& style : doc.styles()) {
        Look look;
        look.marker = styled && (style.drawMode & DrawModeMarker) != 0;
        look.names = m_layers.names && styled && (style.drawMode & DrawModeName) != 0;
        look.arm = static_cast<int>(std::lround(
            std::clamp(style.markerSize * scale / 2, MinMarkerArm * pixelRatio, MaxMarkerArm * pixelRatio)));
        look.gap = std::clamp(style.textGap * scale, MinGap * pixelRatio, maxGap);
        // Markers, and the small crosses of unmarked points, are kept clear of names.
        const int cross = look.marker ? look.arm : 1;
        look.gap = std::max(look.gap, static_cast<double>(LabelPlacer::reserveGap(cross)));
        // A station's triangle leaves a pixel free about the cross inside it.
        look.stationRadius = 2 * cross + 2;
        look.stationGap = std::max(
            look.gap, static_cast<double>(LabelPlacer::reserveGap(PixelCanvas::triangleHalfWidth(look.stationRadius))));
        looks.push_back(look);
    }
    return looks;
}

void SceneRenderer::drawLines(QImage& image, const Document& doc, const SpatialIndex& index, const ViewTransform& t)
{
    PixelCanvas canvas(image);
    const std::vector<DrawingLine>& lines = doc.lines();
    const Bounds view = t.visible(1.0);
    const double s = t.scale;
    const double halfW = t.width / 2;
    const double halfH = t.height / 2;
    const auto draw = [&](const DrawingLine& l) {
        canvas.line((l.x1 - t.centerX) * s + halfW, halfH - (l.y1 - t.centerY) * s, (l.x2 - t.centerX) * s + halfW,
                    halfH - (l.y2 - t.centerY) * s, LineColor);
    };
    // All in sight: in the document's order, which keeps the memory reads in sequence. The canvas
    // leaves out what it cannot place.
    if (view.contains(index.bounds())) {
        for (const DrawingLine& l : lines)
            draw(l);
        return;
    }
    index.forEachLine(view, [&](std::uint32_t i) {
        if (i >= lines.size())
            return;
        const DrawingLine& l = lines[i];
        if (std::max(l.x1, l.x2) >= view.minX && std::min(l.x1, l.x2) <= view.maxX && std::max(l.y1, l.y2) >= view.minY
            && std::min(l.y1, l.y2) <= view.maxY)
            draw(l);
    });
}

// A point a pixel; names go where the first pixel of their room is still free, the stations' first.
void SceneRenderer::drawPixels(QImage& image, const Document& doc, const SpatialIndex& index, const ViewTransform& t,
                               const std::vector<Look>& looks)
{
    PixelCanvas canvas(image);
    const bool anyNames = std::any_of(looks.begin(), looks.end(), [](const Look& l) { return l.names; });
    const double gap = looks[std::min<std::size_t>(doc.currentStyleIndex(), looks.size() - 1)].gap;
    const double w = image.width();
    const double h = image.height();
    const double s = t.scale;
    // Calls visit(ox, oy, first, stations, last) for each cell in sight: its corner in pixels, and
    // its points with the stations from `stations` on.
    const auto walk = [&](auto&& visit) {
        index.forEachPointCell(t.visible(), [&](double cellX, double cellY, const SpatialIndex::PointEntry* first,
                                                const SpatialIndex::PointEntry* last) {
            const SpatialIndex::PointEntry* stations = last;
            while (stations != first && index.isStation(stations[-1].index))
                --stations;
            visit((cellX - t.centerX) * s + t.width / 2, t.height / 2 - (cellY - t.centerY) * s, first, stations, last);
        });
    };
    using Entry = const SpatialIndex::PointEntry*;
    if (anyNames && index.stationCount() > 0) {
        walk([&](double ox, double oy, Entry, Entry stations, Entry last) {
            for (Entry e = stations; e != last; ++e) {
                const double x = ox + e->dx * s;
                const double y = oy - e->dy * s;
                if (x >= 0 && y >= 0 && x < w && y < h && !m_placer.isCrowded(x, y, gap))
                    placeBeside(doc, looks, x, y, gap, e->index);
            }
        });
    }
    walk([&](double ox, double oy, Entry first, Entry stations, Entry last) {
        for (Entry e = first; e != stations; ++e) {
            const double x = ox + e->dx * s;
            const double y = oy - e->dy * s;
            if (!(x >= 0 && y >= 0 && x < w && y < h))
                continue;
            canvas.plot(static_cast<int>(x), static_cast<int>(y), PointColor);
            // Crowded images refuse most names here, before the document's memory is read.
            if (anyNames && !m_placer.isCrowded(x, y, gap))
                placeBeside(doc, looks, x, y, gap, e->index);
        }
        for (Entry e = stations; e != last; ++e) {
            const double x = ox + e->dx * s;
            const double y = oy - e->dy * s;
            if (x >= 0 && y >= 0 && x < w && y < h)
                canvas.plot(static_cast<int>(x), static_cast<int>(y), StationColor);
        }
    });
}

void SceneRenderer::placeBeside(const Document& doc, const std::vector<Look>& looks, double x, double y, double gap,
                                std::uint32_t point)
{
    if (!m_placer.hasRoom(x, y, gap, m_placer.narrowestName()) || point >= doc.points().size())
        return;
    const std::uint32_t style = doc.points()[point].style;
    if (style >= looks.size() || !looks[style].names)
        return;
    Label label{{}, point};
    const std::string_view name = doc.pointText(point);
    if (!name.empty() && m_placer.place(x, y, gap, LabelPlacer::Side::Right, name, label.at))
        m_labels.push_back(label);
}

// Each point its style's marker, and each station its triangle, kept clear of names; names are
// placed once all markers are down, the stations' first.
void SceneRenderer::drawMarkers(QImage& image, const Document& doc, const SpatialIndex& index, const ViewTransform& t,
                                const std::vector<Look>& looks)
{
    PixelCanvas canvas(image);
    const std::vector<Document::Point>& points = doc.points();
    const double margin = MarginPixels;
    const double s = t.scale;
    m_candidates.clear();
    index.forEachPointCell(t.visible(margin), [&](double cellX, double cellY, const SpatialIndex::PointEntry* first,
                                                  const SpatialIndex::PointEntry* last) {
        const double ox = (cellX - t.centerX) * s + t.width / 2;
        const double oy = t.height / 2 - (cellY - t.centerY) * s;
        for (const SpatialIndex::PointEntry* e = first; e != last; ++e) {
            const double x = ox + e->dx * s;
            const double y = oy - e->dy * s;
            if (!(x >= -margin && y >= -margin && x < t.width + margin && y < t.height + margin)
                || e->index >= points.size())
                continue;
            const std::uint32_t style = points[e->index].style;
            const Look& look = looks[style < looks.size() ? style : 0];
            const int ix = static_cast<int>(std::floor(x));
            const int iy = static_cast<int>(std::floor(y));
            const int arm = look.marker ? look.arm : 1;
            canvas.cross(ix, iy, arm, PointColor);
            if (index.isStation(e->index)) {
                const int r = look.stationRadius;
                const int half = PixelCanvas::triangleHalfWidth(r);
                canvas.triangle(ix, iy, r, StationColor);
                m_placer.reserve(ix - half, iy - r, ix + half, iy + r / 2 + 1);
            } else {
                m_placer.reserve(ix - arm, iy - arm, ix + arm, iy + arm);
            }
            if (look.names)
                m_candidates.push_back(Candidate{static_cast<float>(x), static_cast<float>(y), e->index});
        }
    });
    for (const bool stations : {true, false}) {
        for (const Candidate& c : m_candidates) {
            if (index.isStation(c.point) != stations)
                continue;
            const std::uint32_t style = points[c.point].style;
            const Look& look = looks[style < looks.size() ? style : 0];
            const double gap = stations ? look.stationGap : look.gap;
            const std::string_view name = doc.pointText(c.point);
            Label label{{}, c.point};
            if (!name.empty()
                && (m_placer.place(c.x, c.y, gap, LabelPlacer::Side::Right, name, label.at)
                    || m_placer.place(c.x, c.y, gap, LabelPlacer::Side::Left, name, label.at)))
                m_labels.push_back(label);
        }
    }
}

void SceneRenderer::drawLabels(QImage& image, const Document& doc)
{
    if (m_labels.empty())
        return;
    QPainter painter(&image);
    // Everything here is in the image's own pixels.
    const qreal ratio = image.devicePixelRatio();
    painter.scale(1 / ratio, 1 / ratio);
    const QColor patch = QColor::fromRgba(LabelBackground);
    for (const Label& label : m_labels)
        painter.fillRect(label.at.box, patch);
    painter.setFont(m_placer.font());
    painter.setPen(QColor::fromRgb(LabelColor));
    for (const Label& label : m_labels)
        painter.drawText(label.at.baseline, LabelPlacer::toText(doc.pointText(label.point)));
}

} // namespace cadkit
