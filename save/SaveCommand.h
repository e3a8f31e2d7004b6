#pragma once

#include "core/Workspace.h"
#include "ui/UiSeam.h"

#include <functional>

// The save command behind the "Kaydet" button: writes the list of the showing tab, or from tab 2 a
// point file of the coordinate list (PointFileSave).
namespace m47 {

// The save dialog's settings that outlive one save (the coordinate reader sets the title).
struct SaveDialogState
{
    QString title;
    QString defaultSuffix;
    QString filter;
    int filterIndex = 1;
    QString directory;
    PointFileChoices pointFile; // the options of the last point file
};

struct SaveContext
{
    core::Workspace& ws;
    int tab = 0; // the showing tab: 1 angle or job list, 2 coordinate list, 3 drawing
    SaveDialogState& dialog;
    UiSeam& ui;
    // Tab 3: exports the drawing to the chosen path; filterIndex 1 is .cad, 2 is .dwg.
    std::function<void(const QString& path, int filterIndex)> exportDrawing;
    // Called after the command changed lines of the lists (the rebuilt job headers).
    std::function<void()> listsChanged;
};

// Runs the save command. Failures reach the caller as core::FormatError with the text to show.
void KaydetClick(SaveContext& context);

} // namespace m47
