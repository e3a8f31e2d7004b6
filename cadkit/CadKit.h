#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

class QWidget;

// The drawing kit's operations. The host drives a document and its view through these calls only;
// texts are code page 1254 bytes. Every call and every callback runs on the thread that owns the
// view (the user-interface thread), and callbacks are made synchronously from inside the calls.
namespace cadkit {

class Document;
class ViewPort;
struct PointStyle;

using CadDocHandle = Document*;
using CadWndHandle = ViewPort*;
using CadPntStyleHandle = PointStyle*;

// A point of a document, valid until the document is purged.
struct CadPointHandle
{
    Document* doc = nullptr;
    std::size_t index = 0;
    explicit operator bool() const noexcept { return doc != nullptr; }
};

// Command numbers for CadExecute and CadMenuAdd.
inline constexpr int CmdNone = 0; // a separator in a menu
inline constexpr int CmdZoomExtents = 102; // show the whole drawing
inline constexpr int CmdZoomWindow = 106; // zoom to a rectangle the user drags
inline constexpr int CmdRegen = 914; // rebuild the view from the document
inline constexpr int CmdDistance = 952; // measure the distance between two picked places
inline constexpr int CmdArea = 953; // measure the area and perimeter of a picked polygon
// The view's own commands, offered in its menu after the kit menu's entries.
inline constexpr int CmdZoomPrevious = 960; // the view before the last change of view
inline constexpr int CmdFindPoint = 961; // ask for a point's name and show that point
inline constexpr int CmdToggleNames = 962; // point names shown or hidden
inline constexpr int CmdToggleRays = 963; // lines shown or hidden
inline constexpr int CmdTogglePoints = 964; // points (with their names) shown or hidden
inline constexpr int CmdNewWindow = 965; // the drawing in a window of its own

// Menu numbers 1 to 9; menu 3 is the view's context menu.
inline constexpr int MenuCount = 9;
inline constexpr int MenuView = 3;

// Point modes and draw modes. In any point mode but PointModeStyled points are plain dots without
// names. A style's draw mode is a set of bits; without DrawModeMarker its points are dots.
inline constexpr int PointModeStyled = 32; // points drawn with their point style
inline constexpr int DrawModeMarker = 1; // a point style draws a cross marker
inline constexpr int DrawModeName = 2; // a point style draws the point's name
inline constexpr int DrawModeMarkAndName = DrawModeMarker | DrawModeName;

// Purge modes.
inline constexpr int PurgeContent = 1; // every point and line; styles stay

// Window creation styles.
inline constexpr int WndChild = 3; // a child filling the given rectangle of its parent

// Callbacks. Pointer: its place in drawing units. Progress stages: 0 start, 1 running (percent
// 0 to 100), 2 done.
using MouseMoveHandler = std::function<void(double x, double y)>;
using ProgressHandler = std::function<void(int stage, int percent)>;

void CadOnEventMouseMove(MouseMoveHandler handler);
void CadOnEventLoadSave(ProgressHandler handler);
void CadOnEventRegen(ProgressHandler handler);
// The results of the view's commands (a measured distance or area), in Turkish, as UTF-8 text, for
// the host's status bar; an empty text when a command ends without a result.
using MessageHandler = std::function<void(const std::string& text)>;
void CadOnEventMessage(MessageHandler handler);
// Asks the user for a text (a point's name to find): `prompt` in UTF-8; false when the user
// declined. Without a handler the view asks with an input dialog of its own.
using AskTextHandler = std::function<bool(const std::string& prompt, std::string& answer)>;
void CadOnEventAskText(AskTextHandler handler);
// Opens the drawing in a window of its own (the view's "Ayrı Pencerede Aç"); without a handler the
// command does nothing.
using NewWindowHandler = std::function<void()>;
void CadOnEventNewWindow(NewWindowHandler handler);

// Kit-wide settings.
void CadAccelSetDefault(); // the view's default keys (Esc cancels, Enter ends a polygon, F2 whole view)
void CadSetShowCross(int show); // 1: a cross-hair pointer in views
void CadMenuClear(int menu);
void CadMenuAdd(int menu, std::string_view text, int command);
void CadProfileLoad(std::string_view name);

// Documents.
CadDocHandle CadCreate();
void CadDelete(CadDocHandle doc);
void CadPutPointMode(CadDocHandle doc, int mode);
// Adds (or replaces) a point style: name, flags, marker size, font file, text height, text gap.
void CadAddPntStyle(CadDocHandle doc, std::string_view name, int flags, double markerSize, std::string_view fontFile,
                    double textHeight, double textGap);
CadPntStyleHandle CadGetPntStyleByName(CadDocHandle doc, std::string_view name);
void CadPntStylePutDrawMode(CadPntStyleHandle style, int mode);
void CadSetCurPntStyleByName(CadDocHandle doc, std::string_view name);
void CadPurge(CadDocHandle doc, int mode);
CadPointHandle CadAddPoint(CadDocHandle doc, double x, double y, double z);
void CadPointPutText(CadPointHandle point, std::string_view text);
void CadAddLine(CadDocHandle doc, double x1, double y1, double z1, double x2, double y2, double z2);
// Tells the document's views that a batch of changes is complete.
void CadUpdate(CadDocHandle doc);
// Writes the drawing in the format the path's extension names: ".vec" the kit's own format, ".dwg" an
// AutoCAD R2000 drawing, ".dxf" an ASCII DXF of the same drawing.
// Returns 1 once the file is written, 0 otherwise (CadLastError() then says why, in UTF-8). The
// load/save callback reports the progress. `wnd` may be null.
int CadFileSaveAs(CadDocHandle doc, CadWndHandle wnd, const std::filesystem::path& path);
// Writes the drawing to `out` (binary and seekable) in the format that `extension` (".vec", ".dwg" or
// ".dxf") names, as CadFileSaveAs writes a file: the caller owns the file and checks its writes.
// Returns 1 once the drawing is written, 0 otherwise.
int CadFileSaveTo(CadDocHandle doc, CadWndHandle wnd, std::ostream& out, std::string_view extension);
// The reason of the last failed CadFileSaveAs or CadFileSaveTo, in UTF-8.
std::string CadLastError();

// Views.
// Creates a view of `doc` as a child of `parent` at the given rectangle.
CadWndHandle CadWndCreate(CadDocHandle doc, QWidget* parent, int style, int left, int top, int width, int height);
// The widget of a view (for layouts and tests).
QWidget* CadWndWidget(CadWndHandle wnd);
void CadWndResize(CadWndHandle wnd, int left, int top, int width, int height);
// Runs a command in a view; without a view only the document's part of it is done.
void CadExecute(CadDocHandle doc, CadWndHandle wnd, int command);
// The client size of a native window; false when there is none.
bool vuGetWindowSize(QWidget* window, int& width, int& height);

} // namespace cadkit
