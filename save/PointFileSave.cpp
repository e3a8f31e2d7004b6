#include "save/PointFileSave.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/FileTransaction.h"
#include "core/ExportFiles.h"
#include "core/ExportTexts.h"
#include "core/JobFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace m47 {

PointFileRequest pointFileRequestFor(core::ExportKind kind)
{
    PointFileRequest request;
    request.kind = QString::fromUtf8(core::exportKindLabel(kind));
    request.gsiUnit = kind == core::ExportKind::Gsi16 || kind == core::ExportKind::Gsi8;
    request.topconOrder = kind == core::ExportKind::Topcon;
    request.csv = kind == core::ExportKind::Csv;
    return request;
}

core::ExportOptions exportOptionsOf(const PointFileChoices& choices)
{
    core::ExportOptions options;
    options.gsiUnit = choices.tenthMillimetre ? core::GsiUnit::TenthMillimetre : core::GsiUnit::Millimetre;
    options.topconOrder = core::topconOrderOf(choices.topconOrder.toStdString()).value_or(core::TopconOrder::PNEZD);
    const char separator = choices.csvSeparator.toLatin1();
    options.csv.separator = separator == '\0' ? '?' : separator;
    options.csv.decimalComma = choices.csvDecimalComma;
    options.csv.withZ = choices.csvWithZ;
    options.csv.header = choices.csvHeader;
    const std::string words = choices.csvColumns.toStdString();
    const auto columns = core::csvColumnsOf(words);
    if (!columns)
        throw core::FormatError(core::fillMessage(core::msg::BadCsvColumns, {words}));
    options.csv.columns = *columns;
    options.shortenNames = choices.shortenNames;
    return options;
}

void savePointFile(const core::Workspace& ws, UiSeam& ui, const QString& path, core::ExportKind kind,
                   PointFileChoices& choices)
{
    const auto answer = ui.pointFileOptions(pointFileRequestFor(kind), choices);
    if (!answer)
        return;
    choices = *answer;
    core::ExportOptions options = exportOptionsOf(choices);
    options.jobName = core::utf8ToCp1254(QFileInfo(path).completeBaseName().toStdString());
    options.time = core::currentJobTime();
    core::FileTransaction transaction;
    const auto files = core::stageListExport(transaction, core::pathFromUtf8(path.toStdString()), ws.CoordList,
                                             ws.CoordOrder, kind, options);
    transaction.commit();
    // One file as a list's save tells it; with the table, one name a line as the job pair's.
    QStringList names;
    for (const auto& file : files)
        names << QDir::toNativeSeparators(QString::fromStdString(core::pathToUtf8(file)));
    const QString between = names.size() == 1 ? QStringLiteral(" ") : QStringLiteral("\r");
    ui.plainMessage(names.join(QLatin1Char('\r')) + between + QStringLiteral("Kaydedildi"));
}

} // namespace m47
