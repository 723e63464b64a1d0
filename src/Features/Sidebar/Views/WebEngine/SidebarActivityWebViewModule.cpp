/*
 * Turns a kind name into a new activity web view owned by the given parent; any other name gives
 * null.
 */
#include "Features/Sidebar/Views/WebEngine/SidebarActivityWebViewModule.h"

#include "Features/Sidebar/Views/WebEngine/SidebarActivityWebEngineView.h"

namespace vx {

QWidget* SidebarActivityWebViewModule::createWidget(const QString& kind, QWidget* parent)
{
    if (kind == QLatin1String(SidebarActivityWebView::kind))
        return new SidebarActivityWebEngineView(parent);
    return nullptr;
}

} // namespace vx
