// The CAD tab on real widgets: the kit's document and view made at start, the kit menu, the plot of
// each load and its stations as the view draws them, the status texts of the kit's notifications, the
// resize guard, the command on showing the tab, and the export of the drawing as .cad, .dwg and .dxf
// with its boxes and temporary files.

#include "app/Ana.h"
#include "app/Zaman.h"
#include "base/Codepage.h"
#include "cadkit/CadKit.h"
#include "cadkit/KitDocument.h"
#include "cadkit/KitState.h"
#include "cadkit/SceneRenderer.h"
#include "cadkit/View.h"
#include "tests/support/KitView.h"
#include "tests/support/StrictUi.h"
#include "tests/support/ZipRead.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include <functional>
#include <map>
#include <string>

#include "tests/support/ImmutableFlag.h"
#include "tests/support/Skip.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using m47::BoxStyle;
using m47::TAnaForm;

namespace {

namespace fs = std::filesystem;

const QString DataDir = QStringLiteral(M47_APP_TEST_DATA);
const QString SettingsOrg = QStringLiteral("Tavo-M47-CadTest");
const QString SettingsApp = QStringLiteral("M47");

using Names = QStringList;

fs::path toPath(const QString& path)
{
    return core::pathFromUtf8(path.toStdString());
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Point names in drawing order.
Names pointNames(const cadkit::Document& doc)
{
    Names out;
    for (std::size_t i = 0; i < doc.points().size(); ++i)
        out << QString::fromStdString(core::cp1254ToUtf8(doc.pointText(i)));
    return out;
}

// Rays as "FROM>TO", named after the points at their ends.
Names rayNames(const cadkit::Document& doc)
{
    const auto nameAt = [&doc](double x, double y) {
        for (std::size_t i = 0; i < doc.points().size(); ++i)
            if (doc.points()[i].x == x && doc.points()[i].y == y)
                return QString::fromStdString(core::cp1254ToUtf8(doc.pointText(i)));
        return QStringLiteral("?");
    };
    Names out;
    for (const cadkit::DrawingLine& l : doc.lines())
        out << nameAt(l.x1, l.y1) + QLatin1Char('>') + nameAt(l.x2, l.y2);
    return out;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Two stations with their observations; A 1 2 B 3 in the NCN layout.
const QByteArray TwoStations = "A,A,100,200,10,1.5\r\n"
                               "C,1,6480,583200,0,10,0,1.5,110,210,11\r\n"
                               "C,2,6480,583200,0,10,0,1.5,120,220,12\r\n"
                               "A,B,130,230,13,1.5\r\n"
                               "F,3,6480,583200,0,10,0,1.5,140,240,14\r\n";
// O1 has no coordinates: its coordinate line is left out in the NCN layout.
const QByteArray DroppedPoint = "A,S,100,200,10,1.5\r\n"
                                "C,O1,6480,583200,0,10,0,1.5\r\n"
                                "C,O2,6480,583200,0,10,0,1.5,120,220,12\r\n"
                                "A,T,130,230,13,1.5\r\n"
                                "C,O3,6480,583200,0,10,0,1.5,140,240,14\r\n";

} // namespace

class CadViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creationAndMenu();
    void plotAtLoad_data();
    void plotAtLoad();
    void clearedAtEachLoad_data();
    void clearedAtEachLoad();
    void statusTexts_data();
    void statusTexts();
    void resizeGuard_data();
    void resizeGuard();
    void regenOnTab3_data();
    void regenOnTab3();
    void documentGoesWithTheWindow();
    void stationsStandOutOnTab3_data();
    void stationsStandOutOnTab3();

    void cadExport_data();
    void cadExport();
    void failedCadExport_data();
    void failedCadExport();
    void kitFileExport_data();
    void kitFileExport();
    void exportFaults_data();
    void exportFaults();
    void nothingToExport();
    void cadExportShowsArchiveProgress();
    void separateWindow();
    void nameHeightForExports_data();
    void nameHeightForExports();
    void saveDialogNameAndTypeAgree_data();
    void saveDialogNameAndTypeAgree();

private:
    std::unique_ptr<TAnaForm> start(int coordOrder = 0);
    QString write(const QString& name, const QByteArray& bytes);
    void open(const QString& path);
    void clickTab(int index);
    // The export through the save button on tab 3.
    void saveDrawing(const QString& path, int filterIndex);
    QString privateFolder() const;
    QStringList privateFiles() const;

    QTemporaryDir m_config;
    QTemporaryDir m_systemTemp;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<StrictUi> m_ui;
    std::unique_ptr<TAnaForm> m_form;
    // Runs the settings dialog when set; it is cancelled otherwise.
    std::function<int(QDialog&)> m_dialog;
};

void CadViewTest::initTestCase()
{
    QVERIFY(m_config.isValid());
    QVERIFY(m_systemTemp.isValid());
#ifndef Q_OS_WIN
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    // The program's temporary files go to a system temporary folder of this test's own.
    qputenv("TMPDIR", QFile::encodeName(m_systemTemp.path()));
#endif
}

void CadViewTest::init()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
    settings.clear();
    settings.sync();
    m_ui = std::make_unique<StrictUi>();
    m_work = std::make_unique<QTemporaryDir>();
    m_dialog = nullptr;
}

void CadViewTest::cleanup()
{
    m_form.reset();
    testutil::resetKit();
    QVERIFY(!QApplication::overrideCursor());
    QDir(privateFolder()).removeRecursively();
}

std::unique_ptr<TAnaForm> CadViewTest::start(int coordOrder)
{
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
        settings.setValue(QStringLiteral("CoordOrder"), QString::number(coordOrder));
        settings.sync();
    }
    m47::AppOptions options;
    options.settingsOrganization = SettingsOrg;
    options.settingsApplication = SettingsApp;
    options.runDialog = [this](QDialog& dialog) { return m_dialog ? m_dialog(dialog) : int(QDialog::Rejected); };
    options.openUrl = [](const QUrl&) {};
    auto form = std::make_unique<TAnaForm>(std::move(options), m_ui.get());
    form->show();
    QCoreApplication::processEvents();
    return form;
}

QString CadViewTest::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_work->filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return QDir::toNativeSeparators(path);
}

void CadViewTest::open(const QString& path)
{
    m_ui->answerOpen(path);
    m_form->Open1->trigger();
}

void CadViewTest::clickTab(int index)
{
    QTabBar* bar = m_form->Page->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void CadViewTest::saveDrawing(const QString& path, int filterIndex)
{
    clickTab(3);
    QCOMPARE(m_form->Page->currentIndex(), 3);
    m_ui->answerSave(path, filterIndex);
    QTest::mouseClick(m_form->Kaydet, Qt::LeftButton);
}

QString CadViewTest::privateFolder() const
{
#ifdef Q_OS_WIN
    return QDir::temp().filePath(QStringLiteral("M47Format"));
#else
    return QDir(m_systemTemp.path()).filePath(QStringLiteral("m47format-%1").arg(geteuid()));
#endif
}

QStringList CadViewTest::privateFiles() const
{
    return QDir(privateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// ---------------------------------------------------------------------------------------------

// At creation: the kit's settings, menus 1 to 9 cleared, the document set up for named points, the
// view inside tab 3; the kit menu's five entries come with the first showing, once.
void CadViewTest::creationAndMenu()
{
    cadkit::CadMenuAdd(3, "eski", 1);
    cadkit::CadMenuAdd(7, "eski", 1);
    auto form = std::make_unique<TAnaForm>(m47::AppOptions{}, m_ui.get());
    cadkit::KitState& kit = cadkit::kitState();
    QVERIFY(kit.defaultKeys);
    QVERIFY(kit.showCross);
    QCOMPARE(kit.profile, std::string("Default"));
    for (int menu = 1; menu <= cadkit::MenuCount; ++menu)
        QVERIFY2(kit.menus[static_cast<std::size_t>(menu)].empty(), qPrintable(QString::number(menu)));

    cadkit::Document* doc = form->cadView().CadDoc();
    QVERIFY(doc);
    QCOMPARE(doc->pointMode(), 32);
    QCOMPARE(doc->currentStyle().name, std::string("Pnt"));
    QCOMPARE(doc->currentStyle().drawMode, 3);
    QCOMPARE(cadkit::CadWndWidget(form->cadView().CadWnd())->parentWidget(), form->Sheet3);

    form->show();
    form->hide();
    form->show();
    const std::vector<std::pair<std::string, int>> expected
        = {{"Genel G\xF6r\xFCn\xFCm", 102}, {"Pencere B\xFCy\xFCt", 106}, {"-", 0}, {"Mesafe", 952}, {"Alan", 953}};
    std::vector<std::pair<std::string, int>> entries;
    for (const cadkit::MenuEntry& e : kit.menus[3])
        entries.emplace_back(e.text, e.command);
    QVERIFY(entries == expected);
}

void CadViewTest::plotAtLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("coordOrder");
    QTest::addColumn<Names>("points");
    QTest::addColumn<Names>("rays");

    QTest::newRow("A 1 2 B 3: five points, three rays")
        << "iki.m47" << TwoStations << 0 << Names{"A", "1", "2", "B", "3"} << Names{"A>1", "A>2", "B>3"};
    QTest::newRow("NKT list of a raw file paired from line 1")
        << "iki.m47" << TwoStations << 2 << Names{"A", "1", "2", "B", "3"} << Names{"A>1", "A>2", "B>3"};
    QTest::newRow("point left out in NCN: every ray stays with its station")
        << "eksik.m47" << DroppedPoint << 0 << Names{"S", "O2", "T", "O3"} << Names{"S>O2", "T>O3"};
    // The XYZ and NKT lists keep O1 at 0, 0, 0; the drawing leaves it and its ray out.
    QTest::newRow("point without coordinates in XYZ: not drawn")
        << "eksik.m47" << DroppedPoint << 1 << Names{"S", "O2", "T", "O3"} << Names{"S>O2", "T>O3"};
    QTest::newRow("point without coordinates in NKT: not drawn")
        << "eksik.m47" << DroppedPoint << 2 << Names{"S", "O2", "T", "O3"} << Names{"S>O2", "T>O3"};
    QTest::newRow("coordinate list: points without rays")
        << "liste.nkt" << QByteArray(" 2\r\n450.5 812.25 3 P\r\n451 813 4 Q\r\n") << 2 << Names{"P", "Q"} << Names{};
}

void CadViewTest::plotAtLoad()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, coordOrder);
    QFETCH(Names, points);
    QFETCH(Names, rays);
    m_form = start(coordOrder);

    open(write(file, bytes));

    QVERIFY(m_ui->boxes.isEmpty());
    const cadkit::Document& doc = *m_form->cadView().CadDoc();
    QCOMPARE(pointNames(doc), points);
    QCOMPARE(rayNames(doc), rays);
    if (file == QLatin1String("eksik.m47") && coordOrder > 0) // the list keeps every record
        QCOMPARE(m_form->workspace().CoordList.size(), std::size_t(coordOrder == 2 ? 6 : 5));
}

void CadViewTest::clearedAtEachLoad_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Names>("points");
    QTest::addColumn<int>("boxes");

    QTest::newRow("raw file without records") << "bos.m47" << QByteArray() << Names{} << 0;
    QTest::newRow("file whose reader fails") << "bozuk.ncn" << QByteArray("P 1 2 3\r\nQ 1x 2 3\r\n") << Names{} << 1;
    QTest::newRow("next file's points only") << "liste.ncn" << QByteArray("P 1 2 3\r\n") << Names{"P"} << 0;
}

void CadViewTest::clearedAtEachLoad()
{
    QFETCH(QString, second);
    QFETCH(QByteArray, bytes);
    QFETCH(Names, points);
    QFETCH(int, boxes);
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    QCOMPARE(m_form->cadView().CadDoc()->points().size(), std::size_t{5});
    for (int i = 0; i < boxes; ++i)
        m_ui->boxAnswers << m47::IdOk;

    open(write(second, bytes));

    QCOMPARE(m_ui->boxes.size(), boxes);
    QCOMPARE(pointNames(*m_form->cadView().CadDoc()), points);
    QVERIFY(m_form->cadView().CadDoc()->lines().empty());
}

void CadViewTest::statusTexts_data()
{
    QTest::addColumn<QString>("callback");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("paintedAtOnce");

    // clang-format off
    QTest::newRow("pointer in two 10-wide fields") << "pointer" << 123.4561 << -12.5 << 0 << "   123.456,    -12.500" << false;
    QTest::newRow("pointer needing more than 10") << "pointer" << 4512345.678 << 5.0 << 0 << "4512345.678,      5.000" << false;
    QTest::newRow("load/save stage 0") << "loadsave" << 0.0 << 55.0 << 0 << " 0%" << true;
    QTest::newRow("load/save stage 1") << "loadsave" << 1.0 << 37.0 << 0 << "37%" << true;
    QTest::newRow("load/save stage 1 at 100") << "loadsave" << 1.0 << 100.0 << 0 << "100%" << true;
    QTest::newRow("load/save stage 2") << "loadsave" << 2.0 << 100.0 << 0 << " " << true;
    QTest::newRow("regeneration stage 1") << "regen" << 1.0 << 5.0 << 0 << "5%" << true;
    QTest::newRow("regeneration other stage") << "regen" << 7.0 << 5.0 << 0 << " " << true;
    QTest::newRow("measured result in panel 1") << "message" << 0.0 << 0.0 << 1 << "Mesafe: 12.345 m" << false;
    QTest::newRow("no result: the notice again") << "message" << 0.0 << 0.0 << 1
        << "M47Format — Total Station veri dönüştürücü" << false;
    // clang-format on
}

void CadViewTest::statusTexts()
{
    QFETCH(QString, callback);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, panel);
    QFETCH(QString, text);
    QFETCH(bool, paintedAtOnce);
    m_form = start();
    cadkit::KitState& kit = cadkit::kitState();
    PaintCounter counter;
    m_form->SBar->installEventFilter(&counter);

    if (callback == QLatin1String("pointer"))
        kit.onMouseMove(a, b);
    else if (callback == QLatin1String("loadsave"))
        kit.onLoadSave(static_cast<int>(a), static_cast<int>(b));
    else if (callback == QLatin1String("regen"))
        kit.onRegen(static_cast<int>(a), static_cast<int>(b));
    else if (QTest::currentDataTag() == QByteArray("no result: the notice again"))
        kit.onMessage({});
    else
        kit.onMessage(text.toStdString());

    QCOMPARE(m_form->panelText(panel), text);
    // Progress shows while the kit is still busy; the pointer waits for the next paint.
    QCOMPARE(counter.paints > 0, paintedAtOnce);
}

void CadViewTest::resizeGuard_data()
{
    QTest::addColumn<QSize>("tabSize");
    QTest::addColumn<bool>("applied");

    QTest::newRow("zero width changes nothing") << QSize(0, 300) << false;
    QTest::newRow("zero height changes nothing") << QSize(400, 0) << false;
    QTest::newRow("positive size fits the view, places the button") << QSize(400, 300) << true;
}

void CadViewTest::resizeGuard()
{
    QFETCH(QSize, tabSize);
    QFETCH(bool, applied);
    m_form = start();
    QWidget* view = cadkit::CadWndWidget(m_form->cadView().CadWnd());
    const QRect before(1, 2, 3, 4);
    view->setGeometry(before);
    m_form->Kaydet->move(10, 10);

    m_form->Sheet3->resize(tabSize);
    QResizeEvent event(m_form->size(), m_form->size());
    QApplication::sendEvent(m_form.get(), &event);

    QCOMPARE(view->geometry(), applied ? QRect(QPoint(0, 0), tabSize) : before);
    QCOMPARE(m_form->Kaydet->pos(), applied ? QPoint(m_form->width() - 101, 0) : QPoint(10, 10));
}

void CadViewTest::regenOnTab3_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file opened
    QTest::addColumn<int>("showing");
    QTest::addColumn<QList<int>>("commands");

    QTest::newRow("with points: regenerate") << TwoStations << 3 << QList<int>{914};
    QTest::newRow("before any file: back to tab 0") << QByteArray() << 0 << QList<int>{};
    QTest::newRow("empty coordinate list: back to tab 0") << QByteArray("X\r\n") << 0 << QList<int>{};
}

void CadViewTest::regenOnTab3()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, showing);
    QFETCH(QList<int>, commands);
    m_form = start();
    if (!bytes.isEmpty())
        open(write(QStringLiteral("a.m47"), bytes));
    QSignalSpy spy(&m_form->cadView(), &m47::CadViewHost::viewCommandRun);

    clickTab(3);

    QCOMPARE(m_form->Page->currentIndex(), showing);
    QList<int> run;
    for (const QList<QVariant>& call : spy)
        run << call.at(0).toInt();
    QCOMPARE(run, commands);
}

void CadViewTest::stationsStandOutOnTab3_data()
{
    QTest::addColumn<int>("coordOrder");
    QTest::newRow("NCN list") << 0;
    QTest::newRow("NKT list") << 2;
}

// The plot's stations A and B carry the view's station sign on tab 3; the points observed from
// them do not.
void CadViewTest::stationsStandOutOnTab3()
{
    QFETCH(int, coordOrder);
    m_form = start(coordOrder);
    open(write(QStringLiteral("iki.m47"), TwoStations));
    clickTab(3);
    auto* view = qobject_cast<cadkit::View*>(cadkit::CadWndWidget(m_form->cadView().CadWnd()));
    QVERIFY(view);
    QImage image(view->size(), QImage::Format_RGB32);
    view->renderDrawing(image);
    const cadkit::Document& doc = *m_form->cadView().CadDoc();
    Names marked;
    for (std::size_t i = 0; i < doc.points().size(); ++i) {
        const QPointF at = view->transform().toScreen(doc.points()[i].x, doc.points()[i].y);
        int sign = 0;
        for (int y = int(at.y()) - 12; y <= int(at.y()) + 12; ++y)
            for (int x = int(at.x()) - 12; x <= int(at.x()) + 12; ++x)
                sign += image.valid(x, y) && image.pixel(x, y) == cadkit::SceneRenderer::StationColor;
        if (sign > 0)
            marked << QString::fromStdString(core::cp1254ToUtf8(doc.pointText(i)));
    }
    QCOMPARE(marked, (Names{"A", "B"}));
}

void CadViewTest::documentGoesWithTheWindow()
{
    m_form = start();
    bool gone = false;
    m_form->cadView().CadDoc()->addObserver({}, [&gone] { gone = true; });
    m_form.reset();
    QVERIFY(gone);
    // No callback of the kit reaches the closed window.
    QVERIFY(!cadkit::kitState().onMouseMove);
    QVERIFY(!cadkit::kitState().onLoadSave);
}

// ---------------------------------------------------------------------------------------------
// Export

void CadViewTest::cadExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");

    QTest::newRow("new file") << "plan.cad" << false;
    QTest::newRow("over an older drawing, Turkish name") << "çizim ğış.cad" << true;
}

// One entry "doc.vec" holding the kit's .vec of the drawing; the box; no temporary file left; the
// window handles its events while the archive is written.
void CadViewTest::cadExport()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    const QString target = QDir::toNativeSeparators(m_work->filePath(name));
    if (existing)
        write(name, "eski");
    bool timerRan = false;
    bool timerRanBeforeBox = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    m_ui->whileBoxShows = [&](const StrictUi::Box& box) {
        if (box.caption == QLatin1String("QMX")) {
            timerRanBeforeBox = timerRan;
            QVERIFY(!QApplication::overrideCursor());
        }
    };
    const int questions = existing ? 1 : 0;
    for (int i = 0; i < questions + 1; ++i)
        m_ui->boxAnswers << m47::IdOk;

    saveDrawing(target, 1);

    QCOMPARE(m_ui->boxes.size(), questions + 1);
    const StrictUi::Box& box = m_ui->boxes.constLast();
    QCOMPARE(box.text, target + QStringLiteral("\rKaydedildi"));
    QCOMPARE(box.caption, QStringLiteral("QMX"));
    QCOMPARE(box.style, BoxStyle::OkInformation);
    QVERIFY(timerRanBeforeBox);

    const QString vec = m_work->filePath(QStringLiteral("expected.vec"));
    QCOMPARE(cadkit::CadFileSaveAs(m_form->cadView().CadDoc(), nullptr, toPath(vec)), 1);
    const auto entries = ziptest::entries(toPath(target));
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries.begin()->first, std::string("doc.vec"));
    QCOMPARE(QByteArray::fromStdString(entries.begin()->second), fileBytes(vec));
    QFile::remove(vec);

    QStringList left = QDir(m_work->path()).entryList(QDir::Files | QDir::Hidden);
    left.removeOne(QStringLiteral("iki.m47"));
    QStringList expected{name};
    if (existing)
        expected << name + QStringLiteral(".~");
    expected.sort();
    QCOMPARE(left, expected);
    if (existing)
        QCOMPARE(fileBytes(target + QStringLiteral(".~")), QByteArray("eski"));
    QCOMPARE(privateFiles(), QStringList{});
#ifndef Q_OS_WIN
    struct stat st
    {
    };
    QCOMPARE(lstat(QFile::encodeName(privateFolder()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t{0700});
#endif
}

void CadViewTest::failedCadExport_data()
{
    QTest::addColumn<QString>("blocked"); // a name in the private folder taken by a folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason"); // the start of the reason; "kit" for the kit's own
    QTest::addColumn<QStringList>("left"); // what stays in the private folder

    QTest::newRow("kit does not write, older drawing kept") << "doc.vec"
                                                            << "plan.cad" << true << "kit" << QStringList{"doc.vec"};
    QTest::newRow("chosen name is a folder") << ""
                                             << "plan.cad/" << false << "\"" << QStringList{};
    QTest::newRow("folder does not exist")
        << ""
        << "yok/plan.cad" << false << "dosya yazılamadı (Dosya ya da klasör yok)" << QStringList{};
}

// A failed export names the file and the reason in a warning and leaves the chosen name as it was.
void CadViewTest::failedCadExport()
{
    QFETCH(QString, blocked);
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    QFETCH(QStringList, left);
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(privateFolder() + QLatin1Char('/') + blocked + QStringLiteral("/içi")));
    if (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
        QVERIFY(QDir().mkpath(m_work->filePath(name) + QStringLiteral("/içi")));
    }
    const QString target = QDir::toNativeSeparators(m_work->filePath(name));
    if (existing)
        write(name, "eski");
    // The question about the existing file, then the warning.
    if (existing)
        m_ui->boxAnswers << m47::IdOk;
    m_ui->boxAnswers << m47::IdOk;

    saveDrawing(target, 1);

    const StrictUi::Box& box = m_ui->boxes.constLast();
    const QString prefix = target + QStringLiteral("\rKaydedilemedi: ");
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    const QString why = box.text.mid(prefix.size());
    if (reason == QLatin1String("kit"))
        QCOMPARE(why, QString::fromStdString(cadkit::CadLastError()));
    else
        QVERIFY2(why.startsWith(reason), qPrintable(why));
    QCOMPARE(box.caption, QStringLiteral("Uyarı"));
    QCOMPARE(box.style, BoxStyle::OkWarning);
    QCOMPARE(fileBytes(target), existing ? QByteArray("eski") : QByteArray("<none>"));
    QStringList around = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    around.removeOne(QStringLiteral("iki.m47"));
    // Nothing was replaced, so no backup was made either.
    const QStringList kept = existing ? QStringList{name} : QStringList{};
    QCOMPARE(around, kept);
    QCOMPARE(privateFiles(), left);
}

// The .dwg and .dxf routes: the kit writes its file in the private folder under the busy pointer,
// which is gone before the box shows; the chosen file is then that drawing, byte for byte.
void CadViewTest::kitFileExport_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("AutoCAD drawing") << 2 << "plan.dwg"
                                     << "DWG" << QByteArray("AC1015");
    QTest::newRow("DXF text") << 3 << "plan.dxf"
                              << "DXF" << QByteArray("  0\nSECTION");
}

void CadViewTest::kitFileExport()
{
    QFETCH(int, filterIndex);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QByteArray, magic);
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    const QString target = QDir::toNativeSeparators(m_work->filePath(name));
    bool pointerBusyAtBox = true;
    m_ui->whileBoxShows = [&](const StrictUi::Box&) { pointerBusyAtBox = QApplication::overrideCursor() != nullptr; };
    m_ui->boxAnswers << m47::IdOk;

    saveDrawing(target, filterIndex);

    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(!pointerBusyAtBox);
    const StrictUi::Box& box = m_ui->boxes.constFirst();
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, target + QStringLiteral("\rKaydedildi"));
    QCOMPARE(box.style, BoxStyle::OkInformation);
    const QByteArray written = fileBytes(target);
    QVERIFY2(written.startsWith(magic), written.left(16).constData());
    // The kit wrote straight into the chosen file: the same drawing as the kit writes by name, nothing
    // left in the private folder and nothing beside the file.
    const QString expected = m_work->filePath(QStringLiteral("expected") + name.mid(name.lastIndexOf('.')));
    QCOMPARE(cadkit::CadFileSaveAs(m_form->cadView().CadDoc(), nullptr, toPath(expected)), 1);
    if (filterIndex == 2)
        QCOMPARE(written.size(), fileBytes(expected).size()); // a DWG records the moment it was made
    else
        QCOMPARE(written, fileBytes(expected));
    QFile::remove(expected);
    QCOMPARE(privateFiles(), QStringList{});
    QStringList left = QDir(m_work->path()).entryList(QDir::Files | QDir::Hidden);
    left.removeOne(QStringLiteral("iki.m47"));
    QCOMPARE(left, QStringList{name});
}

// Faults of the file system while a drawing is saved, on real files: the box names the reason in the
// words of the lists' failures, and every file of the folder is as it was, byte for byte; a link at
// the chosen name is replaced and the file it points to is not touched.
void CadViewTest::exportFaults_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("fault"); // "full disk", "link" or "immutable folder"
    QTest::addColumn<QString>("reason"); // behind "Kaydedilemedi: "; empty when the save succeeds

    const QString full = QStringLiteral("dosya yazılamadı (Diskte yer kalmadı)");
    const QString locked = QStringLiteral("dosya yazılamadı (Erişim izni yok)");
    QTest::newRow("cad onto a full disk") << 1 << "full disk" << full;
    QTest::newRow("dwg onto a full disk") << 2 << "full disk" << full;
    QTest::newRow("dxf onto a full disk") << 3 << "full disk" << full;
    QTest::newRow("cad at a link") << 1 << "link" << QString();
    QTest::newRow("dwg at a link") << 2 << "link" << QString();
    QTest::newRow("dxf at a link") << 3 << "link" << QString();
    QTest::newRow("cad into an immutable folder") << 1 << "immutable folder" << locked;
    QTest::newRow("dwg into an immutable folder") << 2 << "immutable folder" << locked;
}

void CadViewTest::exportFaults()
{
#ifndef Q_OS_LINUX
    QSKIP("needs Linux file system faults");
#else
    QFETCH(int, filterIndex);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    const char* ext = filterIndex == 1 ? ".cad" : filterIndex == 2 ? ".dwg" : ".dxf";
    const fs::path folder = toPath(m_work->filePath(QStringLiteral("klasör")));
    fs::create_directory(folder);
    const fs::path target = folder / (std::string("çizim") + ext);
    const auto put = [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };

    struct Undo
    {
        std::function<void()> action;
        ~Undo()
        {
            if (action)
                action();
        }
    } undo;
    if (fault == QLatin1String("full disk")) {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            M47_QSKIP("no tmpfs here (needs root)");
        undo.action = [folder] { ::umount2(folder.c_str(), MNT_DETACH); };
        put(target, "old drawing");
        put(fs::path(target) += ".~", "older drawing");
        // The rest of the disk is taken.
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    } else if (fault == QLatin1String("link")) {
        put(folder / "other", "someone's file");
        fs::create_symlink("other", target);
    } else {
        put(target, "old drawing");
        put(fs::path(target) += ".~", "older drawing");
        if (!testutil::setImmutableFlag(folder, true))
            M47_QSKIP("no immutable flag here (needs root and a file system that has it)");
        undo.action = [folder] { testutil::setImmutableFlag(folder, false); };
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(folder))
        before[entry.path().filename().string()]
            = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : readAll(entry.path());

    const QString chosen = QString::fromStdString(core::pathToUtf8(target));
    // Each fault has a file at the chosen name: the question about it, then the outcome.
    m_ui->boxAnswers << m47::IdOk << m47::IdOk;
    saveDrawing(chosen, filterIndex);

    const StrictUi::Box& box = m_ui->boxes.constLast();
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(folder))
        after[entry.path().filename().string()]
            = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : readAll(entry.path());
    QCOMPARE(privateFiles(), QStringList{});
    if (!reason.isEmpty()) {
        QCOMPARE(box.text, chosen + QStringLiteral("\rKaydedilemedi: ") + reason);
        QCOMPARE(box.style, BoxStyle::OkWarning);
        QVERIFY(after == before);
        return;
    }
    // The link gave way to the drawing; the file it pointed to is the backup's content and is itself
    // untouched.
    QCOMPARE(box.text, chosen + QStringLiteral("\rKaydedildi"));
    QVERIFY(!fs::is_symlink(target));
    QCOMPARE(after.at("other"), std::string("someone's file"));
    QCOMPARE(after.at(std::string("çizim") + ext + ".~"), std::string("someone's file"));
    QVERIFY(after.at(std::string("çizim") + ext).size() > 100);
    QCOMPARE(after.size(), std::size_t{3});
#endif
}

void CadViewTest::nothingToExport()
{
    m_form = start();
    const QString target = m_work->filePath(QStringLiteral("plan.cad"));
    m_ui->boxAnswers << m47::IdOk;

    m_form->cadView().exportDrawing(m_form->workspace(), target, 1, *m_ui);

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, QStringLiteral("Kaydedilecek veri yok!"));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::Ok);
    QVERIFY(!QFile::exists(target));
}

// Both steps of a .cad export show their progress in panel 0: the kit writing the drawing, then the
// archive, each from " 0%" to "100%" and a closing space.
void CadViewTest::cadExportShowsArchiveProgress()
{
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    clickTab(3); // its regeneration reports in panel 0 too
    QStringList shown;
    QObject::connect(&m_form->cadView(), &m47::CadViewHost::statusText, m_form.get(),
                     [&shown](const QString& text, bool) { shown << text; });
    m_ui->boxAnswers << m47::IdOk;

    saveDrawing(QDir::toNativeSeparators(m_work->filePath(QStringLiteral("plan.cad"))), 1);

    QCOMPARE(m_ui->boxes.constLast().caption, QStringLiteral("QMX"));
    QCOMPARE(shown.count(QStringLiteral(" 0%")), 2);
    const qsizetype second = shown.lastIndexOf(QStringLiteral(" 0%"));
    QVERIFY(second > 0 && shown.indexOf(QStringLiteral(" "), 0) < second); // the kit's writing ended first
    QCOMPARE(shown.mid(shown.size() - 2), (QStringList{QStringLiteral("100%"), QStringLiteral(" ")}));
    QCOMPARE(m_form->panelText(0), QStringLiteral(" "));
}

// The drawing in a window of its own: opened from the view's menu, a second view of the same
// document that follows the window's size and runs the view's commands; gone with the main window.
void CadViewTest::separateWindow()
{
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    clickTab(3);
    QWidget* tabView = cadkit::CadWndWidget(m_form->cadView().CadWnd());
    QTest::mouseClick(tabView, Qt::RightButton, {}, QPoint(30, 30));
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    QVERIFY(menu);
    QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("Ayrı Pencerede Aç"));
    menu->actions().constLast()->trigger();
    menu->close();

    QPointer<QWidget> window = m_form->cadView().separateWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("M47Format - Çizim"));
    auto* view = window->findChild<cadkit::View*>();
    QVERIFY(view);
    QCOMPARE(view->document(), m_form->cadView().CadDoc());
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    window->resize(1400, 900);
    QCoreApplication::processEvents();
    QCOMPARE(view->size(), QSize(1400, 900));

    cadkit::CadOnEventAskText([](const std::string&, std::string& answer) {
        answer = "B";
        return true;
    });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    cadkit::CadOnEventAskText({});
    QCOMPARE(view->transform().centerX, 230.0);
    QCOMPARE(view->transform().centerY, 130.0);
    QCOMPARE(m_form->panelText(1), QStringLiteral("Nokta: B  Y: 230.000  X: 130.000  Z: 13.000"));

    QCOMPARE(m_form->cadView().openSeparateWindow(), window.data()); // not made twice
    m_form.reset();
    QVERIFY(!window);
}

void CadViewTest::nameHeightForExports_data()
{
    QTest::addColumn<QString>("typed"); // into the settings dialog's height; empty: left alone
    QTest::addColumn<QString>("height"); // of the names in the exported DXF
    QTest::addColumn<QString>("stored");
    QTest::newRow("left at the default") << ""
                                         << "0.5"
                                         << "";
    QTest::newRow("2.5 m") << "2.5"
                           << "2.5"
                           << "2.5";
    QTest::newRow("back to 0.5 once chosen") << "0.5"
                                             << "0.5"
                                             << "0.5";
}

// The height of point names in exported drawings is chosen in the settings dialog, kept beside the
// list types and in force after a restart; the default writes nothing new.
void CadViewTest::nameHeightForExports()
{
    QFETCH(QString, typed);
    QFETCH(QString, height);
    QFETCH(QString, stored);
    if (QTest::currentDataTag() == QLatin1String("back to 0.5 once chosen")) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
        settings.setValue(QStringLiteral("NameHeight"), QStringLiteral("3"));
        settings.sync();
    }
    m_dialog = [&typed](QDialog& dialog) {
        auto& zaman = static_cast<m47::TFormZaman&>(dialog);
        dialog.show();
        if (!typed.isEmpty()) {
            zaman.NameHeight->setFocus();
            zaman.NameHeight->selectAll();
            QTest::keyClicks(zaman.NameHeight, typed);
        }
        QTest::mouseClick(zaman.BitBtn1, Qt::LeftButton);
        return dialog.result();
    };
    m_form = start();
    m_form->Kriter1->trigger();
    m_form.reset();
    m_form = start(); // a restart reads the height back
    open(write(QStringLiteral("iki.m47"), TwoStations));
    const cadkit::Document& doc = *m_form->cadView().CadDoc();
    QCOMPARE(doc.currentStyle().textHeight, height.toDouble());
    QCOMPARE(doc.currentStyle().drawMode, 3);

    const QString target = QDir::toNativeSeparators(m_work->filePath(QStringLiteral("plan.dxf")));
    m_ui->boxAnswers << m47::IdOk;
    saveDrawing(target, 3);
    const QByteArray dxf = fileBytes(target);
    QCOMPARE(dxf.count("\n 40\n" + height.toLatin1() + "\n") >= 5, true);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
    QCOMPARE(settings.value(QStringLiteral("NameHeight")).toString(), stored);
}

// The save dialog as the user meets it: the filter chosen in its list and the name typed decide the
// file together, and the file's extension always names what it holds.
class RealSaveDialogUi : public StrictUi
{
public:
    explicit RealSaveDialogUi(QWidget* parent)
        : m_real(parent)
    {
    }
    std::optional<m47::FileDialogAnswer> saveFile(const m47::FileDialogRequest& request) override
    {
        saveRequests.append(request);
        return m_real.saveFile(request);
    }

private:
    m47::QtUiSeam m_real;
};

void CadViewTest::saveDialogNameAndTypeAgree_data()
{
    QTest::addColumn<int>("move"); // in the type list from the preselected AutoCAD entry: -1 up, 1 down
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    const QByteArray zip("PK\x03\x04");
    const QByteArray dwg("AC1015");
    const QByteArray dxf("  0\nSECTION");
    QTest::newRow("CAD32 chosen, bare name") << -1 << "plan"
                                             << "plan.cad" << zip;
    QTest::newRow("AutoCAD chosen, bare name") << 0 << "plan"
                                               << "plan.dwg" << dwg;
    QTest::newRow("DXF chosen, bare name") << 1 << "plan"
                                           << "plan.dxf" << dxf;
    QTest::newRow("AutoCAD chosen, .dxf typed") << 0 << "x.dxf"
                                                << "x.dxf" << dxf;
    QTest::newRow("CAD32 chosen, .DWG typed, Turkish name") << -1 << "Ölçü.DWG"
                                                            << "Ölçü.DWG" << dwg;
    QTest::newRow("DXF chosen, .cad typed") << 1 << "y.cad"
                                            << "y.cad" << zip;
    QTest::newRow("AutoCAD chosen, another extension") << 0 << "rapor.txt"
                                                       << "rapor.txt.dwg" << dwg;
}

void CadViewTest::saveDialogNameAndTypeAgree()
{
    QFETCH(int, move);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    auto ui = std::make_unique<RealSaveDialogUi>(nullptr);
    m_ui = std::move(ui);
    m_form = start();
    open(write(QStringLiteral("iki.m47"), TwoStations));
    clickTab(3);
    QCOMPARE(m_form->Page->currentIndex(), 3);

    // Answered once the dialog runs: the type chosen with the keyboard, the name typed, Enter.
    bool answered = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        poll.stop();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(types && name);
        QCOMPARE(types->currentIndex(), 1);
        if (move != 0) {
            types->setFocus();
            QTest::keyClick(types, move < 0 ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(types->currentIndex(), 1 + move);
        name->setFocus();
        for (const QChar c : typed) {
            if (c.unicode() < 128)
                QTest::keyClick(name, c.toLatin1());
            else // a letter the keyboard gives as text
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    m_ui->boxAnswers << m47::IdOk;
    QTest::mouseClick(m_form->Kaydet, Qt::LeftButton);
    QVERIFY(answered);

    QStringList made = QDir(m_work->path()).entryList(QDir::Files);
    made.removeOne(QStringLiteral("iki.m47"));
    QCOMPARE(made, QStringList{written});
    const QString target = QDir::toNativeSeparators(m_work->filePath(written));
    QVERIFY2(fileBytes(target).startsWith(magic), fileBytes(target).left(12).constData());
    QCOMPARE(m_ui->boxes.constLast().text, target + QStringLiteral("\rKaydedildi"));
}

QTEST_MAIN(CadViewTest)
#include "CadViewTest.moc"
