#pragma once

#include "cadkit/CadKit.h"

#include <array>
#include <string>
#include <vector>

// What the kit keeps for the whole process: callbacks, menus and settings. Used by the kit itself.
namespace cadkit {

struct MenuEntry
{
    std::string text; // code page 1254; "-" is a separator
    int command = CmdNone;
};

struct KitState
{
    MouseMoveHandler onMouseMove;
    ProgressHandler onLoadSave;
    ProgressHandler onRegen;
    MessageHandler onMessage;
    AskTextHandler onAskText;
    NewWindowHandler onNewWindow;
    bool defaultKeys = false;
    bool showCross = false;
    std::string profile;
    std::array<std::vector<MenuEntry>, MenuCount + 1> menus; // index 1..MenuCount
    std::string lastError;
};

KitState& kitState();

// The window side of a view, as the document side of the kit sees it.
class ViewPort
{
public:
    virtual ~ViewPort() = default;
    virtual void execute(int command) = 0;
    virtual void place(int left, int top, int width, int height) = 0;
    virtual QWidget* widget() = 0;
};

} // namespace cadkit
