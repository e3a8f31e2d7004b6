#include "View.h"

#include "Codepage.h"
#include "KitDocument.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace cadkit {

namespace {

// Free room around the whole drawing, as a part of the view's width and height.
constexpr double ExtentsMargin = 0.04;
// A pick snaps to a drawn point this close, in pixels.
constexpr double SnapPixels = 8.0;
// One notch of the wheel zooms by this factor.
constexpr double WheelZoom = 1.25;
constexpr int PickBoxHalf = 4;
const QColor CrossColor(210, 210, 210);

} // namespace

View::View(Document* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("CadWnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    updateCursor();
    if (m_doc)
        m_observer = m_doc->addObserver([this] { documentChanged(); }, [this] { documentGone(); });
}

View::~View()
{
    if (m_doc)
        m_doc->removeObserver(m_observer);
}

void View::execute(int command)
{
    switch (command) {
    case CmdZoomExtents:
        zoomExtents();
        break;
    case CmdZoomWindow:
        startTool(MeasureTool::Mode::ZoomWindow);
        break;
    case CmdDistance:
        startTool(MeasureTool::Mode::Distance);
        break;
    case CmdArea:
        startTool(MeasureTool::Mode::Area);
        break;
    case CmdRegen:
        regenerate();
        break;
    default:
        break;
    }
}

void View::place(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

void View::setView(double centerX, double centerY, double pixelsPerUnit)
{
    syncSize();
    m_transform.centerX = centerX;
    m_transform.centerY = centerY;
    m_transform.setScale(pixelsPerUnit);
    m_followExtents = false;
    viewChanged();
}

void View::renderDrawing(QImage& image)
{
    syncSize();
    ensureIndex();
    ViewTransform t = m_transform;
    t.width = image.width();
    t.height = image.height();
    t.scale *= image.devicePixelRatio();
    m_renderer.render(image, m_doc, m_index, t, image.devicePixelRatio());
}

// Changes reach the view through the document's observers; the index is rebuilt when next needed.
void View::documentChanged()
{
    if (m_doc && m_doc->points().empty() && m_doc->lines().empty())
        m_tool.reset();
    viewChanged();
}

void View::documentGone()
{
    m_doc = nullptr;
    m_index.clear();
    m_indexBuilt = false;
    m_tool.reset();
    viewChanged();
}

void View::syncSize()
{
    m_transform.width = width();
    m_transform.height = height();
}

void View::ensureIndex()
{
    if (!m_doc) {
        m_index.clear();
        return;
    }
    if (indexCurrent())
        return;
    m_index.build(*m_doc);
    m_indexRevision = m_doc->revision();
    m_indexBuilt = true;
    m_sceneValid = false;
    if (m_followExtents)
        fitExtents();
}

// Rebuilds the index from the document, reporting through the regeneration callback.
void View::regenerate()
{
    const ProgressHandler report = kitState().onRegen; // the callback may replace itself
    if (report)
        report(0, 0);
    if (m_doc) {
        m_index.build(*m_doc, [&report](int percent) {
            if (report)
                report(1, percent);
        });
        m_indexRevision = m_doc->revision();
        m_indexBuilt = true;
    } else {
        m_index.clear();
    }
    if (m_followExtents)
        fitExtents();
    viewChanged();
    if (report)
        report(2, 100);
}

// A view out of sight fits the drawing's extents without building its index: a plot of a million
// points ends with this command, and the index is built when the view is next painted or asked.
void View::zoomExtents()
{
    m_followExtents = true;
    if (isVisible())
        ensureIndex();
    fitExtents();
    viewChanged();
}

bool View::indexCurrent() const noexcept
{
    return m_doc && m_indexBuilt && m_indexRevision == m_doc->revision();
}

void View::fitExtents()
{
    syncSize();
    const bool stale = m_doc && !indexCurrent();
    m_transform.fit(stale ? SpatialIndex::extentsOf(*m_doc).all : m_index.bounds(), ExtentsMargin);
    m_sceneValid = false;
}

void View::zoomTo(const Bounds& window)
{
    syncSize();
    m_transform.fit(window, 0.0);
    m_followExtents = false;
    viewChanged();
}

void View::viewChanged()
{
    m_sceneValid = false;
    update();
}

void View::startTool(MeasureTool::Mode mode)
{
    m_tool.start(mode);
    if (m_pointerInside)
        m_tool.move(pickAt(m_pointer));
    setFocus(Qt::OtherFocusReason);
    update();
}

void View::apply(const MeasureTool::Effect& effect)
{
    if (effect.zoomTo)
        zoomTo(*effect.zoomTo);
    if (effect.message && kitState().onMessage)
        kitState().onMessage(*effect.message);
    if (effect.repaint)
        update();
}

MeasureTool::Pick View::pickAt(QPointF pos)
{
    syncSize();
    MeasureTool::Pick pick{m_transform.worldX(pos.x()), m_transform.worldY(pos.y()), pos, false};
    if (!m_tool.snaps() || !m_doc)
        return pick;
    ensureIndex();
    if (const auto nearest = m_index.nearestPoint(*m_doc, pick.x, pick.y, SnapPixels / m_transform.scale)) {
        const Document::Point& p = m_doc->points()[*nearest];
        pick = MeasureTool::Pick{p.x, p.y, m_transform.toScreen(p.x, p.y), true};
    }
    return pick;
}

void View::paintEvent(QPaintEvent*)
{
    syncSize();
    ensureIndex();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_sceneValid || m_scene.size() != pixels) {
        if (m_scene.size() != pixels)
            m_scene = QImage(pixels, QImage::Format_RGB32);
        m_scene.setDevicePixelRatio(ratio);
        renderDrawing(m_scene);
        m_sceneValid = true;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_scene);
    m_tool.paint(painter, m_transform, rect());
    if (kitState().showCross && m_pointerInside)
        paintCross(painter);
}

void View::paintCross(QPainter& painter) const
{
    const QPoint at = m_pointer.toPoint();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(CrossColor, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(0, at.y(), width(), at.y());
    painter.drawLine(at.x(), 0, at.x(), height());
    painter.drawRect(at.x() - PickBoxHalf, at.y() - PickBoxHalf, 2 * PickBoxHalf, 2 * PickBoxHalf);
}

void View::resizeEvent(QResizeEvent*)
{
    syncSize();
    if (m_followExtents && m_indexBuilt)
        fitExtents();
    viewChanged();
}

void View::mousePressEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    if (event->button() == Qt::LeftButton && m_tool.isPicking()) {
        apply(m_tool.press(pickAt(m_pointer)));
    } else if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panFrom = m_pointer;
        updateCursor();
    }
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    if (event->button() == Qt::LeftButton && m_tool.isPicking()) {
        apply(m_tool.release(pickAt(m_pointer)));
    } else if (event->button() == Qt::MiddleButton) {
        m_panning = false;
        updateCursor();
    } else if (event->button() == Qt::RightButton) {
        showMenu(event->globalPosition().toPoint());
    }
}

void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    if (event->button() == Qt::LeftButton && m_tool.isPicking())
        apply(m_tool.doubleClick(pickAt(m_pointer)));
    else if (event->button() == Qt::MiddleButton)
        zoomExtents();
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    syncSize();
    m_pointer = event->position();
    m_pointerInside = true;
    if (m_panning) {
        m_transform.panBy(m_pointer - m_panFrom);
        m_panFrom = m_pointer;
        m_followExtents = false;
        viewChanged();
    }
    if (m_tool.isPicking())
        m_tool.move(pickAt(m_pointer));
    if (kitState().onMouseMove)
        kitState().onMouseMove(m_transform.worldX(m_pointer.x()), m_transform.worldY(m_pointer.y()));
    updateCursor();
    if (kitState().showCross || m_tool.isPicking())
        update();
}

void View::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    syncSize();
    m_transform.zoomAbout(event->position(), std::pow(WheelZoom, notches));
    m_followExtents = false;
    viewChanged();
    event->accept();
}

void View::keyPressEvent(QKeyEvent* event)
{
    if (!kitState().defaultKeys) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        apply(m_tool.cancel());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        apply(m_tool.finish());
        break;
    case Qt::Key_F2:
        zoomExtents();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void View::enterEvent(QEnterEvent* event)
{
    m_pointerInside = true;
    updateCursor();
    QWidget::enterEvent(event);
}

void View::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    update();
    QWidget::leaveEvent(event);
}

// The mouse's menu comes with the right button's release (on every platform alike); this one
// serves the keyboard's menu key.
void View::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        showMenu(event->globalPos());
    event->accept();
}

void View::showMenu(QPoint globalPos)
{
    const std::vector<MenuEntry>& entries = kitState().menus[MenuView];
    if (entries.empty())
        return;
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("CadViewMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry& entry : entries) {
        if (entry.text == "-") {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(core::cp1254ToUtf8(entry.text)));
        const int command = entry.command;
        action->setEnabled(command != CmdNone);
        connect(action, &QAction::triggered, this, [this, command] { execute(command); });
    }
    m_menu = menu;
    menu->popup(globalPos);
}

void View::updateCursor()
{
    Qt::CursorShape shape = Qt::CrossCursor;
    if (m_panning)
        shape = Qt::ClosedHandCursor;
    else if (kitState().showCross)
        shape = Qt::BlankCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

} // namespace cadkit
