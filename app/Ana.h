#pragma once

#include "app/Choices.h"
#include "cadview/CadViewHost.h"
#include "core/ParallelLoad.h"
#include "core/Workspace.h"
#include "save/SaveCommand.h"
#include "ui/UiSeam.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace core {
struct InputKind;
}

class QAction;
class QDialog;
class QKeyEvent;
class QLabel;
class QListView;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QSettings;
class QStatusBar;
class QTabWidget;
class QUrl;

namespace m47 {

class LineListModel;
class TFormAbout;
class TFormZaman;

struct AppOptions
{
    // The files named on the command line, opened one after the other at the first showing.
    QStringList arguments;
    // Where the two list types are kept: QSettings(organization, application), native format.
    QString settingsOrganization = QStringLiteral("Tavo");
    QString settingsApplication = QStringLiteral("M47");
    // Runs the settings dialog or the about box modally and gives its result (QDialog::exec when
    // empty).
    std::function<int(QDialog&)> runDialog;
    // Opens the about box's web link (QDesktopServices when empty).
    std::function<void(const QUrl&)> openUrl;
    // Files larger than this show their loading progress in the status bar.
    qint64 progressThreshold = qint64{4} << 20;
    // While a file loads, the window handles its paint and timer events at least this often (and
    // at every step of the load when 0); what the user does waits until the load is over.
    int loadRepaintMs = 100;
};

// The main window: the open file's lists on tabs 1 and 2, the drawing on tab 3, the status bar, the
// application menu and the save button. Every message box and file dialog goes through `UiSeam`.
//
// The routines named as the system names them (OpenFile, yukle, Sbyaz...) raise the core's errors;
// the window's event handlers run them through one place that shows any failure in an error box.
class TAnaForm : public QMainWindow
{
    Q_OBJECT
public:
    // `ui` answers the boxes and dialogs; the window makes its own real one when it is null.
    explicit TAnaForm(AppOptions options = {}, UiSeam* ui = nullptr, QWidget* parent = nullptr);
    ~TAnaForm() override;

    void OpenFile(const QString& path);
    void Open1Click();
    void KriterClick();
    void About1Click();
    void KaydetClick();
    void Sil1Click();
    void Sbyaz();

    // Opens the files one after the other, as the command line and a drop do. With `processEvents`
    // waiting events run before each file. A failure shows its error box and ends the batch.
    void openFiles(const QStringList& paths, bool processEvents);

    core::Workspace& workspace() { return m_ws; }
    const QString& currentFile() const { return m_currentFile; }
    const FileDialogRequest& openDialog() const { return m_openDialog; }
    const SaveDialogState& saveDialog() const { return m_saveDialog; }
    const QString& TempDir() const { return m_tempDir; }
    QString panelText(int panel) const;
    CadViewHost& cadView() { return m_cad; }

    // The components, named as the system names them.
    QTabWidget* Page;
    QWidget* Sheet0;
    QWidget* Sheet1;
    QWidget* Sheet2;
    QWidget* Sheet3;
    QLabel* Image1;
    QListView* ListBox1; // AngleList
    QListView* ListBox2; // CoordList
    QPushButton* Kaydet;
    QStatusBar* SBar;
    QProgressBar* LoadBar;
    QMenu* PopupMenu1;
    QAction* Sil1;
    QMenu* PMenu1;
    QAction* Open1;
    QAction* Kriter1;
    QAction* About1;
    QPushButton* Cikis;
    TFormAbout* FormAbout;
    TFormZaman* FormZaman;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ListsChange;

    void createPages();
    void createStatusBar();
    void createMenus();
    void connectCommands();

    void FormShow();
    void FormResize();
    void yukle();
    void readFile(const core::InputKind& kind);
    bool chooseColumns();
    void finishReading();
    core::ReadProgress readProgress();
    core::LoadTick loadTick();
    void keepWindowAlive();
    void setSaveDialogByCoordOrder();

    void PageChange();
    void PageMouseDown(const QMouseEvent& event);
    void FormKeyDown(const QKeyEvent& event);
    void PopupMenu1Popup();
    void showListMenu(QListView* view, const QPoint& pos);

    void runCommand(const std::function<void()>& command);
    void startProgress();
    void showProgress(int percent);
    void endBusy();
    void selectTab(int index);
    int runDialog(QDialog& dialog);
    QSettings& settings();
    void setPanel(int panel, const QString& text);

    AppOptions m_options;
    std::unique_ptr<UiSeam> m_ownUi;
    UiSeam& m_ui;
    core::Workspace m_ws;
    LineListModel* m_angleModel;
    LineListModel* m_coordModel;
    CadViewHost m_cad;
    std::unique_ptr<QSettings> m_settings;
    FileDialogRequest m_openDialog;
    SaveDialogState m_saveDialog;
    QString m_currentFile;
    std::string m_columns; // the column order a delimited text file is read in
    QString m_tempDir;
    std::array<QLabel*, 3> m_panels{};
    double m_nameHeight = DefaultNameHeight; // of point names in exported drawings, metres
    bool m_shown = false;
    bool m_busy = false;
    bool m_tabFromProgram = false;
    bool m_showingProgress = false;
    bool m_loading = false;
    QElapsedTimer m_sinceRepaint;
};

} // namespace m47
