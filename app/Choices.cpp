#include "app/Choices.h"

#include "app/Texts.h"
#include "base/Errors.h"
#include "core/DelimitedReader.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

namespace m47 {

namespace {

// Flushes what was set; throws when the storage refuses it.
void flush(QSettings& settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw core::FormatError(
            texts::SettingsNotWritten.arg(QDir::toNativeSeparators(settings.fileName())).toStdString());
}

} // namespace

int readChoice(const QSettings& settings, const QString& key, int count)
{
    const QVariant value = settings.value(key);
    bool ok = false;
    long long number = 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        number = value.toString().toLongLong(&ok);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toLongLong(&ok);
        break;
    default:
        break;
    }
    return ok && number >= 0 && number < count ? static_cast<int>(number) : 0;
}

double readNameHeight(const QSettings& settings)
{
    bool ok = false;
    const double value = settings.value(NameHeightKey).toString().toDouble(&ok);
    return ok && value >= MinNameHeight && value <= MaxNameHeight ? value : DefaultNameHeight;
}

void writeNameHeight(QSettings& settings, double metres)
{
    settings.setValue(NameHeightKey, QString::number(metres, 'g', 6));
    flush(settings);
}

QString readColumns(const QSettings& settings)
{
    const QVariant value = settings.value(ColumnsKey);
    if (value.typeId() == QMetaType::QString) {
        try {
            core::parseColumns(value.toString().toStdString());
            return value.toString();
        } catch (const core::FormatError&) {
        }
    }
    return QString::fromLatin1(core::DefaultColumns.data(), static_cast<qsizetype>(core::DefaultColumns.size()));
}

void writeColumns(QSettings& settings, const QString& order)
{
    settings.setValue(ColumnsKey, order);
    flush(settings);
}

void writeChoices(QSettings& settings, int coordOrder, int angleOrder)
{
    settings.setValue(CoordOrderKey, QString::number(coordOrder));
    settings.setValue(AngleOrderKey, QString::number(angleOrder));
    flush(settings);
}

} // namespace m47
