#pragma once

#include "Workspace.h"

#include <QString>

class QMenu;
class QSize;
class QWidget;

namespace m47 {

// Hosts the drawing of the open file on the main window's CAD tab. The main window only talks to
// the drawing through these entry points; until the drawing kit is in, they keep an empty view.
class CadViewHost
{
public:
    // The view command that fits the whole drawing into the view.
    static constexpr int ZoomExtents = 914;

    CadViewHost() = default;
    CadViewHost(const CadViewHost&) = delete;
    CadViewHost& operator=(const CadViewHost&) = delete;

    // Creates the view inside `tab` (the CAD tab) and gives it; the tab owns it.
    QWidget* createView(QWidget* tab);
    // Empties the drawing.
    void clearDrawing();
    // Plots the points of the workspace's coordinate list.
    void CAD32Cizim(const core::Workspace& ws);
    // Fits the view to the tab's client area. False, and nothing done, when the size is not positive.
    bool resize(const QSize& tabClientSize);
    // Runs one of the drawing's view commands.
    void runViewCommand(int command);
    // Adds the drawing's own entries to `menu`.
    void addMenuEntries(QMenu* menu);
    // Writes the drawing to `path`; filterIndex 1 is a .cad file, 2 a .dwg file.
    void exportDrawing(const QString& path, int filterIndex);

private:
    QWidget* m_view = nullptr;
};

} // namespace m47
