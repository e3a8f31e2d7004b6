#pragma once

#include "cadkit/CadKit.h"
#include "cadview/PrivateTemp.h"
#include "core/Workspace.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace m47 {

class UiSeam;

// The save command's branch for the CAD tab: a .cad file is the kit's drawing zipped as "doc.vec" (the
// kit writes it to the program's own temporary folder first), a .dwg file the kit's AutoCAD drawing, a
// .dxf file the same drawing as DXF text. The chosen file is written under a registered temporary name
// beside it, every write checked, and put in place by the one transaction of every file the program
// writes: an existing file becomes its backup, and a failure leaves both as they were. Every outcome
// is told in a box, a failed write in the words of the lists' failures.
class DrawingExport
{
public:
    // The system's temporary folder.
    void setTempDir(const QString& tempDir);
    // Told how far the zip step of a .cad export is, as the kit tells of its own writing: stage 0 at
    // the start, 1 with the percentage, 2 at the end; on the user-interface thread.
    void setArchiveProgress(std::function<void(int stage, int percent)> progress)
    {
        m_archiveProgress = std::move(progress);
    }

    // `filterIndex`: the drawing kind chosen in the save dialog, from 1 (core::saveDialogFor).
    void run(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const core::Workspace& ws, const QString& path,
             int filterIndex, UiSeam& ui);

    // Where the last export kept its files (empty before the first).
    const std::filesystem::path& lastFolder() const noexcept { return m_lastFolder; }

private:
    // Each gives an empty text once the chosen file is written, else the reason.
    QString saveCad(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const QString& path);
    // .dwg and .dxf (`extension`): the kit writes straight into the new file.
    QString saveKitFile(cadkit::CadDocHandle doc, cadkit::CadWndHandle wnd, const QString& path,
                        std::string_view extension);
    std::filesystem::path folder(QString& failure);

    std::optional<cadview::PrivateTempFolder> m_temp;
    std::filesystem::path m_lastFolder;
    bool m_running = false;
    std::function<void(int stage, int percent)> m_archiveProgress;
};

} // namespace m47
