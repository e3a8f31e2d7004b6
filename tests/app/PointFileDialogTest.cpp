// The options dialog of a point file on real widgets: the groups each kind shows, the choices it
// starts on and gives back as a person leaves them, and its buttons.

#include "ui/PointFileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

using m47::PointFileChoices;
using m47::PointFileDialog;
using m47::PointFileRequest;

Q_DECLARE_METATYPE(m47::PointFileRequest)

class PointFileDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void groupsOfTheKind_data();
    void groupsOfTheKind();
    void startsOnTheChoicesGiven();
    void choicesAsThePersonLeavesThem();
    void buttons();
};

namespace {

PointFileRequest request(bool gsi, bool topcon, bool csv)
{
    return {QStringLiteral("X"), gsi, topcon, csv};
}

template <class W>
W* widget(const QDialog& dialog, const char* name)
{
    return dialog.findChild<W*>(QLatin1String(name));
}

// Clicks a check box on its box, as a person does.
void click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Chooses the entry of a list shown as `text`, by the keyboard.
void choose(QComboBox* box, const QString& text)
{
    box->setFocus();
    const int target = box->findText(text);
    QVERIFY(target >= 0);
    while (box->currentIndex() < target)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target)
        QTest::keyClick(box, Qt::Key_Up);
}

} // namespace

void PointFileDialogTest::groupsOfTheKind_data()
{
    QTest::addColumn<PointFileRequest>("request");
    QTest::addColumn<QStringList>("shown");
    const QStringList csv{"csvSeparator", "csvColumns", "csvDecimalComma", "csvWithZ", "csvHeader"};
    QTest::newRow("GSI: the unit") << request(true, false, false) << QStringList{"tenthMm"};
    QTest::newRow("Topcon: the order") << request(false, true, false) << QStringList{"topconOrder"};
    QTest::newRow("CSV: its five choices") << request(false, false, true) << csv;
    QTest::newRow("LandXML: names only") << request(false, false, false) << QStringList{};
}

// Every kind asks whether names are shortened; the other choices only where the kind has them.
void PointFileDialogTest::groupsOfTheKind()
{
    QFETCH(PointFileRequest, request);
    QFETCH(QStringList, shown);
    PointFileDialog dialog(request);
    QStringList all{"tenthMm",         "topconOrder", "csvSeparator", "csvColumns",
                    "csvDecimalComma", "csvWithZ",    "csvHeader",    "shortenNames"};
    shown << QStringLiteral("shortenNames");
    for (const QString& name : all)
        QCOMPARE(dialog.findChild<QWidget*>(name) != nullptr, shown.contains(name));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("X dosyası"));
}

void PointFileDialogTest::startsOnTheChoicesGiven()
{
    PointFileChoices start;
    start.tenthMillimetre = true;
    start.topconOrder = QStringLiteral("PNEZ");
    start.csvSeparator = QLatin1Char('\t');
    start.csvDecimalComma = true;
    start.csvWithZ = false;
    start.csvHeader = false;
    start.csvColumns = QStringLiteral("y,x,z,ad,kod");
    start.shortenNames = true;
    PointFileDialog dialog(request(true, true, true));
    dialog.setChoices(start);
    QCOMPARE(widget<QComboBox>(dialog, "csvSeparator")->currentText(), QStringLiteral("Sekme"));
    QCOMPARE(widget<QComboBox>(dialog, "topconOrder")->currentText(), QStringLiteral("PNEZ"));
    QVERIFY(widget<QCheckBox>(dialog, "tenthMm")->isChecked());
    QCOMPARE(dialog.choices(), start);

    // A kind without the CSV group gives back the CSV choices it was given.
    PointFileDialog gsi(request(true, false, false));
    gsi.setChoices(start);
    QCOMPARE(gsi.choices(), start);
}

void PointFileDialogTest::choicesAsThePersonLeavesThem()
{
    PointFileDialog dialog(request(false, true, true));
    dialog.setChoices({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(widget<QComboBox>(dialog, "csvSeparator"), QStringLiteral("Noktalı virgül (;)"));
    choose(widget<QComboBox>(dialog, "csvColumns"), QStringLiteral("ad,kod,y,x,z"));
    choose(widget<QComboBox>(dialog, "topconOrder"), QStringLiteral("PENZD"));
    click(widget<QCheckBox>(dialog, "csvDecimalComma"));
    click(widget<QCheckBox>(dialog, "csvHeader"));
    click(widget<QCheckBox>(dialog, "shortenNames"));

    PointFileChoices expected;
    expected.csvSeparator = QLatin1Char(';');
    expected.csvColumns = QStringLiteral("ad,kod,y,x,z");
    expected.topconOrder = QStringLiteral("PENZD");
    expected.csvDecimalComma = true;
    expected.csvHeader = false;
    expected.shortenNames = true;
    QCOMPARE(dialog.choices(), expected);
}

void PointFileDialogTest::buttons()
{
    for (const auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        PointFileDialog dialog(request(false, false, false));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(widget<QDialogButtonBox>(dialog, "")->button(button), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), button == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

QTEST_MAIN(PointFileDialogTest)
#include "PointFileDialogTest.moc"
