#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>
#include <optional>

namespace vx {

class SidebarActivityDetailsContent;
class SidebarActivityWebView;
class EscapeClosableWindow;

// Shows an activity's page in the one activity details window: an
// EscapeClosableWindow, 760 × 600 at first and at least 420 × 300, centred,
// titled with the activity title (the window title is the centred title of the
// title bar here), holding a SidebarActivityDetailsContent. The web view comes
// from the web-view module, loaded on the first present(). Main thread only.
class SidebarActivityDetailsWindowPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr QSize contentSize { 760, 600 };
    static constexpr QSize minimumContentSize { 420, 300 };

    // The one presenter of the application, made on first use.
    static SidebarActivityDetailsWindowPresenter& shared();

    explicit SidebarActivityDetailsWindowPresenter(QObject* parent = nullptr);
    ~SidebarActivityDetailsWindowPresenter() override;

    // Shows `url` in the details window. For the address already shown the
    // window only takes `title` and comes to the front (no reload); another
    // address closes that window and opens a new one. Where the in-app web view
    // cannot run (the module is missing, or the process runs as root without
    // the engine's sandbox switch, which would end the process) the page opens
    // in the browser instead.
    void present(const QString& title, const QUrl& url);

    QWidget* window() const;
    std::optional<QUrl> presentedURL() const { return presentedURL_; }
    SidebarActivityDetailsContent* content() const { return content_; }

    // Tests: adjusts each new web view (accepted test certificate, time-out).
    void setWebViewConfigurator(std::function<void(SidebarActivityWebView&)> configurator)
    {
        configurator_ = std::move(configurator);
    }

    // False as root without QTWEBENGINE_DISABLE_SANDBOX (nor --no-sandbox in
    // QTWEBENGINE_CHROMIUM_FLAGS): the engine would exit the process.
    static bool canRunWebEngine();

private:
    void clear(QObject* window);

    QPointer<EscapeClosableWindow> window_;
    QPointer<SidebarActivityDetailsContent> content_;
    std::optional<QUrl> presentedURL_;
    std::function<void(SidebarActivityWebView&)> configurator_;
};

} // namespace vx
