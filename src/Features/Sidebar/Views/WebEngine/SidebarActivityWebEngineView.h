#pragma once

#include "Features/Sidebar/Views/SidebarActivityNavigationPolicy.h"
#include "Features/Sidebar/Views/SidebarActivityWebView.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace vx {

class SidebarActivityRequestInterceptor;
class SidebarActivityWebEnginePage;

// SidebarActivityWebView on Qt WebEngine (built into the web-view module
// only). Each view has an off-the-record profile of its own, so no cookie,
// cache or storage reaches another view. Off: scripts, plugins, the PDF
// viewer, full screen, screen capture, WebGL, local-content access and
// navigation on drop; script dialogs show nothing, permissions are denied, no
// file chooser opens, certificate errors are refused.
//
// Navigations pass SidebarActivityNavigationPolicy in acceptNavigationRequest;
// a request interceptor refuses every request that is not https, every frame
// inside the page and main-frame requests other than GET. The engine has no
// hook on a response before it commits, so the outcome of the current attempt
// decides instead: anything but a shown 2xx page of the origin fails the page
// (an error status arrives as a failed load with its code; an attachment or a
// type the engine cannot show as an aborted load and a download, cancelled).
class SidebarActivityWebEngineView final : public QWebEngineView, public SidebarActivityWebView {
    Q_OBJECT
    Q_INTERFACES(vx::SidebarActivityWebView)
public:
    explicit SidebarActivityWebEngineView(QWidget* parent = nullptr);
    ~SidebarActivityWebEngineView() override;

    QWidget* widget() override { return this; }
    void setStateSink(StateSink sink) override { stateSink_ = std::move(sink); }
    void setPageState(SidebarActivityPageState state) override { state_ = state; }
    void setBrowserOpener(BrowserOpener opener) override { browserOpener_ = std::move(opener); }
    void update(const QUrl& url, int attempt) override;
    void setLoadTimeout(std::chrono::milliseconds timeout) override { timeoutTimer_.setInterval(timeout); }
    void setAcceptedTestCertificate(const QSslCertificate& certificate) override { acceptedCertificate_ = certificate; }

    // The page's own navigation hook (SidebarActivityWebEnginePage).
    bool decideNavigation(const SidebarActivityNavigationPolicy::Action& action);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onTimeout();
    void setState(SidebarActivityPageState state);
    void apply(const SidebarActivityNavigationPolicy::ActionDecision& decision);

    QWebEngineProfile* profile_;
    SidebarActivityRequestInterceptor* interceptor_;
    SidebarActivityWebEnginePage* page_;
    QTimer timeoutTimer_;
    StateSink stateSink_;
    BrowserOpener browserOpener_;
    SidebarActivityPageState state_ = SidebarActivityPageState::Loading;
    QUrl url_;
    std::optional<int> attempt_;
    SidebarActivityAttemptTracker tracker_;
    QSslCertificate acceptedCertificate_;
};

} // namespace vx
