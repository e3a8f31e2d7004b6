#pragma once

#include "cadkit/CadKit.h"
#include "cadview/DrawingExport.h"
#include "core/ParallelLoad.h"
#include "core/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace m47 {

class UiSeam;

// The status panel texts of the kit's notifications. The pointer: x and y, each fixed-point with
// three decimals right-aligned in 10 characters (more when needed), joined by ", ". Progress: " 0%"
// at stage 0, the percentage and "%" at stage 1, a single space at any other stage.
QString pointerText(double x, double y);
QString progressText(int stage, int percent);

// Hosts the drawing kit's document and view on the main window's CAD tab: creates them, fills the
// kit's menu, keeps the view as large as the tab, clears and plots the drawing, runs the view's
// commands and exports the drawing, and turns the kit's notifications into status bar texts. The
// main window only routes its events here.
class CadViewHost : public QObject
{
    Q_OBJECT
public:
    CadViewHost();
    ~CadViewHost() override;
    CadViewHost(const CadViewHost&) = delete;
    CadViewHost& operator=(const CadViewHost&) = delete;

    // Registers the kit's callbacks, creates the document and its view inside `tab` (the CAD tab,
    // which must outlive this host's use of the view) and sets up points, menus and profile.
    void createView(QWidget* tab);
    // The kit menu's entries, once (at the first showing).
    void addMenuEntries();
    // The system's temporary folder; the export keeps its files in a folder of its own inside it.
    void setTempDir(const QString& tempDir);
    // Fits the view to the tab's client area as the kit reports it. False, and nothing done, when
    // its width or height is not positive.
    bool resize();
    // The height of point names in the drawing and its exports, in metres.
    void setNameHeight(double metres);
    // Empties the drawing.
    void clearDrawing();
    // Plots the workspace's points (and a raw file's station rays) and shows the whole drawing;
    // `tick` is told of the lines plotted.
    void CAD32Cizim(const core::Workspace& ws, const core::LoadTick& tick = {});
    // Runs one of the view's commands (cadkit::Cmd...).
    void runViewCommand(int command);
    // The save command's branch for the CAD tab: filterIndex 1 writes a .cad file, 2 a .dwg file.
    void exportDrawing(const core::Workspace& ws, const QString& path, int filterIndex, UiSeam& ui);

    // The drawing in a window of its own that the user can resize and maximise: a second view of
    // the same document (the points are not copied), with the view's commands. Shown again, not
    // made twice, while it is open.
    QWidget* openSeparateWindow();
    QWidget* separateWindow() const { return m_window; }

    cadkit::CadDocHandle CadDoc() const noexcept { return m_doc; }
    cadkit::CadWndHandle CadWnd() const noexcept { return m_wnd; }

signals:
    // For status panel 0; with `paintNow` the status bar is to be painted before the kit goes on.
    void statusText(const QString& text, bool paintNow);
    // The result of a view command (a measured distance or area); empty when one ended without.
    void resultText(const QString& text);
    // A command has been run in the view.
    void viewCommandRun(int command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCallbacks();

    cadkit::CadDocHandle m_doc = nullptr;
    cadkit::CadWndHandle m_wnd = nullptr;
    QWidget* m_tab = nullptr;
    QPointer<QWidget> m_window;
    bool m_menuAdded = false;
    DrawingExport m_export;
};

} // namespace m47
