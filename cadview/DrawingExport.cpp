#include "cadview/DrawingExport.h"

#include "base/Codepage.h"
#include "cadview/CadArchive.h"
#include "cadview/CadTexts.h"
#include "core/FileKinds.h"
#include "core/LineList.h"
#include "ui/UiSeam.h"

#include "base/FileTransaction.h"
#include "base/PendingFile.h"
#include "base/TempFiles.h"
#include "core/ListFile.h"

#include <QApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace m47 {

namespace fs = std::filesystem;

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString reason(std::string_view what, const QString& detail)
{
    return detail.isEmpty() ? fromUtf8(what) : fromUtf8(what) + QStringLiteral(" (") + detail + QLatin1Char(')');
}

fs::path toPath(const QString& path)
{
    return core::pathFromUtf8(path.toStdString());
}

void removeFile(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The reason of a drawing that was not written: a failed write of the file first, in the words of the
// lists' failures, else the kit's own.
QString kitFailure(const core::PendingFile& file)
{
    const std::string failed = file.failure();
    if (!failed.empty())
        return reason(cadview::texts::CopyFailed, QString::fromStdString(failed));
    const std::string why = cadkit::CadLastError();
    return why.empty() ? fromUtf8(cadview::texts::KitDidNotWrite) : QString::fromStdString(why);
}

// Has the kit write the drawing; the kit's reason when it does not.
QString kitSave(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const fs::path& file)
{
    if (cadkit::CadFileSaveAs(doc, wnd, file) > 0)
        return {};
    const std::string why = cadkit::CadLastError();
    return why.empty() ? fromUtf8(cadview::texts::KitDidNotWrite) : QString::fromStdString(why);
}

// Zips on a worker thread while the window goes on painting. Input waits until the archive is
// written, so that no command of the user touches the export's files meanwhile.
QString zipWhileWindowPaints(const fs::path& vec, core::PendingFile& archive,
                             const std::function<void(int stage, int percent)>& report)
{
    std::string failure;
    QEventLoop loop;
    // The worker's progress reaches the window through the loop, once per whole percent.
    std::atomic<int> shown{-1};
    cadview::ArchiveProgress progress;
    if (report) {
        report(0, 0);
        progress = [&loop, &shown, &report](double done) {
            const int percent = std::clamp(static_cast<int>(done * 100), 0, 100);
            if (shown.exchange(percent) != percent)
                QMetaObject::invokeMethod(
                    &loop, [&report, percent] { report(1, percent); }, Qt::QueuedConnection);
        };
    }
    const std::unique_ptr<QThread> worker(
        QThread::create([&] { failure = cadview::zipVecFile(vec, archive, progress); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits; the archive is finished either way.
    worker->wait();
    if (report) {
        // Reports still queued would outlive the loop: they are dropped, and the end told.
        QCoreApplication::removePostedEvents(&loop, QEvent::MetaCall);
        report(1, 100);
        report(2, 100);
    }
    return QString::fromStdString(failure);
}

// The finished file takes the chosen name, an existing file there becomes its backup, in one
// transaction: a failure leaves the old file and its older backup as they were. A link at the chosen
// name is replaced; the file it points to is not touched.
QString putInPlace(core::PendingFile& file)
{
    try {
        file.finish();
        core::FileTransaction transaction;
        transaction.replace(file.target(), file.release(), core::backupPathOf(file.target()));
        transaction.commit();
    } catch (const core::WriteFailure& e) {
        return reason(cadview::texts::CopyFailed, QString::fromStdString(e.reason()));
    } catch (const core::FormatError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

// How each drawing kind of the save dialog is written, and the caption of the box that tells of it.
struct DrawingWriter
{
    std::string_view id;
    bool zipped; // the kit's own drawing in a zip archive; else the kit writes the kind itself
    std::string_view caption;
    const core::OutputKind* kind = nullptr;
};

constexpr DrawingWriter kWriters[] = {
    {"CAD", true, cadview::texts::CadCaption},
    {"DWG", false, cadview::texts::DwgCaption},
    {"DXF", false, cadview::texts::DxfCaption},
};

// The writer of the kind at the save dialog's filter index (from 1); none for an index without one.
std::optional<DrawingWriter> writerAt(int filterIndex)
{
    const auto setting = core::saveDialogFor(core::Product::Drawing, 0);
    if (!setting || filterIndex < 1 || static_cast<std::size_t>(filterIndex) > setting->kinds.size())
        return std::nullopt;
    const core::OutputKind* kind = setting->kinds[static_cast<std::size_t>(filterIndex) - 1];
    for (DrawingWriter writer : kWriters)
        if (writer.id == kind->id) {
            writer.kind = kind;
            return writer;
        }
    return std::nullopt;
}

} // namespace

void DrawingExport::setTempDir(const QString& tempDir)
{
    m_temp.emplace(core::pathFromUtf8(tempDir.toStdString()));
}

void DrawingExport::run(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const core::Workspace& ws,
                        const QString& path, int filterIndex, UiSeam& ui)
{
    if (ws.CoordList.empty()) {
        ui.ShowBox(fromUtf8(cadview::texts::NothingToSave), fromUtf8(cadview::texts::WarningCaption), BoxStyle::Ok);
        return;
    }
    const std::optional<DrawingWriter> writer = writerAt(filterIndex);
    if (m_running || !writer)
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    const QString failure
        = writer->zipped ? saveCad(doc, wnd, path) : saveKitFile(doc, wnd, path, writer->kind->extension);
    if (!failure.isEmpty()) {
        ui.ShowBox(path + QLatin1Char('\r') + fromUtf8(cadview::texts::NotSaved) + failure,
                   fromUtf8(cadview::texts::WarningCaption), BoxStyle::OkWarning);
        return;
    }
    const auto caption = writer->caption;
    ui.ShowBox(path + QLatin1Char('\r') + fromUtf8(cadview::texts::Saved), fromUtf8(caption), BoxStyle::OkInformation);
}

fs::path DrawingExport::folder(QString& failure)
{
    if (!m_temp)
        m_temp.emplace(fs::temp_directory_path());
    std::string why;
    m_lastFolder = m_temp->get(why);
    if (m_lastFolder.empty())
        failure = reason(cadview::texts::NoTempFolder, QString::fromStdString(why));
    return m_lastFolder;
}

QString DrawingExport::saveCad(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const QString& path)
{
    QString failure;
    const fs::path dir = folder(failure);
    if (dir.empty())
        return failure;
    // The kit's drawing file waits in the private folder while it is zipped straight into the new
    // file beside the chosen name.
    const fs::path vec = dir / "doc.vec";
    removeFile(vec);
    try {
        core::PendingFile archive(toPath(path));
        failure = kitSave(doc, wnd, vec);
        if (failure.isEmpty()) {
            core::registerTemporary(vec);
            failure = zipWhileWindowPaints(vec, archive, m_archiveProgress);
            removeFile(vec);
            core::unregisterTemporary(vec);
        }
        if (failure.isEmpty())
            failure = putInPlace(archive);
    } catch (const core::WriteFailure& e) {
        failure = reason(cadview::texts::CopyFailed, QString::fromStdString(e.reason()));
    }
    return failure;
}

QString DrawingExport::saveKitFile(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const QString& path,
                                   std::string_view extension)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Back to the normal pointer before any box asks for the user.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // The kit writes straight into the new file beside the chosen name.
        core::PendingFile file(toPath(path));
        if (cadkit::CadFileSaveTo(doc, wnd, file.stream(), extension) <= 0)
            return kitFailure(file);
        return putInPlace(file);
    } catch (const core::WriteFailure& e) {
        return reason(cadview::texts::CopyFailed, QString::fromStdString(e.reason()));
    }
}

} // namespace m47
