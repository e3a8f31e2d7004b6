#pragma once

#include "base/Codepage.h"
#include "cadkit/CadKit.h"
#include "cadkit/KitState.h"
#include "cadkit/View.h"
#include "cadview/CadTexts.h"
#include "cadview/Plot.h"

#include <QWidget>

#include <memory>
#include <string_view>
#include <utility>

namespace testutil {

// Gives the kit's process-wide state back as a fresh process has it: no callbacks, menus or keys.
inline void resetKit()
{
    cadkit::kitState() = cadkit::KitState();
}

// A kit document and its view in a widget of its own, set up as the drawing host sets them up: the
// default keys, the cross, points drawn with their names, menus 1 to 9 cleared and the five entries
// of the view menu. The view, the document and the kit's state go with the object.
class KitView
{
public:
    KitView(int width, int height)
        : tab(std::make_unique<QWidget>())
    {
        cadkit::CadAccelSetDefault();
        cadkit::CadSetShowCross(1);
        tab->resize(width, height);
        doc = cadkit::CadCreate();
        view = static_cast<cadkit::View*>(cadkit::CadWndCreate(doc, tab.get(), cadkit::WndChild, 0, 0, width, height));
        cadview::configureDocument(doc);
        for (int menu = 1; menu <= cadkit::MenuCount; ++menu)
            cadkit::CadMenuClear(menu);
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
            cadkit::CadMenuAdd(cadkit::MenuView, core::utf8ToCp1254(text), command);
    }
    ~KitView()
    {
        tab.reset();
        cadkit::CadDelete(doc);
        resetKit();
    }
    KitView(const KitView&) = delete;
    KitView& operator=(const KitView&) = delete;

    std::unique_ptr<QWidget> tab;
    cadkit::CadDocHandle doc = nullptr;
    cadkit::View* view = nullptr;
};

} // namespace testutil
