// The main window on real widgets: starting with and without stored settings, opening every kind of
// file by the open command, the command line and drops, captions and status texts, the settings
// dialog, deleting lines, the tab rules, the application menu and the error box.

#include "app/Ana.h"
#include "app/LineListView.h"
#include "app/Program.h"
#include "app/Zaman.h"
#include "base/Codepage.h"
#include "core/CoordFormat.h"
#include "core/FileKinds.h"
#include "core/JobFormat.h"
#include "core/LineList.h"
#include "tests/support/StrictUi.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <set>

using m47::BoxStyle;
using m47::TAnaForm;

namespace {

const QString DataDir = QStringLiteral(M47_APP_TEST_DATA);

#ifdef Q_OS_WIN
// The native settings are the registry: keep the tests away from the program's own key.
const QString SettingsOrg = QStringLiteral("Tavo-M47-Test");
#else
const QString SettingsOrg = QStringLiteral("Tavo");
#endif
const QString SettingsApp = QStringLiteral("M47");

QString fixture(const QString& name)
{
    return QDir::toNativeSeparators(DataDir + QLatin1Char('/') + name);
}

QStringList texts(const core::LineList& list)
{
    QStringList out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out << QString::fromStdString(core::cp1254ToUtf8(list[i]));
    return out;
}

// Clicks the choice's circle (the button is as wide as its group; its text is shorter).
void clickChoice(QGroupBox* group, int index)
{
    QRadioButton* button = group->findChildren<QRadioButton*>().at(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

QString caption(const QString& file = {})
{
    return file.isEmpty() ? m47::baseCaption() : m47::baseCaption() + QStringLiteral(" - ") + file;
}

const QString Ada = QStringLiteral("ada.m47");
const QStringList AdaAngles = {
    QStringLiteral(R"(ST1 0.0000 0.0000 0.000 1.550 "------")"),
    QStringLiteral(R"(P12 190.5196 92.5926 125.457 1.700 "KOSE")"),
    QStringLiteral(R"(P13 15.4321 90.0000 0.000 0.000 "0")"),
};
const QStringList AdaCoords = {
    QStringLiteral(R"(ST1 512345.678 4512345.678 105.250 0 "------")"),
    QStringLiteral(R"(P12 512380.456 4512400.123 104.321 0 "KOSE")"),
};
const QString P12Record = QStringLiteral("C,P12,4512345.6780,450123.4560,123.4000,------,");

} // namespace

Q_DECLARE_METATYPE(m47::BoxStyle)

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startWithoutSettings();
    void startWithStoredSettings_data();
    void startWithStoredSettings();
    void refusedSettingsWrite();

    void openEachKind_data();
    void openEachKind();
    void openCommandCancelled();
    void openDialogsFollowTheLastFile();
    void unsupportedFile_data();
    void unsupportedFile();
    void batches_data();
    void batches();
    void unicodeNames_data();
    void unicodeNames();
    void bigFileShowsProgress();
    void windowKeepsPaintingWhileLoading();

    void settingsDialog_data();
    void settingsDialog();
    void tabOneCaptionFollowsSource();

    void deleteByKey_data();
    void deleteByKey();
    void deleteLastLineLeavesNoSelection();
    void rightClickActsOnTheLineUnderThePointer_data();
    void rightClickActsOnTheLineUnderThePointer();
    void shownLineIsSelectedAfterATabChange_data();
    void shownLineIsSelectedAfterATabChange();

    void tabRules_data();
    void tabRules();
    void applicationMenuPress_data();
    void applicationMenuPress();
    void menuEntriesAndPicture_data();
    void menuEntriesAndPicture();
    void saveButtonPlace();
    void exitButtonClosesWithoutQuestion();
    void saveButtonRunsTheSaveCommand_data();
    void saveButtonRunsTheSaveCommand();
    void saveButtonWritesAPointFile_data();
    void saveButtonWritesAPointFile();

    void errorBoxAfterBadLine();
    void otherInstrumentsFiles();
    void readFailures_data();
    void readFailures();

private:
    std::unique_ptr<TAnaForm> start(const QStringList& arguments = {}, qint64 progressThreshold = qint64{4} << 20,
                                    int loadRepaintMs = 100);
    void restart();
    void storeSetting(const QString& key, const QVariant& value);
    QString storedSetting(const QString& key);
    bool drop(const QStringList& paths);
    void clickTab(int index);
    void clickThroughWindow(QWidget* widget, Qt::MouseButton button, const QPoint& pos);
    void pressDelete(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void openByCommand(const QString& path);
    void openBy(const QString& route, const QStringList& paths);
    QListView* listOfTab(int tab) const;

    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<StrictUi> m_ui;
    std::unique_ptr<TAnaForm> m_form;
    // Drives the settings dialog and the about box in place of QDialog::exec.
    std::function<int(QDialog&)> m_dialog;
    QStringList m_dialogsRun;
    QList<QUrl> m_urlsOpened;
};

void MainWindowTest::initTestCase()
{
    QVERIFY(m_config.isValid());
#ifndef Q_OS_WIN
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
#endif
}

void MainWindowTest::init()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
    settings.clear();
    settings.sync();
    m_ui = std::make_unique<StrictUi>();
    m_workDir = std::make_unique<QTemporaryDir>();
    m_dialog = nullptr;
    m_dialogsRun.clear();
    m_urlsOpened.clear();
}

void MainWindowTest::cleanup()
{
    m_form.reset();
    QVERIFY(!QApplication::overrideCursor());
}

std::unique_ptr<TAnaForm> MainWindowTest::start(const QStringList& arguments, qint64 progressThreshold,
                                                int loadRepaintMs)
{
    m47::AppOptions options;
    options.arguments = arguments;
    options.settingsOrganization = SettingsOrg;
    options.settingsApplication = SettingsApp;
    options.progressThreshold = progressThreshold;
    options.loadRepaintMs = loadRepaintMs;
    options.runDialog = [this](QDialog& dialog) {
        m_dialogsRun << dialog.objectName();
        return m_dialog ? m_dialog(dialog) : int(QDialog::Rejected);
    };
    options.openUrl = [this](const QUrl& url) { m_urlsOpened << url; };
    auto form = std::make_unique<TAnaForm>(std::move(options), m_ui.get());
    form->show();
    // The command-line files open once the window is up.
    QCoreApplication::processEvents();
    return form;
}

void MainWindowTest::restart()
{
    m_form.reset();
    m_form = start();
}

void MainWindowTest::storeSetting(const QString& key, const QVariant& value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
    settings.setValue(key, value);
    settings.sync();
}

QString MainWindowTest::storedSetting(const QString& key)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp);
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("<not text>");
}

bool MainWindowTest::drop(const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPoint pos(200, 200);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &dropped);
    // The files open after the drop has been answered.
    QCoreApplication::processEvents();
    return dropped.isAccepted();
}

void MainWindowTest::clickTab(int index)
{
    QTabBar* bar = m_form->Page->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// A click as the platform delivers it, through the window: a right click brings the context menu
// request with it, on the press or on the release as the platform has it.
void MainWindowTest::clickThroughWindow(QWidget* widget, Qt::MouseButton button, const QPoint& pos)
{
    QTest::mouseClick(m_form->windowHandle(), button, {}, widget->mapTo(m_form.get(), pos));
}

void MainWindowTest::pressDelete(Qt::KeyboardModifiers modifiers)
{
    QWidget* focus = m_form->focusWidget() ? m_form->focusWidget() : m_form.get();
    QTest::keyClick(focus, Qt::Key_Delete, modifiers);
}

void MainWindowTest::openByCommand(const QString& path)
{
    m_ui->answerOpen(path);
    m_form->Open1->trigger();
}

void MainWindowTest::openBy(const QString& route, const QStringList& paths)
{
    if (route == QLatin1String("open command")) {
        m_form = start();
        for (const QString& path : paths)
            openByCommand(path);
    } else if (route == QLatin1String("command line")) {
        m_form = start(paths);
    } else {
        m_form = start();
        QVERIFY(drop(paths));
    }
}

QListView* MainWindowTest::listOfTab(int tab) const
{
    return tab == 1 ? m_form->ListBox1 : m_form->ListBox2;
}

// ---------------------------------------------------------------------------------------------

void MainWindowTest::startWithoutSettings()
{
    m_form = start();

    QCOMPARE(m_form->windowTitle(), caption());
    QCOMPARE(m_form->Page->currentIndex(), 0);
    QCOMPARE(m_form->Page->tabText(0), QStringLiteral("Dosya"));
    QCOMPARE(m_form->Page->tabText(1), QStringLiteral("YDE"));
    QCOMPARE(m_form->Page->tabText(2), QStringLiteral("NCN"));
    QCOMPARE(m_form->Page->tabText(3), QStringLiteral("CAD"));
    QCOMPARE(m_form->panelText(0), QStringLiteral("NCN / YDE"));
    QCOMPARE(m_form->panelText(1), QStringLiteral("M47Format — Total Station veri dönüştürücü"));
    QCOMPARE(m_form->panelText(2), QStringLiteral("Tavo Yazılım"));
    QVERIFY(!m_form->Kaydet->isVisible());
    QVERIFY(m_form->acceptDrops());
    QVERIFY(m_form->TempDir().endsWith(QDir::separator()));
    QVERIFY(m_ui->boxes.isEmpty());
    // The first refresh stores both choices, as text.
    QCOMPARE(storedSetting(QStringLiteral("CoordOrder")), QStringLiteral("0"));
    QCOMPARE(storedSetting(QStringLiteral("AngleOrder")), QStringLiteral("0"));
}

void MainWindowTest::startWithStoredSettings_data()
{
    QTest::addColumn<QVariant>("coordOrder");
    QTest::addColumn<QVariant>("angleOrder");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("stored"); // CoordOrder / AngleOrder afterwards

    QTest::newRow("text values") << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("1"))
                                 << QStringLiteral("XYZ / YMK") << QStringLiteral("1/1");
    QTest::newRow("last choices") << QVariant(QStringLiteral("2")) << QVariant(QStringLiteral("0"))
                                  << QStringLiteral("NKT / YDE") << QStringLiteral("2/0");
    QTest::newRow("numbers read as choices")
        << QVariant(2) << QVariant(1) << QStringLiteral("NKT / YMK") << QStringLiteral("2/1");
    QTest::newRow("out of range reads 0") << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("-1"))
                                          << QStringLiteral("NCN / YDE") << QStringLiteral("0/0");
    QTest::newRow("large number reads 0") << QVariant(QStringLiteral("4294967297")) << QVariant(7)
                                          << QStringLiteral("NCN / YDE") << QStringLiteral("0/0");
    QTest::newRow("not a whole number reads 0") << QVariant(QStringLiteral("1.0")) << QVariant(QStringLiteral("YMK"))
                                                << QStringLiteral("NCN / YDE") << QStringLiteral("0/0");
    QTest::newRow("empty text reads 0") << QVariant(QString()) << QVariant(QStringLiteral(" "))
                                        << QStringLiteral("NCN / YDE") << QStringLiteral("0/0");
    QTest::newRow("another kind of value reads 0") << QVariant(QRect(1, 1, 1, 1)) << QVariant(QStringList{"1", "2"})
                                                   << QStringLiteral("NCN / YDE") << QStringLiteral("0/0");
}

void MainWindowTest::startWithStoredSettings()
{
    QFETCH(QVariant, coordOrder);
    QFETCH(QVariant, angleOrder);
    QFETCH(QString, panel);
    QFETCH(QString, stored);
    storeSetting(QStringLiteral("CoordOrder"), coordOrder);
    storeSetting(QStringLiteral("AngleOrder"), angleOrder);

    m_form = start();

    QVERIFY2(m_ui->boxes.isEmpty(), "no box at start, whatever the stored values");
    QCOMPARE(m_form->panelText(0), panel);
    QCOMPARE(m_form->Page->tabText(1), panel.section(QStringLiteral(" / "), 1));
    QCOMPARE(m_form->Page->tabText(2), panel.section(QStringLiteral(" / "), 0, 0));
    QCOMPARE(storedSetting(QStringLiteral("CoordOrder")) + QLatin1Char('/')
                 + storedSetting(QStringLiteral("AngleOrder")),
             stored);
}

void MainWindowTest::refusedSettingsWrite()
{
#ifdef Q_OS_WIN
    QSKIP("the registry cannot be made to refuse a write from here");
#else
    // A folder where the settings file belongs: every write is refused.
    const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrg, SettingsApp).fileName();
    QVERIFY(QFile::remove(file) || !QFile::exists(file));
    QVERIFY(QDir().mkpath(file));
    const auto removeFolder = qScopeGuard([&] { QDir(file).removeRecursively(); });
    m_ui->boxAnswers << m47::IdOk;

    m_form = start();

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, QStringLiteral("Ayarlar yazılamadı: ") + file + QLatin1Char('.'));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("M47Format"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::OkError);

    // Once the settings can be written again, the next refresh stores the choices.
    QVERIFY(QDir(file).removeRecursively());
    openByCommand(fixture(Ada));
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(storedSetting(QStringLiteral("CoordOrder")), QStringLiteral("0"));
#endif
}

// ---------------------------------------------------------------------------------------------
// Opening

void MainWindowTest::openEachKind_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("coordOrder");
    QTest::addColumn<QString>("sourceType");
    QTest::addColumn<QString>("tab1");
    QTest::addColumn<QStringList>("angles"); // the leading lines of AngleList, each a line's start
    QTest::addColumn<QStringList>("coords");

    struct Kind
    {
        const char* file;
        int coordOrder;
        const char* sourceType;
        const char* tab1;
        QStringList angles;
        QStringList coords;
    };
    // clang-format off
    const QList<Kind> kinds = {
        {"ada.m47", 0, "M47", "YDE", AdaAngles, AdaCoords},
        {"ada.gsi", 0, "GSI", "M47", {QStringLiteral(" ADA,"), P12Record, QStringLiteral("C,P13,")},
         {QStringLiteral(R"(P12 450123.456 4512345.678 123.400 0 "------")"),
          QStringLiteral(R"(P13 450200.000 4512400.000 101.000 0 "------")")}},
        {"ada.ncn", 0, "NCN", "M47", {QStringLiteral(" ADA,"), P12Record},
         {QStringLiteral(R"(P12 450123.456 4512345.678 123.400 0 "AGAC")"),
          QStringLiteral(R"(P20 450200.000 4512400.000 101.000 0 "------")")}},
        {"ada.xyz", 1, "XYZ", "M47", {QStringLiteral(" ADA,"), P12Record},
         {QStringLiteral("P12 4512345.678 450123.456 123.400 AGAC"),
          QStringLiteral("P20 4512400.000 450200.000 101.000 ------")}},
        {"ada.nkt", 2, "NKT", "M47", {QStringLiteral(" ADA,"), P12Record},
         {QStringLiteral(" 2"), QStringLiteral("450123.456 4512345.678 123.400 P12 AGAC"),
          QStringLiteral("450200.000 4512400.000 101.000 P20 ------")}},
    };
    // clang-format on
    for (const QString route : {"open command", "command line", "drop"})
        for (const Kind& kind : kinds)
            QTest::addRow("%s by %s", kind.file, qPrintable(route))
                << route << QString::fromLatin1(kind.file) << kind.coordOrder << QString::fromLatin1(kind.sourceType)
                << QString::fromLatin1(kind.tab1) << kind.angles << kind.coords;
}

void MainWindowTest::openEachKind()
{
    QFETCH(QString, route);
    QFETCH(QString, file);
    QFETCH(int, coordOrder);
    QFETCH(QString, sourceType);
    QFETCH(QString, tab1);
    QFETCH(QStringList, angles);
    QFETCH(QStringList, coords);
    storeSetting(QStringLiteral("CoordOrder"), QString::number(coordOrder));
    const QString path = fixture(file);

    openBy(route, {path});

    QVERIFY2(m_ui->boxes.isEmpty(), qPrintable(m_ui->boxes.value(0).text));
    const core::Workspace& ws = m_form->workspace();
    QCOMPARE(QString::fromStdString(ws.SourceType), sourceType);
    QCOMPARE(m_form->currentFile(), path);
    const QStringList angleLines = texts(ws.AngleList);
    for (qsizetype i = 0; i < angles.size(); ++i)
        QVERIFY2(angleLines.value(i).startsWith(angles[i]), qPrintable(angleLines.value(i)));
    QCOMPARE(texts(ws.CoordList), coords);
    if (sourceType != QLatin1String("M47"))
        QCOMPARE(angleLines.constLast(), QString(QChar(0x1A)));

    // What the window shows of it.
    QCOMPARE(m_form->Page->currentIndex(), 1);
    QCOMPARE(m_form->Page->tabText(1), tab1);
    QCOMPARE(m_form->Page->tabText(2), QString::fromLatin1(core::coordWord(coordOrder).data()));
    QVERIFY(m_form->Kaydet->isVisible());
    QVERIFY(m_form->Page->isEnabled());
    QCOMPARE(m_form->ListBox1->model()->rowCount(), angleLines.size());
    QCOMPARE(m_form->ListBox2->model()->rowCount(), coords.size());
    QCOMPARE(m_form->ListBox2->model()->index(0, 0).data().toString(), coords.constFirst());
    // The open command and the command line name the file in the caption; a drop leaves it.
    QCOMPARE(m_form->windowTitle(), caption(route == QLatin1String("drop") ? QString() : path));
}

void MainWindowTest::openCommandCancelled()
{
    m_form = start();
    openByCommand(fixture(Ada));
    const QString title = m_form->windowTitle();

    m_ui->cancelOpen();
    m_form->Open1->trigger();

    QCOMPARE(m_ui->openRequests.size(), 2);
    QCOMPARE(texts(m_form->workspace().AngleList), AdaAngles);
    QCOMPARE(m_form->windowTitle(), title);
    QCOMPARE(m_form->currentFile(), fixture(Ada));
}

void MainWindowTest::openDialogsFollowTheLastFile()
{
    QVERIFY(QDir(m_workDir->path()).mkpath(QStringLiteral("Is/Kat")));
    const QString folder = QDir::toNativeSeparators(m_workDir->path() + QStringLiteral("/Is/Kat/"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("ada.nkt")), folder + QStringLiteral("ada.nkt")));
    storeSetting(QStringLiteral("CoordOrder"), QStringLiteral("2"));
    m_form = start();

    openByCommand(folder + QStringLiteral("ada.nkt"));
    m_ui->cancelOpen();
    m_form->Open1->trigger();

    const m47::FileDialogRequest& first = m_ui->openRequests.at(0);
    QCOMPARE(first.title, QStringLiteral("Dosya"));
    QCOMPARE(first.defaultSuffix, QStringLiteral("m47"));
    QCOMPARE(
        first.filter,
        QStringLiteral("M47,GSI,NIKON,GTS7,SDR,LANDXML,TXT,NKT|*.m47;*.GSI;*.raw;*.gt7;*.sdr;*.xml;*.txt;*.csv;*.NKT"));
    QCOMPARE(first.fileName, QString());
    QCOMPARE(m_ui->openRequests.at(1).directory, folder);
    QCOMPARE(m_form->saveDialog().directory, folder);
    // The coordinate reader sets the save dialog for the chosen coordinate type.
    QCOMPARE(m_form->saveDialog().title, QStringLiteral("NKT"));
    QCOMPARE(m_form->saveDialog().defaultSuffix, QStringLiteral("nkt"));
    QCOMPARE(m_form->saveDialog().filter, QStringLiteral("nkt|*.nkt"));
}

void MainWindowTest::unsupportedFile_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("listsEmptied");
    QTest::addColumn<bool>("captionNamesIt");

    QTest::newRow("open command empties the lists and names the file") << "open command" << true << true;
    QTest::newRow("drop changes nothing") << "drop" << false << false;
}

void MainWindowTest::unsupportedFile()
{
    QFETCH(QString, route);
    QFETCH(bool, listsEmptied);
    QFETCH(bool, captionNamesIt);
    const QString notes = fixture(QStringLiteral("notes.doc"));
    openBy(route, {fixture(Ada)});
    const QString title = m_form->windowTitle();
    m_ui->boxAnswers << m47::IdOk;

    if (route == QLatin1String("drop"))
        QVERIFY(drop({notes}));
    else
        openByCommand(notes);

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, notes + QStringLiteral("\rDesteklenmeyen format\rDosya biçimi tanınmadı: notes.doc")
                                      + QStringLiteral(" (aranan biçimler: ")
                                      + QString::fromStdString(core::kindsLookedFor()) + QLatin1Char(')'));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::OkWarning);
    const core::Workspace& ws = m_form->workspace();
    QCOMPARE(QString::fromStdString(ws.SourceType), QStringLiteral("M47"));
    QCOMPARE(ws.AngleList.empty(), listsEmptied);
    QCOMPARE(ws.CoordList.empty(), listsEmptied);
    QCOMPARE(m_form->ListBox1->model()->rowCount(), listsEmptied ? 0 : AdaAngles.size());
    QCOMPARE(m_form->windowTitle(), captionNamesIt ? caption(notes) : title);
}

void MainWindowTest::batches_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("boxes"); // the first line of each box
    QTest::addColumn<QString>("sourceType");
    QTest::addColumn<QString>("title");

    const QString gsi = fixture(QStringLiteral("ada.gsi"));
    const QString m47 = fixture(Ada);
    const QString ncn = fixture(QStringLiteral("ada.ncn"));
    const QString notes = fixture(QStringLiteral("notes.doc"));
    const QString bad = fixture(QStringLiteral("bad.ncn"));
    QTest::newRow("command line opens all, caption names the first")
        << "command line" << QStringList{gsi, m47} << QStringList{} << "M47" << caption(gsi);
    QTest::newRow("command line warns and goes on")
        << "command line" << QStringList{notes, ncn} << QStringList{notes} << "NCN" << caption(notes);
    QTest::newRow("command line stops at a failure")
        << "command line" << QStringList{bad, m47} << QStringList{"'abc' is not a valid floating point value."} << "NCN"
        << caption(bad);
    QTest::newRow("drop of three, one unsupported")
        << "drop" << QStringList{ncn, notes, m47} << QStringList{notes} << "M47" << caption();
    QTest::newRow("drop stops at a failure")
        << "drop" << QStringList{bad, m47} << QStringList{"'abc' is not a valid floating point value."} << "NCN"
        << caption();
}

void MainWindowTest::batches()
{
    QFETCH(QString, route);
    QFETCH(QStringList, files);
    QFETCH(QStringList, boxes);
    QFETCH(QString, sourceType);
    QFETCH(QString, title);
    for (qsizetype i = 0; i < boxes.size(); ++i)
        m_ui->boxAnswers << m47::IdOk;

    openBy(route, files);

    QStringList shown;
    for (const StrictUi::Box& box : m_ui->boxes)
        shown << box.text.section(QLatin1Char('\r'), 0, 0);
    QCOMPARE(shown, boxes);
    QCOMPARE(QString::fromStdString(m_form->workspace().SourceType), sourceType);
    QCOMPARE(m_form->windowTitle(), title);
}

void MainWindowTest::unicodeNames_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("command line") << "command line";
    QTest::newRow("drop") << "drop";
    QTest::newRow("open command") << "open command";
}

void MainWindowTest::unicodeNames()
{
    QFETCH(QString, route);
    // Characters beyond code page 1254 as well as Turkish ones.
    const QString path = QDir::toNativeSeparators(m_workDir->path() + QStringLiteral("/Ölçüm şğı 測量.ncn"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("ada.ncn")), path));

    openBy(route, {path});

    QVERIFY2(m_ui->boxes.isEmpty(), qPrintable(m_ui->boxes.value(0).text));
    QCOMPARE(m_form->currentFile(), path);
    QCOMPARE(m_form->workspace().CoordList.size(), std::size_t{2});
    if (route != QLatin1String("drop"))
        QCOMPARE(m_form->windowTitle(), caption(path));
}

void MainWindowTest::bigFileShowsProgress()
{
    // Every file counts as big here.
    m_form = start({}, 0);
    QList<int> values;
    QStringList shown;
    connect(m_form->LoadBar, &QProgressBar::valueChanged, this, [&](int value) {
        values << value;
        shown << m_form->LoadBar->text();
    });

    openByCommand(fixture(Ada));

    QVERIFY(values.contains(50));
    QVERIFY(values.contains(90));
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    // Turkish writes the percent sign first.
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(shown[i], QStringLiteral("Yükleniyor %") + QString::number(values[i]));
    // Afterwards panel 0 shows the list types again.
    QVERIFY(!m_form->LoadBar->isVisibleTo(m_form->SBar));
    QCOMPARE(m_form->panelText(0), QStringLiteral("NCN / YDE"));
}

void MainWindowTest::windowKeepsPaintingWhileLoading()
{
    // Big enough for several steps of the load; every step lets the window's events run.
    const QString big = m_workDir->filePath(QStringLiteral("big.m47"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 60000; ++i) {
            const QByteArray n = QByteArray::number(i);
            file.write(i % 50 == 0 ? "A,S" + n + ",4512345.678,512345.678,105.250,1.550\r\n"
                                   : "C,P" + n
                                         + ",1234567,600000,0,125.4567,0,1.700,4512400.123,512380.456,104.321,0,0,"
                                           "0,0,0,0,0,KOSE\r\n");
        }
    }
    m_form = start({}, 0, 0);
    QList<int> progressSeen;
    bool listsTouched = false;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (m_form->Page->isEnabled())
            return;
        progressSeen << m_form->LoadBar->value();
        // The views see no list half-filled: nothing until the reader is done, then all of it.
        const int rows = m_form->ListBox1->model()->rowCount();
        listsTouched = listsTouched || (rows != 0 && rows != 60000);
        // A file dropped now waits for the load.
        if (progressSeen.size() == 1)
            QMetaObject::invokeMethod(
                m_form.get(), [this] { m_form->openFiles({fixture(QStringLiteral("ada.ncn"))}, false); },
                Qt::QueuedConnection);
    });
    ticker.start();

    openByCommand(big);
    ticker.stop();

    QVERIFY2(m_ui->boxes.isEmpty(), qPrintable(m_ui->boxes.value(0).text));
    QCOMPARE(m_form->workspace().AngleList.size(), std::size_t{60000});
    QVERIFY(!listsTouched);
    // The status bar's progress moved while the window kept handling its events.
    progressSeen.removeAll(0);
    QVERIFY2(std::set<int>(progressSeen.begin(), progressSeen.end()).size() >= 3,
             qPrintable(QString::number(progressSeen.size())));
    QVERIFY(std::is_sorted(progressSeen.begin(), progressSeen.end()));
    // Then the file asked for during the load opens.
    QTRY_COMPARE(m_form->workspace().SourceType, std::string("NCN"));
    QCOMPARE(m_form->workspace().CoordList.size(), std::size_t{2});
}

// ---------------------------------------------------------------------------------------------
// Settings dialog

void MainWindowTest::settingsDialog_data()
{
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Tamam applies and keeps the choice") << true << "XYZ / YMK"
                                                        << "1/1";
    QTest::newRow("İptal changes nothing") << false << "NCN / YDE"
                                           << "0/0";
}

void MainWindowTest::settingsDialog()
{
    QFETCH(bool, pressOk);
    QFETCH(QString, panel);
    QFETCH(QString, stored);
    m_form = start();
    QList<int> shownChoices; // angle, coordinate as the dialog opened
    QStringList titles;
    m_dialog = [&](QDialog& dialog) {
        auto& zaman = static_cast<m47::TFormZaman&>(dialog);
        dialog.show();
        shownChoices << zaman.angleChoice() << zaman.coordChoice();
        titles << dialog.windowTitle();
        clickChoice(zaman.RG2, 1); // YMK
        clickChoice(zaman.RG3, 1); // XYZ
        QTest::mouseClick(pressOk ? zaman.BitBtn1 : zaman.BitBtn2, Qt::LeftButton);
        return dialog.result();
    };

    m_form->Kriter1->trigger();

    QCOMPARE(shownChoices, (QList<int>{0, 0}));
    QCOMPARE(titles, QStringList{QStringLiteral("Ayarlar")});
    QCOMPARE(m_form->panelText(0), panel);
    QCOMPARE(m_form->Page->tabText(1), panel.section(QStringLiteral(" / "), 1));
    QCOMPARE(m_form->Page->tabText(2), panel.section(QStringLiteral(" / "), 0, 0));
    QCOMPARE(storedSetting(QStringLiteral("CoordOrder")) + QLatin1Char('/')
                 + storedSetting(QStringLiteral("AngleOrder")),
             stored);

    // Opened again, and after a restart, the dialog starts from the choice in force.
    m_form->Kriter1->trigger();
    restart();
    m_form->Kriter1->trigger();
    const QList<int> inForce = pressOk ? QList<int>{1, 1} : QList<int>{0, 0};
    QCOMPARE(shownChoices.mid(2), inForce + inForce);
    QCOMPARE(m_form->panelText(0), panel);
}

void MainWindowTest::tabOneCaptionFollowsSource()
{
    m_form = start();
    m_dialog = [](QDialog& dialog) {
        auto& zaman = static_cast<m47::TFormZaman&>(dialog);
        dialog.show();
        zaman.selectChoices(1, 1);
        QTest::mouseClick(zaman.BitBtn1, Qt::LeftButton);
        return dialog.result();
    };
    m_form->Kriter1->trigger();
    QCOMPARE(m_form->Page->tabText(1), QStringLiteral("YMK"));

    openByCommand(fixture(QStringLiteral("ada.gsi")));
    QCOMPARE(m_form->Page->tabText(1), QStringLiteral("M47"));
    QCOMPARE(m_form->Page->tabText(2), QStringLiteral("XYZ"));

    openByCommand(fixture(Ada));
    QCOMPARE(m_form->Page->tabText(1), QStringLiteral("YMK"));
    QCOMPARE(m_form->panelText(0), QStringLiteral("XYZ / YMK"));
}

// ---------------------------------------------------------------------------------------------
// Deleting lines

void MainWindowTest::deleteByKey_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("coordOrder");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("named");

    const int ok = m47::IdOk;
    const int cancel = m47::IdCancel;
    QTest::newRow("angle line names its point") << Ada << 0 << 1 << 1 << ok << 0 << "P12";
    QTest::newRow("first line by key") << Ada << 0 << 1 << 0 << ok << 0 << "ST1";
    QTest::newRow("NCN line names its X") << "ada.ncn" << 0 << 2 << 0 << ok << 0 << "4512345.678";
    QTest::newRow("XYZ line names its Y") << "ada.xyz" << 1 << 2 << 0 << ok << 0 << "450123.456";
    QTest::newRow("NKT line names its Z") << "ada.nkt" << 2 << 2 << 1 << ok << 0 << "123.400";
    QTest::newRow("NKT count line names 0") << "ada.nkt" << 2 << 2 << 0 << ok << 0 << "0";
    QTest::newRow("job record names C") << "ada.gsi" << 0 << 1 << 1 << ok << 0 << "C";
    QTest::newRow("modifiers do not matter")
        << "ten.ncn" << 0 << 2 << 4 << ok << int(Qt::ShiftModifier | Qt::ControlModifier) << "4512005.000";
    QTest::newRow("cancel keeps the line") << "ten.ncn" << 0 << 2 << 4 << cancel << 0 << "4512005.000";
}

void MainWindowTest::deleteByKey()
{
    QFETCH(QString, file);
    QFETCH(int, coordOrder);
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(int, modifiers);
    QFETCH(QString, named);
    storeSetting(QStringLiteral("CoordOrder"), QString::number(coordOrder));
    m_form = start();
    openByCommand(fixture(file));
    if (tab != 1)
        clickTab(tab);
    QCOMPARE(m_form->Page->currentIndex(), tab);
    QListView* list = listOfTab(tab);
    const core::LineList& lines = tab == 1 ? m_form->workspace().AngleList : m_form->workspace().CoordList;
    const QStringList before = texts(lines);
    const core::LineList index = m_form->workspace().IndexList;
    const QStringList others = texts(tab == 1 ? m_form->workspace().CoordList : m_form->workspace().AngleList);
    m47::selectLine(list, row);
    m_ui->boxAnswers << answer;

    pressDelete(Qt::KeyboardModifiers(modifiers));

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, named + QStringLiteral("\rSatır Silinecek"));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::OkCancelWarning);
    QStringList expected = before;
    if (answer == m47::IdOk)
        expected.removeAt(row);
    QCOMPARE(texts(lines), expected);
    QCOMPARE(list->model()->rowCount(), expected.size());
    // The following line is selected now, or still the same one after Cancel.
    QCOMPARE(m47::selectedLine(list), row);
    // Only the one list changes.
    QCOMPARE(texts(tab == 1 ? m_form->workspace().CoordList : m_form->workspace().AngleList), others);
    QCOMPARE(texts(m_form->workspace().IndexList), texts(index));
}

void MainWindowTest::deleteLastLineLeavesNoSelection()
{
    m_form = start();
    openByCommand(fixture(QStringLiteral("ten.ncn")));
    clickTab(2);
    m47::selectLine(m_form->ListBox2, 9);
    m_ui->boxAnswers << m47::IdOk;

    pressDelete();
    QCOMPARE(m_form->workspace().CoordList.size(), std::size_t{9});
    QCOMPARE(m47::selectedLine(m_form->ListBox2), -1);

    pressDelete();
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_form->workspace().CoordList.size(), std::size_t{9});
}

void MainWindowTest::rightClickActsOnTheLineUnderThePointer_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("clicked"); // -1: below the last line
    QTest::addColumn<QString>("named"); // empty: no menu

    QTest::newRow("tab 2: the clicked line, not the selected one") << 2 << 1 << 5 << "4512006.000";
    QTest::newRow("tab 1: the clicked job record") << 1 << 7 << 2 << "C";
    QTest::newRow("without a selection before") << 2 << -1 << 3 << "4512004.000";
    QTest::newRow("first line selected, never offered") << 2 << 4 << 0 << "";
    QTest::newRow("below the last line: no menu, selection kept") << 2 << 4 << -1 << "";
}

void MainWindowTest::rightClickActsOnTheLineUnderThePointer()
{
    QFETCH(int, tab);
    QFETCH(int, selectedBefore);
    QFETCH(int, clicked);
    QFETCH(QString, named);
    m_form = start();
    openByCommand(fixture(QStringLiteral("ten.ncn")));
    if (tab != 1)
        clickTab(tab);
    QListView* list = listOfTab(tab);
    const core::LineList& lines = tab == 1 ? m_form->workspace().AngleList : m_form->workspace().CoordList;
    m47::selectLine(list, selectedBefore);
    QStringList expected = texts(lines);
    const int count = list->model()->rowCount();
    QVERIFY(count < 20); // room below the last line
    const QRect lastLine = list->visualRect(list->model()->index(count - 1, 0));
    const QPoint at = clicked >= 0 ? list->visualRect(list->model()->index(clicked, 0)).center()
                                   : QPoint(lastLine.center().x(), lastLine.bottom() + 20);
    QVERIFY(list->viewport()->rect().contains(at));
    int selectedAtMenu = -2;
    connect(m_form->PopupMenu1, &QMenu::aboutToShow, this, [&] { selectedAtMenu = m47::selectedLine(list); });

    clickThroughWindow(list->viewport(), Qt::RightButton, at);

    const bool menu = !named.isEmpty();
    QCOMPARE(m_form->PopupMenu1->isVisible(), menu);
    QCOMPARE(m47::selectedLine(list), clicked >= 0 ? clicked : selectedBefore);
    if (!menu) {
        QCOMPARE(selectedAtMenu, -2);
        return;
    }
    QCOMPARE(selectedAtMenu, clicked);
    m_ui->boxAnswers << m47::IdOk;
    m_form->Sil1->trigger();
    m_form->PopupMenu1->close();
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, named + QStringLiteral("\rSatır Silinecek"));
    expected.removeAt(clicked);
    QCOMPARE(texts(lines), expected);
    QCOMPARE(m47::selectedLine(list), clicked);
}

void MainWindowTest::shownLineIsSelectedAfterATabChange_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("ctrlClick"); // on the shown line, before Delete
    QTest::addColumn<QString>("named"); // empty: Delete does nothing

    QTest::newRow("tab 1: Delete deletes the line that shows") << 1 << false << "ST1";
    QTest::newRow("tab 2: Delete deletes the line that shows") << 2 << false << "4512345.678";
    QTest::newRow("Ctrl+click leaves no line showing, Delete does nothing") << 2 << true << "";
}

void MainWindowTest::shownLineIsSelectedAfterATabChange()
{
    QFETCH(int, tab);
    QFETCH(bool, ctrlClick);
    QFETCH(QString, named);
    m_form = start();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    openByCommand(fixture(Ada));
    // The reader leaves tab 1 showing; changing to the tab gives its list the focus.
    clickTab(2);
    if (tab == 1)
        clickTab(1);
    QListView* list = listOfTab(tab);
    QCOMPARE(m_form->focusWidget(), list);
    const core::LineList& lines = tab == 1 ? m_form->workspace().AngleList : m_form->workspace().CoordList;
    QStringList expected = texts(lines);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(m47::selectedLine(list), 0);
    if (ctrlClick) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(!list->currentIndex().isValid());
        QCOMPARE(m47::selectedLine(list), -1);
    }
    if (!named.isEmpty())
        m_ui->boxAnswers << m47::IdOk;

    pressDelete();

    if (named.isEmpty()) {
        QVERIFY(m_ui->boxes.isEmpty());
        QCOMPARE(texts(lines), expected);
        return;
    }
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, named + QStringLiteral("\rSatır Silinecek"));
    expected.removeFirst();
    QCOMPARE(texts(lines), expected);
    QCOMPARE(m47::selectedLine(list), 0);
    QCOMPARE(list->currentIndex().row(), 0);
}

// ---------------------------------------------------------------------------------------------
// Tabs, menu, layout

void MainWindowTest::tabRules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("showing");
    QTest::addColumn<bool>("saveButton");
    QTest::addColumn<QString>("focus");

    QTest::newRow("tab 1 before any file goes back") << "" << 1 << 0 << false << "";
    QTest::newRow("tab 2 before any file goes back") << "" << 2 << 0 << false << "";
    QTest::newRow("tab 3 before any file goes back") << "" << 3 << 0 << false << "";
    QTest::newRow("tab 1 focuses the angle list") << Ada << 1 << 1 << true << "ListBox1";
    QTest::newRow("tab 2 focuses the coordinate list") << Ada << 2 << 2 << true << "ListBox2";
    QTest::newRow("tab 3 with points stays") << Ada << 3 << 3 << true << "";
    QTest::newRow("tab 2 without coordinates goes back") << "empty.m47" << 2 << 0 << false << "";
}

void MainWindowTest::tabRules()
{
    QFETCH(QString, file);
    QFETCH(int, tab);
    QFETCH(int, showing);
    QFETCH(bool, saveButton);
    QFETCH(QString, focus);
    m_form = start();
    if (file == QLatin1String("empty.m47")) {
        // A raw file without records: both lists empty.
        const QString empty = m_workDir->filePath(file);
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        openByCommand(empty);
    } else if (!file.isEmpty()) {
        openByCommand(fixture(file));
    }
    // Start from tab 0, where the save button is hidden.
    m_form->Page->setCurrentIndex(0);
    QVERIFY(!m_form->Kaydet->isVisible());
    m_form->setFocus();

    clickTab(tab);

    QCOMPARE(m_form->Page->currentIndex(), showing);
    QCOMPARE(m_form->Kaydet->isVisible(), saveButton);
    if (!focus.isEmpty())
        QCOMPARE(m_form->focusWidget()->objectName(), focus);
    QVERIFY(m_ui->boxes.isEmpty());
}

void MainWindowTest::applicationMenuPress_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("opens");

    QTest::newRow("left press at the left end of Dosya opens") << "left end" << int(Qt::LeftButton) << true;
    QTest::newRow("left press at the right end of Dosya opens") << "right end" << int(Qt::LeftButton) << true;
    QTest::newRow("left press on the second tab does not") << "second tab" << int(Qt::LeftButton) << false;
    QTest::newRow("right press on Dosya does not") << "left end" << int(Qt::RightButton) << false;
}

void MainWindowTest::applicationMenuPress()
{
    QFETCH(QString, place);
    QFETCH(int, button);
    QFETCH(bool, opens);
    m_form = start();
    m_form->move(20, 20);
    openByCommand(fixture(Ada));
    QTabBar* bar = m_form->Page->tabBar();
    const QRect dosya = bar->tabRect(0);
    // The tab is wider than 40 pixels, so its right end lies beyond a fixed 40-pixel zone.
    QVERIFY(dosya.right() >= 40);
    const int x = place == QLatin1String("left end")    ? dosya.left()
                  : place == QLatin1String("right end") ? dosya.right()
                                                        : bar->tabRect(1).left();
    const QPoint at(x, bar->height() / 2);

    QTest::mousePress(bar, Qt::MouseButton(button), {}, at);

    QCOMPARE(m_form->PMenu1->isVisible(), opens);
    if (opens) {
        QCOMPARE(m_form->PMenu1->pos(), m_form->pos() + QPoint(8, 30));
        QCOMPARE(m_form->PMenu1->width(), 200);
        // The press also chose the first tab, which hides the save button.
        QCOMPARE(m_form->Page->currentIndex(), 0);
        QVERIFY(!m_form->Kaydet->isVisible());
    }
    QTest::mouseRelease(bar, Qt::MouseButton(button), {}, at);
    m_form->PMenu1->close();
}

void MainWindowTest::menuEntriesAndPicture_data()
{
    QTest::addColumn<QString>("entry"); // a menu entry, keys, or "picture"
    QTest::addColumn<QString>("dialog");

    QTest::newRow("Dosya Aç runs the open dialog") << "Dosya Aç"
                                                   << "";
    QTest::newRow("Ayarlar runs the settings dialog") << "Ayarlar"
                                                      << "FormZaman";
    QTest::newRow("Hakkında runs the about box") << "Hakkında"
                                                 << "FormAbout";
    QTest::newRow("the picture runs the about box") << "picture"
                                                    << "FormAbout";
    QTest::newRow("Ctrl+O runs the open dialog") << "Ctrl+O"
                                                 << "";
    QTest::newRow("F1 runs the about box") << "F1"
                                           << "FormAbout";
}

void MainWindowTest::menuEntriesAndPicture()
{
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    m_form = start();
    if (dialog.isEmpty())
        m_ui->cancelOpen();

    if (entry == QLatin1String("picture")) {
        QTest::mouseClick(m_form->Image1, Qt::LeftButton);
    } else if (entry == QLatin1String("Ctrl+O") || entry == QLatin1String("F1")) {
        // With the menu closed, from the control that has the focus.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QVERIFY(!m_form->PMenu1->isVisible());
        QTest::keySequence(m_form->focusWidget() ? m_form->focusWidget() : m_form.get(), QKeySequence(entry));
    } else {
        QAction* action = nullptr;
        for (QAction* candidate : m_form->PMenu1->actions())
            if (candidate->text() == entry)
                action = candidate;
        QVERIFY(action);
        QVERIFY(!action->toolTip().isEmpty());
        action->trigger();
    }

    QCOMPARE(m_dialogsRun, dialog.isEmpty() ? QStringList{} : QStringList{dialog});
    QCOMPARE(m_ui->openRequests.size(), dialog.isEmpty() ? 1 : 0);
}

void MainWindowTest::saveButtonPlace()
{
    m_form = start();
    QCOMPARE(m_form->size(), QSize(861, 531));
    QCOMPARE(m_form->Kaydet->geometry(), QRect(760, 0, 100, 22));
    QCOMPARE(m_form->Kaydet->text(), QStringLiteral("Kaydet"));
    QCOMPARE(m_form->SBar->height(), 19);
}

void MainWindowTest::exitButtonClosesWithoutQuestion()
{
    m_form = start();
    openByCommand(fixture(Ada));
    QTabBar* bar = m_form->Page->tabBar();
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFrom(m_form->Page, QPoint(5, bar->height() / 2)));
    QVERIFY(m_form->PMenu1->isVisible());
    QCOMPARE(m_form->Cikis->text(), QStringLiteral("Çıkış"));
    QCOMPARE(m_form->Cikis->width(), 75);

    QTest::mouseClick(m_form->Cikis, Qt::LeftButton);

    QVERIFY(!m_form->PMenu1->isVisible());
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_ui->boxes.isEmpty());
}

void MainWindowTest::saveButtonRunsTheSaveCommand_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("firstLineShown");

    QTest::newRow("tab 2 writes the coordinate list") << 2 << "liste.ncn"
                                                      << "liste.ncn"
                                                      << R"(P12 450123.456 4512345.678 123.400 0 "------")";
    QTest::newRow("tab 1 writes the job and shows its new header") << 1 << "is1.dat"
                                                                   << "IS1.DAT"
                                                                   << " IS1,";
}

void MainWindowTest::saveButtonRunsTheSaveCommand()
{
    QFETCH(int, tab);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, firstLineShown);
    m_form = start();
    openByCommand(fixture(QStringLiteral("ada.gsi")));
    if (tab != 1)
        clickTab(tab);
    m_ui->answerSave(m_workDir->filePath(chosen));
    m_ui->boxAnswers << m47::IdOk;

    QTest::mouseClick(m_form->Kaydet, Qt::LeftButton);

    QCOMPARE(m_ui->saveRequests.size(), 1);
    QCOMPARE(m_ui->saveRequests[0].directory, QDir::toNativeSeparators(DataDir + QLatin1Char('/')));
    QVERIFY(QFile::exists(m_workDir->filePath(written)));
    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(m_ui->boxes[0].text.endsWith(QStringLiteral("Kaydedildi")));
    QVERIFY2(listOfTab(tab)->model()->index(0, 0).data().toString().startsWith(firstLineShown),
             qPrintable(listOfTab(tab)->model()->index(0, 0).data().toString()));
}

void MainWindowTest::saveButtonWritesAPointFile_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("written"); // empty: no file
    QTest::addColumn<QString>("box");
    QTest::addColumn<BoxStyle>("style");

    QTest::newRow("topcon file in the order chosen")
        << 6 << "ada.txt"
        << "Topcon" << QByteArray("P12,450123.456,4512345.678,123.400\r\nP13,450200.000,4512400.000,101.000\r\n")
        << "{d}ada.txt Kaydedildi" << BoxStyle::Ok;
    QTest::newRow("a value GSI-8 cannot hold shows the error box and writes nothing")
        << 3 << "ada.gsi"
        << "GSI-8" << QByteArray()
        << "\"P12\" noktasının Y değeri (450123.456) GSI-8 alanına sığmıyor: en çok 8 hane. Dosya yazılmadı; GSI-16 "
           "seçin."
        << BoxStyle::OkError;
}

// Tab 2's save writes a point file of the list shown, with the options the dialog gave.
void MainWindowTest::saveButtonWritesAPointFile()
{
    QFETCH(int, filterIndex);
    QFETCH(QString, chosen);
    QFETCH(QString, kind);
    QFETCH(QByteArray, written);
    QFETCH(QString, box);
    QFETCH(BoxStyle, style);
    m_form = start();
    openByCommand(fixture(QStringLiteral("ada.gsi")));
    clickTab(2);
    m_ui->answerSave(m_workDir->filePath(chosen), filterIndex);
    m47::PointFileChoices choices;
    choices.topconOrder = QStringLiteral("PENZ");
    m_ui->answerPointFile(choices);
    m_ui->boxAnswers << m47::IdOk;

    QTest::mouseClick(m_form->Kaydet, Qt::LeftButton);

    QCOMPARE(m_ui->pointFileRequests.size(), 1);
    QCOMPARE(m_ui->pointFileRequests[0].first.kind, kind);
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, QString(box).replace(QStringLiteral("{d}"),
                                                       QDir::toNativeSeparators(m_workDir->path() + QLatin1Char('/'))));
    QCOMPARE(m_ui->boxes[0].style, style);
    QFile file(m_workDir->filePath(chosen));
    QCOMPARE(file.exists(), !written.isEmpty());
    if (!written.isEmpty()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
    }
}

// ---------------------------------------------------------------------------------------------
// Failures

// A field file of another instrument opens as observations; the points it leaves without
// coordinates are told once after the load, a file in feet is named in the status bar until a file
// in metres follows.
void MainWindowTest::otherInstrumentsFiles()
{
    m_form = start();
    m_ui->boxAnswers << m47::IdOk;
    openByCommand(fixture(QStringLiteral("../survey/nikon/ada.raw")));
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text,
             QStringLiteral("1 noktanın koordinatı hesaplanamadı: 1 noktada istasyonun yöneltmesi yok"));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::OkWarning);
    const core::Workspace& ws = m_form->workspace();
    QCOMPARE(QString::fromStdString(ws.SourceType), QStringLiteral("NIKON"));
    QCOMPARE(m_form->Page->tabText(1), QStringLiteral("YDE"));
    QCOMPARE(m_form->ListBox1->model()->rowCount(), 10);
    QCOMPARE(m_form->ListBox2->model()->rowCount(), 10);
    QCOMPARE(m_form->panelText(1), QStringLiteral("M47Format — Total Station veri dönüştürücü"));

    openByCommand(fixture(QStringLiteral("../survey/nikon/feet.raw")));
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_form->panelText(1), QStringLiteral("Dosyanın uzunlukları ABD ölçme fiti; metreye çevrildi"));
    openByCommand(fixture(Ada));
    QCOMPARE(m_form->panelText(1), QStringLiteral("M47Format — Total Station veri dönüştürücü"));
}

void MainWindowTest::errorBoxAfterBadLine()
{
    m_form = start();
    openByCommand(fixture(Ada));
    clickTab(2);
    bool restoredWhileShown = false;
    m_ui->whileBoxShows = [&](const StrictUi::Box&) {
        restoredWhileShown = !QApplication::overrideCursor() && m_form->Page->isEnabled();
    };
    m_ui->boxAnswers << m47::IdOk;

    openByCommand(fixture(QStringLiteral("bad.ncn")));

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, QStringLiteral("'abc' is not a valid floating point value."));
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("M47Format"));
    QCOMPARE(m_ui->boxes[0].style, BoxStyle::OkError);
    QVERIFY2(restoredWhileShown, "cursor and tabs come back before the box shows");
    QCOMPARE(m_form->Page->currentIndex(), 2);
    // The lines read before the failing one stay, in the lists and on the screen.
    const core::Workspace& ws = m_form->workspace();
    QCOMPARE(texts(ws.CoordList), (QStringList{QStringLiteral(R"(P1 450001.000 4512001.000 101.000 0 "A")"),
                                               QStringLiteral(R"(P2 450002.000 4512002.000 102.000 0 "B")")}));
    QCOMPARE(ws.AngleList.size(), std::size_t{2});
    QCOMPARE(ws.SourceList.size(), std::size_t{4});
    QCOMPARE(m_form->ListBox2->model()->rowCount(), 2);
    QCOMPARE(m_form->ListBox1->model()->rowCount(), 2);
    // Every tab can be chosen again.
    clickTab(1);
    QCOMPARE(m_form->Page->currentIndex(), 1);
}

void MainWindowTest::readFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // when given, the file is made with them
    QTest::addColumn<QString>("saveTitle"); // set once the reader has the file's lines

    QTest::newRow("empty coordinate list") << "empty.ncn"
                                           << "List index out of bounds (0)" << QByteArray() << "";
    QTest::newRow("missing file") << "missing.m47"
                                  << "" << QByteArray() << "";
    QTest::newRow("bad field with Turkish letters named whole")
        << "turkce.ncn"
        << "'AğaçşıİÇ58269' is not a valid floating point value."
        << QByteArray("P1 A\xF0"
                      "a\xE7\xFE\xFD\xDD\xC7"
                      "58269 4512001.000 101.000\r\n")
        << "NCN";
}

void MainWindowTest::readFailures()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, saveTitle);
    const QString path = bytes.isEmpty() ? fixture(file) : QDir::toNativeSeparators(m_workDir->filePath(file));
    if (!bytes.isEmpty()) {
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly));
        QCOMPARE(made.write(bytes), bytes.size());
    }
    if (text.isEmpty()) {
        // The text the core gives for the same file.
        try {
            core::loadFileLines(core::pathFromUtf8(path.toStdString()));
            QFAIL("the file should not exist");
        } catch (const std::exception& failure) {
            text = QString::fromStdString(failure.what());
        }
        QVERIFY(text.startsWith(QStringLiteral("Cannot open file \"")));
    }
    m_ui->boxAnswers << m47::IdOk;

    m_form = start({path});

    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text, text);
    QCOMPARE(m_ui->boxes[0].caption, QStringLiteral("M47Format"));
    QVERIFY(m_form->Page->isEnabled());
    QVERIFY(!m_form->Kaydet->isVisible());
    QCOMPARE(m_form->saveDialog().title, saveTitle);
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
