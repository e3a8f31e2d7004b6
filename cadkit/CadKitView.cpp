// The window side of the kit's operations.
#include "cadkit/CadKit.h"

#include "cadkit/View.h"

namespace cadkit {

CadWndHandle CadWndCreate(CadDocHandle doc, QWidget* parent, int style, int left, int top, int width, int height)
{
    (void)style;
    auto* view = new View(doc, parent);
    view->setGeometry(left, top, width, height);
    view->show();
    return view;
}

bool vuGetWindowSize(QWidget* window, int& width, int& height)
{
    if (!window)
        return false;
    width = window->width();
    height = window->height();
    return true;
}

} // namespace cadkit
