#pragma once

#include "Features/Sidebar/Views/SidebarActivityPageState.h"

#include <QUrl>
#include <QWidget>

class QPushButton;

namespace vx {

class SidebarActivityWebView;

// The content of the activity details window: the web view fills it; over it
// lies the overlay of the page state ("Loading…" while loading; the failure
// text and "Retry", the default button, when failed; nothing when loaded).
// The web view takes no input unless the page is loaded. Main thread only.
class SidebarActivityDetailsContent : public QWidget {
    Q_OBJECT
public:
    // `webViewWidget` is a widget of the web-view module implementing
    // SidebarActivityWebView; the content owns it and loads `url` (attempt 0).
    SidebarActivityDetailsContent(const QUrl& url, QWidget* webViewWidget, QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    SidebarActivityPageState state() const { return state_; }
    int attempt() const { return attempt_; }
    SidebarActivityWebView* webView() const { return webView_; }
    QWidget* webViewWidget() const { return webViewWidget_; }
    QPushButton* retryButton() const { return retryButton_; }

    // "Retry": loading again with the next attempt (the cache bypassed).
    void retry();

    // Hands `url` to the system browser; a failure is logged.
    static void openInBrowser(const QUrl& url);

signals:
    void stateChanged(vx::SidebarActivityPageState state);

private:
    void setState(SidebarActivityPageState state);
    void applyState();

    QUrl url_;
    SidebarActivityPageState state_ = SidebarActivityPageState::Loading;
    int attempt_ = 0;
    QWidget* webViewWidget_;
    SidebarActivityWebView* webView_;
    QWidget* loadingOverlay_;
    QWidget* failedOverlay_;
    QPushButton* retryButton_;
};

} // namespace vx
