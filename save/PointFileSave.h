#pragma once

#include "core/FileKinds.h"
#include "core/PointExport.h"
#include "core/Workspace.h"
#include "ui/UiSeam.h"

#include <QString>

// Tab 2's point files: the coordinate list written as a file for an instrument or another program.
namespace m47 {

// The groups of choices the options dialog shows for `kind`.
PointFileRequest pointFileRequestFor(core::ExportKind kind);

// The export options of the dialog's choices. Throws FormatError for column words csvColumnsOf refuses.
core::ExportOptions exportOptionsOf(const PointFileChoices& choices);

// Asks the options of `kind` (starting on `choices`, which keep the answer), then writes the points of
// the workspace's coordinate list to `path`, and the table of renamed points beside it when names were
// shortened, through one transaction with their backups. Nothing is written when the dialog is
// cancelled. Throws FormatError with the text to show, naming the first point the kind cannot hold.
void savePointFile(const core::Workspace& ws, UiSeam& ui, const QString& path, core::ExportKind kind,
                   PointFileChoices& choices);

} // namespace m47
