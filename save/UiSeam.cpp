#include "UiSeam.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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

} // namespace m47
