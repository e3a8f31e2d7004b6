#include "save/SaveCommand.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/JobFormat.h"
#include "core/ListFile.h"
#include "core/Workspace.h"
#include "save/JobPaths.h"

#include "tests/core/JobLines.h"
#include "tests/save/WriteBlockers.h"
#include "tests/support/Skip.h"
#include "tests/support/StrictUi.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using m47::BoxStyle;
using m47::IdCancel;
using m47::IdOk;

namespace {

// What makes a write fail in a fault test.
enum class Blocker { None, ReadOnlyFolder, FileSizeLimit, HeldOpen, HeldOpenForReading };

const QString kQuestion = QStringLiteral("Dosyası var. Üzerine yazılsınmı?");

core::LineList lineList(std::initializer_list<std::string_view> lines)
{
    core::LineList out;
    for (std::string_view line : lines)
        out.push_back(line);
    return out;
}

const core::JobTime kReadTime{2023, 11, 2, 8, 5, 0};

// A job as the coordinate reader leaves it: the DAT header counts the records, the INX header the
// records plus 2; cp1254 bytes in a point name.
void fillJob(core::Workspace& ws, int records)
{
    ws.AngleList.clear();
    ws.IndexList.clear();
    for (int i = 1; i <= records; ++i) {
        const std::string name = (i == 1 ? "\xDE" : "P") + std::to_string(i);
        ws.AngleList.push_back(testutil::jobRecord(name, "4512345.678", "450123.456", "123.400"));
        ws.IndexList.push_back(testutil::indexLine(name));
    }
    ws.AngleList.insert(0, core::jobHeader("OKUNAN", records, kReadTime, core::HeaderForm::Dat));
    ws.AngleList.push_back(core::EndMarker);
    ws.IndexList.insert(0, core::jobHeader("OKUNAN", records + 2, kReadTime, core::HeaderForm::Inx));
    ws.IndexList.push_back(core::EndMarker);
}

core::Workspace workspaceFor(const QString& source)
{
    core::Workspace ws;
    ws.SourceType = source.toStdString();
    if (source == QLatin1String("M47"))
        ws.AngleList = lineList({"1 0.0000 100.0000 1.500", "  2 123.4560 99.8765 45.678 \xFE", "\x1A"});
    else
        fillJob(ws, 3);
    ws.CoordList = lineList({"\xDE"
                             "1 450123.456 4512345.678 123.400 S\xDD"
                             "NIR",
                             "P2 1.000 2.000 3.000 ------"});
    return ws;
}

QByteArray oldContent(const QString& name)
{
    return "old " + name.toUtf8() + "\r\n";
}

// The bytes of a list file: every line followed by CR LF.
QByteArray bytesOf(const core::LineList& lines)
{
    QByteArray bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append("\r\n");
    }
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool header(std::string_view line, const std::string& job, long long n, core::HeaderForm form, std::time_t from,
            std::time_t to)
{
    for (std::time_t t = from; t <= to; ++t)
        if (line == core::jobHeader(job, n, core::jobTimeFromEpoch(t, false), form))
            return true;
    return false;
}

// A fresh folder, a workspace and a save context around a scripted UI.
struct Harness
{
    QTemporaryDir dir;
    core::Workspace ws;
    m47::SaveDialogState dialog;
    StrictUi ui;
    int listsChanged = 0;
    QList<QPair<QString, int>> exports;
    std::time_t before = 0;
    std::time_t after = 0;

    QString path(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    // Files get the content oldContent(name); a name ending in "/" is a folder with one file in it,
    // which nothing can replace or delete as a file; the marks "!" and "@" after a name are the
    // test's own (immutable, held open).
    void create(const QStringList& entries) const
    {
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QDir(dir.path()).mkpath(entry + QStringLiteral("inner"));
                continue;
            }
            const bool marked = entry.endsWith(QLatin1Char('!')) || entry.endsWith(QLatin1Char('@'));
            const QString name = marked ? entry.chopped(1) : entry;
            QFile file(dir.filePath(name));
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(entry));
            file.write(oldContent(name));
        }
    }

    // Runs the command with the dialog answering `chosen`; gives the error text, empty when none.
    QString save(int tab, const QString& chosen, int filterIndex = 1)
    {
        ui.answerSave(dir.filePath(chosen), filterIndex);
        m47::SaveContext context{ws,
                                 tab,
                                 dialog,
                                 ui,
                                 [this](const QString& p, int index) { exports.append({p, index}); },
                                 [this] { ++listsChanged; }};
        before = std::time(nullptr);
        QString error;
        try {
            m47::KaydetClick(context);
        } catch (const core::FormatError& e) {
            error = QString::fromUtf8(e.what());
        }
        after = std::time(nullptr);
        return error;
    }

    // Name -> bytes of every entry in the folder; folders as "name/" with no bytes.
    QMap<QString, QByteArray> onDisk() const
    {
        QMap<QString, QByteArray> entries;
        const auto filter = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        for (const QFileInfo& info : QDir(dir.path()).entryInfoList(filter)) {
            if (info.isDir())
                entries.insert(fileKey(info.fileName()) + QLatin1Char('/'), {});
            else
                entries.insert(fileKey(info.fileName()), readAll(info.filePath()));
        }
        return entries;
    }

    // Windows file names do not tell case apart: mera.dat and MERA.DAT are one file there.
    static QString fileKey(const QString& name)
    {
#ifdef Q_OS_WIN
        return name.toLower();
#else
        return name;
#endif
    }

    // "name=old:other" the old content of other, "name=angle|coord|dat|inx" the bytes of that list as
    // the workspace holds it now, "name/" a folder.
    QMap<QString, QByteArray> expected(const QStringList& entries) const
    {
        QMap<QString, QByteArray> out;
        for (const QString& entry : entries) {
            const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
            if (eq < 0) {
                out.insert(fileKey(entry), {});
                continue;
            }
            const QString token = entry.mid(eq + 1);
            QByteArray bytes;
            if (token.startsWith(QLatin1String("old:")))
                bytes = oldContent(token.mid(4));
            else if (token == QLatin1String("angle") || token == QLatin1String("dat"))
                bytes = bytesOf(ws.AngleList);
            else if (token == QLatin1String("coord"))
                bytes = bytesOf(ws.CoordList);
            else if (token == QLatin1String("inx"))
                bytes = bytesOf(ws.IndexList);
            out.insert(fileKey(entry.left(eq)), bytes);
        }
        return out;
    }

    QStringList questionsAsked() const
    {
        return ui.boxTexts();
    }

    QStringList questionsAbout(const QStringList& names) const
    {
        QStringList out;
        for (const QString& name : names)
            out << path(name) + QLatin1Char('\r') + kQuestion;
        return out;
    }

    QString withFolder(QString text) const
    {
        return text.replace(QStringLiteral("{d}"), QDir::toNativeSeparators(dir.path() + QLatin1Char('/')));
    }
};

} // namespace

Q_DECLARE_METATYPE(Blocker)

class SaveCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogSettings_data();
    void dialogSettings();
    void onlyTheListTabsSave();
    void drawingTab_data();
    void drawingTab();
    void saves_data();
    void saves();
    void savingTwiceKeepsOneBackupOfTheFirstSave();
    void recordCount_data();
    void recordCount();
    void faults_data();
    void faults();
    void jobName_data();
    void jobName();
    void pointFiles_data();
    void pointFiles();
    void pointFileOptionsAreKept();
};

void SaveCommandTest::dialogSettings_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("angleOrder");
    QTest::addColumn<int>("coordOrder");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("filter");

    const QString cad = QStringLiteral("CAD32 *.cad|*.cad|AutoCAD *.dwg|*.dwg|DXF *.dxf|*.dxf");
    // Tab 2 offers the point files after its list.
    const QString points = QStringLiteral("|Leica GSI-16|*.gsi|Leica GSI-8|*.gsi|Sokkia SDR33|*.sdr|Nikon|*.csv"
                                          "|Topcon|*.txt|CASS|*.dat|LandXML 1.2|*.xml|CSV|*.csv");
    // clang-format off
    QTest::newRow("raw file, YDE")              << 1 << "M47" << 0 << 9 << "yde" << 1 << "YDE|*.yde";
    QTest::newRow("raw file, YMK")              << 1 << "M47" << 1 << 9 << "ymk" << 1 << "YMK|*.ymk";
    QTest::newRow("raw file, unknown type keeps the last") << 1 << "M47" << 2 << 0 << "prev" << 2 << "Prev|*.prv";
    QTest::newRow("GSI file is a job")          << 1 << "GSI" << 1 << 0 << "DAT" << 1 << "DAT|*.DAT";
    QTest::newRow("coordinate list is a job")   << 1 << "NKT" << 0 << 0 << "DAT" << 1 << "DAT|*.DAT";
    QTest::newRow("coordinates NCN")            << 2 << "M47" << 9 << 0 << "ncn" << 1 << "Ncn|*.ncn" + points;
    QTest::newRow("coordinates XYZ")            << 2 << "GSI" << 9 << 1 << "xyz" << 1 << "Xyz|*.xyz" + points;
    QTest::newRow("coordinates NKT")            << 2 << "NCN" << 9 << 2 << "nkt" << 1 << "Nkt|*.nkt" + points;
    QTest::newRow("coordinates, unknown type keeps the last") << 2 << "NCN" << 0 << -1 << "prev" << 2 << "Prev|*.prv";
    QTest::newRow("drawing, .dwg preselected")  << 3 << "M47" << 9 << 9 << "dwg" << 2 << cad;
    // clang-format on
}

// The dialog gets the tab's settings, the reader's title and no file name; cancelling it changes
// nothing else.
void SaveCommandTest::dialogSettings()
{
    QFETCH(int, tab);
    QFETCH(QString, source);
    QFETCH(int, angleOrder);
    QFETCH(int, coordOrder);
    QFETCH(QString, suffix);
    QFETCH(int, filterIndex);
    QFETCH(QString, filter);

    Harness h;
    h.ws = workspaceFor(source);
    h.ws.AngleOrder = angleOrder;
    h.ws.CoordOrder = coordOrder;
    h.dialog = {
        QStringLiteral("Koordinat dosyası"), QStringLiteral("prev"), QStringLiteral("Prev|*.prv"), 2, h.dir.path(), {}};
    const core::Workspace loaded = h.ws;
    h.create({QStringLiteral("kept.ncn")});

    h.ui.cancelSave();
    m47::SaveContext context{
        h.ws, tab, h.dialog, h.ui, [&](const QString&, int) { QFAIL("exported"); }, [&] { ++h.listsChanged; }};
    m47::KaydetClick(context);

    QCOMPARE(h.ui.saveRequests.size(), 1);
    const m47::FileDialogRequest& request = h.ui.saveRequests.first();
    QCOMPARE(request.defaultSuffix, suffix);
    QCOMPARE(request.filterIndex, filterIndex);
    QCOMPARE(request.filter, filter);
    QCOMPARE(request.title, QStringLiteral("Koordinat dosyası"));
    QCOMPARE(request.fileName, QString());
    QCOMPARE(request.directory, h.dir.path());

    QVERIFY(h.ui.boxes.isEmpty());
    QCOMPARE(h.listsChanged, 0);
    QCOMPARE(h.ws.AngleList.toVector(), loaded.AngleList.toVector());
    QCOMPARE(h.ws.IndexList.toVector(), loaded.IndexList.toVector());
    QCOMPARE(h.onDisk(), h.expected({QStringLiteral("kept.ncn=old:kept.ncn")}));
}

// The button shows on tabs 1 to 3 only; anywhere else the command does nothing at all.
void SaveCommandTest::onlyTheListTabsSave()
{
    for (const int tab : {0, 4}) {
        Harness h;
        h.ws = workspaceFor(QStringLiteral("GSI"));
        h.create({QStringLiteral("a.dwg")});
        QCOMPARE(h.save(tab, QStringLiteral("a.dwg")), QString());
        QVERIFY(h.ui.saveRequests.isEmpty());
        QVERIFY(h.exports.isEmpty());
        QCOMPARE(h.onDisk(), h.expected({QStringLiteral("a.dwg=old:a.dwg")}));
    }
}

void SaveCommandTest::drawingTab_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QStringList>("after");

    // clang-format off
    QTest::newRow("new .cad file")             << QStringList{} << QList<int>{} << 1 << true << QStringList{};
    // The export's own transaction backs the drawing up as it replaces it, so that a failed export
    // leaves an older backup as it was.
    QTest::newRow("existing drawing stays untouched for the export to back up and replace")
        << QStringList{"plan.dwg"} << QList<int>{IdOk} << 2 << true
        << QStringList{"plan.dwg=old:plan.dwg"};
    QTest::newRow("cancel keeps the drawing")
        << QStringList{"plan.dwg"} << QList<int>{IdCancel} << 2 << false << QStringList{"plan.dwg=old:plan.dwg"};
    // clang-format on
}

// Tab 3 asks about an existing file, then hands the name and the dialog's closing filter to the
// export, which backs the file up and replaces it; no message of its own.
void SaveCommandTest::drawingTab()
{
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, answers);
    QFETCH(int, filterIndex);
    QFETCH(bool, exported);
    QFETCH(QStringList, after);

    Harness h;
    h.ws = workspaceFor(QStringLiteral("M47"));
    h.create(existing);
    h.ui.boxAnswers = answers;
    const QString name = filterIndex == 1 ? QStringLiteral("plan.cad") : QStringLiteral("plan.dwg");

    QCOMPARE(h.save(3, name, filterIndex), QString());

    QCOMPARE(h.questionsAsked(), h.questionsAbout(existing));
    using Export = QPair<QString, int>;
    const QList<Export> expectedExports = exported ? QList<Export>{{h.path(name), filterIndex}} : QList<Export>{};
    QCOMPARE(h.exports, expectedExports);
    QCOMPARE(h.dialog.filterIndex, filterIndex);
    QVERIFY(h.ui.plainMessages().isEmpty());
    QCOMPARE(h.onDisk(), h.expected(after));
}

void SaveCommandTest::saves_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("jobName"); // set when the headers are rebuilt

    using L = QStringList;
    using A = QList<int>;
    const int ok = IdOk;
    const int cancel = IdCancel;

    // Plain lists.
    QTest::newRow("angle list to a new file")
        << 1 << "M47"
        << "ada.yde" << L{} << A{} << L{} << L{"ada.yde=angle"} << "{d}ada.yde Kaydedildi" << QByteArray();
    QTest::newRow("angle list over an existing file: one question, backup holds the old bytes")
        << 1 << "M47"
        << "ada.ymk" << L{"ada.ymk"} << A{ok} << L{"ada.ymk"} << L{"ada.ymk=angle", "ada.ymk.~=old:ada.ymk"}
        << "{d}ada.ymk Kaydedildi" << QByteArray();
    QTest::newRow("coordinate list replaces an older backup")
        << 2 << "GSI"
        << "parsel.ncn" << L{"parsel.ncn", "parsel.ncn.~"} << A{ok} << L{"parsel.ncn"}
        << L{"parsel.ncn=coord", "parsel.ncn.~=old:parsel.ncn"} << "{d}parsel.ncn Kaydedildi" << QByteArray();
    QTest::newRow("cancel at the overwrite question touches nothing")
        << 2 << "M47"
        << "parsel.xyz" << L{"parsel.xyz"} << A{cancel} << L{"parsel.xyz"} << L{"parsel.xyz=old:parsel.xyz"} << ""
        << QByteArray();
    QTest::newRow("name outside cp1254 is written and backed up under its own name")
        << 2 << "NCN"
        << "harita Ω 日本.nkt" << L{"harita Ω 日本.nkt"} << A{ok} << L{"harita Ω 日本.nkt"}
        << L{"harita Ω 日本.nkt=coord", "harita Ω 日本.nkt.~=old:harita Ω 日本.nkt"}
        << "{d}harita Ω 日本.nkt Kaydedildi" << QByteArray();
#ifndef Q_OS_WIN
    // Where "?" may stand in a file name, the name's 8-bit form must not be what is replaced.
    QTest::newRow("name outside cp1254 leaves the file of its 8-bit form alone")
        << 2 << "NCN"
        << "Ω.ncn" << L{"Ω.ncn", "?.ncn"} << A{ok} << L{"Ω.ncn"}
        << L{"Ω.ncn=coord", "Ω.ncn.~=old:Ω.ncn", "?.ncn=old:?.ncn"} << "{d}Ω.ncn Kaydedildi" << QByteArray();
#endif

    // Job file pairs.
    QTest::newRow("job as mera.dat with MERA.INX present")
        << 1 << "GSI"
        << "mera.dat" << L{"mera.dat", "MERA.INX"} << A{ok, ok} << L{"mera.dat", "MERA.INX"}
        << L{"mera.dat.~=old:mera.dat", "MERA.~INX=old:MERA.INX", "MERA.DAT=dat", "MERA.INX=inx"}
        << "{d}MERA.DAT\r{d}MERA.INX\rKaydedildi" << QByteArray("MERA");
    QTest::newRow("job as 'my job.dat': nothing is written under the chosen name")
        << 1 << "NCN"
        << "my job.dat" << L{"my job.dat"} << A{ok} << L{"my job.dat"}
        << L{"my job.dat.~=old:my job.dat", "MY.DAT=dat", "MY.INX=inx"} << "{d}MY.DAT\r{d}MY.INX\rKaydedildi"
        << QByteArray("MY");
    QTest::newRow("job as kadastro2024.dat keeps the last 8 characters")
        << 1 << "XYZ"
        << "kadastro2024.dat" << L{} << A{} << L{} << L{"STRO2024.DAT=dat", "STRO2024.INX=inx"}
        << "{d}STRO2024.DAT\r{d}STRO2024.INX\rKaydedildi" << QByteArray("STRO2024");
    QTest::newRow("job under the DAT name itself is asked about once")
        << 1 << "GSI"
        << "MERA.DAT" << L{"MERA.DAT"} << A{ok} << L{"MERA.DAT"}
        << L{"MERA.DAT.~=old:MERA.DAT", "MERA.DAT=dat", "MERA.INX=inx"} << "{d}MERA.DAT\r{d}MERA.INX\rKaydedildi"
        << QByteArray("MERA");
    QTest::newRow("existing pair: DAT then INX asked, older backup replaced")
        << 1 << "GSI"
        << "parsel 1.dat" << L{"PARSEL.DAT", "PARSEL.INX", "PARSEL.~DAT"} << A{ok, ok} << L{"PARSEL.DAT", "PARSEL.INX"}
        << L{"PARSEL.~DAT=old:PARSEL.DAT", "PARSEL.~INX=old:PARSEL.INX", "PARSEL.DAT=dat", "PARSEL.INX=inx"}
        << "{d}PARSEL.DAT\r{d}PARSEL.INX\rKaydedildi" << QByteArray("PARSEL");
    QTest::newRow("Turkish letter in the job name")
        << 1 << "GSI"
        << "çizim.dat" << L{} << A{} << L{} << L{"çIZIM.DAT=dat", "çIZIM.INX=inx"}
        << "{d}çIZIM.DAT\r{d}çIZIM.INX\rKaydedildi" << QByteArray("\xE7IZIM");
    QTest::newRow("job name outside cp1254: Unicode file names, '?' in the headers")
        << 1 << "GSI"
        << "Ωmega.dat" << L{} << A{} << L{} << L{"ΩMEGA.DAT=dat", "ΩMEGA.INX=inx"}
        << "{d}ΩMEGA.DAT\r{d}ΩMEGA.INX\rKaydedildi" << QByteArray("?MEGA");

    // Cancel at each question of a job.
    QTest::newRow("job: cancel at the overwrite question touches nothing")
        << 1 << "GSI"
        << "mera.dat" << L{"mera.dat", "MERA.INX"} << A{cancel} << L{"mera.dat"}
        << L{"mera.dat=old:mera.dat", "MERA.INX=old:MERA.INX"} << "" << QByteArray();
    QTest::newRow("job: cancel at the DAT question keeps the chosen file's backup")
        << 1 << "GSI"
        << "parsel 1.dat" << L{"parsel 1.dat", "PARSEL.DAT", "PARSEL.INX"} << A{ok, cancel}
        << L{"parsel 1.dat", "PARSEL.DAT"}
        << L{"parsel 1.dat.~=old:parsel 1.dat", "PARSEL.DAT=old:PARSEL.DAT", "PARSEL.INX=old:PARSEL.INX"} << ""
        << QByteArray("PARSEL");
    QTest::newRow("job: cancel at the INX question keeps the DAT's backup")
        << 1 << "GSI"
        << "parsel 1.dat" << L{"PARSEL.DAT", "PARSEL.INX"} << A{ok, cancel} << L{"PARSEL.DAT", "PARSEL.INX"}
        << L{"PARSEL.~DAT=old:PARSEL.DAT", "PARSEL.INX=old:PARSEL.INX"} << "" << QByteArray("PARSEL");
}

// Questions in order with their caption and icon, what is on disk afterwards (no temporary files
// included), the message, and on the job branch the rebuilt headers in the lists and the files.
void SaveCommandTest::saves()
{
    QFETCH(int, tab);
    QFETCH(QString, source);
    QFETCH(QString, chosen);
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, after);
    QFETCH(QString, message);
    QFETCH(QByteArray, jobName);

    Harness h;
    h.ws = workspaceFor(source);
    const core::Workspace loaded = h.ws;
    h.create(existing);
    h.ui.boxAnswers = answers;
    if (!message.isEmpty())
        h.ui.boxAnswers << IdOk;

    QCOMPARE(h.save(tab, chosen), QString());

    QCOMPARE(h.questionsAsked(), h.questionsAbout(questions));
    for (const StrictUi::Box& box : h.ui.boxes) {
        if (box.plain)
            continue;
        QCOMPARE(box.caption, QStringLiteral("Uyarı"));
        QCOMPARE(box.style, BoxStyle::OkCancelQuestion);
    }
    QCOMPARE(h.ui.plainMessages(), message.isEmpty() ? QStringList{} : QStringList{h.withFolder(message)});
    QCOMPARE(h.onDisk(), h.expected(after));
    QCOMPARE(h.ws.CoordList.toVector(), loaded.CoordList.toVector());

    if (jobName.isEmpty()) {
        QCOMPARE(h.listsChanged, 0);
        QCOMPARE(h.ws.AngleList.toVector(), loaded.AngleList.toVector());
        QCOMPARE(h.ws.IndexList.toVector(), loaded.IndexList.toVector());
        return;
    }
    // The rebuilt headers stay in the lists even when the save was cancelled afterwards.
    QCOMPARE(h.listsChanged, 1);
    const std::string job = jobName.toStdString();
    QVERIFY(header(h.ws.AngleList[0], job, 3, core::HeaderForm::Dat, h.before, h.after));
    QVERIFY(header(h.ws.IndexList[0], job, 3, core::HeaderForm::Inx, h.before, h.after));
    for (std::size_t i = 1; i < loaded.AngleList.size(); ++i)
        QCOMPARE(h.ws.AngleList[i], loaded.AngleList[i]);
    for (std::size_t i = 1; i < loaded.IndexList.size(); ++i)
        QCOMPARE(h.ws.IndexList[i], loaded.IndexList[i]);
}

void SaveCommandTest::savingTwiceKeepsOneBackupOfTheFirstSave()
{
    Harness h;
    h.ws = workspaceFor(QStringLiteral("GSI"));
    h.create({QStringLiteral("ada.ncn")});
    // Each save: the question about the file, then the message that it was saved.
    h.ui.boxAnswers = {IdOk, IdOk, IdOk, IdOk};

    QCOMPARE(h.save(2, QStringLiteral("ada.ncn")), QString());
    const QByteArray first = bytesOf(h.ws.CoordList);
    h.ws.CoordList.erase(0);
    QCOMPARE(h.save(2, QStringLiteral("ada.ncn")), QString());

    QCOMPARE(h.questionsAsked(), h.questionsAbout({QStringLiteral("ada.ncn"), QStringLiteral("ada.ncn")}));
    const QMap<QString, QByteArray> expected{{QStringLiteral("ada.ncn"), bytesOf(h.ws.CoordList)},
                                             {QStringLiteral("ada.ncn.~"), first}};
    QCOMPARE(h.onDisk(), expected);
}

void SaveCommandTest::recordCount_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("deleted");

    QTest::newRow("25 records") << 25 << 0;
    QTest::newRow("3 of 25 records deleted") << 25 << 3;
    QTest::newRow("job without points") << 0 << 0;
}

// Both headers carry N, the records between the DAT header and its end marker, whatever the reader
// had put there; both files end with the end marker line and CR LF.
void SaveCommandTest::recordCount()
{
    QFETCH(int, records);
    QFETCH(int, deleted);

    Harness h;
    h.ws.SourceType = "GSI";
    fillJob(h.ws, records);
    for (int i = 0; i < deleted; ++i) {
        h.ws.AngleList.erase(1);
        h.ws.IndexList.erase(1);
    }
    h.ui.boxAnswers = {IdOk};

    QCOMPARE(h.save(1, QStringLiteral("ada.dat")), QString());

    const QByteArray dat = readAll(h.path(QStringLiteral("ADA.DAT")));
    const QByteArray inx = readAll(h.path(QStringLiteral("ADA.INX")));
    QVERIFY(dat.endsWith("\r\n\x1A\r\n"));
    QVERIFY(inx.endsWith("\r\n\x1A\r\n"));
    const long long n = records - deleted;
    QVERIFY(header(dat.left(dat.indexOf("\r\n")).toStdString(), "ADA", n, core::HeaderForm::Dat, h.before, h.after));
    QVERIFY(header(inx.left(inx.indexOf("\r\n")).toStdString(), "ADA", n, core::HeaderForm::Inx, h.before, h.after));
    QCOMPARE(static_cast<long long>(dat.count("\r\n")), n + 2);
    QCOMPARE(static_cast<long long>(inx.count("\r\n")), n + 2);
}

void SaveCommandTest::faults_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<Blocker>("blocker");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("error"); // "write NAME|reason" or "backup NAME|reason"
    QTest::addColumn<QStringList>("after");

    using L = QStringList;
    using A = QList<int>;
    const int ok = IdOk;
    const Blocker none = Blocker::None;
    const Blocker readOnly = Blocker::ReadOnlyFolder;
    const Blocker full = Blocker::FileSizeLimit;
    const Blocker held = Blocker::HeldOpen;
    const Blocker heldReading = Blocker::HeldOpenForReading;

    // clang-format off
    QTest::newRow("read-only folder, new list")
        << 2 << "parsel.ncn" << L{} << readOnly << A{} << "write parsel.ncn|Erişim izni yok" << L{};
    QTest::newRow("read-only folder, existing list")
        << 2 << "parsel.ncn" << L{"parsel.ncn"} << readOnly << A{ok} << "write parsel.ncn|Erişim izni yok" << L{"parsel.ncn=old:parsel.ncn"};
    QTest::newRow("read-only folder, new job pair")
        << 1 << "is.dat" << L{} << readOnly << A{} << "write IS.DAT|Erişim izni yok" << L{};
    QTest::newRow("read-only folder, existing DAT")
        << 1 << "is 2.dat" << L{"IS.DAT", "IS.INX"} << readOnly << A{ok, ok} << "write IS.DAT|Erişim izni yok"
        << L{"IS.DAT=old:IS.DAT", "IS.INX=old:IS.INX"};
    QTest::newRow("folder that is a file")
        << 2 << "blocker/parsel.ncn" << L{"blocker"} << none << A{} << "write blocker/parsel.ncn|Yoldaki bir ad klasör değil" << L{"blocker=old:blocker"};
    QTest::newRow("job pair in a folder that is a file")
        << 1 << "blocker/is.dat" << L{"blocker"} << none << A{} << "write blocker/IS.DAT|Yoldaki bir ad klasör değil" << L{"blocker=old:blocker"};
    QTest::newRow("backup that cannot be written")
        << 2 << "parsel.ncn" << L{"parsel.ncn", "parsel.ncn.~/"} << none << A{ok} << "backup parsel.ncn|Bu ad bir klasörün"
        << L{"parsel.ncn=old:parsel.ncn", "parsel.ncn.~/"};
    QTest::newRow("DAT backup that cannot be written")
        << 1 << "is 2.dat" << L{"IS.DAT", "IS.INX", "IS.~DAT/"} << none << A{ok, ok} << "backup IS.DAT|Bu ad bir klasörün"
        << L{"IS.DAT=old:IS.DAT", "IS.INX=old:IS.INX", "IS.~DAT/"};
    QTest::newRow("INX backup that cannot be written: the DAT stays too")
        << 1 << "is 2.dat" << L{"IS.DAT", "IS.INX", "IS.~INX/"} << none << A{ok, ok} << "backup IS.INX|Bu ad bir klasörün"
        << L{"IS.DAT=old:IS.DAT", "IS.INX=old:IS.INX", "IS.~INX/"};
    QTest::newRow("target that cannot be replaced")
        << 2 << "parsel.ncn" << L{"parsel.ncn/"} << none << A{} << "write parsel.ncn|Bu ad bir klasörün" << L{"parsel.ncn/"};
    QTest::newRow("DAT that cannot be replaced: the INX is not written either")
        << 1 << "is 2.dat" << L{"IS.DAT/"} << none << A{} << "write IS.DAT|Bu ad bir klasörün" << L{"IS.DAT/"};
    QTest::newRow("INX that cannot be replaced: the DAT is not written either")
        << 1 << "is 2.dat" << L{"IS.INX/"} << none << A{} << "write IS.INX|Bu ad bir klasörün" << L{"IS.INX/"};
    QTest::newRow("write cut short: the old list stays in place, no backup made")
        << 2 << "parsel.ncn" << L{"parsel.ncn"} << full << A{ok} << "write parsel.ncn|Dosya izin verilen boyutu aşıyor"
        << L{"parsel.ncn=old:parsel.ncn"};
    QTest::newRow("DAT write cut short: the old pair and its backups stay")
        << 1 << "is 2.dat" << L{"IS.DAT", "IS.INX", "IS.~DAT"} << full << A{ok, ok} << "write IS.DAT|Dosya izin verilen boyutu aşıyor"
        << L{"IS.DAT=old:IS.DAT", "IS.INX=old:IS.INX", "IS.~DAT=old:IS.~DAT"};
    // A file marked "!" is immutable: its rename fails after the files before it were replaced.
    QTest::newRow("immutable INX: the DAT already replaced comes back, with its older backup")
        << 1 << "is 2.dat" << L{"IS.DAT", "IS.~DAT", "IS.INX!"} << none << A{ok, ok} << "write IS.INX|Erişim izni yok"
        << L{"IS.DAT=old:IS.DAT", "IS.~DAT=old:IS.~DAT", "IS.INX=old:IS.INX"};
    QTest::newRow("immutable INX: the chosen file removed comes back")
        << 1 << "mera.dat" << L{"mera.dat", "mera.dat.~", "MERA.INX!"} << none << A{ok, ok} << "write MERA.INX|Erişim izni yok"
        << L{"mera.dat=old:mera.dat", "mera.dat.~=old:mera.dat.~", "MERA.INX=old:MERA.INX"};
    QTest::newRow("immutable list: its backup stays the older one")
        << 2 << "parsel.ncn" << L{"parsel.ncn!", "parsel.ncn.~"} << none << A{ok} << "write parsel.ncn|Erişim izni yok"
        << L{"parsel.ncn=old:parsel.ncn", "parsel.ncn.~=old:parsel.ncn.~"};
    // Windows: the chosen file is open in another program ("@" marks it), which keeps it from being
    // copied (held exclusively) or replaced (held for reading).
    QTest::newRow("list open in another program")
        << 2 << "parsel.ncn" << L{"parsel.ncn@", "parsel.ncn.~"} << held << A{ok} << "backup parsel.ncn|" + QString::fromUtf8(core::msg::InUse.data())
        << L{"parsel.ncn=old:parsel.ncn", "parsel.ncn.~=old:parsel.ncn.~"};
    QTest::newRow("list open for reading in another program")
        << 2 << "parsel.ncn" << L{"parsel.ncn@", "parsel.ncn.~"} << heldReading << A{ok} << "write parsel.ncn|" + QString::fromUtf8(core::msg::InUse.data())
        << L{"parsel.ncn=old:parsel.ncn", "parsel.ncn.~=old:parsel.ncn.~"};
    QTest::newRow("INX open in another program: the DAT stays too")
        << 1 << "is 2.dat" << L{"IS.DAT", "IS.INX@"} << heldReading << A{ok, ok} << "write IS.INX|" + QString::fromUtf8(core::msg::InUse.data())
        << L{"IS.DAT=old:IS.DAT", "IS.INX=old:IS.INX"};
    // clang-format on
}

// A failure stops the save with the error that names the file, no success message follows, and
// every old file is still there, in place or as its backup; no temporary file is left behind.
void SaveCommandTest::faults()
{
    QFETCH(int, tab);
    QFETCH(QString, chosen);
    QFETCH(QStringList, existing);
    QFETCH(Blocker, blocker);
    QFETCH(QList<int>, answers);
    QFETCH(QString, error);
    QFETCH(QStringList, after);

    Harness h;
    h.ws = workspaceFor(tab == 1 ? QStringLiteral("GSI") : QStringLiteral("M47"));
    // Lists well over the size limit below; old files well under it.
    fillJob(h.ws, 100);
    for (int i = 0; i < 200; ++i)
        h.ws.CoordList.push_back("P" + std::to_string(i) + " 450123.456 4512345.678 123.400 ------");
    h.create(existing);
    h.ui.boxAnswers = answers;
    std::vector<std::unique_ptr<ImmutableFile>> immutable;
    QString heldFile;
    for (const QString& entry : existing) {
        if (entry.endsWith(QLatin1Char('@')))
            heldFile = h.dir.filePath(entry.chopped(1));
        if (!entry.endsWith(QLatin1Char('!')))
            continue;
        immutable.push_back(std::make_unique<ImmutableFile>(h.dir.filePath(entry.chopped(1))));
        if (!immutable.back()->works()) {
#ifdef Q_OS_LINUX
            M47_QSKIP("no immutable flag here (needs root and a file system that has it)");
#else
            QSKIP("no immutable flag on this platform");
#endif
        }
    }

    QString failure;
    if (blocker == Blocker::ReadOnlyFolder) {
        const ReadOnlyFolder locked(h.dir.path());
        if (!locked.works())
            M47_QSKIP("cannot make a folder refuse writes here (no permissions that apply, no immutable flag)");
        failure = h.save(tab, chosen);
    } else if (blocker == Blocker::FileSizeLimit) {
        const FileSizeLimit limit(4096);
        if (!limit.works()) {
#ifdef Q_OS_WIN
            QSKIP("no file size limit on this platform");
#else
            M47_QSKIP("the file size limit could not be set");
#endif
        }
        failure = h.save(tab, chosen);
    } else if (blocker == Blocker::HeldOpen || blocker == Blocker::HeldOpenForReading) {
        const HeldOpen open(heldFile, blocker == Blocker::HeldOpenForReading);
        if (!open.works())
            QSKIP("a file held open blocks replacing it on Windows only");
        failure = h.save(tab, chosen);
    } else {
        failure = h.save(tab, chosen);
    }

    const QString kind = error.section(QLatin1Char(' '), 0, 0);
    const QString name = error.section(QLatin1Char(' '), 1).section(QLatin1Char('|'), 0, 0);
    const QString reason = error.section(QLatin1Char('|'), 1);
    const std::string_view pattern = kind == QLatin1String("write") ? core::msg::CannotWrite : core::msg::CannotBackup;
    const std::string text = core::fillMessage(pattern, {h.path(name).toStdString(), reason.toStdString()});
    QCOMPARE(failure, QString::fromStdString(core::withFullStop(text)));
    QVERIFY(h.ui.plainMessages().isEmpty());
    QCOMPARE(h.onDisk(), h.expected(after));
    immutable.clear();
}

void SaveCommandTest::jobName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("Windows folders")            << "C:\\Is\\parsel.ncn"          << "PARSEL";
    QTest::newRow("last 8 characters")          << "/is/kadastro2024.gsi"        << "STRO2024";
    QTest::newRow("space ends the name")        << "/is/ada 12.ncn"              << "ADA";
    QTest::newRow("semicolon ends the name")    << "/is/a;b.dat"                 << "A";
    QTest::newRow("Turkish letters kept")       << "/is/çizim.gsi"               << "çIZIM";
    QTest::newRow("nothing before the dot")     << "/is/.ncn"                    << "NCN";
    QTest::newRow("no file name")               << "/is/"                        << "0";
    QTest::newRow("dot in a folder name")       << "/is.2/mera.dat"              << "MERA";
    QTest::newRow("character outside cp1254")   << "/is/Ωmega.dat"               << "ΩMEGA";
    QTest::newRow("outside cp1254 counts as one") << "/is/abcdefghijΩ.dat"       << "DEFGHIJΩ";
    QTest::newRow("outside the BMP counts as one") << "/is/x1234567\U0001D538.dat" << "1234567\U0001D538";
    // clang-format on
}

// The pair's file name keeps every character; in cp1254 it is the job name the core derives.
void SaveCommandTest::jobName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);

    QCOMPARE(m47::jobNameOf(path), name);
    QCOMPARE(core::utf8ToCp1254(name.toStdString()), core::JobName(core::utf8ToCp1254(path.toStdString())));
    QCOMPARE(m47::jobPathsOf(path).jobName, core::JobName(core::utf8ToCp1254(path.toStdString())));
}

// Tab 2's list as XYZ lines: a Turkish name and code, then a plain point.
core::LineList pointList()
{
    return lineList({"\xDE"
                     "1 4512345.678 450123.456 123.400 S\xDD"
                     "NIR",
                     "P2 2.000 1.000 3.000 ------"});
}

m47::PointFileChoices choicesWith(const std::function<void(m47::PointFileChoices&)>& change)
{
    m47::PointFileChoices choices;
    change(choices);
    return choices;
}

void SaveCommandTest::pointFiles_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("kind"); // as the options dialog names it; empty: not asked
    QTest::addColumn<std::optional<m47::PointFileChoices>>("choices"); // none: cancelled
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("after"); // file=bytes (UTF-8 text, CR LF ends written as \n)
    QTest::addColumn<QString>("message");

    const auto penz = choicesWith([](auto& c) { c.topconOrder = QStringLiteral("PENZ"); });
    const auto csv = choicesWith([](auto& c) {
        c.csvSeparator = QLatin1Char(';');
        c.csvDecimalComma = true;
        c.csvHeader = false;
        c.csvColumns = QStringLiteral("ad,x,y,z,kod");
    });
    const auto shorten = choicesWith([](auto& c) { c.shortenNames = true; });
    const QString refusal = QStringLiteral("\"Ş1\" nokta adı GSI-16 dosyasına yazılamaz: en çok 16 karakter; Türkçe "
                                           "harf, boşluk, +, - ve \" olmadan; 0 ile başlamadan. Dosya yazılmadı; "
                                           "adları kısaltmayı seçebilirsiniz.");
    // clang-format off
    QTest::newRow("topcon in the order chosen") << "n.txt" << 6 << "Topcon" << std::optional(penz) << QString()
        << QStringList{"kept.txt=old", "n.txt=Ş1,450123.456,4512345.678,123.400\nP2,1.000,2.000,3.000\n"}
        << "{d}n.txt Kaydedildi";
    QTest::newRow("csv with the choices of the dialog") << "n.csv" << 9 << "CSV" << std::optional(csv) << QString()
        << QStringList{"kept.txt=old", "n.csv=Ş1;4512345,678;450123,456;123,400;SİNIR\nP2;2,000;1,000;3,000;------\n"}
        << "{d}n.csv Kaydedildi";
    QTest::newRow("a typed extension picks its kind") << "n.xml" << 1 << "LandXML" << std::optional(m47::PointFileChoices{})
        << QString() << QStringList{"kept.txt=old", "n.xml=*"} << "{d}n.xml Kaydedildi";
    QTest::newRow("a name the kind cannot hold writes nothing") << "n.gsi" << 2 << "GSI-16"
        << std::optional(m47::PointFileChoices{}) << refusal << QStringList{"kept.txt=old"} << QString();
    QTest::newRow("shortened names are listed beside the file") << "n.gsi" << 2 << "GSI-16" << std::optional(shorten)
        << QString()
        << QStringList{"kept.txt=old",
                       "n.gsi=*110001+00000000000000_1 81..00+0000000450123456 82..00+0000004512345678 "
                       "83..00+0000000000123400 \n*110002+00000000000000P2 81..00+0000000000001000 "
                       "82..00+0000000000002000 83..00+0000000000003000 \n",
                       "n-adlar.txt=Eski ad\tYeni ad\nŞ1\t_1\n"}
        << "{d}n.gsi\r{d}n-adlar.txt\rKaydedildi";
    QTest::newRow("a list's own extension saves the list") << "n.xyz" << 2 << "" << std::optional<m47::PointFileChoices>()
        << QString() << QStringList{"kept.txt=old", "n.xyz=Ş1 4512345.678 450123.456 123.400 SİNIR\nP2 2.000 1.000 3.000 ------\n"}
        << "{d}n.xyz Kaydedildi";
    QTest::newRow("cancelled options write nothing") << "n.sdr" << 4 << "SDR33"
        << std::optional<m47::PointFileChoices>() << QString() << QStringList{"kept.txt=old"} << QString();
    // clang-format on
}

// A point file from tab 2: the options asked for the kind chosen, the file in place, or a refusal
// that leaves the folder as it was.
void SaveCommandTest::pointFiles()
{
    QFETCH(QString, chosen);
    QFETCH(int, filterIndex);
    QFETCH(QString, kind);
    QFETCH(std::optional<m47::PointFileChoices>, choices);
    QFETCH(QString, error);
    QFETCH(QStringList, after);
    QFETCH(QString, message);

    Harness h;
    h.ws = workspaceFor(QStringLiteral("NCN"));
    h.ws.CoordOrder = 1;
    h.ws.CoordList = pointList();
    QFile kept(h.dir.filePath(QStringLiteral("kept.txt")));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("old") == 3);
    kept.close();
    if (kind.isEmpty())
        ; // the list itself: no options
    else if (choices)
        h.ui.answerPointFile(*choices);
    else
        h.ui.cancelPointFile();
    if (!message.isEmpty())
        h.ui.boxAnswers << IdOk;

    QCOMPARE(h.save(2, chosen, filterIndex), error);

    QCOMPARE(h.ui.pointFileRequests.size(), kind.isEmpty() ? 0 : 1);
    if (!kind.isEmpty())
        QCOMPARE(h.ui.pointFileRequests[0].first.kind, kind);
    QCOMPARE(h.ui.plainMessages(), message.isEmpty() ? QStringList() : QStringList{h.withFolder(message)});
    QMap<QString, QByteArray> expected;
    for (const QString& entry : after) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        QString text = entry.mid(eq + 1);
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        expected.insert(entry.left(eq), QByteArray::fromStdString(core::utf8ToCp1254(text.toStdString())));
    }
    QMap<QString, QByteArray> onDisk = h.onDisk();
    // A LandXML file carries the time it was written: its frame is enough here.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.value() == "*" && onDisk.value(it.key()).startsWith("<?xml")
            && onDisk.value(it.key()).contains("<CgPoint"))
            onDisk[it.key()] = "*";
    }
    QCOMPARE(onDisk, expected);
}

// The dialog starts on the choices of the last point file, also of another kind.
void SaveCommandTest::pointFileOptionsAreKept()
{
    Harness h;
    h.ws = workspaceFor(QStringLiteral("NCN"));
    h.ws.CoordOrder = 1;
    h.ws.CoordList = pointList();
    const auto choices = choicesWith([](auto& c) {
        c.csvSeparator = QLatin1Char('\t');
        c.csvWithZ = false;
        c.tenthMillimetre = true;
    });
    h.ui.answerPointFile(choices);
    h.ui.answerPointFile(choices);
    h.ui.boxAnswers << IdOk << IdOk;
    QCOMPARE(h.save(2, QStringLiteral("a.csv"), 9), QString());
    QCOMPARE(h.save(2, QStringLiteral("a.txt"), 6), QString());
    QCOMPARE(h.ui.pointFileRequests.size(), 2);
    QVERIFY(h.ui.pointFileRequests[0].first.csv && !h.ui.pointFileRequests[0].first.gsiUnit);
    QCOMPARE(h.ui.pointFileRequests[0].second, m47::PointFileChoices{});
    QVERIFY(!h.ui.pointFileRequests[1].first.csv && h.ui.pointFileRequests[1].first.topconOrder);
    QCOMPARE(h.ui.pointFileRequests[1].second, choices);
    QCOMPARE(readAll(h.dir.filePath(QStringLiteral("a.csv"))), QByteArray("Nokta\tY\tX\tKod\r\n\xDE"
                                                                          "1\t450123.456\t4512345.678\tS\xDD"
                                                                          "NIR\r\nP2\t1.000\t2.000\t------\r\n"));
}

QTEST_GUILESS_MAIN(SaveCommandTest)
#include "SaveCommandTest.moc"
