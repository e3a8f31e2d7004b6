#include "cadkit/MeasureTool.h"

#include "cadkit/KitTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cadkit {

namespace {

// A release this far from the press ends a dragged window; two clicks this close are one place.
constexpr double DragPixels = 4.0;
constexpr double SamePlacePixels = 3.0;

const QColor PickColor(255, 140, 50);
const QColor SnapColor(90, 220, 255);
const QColor TextBackground(10, 12, 16, 200);
const QColor TextColor(240, 240, 240);

QString say(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString metres(double value)
{
    return QString::number(value, 'f', 3); // always a '.', whatever the locale
}

double pixelDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

constexpr int TextPad = 6;

// The text box in the top left corner of `area`, wrapped to its width.
QRect textBox(const QFontMetrics& metrics, const QRect& area, const QString& text)
{
    const int pad = TextPad;
    QRect box = metrics.boundingRect(area.adjusted(pad * 2, pad * 2, -pad * 2, -pad * 2),
                                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return box.adjusted(-pad, -pad, pad, pad);
}

QString prompt(MeasureTool::Mode mode)
{
    switch (mode) {
    case MeasureTool::Mode::ZoomWindow:
        return say(texts::WindowFirst);
    case MeasureTool::Mode::Distance:
        return say(texts::DistanceFirst);
    case MeasureTool::Mode::Area:
        return say(texts::AreaFirst);
    case MeasureTool::Mode::Idle:
        break;
    }
    return {};
}

} // namespace

double bearingGrads(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double g = std::atan2(dx, dy) * 200.0 / std::numbers::pi;
    if (g < 0)
        g += 400.0;
    // A bearing a hair below 400 would be written as 400.0000.
    if (std::round(g * 1e4) >= 400.0 * 1e4)
        g = 0.0;
    return g;
}

namespace {

double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

bool onSegment(QPointF a, QPointF b, QPointF p)
{
    return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) && std::min(a.y(), b.y()) <= p.y()
           && p.y() <= std::max(a.y(), b.y());
}

bool segmentsMeet(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c))
           || (d4 == 0 && onSegment(a, b, d));
}

} // namespace

bool polygonCrossesItself(const std::vector<QPointF>& vertices)
{
    const std::size_t n = vertices.size();
    if (n < 4)
        return false;
    // Relative to the first corner, as for the area.
    std::vector<QPointF> v;
    v.reserve(n);
    for (const QPointF& p : vertices)
        v.push_back(p - vertices.front());
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Sides i and j share a corner when they are neighbours (the last side closes on the first).
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (segmentsMeet(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

PolygonMeasure measurePolygon(const std::vector<QPointF>& vertices)
{
    PolygonMeasure m;
    const std::size_t n = vertices.size();
    if (n < 2)
        return m;
    // Relative to the first vertex: national grid coordinates in the millions would cost the
    // products their last digits.
    const QPointF origin = vertices.front();
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = vertices[i] - origin;
        const QPointF b = vertices[(i + 1) % n] - origin;
        twiceArea += a.x() * b.y() - b.x() * a.y();
        m.perimeter += std::hypot(b.x() - a.x(), b.y() - a.y());
    }
    m.area = std::abs(twiceArea) / 2;
    return m;
}

void MeasureTool::start(Mode mode)
{
    reset();
    m_mode = mode;
    m_shown = mode;
    m_text = prompt(mode);
}

int MeasureTool::bannerBottom(const QFontMetrics& metrics, const QRect& area)
{
    // The longest texts the commands show: the area's prompt and the two results in full.
    const QString samples[] = {
        say(texts::AreaNext),
        say(texts::DistanceResult)
                .arg(metres(99999.999), QStringLiteral("399.9999"), metres(-99999.999), metres(-99999.999))
            + say(texts::DistanceHeights).arg(metres(-9999.999), metres(99999.999)),
        say(texts::AreaResult)
                .arg(metres(9999999.999), QStringLiteral("999.9999"), QStringLiteral("9999.999"), metres(99999.999))
            + say(texts::AreaCrossing),
    };
    int bottom = 0;
    for (const QString& text : samples)
        bottom = std::max(bottom, textBox(metrics, area, text).bottom() + 1);
    return bottom;
}

MeasureTool::Effect MeasureTool::inform(const QString& text)
{
    reset();
    m_text = text;
    return Effect{true, {}, text.toStdString()};
}

void MeasureTool::reset()
{
    m_mode = Mode::Idle;
    m_shown = Mode::Idle;
    m_picks.clear();
    m_anchor.reset();
    m_closed = false;
    m_text.clear();
}

MeasureTool::Effect MeasureTool::cancel()
{
    const bool showing = m_mode != Mode::Idle || !m_text.isEmpty() || !m_picks.empty();
    reset();
    Effect e;
    if (showing) {
        e.repaint = true;
        e.message = std::string();
    }
    return e;
}

MeasureTool::Effect MeasureTool::press(const Pick& pick)
{
    m_hover = pick;
    m_hasHover = true;
    switch (m_mode) {
    case Mode::ZoomWindow:
        return pickCorner(pick);
    case Mode::Distance:
        return pickDistance(pick);
    case Mode::Area:
        return addVertex(pick);
    case Mode::Idle:
        break;
    }
    return {};
}

MeasureTool::Effect MeasureTool::release(const Pick& pick)
{
    m_hover = pick;
    if (m_mode == Mode::ZoomWindow && m_anchor && pixelDistance(pick.screen, m_anchor->screen) >= DragPixels)
        return pickCorner(pick);
    return {};
}

MeasureTool::Effect MeasureTool::doubleClick(const Pick& pick)
{
    // The press before a double-click has picked the place already: a double-click is one pick.
    if (m_mode == Mode::Distance)
        return {};
    if (m_mode != Mode::Area)
        return press(pick);
    addVertex(pick);
    return finish();
}

MeasureTool::Effect MeasureTool::move(const Pick& pick)
{
    m_hover = pick;
    m_hasHover = true;
    return Effect{isPicking(), {}, {}};
}

MeasureTool::Effect MeasureTool::finish()
{
    if (m_mode != Mode::Area)
        return {};
    if (m_picks.size() < 3) {
        m_text = say(texts::AreaTooFew);
        return Effect{true, {}, {}};
    }
    const PolygonMeasure m = measurePolygon(m_picks);
    m_closed = true;
    QString result = say(texts::AreaResult)
                         .arg(metres(m.area), QString::number(m.area / 10000.0, 'f', 4),
                              QString::number(m.area / 1000.0, 'f', 3), metres(m.perimeter));
    if (polygonCrossesItself(m_picks))
        result += say(texts::AreaCrossing);
    return endWith(result);
}

// The first corner of a window, or the second, which ends the command.
MeasureTool::Effect MeasureTool::pickCorner(const Pick& pick)
{
    if (!m_anchor) {
        m_anchor = pick;
        m_text = say(texts::WindowSecond);
        return Effect{true, {}, {}};
    }
    if (pixelDistance(pick.screen, m_anchor->screen) < DragPixels)
        return {};
    Bounds window;
    window.include(m_anchor->x, m_anchor->y);
    window.include(pick.x, pick.y);
    reset();
    return Effect{true, window, std::string()};
}

MeasureTool::Effect MeasureTool::addVertex(const Pick& pick)
{
    if (!sameAsLast(pick)) {
        m_picks.emplace_back(pick.x, pick.y);
        m_lastScreen = pick.screen;
    }
    m_text = say(texts::AreaNext);
    return Effect{true, {}, {}};
}

// The first place of a pair, or the second, which shows the result and waits for the next pair.
MeasureTool::Effect MeasureTool::pickDistance(const Pick& pick)
{
    if (m_picks.size() >= 2)
        m_picks.clear();
    m_picks.emplace_back(pick.x, pick.y);
    m_lastScreen = pick.screen;
    if (m_picks.size() < 2) {
        m_first = pick;
        m_text = say(texts::DistanceSecond);
        return Effect{true, {}, {}};
    }
    const double dy = pick.x - m_first.x; // easting
    const double dx = pick.y - m_first.y; // northing
    const double horizontal = std::hypot(dy, dx);
    QString result
        = say(texts::DistanceResult)
              .arg(metres(horizontal), QString::number(bearingGrads(m_first.x, m_first.y, pick.x, pick.y), 'f', 4),
                   metres(dy), metres(dx));
    if (m_first.snapped && pick.snapped) {
        const double dz = pick.z - m_first.z;
        result += say(texts::DistanceHeights).arg(metres(dz), metres(std::hypot(horizontal, dz)));
    }
    return endWith(result, true);
}

MeasureTool::Effect MeasureTool::endWith(const QString& result, bool stay)
{
    if (!stay)
        m_mode = Mode::Idle;
    m_text = result;
    return Effect{true, {}, result.toStdString()};
}

bool MeasureTool::sameAsLast(const Pick& pick) const
{
    if (m_picks.empty())
        return false;
    const QPointF last = m_picks.back();
    return (last.x() == pick.x && last.y() == pick.y) || pixelDistance(m_lastScreen, pick.screen) < SamePlacePixels;
}

void MeasureTool::paint(QPainter& painter, const ViewTransform& transform, const QRect& area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintPicks(painter, transform);
    painter.restore();
    paintText(painter, area);
}

void MeasureTool::paintPicks(QPainter& painter, const ViewTransform& transform) const
{
    const QPointF hover = transform.toScreen(m_hover.x, m_hover.y);
    const bool rubber = isPicking() && m_hasHover;
    QPen pen(PickColor, 1.5);
    pen.setCosmetic(true);
    painter.setPen(pen);
    if (m_mode == Mode::ZoomWindow && m_anchor && rubber) {
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(QColor(PickColor.red(), PickColor.green(), PickColor.blue(), 40));
        painter.drawRect(QRectF(transform.toScreen(m_anchor->x, m_anchor->y), hover).normalized());
        return;
    }
    QPolygonF line;
    for (const QPointF& p : m_picks)
        line << transform.toScreen(p.x(), p.y());
    if (pairComplete()) {
        painter.drawPolyline(line);
    } else if (m_shown == Mode::Area && m_closed) {
        painter.setBrush(QColor(PickColor.red(), PickColor.green(), PickColor.blue(), 50));
        painter.drawPolygon(line);
    } else {
        if (rubber && !line.isEmpty())
            line << hover;
        painter.drawPolyline(line);
        if (m_mode == Mode::Area && rubber && line.size() > 2) {
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(hover, line.front());
        }
    }
    painter.setPen(QPen(PickColor, 1));
    painter.setBrush(PickColor);
    for (const QPointF& p : m_picks)
        painter.drawRect(QRectF(transform.toScreen(p.x(), p.y()) - QPointF(2.5, 2.5), QSizeF(5, 5)));
    if (rubber && snaps() && m_hover.snapped) {
        QPen snapPen(SnapColor, 2);
        painter.setPen(snapPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(hover - QPointF(7, 7), QSizeF(14, 14)));
    }
}

void MeasureTool::paintText(QPainter& painter, const QRect& area) const
{
    if (m_text.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    const QRect box = textBox(metrics, area, m_text);
    painter.fillRect(box, TextBackground);
    painter.setPen(TextColor);
    painter.drawText(box.adjusted(TextPad, TextPad, -TextPad, -TextPad),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

} // namespace cadkit
