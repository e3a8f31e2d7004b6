/*
 * Lays out a fixed-size settings dialog by hand and hands the user's picks back as plain indexes
 * and a number. Each time it is shown, showEvent runs FormActivate, which passes the workspace's
 * two orders to selectChoices. The button ids are positions in the caption lists, so the same
 * numbers go in through selectChoices and come out through the two choice getters. The workspace
 * is only read here, and the name height is not reloaded on showing: it keeps its last value until
 * setNameHeight changes it.
 */
#include "app/Zaman.h"

#include "app/Program.h"
#include "core/Workspace.h"

#include "app/Choices.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace m47 {

namespace {

// The room of the name height's row, above the buttons.
constexpr int NameHeightRow = 30;

// A button's id is its place in `choices`, so reordering the captions changes what a given number
// selects: in {"YDE", "YMK"}, "YMK" is 1.
QGroupBox* choiceGroup(const QString& caption, const QStringList& choices, QButtonGroup* buttons, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    QFont font(QStringLiteral("Arial Narrow"), 12);
    group->setFont(font);
    auto* layout = new QVBoxLayout(group);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], group);
        // The id is given explicitly because QButtonGroup otherwise hands out negative ids of its
        // own.
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

} // namespace

// The child widgets belong to the dialog and go with it. The workspace is kept by reference and
// must outlive it.
TFormZaman::TFormZaman(const core::Workspace& ws, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ws(ws)
    , m_angleGroup(new QButtonGroup(this))
    , m_coordGroup(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("FormZaman"));
    setWindowTitle(QStringLiteral("Ayarlar"));
    setFont(windowFont());
    setFixedSize(317, 244 + NameHeightRow);

    RG2 = choiceGroup(QStringLiteral("Açı Dosya Tipi"), {QStringLiteral("YDE"), QStringLiteral("YMK")}, m_angleGroup,
                      this);
    RG2->setObjectName(QStringLiteral("RG2"));
    RG2->setGeometry(2, 8, 313, 81);
    RG3 = choiceGroup(
        QStringLiteral("Koordinat Dosya Tipi"),
        {QStringLiteral("NCN (NetCAD/Ombrix)"), QStringLiteral("XYZ (EGHAS)"), QStringLiteral("NKT (GeoCAD)")},
        m_coordGroup, this);
    RG3->setObjectName(QStringLiteral("RG3"));
    RG3->setGeometry(2, 88, 313, 121);

    // This row starts at 214, just under the second group, which ends at 88 + 121 = 209; the
    // buttons follow at 214 + 30 = 244.
    auto* heightLabel = new QLabel(QStringLiteral("Çizimde nokta adı yüksekliği (m)"), this);
    heightLabel->setGeometry(8, 214, 200, 24);
    NameHeight = new QDoubleSpinBox(this);
    NameHeight->setObjectName(QStringLiteral("NameHeight"));
    NameHeight->setGeometry(214, 214, 99, 24);
    // The range comes before the value, since setValue clamps to the range in force at that
    // moment.
    NameHeight->setRange(MinNameHeight, MaxNameHeight);
    NameHeight->setDecimals(2);
    NameHeight->setSingleStep(0.1);
    // Always a point, as every number of the program.
    NameHeight->setLocale(QLocale::c());
    NameHeight->setValue(DefaultNameHeight);
    heightLabel->setBuddy(NameHeight);

    BitBtn1 = new QPushButton(QStringLiteral("Tamam"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 214 + NameHeightRow, 89, 25);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("İptal"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(224, 214 + NameHeightRow, 89, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives -1 while no button of the group is checked.
int TFormZaman::angleChoice() const
{
    return m_angleGroup->checkedId();
}

int TFormZaman::coordChoice() const
{
    return m_coordGroup->checkedId();
}

double TFormZaman::nameHeight() const
{
    return NameHeight->value();
}

void TFormZaman::setNameHeight(double metres)
{
    NameHeight->setValue(metres);
}

// An index without a button leaves that group as it was: with ids 0 to 2, a coordOrder of 3
// changes nothing.
void TFormZaman::selectChoices(int angleOrder, int coordOrder)
{
    if (QAbstractButton* button = m_angleGroup->button(angleOrder))
        button->setChecked(true);
    if (QAbstractButton* button = m_coordGroup->button(coordOrder))
        button->setChecked(true);
}

void TFormZaman::showEvent(QShowEvent* event)
{
    FormActivate();
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void TFormZaman::FormActivate()
{
    selectChoices(m_ws.AngleOrder, m_ws.CoordOrder);
}

} // namespace m47
