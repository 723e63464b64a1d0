#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;

namespace vx {

// What the web-view module (a shared library loaded on first use, see
// WebViewModuleLoader) offers: widgets made by name. The application does not
// link the web engine; only the module does. The widgets it makes implement
// interfaces declared with Q_DECLARE_INTERFACE beside their users and are
// reached with qobject_cast, which works across the library boundary.
class WebViewModule {
public:
    virtual ~WebViewModule() = default;

    // A new widget of the kind named `kind` with `parent`; nullptr for a kind
    // the module does not make.
    virtual QWidget* createWidget(const QString& kind, QWidget* parent) = 0;
};

} // namespace vx

#define VX_WEB_VIEW_MODULE_IID "com.vendrel.WebViewModule/1"
Q_DECLARE_INTERFACE(vx::WebViewModule, VX_WEB_VIEW_MODULE_IID)
