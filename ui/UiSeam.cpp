#include "ui/UiSeam.h"

#include "ui/PointFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>

namespace m47 {

namespace {

// "Name|*.a;*.b|Name2|*.c" -> the name filters of a QFileDialog, "Name (*.a *.b)".
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

// The extensions of each filter of "Name|*.a;*.b|Name2|*.c", lower case, without the "*.".
QList<QStringList> filterSuffixes(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<QStringList> out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList suffixes;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            if (p.startsWith(QStringLiteral("*.")) && p.size() > 2 && p.indexOf(QLatin1Char('*'), 1) < 0)
                suffixes << p.mid(2).toLower();
        }
        out << suffixes;
    }
    return out;
}

std::optional<FileDialogAnswer> runDialog(QWidget* parent, const FileDialogRequest& request,
                                          QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The save command asks about existing files itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(request.defaultSuffix);
    const QStringList filters = nameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    // A bare name gets the extension of the type showing, not the one the dialog started with.
    const QList<QStringList> suffixes = filterSuffixes(request.filter);
    if (filters.size() > 1) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &filters, &suffixes](const QString& f) {
                             const qsizetype i = filters.indexOf(f);
                             if (i >= 0 && i < suffixes.size() && !suffixes[i].isEmpty())
                                 dialog.setDefaultSuffix(suffixes[i].constFirst());
                         });
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileDialogAnswer{dialog.selectedFiles().constFirst(),
                            static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

// Message texts break lines with "\r" (or "\r\n"), as the system's boxes do; a Qt label breaks
// them only at "\n".
QString boxText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

FileDialogAnswer matchNameToFilter(const QString& filter, FileDialogAnswer answer)
{
    const QList<QStringList> suffixes = filterSuffixes(filter);
    if (suffixes.size() < 2 || answer.path.isEmpty())
        return answer;
    const int chosen = answer.filterIndex;
    const bool chosenValid = chosen >= 1 && chosen <= suffixes.size();
    const QString typed = QFileInfo(answer.path).suffix().toLower();
    if (!typed.isEmpty()) {
        if (chosenValid && suffixes[chosen - 1].contains(typed))
            return answer;
        for (qsizetype i = 0; i < suffixes.size(); ++i) {
            if (suffixes[i].contains(typed)) {
                answer.filterIndex = static_cast<int>(i) + 1;
                return answer;
            }
        }
    }
    if (chosenValid && !suffixes[chosen - 1].isEmpty()) {
        if (!answer.path.endsWith(QLatin1Char('.')))
            answer.path += QLatin1Char('.');
        answer.path += suffixes[chosen - 1].constFirst();
    }
    return answer;
}

QtUiSeam::QtUiSeam(QWidget* parent)
    : m_parent(parent)
{
}

int QtUiSeam::ShowBox(const QString& text, const QString& caption, BoxStyle style)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    // File names are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(boxText(text));
    switch (style) {
    case BoxStyle::OkWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxStyle::OkCancelWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxStyle::OkCancelQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case BoxStyle::OkInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case BoxStyle::OkError:
        box.setIcon(QMessageBox::Critical);
        break;
    case BoxStyle::Ok:
        break;
    }
    const bool withCancel = style == BoxStyle::OkCancelWarning || style == BoxStyle::OkCancelQuestion;
    box.setStandardButtons(withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? IdOk : IdCancel;
}

void QtUiSeam::plainMessage(const QString& text)
{
    ShowBox(text, QApplication::applicationName(), BoxStyle::Ok);
}

std::optional<FileDialogAnswer> QtUiSeam::openFile(const FileDialogRequest& request)
{
    return runDialog(m_parent, request, QFileDialog::AcceptOpen);
}

std::optional<FileDialogAnswer> QtUiSeam::saveFile(const FileDialogRequest& request)
{
    return runDialog(m_parent, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtUiSeam::chooseColumns(const QStringList& presets, const QString& current)
{
    QDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("ColumnsDialog"));
    dialog.setWindowTitle(QStringLiteral("Sütun sırası"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Metin dosyasının sütunları (ad: nokta adı, y: sağa, x: yukarı, z: kot, "
                                            "kod: kod, -: atlanan sütun):"),
                             &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* combo = new QComboBox(&dialog);
    combo->addItems(presets);
    combo->setCurrentIndex(static_cast<int>(std::max<qsizetype>(0, presets.indexOf(current))));
    layout->addWidget(combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentText();
}

std::optional<PointFileChoices> QtUiSeam::pointFileOptions(const PointFileRequest& request,
                                                           const PointFileChoices& start)
{
    PointFileDialog dialog(request, m_parent);
    dialog.setChoices(start);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}

} // namespace m47
