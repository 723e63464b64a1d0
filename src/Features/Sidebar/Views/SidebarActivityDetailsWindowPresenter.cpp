/*
 * Tracks a single activity details window and decides in present() whether to reuse it, replace it
 * or hand the address to the browser. window_, content_ and presentedURL_ belong together:
 * present() sets them for a new window, and that window's accepted close empties them through
 * clear().
 */
#include "Features/Sidebar/Views/SidebarActivityDetailsWindowPresenter.h"

#include "Features/Sidebar/Views/SidebarActivityDetailsContent.h"
#include "Features/Sidebar/Views/SidebarActivityWebView.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/WebView/WebViewModule.h"
#include "Shared/UI/WebView/WebViewModuleLoader.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QCloseEvent>

#include <unistd.h>

namespace vx {

namespace {

    // The details window; tells its presenter when it closes (Escape, the
    // close button, or another address).
    class SidebarActivityDetailsWindow final : public EscapeClosableWindow {
    public:
        std::function<void()> onClose;

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            // The base class decides first; a refused close leaves the window up, so the presenter
            // must keep its fields.
            EscapeClosableWindow::closeEvent(event);
            if (event->isAccepted() && onClose)
                onClose();
        }
    };

} // namespace

SidebarActivityDetailsWindowPresenter& SidebarActivityDetailsWindowPresenter::shared()
{
    // Not deleted, since the destructor deletes a window, which must not happen after the
    // QApplication is gone at exit.
    static auto* presenter = new SidebarActivityDetailsWindowPresenter;
    return *presenter;
}

SidebarActivityDetailsWindowPresenter::SidebarActivityDetailsWindowPresenter(QObject* parent)
    : QObject(parent)
{
}

SidebarActivityDetailsWindowPresenter::~SidebarActivityDetailsWindowPresenter()
{
    delete window_.data();
}

QWidget* SidebarActivityDetailsWindowPresenter::window() const
{
    return window_.data();
}

bool SidebarActivityDetailsWindowPresenter::canRunWebEngine()
{
    if (::geteuid() != 0)
        return true;
    // Being set is enough for the first variable, whatever its value.
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

void SidebarActivityDetailsWindowPresenter::present(const QString& title, const QUrl& url)
{
    // 1. The address already shown: new title, to the front, no reload.
    if (window_ && presentedURL_ == url) {
        window_->setWindowTitle(title);
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    if (!canRunWebEngine()) {
        LogManager::warning(QStringLiteral("[Sidebar] Sidebar activity details open in the browser: the in-app web "
                                           "view cannot run as root without its sandbox"),
            LogCategory::Ui);
        SidebarActivityDetailsContent::openInBrowser(url);
        return;
    }
    // Module and widget are obtained before the old window is closed, so a failure here leaves
    // that window and the fields as they were.
    WebViewModule* module = WebViewModuleLoader::module();
    QWidget* webViewWidget
        = module ? module->createWidget(QLatin1String(SidebarActivityWebView::kind), nullptr) : nullptr;
    auto* webView = qobject_cast<SidebarActivityWebView*>(webViewWidget);
    if (!webView) {
        // The widget has no parent yet, so it must be freed here; deleting null does nothing.
        delete webViewWidget;
        LogManager::warning(
            QStringLiteral("[Sidebar] Sidebar activity details open in the browser: no in-app web view"),
            LogCategory::Ui);
        SidebarActivityDetailsContent::openInBrowser(url);
        return;
    }
    // Must run before the content is made, whose constructor starts the load.
    if (configurator_)
        configurator_(*webView);

    // 2. Another address: its window goes (its close clears the fields).
    if (window_)
        window_->close();

    // 3–5. The new window for `url`, loading attempt 0.
    auto* window = new SidebarActivityDetailsWindow;
    // Frees the window and its content after closing. The QPointers would then turn null by
    // themselves, but presentedURL_ would not, hence clear().
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* content = new SidebarActivityDetailsContent(url, webViewWidget, window);
    AppWindowHosting::hostContent(window, content, contentSize);
    window->setMinimumSize(minimumContentSize);
    window->onClose = [this, window] { clear(window); };
    window_ = window;
    content_ = content;
    presentedURL_ = url;

    // 6–7. Centred on the active screen, in front.
    AppWindowHosting::presentCentered(window, contentSize);
}

void SidebarActivityDetailsWindowPresenter::clear(QObject* window)
{
    // The close of a window that is no longer the current one must not empty the fields of its
    // successor.
    if (window != window_.data())
        return;
    window_.clear();
    content_.clear();
    presentedURL_.reset();
}

} // namespace vx
