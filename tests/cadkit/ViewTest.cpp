// The kit's view on a real widget (offscreen): the pointer callback, the whole-drawing and window
// zooms, wheel and pan, the picking commands with snapping, Esc, the view menu, regeneration,
// clearing, the drawing itself with its stations, and the index and name placement underneath.

#include "cadkit/View.h"
#include "cadkit/CadKit.h"
#include "cadkit/KitDocument.h"
#include "cadkit/KitState.h"
#include "cadkit/LabelPlacer.h"
#include "cadkit/MeasureTool.h"
#include "cadkit/SceneRenderer.h"
#include "cadkit/SpatialIndex.h"
#include "tests/support/KitView.h"

#include <QAction>
#include <QApplication>
#include <QLineF>
#include <QMenu>
#include <QPolygonF>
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
    QStringList messages;
    std::vector<Call> regen;
    std::vector<QPointF> pointer;
    std::unique_ptr<testutil::KitView> kit;
    QWidget* tab = nullptr;
    cadkit::CadDocHandle doc = nullptr;
    View* view = nullptr;

    Fixture()
    {
        cadkit::CadOnEventMouseMove([this](double x, double y) { pointer.emplace_back(x, y); });
        cadkit::CadOnEventRegen([this](int stage, int percent) { regen.push_back(Call{stage, percent}); });
        cadkit::CadOnEventMessage([this](const std::string& text) { messages << QString::fromStdString(text); });
        kit = std::make_unique<testutil::KitView>(ViewWidth, ViewHeight);
        tab = kit->tab.get();
        doc = kit->doc;
        view = kit->view;
        tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab));
    }

    void addPoint(double x, double y, const char* name, double z = 0.0)
    {
        cadkit::CadPointPutText(cadkit::CadAddPoint(doc, x, y, z), name);
    }

    // The last pointer report against the drawing place under `pixel` as the view shows it now.
    void expectPointerAt(QPointF pixel) const
    {
        QVERIFY(!pointer.empty());
        QCOMPARE(pointer.back().x(), view->transform().worldX(pixel.x()));
        QCOMPARE(pointer.back().y(), view->transform().worldY(pixel.y()));
    }

    void wheel(QPointF at, int delta = 120)
    {
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    QPoint at(double x, double y) const { return view->transform().toScreen(x, y).toPoint(); }
    // The pixel the renderer marks for a point: the one the position falls in, not the nearest.
    QPoint pixelOf(double x, double y) const
    {
        const QPointF p = view->transform().toScreen(x, y);
        return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
    }

    // Moves the pointer without buttons; the cursor is moved off first, as an equal place sends
    // nothing.
    void hover(QPoint p)
    {
        QTest::mouseMove(view, p + QPoint(1, 1));
        QTest::mouseMove(view, p);
    }

    void click(QPoint p) { QTest::mouseClick(view, Qt::LeftButton, {}, p); }
    // As a real double-click arrives: press and release, then the double-click and its release.
    void doubleClick(QPoint p)
    {
        click(p);
        QTest::mouseDClick(view, Qt::LeftButton, {}, p);
        QTest::mouseRelease(view, Qt::LeftButton, {}, p);
    }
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

    void distanceDoubleClickIsOnePick();
    void distanceGoesOnWithTheNextPair();
    void bearing_data();
    void bearing();
    void pointerFollowsEveryChangeOfView_data();
    void pointerFollowsEveryChangeOfView();
    void wholeDrawingLeavesRoomForTheText_data();
    void wholeDrawingLeavesRoomForTheText();
    void clickShowsPointValues();
    void findPoint_data();
    void findPoint();
    void togglesHideAndShow_data();
    void togglesHideAndShow();
    void arrowsSpaceDragAndPreviousView();
    void scaleBar_data();
    void scaleBar();
    void stationsAreWhereRaysStart_data();
    void stationsAreWhereRaysStart();
    void stationsStandOut_data();
    void stationsStandOut();
    void stationNameWins_data();
    void stationNameWins();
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
        QVERIFY(QTest::qWaitForWindowExposed(f.tab));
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
    // A at height 100, B at 103: between the two points the heights count too.
    const QString ab = QStringLiteral("Mesafe: 5.000 m  Açıklık: 40.9666g  ΔY: 3.000  ΔX: 4.000");
    const QString heights = QStringLiteral("  ΔZ: 3.000  Eğik: 5.831 m");
    QTest::newRow("on the points") << a << QPoint(0, 0) << b << QPoint(0, 0) << ab + heights;
    QTest::newRow("snapped from a few pixels") << a << QPoint(5, -4) << b << QPoint(-3, 6) << ab + heights;
    QTest::newRow("back from B to A") << b << QPoint(0, 0) << a << QPoint(0, 0)
                                      << QStringLiteral("Mesafe: 5.000 m  Açıklık: 240.9666g  ΔY: -3.000  ΔX: -4.000"
                                                        "  ΔZ: -3.000  Eğik: 5.831 m");
    // 40 pixels (2 m) east of each point is beyond the snap: no heights there.
    QTest::newRow("free places") << a << QPoint(40, 0) << b << QPoint(40, 0) << ab;
    QTest::newRow("snapped, then free 3 m south")
        << a << QPoint(2, 2) << a << QPoint(0, 60)
        << QStringLiteral("Mesafe: 3.000 m  Açıklık: 200.0000g  ΔY: 0.000  ΔX: -3.000");
}

void ViewTest::distance()
{
    QFETCH(QPointF, first);
    QFETCH(QPoint, offset1);
    QFETCH(QPointF, second);
    QFETCH(QPoint, offset2);
    QFETCH(QString, result);
    Fixture f;
    f.addPoint(450001, 4400002, "A", 100);
    f.addPoint(450004, 4400006, "B", 103);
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
    QTest::addColumn<QList<int>>("order"); // of the corners of the square
    QTest::addColumn<QString>("result");
    const QString square = QStringLiteral("Alan: 100.000 m²  0.0100 ha  0.100 dönüm  Çevre: 40.000 m");
    QTest::newRow("closed by a double-click") << true << QList<int>{0, 1, 2, 3} << square;
    QTest::newRow("closed by Enter") << false << QList<int>{0, 1, 2, 3} << square;
    QTest::newRow("clockwise") << false << QList<int>{3, 2, 1, 0} << square;
    // Two triangles meeting in the middle: the sides cross, which the result says.
    QTest::newRow("sides crossing") << false << QList<int>{0, 2, 1, 3}
                                    << QStringLiteral("Alan: 0.000 m²  0.0000 ha  0.000 dönüm  Çevre: 48.284 m"
                                                      "  Uyarı: kenarlar kesişiyor, alan geçersiz");
}

void ViewTest::area()
{
    QFETCH(bool, byDoubleClick);
    QFETCH(QList<int>, order);
    QFETCH(QString, result);
    Fixture f;
    for (const QPointF& p : Square)
        f.addPoint(p.x(), p.y(), "K");
    cadkit::CadUpdate(f.doc);
    f.view->setView(450005, 4400005, 10.0);
    f.view->execute(cadkit::CmdArea);
    QCOMPARE(f.view->overlayText(), QStringLiteral("Alan: birinci köşeyi seçin  (Esc: vazgeç)"));
    for (int i = 0; i < 3; ++i)
        f.click(f.at(Square[order[i]].x(), Square[order[i]].y()) + QPoint(3, -2)); // snapped
    const QPoint last = f.at(Square[order[3]].x(), Square[order[3]].y()) + QPoint(-2, 4);
    if (byDoubleClick) {
        // As a real double-click arrives: a click, then the double-click at the same place.
        f.click(last);
        QTest::mouseDClick(f.view, Qt::LeftButton, {}, last);
    } else {
        f.click(last);
        QTest::keyClick(f.view, Qt::Key_Return);
    }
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
    // The kit menu's entries, then the view's own.
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Genel Görünüm"), QStringLiteral("Pencere Büyüt"), QStringLiteral("-"),
                          QStringLiteral("Mesafe"), QStringLiteral("Alan"), QStringLiteral("-"),
                          QStringLiteral("Önceki Görünüm"), QStringLiteral("Nokta Bul..."),
                          QStringLiteral("Nokta Adları"), QStringLiteral("Işınlar"), QStringLiteral("Noktalar")}));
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
    const QPoint a = f.pixelOf(0, 0);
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

// The two presses of a double-click are one place: the distance waits for its second place.
void ViewTest::distanceDoubleClickIsOnePick()
{
    Fixture f;
    f.addPoint(450001, 4400002, "A");
    f.addPoint(450004, 4400006, "B");
    cadkit::CadUpdate(f.doc);
    f.view->setView(450002.5, 4400004, 20.0);
    f.view->execute(cadkit::CmdDistance);
    f.doubleClick(f.at(450001, 4400002));
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(f.view->overlayText(), QStringLiteral("Mesafe: ikinci noktayı seçin  (Esc: vazgeç)"));
    f.doubleClick(f.at(450004, 4400006));
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages[0].startsWith(QStringLiteral("Mesafe: 5.000 m  ")), qPrintable(f.messages[0]));
}

// After a result the command waits for the next pair, until Esc.
void ViewTest::distanceGoesOnWithTheNextPair()
{
    Fixture f;
    f.view->setView(0, 0, 1.0);
    f.view->execute(cadkit::CmdDistance);
    f.click(QPoint(100, 150));
    f.click(QPoint(130, 110)); // 30 east, 40 north
    f.click(QPoint(200, 150));
    QCOMPARE(f.view->overlayText(), QStringLiteral("Mesafe: ikinci noktayı seçin  (Esc: vazgeç)"));
    f.click(QPoint(200, 140));
    QCOMPARE(f.messages, (QStringList{QStringLiteral("Mesafe: 50.000 m  Açıklık: 40.9666g  ΔY: 30.000  ΔX: 40.000"),
                                      QStringLiteral("Mesafe: 10.000 m  Açıklık: 0.0000g  ΔY: 0.000  ΔX: 10.000")}));
    QTest::keyClick(f.view, Qt::Key_Escape);
    QVERIFY(f.view->overlayText().isEmpty());
    f.click(QPoint(10, 10));
    f.click(QPoint(20, 20));
    QCOMPARE(f.messages.size(), 3); // the two results and the end
}

void ViewTest::bearing_data()
{
    QTest::addColumn<QPointF>("to"); // from (0, 0); x east, y north
    QTest::addColumn<double>("grads");
    QTest::newRow("north") << QPointF(0, 10) << 0.0;
    QTest::newRow("north-east") << QPointF(10, 10) << 50.0;
    QTest::newRow("east") << QPointF(10, 0) << 100.0;
    QTest::newRow("south") << QPointF(0, -10) << 200.0;
    QTest::newRow("west") << QPointF(-10, 0) << 300.0;
    QTest::newRow("north-west") << QPointF(-10, 10) << 350.0;
    // Just west of north stays below 400; a hair west rounds to north, never to 400.0000.
    QTest::newRow("just west of north") << QPointF(-1, 1000) << 400.0 - std::atan2(1.0, 1000.0) * 200 / M_PI;
    QTest::newRow("a hair west of north") << QPointF(-1e-9, 1000) << 0.0;
}

void ViewTest::bearing()
{
    QFETCH(QPointF, to);
    QFETCH(double, grads);
    const double g = cadkit::bearingGrads(0, 0, to.x(), to.y());
    QVERIFY2(std::abs(g - grads) < 1e-9, qPrintable(QString::number(g, 'f', 10)));
    QVERIFY(g >= 0 && g < 400);
}

void ViewTest::pointerFollowsEveryChangeOfView_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("wheel where the pointer went without moving") << "wheel";
    QTest::newRow("zoom window") << "window";
    QTest::newRow("whole drawing by F2") << "F2";
    QTest::newRow("arrow key") << "arrow";
    QTest::newRow("previous view") << "previous";
}

// The pointer's place in the drawing is told again whenever the drawing moves under it.
void ViewTest::pointerFollowsEveryChangeOfView()
{
    QFETCH(QString, change);
    Fixture f;
    f.addPoint(0, 0, "A");
    f.addPoint(100, 60, "B");
    cadkit::CadUpdate(f.doc);
    f.view->setView(1000, 2000, 2.0);
    QPointF under(120, 90);
    f.hover(under.toPoint());
    if (change == QLatin1String("wheel")) {
        under = QPointF(300, 200);
        f.wheel(under);
    } else if (change == QLatin1String("window")) {
        f.view->execute(cadkit::CmdZoomWindow);
        f.click(QPoint(60, 60));
        under = QPointF(300, 200);
        f.hover(under.toPoint());
        const std::size_t reports = f.pointer.size();
        f.click(under.toPoint());
        QVERIFY(f.pointer.size() > reports);
    } else if (change == QLatin1String("F2")) {
        QTest::keyClick(f.view, Qt::Key_F2);
    } else if (change == QLatin1String("arrow")) {
        QTest::keyClick(f.view, Qt::Key_Right);
    } else {
        QTest::keyClick(f.view, Qt::Key_F2);
        QTest::keyClick(f.view, Qt::Key_Backspace);
        QCOMPARE(f.view->transform().centerX, 1000.0);
    }
    f.expectPointerAt(under);
}

void ViewTest::wholeDrawingLeavesRoomForTheText_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("area") << cadkit::CmdArea;
    QTest::newRow("distance") << cadkit::CmdDistance;
    QTest::newRow("zoom window") << cadkit::CmdZoomWindow;
}

// At the whole-drawing zoom no point lies under the commands' text box: the top-left corner point,
// where the box is, still shows.
void ViewTest::wholeDrawingLeavesRoomForTheText()
{
    QFETCH(int, command);
    Fixture f;
    const QPointF corners[] = {{0, 100}, {100, 100}, {100, 0}, {0, 0}, {50, 50}};
    for (const QPointF& p : corners)
        f.addPoint(p.x(), p.y(), "P");
    cadkit::CadUpdate(f.doc);
    f.view->execute(cadkit::CmdZoomExtents);
    f.view->execute(command);
    QVERIFY(!f.view->overlayText().isEmpty());
    const int textBottom = cadkit::MeasureTool::bannerBottom(f.view->fontMetrics(), f.view->rect());
    for (const QPointF& p : corners) {
        const QPointF at = f.view->transform().toScreen(p.x(), p.y());
        QVERIFY2(at.y() > textBottom && at.y() < ViewHeight - 4, qPrintable(QString::number(at.y())));
    }
    QTest::mouseMove(f.view, QPoint(390, 290));
    const QImage shown = f.view->grab().toImage();
    QVERIFY(pixelsNear(shown, f.at(0, 100), 1, cadkit::SceneRenderer::PointColor) > 0);
}

// A click on a point (with the pick's snap) tells its name and coordinates; elsewhere nothing.
void ViewTest::clickShowsPointValues()
{
    Fixture f;
    f.addPoint(450123.456, 4512345.678, "\xDE\xDD\xDE", 123.4);
    f.addPoint(450150, 4512345.678, "B");
    cadkit::CadUpdate(f.doc);
    f.view->setView(450130, 4512345, 4.0);
    f.click(QPoint(5, 5));
    QVERIFY(f.messages.isEmpty());
    f.click(f.at(450123.456, 4512345.678) + QPoint(4, -3));
    const QString info = QStringLiteral("Nokta: ŞİŞ  Y: 450123.456  X: 4512345.678  Z: 123.400");
    QCOMPARE(f.messages, QStringList{info});
    QCOMPARE(f.view->overlayText(), info);
    QCOMPARE(f.view->transform().centerX, 450130.0); // the view stays
}

void ViewTest::findPoint_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("Turkish name") << QStringLiteral(" ŞİŞ ") << true
                                  << QStringLiteral("Nokta: ŞİŞ  Y: 450123.456  X: 4512345.678  Z: 123.400");
    QTest::newRow("unknown name") << QStringLiteral("P99") << false << QStringLiteral("Nokta bulunamadı: P99");
    QTest::newRow("declined") << QString() << false << QString();
}

// Ctrl+F asks for a name, shows the point in the middle at a readable zoom and marks it.
void ViewTest::findPoint()
{
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QFETCH(QString, message);
    Fixture f;
    QStringList asked;
    cadkit::CadOnEventAskText([&](const std::string& prompt, std::string& answer) {
        asked << QString::fromStdString(prompt);
        answer = typed.toStdString();
        return !typed.isEmpty();
    });
    f.addPoint(450123.456, 4512345.678, "\xDE\xDD\xDE", 123.4);
    f.addPoint(460000, 4500000, "B");
    cadkit::CadUpdate(f.doc);
    f.view->execute(cadkit::CmdZoomExtents);
    const cadkit::ViewTransform before = f.view->transform();
    QTest::keyClick(f.view, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("Nokta adı:")});
    QCOMPARE(f.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    const cadkit::ViewTransform& t = f.view->transform();
    if (!found) {
        QCOMPARE(t.centerX, before.centerX);
        QCOMPARE(t.scale, before.scale);
        QVERIFY(!f.view->markedPoint());
        return;
    }
    QCOMPARE(t.centerX, 450123.456);
    QCOMPARE(t.centerY, 4512345.678);
    QCOMPARE(t.scale, ViewHeight / 50.0); // 50 m across the view's height
    QCOMPARE(f.view->markedPoint(), std::optional<std::size_t>(0));
    // Back to where it was, by the previous view.
    QTest::keyClick(f.view, Qt::Key_Backspace);
    QCOMPARE(f.view->transform().scale, before.scale);
}

void ViewTest::togglesHideAndShow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("menuEntry"); // among the menu's actions
    QTest::addColumn<bool>("names"); // still shown with the toggle off
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("points");
    QTest::newRow("names by F3") << int(Qt::Key_F3) << -1 << false << true << true;
    QTest::newRow("rays by F4") << int(Qt::Key_F4) << -1 << true << false << true;
    QTest::newRow("points by F5") << int(Qt::Key_F5) << -1 << false << true << false;
    QTest::newRow("names from the menu") << 0 << 8 << false << true << true;
    QTest::newRow("rays from the menu") << 0 << 9 << true << false << true;
    QTest::newRow("points from the menu") << 0 << 10 << false << true << false;
}

void ViewTest::togglesHideAndShow()
{
    QFETCH(int, key);
    QFETCH(int, menuEntry);
    QFETCH(bool, names);
    QFETCH(bool, lines);
    QFETCH(bool, points);
    Fixture f;
    f.addPoint(0, 0, "NAME");
    f.addPoint(100, 60, "B");
    cadkit::CadAddLine(f.doc, 0, 0, 0, 100, 60, 0);
    cadkit::CadUpdate(f.doc);
    f.view->execute(cadkit::CmdZoomExtents);
    const auto nameInk = [&f](const QImage& image) {
        const QPoint a = f.at(0, 0);
        int ink = 0;
        for (int y = a.y() - 8; y <= a.y() + 8; ++y)
            for (int x = a.x() + 4; x < a.x() + 40; ++x)
                ink += image.valid(x, y) && qRed(image.pixel(x, y)) > 140 && qBlue(image.pixel(x, y)) < 110;
        return ink;
    };
    const auto toggle = [&] {
        if (key) {
            QTest::keyClick(f.view, Qt::Key(key));
            return;
        }
        QTest::mouseClick(f.view, Qt::RightButton, {}, QPoint(390, 290));
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        QVERIFY(menu);
        menu->actions().at(menuEntry)->trigger();
        menu->close();
    };
    toggle();
    QImage image = rendered(f.view);
    QCOMPARE(nameInk(image) > 5, names);
    QCOMPARE(pixelsNear(image, f.at(50, 30), 1, cadkit::SceneRenderer::LineColor) > 0, lines);
    QCOMPARE(pixelsNear(image, f.at(100, 60), 1, cadkit::SceneRenderer::PointColor) > 0, points);
    toggle();
    image = rendered(f.view);
    QVERIFY(nameInk(image) > 5);
    QVERIFY(pixelsNear(image, f.at(50, 30), 1, cadkit::SceneRenderer::LineColor) > 0);
    QVERIFY(pixelsNear(image, f.at(100, 60), 1, cadkit::SceneRenderer::PointColor) > 0);
}

// Moving around without a middle button: arrow keys, the left button with the space bar held, and
// back through the views by Backspace.
void ViewTest::arrowsSpaceDragAndPreviousView()
{
    Fixture f;
    f.addPoint(1000, 2000, "A");
    cadkit::CadUpdate(f.doc);
    f.view->setView(1000, 2000, 2.0);
    QTest::keyClick(f.view, Qt::Key_Right); // shows what is right: an eighth of 400 pixels, 25 m
    QCOMPARE(f.view->transform().centerX, 1025.0);
    QTest::keyClick(f.view, Qt::Key_Up); // an eighth of 300 pixels, 18.75 m
    QCOMPARE(f.view->transform().centerY, 2018.75);

    const double grabbedX = f.view->transform().worldX(100);
    const double grabbedY = f.view->transform().worldY(100);
    QTest::keyPress(f.view, Qt::Key_Space);
    QCOMPARE(f.view->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(f.view, QPoint(160, 70));
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(160, 70));
    QTest::keyRelease(f.view, Qt::Key_Space);
    QCOMPARE(f.view->transform().worldX(160), grabbedX);
    QCOMPARE(f.view->transform().worldY(70), grabbedY);
    QVERIFY(f.messages.isEmpty()); // a drag is no click on a point

    // The space bar is up again: a click picks as before.
    f.view->execute(cadkit::CmdDistance);
    f.click(QPoint(50, 50));
    QCOMPARE(f.view->overlayText(), QStringLiteral("Mesafe: ikinci noktayı seçin  (Esc: vazgeç)"));
    QTest::keyClick(f.view, Qt::Key_Escape);

    QTest::keyClick(f.view, Qt::Key_Backspace);
    QCOMPARE(f.view->transform().centerY, 2018.75);
    QCOMPARE(f.view->transform().centerX, 1025.0);
    QTest::keyClick(f.view, Qt::Key_Backspace);
    QTest::keyClick(f.view, Qt::Key_Backspace);
    QCOMPARE(f.view->transform().centerX, 1000.0);
    QCOMPARE(f.view->transform().centerY, 2000.0);
    QTest::keyClick(f.view, Qt::Key_Backspace); // nothing further back
    QCOMPARE(f.view->transform().centerX, 1000.0);
}

void ViewTest::scaleBar_data()
{
    QTest::addColumn<double>("scale"); // pixels a metre
    QTest::addColumn<double>("metres");
    QTest::newRow("2 pixels a metre") << 2.0 << 50.0;
    QTest::newRow("a metre 37 pixels") << 37.0 << 2.0;
    QTest::newRow("national extent") << 0.001 << 100000.0;
    QTest::newRow("exactly 120 pixels") << 1.2 << 100.0;
}

// The scale bar: a round length in metres of at most 120 pixels, drawn in the bottom left corner.
void ViewTest::scaleBar()
{
    QFETCH(double, scale);
    QFETCH(double, metres);
    Fixture f;
    f.addPoint(0, 0, "A");
    cadkit::CadUpdate(f.doc);
    f.view->setView(5000, 5000, scale);
    const View::ScaleBar bar = f.view->scaleBar();
    QCOMPARE(bar.metres, metres);
    QCOMPARE(bar.pixels, metres * scale);
    QVERIFY(bar.pixels > 40 && bar.pixels <= 120);
    const QImage shown = f.view->grab().toImage();
    const int barX = 12 + static_cast<int>(bar.pixels / 2);
    QVERIFY(pixelsNear(shown, QPoint(barX, ViewHeight - 12), 1, cadkit::SceneRenderer::Background) < 9);
}

// A station is a point a ray starts from, found by its exact place whatever the order of points
// and rays.
void ViewTest::stationsAreWhereRaysStart_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QList<QLineF>>("rays");
    QTest::addColumn<QList<int>>("stations");
    const QPointF s(450000.125, 4400000.5);
    const QPointF a(450030.0, 4400010.0);
    const QPointF b(450010.0, 4399980.0);
    QTest::newRow("the start of a ray, not its end") << QPolygonF{s, a} << QList<QLineF>{{s, a}} << QList<int>{0};
    QTest::newRow("rays drawn before their station's point")
        << QPolygonF{a, b, s} << QList<QLineF>{{s, a}, {s, b}} << QList<int>{2};
    QTest::newRow("two stations' rays in turn, a point back on the first")
        << QPolygonF{s, a, b, s} << QList<QLineF>{{s, a}, {b, a}, {s, b}} << QList<int>{0, 2, 3};
    QTest::newRow("a millimetre beside the station is an observed point")
        << QPolygonF{s, s + QPointF(0.001, 0), a} << QList<QLineF>{{s, a}} << QList<int>{0};
    QTest::newRow("a ray from where no point is marks none")
        << QPolygonF{a, b} << QList<QLineF>{{s, a}, {s, b}} << QList<int>{};
}

void ViewTest::stationsAreWhereRaysStart()
{
    QFETCH(QPolygonF, points);
    QFETCH(QList<QLineF>, rays);
    QFETCH(QList<int>, stations);
    cadkit::Document doc;
    for (const QPointF& p : points)
        doc.addPoint(p.x(), p.y(), 0);
    for (const QLineF& r : rays)
        doc.addLine({r.x1(), r.y1(), 0, r.x2(), r.y2(), 0});
    cadkit::SpatialIndex index;
    index.build(doc);
    QList<int> found;
    for (std::uint32_t i = 0; i < points.size(); ++i)
        if (index.isStation(i))
            found << static_cast<int>(i);
    QCOMPARE(found, stations);
    QCOMPARE(index.stationCount(), static_cast<std::size_t>(stations.size()));
}

void ViewTest::stationsStandOut_data()
{
    QTest::addColumn<int>("crowd"); // unnamed points in sight besides
    QTest::newRow("markers: a triangle about the station's cross") << 0;
    QTest::newRow("a pixel each: the station's pixel in its own colour") << 2500;
}

// A station and its observed points: the station has a sign of its own colour that no observed
// point has.
void ViewTest::stationsStandOut()
{
    QFETCH(int, crowd);
    Fixture f;
    f.addPoint(0, 0, "S");
    f.addPoint(100, 60, "A");
    f.addPoint(100, 0, "B");
    cadkit::CadAddLine(f.doc, 0, 0, 0, 100, 60, 0);
    cadkit::CadAddLine(f.doc, 0, 0, 0, 100, 0, 0);
    for (int i = 0; i < crowd; ++i)
        f.addPoint(20 + (i % 50) * 0.5, 30 + (i / 50) * 0.5, "");
    cadkit::CadUpdate(f.doc);
    f.view->execute(cadkit::CmdZoomExtents);
    const QImage image = rendered(f.view);
    const QPoint station = f.pixelOf(0, 0);
    for (const QPoint observed : {f.pixelOf(100, 60), f.pixelOf(100, 0)}) {
        QCOMPARE(pixelsNear(image, observed, 12, cadkit::SceneRenderer::StationColor), 0);
        QVERIFY(pixelsNear(image, observed, 0, cadkit::SceneRenderer::PointColor) > 0);
    }
    if (crowd) {
        QCOMPARE(image.pixel(station), cadkit::SceneRenderer::StationColor);
        return;
    }
    QVERIFY(pixelsNear(image, station, 12, cadkit::SceneRenderer::StationColor) >= 12);
    QVERIFY(pixelsNear(image, station + QPoint(0, -7), 1, cadkit::SceneRenderer::StationColor) > 0); // apex
    // The point's cross, arms of 2 pixels at this zoom, stays whole inside the triangle.
    for (const QPoint arm : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2), QPoint(0, 0)})
        QCOMPARE(image.pixel(station + arm), cadkit::SceneRenderer::PointColor);
}

void ViewTest::stationNameWins_data()
{
    QTest::addColumn<int>("crowd");
    QTest::addColumn<bool>("stationFirst");
    QTest::newRow("markers, station added first") << 0 << true;
    QTest::newRow("markers, observed point added first") << 0 << false;
    QTest::newRow("a pixel each, station added first") << 2500 << true;
    QTest::newRow("a pixel each, observed point added first") << 2500 << false;
}

// A check shot on a station: the two names would take the same room right of the point. The
// station's short name is the one there; the observed point's long one would reach far beyond.
void ViewTest::stationNameWins()
{
    QFETCH(int, crowd);
    QFETCH(bool, stationFirst);
    Fixture f;
    const auto station = [&f] { f.addPoint(0, 0, "S1"); };
    const auto observed = [&f] { f.addPoint(0.02, 0.01, "KONTROL-NOKTASI"); };
    if (stationFirst)
        station();
    observed();
    if (!stationFirst)
        station();
    f.addPoint(-60, 40, "A");
    cadkit::CadAddLine(f.doc, 0, 0, 0, -60, 40, 0);
    for (int i = 0; i < crowd; ++i)
        f.addPoint(-60 + (i % 50) * 0.5, -40 + (i / 50) * 0.5, "");
    cadkit::CadUpdate(f.doc);
    f.view->execute(cadkit::CmdZoomExtents);
    const QImage image = rendered(f.view);
    const QPoint at = f.pixelOf(0, 0);
    const auto nameInk = [&](int from, int to) {
        int ink = 0;
        for (int y = at.y() - 8; y <= at.y() + 8; ++y)
            for (int x = at.x() + from; x < at.x() + to; ++x)
                ink += image.valid(x, y) && qRed(image.pixel(x, y)) > 140 && qBlue(image.pixel(x, y)) < 110;
        return ink;
    };
    QVERIFY(nameInk(4, 40) > 5);
    QCOMPARE(nameInk(44, 120), 0);
}

QTEST_MAIN(ViewTest)
#include "ViewTest.moc"
