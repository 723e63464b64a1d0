/*
 * Loads one https page in a restricted engine view and reduces each attempt to Loaded or Failed,
 * passed on through the state sink. update() opens an attempt in the tracker, starts the timer and
 * loads; requests then pass the interceptor, and navigations go from the page to decideNavigation,
 * whose policy decision apply() carries out. The attempt ends at whichever comes first: an
 * accepted load event, the timeout, a navigation that fails the page or the end of the render
 * process. Paths that end it early abandon it in the tracker before the state changes, so that a
 * late load event is not taken as its outcome.
 */
#include "Features/Sidebar/Views/WebEngine/SidebarActivityWebEngineView.h"

#include "Features/Sidebar/Views/SidebarActivityURLRule.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

namespace vx {

namespace Policy = SidebarActivityNavigationPolicy;

// Every request of the page passes here (on the engine's thread of choice,
// hence the atomic).
class SidebarActivityRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setBypassCache(bool bypass) { bypassCache_.store(bypass); }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // Only https resources, no frames inside the page, and the page itself only with GET.
        if (info.requestUrl().scheme().compare(u"https", Qt::CaseInsensitive) != 0
            || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame
            || (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                && info.requestMethod() != "GET")) {
            info.block(true);
            return;
        }
        // Goes on images and style sheets as well as the page itself, so a retry reuses none of
        // them unchecked.
        if (bypassCache_.load())
            info.setHttpHeader("Cache-Control", "no-cache");
    }

private:
    std::atomic<bool> bypassCache_ { false };
};

// Asks the view about navigations and turns down windows, file choosers and script dialogs without
// showing anything. The view is also its parent, so view_ is a plain pointer that owns nothing.
class SidebarActivityWebEnginePage final : public QWebEnginePage {
public:
    SidebarActivityWebEnginePage(QWebEngineProfile* profile, SidebarActivityWebEngineView* view)
        : QWebEnginePage(profile, view)
        , view_(view)
    {
    }

protected:
    // Runs inside the engine's callback and must answer at once; false cancels the navigation.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        Policy::Action action;
        action.url = url;
        action.type = navigationType(type);
        action.targetsSubFrame = !isMainFrame;
        return view_->decideNavigation(action);
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    void javaScriptAlert(const QUrl&, const QString&) override { }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override { }

private:
    static Policy::NavigationType navigationType(NavigationType type)
    {
        switch (type) {
        case NavigationTypeLinkClicked:
            return Policy::NavigationType::LinkActivation;
        case NavigationTypeTyped:
            return Policy::NavigationType::Typed;
        case NavigationTypeRedirect:
            return Policy::NavigationType::Redirect;
        case NavigationTypeFormSubmitted:
            return Policy::NavigationType::FormSubmission;
        case NavigationTypeBackForward:
            return Policy::NavigationType::BackForward;
        case NavigationTypeReload:
            return Policy::NavigationType::Reload;
        case NavigationTypeOther:
            break;
        }
        // Reached by NavigationTypeOther and by a value without a case; with no default label the
        // compiler can warn about a new enumerator.
        return Policy::NavigationType::Other;
    }

    SidebarActivityWebEngineView* view_;
};

// The profile gets no parent, since as a child of the view it could go before the page. The
// interceptor takes it as parent, so profile_ has to stay declared ahead of interceptor_ in the
// class.
SidebarActivityWebEngineView::SidebarActivityWebEngineView(QWidget* parent)
    : QWebEngineView(parent)
    , profile_(new QWebEngineProfile) // no storage name: off the record
    , interceptor_(new SidebarActivityRequestInterceptor(profile_))
{
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
        [](QWebEngineDownloadRequest* download) { download->cancel(); });

    page_ = new SidebarActivityWebEnginePage(profile_, this);
    // The profile (and the interceptor it holds) must outlive the page, which
    // the view deletes with itself.
    connect(page_, &QObject::destroyed, profile_, &QObject::deleteLater);
    page_->setUrlRequestInterceptor(interceptor_);
    QWebEngineSettings* settings = page_->settings();
    // ErrorPageEnabled is among them so that a failed load leaves no engine page of its own in the
    // view; the failure goes out through setState instead.
    for (const QWebEngineSettings::WebAttribute off : {
             QWebEngineSettings::JavascriptEnabled,
             QWebEngineSettings::JavascriptCanOpenWindows,
             QWebEngineSettings::JavascriptCanAccessClipboard,
             QWebEngineSettings::JavascriptCanPaste,
             QWebEngineSettings::PluginsEnabled,
             QWebEngineSettings::PdfViewerEnabled,
             QWebEngineSettings::FullScreenSupportEnabled,
             QWebEngineSettings::ScreenCaptureEnabled,
             QWebEngineSettings::WebGLEnabled,
             QWebEngineSettings::Accelerated2dCanvasEnabled,
             QWebEngineSettings::LocalContentCanAccessRemoteUrls,
             QWebEngineSettings::LocalContentCanAccessFileUrls,
             QWebEngineSettings::NavigateOnDropEnabled,
             QWebEngineSettings::LocalStorageEnabled,
             QWebEngineSettings::HyperlinkAuditingEnabled,
             QWebEngineSettings::AutoLoadIconsForPage,
             QWebEngineSettings::TouchIconsEnabled,
             QWebEngineSettings::DnsPrefetchEnabled,
             QWebEngineSettings::ErrorPageEnabled,
             QWebEngineSettings::FocusOnNavigationEnabled,
         })
        settings->setAttribute(off, false);
    // A link with a custom scheme is dropped instead of being handed to the desktop.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    connect(page_, &QWebEnginePage::featurePermissionRequested, page_,
        [this](const QUrl& origin, QWebEnginePage::Feature feature) {
            page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
        });
    connect(page_, &QWebEnginePage::fullScreenRequested, page_,
        [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(page_, &QWebEnginePage::registerProtocolHandlerRequested, page_,
        [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(page_, &QWebEnginePage::fileSystemAccessRequested, page_,
        [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(page_, &QWebEnginePage::selectClientCertificate, page_,
        [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // An empty authenticator cancels the sign-in, so no prompt is needed; the proxy handler below
    // answers the same way.
    connect(page_, &QWebEnginePage::authenticationRequired, page_,
        [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(page_, &QWebEnginePage::proxyAuthenticationRequired, page_,
        [](const QUrl&, QAuthenticator* authenticator, const QString&) { *authenticator = QAuthenticator(); });
    connect(page_, &QWebEnginePage::certificateError, page_, [this](const QWebEngineCertificateError& error) {
        QWebEngineCertificateError answer = error;
        const QList<QSslCertificate> chain = answer.certificateChain();
        // The chain starts with the server's own certificate and just that one is compared, so
        // setting its issuer would not match. With no certificate set, each error is rejected.
        if (!acceptedCertificate_.isNull() && !chain.isEmpty() && chain.first() == acceptedCertificate_)
            answer.acceptCertificate();
        else
            answer.rejectCertificate();
    });
    // No window is ever opened; the address takes the link rule (to the browser).
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        Policy::Action action;
        action.url = request.requestedUrl();
        action.type = Policy::NavigationType::LinkActivation;
        action.isNewWindow = true;
        // The result is not needed: a request that is not opened in a page makes no window, and
        // apply() has already acted on the decision.
        decideNavigation(action);
    });
    connect(page_, &QWebEnginePage::loadingChanged, this, &SidebarActivityWebEngineView::onLoadingChanged);
    // No load event need follow once the render process is gone, so the attempt is closed here; a
    // page already Loaded turns Failed too.
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] {
        tracker_.abandon();
        timeoutTimer_.stop();
        setState(SidebarActivityPageState::Failed);
    });
    setPage(page_);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);

    timeoutTimer_.setSingleShot(true);
    timeoutTimer_.setInterval(defaultLoadTimeout);
    connect(&timeoutTimer_, &QTimer::timeout, this, &SidebarActivityWebEngineView::onTimeout);
}

SidebarActivityWebEngineView::~SidebarActivityWebEngineView()
{
    timeoutTimer_.stop();
    // Cut first, because Stop can report a finished load, and onLoadingChanged would then call the
    // sink of a view being destroyed.
    page_->disconnect(this);
    page_->triggerAction(QWebEnginePage::Stop);
}

void SidebarActivityWebEngineView::update(const QUrl& url, int attempt)
{
    // The number identifies the load, not the url: calls with 0, 0 and 1 load twice, the middle
    // one returning here and the last one bypassing the cache.
    if (attempt_ && *attempt_ == attempt)
        return;
    attempt_ = attempt;
    url_ = url;
    // A new generation first: what the stopped load still reports is stale.
    tracker_.begin();
    timeoutTimer_.stop();
    page_->triggerAction(QWebEnginePage::Stop);
    if (!isAllowedSidebarActivityURL(url)) {
        tracker_.abandon();
        // Queued, so the sink is not called back while the caller is still inside update().
        QTimer::singleShot(0, this, [this] { setState(SidebarActivityPageState::Failed); });
        return;
    }
    // A retry bypasses the cache by its request header, which the engine's
    // cache obeys (a forced fetch). Clearing the profile's cache instead is
    // asynchronous in Qt 6.4 and aborts the load it races with.
    interceptor_->setBypassCache(attempt > 0);
    timeoutTimer_.start();
    page_->load(url);
}

// The policy weighs the address asked for, the one the page is at now and the current state. The
// engine gets its answer from the return value, while apply() handles the side effects.
bool SidebarActivityWebEngineView::decideNavigation(const Policy::Action& action)
{
    const Policy::ActionDecision decision
        = Policy::decideAction(action, Policy::Context { url_, page_->url(), state_ });
    apply(decision);
    return decision.allow;
}

void SidebarActivityWebEngineView::apply(const Policy::ActionDecision& decision)
{
    if (decision.openInBrowser && browserOpener_) {
        // Out of the engine's callback: the opener may spin an event loop.
        QTimer::singleShot(0, this, [this, url = *decision.openInBrowser] {
            // Checked again, since the opener may have been replaced by an empty one in the
            // meantime. The url is a copy because the decision is gone by then.
            if (browserOpener_)
                browserOpener_(url);
        });
    }
    if (decision.failPage) {
        // The attempt is closed now and only the state change waits, so a load event arriving in
        // between does not count as its result.
        tracker_.abandon();
        timeoutTimer_.stop();
        QTimer::singleShot(0, this, [this] { setState(SidebarActivityPageState::Failed); });
    }
}

void SidebarActivityWebEngineView::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    // An accepted event is treated below as the outcome, so the tracker has to hold back starts
    // and the finishes of stopped loads.
    if (!tracker_.accept(
            started ? SidebarActivityAttemptTracker::Event::Started : SidebarActivityAttemptTracker::Event::Finished))
        return;
    timeoutTimer_.stop();
    Policy::Response response;
    response.url = info.url();
    const bool shown = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage();
    // The engine gives no status code with a success, so 200 stands for it. A 404 arrives in the
    // HTTP domain and stays 404; a failed host lookup has another domain and becomes 0.
    response.statusCode = shown                                             ? 200
        : info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode()
                                                                            : 0;
    const Policy::ResponseDecision decision = Policy::decideResponse(response, url_);
    setState(decision.allow ? SidebarActivityPageState::Loaded : SidebarActivityPageState::Failed);
}

void SidebarActivityWebEngineView::onTimeout()
{
    if (!tracker_.isPending())
        return;
    // Before Stop, which can make the engine report a finish that would otherwise count as the
    // outcome.
    tracker_.abandon();
    page_->triggerAction(QWebEnginePage::Stop);
    setState(SidebarActivityPageState::Failed);
}

void SidebarActivityWebEngineView::setState(SidebarActivityPageState state)
{
    // Stored before the sink runs, so whatever the sink calls sees the new state. setPageState
    // writes state_ without calling the sink, so a state set by the owner does not come back to
    // it.
    state_ = state;
    if (stateSink_)
        stateSink_(state);
}

} // namespace vx
