#pragma once

#include "cadkit/KitState.h"
#include "cadkit/MeasureTool.h"
#include "cadkit/SceneRenderer.h"
#include "cadkit/SpatialIndex.h"
#include "cadkit/ViewTransform.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cadkit {

// A view of one document inside a parent window. It shows the whole drawing until the user zooms
// or pans, zooms with the wheel about the pointer, pans with the middle button, shows the kit's
// view menu on a right-click and runs the picking commands through its MeasureTool. The drawing is
// drawn into an image once per change of the view or the document; pointer, cross-hair and picks
// are drawn over that image.
class View final : public QWidget, public ViewPort
{
    Q_OBJECT
public:
    View(Document* doc, QWidget* parent);
    ~View() override;

    Document* document() const noexcept { return m_doc; }
    const ViewTransform& transform() const noexcept { return m_transform; }
    // Shows (centerX, centerY) in the middle at `pixelsPerUnit`.
    void setView(double centerX, double centerY, double pixelsPerUnit);
    // Draws the drawing without pointer or picks as the view shows it, over the whole of `image`
    // (32-bit), about the same centre; the image's device pixel ratio scales the drawing.
    void renderDrawing(QImage& image);
    // The text over the drawing: the prompt while picking, else the last result.
    QString overlayText() const { return m_tool.text(); }
    // What the drawing shows (names, lines, points).
    const SceneRenderer::Layers& layers() const noexcept { return m_renderer.layers(); }
    // The point marked by the last find, if any.
    std::optional<std::size_t> markedPoint() const noexcept { return m_marked; }
    // Shows the point named `name` (code page 1254) in the middle at a readable zoom and marks it;
    // false, with a message, when no point has that name.
    bool findPoint(const std::string& name);
    // The length in metres and in pixels of the scale bar at the current zoom.
    struct ScaleBar
    {
        double metres = 0.0;
        double pixels = 0.0;
    };
    ScaleBar scaleBar() const;
    std::size_t indexMemoryBytes() const noexcept { return m_index.memoryBytes(); }

    // ViewPort
    void execute(int command) override;
    void place(int left, int top, int width, int height) override;
    QWidget* widget() override { return this; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void documentChanged();
    void documentGone();
    void syncSize();
    void ensureIndex();
    bool indexCurrent() const noexcept;
    void regenerate();
    void zoomExtents();
    void fitExtents();
    void zoomTo(const Bounds& window);
    void viewChanged();
    // A change of view the user asked for: remembered for "Önceki Görünüm" first.
    void rememberView();
    void zoomPrevious();
    void panByKey(int dx, int dy);
    void askAndFind();
    void toggleLayer(int command);
    void identifyAt(QPointF pos);
    std::optional<std::size_t> pointNear(QPointF pos);
    // Tells the pointer callback where the pointer is in the drawing now.
    void reportPointer();
    int bannerReserve() const;
    void paintScaleBar(QPainter& painter) const;
    void paintMark(QPainter& painter) const;
    void startTool(MeasureTool::Mode mode);
    void apply(const MeasureTool::Effect& effect);
    MeasureTool::Pick pickAt(QPointF pos);
    void showMenu(QPoint globalPos);
    void paintCross(QPainter& painter) const;
    void updateCursor();

    Document* m_doc;
    int m_observer = 0;
    SpatialIndex m_index;
    std::uint64_t m_indexRevision = 0;
    bool m_indexBuilt = false;
    ViewTransform m_transform;
    bool m_followExtents = true; // the whole drawing, until the user zooms or pans
    SceneRenderer m_renderer;
    QImage m_scene;
    bool m_sceneValid = false;
    MeasureTool m_tool;
    QPointF m_pointer;
    bool m_pointerInside = false;
    bool m_panning = false;
    bool m_spaceHeld = false; // the space bar is down: the left button pans
    QPointF m_panFrom;
    struct Saved
    {
        ViewTransform transform;
        bool followExtents = false;
    };
    std::vector<Saved> m_previous;
    std::optional<std::size_t> m_marked;
    QPointer<QMenu> m_menu;
};

} // namespace cadkit
