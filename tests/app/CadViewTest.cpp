// The CAD tab on real widgets: the kit's document and view made at start, the kit menu, the plot of
// each load, the status texts of the kit's notifications, the resize guard, the command on showing
// the tab, and the export of the drawing as .cad, .dwg and .dxf with its boxes and temporary files.

#include "Ana.h"
#include "CadKit.h"
#include "Codepage.h"
#include "FakeUi.h"
#include "KitDocument.h"
#include "KitState.h"
#include "ZipRead.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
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

#include "../core/ImmutableFlag.h"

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

    void cadExport_data();
    void cadExport();
    void failedCadExport_data();
    void failedCadExport();
    void kitFileExport_data();
    void kitFileExport();
    void exportFaults_data();
    void exportFaults();
    void nothingToExport();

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
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<TAnaForm> m_form;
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
    m_ui = std::make_unique<FakeUi>();
    m_work = std::make_unique<QTemporaryDir>();
}

void CadViewTest::cleanup()
{
    m_form.reset();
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
    options.runDialog = [](QDialog&) { return int(QDialog::Rejected); };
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
    m_ui->openAnswers << path;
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
    m_ui->saveAnswers << path;
    m_ui->saveFilterIndexes << filterIndex;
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
    m_ui->whileBoxShows = [&](const FakeUi::Box& box) {
        if (box.caption == QLatin1String("QMX")) {
            timerRanBeforeBox = timerRan;
            QVERIFY(!QApplication::overrideCursor());
        }
    };

    saveDrawing(target, 1);

    const int questions = existing ? 1 : 0;
    QCOMPARE(m_ui->boxes.size(), questions + 1);
    const FakeUi::Box& box = m_ui->boxes.constLast();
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

    saveDrawing(target, 1);

    const FakeUi::Box& box = m_ui->boxes.constLast();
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
    m_ui->whileBoxShows = [&](const FakeUi::Box&) { pointerBusyAtBox = QApplication::overrideCursor() != nullptr; };

    saveDrawing(target, filterIndex);

    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(!pointerBusyAtBox);
    const FakeUi::Box& box = m_ui->boxes.constFirst();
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
            QSKIP("no tmpfs here (needs root)");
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
            QSKIP("no immutable flag here (needs Linux, root and a file system that has it)");
        undo.action = [folder] { testutil::setImmutableFlag(folder, false); };
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(folder))
        before[entry.path().filename().string()]
            = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : readAll(entry.path());

    const QString chosen = QString::fromStdString(core::pathToUtf8(target));
    saveDrawing(chosen, filterIndex);

    const FakeUi::Box& box = m_ui->boxes.constLast();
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

    m_form->cadView().exportDrawing(m_form->workspace(), target, 1, *m_ui);

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, QStringLiteral("Kaydedilecek veri yok!"));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::Ok);
    QVERIFY(!QFile::exists(target));
}

QTEST_MAIN(CadViewTest)
#include "CadViewTest.moc"
