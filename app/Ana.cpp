#include "app/Ana.h"

#include "app/About.h"
#include "app/Choices.h"
#include "app/LineListView.h"
#include "app/Picture.h"
#include "app/Program.h"
#include "app/Texts.h"
#include "app/UFileCatcher.h"
#include "app/Zaman.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/CoordFormat.h"
#include "core/DelimitedReader.h"
#include "core/FileKinds.h"
#include "core/Hesap.h"
#include "core/JobFormat.h"
#include "core/Readers.h"
#include "core/Survey.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace m47 {

namespace {

constexpr int ClientWidth = 861;
constexpr int ClientHeight = 531;
constexpr int StatusBarHeight = 19;
constexpr std::array<int, 3> PanelWidths = {215, 300, 0}; // 0: the rest
constexpr int SaveButtonWidth = 100;
constexpr int SaveButtonHeight = 22;
constexpr int SaveButtonRightEdge = 101; // from the window's right edge to the button's left edge
constexpr int AppMenuWidth = 200;
constexpr int ExitButtonWidth = 75;
constexpr QPoint AppMenuOffset(8, 30);
constexpr int HintDurationMs = 10000;
// The load bar: reading the file fills the first half, converting its lines most of the rest.
constexpr int ReadPercent = 50;
constexpr int ConvertedPercent = 90;

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromCp1254(std::string_view bytes)
{
    return QString::fromStdString(core::cp1254ToUtf8(bytes));
}

std::filesystem::path toPath(const QString& path)
{
    return core::pathFromUtf8(path.toStdString());
}

QWidget* fillWith(QWidget* page, QWidget* content)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return page;
}

} // namespace

// Tells the list views before and after the workspace's lists change, also when a reader fails.
class TAnaForm::ListsChange
{
public:
    explicit ListsChange(TAnaForm& form)
        : m_form(form)
    {
        m_form.m_angleModel->beginChange();
        m_form.m_coordModel->beginChange();
    }
    ~ListsChange()
    {
        m_form.m_angleModel->endChange();
        m_form.m_coordModel->endChange();
    }
    ListsChange(const ListsChange&) = delete;
    ListsChange& operator=(const ListsChange&) = delete;

private:
    TAnaForm& m_form;
};

TAnaForm::TAnaForm(AppOptions options, UiSeam* ui, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_options(std::move(options))
    , m_ownUi(ui ? nullptr : std::make_unique<QtUiSeam>(this))
    , m_ui(ui ? *ui : *m_ownUi)
    , m_angleModel(new LineListModel(m_ws.AngleList, this))
    , m_coordModel(new LineListModel(m_ws.CoordList, this))
{
    setObjectName(texts::AppTitle);
    setWindowTitle(texts::AppTitle);
    setWindowIcon(QIcon(programPicture(64, false)));
    setFont(windowFont());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFixedSize(ClientWidth, ClientHeight);

    createPages();
    createStatusBar();
    createMenus();
    Kaydet = new QPushButton(QStringLiteral("Kaydet"), this);
    Kaydet->setObjectName(QStringLiteral("Kaydet"));
    Kaydet->setGeometry(ClientWidth - SaveButtonRightEdge, 0, SaveButtonWidth, SaveButtonHeight);
    Kaydet->hide();

    UrlOpener openUrl = m_options.openUrl;
    if (!openUrl)
        openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    FormAbout = new TFormAbout(std::move(openUrl), this);
    FormZaman = new TFormZaman(m_ws, this);
    connectCommands();

    m_openDialog.title = QStringLiteral("Dosya");
    m_openDialog.defaultSuffix = QStringLiteral("m47");
    // The window sees every key before the control that has the focus, and the presses on the tab
    // row, the lists and the picture (see eventFilter).
    qApp->installEventFilter(this);
    centreOnScreen(this);
}

TAnaForm::~TAnaForm()
{
    qApp->removeEventFilter(this);
}

void TAnaForm::createPages()
{
    Page = new QTabWidget(this);
    Page->setObjectName(QStringLiteral("Page"));
    Page->tabBar()->setCursor(Qt::PointingHandCursor);
    setCentralWidget(Page);

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(programPicture(160));
    Sheet0 = fillWith(new QWidget, Image1);
    Page->addTab(Sheet0, QStringLiteral("Dosya"));

    ListBox1 = createLineListView(m_angleModel, nullptr);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Sheet1 = fillWith(new QWidget, ListBox1);
    Page->addTab(Sheet1, QStringLiteral("YDE"));

    ListBox2 = createLineListView(m_coordModel, nullptr);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    Sheet2 = fillWith(new QWidget, ListBox2);
    Page->addTab(Sheet2, QStringLiteral("NCN"));

    Sheet3 = new QWidget;
    m_cad.createView(Sheet3);
    Page->addTab(Sheet3, QStringLiteral("CAD"));

    for (QListView* list : {ListBox1, ListBox2})
        list->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TAnaForm::createStatusBar()
{
    SBar = statusBar();
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    SBar->setFixedHeight(StatusBarHeight);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto* panel = new QLabel;
        panel->setAlignment(Qt::AlignCenter);
        m_panels[i] = panel;
        QWidget* slot = panel;
        if (i == 0) {
            // Panel 0 gives way to the load bar while a big file loads.
            LoadBar = new QProgressBar;
            LoadBar->setObjectName(QStringLiteral("LoadBar"));
            LoadBar->setRange(0, 100);
            slot = new QWidget;
            auto* stack = new QStackedLayout(slot);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->addWidget(panel);
            stack->addWidget(LoadBar);
        }
        if (PanelWidths[i] > 0) {
            slot->setFixedWidth(PanelWidths[i]);
            SBar->addWidget(slot);
        } else {
            SBar->addWidget(slot, 1);
        }
    }
}

void TAnaForm::createMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sil1 = PopupMenu1->addAction(QStringLiteral("Satırı Sil"));
    Sil1->setObjectName(QStringLiteral("Sil1"));

    PMenu1 = new QMenu(this);
    PMenu1->setObjectName(QStringLiteral("PMenu1"));
    PMenu1->setFixedWidth(AppMenuWidth);
    PMenu1->setToolTipsVisible(true);
    PMenu1->setToolTipDuration(HintDurationMs);
    Open1 = PMenu1->addAction(QStringLiteral("Dosya Aç"));
    Open1->setToolTip(QStringLiteral("TotalStation dan aldığınız dosyaları\nDurezede CAD ortamına hazırlar."));
    Kriter1 = PMenu1->addAction(QStringLiteral("Ayarlar"));
    Kriter1->setToolTip(QStringLiteral("Program Ayarları"));
    About1 = PMenu1->addAction(QStringLiteral("Hakkında"));
    About1->setToolTip(QStringLiteral("Program Hakkında"));
    // The keys a Windows user tries first; the window holds the actions too, so that they work while
    // the menu is closed.
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    About1->setShortcut(QKeySequence(Qt::Key_F1));
    addActions({Open1, About1});
    PMenu1->addSeparator();

    auto* buttonRow = new QWidget;
    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(4, 2, 4, 2);
    row->addStretch();
    Cikis = new QPushButton(QStringLiteral("Çıkış"), buttonRow);
    Cikis->setObjectName(QStringLiteral("Cikis"));
    Cikis->setFixedWidth(ExitButtonWidth);
    Cikis->setToolTip(QStringLiteral("Programdan Çıkış"));
    Cikis->setToolTipDuration(HintDurationMs);
    row->addWidget(Cikis);
    auto* buttonAction = new QWidgetAction(PMenu1);
    buttonAction->setDefaultWidget(buttonRow);
    PMenu1->addAction(buttonAction);
}

void TAnaForm::connectCommands()
{
    const auto command = [this](void (TAnaForm::*routine)()) {
        return [this, routine] { runCommand([this, routine] { (this->*routine)(); }); };
    };
    connect(Open1, &QAction::triggered, this, command(&TAnaForm::Open1Click));
    connect(Kriter1, &QAction::triggered, this, command(&TAnaForm::KriterClick));
    connect(About1, &QAction::triggered, this, command(&TAnaForm::About1Click));
    connect(Sil1, &QAction::triggered, this, command(&TAnaForm::Sil1Click));
    connect(Kaydet, &QPushButton::clicked, this, command(&TAnaForm::KaydetClick));
    connect(Cikis, &QPushButton::clicked, this, [this] {
        PMenu1->close();
        close();
    });
    connect(Page, &QTabWidget::currentChanged, this, [this] {
        if (!m_tabFromProgram)
            runCommand([this] { PageChange(); });
    });
    // The drawing's notifications: the pointer and progress in panel 0, a measured result in panel 1
    // until the next status refresh.
    connect(&m_cad, &CadViewHost::statusText, this, [this](const QString& text, bool paintNow) {
        setPanel(0, text);
        if (paintNow)
            SBar->repaint();
    });
    connect(&m_cad, &CadViewHost::resultText, this,
            [this](const QString& text) { setPanel(1, text.isEmpty() ? texts::PublisherNotice : text); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showListMenu(ListBox1, pos); });
    connect(ListBox2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showListMenu(ListBox2, pos); });
}

// ---------------------------------------------------------------------------------------------
// Window events

void TAnaForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    runCommand([this] { FormShow(); });
}

void TAnaForm::FormShow()
{
    m_ws.CoordOrder = readChoice(settings(), CoordOrderKey, CoordOrderCount);
    m_ws.AngleOrder = readChoice(settings(), AngleOrderKey, AngleOrderCount);
    FormZaman->selectChoices(m_ws.AngleOrder, m_ws.CoordOrder);
    m_nameHeight = readNameHeight(settings());
    FormZaman->setNameHeight(m_nameHeight);
    m_cad.setNameHeight(m_nameHeight);
    Sbyaz();
    m_openDialog.defaultSuffix = QStringLiteral("m47");
    setPanel(2, texts::PublisherName);
    selectTab(0);
    m_tempDir = TempPath();
    m_cad.addMenuEntries();
    m_cad.setTempDir(m_tempDir);
    setAcceptDrops(true);
    setWindowTitle(baseCaption());
    Sbyaz();
    if (m_options.arguments.isEmpty())
        return;
    setWindowTitle(baseCaption() + QStringLiteral(" - ") + m_options.arguments.constFirst());
    // The files open once the window is on the screen.
    QMetaObject::invokeMethod(
        this, [this] { openFiles(m_options.arguments, false); }, Qt::QueuedConnection);
}

void TAnaForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TAnaForm::FormResize()
{
    if (m_cad.resize())
        Kaydet->move(width() - SaveButtonRightEdge, 0);
}

void TAnaForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (TFileCatcher::bringsFiles(event))
        event->acceptProposedAction();
}

void TAnaForm::dropEvent(QDropEvent* event)
{
    QStringList names;
    {
        TFileCatcher catcher(event);
        for (int i = 0; i < catcher.count(); ++i)
            names << catcher.name(i);
    }
    // The program the files came from has its answer now and does not wait for the loads.
    QMetaObject::invokeMethod(
        this, [this, names] { openFiles(names, true); }, Qt::QueuedConnection);
}

bool TAnaForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Seen once, at the control that has the focus (or the window when none has), and then
        // passed on to it.
        const QWidget* first = focusWidget() ? focusWidget() : this;
        if (watched == first) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            runCommand([this, &key] { FormKeyDown(key); });
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto& mouse = *static_cast<QMouseEvent*>(event);
        if (watched == Page->tabBar())
            PageMouseDown(mouse);
        // A right press only asks for the context menu, which selects the line under the pointer itself
        // (showListMenu): the press does not start a selection of its own.
        else if ((watched == ListBox1->viewport() || watched == ListBox2->viewport())
                 && mouse.button() == Qt::RightButton)
            return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (watched == Image1 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            runCommand([this] { About1Click(); });
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TAnaForm::PageMouseDown(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    // Anywhere on the first tab, "Dosya", from the left end of the tab row; the height does not matter.
    if (event.position().toPoint().x() <= Page->tabBar()->tabRect(0).right())
        PMenu1->popup(pos() + AppMenuOffset);
}

// ---------------------------------------------------------------------------------------------
// Opening files

void TAnaForm::openFiles(const QStringList& paths, bool processEvents)
{
    if (m_loading) {
        // Asked for while a load lets the window repaint: the files open once it is over.
        QMetaObject::invokeMethod(
            this, [this, paths, processEvents] { openFiles(paths, processEvents); }, Qt::QueuedConnection);
        return;
    }
    runCommand([&] {
        for (const QString& path : paths) {
            if (processEvents)
                QCoreApplication::processEvents();
            OpenFile(path);
        }
    });
}

void TAnaForm::Open1Click()
{
    FileDialogRequest request = m_openDialog;
    request.title = QStringLiteral("Dosya");
    request.defaultSuffix = QStringLiteral("m47");
    request.fileName.clear();
    const auto answer = m_ui.openFile(request);
    if (!answer)
        return;
    const QString path = QDir::toNativeSeparators(answer->path);
    {
        ListsChange change(*this);
        m_ws.SourceList.clear();
        m_ws.AngleList.clear();
        m_ws.CoordList.clear();
    }
    setWindowTitle(baseCaption() + QStringLiteral(" - ") + path);
    OpenFile(path);
}

void TAnaForm::OpenFile(const QString& path)
{
    m_currentFile = path;
    m_saveDialog.directory = folderOf(path);
    const core::InputKind* kind = core::recogniseFile(toPath(path));
    if (!kind) {
        // The warning of old, then what was looked for.
        const std::string lookedFor
            = core::fillMessage(core::msg::UnknownFormat, {QFileInfo(path).fileName().toStdString()})
              + " (aranan biçimler: " + core::kindsLookedFor() + ")";
        const QString text
            = path + QLatin1Char('\r')
              + QString::fromUtf8(core::msg::Unsupported.data(), static_cast<qsizetype>(core::msg::Unsupported.size()))
              + QLatin1Char('\r') + QString::fromStdString(lookedFor);
        m_ui.ShowBox(text, texts::WarningCaption, BoxStyle::OkWarning);
        return;
    }
    if (kind->id == core::DelimitedKindId && !chooseColumns())
        return;
    m_ws.SourceType = std::string(kind->id);
    Sbyaz();
    yukle();
}

// Asks the column order of a delimited text file, starting on the last one chosen, and keeps the
// answer; false when the user cancels.
bool TAnaForm::chooseColumns()
{
    QStringList presets;
    for (const std::string_view order : core::columnPresets())
        presets << QString::fromLatin1(order.data(), static_cast<qsizetype>(order.size()));
    const std::optional<QString> chosen = m_ui.chooseColumns(presets, readColumns(settings()));
    if (!chosen)
        return false;
    writeColumns(settings(), *chosen);
    m_columns = chosen->toStdString();
    return true;
}

void TAnaForm::yukle()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    Page->setEnabled(false);
    m_loading = true;
    m_sinceRepaint.start();
    // The drawing is rebuilt during the load: its view waits for the whole of it.
    Sheet3->setUpdatesEnabled(false);
    // Cursor and tabs come back also when the reader fails.
    auto restore = qScopeGuard([this] { endBusy(); });
    {
        ListsChange change(*this);
        m_ws.SourceList.clear();
        m_ws.AngleList.clear();
        m_ws.CoordList.clear();
    }
    m_ws.Notice.clear();
    m_ws.StatusNote.clear();
    m_cad.clearDrawing();
    const core::InputKind* kind = core::inputKindById(m_ws.SourceType);
    if (!kind)
        return;
    if (kind->reads != core::Reads::Observations)
        Page->setTabText(1, QStringLiteral("M47"));
    readFile(*kind);
    restore.dismiss();
    endBusy();
    Kaydet->show();
    Kaydet->raise();
    m_openDialog.directory = folderOf(m_currentFile);
}

void TAnaForm::readFile(const core::InputKind& kind)
{
    const std::string jobPath8 = core::utf8ToCp1254(m_currentFile.toStdString());
    const auto whenLoaded = [this] {
        showProgress(ReadPercent);
        setSaveDialogByCoordOrder();
    };
    {
        ListsChange change(*this);
        kind.load(m_ws, {toPath(m_currentFile), jobPath8, core::currentJobTime(), whenLoaded, readProgress(),
                         loadTick(), m_columns});
    }
    showProgress(ConvertedPercent);
    finishReading();
}

void TAnaForm::finishReading()
{
    m_cad.CAD32Cizim(m_ws, [this](std::size_t, std::size_t) { keepWindowAlive(); });
    selectTab(1);
    Sbyaz();
    // Points the reader could not give coordinates: said once, after the lists are shown.
    if (!m_ws.Notice.empty())
        m_ui.ShowBox(QString::fromStdString(m_ws.Notice), texts::WarningCaption, BoxStyle::OkWarning);
}

core::ReadProgress TAnaForm::readProgress()
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(toPath(m_currentFile), ec);
    if (ec || size <= static_cast<std::uintmax_t>(m_options.progressThreshold))
        return [this](std::uint64_t, std::uint64_t) { keepWindowAlive(); };
    startProgress();
    return [this](std::uint64_t done, std::uint64_t total) {
        showProgress(total ? static_cast<int>(done * ReadPercent / total) : ReadPercent);
        keepWindowAlive();
    };
}

core::LoadTick TAnaForm::loadTick()
{
    return [this](std::size_t done, std::size_t total) {
        const std::size_t span = ConvertedPercent - ReadPercent;
        showProgress(ReadPercent + static_cast<int>(total ? done * span / total : span));
        keepWindowAlive();
    };
}

// The lists are filled on this thread between two steps of the load, so the events handled here
// only ever see whole lines; user input is left waiting, and the tabs are disabled anyway.
void TAnaForm::keepWindowAlive()
{
    if (!m_loading || m_sinceRepaint.elapsed() < m_options.loadRepaintMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.restart();
}

void TAnaForm::setSaveDialogByCoordOrder()
{
    const core::OutputKind* list = core::outputKind(core::Product::CoordList, m_ws.CoordOrder);
    if (!list)
        return;
    const QString suffix = latin1(list->extension.substr(1));
    m_saveDialog.defaultSuffix = suffix;
    m_saveDialog.filter = suffix + QStringLiteral("|*.") + suffix;
    m_saveDialog.title = latin1(list->id);
}

// ---------------------------------------------------------------------------------------------
// Status bar and settings

void TAnaForm::Sbyaz()
{
    const QString coordWord = latin1(core::coordWord(m_ws.CoordOrder));
    QString angleWord = latin1(core::angleWord(m_ws.AngleOrder));
    setPanel(0, coordWord + QStringLiteral(" / ") + angleWord);
    // Tab 1 holds a job for the instrument when the source is not a file of observations.
    const core::InputKind* source = core::inputKindById(m_ws.SourceType);
    if (source && source->reads != core::Reads::Observations)
        angleWord = QStringLiteral("M47");
    Page->setTabText(1, angleWord);
    Page->setTabText(2, coordWord);
    try {
        writeChoices(settings(), m_ws.CoordOrder, m_ws.AngleOrder);
    } catch (...) {
        // QSettings keeps reporting a failure once it had one; the next refresh starts afresh.
        m_settings.reset();
        throw;
    }
    m_openDialog.defaultSuffix = QStringLiteral("m47");
    m_openDialog.filter = latin1(core::openDialogFilter(m_ws.CoordOrder));
    setPanel(1, m_ws.StatusNote.empty() ? texts::PublisherNotice : QString::fromStdString(m_ws.StatusNote));
    setPanel(2, texts::PublisherName);
}

void TAnaForm::KriterClick()
{
    FormZaman->setNameHeight(m_nameHeight);
    if (runDialog(*FormZaman) != QDialog::Accepted)
        return;
    m_ws.AngleOrder = std::max(0, FormZaman->angleChoice());
    m_ws.CoordOrder = std::max(0, FormZaman->coordChoice());
    Sbyaz();
    // The height is stored once it was chosen; until then the default is in force and nothing more
    // is written.
    const double height = FormZaman->nameHeight();
    if (height != m_nameHeight || settings().contains(NameHeightKey)) {
        m_nameHeight = height;
        m_cad.setNameHeight(height);
        writeNameHeight(settings(), height);
    }
}

QSettings& TAnaForm::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 m_options.settingsOrganization, m_options.settingsApplication);
    return *m_settings;
}

QString TAnaForm::panelText(int panel) const
{
    return m_panels.at(static_cast<std::size_t>(panel))->text();
}

void TAnaForm::setPanel(int panel, const QString& text)
{
    m_panels.at(static_cast<std::size_t>(panel))->setText(text);
}

// ---------------------------------------------------------------------------------------------
// Deleting lines and changing tabs

void TAnaForm::Sil1Click()
{
    const int tab = Page->currentIndex();
    if (tab != 1 && tab != 2)
        return;
    QListView* list = tab == 1 ? ListBox1 : ListBox2;
    LineListModel* model = tab == 1 ? m_angleModel : m_coordModel;
    const core::LineList& lines = tab == 1 ? m_ws.AngleList : m_ws.CoordList;
    const int row = selectedLine(list);
    if (row < 0)
        return;
    // Tab 1 names a line by its first field, tab 2 by the field its layout shows.
    const std::string_view line = lines[static_cast<std::size_t>(row)];
    std::string_view field;
    if (tab == 2) {
        field = core::coordFieldText(line, m_ws.CoordOrder, core::coordLayout(m_ws.CoordOrder).shownField);
    } else {
        field = core::FieldCutter(line).next();
    }
    const QString question = fromCp1254(field) + QLatin1Char('\r') + texts::RowWillBeDeleted;
    if (m_ui.ShowBox(question, texts::WarningCaption, BoxStyle::OkCancelWarning) != IdOk)
        return;
    model->removeLine(row);
    selectLine(list, row);
}

void TAnaForm::FormKeyDown(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Delete)
        return;
    const int tab = Page->currentIndex();
    if ((tab == 1 && selectedLine(ListBox1) >= 0) || (tab == 2 && selectedLine(ListBox2) >= 0))
        Sil1Click();
}

void TAnaForm::PopupMenu1Popup()
{
    const int tab = Page->currentIndex();
    // The first line of a list is never offered here; the Delete key still removes it.
    Sil1->setVisible((tab == 1 && selectedLine(ListBox1) > 0) || (tab == 2 && selectedLine(ListBox2) > 0));
}

void TAnaForm::showListMenu(QListView* view, const QPoint& pos)
{
    // The menu acts on the line under the pointer, selected first, as list views do on Windows; below
    // the last line there is no line and no menu.
    const QModelIndex line = view->indexAt(pos);
    if (!line.isValid())
        return;
    selectLine(view, line.row());
    PopupMenu1Popup();
    if (Sil1->isVisible())
        PopupMenu1->popup(view->viewport()->mapToGlobal(pos));
}

void TAnaForm::PageChange()
{
    const int tab = Page->currentIndex();
    if (tab == 0) {
        Kaydet->hide();
        return;
    }
    Sbyaz();
    Kaydet->show();
    Kaydet->raise();
    const bool empty = tab == 1 ? m_ws.AngleList.empty() : m_ws.CoordList.empty();
    if (empty) {
        selectTab(0);
        Kaydet->hide();
        return;
    }
    if (tab == 1)
        ListBox1->setFocus();
    else if (tab == 2)
        ListBox2->setFocus();
    else
        m_cad.runViewCommand(cadkit::CmdRegen);
}

void TAnaForm::selectTab(int index)
{
    m_tabFromProgram = true;
    Page->setCurrentIndex(index);
    m_tabFromProgram = false;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TAnaForm::About1Click()
{
    runDialog(*FormAbout);
}

void TAnaForm::KaydetClick()
{
    SaveContext context{
        m_ws,
        Page->currentIndex(),
        m_saveDialog,
        m_ui,
        [this](const QString& path, int filterIndex) { m_cad.exportDrawing(m_ws, path, filterIndex, m_ui); },
        [this] {
            m_angleModel->linesChanged();
            m_coordModel->linesChanged();
        }};
    m47::KaydetClick(context);
}

int TAnaForm::runDialog(QDialog& dialog)
{
    return m_options.runDialog ? m_options.runDialog(dialog) : dialog.exec();
}

void TAnaForm::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& failure) {
        endBusy();
        m_ui.ShowBox(QString::fromStdString(core::withFullStop(failure.what())), texts::AppTitle, BoxStyle::OkError);
    }
}

void TAnaForm::startProgress()
{
    m_showingProgress = true;
    LoadBar->setFormat(texts::loadingText(0));
    LoadBar->setValue(0);
    static_cast<QStackedLayout*>(LoadBar->parentWidget()->layout())->setCurrentWidget(LoadBar);
    LoadBar->repaint();
}

void TAnaForm::showProgress(int percent)
{
    if (!m_showingProgress || LoadBar->value() == percent)
        return;
    LoadBar->setFormat(texts::loadingText(percent));
    LoadBar->setValue(percent);
    // The event loop waits until the load is over; paint now.
    LoadBar->repaint();
}

void TAnaForm::endBusy()
{
    m_loading = false;
    Sheet3->setUpdatesEnabled(true);
    if (m_busy) {
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }
    Page->setEnabled(true);
    if (m_showingProgress) {
        m_showingProgress = false;
        static_cast<QStackedLayout*>(LoadBar->parentWidget()->layout())->setCurrentWidget(m_panels[0]);
    }
}

} // namespace m47
