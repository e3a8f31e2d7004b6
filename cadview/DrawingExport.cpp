#include "DrawingExport.h"

#include "CadArchive.h"
#include "CadTexts.h"
#include "LineList.h"
#include "UiSeam.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace m47 {

namespace fs = std::filesystem;

namespace {

constexpr qint64 CopyChunk = qint64{1} << 20;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString reason(std::string_view what, const QString& detail)
{
    return detail.isEmpty() ? fromUtf8(what) : fromUtf8(what) + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString qtPath(const fs::path& path)
{
    return QString::fromStdString(core::pathToUtf8(path));
}

void removeFile(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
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
QString zipWhileWindowPaints(const fs::path& vec, const fs::path& zip,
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
    const std::unique_ptr<QThread> worker(QThread::create([&] { failure = cadview::zipVecFile(vec, zip, progress); }));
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

// Copies `from` to `to` through a temporary file beside `to`, renamed over it at the end.
QString copyInOneStep(const fs::path& from, const QString& to)
{
    QFile in(qtPath(from));
    if (!in.open(QIODevice::ReadOnly))
        return reason(cadview::texts::CopyFailed, in.errorString());
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return reason(cadview::texts::CopyFailed, out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CopyChunk);
        if (in.error() != QFileDevice::NoError)
            return reason(cadview::texts::CopyFailed, in.errorString());
        if (out.write(chunk) != chunk.size())
            return reason(cadview::texts::CopyFailed, out.errorString());
    }
    if (!out.commit())
        return reason(cadview::texts::CopyFailed, out.errorString());
    return {};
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
    if (m_running || (filterIndex != CadFilter && filterIndex != DwgFilter && filterIndex != DxfFilter))
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    const bool dxf = filterIndex == DxfFilter;
    const QString failure
        = filterIndex == CadFilter ? saveCad(doc, wnd, path) : saveKitFile(doc, wnd, path, dxf ? "tmp.dxf" : "tmp.dwg");
    if (!failure.isEmpty()) {
        ui.ShowBox(path + QLatin1Char('\r') + fromUtf8(cadview::texts::NotSaved) + failure,
                   fromUtf8(cadview::texts::WarningCaption), BoxStyle::OkWarning);
        return;
    }
    const auto caption = filterIndex == CadFilter ? cadview::texts::CadCaption
                         : dxf                    ? cadview::texts::DxfCaption
                                                  : cadview::texts::DwgCaption;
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
    const fs::path vec = dir / "doc.vec";
    const fs::path zip = dir / "tmp.zip";
    removeFile(vec);
    removeFile(zip);
    failure = kitSave(doc, wnd, vec);
    if (failure.isEmpty())
        failure = zipWhileWindowPaints(vec, zip, m_archiveProgress);
    if (failure.isEmpty())
        failure = copyInOneStep(zip, path);
    if (!failure.isEmpty())
        return failure;
    removeFile(zip);
    removeFile(vec);
    return {};
}

QString DrawingExport::saveKitFile(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const QString& path,
                                   const char* tempName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Back to the normal pointer before any box asks for the user.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QString failure;
    const fs::path dir = folder(failure);
    if (dir.empty())
        return failure;
    const fs::path drawing = dir / tempName;
    removeFile(drawing);
    failure = kitSave(doc, wnd, drawing);
    if (failure.isEmpty())
        failure = copyInOneStep(drawing, path);
    return failure;
}

} // namespace m47
