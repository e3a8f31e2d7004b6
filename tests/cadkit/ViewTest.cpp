// The kit's view on a real widget (offscreen): the pointer callback, the whole-drawing and window
// zooms, wheel and pan, the picking commands with snapping, Esc, the view menu, regeneration,
// clearing, the drawing itself, and the index and name placement underneath.

#include "View.h"
#include "CadKit.h"
#include "KitDocument.h"
#include "KitState.h"
#include "LabelPlacer.h"
#include "SceneRenderer.h"
#include "SpatialIndex.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <random>
#include <set>

using cadkit::View;

namespace {

constexpr int ViewWidth = 400;
constexpr int ViewHeight = 300;

struct Call
{
    int stage;
    int percent;
};

// A document set up as the host sets it up, shown in a view of 400 x 300 pixels, with the kit's
// callbacks recorded.
struct Fixture
{
    std::unique_ptr<QWidget> tab;
    cadkit::CadDocHandle doc = nullptr;
    View* view = nullptr;
    QStringList messages;
    std::vector<Call> regen;
    std::vector<QPointF> pointer;

    Fixture()
    {
        cadkit::CadOnEventMouseMove([this](double x, double y) { pointer.emplace_back(x, y); });
        cadkit::CadOnEventRegen([this](int stage, int percent) { regen.push_back(Call{stage, percent}); });
        cadkit::CadOnEventMessage([this](const std::string& text) { messages << QString::fromStdString(text); });
        cadkit::CadAccelSetDefault();
        cadkit::CadSetShowCross(1);
        tab = std::make_unique<QWidget>();
        tab->resize(ViewWidth, ViewHeight);
        doc = cadkit::CadCreate();
        cadkit::CadWndHandle wnd = cadkit::CadWndCreate(doc, tab.get(), cadkit::WndChild, 0, 0, ViewWidth, ViewHeight);
        view = static_cast<View*>(wnd);
        cadkit::CadPutPointMode(doc, cadkit::PointModeStyled);
        cadkit::CadAddPntStyle(doc, "Pnt", 0, 1.0, "Cad__32.vcf", 0.5, 1.0);
        cadkit::CadPntStylePutDrawMode(cadkit::CadGetPntStyleByName(doc, "Pnt"), cadkit::DrawModeMarkAndName);
        cadkit::CadSetCurPntStyleByName(doc, "Pnt");
        for (int menu = 1; menu <= cadkit::MenuCount; ++menu)
            cadkit::CadMenuClear(menu);
        cadkit::CadMenuAdd(cadkit::MenuView, "Genel G\xF6r\xFCn\xFCm", cadkit::CmdZoomExtents);
        cadkit::CadMenuAdd(cadkit::MenuView, "Pencere B\xFCy\xFCt", cadkit::CmdZoomWindow);
        cadkit::CadMenuAdd(cadkit::MenuView, "-", cadkit::CmdNone);
        cadkit::CadMenuAdd(cadkit::MenuView, "Mesafe", cadkit::CmdDistance);
        cadkit::CadMenuAdd(cadkit::MenuView, "Alan", cadkit::CmdArea);
        tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    }

    ~Fixture()
    {
        tab.reset();
        cadkit::CadDelete(doc);
        cadkit::kitState() = cadkit::KitState();
    }

    void addPoint(double x, double y, const char* name)
    {
        cadkit::CadPointPutText(cadkit::CadAddPoint(doc, x, y, 0.0), name);
    }

    QPoint at(double x, double y) const { return view->transform().toScreen(x, y).toPoint(); }

    // Moves the pointer without buttons; the cursor is moved off first, as an equal place sends
    // nothing.
    void hover(QPoint p)
    {
        QTest::mouseMove(view, p + QPoint(1, 1));
        QTest::mouseMove(view, p);
    }

    void click(QPoint p) { QTest::mouseClick(view, Qt::LeftButton, {}, p); }
};

QImage rendered(View* view)
{
    QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
    view->renderDrawing(image);
    return image;
}

// Pixels of `colour` within `reach` pixels of `p`.
int pixelsNear(const QImage& image, QPoint p, int reach, QRgb colour)
{
    int count = 0;
    for (int y = p.y() - reach; y <= p.y() + reach; ++y)
        for (int x = p.x() - reach; x <= p.x() + reach; ++x)
            count += image.valid(x, y) && image.pixel(x, y) == colour;
    return count;
}

int pixelsUnlike(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != colour;
    return count;
}

// The square of side 10 m at national grid coordinates, counter-clockwise.
const QPointF Square[] = {{450000, 4400000}, {450010, 4400000}, {450010, 4400010}, {450000, 4400010}};

} // namespace

class ViewTest : public QObject
{
    Q_OBJECT

private slots:
    void pointerReportsDrawingUnits_data();
    void pointerReportsDrawingUnits();
    void crossHairFollowsPointer();
    void wholeDrawingFits_data();
    void wholeDrawingFits();
    void zoomWindow_data();
    void zoomWindow();
    void wheelZoomsAboutPointerAndMiddleButtonPans();
    void distance_data();
    void distance();
    void area_data();
    void area();
    void escapeCancels_data();
    void escapeCancels();
    void rightClickShowsMenuAndRunsEntry();
    void regenerationReportsStages();
    void drawsPointsNamesAndLinesAndPurgeEmpties();
    void indexFindsWhatBruteForceFinds_data();
    void indexFindsWhatBruteForceFinds();
    void namesNeverOverlap();
};

void ViewTest::pointerReportsDrawingUnits_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPointF>("expected");
    // Centre (1000, 2000) at 2 pixels a metre in 400 x 300 pixels: northings grow upwards.
    QTest::newRow("centre") << QPoint(200, 150) << QPointF(1000, 2000);
    QTest::newRow("top left") << QPoint(2, 1) << QPointF(901, 2074.5); // QTest takes (0, 0) for the centre
    QTest::newRow("bottom right") << QPoint(399, 299) << QPointF(1099.5, 1925.5);
    QTest::newRow("right and up") << QPoint(250, 100) << QPointF(1025, 2025);
}

void ViewTest::pointerReportsDrawingUnits()
{
    QFETCH(QPoint, pixel);
    QFETCH(QPointF, expected);
    Fixture f;
    f.view->setView(1000, 2000, 2.0);
    f.hover(pixel);
    QVERIFY(!f.pointer.empty());
    QCOMPARE(f.pointer.back().x(), expected.x());
    QCOMPARE(f.pointer.back().y(), expected.y());
}

void ViewTest::crossHairFollowsPointer()
{
    Fixture f;
    f.hover(QPoint(120, 80));
    QCOMPARE(f.view->cursor().shape(), Qt::BlankCursor);
    const QImage shown = f.view->grab().toImage();
    const QRgb background = cadkit::SceneRenderer::Background;
    QVERIFY(shown.pixel(10, 80) != background); // the horizontal hair, far from the pointer
    QVERIFY(shown.pixel(120, 290) != background); // the vertical hair
    QCOMPARE(shown.pixel(10, 140), background);
}

void ViewTest::wholeDrawingFits_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<QPointF>>("line");
    QTest::addColumn<bool>("hidden"); // the view out of sight, as on another tab after a plot
    const QList<QPointF> points{{450100, 4400200}, {450300, 4400250}};
    const QList<QPointF> ray{{450300, 4400250}, {450050, 4400180}};
    QTest::newRow("points and a ray beyond them") << points << ray << false;
    QTest::newRow("points and a ray beyond them, hidden") << points << ray << true;
    QTest::newRow("points along one northing")
        << QList<QPointF>{{10, 5}, {90, 5}, {50, 5}} << QList<QPointF>{} << false;
    QTest::newRow("a single point") << QList<QPointF>{{-12.5, 7}} << QList<QPointF>{} << false;
    QTest::newRow("empty drawing") << QList<QPointF>{} << QList<QPointF>{} << false;
    QTest::newRow("empty drawing, hidden") << QList<QPointF>{} << QList<QPointF>{} << true;
}

void ViewTest::wholeDrawingFits()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<QPointF>, line);
    QFETCH(bool, hidden);
    Fixture f;
    if (hidden) {
        // Drawn once in sight, so that the index of the old drawing is there to be left behind.
        f.addPoint(-1e6, -1e6, "OLD");
        cadkit::CadUpdate(f.doc);
        f.view->execute(cadkit::CmdZoomExtents);
        cadkit::CadPurge(f.doc, cadkit::PurgeContent);
        f.tab->hide();
    }
    cadkit::Bounds all;
    for (const QPointF& p : points) {
        f.addPoint(p.x(), p.y(), "N");
        all.include(p.x(), p.y());
    }
    if (!line.isEmpty()) {
        cadkit::CadAddLine(f.doc, line[0].x(), line[0].y(), 0, line[1].x(), line[1].y(), 0);
        all.include(line[1].x(), line[1].y());
    }
    cadkit::CadUpdate(f.doc);
    f.view->setView(0, 0, 1e-3); // anywhere else first
    f.view->execute(cadkit::CmdZoomExtents);

    const cadkit::ViewTransform& t = f.view->transform();
    QVERIFY(std::isfinite(t.scale) && t.scale > 0);
    if (all.isEmpty()) {
        QCOMPARE(QPointF(t.centerX, t.centerY), QPointF(0, 0));
        return;
    }
    QCOMPARE(t.centerX, all.minX / 2 + all.maxX / 2);
    QCOMPARE(t.centerY, all.minY / 2 + all.maxY / 2);
    const QPointF topLeft = t.toScreen(all.minX, all.maxY);
    const QPointF bottomRight = t.toScreen(all.maxX, all.minY);
    QVERIFY2(topLeft.x() >= 0 && topLeft.y() >= 0 && bottomRight.x() <= ViewWidth && bottomRight.y() <= ViewHeight,
             "the drawing fits");
    if (all.width() > 0 || all.height() > 0) // and fills the view but for a margin
        QVERIFY(bottomRight.x() - topLeft.x() > 0.85 * ViewWidth || bottomRight.y() - topLeft.y() > 0.85 * ViewHeight);
    if (hidden) {
        // Shown again, the view paints the new drawing where the command put it.
        const cadkit::ViewTransform before = t;
        f.tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.tab.get()));
        const QImage image = f.view->grab().toImage();
        QCOMPARE(f.view->transform().centerX, before.centerX);
        QCOMPARE(f.view->transform().scale, before.scale);
        QVERIFY(pixelsNear(image, f.at(points[0].x(), points[0].y()), 1, cadkit::SceneRenderer::PointColor) > 0);
    }
}

void ViewTest::zoomWindow_data()
{
    QTest::addColumn<bool>("dragged");
    QTest::newRow("dragged") << true;
    QTest::newRow("two clicks") << false;
}

void ViewTest::zoomWindow()
{
    QFETCH(bool, dragged);
    Fixture f;
    f.view->setView(1000, 2000, 2.0);
    const QPoint from(60, 60);
    const QPoint to(300, 200); // 120 by 70 metres about (990, 2010)
    f.view->execute(cadkit::CmdZoomWindow);
    if (dragged) {
        QTest::mousePress(f.view, Qt::LeftButton, {}, from);
        QTest::mouseMove(f.view, to);
        QTest::mouseRelease(f.view, Qt::LeftButton, {}, to);
    } else {
        f.click(from);
        f.hover(to);
        f.click(to);
    }
    const cadkit::ViewTransform& t = f.view->transform();
    QCOMPARE(t.centerX, 990.0);
    QCOMPARE(t.centerY, 2010.0);
    QCOMPARE(t.scale, 400 / 120.0); // the width fills the view
    QVERIFY(f.view->overlayText().isEmpty());
    QCOMPARE(f.messages, QStringList{QString()});
}

void ViewTest::wheelZoomsAboutPointerAndMiddleButtonPans()
{
    Fixture f;
    f.view->setView(1000, 2000, 2.0);
    const QPointF under(100, 60);
    const double x = f.view->transform().worldX(under.x());
    const double y = f.view->transform().worldY(under.y());
    QWheelEvent wheel(under, f.view->mapToGlobal(under), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.view, &wheel);
    QCOMPARE(f.view->transform().scale, 2.5);
    QCOMPARE(f.view->transform().worldX(under.x()), x);
    QCOMPARE(f.view->transform().worldY(under.y()), y);

    // The place that was under the pointer goes with it.
    const double grabbedX = f.view->transform().worldX(100);
    const double grabbedY = f.view->transform().worldY(100);
    QTest::mousePress(f.view, Qt::MiddleButton, {}, QPoint(100, 100));
    QTest::mouseMove(f.view, QPoint(150, 80));
    QTest::mouseRelease(f.view, Qt::MiddleButton, {}, QPoint(150, 80));
    QCOMPARE(f.view->transform().worldX(150), grabbedX);
    QCOMPARE(f.view->transform().worldY(80), grabbedY);
    QCOMPARE(f.view->transform().scale, 2.5);
}

void ViewTest::distance_data()
{
    QTest::addColumn<QPointF>("first"); // drawing units
    QTest::addColumn<QPoint>("offset1"); // pixels from there
    QTest::addColumn<QPointF>("second");
    QTest::addColumn<QPoint>("offset2");
    QTest::addColumn<QString>("result");
    // Points A and B 3 m east and 4 m north of each other, shown at 20 pixels a metre.
    const QPointF a(450001, 4400002);
    const QPointF b(450004, 4400006);
    QTest::newRow("on the points") << a << QPoint(0, 0) << b << QPoint(0, 0) << QStringLiteral("Mesafe: 5.000 m");
    QTest::newRow("snapped from a few pixels")
        << a << QPoint(5, -4) << b << QPoint(-3, 6) << QStringLiteral("Mesafe: 5.000 m");
    // 40 pixels (2 m) east of each point is beyond the snap.
    QTest::newRow("free places") << a << QPoint(40, 0) << b << QPoint(40, 0) << QStringLiteral("Mesafe: 5.000 m");
    QTest::newRow("snapped, then free 3 m south")
        << a << QPoint(2, 2) << a << QPoint(0, 60) << QStringLiteral("Mesafe: 3.000 m");
}

void ViewTest::distance()
{
    QFETCH(QPointF, first);
    QFETCH(QPoint, offset1);
    QFETCH(QPointF, second);
    QFETCH(QPoint, offset2);
    QFETCH(QString, result);
    Fixture f;
    f.addPoint(450001, 4400002, "A");
    f.addPoint(450004, 4400006, "B");
    cadkit::CadUpdate(f.doc);
    f.view->setView(450002.5, 4400004, 20.0);
    f.view->execute(cadkit::CmdDistance);
    QCOMPARE(f.view->overlayText(), QStringLiteral("Mesafe: birinci noktayı seçin  (Esc: vazgeç)"));
    f.hover(f.at(first.x(), first.y()) + offset1);
    f.click(f.at(first.x(), first.y()) + offset1);
    QCOMPARE(f.view->overlayText(), QStringLiteral("Mesafe: ikinci noktayı seçin  (Esc: vazgeç)"));
    QVERIFY(f.messages.isEmpty());
    f.hover(f.at(second.x(), second.y()) + offset2);
    f.click(f.at(second.x(), second.y()) + offset2);
    QCOMPARE(f.messages, QStringList{result});
    QCOMPARE(f.view->overlayText(), result);
}

void ViewTest::area_data()
{
    QTest::addColumn<bool>("byDoubleClick");
    QTest::newRow("closed by a double-click") << true;
    QTest::newRow("closed by Enter") << false;
}

void ViewTest::area()
{
    QFETCH(bool, byDoubleClick);
    Fixture f;
    for (const QPointF& p : Square)
        f.addPoint(p.x(), p.y(), "K");
    cadkit::CadUpdate(f.doc);
    f.view->setView(450005, 4400005, 10.0);
    f.view->execute(cadkit::CmdArea);
    QCOMPARE(f.view->overlayText(), QStringLiteral("Alan: birinci köşeyi seçin  (Esc: vazgeç)"));
    for (int i = 0; i < 3; ++i)
        f.click(f.at(Square[i].x(), Square[i].y()) + QPoint(3, -2)); // snapped
    const QPoint last = f.at(Square[3].x(), Square[3].y()) + QPoint(-2, 4);
    if (byDoubleClick) {
        // As a real double-click arrives: a click, then the double-click at the same place.
        f.click(last);
        QTest::mouseDClick(f.view, Qt::LeftButton, {}, last);
    } else {
        f.click(last);
        QTest::keyClick(f.view, Qt::Key_Return);
    }
    const QString result = QStringLiteral("Alan: 100.000 m²  Çevre: 40.000 m");
    QCOMPARE(f.messages, QStringList{result});
    QCOMPARE(f.view->overlayText(), result);
}

void ViewTest::escapeCancels_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("zoom window") << cadkit::CmdZoomWindow;
    QTest::newRow("distance") << cadkit::CmdDistance;
    QTest::newRow("area") << cadkit::CmdArea;
}

void ViewTest::escapeCancels()
{
    QFETCH(int, command);
    Fixture f;
    f.view->setView(0, 0, 1.0);
    f.view->execute(command);
    f.click(QPoint(50, 50));
    if (command == cadkit::CmdArea) {
        QTest::keyClick(f.view, Qt::Key_Return); // too few corners: it asks for more
        QCOMPARE(f.view->overlayText(),
                 QStringLiteral("Alan: en az üç köşe gerekli; sonraki köşeyi seçin  (Esc: vazgeç)"));
    }
    QTest::keyClick(f.view, Qt::Key_Escape);
    QVERIFY(f.view->overlayText().isEmpty());
    QCOMPARE(f.messages, QStringList{QString()});
    // The command is over: more clicks neither measure nor zoom.
    f.click(QPoint(250, 150));
    f.click(QPoint(300, 250));
    QTest::keyClick(f.view, Qt::Key_Return);
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.view->transform().scale, 1.0);
}

void ViewTest::rightClickShowsMenuAndRunsEntry()
{
    Fixture f;
    QTest::mouseClick(f.view, Qt::RightButton, {}, QPoint(60, 40));
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    }
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts, (QStringList{QStringLiteral("Genel Görünüm"), QStringLiteral("Pencere Büyüt"), QStringLiteral("-"),
                                 QStringLiteral("Mesafe"), QStringLiteral("Alan")}));
    menu->actions().at(3)->trigger();
    QCOMPARE(f.view->overlayText(), QStringLiteral("Mesafe: birinci noktayı seçin  (Esc: vazgeç)"));
}

void ViewTest::regenerationReportsStages()
{
    Fixture f;
    f.addPoint(10, 10, "A");
    f.view->execute(cadkit::CmdRegen);
    QVERIFY(f.regen.size() >= 3);
    QCOMPARE(f.regen.front().stage, 0);
    QCOMPARE(f.regen.back().stage, 2);
    int last = -1;
    for (std::size_t i = 1; i + 1 < f.regen.size(); ++i) {
        QCOMPARE(f.regen[i].stage, 1);
        QVERIFY(f.regen[i].percent >= last && f.regen[i].percent <= 100);
        last = f.regen[i].percent;
    }
    QCOMPARE(last, 100);
    // The point added without CadUpdate is in the rebuilt view, which shows the whole drawing.
    QCOMPARE(f.view->transform().centerX, 10.0);
}

void ViewTest::drawsPointsNamesAndLinesAndPurgeEmpties()
{
    Fixture f;
    f.addPoint(0, 0, "\xDEi\xFE");
    f.addPoint(100, 60, "B");
    cadkit::CadAddLine(f.doc, 0, 0, 0, 100, 60, 0);
    cadkit::CadUpdate(f.doc);
    f.view->execute(cadkit::CmdZoomExtents);
    f.view->execute(cadkit::CmdDistance);
    f.click(QPoint(20, 20));
    const QImage image = rendered(f.view);
    const QPoint a = f.at(0, 0);
    QVERIFY(pixelsNear(image, a, 1, cadkit::SceneRenderer::PointColor) > 0);
    QVERIFY(pixelsNear(image, a + QPoint(2, 0), 0, cadkit::SceneRenderer::PointColor) > 0); // its cross
    QVERIFY(pixelsNear(image, f.at(50, 30), 1, cadkit::SceneRenderer::LineColor) > 0);
    int nameInk = 0; // amber, as only names are
    for (int y = a.y() - 8; y <= a.y() + 8; ++y)
        for (int x = a.x() + 4; x < a.x() + 40; ++x)
            nameInk += qRed(image.pixel(x, y)) > 140 && qBlue(image.pixel(x, y)) < 110;
    QVERIFY(nameInk > 5);

    cadkit::CadPurge(f.doc, cadkit::PurgeContent);
    QCOMPARE(pixelsUnlike(rendered(f.view), cadkit::SceneRenderer::Background), 0);
    QVERIFY(f.view->overlayText().isEmpty()); // the pick is gone with the drawing
}

void ViewTest::indexFindsWhatBruteForceFinds_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("scattered points and short rays") << 0;
    QTest::newRow("everything on one northing") << 1;
    QTest::newRow("one long line among short ones") << 2;
}

void ViewTest::indexFindsWhatBruteForceFinds()
{
    QFETCH(int, layout);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> east(400000, 401000);
    std::uniform_real_distribution<double> north(4400000, 4400500);
    std::uniform_real_distribution<double> shot(-30, 30);
    cadkit::Document doc;
    for (int i = 0; i < 3000; ++i) {
        const double x = east(random);
        const double y = layout == 1 ? 4400000.0 : north(random);
        doc.addPoint(x, y, 0);
        doc.addLine({x, y, 0, x + shot(random), layout == 1 ? y : y + shot(random), 0});
    }
    if (layout == 2)
        doc.addLine({400000, 4400000, 0, 401000, 4400500, 0});
    doc.addPoint(std::nan(""), 1, 0); // never shown, never found
    cadkit::SpatialIndex index;
    index.build(doc);
    QCOMPARE(index.pointCount(), std::size_t{3000});

    for (int q = 0; q < 40; ++q) {
        const double x = east(random);
        const double y = layout == 1 ? 4400000.0 : north(random);
        const double r = q % 2 ? 5.0 : 60.0;
        const cadkit::Bounds area{x - r, y - r, x + r, y + r};
        std::set<std::uint32_t> points;
        index.forEachPointCell(area, [&](double cx, double cy, const auto* first, const auto* last) {
            for (auto* e = first; e != last; ++e) {
                const cadkit::Document::Point& p = doc.points()[e->index];
                QVERIFY(std::abs(cx + e->dx - p.x) < 1e-4 && std::abs(cy + e->dy - p.y) < 1e-4);
                points.insert(e->index);
            }
        });
        std::set<std::uint32_t> lines;
        index.forEachLine(area, [&](std::uint32_t i) { lines.insert(i); });
        std::optional<std::uint32_t> nearest;
        double best = r * r;
        for (std::uint32_t i = 0; i < doc.points().size(); ++i) {
            const cadkit::Document::Point& p = doc.points()[i];
            if (p.x >= area.minX && p.x <= area.maxX && p.y >= area.minY && p.y <= area.maxY)
                QVERIFY2(points.count(i), "a point in the area is found");
            const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
            if (d2 <= best && (!nearest || d2 < best)) {
                best = d2;
                nearest = i;
            }
        }
        for (std::uint32_t i = 0; i < doc.lines().size(); ++i) {
            const cadkit::DrawingLine& l = doc.lines()[i];
            if (std::max(l.x1, l.x2) >= area.minX && std::min(l.x1, l.x2) <= area.maxX
                && std::max(l.y1, l.y2) >= area.minY && std::min(l.y1, l.y2) <= area.maxY)
                QVERIFY2(lines.count(i), "a line whose box meets the area is found");
        }
        QCOMPARE(index.nearestPoint(doc, x, y, r), nearest);
    }
}

void ViewTest::namesNeverOverlap()
{
    cadkit::LabelPlacer placer;
    placer.begin(ViewWidth, ViewHeight, 12);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(-20, ViewWidth + 20);
    std::uniform_real_distribution<double> y(-20, ViewHeight + 20);
    std::vector<QRectF> boxes;
    for (int i = 0; i < 2000; ++i) {
        cadkit::LabelPlacer::Placed placed;
        const auto side = i % 2 ? cadkit::LabelPlacer::Side::Left : cadkit::LabelPlacer::Side::Right;
        if (placer.place(x(random), y(random), 3.0, side, i % 3 ? "P1234" : "\xDE\xD0", placed))
            boxes.push_back(placed.box);
    }
    QVERIFY(boxes.size() > 40);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            QVERIFY(!boxes[i].intersects(boxes[j]));
}

QTEST_MAIN(ViewTest)
#include "ViewTest.moc"
