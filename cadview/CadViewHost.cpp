/*
 * Ties one kit document and its view to a tab and turns the kit's callbacks into Qt signals.
 * createView comes first: it makes the document and the view that drawing, commands and export
 * then use. Pointer positions and progress come back as statusText, messages as resultText. A
 * separate window can show the same document, and the destructor unhooks the callbacks before it
 * takes that window and the document down.
 */
#include "cadview/CadViewHost.h"

#include "base/Codepage.h"
#include "cadview/CadTexts.h"
#include "cadview/Plot.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace m47 {

namespace {

constexpr int PointerFieldWidth = 10;
// The first size of the separate drawing window.
constexpr int SeparateWidth = 1100;
constexpr int SeparateHeight = 720;

// The menu texts are UTF-8, while the kit is given them in code page 1254.
std::string toCp1254(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

} // namespace

QString pointerText(double x, double y)
{
    const auto field
        = [](double v) { return QString::number(v, 'f', 3).rightJustified(PointerFieldWidth, QLatin1Char(' ')); };
    // Each number is padded on the left to the field width, so 1234.5 becomes "1234.500" behind
    // two spaces. A longer number is not cut.
    return field(x) + QStringLiteral(", ") + field(y);
}

QString progressText(int stage, int percent)
{
    switch (stage) {
    case 0:
        return QStringLiteral(" 0%");
    case 1:
        return QString::number(percent) + QLatin1Char('%');
    default:
        return QStringLiteral(" ");
    }
}

CadViewHost::CadViewHost() = default;

CadViewHost::~CadViewHost()
{
    // The kit keeps its callbacks for the whole process; none may reach this host any more.
    cadkit::CadOnEventMouseMove({});
    cadkit::CadOnEventLoadSave({});
    cadkit::CadOnEventRegen({});
    cadkit::CadOnEventMessage({});
    cadkit::CadOnEventNewWindow({});
    m_export.setArchiveProgress({});
    // The separate window's view goes before the document it shows.
    delete m_window.data();
    // The filter is on the tab only once createView has run.
    if (m_tab)
        m_tab->removeEventFilter(this);
    // The view goes with the tab; the document goes now.
    cadkit::CadDelete(m_doc);
}

void CadViewHost::createView(QWidget* tab)
{
    m_tab = tab;
    registerCallbacks();
    cadkit::CadAccelSetDefault();
    cadkit::CadSetShowCross(1);
    m_doc = cadkit::CadCreate();
    m_wnd = cadkit::CadWndCreate(m_doc, tab, cadkit::WndChild, 0, 0, tab->contentsRect().width(),
                                 tab->contentsRect().height());
    cadview::configureDocument(m_doc);
    // Menu numbers start at 1 and include MenuCount. Clearing must come before addMenuEntries:
    // entries added earlier would be lost, and its flag would keep them from being added again.
    for (int menu = 1; menu <= cadkit::MenuCount; ++menu)
        cadkit::CadMenuClear(menu);
    cadkit::CadProfileLoad("Default");
    // The tab is laid out only when it shows: follow its size from then on.
    tab->installEventFilter(this);
}

// The callbacks hold this host's address, so each one registered here has to be cleared in the
// destructor; add or remove them in pairs.
void CadViewHost::registerCallbacks()
{
    cadkit::CadOnEventMouseMove([this](double x, double y) { emit statusText(pointerText(x, y), false); });
    const auto progress = [this](int stage, int percent) { emit statusText(progressText(stage, percent), true); };
    cadkit::CadOnEventLoadSave(progress);
    cadkit::CadOnEventRegen(progress);
    cadkit::CadOnEventMessage([this](const std::string& text) { emit resultText(QString::fromStdString(text)); });
    cadkit::CadOnEventNewWindow([this] { openSeparateWindow(); });
    // The zip step of a .cad export shows in panel 0 as the kit's own writing does.
    m_export.setArchiveProgress(progress);
}

QWidget* CadViewHost::openSeparateWindow()
{
    // One separate window at a time: a second request restores and raises the open one.
    if (m_window) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
        return m_window;
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("CadWindow"));
    // Closing destroys the window together with the view inside it, while the document lives on
    // for the tab.
    window->setAttribute(Qt::WA_DeleteOnClose);
    const std::string_view title = cadview::texts::SeparateWindowTitle;
    window->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A second view of the same document. Its handle stays local, so runViewCommand and
    // exportDrawing go on using the tab's view.
    const cadkit::CadWndHandle wnd
        = cadkit::CadWndCreate(m_doc, window, cadkit::WndChild, 0, 0, SeparateWidth, SeparateHeight);
    layout->addWidget(cadkit::CadWndWidget(wnd));
    window->resize(SeparateWidth, SeparateHeight);
    m_window = window;
    window->show();
    cadkit::CadExecute(m_doc, wnd, cadkit::CmdZoomExtents);
    return window;
}

void CadViewHost::addMenuEntries()
{
    // The kit's menu outlasts a call, so a repeated call would otherwise list the entries twice.
    if (m_menuAdded)
        return;
    m_menuAdded = true;
    // clang-format off
    const std::pair<std::string_view, int> entries[] = {
        {cadview::texts::MenuWholeView,  cadkit::CmdZoomExtents},
        {cadview::texts::MenuZoomWindow, cadkit::CmdZoomWindow},
        {cadview::texts::MenuSeparator,  cadkit::CmdNone},
        {cadview::texts::MenuDistance,   cadkit::CmdDistance},
        {cadview::texts::MenuArea,       cadkit::CmdArea},
    };
    // clang-format on
    for (const auto& [text, command] : entries)
        cadkit::CadMenuAdd(cadkit::MenuView, toCp1254(text), command);
}

void CadViewHost::setTempDir(const QString& tempDir)
{
    m_export.setTempDir(tempDir);
}

bool CadViewHost::resize()
{
    int width = 0;
    int height = 0;
    // A tab without a usable size leaves the view as it was, and the caller gets false.
    if (!cadkit::vuGetWindowSize(m_tab, width, height) || width <= 0 || height <= 0)
        return false;
    cadkit::CadWndResize(m_wnd, 0, 0, width, height);
    return true;
}

bool CadViewHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tab && event->type() == QEvent::Resize)
        resize();
    // The base filter returns false, so the tab still handles the resize itself.
    return QObject::eventFilter(watched, event);
}

// Configures the document again, this time with the given height in place of the default
// createView used.
void CadViewHost::setNameHeight(double metres)
{
    cadview::configureDocument(m_doc, metres);
}

void CadViewHost::clearDrawing()
{
    cadkit::CadPurge(m_doc, cadkit::PurgeContent);
}

void CadViewHost::CAD32Cizim(const core::Workspace& ws, const core::LoadTick& tick)
{
    cadview::CAD32Cizim(m_doc, m_wnd, ws, tick);
}

void CadViewHost::runViewCommand(int command)
{
    // The signal goes out after CadExecute has returned, with the same command number.
    cadkit::CadExecute(m_doc, m_wnd, command);
    emit viewCommandRun(command);
}

void CadViewHost::exportDrawing(const core::Workspace& ws, const QString& path, int filterIndex, UiSeam& ui)
{
    m_export.run(m_doc, m_wnd, ws, path, filterIndex, ui);
}

} // namespace m47
