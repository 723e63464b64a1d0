#pragma once

#include "Shared/UI/WebView/WebViewModule.h"

#include <QObject>

namespace vx {

// The entry of the web-view module (vendrel-webview.so), loaded with
// QPluginLoader on the first activity page; it makes the web views that need
// Qt WebEngine.
class SidebarActivityWebViewModule final : public QObject, public WebViewModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VX_WEB_VIEW_MODULE_IID)
    Q_INTERFACES(vx::WebViewModule)
public:
    QWidget* createWidget(const QString& kind, QWidget* parent) override;
};

} // namespace vx
