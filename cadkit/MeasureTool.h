#pragma once

#include "cadkit/SpatialIndex.h"
#include "cadkit/ViewTransform.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QFontMetrics;
class QPainter;

namespace cadkit {

// The view's picking commands: zoom to a dragged window, the distance between two places and the
// area and perimeter of a polygon. It holds the picked places in drawing units and draws them over
// the drawing; the view feeds it the pointer's events and carries out what it asks for.
class MeasureTool
{
public:
    enum class Mode { Idle, ZoomWindow, Distance, Area };

    // A place under the pointer: in drawing units (a drawn point's own coordinates when it snapped
    // to one) and in pixels.
    struct Pick
    {
        double x = 0.0;
        double y = 0.0;
        QPointF screen;
        bool snapped = false;
        double z = 0.0; // the point's height when snapped
    };

    // What the view must do after an event.
    struct Effect
    {
        bool repaint = false;
        std::optional<Bounds> zoomTo; // a window to show
        std::optional<std::string> message; // a result (UTF-8), or empty when a command ended without one
    };

    Mode mode() const noexcept { return m_mode; }
    bool isPicking() const noexcept { return m_mode != Mode::Idle; }
    // Whether picks should snap to drawn points.
    bool snaps() const noexcept { return m_mode == Mode::Distance || m_mode == Mode::Area; }
    // The prompt while picking, the result once measured, else empty.
    const QString& text() const noexcept { return m_text; }
    // The height, in pixels from the top of `area`, that the text box takes at most for any of the
    // commands' prompts and results.
    static int bannerBottom(const QFontMetrics& metrics, const QRect& area);

    // Starts a command, ending the one that runs.
    void start(Mode mode);
    // Esc: ends the command without a result, or clears the last result.
    Effect cancel();
    // Forgets everything without a message (the drawing was emptied).
    void reset();
    // Ends any command and shows `text` (a point's values) as a result.
    Effect inform(const QString& text);

    Effect press(const Pick& pick);
    Effect release(const Pick& pick);
    Effect doubleClick(const Pick& pick);
    Effect move(const Pick& pick);
    // Enter: closes the polygon.
    Effect finish();

    // The picked places, the pointer's rubber band, the snap mark and the text box.
    void paint(QPainter& painter, const ViewTransform& transform, const QRect& area) const;

private:
    Effect pickCorner(const Pick& pick);
    Effect pickDistance(const Pick& pick);
    Effect addVertex(const Pick& pick);
    Effect endWith(const QString& result, bool stay = false);
    bool pairComplete() const noexcept { return m_mode == Mode::Distance && m_picks.size() == 2; }
    bool sameAsLast(const Pick& pick) const;
    void paintPicks(QPainter& painter, const ViewTransform& transform) const;
    void paintText(QPainter& painter, const QRect& area) const;

    Mode m_mode = Mode::Idle;
    Mode m_shown = Mode::Idle; // what the picks on screen belong to
    std::vector<QPointF> m_picks; // drawing units
    QPointF m_lastScreen; // where the last place was picked, in pixels
    Pick m_first; // the first place of a distance
    std::optional<Pick> m_anchor; // the first corner of a window
    Pick m_hover;
    bool m_hasHover = false;
    bool m_closed = false; // a measured polygon
    QString m_text;
};

// Area (by the shoelace formula) and perimeter, the closing side included, of a polygon.
struct PolygonMeasure
{
    double area = 0.0;
    double perimeter = 0.0;
};
PolygonMeasure measurePolygon(const std::vector<QPointF>& vertices);
// Whether two sides of the closed polygon that do not share a corner meet.
bool polygonCrossesItself(const std::vector<QPointF>& vertices);

// The grid bearing from (x1, y1) to (x2, y2) in grads: 0 at grid north (growing y), clockwise,
// 0 <= bearing < 400.
double bearingGrads(double x1, double y1, double x2, double y2);

} // namespace cadkit
