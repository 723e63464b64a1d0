#pragma once

#include "Features/Sidebar/Views/SidebarActivityPageState.h"

#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <chrono>
#include <functional>

class QWidget;

namespace vx {

// The confined web view of the activity details window. It is made by the
// web-view module (kind `kind`) and reached from its widget with qobject_cast:
// the application does not link the web engine.
//
// It runs no page scripts, keeps nothing beyond its own life (an off-the-record
// profile of its own), loads only https pages of the page address's host and
// port (SidebarActivityNavigationPolicy), hands link clicks to other pages to
// the browser opener and reports the page state through the state sink. Main
// thread only.
class SidebarActivityWebView {
public:
    static constexpr auto kind = "SidebarActivityWebView";
    static constexpr std::chrono::milliseconds defaultLoadTimeout { 60'000 };

    using StateSink = std::function<void(SidebarActivityPageState)>;
    using BrowserOpener = std::function<void(const QUrl&)>;

    virtual ~SidebarActivityWebView() = default;

    virtual QWidget* widget() = 0;

    // Where the view writes the page state; `setPageState` tells it the state
    // its owner set (the owner's "Retry" sets Loading).
    virtual void setStateSink(StateSink sink) = 0;
    virtual void setPageState(SidebarActivityPageState state) = 0;
    // Where link clicks to other pages go.
    virtual void setBrowserOpener(BrowserOpener opener) = 0;

    // Loads `url` when `attempt` differs from the attempt last loaded: attempt
    // 0 with the normal cache, later ones with the cache cleared and
    // "Cache-Control: no-cache". An address the URL rule refuses is not
    // requested; the state becomes Failed on the next turn of the event loop.
    virtual void update(const QUrl& url, int attempt) = 0;

    virtual void setLoadTimeout(std::chrono::milliseconds timeout) = 0;
    // Tests only: certificate errors of exactly this certificate are accepted
    // (every other certificate error is refused).
    virtual void setAcceptedTestCertificate(const QSslCertificate& certificate) = 0;
};

} // namespace vx

#define VX_SIDEBAR_ACTIVITY_WEB_VIEW_IID "com.vendrel.SidebarActivityWebView/1"
Q_DECLARE_INTERFACE(vx::SidebarActivityWebView, VX_SIDEBAR_ACTIVITY_WEB_VIEW_IID)
