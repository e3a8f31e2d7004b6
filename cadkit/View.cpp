/*
 * Shows a document in a widget and turns mouse, keys and commands into changes of the view. For a
 * paint, ensureIndex() brings the spatial index up to the document's revision, renderDrawing()
 * refills the cached image m_scene if it is out of date, and the scale bar, mark, tool and cross
 * are drawn over it. m_transform maps between world and screen and needs syncSize() before use.
 * m_followExtents keeps the whole drawing fitted until the view is moved elsewhere. Code that
 * moves the view calls rememberView() first if zoomPrevious() is to bring the old view back.
 */
#include "cadkit/View.h"

#include "base/Codepage.h"
#include "cadkit/KitDocument.h"
#include "cadkit/KitTexts.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <tuple>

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
const QColor MarkColor(255, 80, 200);
// A found point is shown with at least this many metres across the view's smaller side.
constexpr double FindSpan = 50.0;
// An arrow key moves the drawing by this part of the view's width or height.
constexpr double ArrowStep = 0.125;
// At most this many views are kept for "Önceki Görünüm".
constexpr std::size_t PreviousViews = 64;
// The scale bar is at most this long, in pixels.
constexpr double ScaleBarPixels = 120.0;

QString say(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString metres(double value)
{
    return QString::number(value, 'f', 3);
}

// The text is stored in code page 1254, while fromStdString() expects UTF-8. The four values go
// into one arg() call, which replaces the markers in a single pass, so a point name holding %2 is
// not filled in by a later value.
QString pointInfo(const Document& doc, std::size_t i)
{
    const Document::Point& p = doc.points()[i];
    const QString name = QString::fromStdString(core::cp1254ToUtf8(doc.pointText(i)));
    return say(texts::PointInfo).arg(name, metres(p.x), metres(p.y), metres(p.z));
}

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
    // The callbacks capture this, so the destructor has to remove them. If the document goes
    // first, documentGone() clears m_doc and the removal is skipped.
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
        // zoomExtents() keeps no history itself; that is left to its callers.
        rememberView();
        zoomExtents();
        break;
    case CmdZoomPrevious:
        zoomPrevious();
        break;
    case CmdFindPoint:
        askAndFind();
        break;
    case CmdToggleNames:
    case CmdToggleRays:
    case CmdTogglePoints:
        toggleLayer(command);
        break;
    case CmdNewWindow:
        if (kitState().onNewWindow) {
            // Called through a copy, so a handler that replaces itself in the kit state is not
            // destroyed while it runs.
            const NewWindowHandler open = kitState().onNewWindow;
            open();
        }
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

// Sets the view without an entry for zoomPrevious(). Clearing m_followExtents keeps a later index
// build or resize from fitting the whole drawing again.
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
    // Copied after ensureIndex(), which may have fitted the view anew. The copy counts in device
    // pixels: at a ratio of 2 a view 800 pixels wide gets an image of 1600 and twice the scale, so
    // it shows the same part of the drawing.
    ViewTransform t = m_transform;
    t.width = image.width();
    t.height = image.height();
    t.scale *= image.devicePixelRatio();
    m_renderer.render(image, m_doc, m_index, t, image.devicePixelRatio());
}

// Changes reach the view through the document's observers; the index is rebuilt when next needed.
void View::documentChanged()
{
    // In an emptied document the tool's picks, the earlier views and the marked index have nothing
    // left to refer to.
    if (m_doc && m_doc->points().empty() && m_doc->lines().empty()) {
        m_tool.reset();
        m_previous.clear();
        m_marked.reset();
    }
    viewChanged();
}

void View::documentGone()
{
    // The destructor and the checks of m_doc rely on this; with the old pointer they would reach
    // for a document that is gone.
    m_doc = nullptr;
    m_index.clear();
    m_indexBuilt = false;
    m_tool.reset();
    m_previous.clear();
    m_marked.reset();
    viewChanged();
}

void View::syncSize()
{
    m_transform.width = width();
    m_transform.height = height();
}

// Builds the index when the document's revision has moved on, so several changes in a row cost one
// build. A build also refits a view that follows the extents, so m_transform may differ after the
// call.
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
    // Unlike ensureIndex(), this builds even if the index is current. The callback gets stage 0 at
    // the start, 1 with the percentage and 2 at the end.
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
    // If this builds the index, it has fitted the view already; the call below serves a hidden
    // view and an index that was current.
    if (isVisible())
        ensureIndex();
    fitExtents();
    viewChanged();
    reportPointer();
}

// The revision alone is not enough: an index that was never built could match it by chance.
bool View::indexCurrent() const noexcept
{
    return m_doc && m_indexBuilt && m_indexRevision == m_doc->revision();
}

void View::fitExtents()
{
    syncSize();
    // A stale index would give the old bounds, so the extents are then taken straight from the
    // document.
    const bool stale = m_doc && !indexCurrent();
    // The commands' text box stays clear of the drawing.
    m_transform.fit(stale ? SpatialIndex::extentsOf(*m_doc).all : m_index.bounds(), ExtentsMargin, bannerReserve());
    m_sceneValid = false;
}

int View::bannerReserve() const
{
    return MeasureTool::bannerBottom(fontMetrics(), rect()) + PickBoxHalf;
}

void View::zoomTo(const Bounds& window)
{
    rememberView();
    syncSize();
    m_transform.fit(window, 0.0);
    m_followExtents = false;
    viewChanged();
    reportPointer();
}

// Saves the view about to be left, together with the follow flag. Once 64 are held, the oldest
// makes room for the new one.
void View::rememberView()
{
    syncSize();
    if (m_previous.size() == PreviousViews)
        m_previous.erase(m_previous.begin());
    m_previous.push_back(Saved{m_transform, m_followExtents});
}

void View::zoomPrevious()
{
    if (m_previous.empty())
        return;
    const Saved saved = m_previous.back();
    m_previous.pop_back();
    syncSize();
    // The saved width and height are left out, as the widget may have been resized since. A view
    // that followed the extents is fitted again below and so shows the drawing as it is now.
    m_transform.centerX = saved.transform.centerX;
    m_transform.centerY = saved.transform.centerY;
    m_transform.setScale(saved.transform.scale);
    m_followExtents = saved.followExtents;
    if (m_followExtents)
        fitExtents();
    viewChanged();
    reportPointer();
}

void View::panByKey(int dx, int dy)
{
    rememberView();
    syncSize();
    // dx and dy are the way the drawing moves: the left arrow passes 1, which shifts it right and
    // uncovers more on the left. In a view 800 pixels wide one press moves it by 100.
    m_transform.panBy(QPointF(dx * ArrowStep * width(), dy * ArrowStep * height()));
    m_followExtents = false;
    viewChanged();
    reportPointer();
}

// Reports the world position under a resting pointer. A zoom or a pan by key changes it without a
// mouse move, and the last reported position would be out of date.
void View::reportPointer()
{
    if (m_pointerInside && kitState().onMouseMove) {
        syncSize();
        kitState().onMouseMove(m_transform.worldX(m_pointer.x()), m_transform.worldY(m_pointer.y()));
    }
}

void View::toggleLayer(int command)
{
    SceneRenderer::Layers layers = m_renderer.layers();
    if (command == CmdToggleNames)
        layers.names = !layers.names;
    else if (command == CmdToggleRays)
        layers.lines = !layers.lines;
    else
        layers.points = !layers.points;
    m_renderer.setLayers(layers);
    viewChanged();
}

std::optional<std::size_t> View::pointNear(QPointF pos)
{
    if (!m_doc)
        return std::nullopt;
    syncSize();
    ensureIndex();
    // The snap distance is fixed on screen, so it is divided by the scale: at 4 pixels per metre,
    // 8 pixels reach 2 metres.
    const auto nearest = m_index.nearestPoint(*m_doc, m_transform.worldX(pos.x()), m_transform.worldY(pos.y()),
                                              SnapPixels / m_transform.scale);
    if (!nearest)
        return std::nullopt;
    return static_cast<std::size_t>(*nearest);
}

void View::identifyAt(QPointF pos)
{
    if (const auto i = pointNear(pos))
        apply(m_tool.inform(pointInfo(*m_doc, *i)));
}

// Stops at the first point whose text has the same bytes, so among equal names the lowest index is
// found. The name must be in code page 1254, like the stored texts. A failed search leaves the
// view and its history alone.
bool View::findPoint(const std::string& name)
{
    std::optional<std::size_t> found;
    if (m_doc) {
        const std::size_t n = m_doc->points().size();
        for (std::size_t i = 0; i < n && !found; ++i)
            if (m_doc->pointText(i) == name)
                found = i;
    }
    if (!found) {
        apply(m_tool.inform(say(texts::PointNotFound).arg(QString::fromStdString(core::cp1254ToUtf8(name)))));
        return false;
    }
    rememberView();
    syncSize();
    const Document::Point& p = m_doc->points()[*found];
    m_transform.centerX = p.x;
    m_transform.centerY = p.y;
    const double side = std::max(1.0, std::min<double>(width(), height()));
    // Zooms in if needed but not out. With a smaller side of 600 pixels the least scale is 600 /
    // 50 = 12 pixels per metre: a view at 3 goes to 12, one at 40 stays. The minimum of 1 for side
    // keeps the scale above zero in a view without size.
    m_transform.setScale(std::max(m_transform.scale, side / FindSpan));
    m_followExtents = false;
    m_marked = found;
    apply(m_tool.inform(pointInfo(*m_doc, *found)));
    viewChanged();
    reportPointer();
    return true;
}

void View::askAndFind()
{
    std::string answer;
    bool given = false;
    if (kitState().onAskText) {
        const AskTextHandler ask = kitState().onAskText;
        given = ask(texts::FindPrompt, answer);
    } else {
        const QString text = QInputDialog::getText(this, say(texts::FindTitle), say(texts::FindPrompt),
                                                   QLineEdit::Normal, QString(), &given);
        answer = text.toStdString();
    }
    // Both ways of asking leave UTF-8 in answer, which is turned into the document's code page for
    // the search. Cancelled or blank input ends here.
    const QString name = QString::fromStdString(answer).trimmed();
    if (!given || name.isEmpty())
        return;
    findPoint(core::utf8ToCp1254(name.toStdString()));
}

// Picks the longest length of 1, 2 or 5 times a power of ten that fits in 120 pixels. At 3 pixels
// per metre 40 m fit: the power is 10, 50 is too long, so the bar stands for 20 m and is 60 pixels
// long.
View::ScaleBar View::scaleBar() const
{
    const double most = ScaleBarPixels / m_transform.scale; // metres
    double step = std::pow(10.0, std::floor(std::log10(most)));
    for (const double f : {5.0, 2.0, 1.0}) {
        if (step * f <= most) {
            step *= f;
            break;
        }
    }
    return ScaleBar{step, step * m_transform.scale};
}

void View::paintScaleBar(QPainter& painter) const
{
    if (!m_doc || (m_doc->points().empty() && m_doc->lines().empty()))
        return;
    const ScaleBar bar = scaleBar();
    // Written as a negated test so that a NaN length is refused too.
    if (!(bar.pixels > 1) || !std::isfinite(bar.metres))
        return;
    const QPointF left(12, height() - 12);
    const QPointF right = left + QPointF(bar.pixels, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(CrossColor, 2));
    painter.drawLine(left, right);
    painter.drawLine(left, left - QPointF(0, 5));
    painter.drawLine(right, right - QPointF(0, 5));
    painter.setPen(CrossColor);
    painter.drawText(QRectF(left.x(), left.y() - 22, bar.pixels + 60, 16), Qt::AlignLeft | Qt::AlignBottom,
                     QString::number(bar.metres, 'g', 6) + QStringLiteral(" m"));
    painter.restore();
}

void View::paintMark(QPainter& painter) const
{
    // m_marked is a plain index and can outlast its point, so it is checked against the present
    // count.
    if (!m_marked || !m_doc || *m_marked >= m_doc->points().size())
        return;
    const Document::Point& p = m_doc->points()[*m_marked];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(MarkColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m_transform.toScreen(p.x, p.y), 11.0, 11.0);
    painter.restore();
}

// For changes that alter the picture of the drawing itself, which is then rendered anew at the
// next paint. Where just the overlays change, update() alone is called and the cached image is
// used again.
void View::viewChanged()
{
    m_sceneValid = false;
    update();
}

void View::startTool(MeasureTool::Mode mode)
{
    m_tool.start(mode);
    // Gives the tool the pointer's place at once instead of at the next move. The focus set below
    // brings Enter and Escape to keyPressEvent().
    if (m_pointerInside)
        m_tool.move(pickAt(m_pointer));
    setFocus(Qt::OtherFocusReason);
    update();
}

// Carries out what the tool's calls ask of the view; each part may be absent. A zoom goes through
// zoomTo() and so can be undone with zoomPrevious().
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
    // Without snapping the pick stays where the pointer is. A snapped pick takes the point's own
    // coordinates, z included, and its screen position, so it does not matter where within the 8
    // pixels the click fell.
    if (!m_tool.snaps() || !m_doc)
        return pick;
    ensureIndex();
    if (const auto nearest = m_index.nearestPoint(*m_doc, pick.x, pick.y, SnapPixels / m_transform.scale)) {
        const Document::Point& p = m_doc->points()[*nearest];
        pick = MeasureTool::Pick{p.x, p.y, m_transform.toScreen(p.x, p.y), true, p.z};
    }
    return pick;
}

void View::paintEvent(QPaintEvent*)
{
    syncSize();
    // Has to run before m_sceneValid is tested, because a new index clears that flag.
    ensureIndex();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_sceneValid || m_scene.size() != pixels) {
        if (m_scene.size() != pixels)
            m_scene = QImage(pixels, QImage::Format_RGB32);
        // Set before renderDrawing(), which reads the ratio from the image to scale the drawing.
        // drawImage() uses it as well, to show the image at the widget's size.
        m_scene.setDevicePixelRatio(ratio);
        renderDrawing(m_scene);
        m_sceneValid = true;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_scene);
    paintScaleBar(painter);
    paintMark(painter);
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
    // Before the first build there are no bounds to fit; ensureIndex() fits the view once it has
    // built the index.
    if (m_followExtents && m_indexBuilt)
        fitExtents();
    viewChanged();
}

void View::mousePressEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    // Space with the left button pans even while a tool is picking, so the view can be moved
    // between two picks.
    const bool spacePan = event->button() == Qt::LeftButton && m_spaceHeld;
    if (event->button() == Qt::LeftButton && m_tool.isPicking() && !spacePan) {
        apply(m_tool.press(pickAt(m_pointer)));
    } else if (event->button() == Qt::MiddleButton || spacePan) {
        // Saved once per drag, so a single step back undoes the whole pan.
        rememberView();
        m_panning = true;
        m_panFrom = m_pointer;
        updateCursor();
    } else if (event->button() == Qt::LeftButton) {
        identifyAt(m_pointer);
    }
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    // Asked before the tool: the press that began the pan was not given to the tool, so its
    // release must not be either.
    if (m_panning && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        m_panning = false;
        updateCursor();
    } else if (event->button() == Qt::LeftButton && m_tool.isPicking()) {
        apply(m_tool.release(pickAt(m_pointer)));
    } else if (event->button() == Qt::RightButton) {
        showMenu(event->globalPosition().toPoint());
    }
}

// Qt sends this in place of the second press, so that press starts no pan and identifies no point.
void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pointer = event->position();
    if (event->button() == Qt::LeftButton && m_tool.isPicking())
        apply(m_tool.doubleClick(pickAt(m_pointer)));
    else if (event->button() == Qt::MiddleButton) {
        rememberView();
        zoomExtents();
    }
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    syncSize();
    m_pointer = event->position();
    m_pointerInside = true;
    if (m_panning) {
        m_transform.panBy(m_pointer - m_panFrom);
        // The next offset counts from here, since panBy() has already applied the way so far.
        m_panFrom = m_pointer;
        m_followExtents = false;
        viewChanged();
    }
    if (m_tool.isPicking())
        m_tool.move(pickAt(m_pointer));
    if (kitState().onMouseMove)
        kitState().onMouseMove(m_transform.worldX(m_pointer.x()), m_transform.worldY(m_pointer.y()));
    updateCursor();
    // With neither a cross nor a picking tool, nothing on screen follows the pointer and no
    // repaint is needed.
    if (kitState().showCross || m_tool.isPicking())
        update();
}

void View::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units, and finer devices send parts of it: 240 zooms by 1.25 * 1.25 =
    // 1.5625, 30 by about 1.057. A purely sideways turn gives 0 and leaves no entry in the
    // history.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    syncSize();
    rememberView();
    m_pointer = event->position();
    m_pointerInside = true;
    m_transform.zoomAbout(m_pointer, std::pow(WheelZoom, notches));
    m_followExtents = false;
    viewChanged();
    reportPointer();
    event->accept();
}

void View::keyPressEvent(QKeyEvent* event)
{
    if (!kitState().defaultKeys) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Find)
        || (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier)) {
        askAndFind();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        panByKey(1, 0);
        break;
    case Qt::Key_Right:
        panByKey(-1, 0);
        break;
    case Qt::Key_Up:
        panByKey(0, 1);
        break;
    case Qt::Key_Down:
        panByKey(0, -1);
        break;
    case Qt::Key_Space:
        // A held key repeats. The repeats are swallowed here and keyReleaseEvent() passes over
        // theirs, so Space counts as held until it is really let go.
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            updateCursor();
        }
        break;
    case Qt::Key_Backspace:
        zoomPrevious();
        break;
    case Qt::Key_F3:
        toggleLayer(CmdToggleNames);
        break;
    case Qt::Key_F4:
        toggleLayer(CmdToggleRays);
        break;
    case Qt::Key_F5:
        toggleLayer(CmdTogglePoints);
        break;
    case Qt::Key_Escape:
        apply(m_tool.cancel());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        apply(m_tool.finish());
        break;
    case Qt::Key_F2:
        rememberView();
        zoomExtents();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        updateCursor();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void View::focusOutEvent(QFocusEvent* event)
{
    // The release of Space will go to the widget that now has the focus, so the key is taken as
    // let go here.
    m_spaceHeld = false;
    updateCursor();
    QWidget::focusOutEvent(event);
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
    // Takes the cross off the screen; the cached image stays valid.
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
    // Without kit entries no menu opens, so the view's own commands below are not offered either.
    if (entries.empty())
        return;
    // popup() returns at once, so the menu opened before may still be up.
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
        // Copied out of the entry, because the action can fire after the kit's list has changed.
        const int command = entry.command;
        action->setEnabled(command != CmdNone);
        connect(action, &QAction::triggered, this, [this, command] { execute(command); });
    }
    // The view's own commands, after the kit menu's.
    menu->addSeparator();
    // Adds one of the view's own commands. The key given here has to agree with the one
    // keyPressEvent() handles.
    const auto own = [this, menu](const char* text, int command, const QKeySequence& key) {
        QAction* action = menu->addAction(say(text));
        action->setShortcut(key);
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this, [this, command] { execute(command); });
        return action;
    };
    own(texts::MenuPrevious, CmdZoomPrevious, QKeySequence(Qt::Key_Backspace))->setEnabled(!m_previous.empty());
    own(texts::MenuFind, CmdFindPoint, QKeySequence(Qt::CTRL | Qt::Key_F));
    const SceneRenderer::Layers& layers = m_renderer.layers();
    // The menu is built anew each time it opens, so the check marks show the layers as they are at
    // that moment.
    for (const auto& [text, command, key, on] :
         {std::tuple{texts::MenuNames, CmdToggleNames, Qt::Key_F3, layers.names},
          std::tuple{texts::MenuRays, CmdToggleRays, Qt::Key_F4, layers.lines},
          std::tuple{texts::MenuPoints, CmdTogglePoints, Qt::Key_F5, layers.points}}) {
        QAction* action = own(text, command, QKeySequence(key));
        action->setCheckable(true);
        action->setChecked(on);
    }
    if (kitState().onNewWindow)
        own(texts::MenuNewWindow, CmdNewWindow, QKeySequence());
    m_menu = menu;
    menu->popup(globalPos);
}

void View::updateCursor()
{
    // The first match wins: a running pan, then Space, then the drawn cross, which replaces the
    // system cursor. The comparison below saves setting the same shape again at each mouse move.
    Qt::CursorShape shape = Qt::CrossCursor;
    if (m_panning)
        shape = Qt::ClosedHandCursor;
    else if (m_spaceHeld)
        shape = Qt::OpenHandCursor;
    else if (kitState().showCross)
        shape = Qt::BlankCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

} // namespace cadkit
