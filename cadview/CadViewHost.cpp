#include "CadViewHost.h"

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

namespace m47 {

QWidget* CadViewHost::createView(QWidget* tab)
{
    m_view = new QWidget(tab);
    m_view->setObjectName(QStringLiteral("CadWnd"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    return m_view;
}

void CadViewHost::clearDrawing() { }

void CadViewHost::CAD32Cizim(const core::Workspace& ws)
{
    (void)ws;
}

bool CadViewHost::resize(const QSize& tabClientSize)
{
    if (tabClientSize.width() <= 0 || tabClientSize.height() <= 0)
        return false;
    if (m_view)
        m_view->resize(tabClientSize);
    return true;
}

void CadViewHost::runViewCommand(int command)
{
    (void)command;
}

void CadViewHost::addMenuEntries(QMenu* menu)
{
    (void)menu;
}

void CadViewHost::exportDrawing(const QString& path, int filterIndex)
{
    (void)path;
    (void)filterIndex;
}

} // namespace m47
