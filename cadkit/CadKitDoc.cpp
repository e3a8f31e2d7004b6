// The document side of the kit's operations; nothing here needs a window.
#include "cadkit/CadKit.h"

#include "cadkit/DwgWriter.h"
#include "cadkit/DxfWriter.h"
#include "cadkit/KitDocument.h"
#include "cadkit/KitState.h"
#include "cadkit/VecFile.h"

#include <algorithm>
#include <cctype>

namespace cadkit {

namespace {

std::string lowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

} // namespace

KitState& kitState()
{
    static KitState state;
    return state;
}

void CadOnEventMouseMove(MouseMoveHandler handler)
{
    kitState().onMouseMove = std::move(handler);
}

void CadOnEventLoadSave(ProgressHandler handler)
{
    kitState().onLoadSave = std::move(handler);
}

void CadOnEventRegen(ProgressHandler handler)
{
    kitState().onRegen = std::move(handler);
}

void CadOnEventMessage(MessageHandler handler)
{
    kitState().onMessage = std::move(handler);
}

void CadOnEventAskText(AskTextHandler handler)
{
    kitState().onAskText = std::move(handler);
}

void CadOnEventNewWindow(NewWindowHandler handler)
{
    kitState().onNewWindow = std::move(handler);
}

void CadAccelSetDefault()
{
    kitState().defaultKeys = true;
}

void CadSetShowCross(int show)
{
    kitState().showCross = show != 0;
}

void CadMenuClear(int menu)
{
    if (menu >= 1 && menu <= MenuCount)
        kitState().menus[static_cast<std::size_t>(menu)].clear();
}

void CadMenuAdd(int menu, std::string_view text, int command)
{
    if (menu >= 1 && menu <= MenuCount)
        kitState().menus[static_cast<std::size_t>(menu)].push_back(MenuEntry{std::string(text), command});
}

void CadProfileLoad(std::string_view name)
{
    kitState().profile = std::string(name);
}

CadDocHandle CadCreate()
{
    return new Document();
}

void CadDelete(CadDocHandle doc)
{
    delete doc;
}

void CadPutPointMode(CadDocHandle doc, int mode)
{
    if (doc)
        doc->setPointMode(mode);
}

void CadAddPntStyle(CadDocHandle doc, std::string_view name, int flags, double markerSize, std::string_view fontFile,
                    double textHeight, double textGap)
{
    if (!doc)
        return;
    PointStyle style;
    style.name = std::string(name);
    style.flags = flags;
    style.markerSize = markerSize;
    style.fontFile = std::string(fontFile);
    style.textHeight = textHeight;
    style.textGap = textGap;
    doc->addStyle(std::move(style));
}

CadPntStyleHandle CadGetPntStyleByName(CadDocHandle doc, std::string_view name)
{
    return doc ? doc->styleByName(name) : nullptr;
}

void CadPntStylePutDrawMode(CadPntStyleHandle style, int mode)
{
    if (style)
        style->drawMode = mode;
}

void CadSetCurPntStyleByName(CadDocHandle doc, std::string_view name)
{
    if (doc)
        doc->setCurrentStyle(name);
}

void CadPurge(CadDocHandle doc, int mode)
{
    if (!doc || mode != PurgeContent)
        return;
    doc->purge();
    doc->notifyChanged();
}

CadPointHandle CadAddPoint(CadDocHandle doc, double x, double y, double z)
{
    if (!doc)
        return {};
    return CadPointHandle{doc, doc->addPoint(x, y, z)};
}

void CadPointPutText(CadPointHandle point, std::string_view text)
{
    if (point)
        point.doc->setPointText(point.index, text);
}

void CadAddLine(CadDocHandle doc, double x1, double y1, double z1, double x2, double y2, double z2)
{
    if (doc)
        doc->addLine(DrawingLine{x1, y1, z1, x2, y2, z2});
}

void CadUpdate(CadDocHandle doc)
{
    if (doc)
        doc->notifyChanged();
}

int CadFileSaveAs(CadDocHandle doc, CadWndHandle wnd, const std::filesystem::path& path)
{
    (void)wnd;
    KitState& kit = kitState();
    kit.lastError.clear();
    if (!doc) {
        kit.lastError = "çizim yok";
        return 0;
    }
    const WriteProgress progress = [&kit](int stage, int percent) {
        if (kit.onLoadSave)
            kit.onLoadSave(stage, percent);
    };
    const std::string ext = lowerExtension(path);
    std::string failure;
    if (ext == ".vec") {
        failure = writeVecFile(*doc, path, progress);
    } else if (ext == ".dwg" || ext == ".dxf") {
        const FileWriteResult result
            = ext == ".dwg" ? writeDwgFile(*doc, path, progress) : writeDxfFile(*doc, path, progress);
        if (!result.ok)
            failure = result.reason.empty() ? std::string("yazılamadı") : result.reason;
    } else
        failure = "bu çizim biçimi desteklenmiyor (" + ext + ")";
    if (!failure.empty()) {
        kit.lastError = failure;
        return 0;
    }
    return 1;
}

int CadFileSaveTo(CadDocHandle doc, CadWndHandle wnd, std::ostream& out, std::string_view extension)
{
    (void)wnd;
    KitState& kit = kitState();
    kit.lastError.clear();
    if (!doc) {
        kit.lastError = "çizim yok";
        return 0;
    }
    const WriteProgress progress = [&kit](int stage, int percent) {
        if (kit.onLoadSave)
            kit.onLoadSave(stage, percent);
    };
    std::string ext(extension);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool written = false;
    try {
        if (ext == ".vec") {
            writeVec(*doc, out, progress);
            written = static_cast<bool>(out);
        } else if (ext == ".dwg") {
            written = writeDwg(*doc, out, progress);
        } else if (ext == ".dxf") {
            written = writeDxf(*doc, out, progress);
        } else {
            kit.lastError = "bu çizim biçimi desteklenmiyor (" + ext + ")";
            return 0;
        }
    } catch (const std::exception& e) {
        kit.lastError = e.what();
        return 0;
    }
    if (!written) {
        kit.lastError = "yazılamadı";
        return 0;
    }
    return 1;
}

std::string CadLastError()
{
    return kitState().lastError;
}

void CadExecute(CadDocHandle doc, CadWndHandle wnd, int command)
{
    (void)doc;
    if (wnd)
        wnd->execute(command);
}

void CadWndResize(CadWndHandle wnd, int left, int top, int width, int height)
{
    if (wnd)
        wnd->place(left, top, width, height);
}

QWidget* CadWndWidget(CadWndHandle wnd)
{
    return wnd ? wnd->widget() : nullptr;
}

} // namespace cadkit
