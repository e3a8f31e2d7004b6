#include "ui/PointFileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace m47 {

namespace {

// The separators offered, as shown and as written.
struct Separator
{
    const char* shown;
    char written;
};
constexpr Separator kSeparators[]
    = {{"Virgül (,)", ','}, {"Noktalı virgül (;)", ';'}, {"Sekme", '\t'}, {"Boşluk", ' '}};

// The column orders offered: the words of m47conv's --csv-columns.
constexpr const char* kColumnOrders[] = {"ad,y,x,z,kod", "ad,x,y,z,kod", "ad,kod,y,x,z", "y,x,z,ad,kod"};
constexpr const char* kTopconOrders[] = {"PNEZD", "PENZD", "PNEZ", "PENZ"};

QComboBox* comboOf(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

QCheckBox* checkOf(const QString& text, QWidget* parent, const QString& name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Selects the entry whose data is `value`; the first when none is.
void selectData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

} // namespace

PointFileDialog::PointFileDialog(const PointFileRequest& request, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(request.kind + QStringLiteral(" dosyası"));
    auto* layout = new QVBoxLayout(this);
    if (request.gsiUnit) {
        m_tenthMillimetre = checkOf(QStringLiteral("1/10 mm birimi (yoksa 1 mm)"), this, QStringLiteral("tenthMm"));
        layout->addWidget(m_tenthMillimetre);
    }
    if (request.topconOrder) {
        auto* form = new QFormLayout;
        m_topconOrder = comboOf(this, QStringLiteral("topconOrder"));
        for (const char* order : kTopconOrders)
            m_topconOrder->addItem(QLatin1String(order), QLatin1String(order));
        form->addRow(QStringLiteral("Sütun sırası"), m_topconOrder);
        layout->addLayout(form);
    }
    if (request.csv) {
        auto* group = new QGroupBox(QStringLiteral("CSV"), this);
        auto* form = new QFormLayout(group);
        m_separator = comboOf(group, QStringLiteral("csvSeparator"));
        for (const Separator& s : kSeparators)
            m_separator->addItem(QString::fromUtf8(s.shown), QChar(QLatin1Char(s.written)));
        form->addRow(QStringLiteral("Ayırıcı"), m_separator);
        m_columns = comboOf(group, QStringLiteral("csvColumns"));
        for (const char* order : kColumnOrders)
            m_columns->addItem(QLatin1String(order), QLatin1String(order));
        form->addRow(QStringLiteral("Sütunlar"), m_columns);
        m_decimalComma = checkOf(QStringLiteral("Ondalık virgül"), group, QStringLiteral("csvDecimalComma"));
        m_withZ = checkOf(QStringLiteral("Z yazılsın"), group, QStringLiteral("csvWithZ"));
        m_header = checkOf(QStringLiteral("Başlık satırı"), group, QStringLiteral("csvHeader"));
        form->addRow(m_decimalComma);
        form->addRow(m_withZ);
        form->addRow(m_header);
        layout->addWidget(group);
    }
    m_shorten = checkOf(QStringLiteral("Sığmayan nokta adları kısaltılsın (eski ve yeni adlar yanına yazılır)"), this,
                        QStringLiteral("shortenNames"));
    layout->addWidget(m_shorten);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PointFileDialog::setChoices(const PointFileChoices& choices)
{
    m_start = choices;
    if (m_tenthMillimetre)
        m_tenthMillimetre->setChecked(choices.tenthMillimetre);
    if (m_topconOrder)
        selectData(m_topconOrder, choices.topconOrder);
    if (m_separator) {
        selectData(m_separator, choices.csvSeparator);
        selectData(m_columns, choices.csvColumns);
        m_decimalComma->setChecked(choices.csvDecimalComma);
        m_withZ->setChecked(choices.csvWithZ);
        m_header->setChecked(choices.csvHeader);
    }
    m_shorten->setChecked(choices.shortenNames);
}

PointFileChoices PointFileDialog::choices() const
{
    PointFileChoices c = m_start;
    if (m_tenthMillimetre)
        c.tenthMillimetre = m_tenthMillimetre->isChecked();
    if (m_topconOrder)
        c.topconOrder = m_topconOrder->currentData().toString();
    if (m_separator) {
        c.csvSeparator = m_separator->currentData().toChar();
        c.csvColumns = m_columns->currentData().toString();
        c.csvDecimalComma = m_decimalComma->isChecked();
        c.csvWithZ = m_withZ->isChecked();
        c.csvHeader = m_header->isChecked();
    }
    c.shortenNames = m_shorten->isChecked();
    return c;
}

} // namespace m47
