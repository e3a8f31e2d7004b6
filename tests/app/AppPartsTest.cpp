// The pieces around the main window: the version text, folders of paths, the single instance, the
// drop wrapper, the about box's link, the line list model and view, reading a file with progress,
// Qt's Turkish texts and the number format.

#include "app/About.h"
#include "app/LineListView.h"
#include "app/Program.h"
#include "app/SingleInstance.h"
#include "app/UFileCatcher.h"
#include "base/Errors.h"
#include "core/LineList.h"
#include "tests/support/Skip.h"
#include "tests/support/StrictUi.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <clocale>
#include <cstring>

namespace {

const QString DataDir = QStringLiteral(M47_APP_TEST_DATA);

} // namespace

class AppPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void versionText_data();
    void versionText();
    void folderOf_data();
    void folderOf();
    void tempPathEndsInSeparator();

    void singleInstance();
    void staleInstanceNameIsTakenOver();

    void fileCatcher();

    void linkTarget_data();
    void linkTarget();
    void aboutBoxPointer_data();
    void aboutBoxPointer();
    void aboutBoxClicks_data();
    void aboutBoxClicks();

    void lineModelDecodesCodePage();
    void lineModelRemovesAndMeasures();
    void millionLineView();

    void turkishQtTexts();
    void numberFormatUnderCommaLocale();
};

void AppPartsTest::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("text");

    QTest::newRow("small numbers get a leading 0") << 3 << 4 << 15 << "030415";
    QTest::newRow("two-digit numbers stay") << 21 << 12 << 5 << "211205";
    QTest::newRow("three digits are not cut") << 100 << 2 << 3 << "1000203";
    QTest::newRow("all zero") << 0 << 0 << 0 << "000000";
}

void AppPartsTest::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(QString, text);
    QCOMPARE(m47::VersionText(major, minor, release), text);
}

void AppPartsTest::folderOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");

    QTest::newRow("slash") << "/is/kat/ada.ncn"
                           << "/is/kat/";
    QTest::newRow("backslash") << R"(C:\Is\Kat\ada.ncn)"
                               << R"(C:\Is\Kat\)";
    QTest::newRow("no folder") << "ada.ncn"
                               << "";
    QTest::newRow("folder only") << "/is/"
                                 << "/is/";
#ifdef Q_OS_WIN
    QTest::newRow("drive colon") << "C:ada.ncn"
                                 << "C:";
#endif
}

void AppPartsTest::folderOf()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(m47::folderOf(path), folder);
}

void AppPartsTest::tempPathEndsInSeparator()
{
    const QString temp = m47::TempPath();
    QVERIFY(temp.endsWith(QDir::separator()));
    QVERIFY(QDir(temp).exists());
}

// ---------------------------------------------------------------------------------------------

void AppPartsTest::singleInstance()
{
    const QString name = QStringLiteral("M47FormatTest-%1").arg(QCoreApplication::applicationPid());
    StrictUi ui;
    auto first = std::make_unique<m47::SingleInstance>(name);
    QVERIFY(m47::startAsOnlyInstance(*first, ui));
    QVERIFY(ui.boxes.isEmpty());

    m47::SingleInstance second(name);
    ui.boxAnswers << m47::IdOk;
    QVERIFY(!m47::startAsOnlyInstance(second, ui));
    QCOMPARE(ui.boxes.size(), 1);
    QCOMPARE(ui.boxes[0].text, QStringLiteral("Program çalışıyor!"));
    QCOMPARE(ui.boxes[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(ui.boxes[0].style, m47::BoxStyle::OkWarning);

    // Once the first copy has ended, the name is free again.
    first.reset();
    m47::SingleInstance third(name);
    QVERIFY(third.acquire());
}

void AppPartsTest::staleInstanceNameIsTakenOver()
{
#ifdef Q_OS_WIN
    QSKIP("a pipe name goes with its process on Windows");
#else
    // A copy that crashed leaves its socket file behind, with nobody listening.
    const QString name = QStringLiteral("M47FormatStale-%1").arg(QCoreApplication::applicationPid());
    const QString leftOver = QDir::tempPath() + QLatin1Char('/') + name;
    QFile file(leftOver);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    m47::SingleInstance instance(name);
    QVERIFY(instance.acquire());
    m47::SingleInstance later(name);
    QVERIFY(!later.acquire());
#endif
}

// ---------------------------------------------------------------------------------------------

void AppPartsTest::fileCatcher()
{
    const QString unicode = QDir::tempPath() + QStringLiteral("/Ölçüm 測量.gsi");
    const QString plain = QDir::tempPath() + QStringLiteral("/ada.m47");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(unicode), QUrl(QStringLiteral("https://www.example.com/x.m47")),
                  QUrl::fromLocalFile(plain)});
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QVERIFY(m47::TFileCatcher::bringsFiles(&drop));
    {
        m47::TFileCatcher catcher(&drop);
        QCOMPARE(catcher.count(), 2);
        QCOMPARE(catcher.name(0), QDir::toNativeSeparators(unicode));
        QCOMPARE(catcher.name(1), QDir::toNativeSeparators(plain));
        QVERIFY(!drop.isAccepted());
    }
    QVERIFY2(drop.isAccepted(), "the drop is answered when the catcher goes");

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://www.example.com/x.m47"))});
    QDropEvent webDrop(QPointF(1, 1), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!m47::TFileCatcher::bringsFiles(&webDrop));
}

// ---------------------------------------------------------------------------------------------

void AppPartsTest::linkTarget_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("target");

    const QString two = QStringLiteral("https://www.example.com -- https://www.example.org");
    QTest::newRow("left half gives the first") << two << 10 << "https://www.example.com";
    QTest::newRow("exactly half gives the first") << two << 248 << "https://www.example.com";
    QTest::newRow("right half gives the second") << two << 249 << "https://www.example.org";
    QTest::newRow("blanks alone separate too") << "a.example  b.example" << 400 << "b.example";
    QTest::newRow("one address is the whole caption") << "https://www.example.com" << 400 << "https://www.example.com";
    QTest::newRow("dashes inside an address without blanks stay")
        << "https://a--b.example" << 400 << "https://a--b.example";
}

void AppPartsTest::linkTarget()
{
    QFETCH(QString, caption);
    QFETCH(int, x);
    QFETCH(QString, target);
    QCOMPARE(m47::linkTarget(caption, x, 496), target);
}

void AppPartsTest::aboutBoxPointer_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("opened");

    QTest::newRow("left half opens the first address") << 100 << "https://www.example.com/";
    QTest::newRow("half width opens the first address") << 248 << "https://www.example.com/";
    QTest::newRow("right half opens the second address") << 300 << "https://www.example.org/";
}

void AppPartsTest::aboutBoxPointer()
{
    QFETCH(int, x);
    QFETCH(QString, opened);
    QList<QUrl> urls;
    m47::TFormAbout about([&](const QUrl& url) { urls << url; }, nullptr);
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("Hakkında"));
    QCOMPARE(about.size(), QSize(496, 249));
    QCOMPARE(about.Label4->text(), QStringLiteral("M47Format — Total Station veri dönüştürücü"));
    const QColor normal = about.palette().color(QPalette::WindowText);
    const QColor link = about.palette().color(QPalette::Link);
    QVERIFY(normal != link);
    const QPoint at(x, about.Label3->height() / 2);

    QTest::mouseMove(about.Label3, at);
    QCOMPARE(about.Label3->toolTip() + QLatin1Char('/'), opened);
    QCOMPARE(about.Label3->palette().color(QPalette::WindowText), link);

    QTest::mouseClick(about.Label3, Qt::LeftButton, {}, at);
    QCOMPARE(urls, QList<QUrl>{QUrl(opened)});
    QVERIFY(about.isVisible());

    QTest::mouseMove(about.Image, QPoint(10, 10));
    QCOMPARE(about.Label3->palette().color(QPalette::WindowText), normal);
}

void AppPartsTest::aboutBoxClicks_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("closes");

    QTest::newRow("picture closes") << "Image" << true;
    QTest::newRow("bottom line closes") << "Label4" << true;
    QTest::newRow("free surface closes") << "surface" << true;
    QTest::newRow("address line does not") << "Label1" << false;
    QTest::newRow("second address line does not") << "Label2" << false;
}

void AppPartsTest::aboutBoxClicks()
{
    QFETCH(QString, where);
    QFETCH(bool, closes);
    m47::TFormAbout about([](const QUrl&) {}, nullptr);
    about.show();
    QWidget* target = where == QLatin1String("surface") ? &about : about.findChild<QWidget*>(where);
    QVERIFY(target);
    // The parts cover the box's own surface, so a click there is sent to the box itself.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 5, target->height() / 2));
    QCOMPARE(about.isVisible(), !closes);
}

// ---------------------------------------------------------------------------------------------

void AppPartsTest::lineModelDecodesCodePage()
{
    core::LineList lines;
    lines.push_back("\xDE\xFE\xDD\xFD\xD0\xF0 \xC7\xE7\xD6\xF6\xDC\xFC");
    lines.push_back(std::string_view("\x1A", 1));
    m47::LineListModel model(lines, nullptr);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("ŞşİıĞğ ÇçÖöÜü"));
    QCOMPARE(model.index(1, 0).data().toString(), QString(QChar(0x1A)));
    QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
}

void AppPartsTest::lineModelRemovesAndMeasures()
{
    core::LineList lines;
    for (const char* line : {"a", "the widest line", "bb"})
        lines.push_back(line);
    m47::LineListModel model(lines, nullptr);
    QCOMPARE(model.widestLine(), 15);

    model.removeLine(1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(lines.size(), std::size_t{2});
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("bb"));
    QCOMPARE(model.widestLine(), 2);

    model.removeLine(5); // outside the list: nothing
    QCOMPARE(model.rowCount(), 2);

    // A line rewritten in place and a changed count both show.
    lines.replace(0, "z");
    model.linesChanged();
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("z"));
    lines.push_back("ccc");
    model.linesChanged();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.widestLine(), 3);
}

void AppPartsTest::millionLineView()
{
    constexpr int Count = 1'000'000;
    core::LineList lines;
    lines.reserve(Count, Count * 20);
    std::string line;
    for (int i = 0; i < Count; ++i) {
        line = "P" + std::to_string(i) + " 1.000 2.000";
        lines.push_back(line);
    }
    const std::string wide(300, 'W');
    lines.replace(Count / 2, wide);

    QWidget window;
    window.resize(400, 300);
    m47::LineListModel model(lines, nullptr);
    QListView* view = m47::createLineListView(&model, &window);
    view->resize(400, 300);
    window.show();
    QCoreApplication::processEvents();

    QCOMPARE(view->model()->rowCount(), Count);
    QVERIFY(view->uniformItemSizes());
    QCOMPARE(view->visualRect(model.index(0, 0)).height(), 14);
    // The list scrolls horizontally as far as its widest line, wherever that line is.
    const int textWidth = QFontMetrics(view->font()).horizontalAdvance(QString::fromStdString(wide));
    QVERIFY(view->horizontalScrollBar()->maximum() + view->viewport()->width() >= textWidth);
    view->scrollToBottom();
    QCOMPARE(view->indexAt(QPoint(5, view->viewport()->height() - 5)).row(), Count - 1);
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

void AppPartsTest::turkishQtTexts()
{
    if (!m47::installTurkishTranslations(*qApp))
        M47_QSKIP("Qt's Turkish translation is not installed");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("Tamam"));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("İptal"));
}

void AppPartsTest::numberFormatUnderCommaLocale()
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    const bool turkish = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    m47::applyProcessNumberFormat();

    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    QCOMPARE(QLocale().groupSeparator(), QStringLiteral(","));
    QCOMPARE(std::strcmp(std::localeconv()->decimal_point, "."), 0);
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(savedQt);
    if (!turkish)
        M47_QSKIP("tr_TR.UTF-8 is not installed; checked under the Qt Turkish locale only");
}

QTEST_MAIN(AppPartsTest)
#include "AppPartsTest.moc"
