/*
 * Keeps one window for sharing a torrent and fills it with new content for each presentation.
 * present asks the store for the link first and stops there when it has none; otherwise it updates
 * the model, gets the window from makeWindowIfNeeded, replaces the panel and shows the window
 * centred. Window, root and panel are held as QPointers, so a deleted one reads as null. Events
 * from the panel and from present go through logEvent, to the injected callback or the shared
 * service.
 */
#include "Features/Torrents/Views/TaskWindows/ShareTorrentWindowPresenter.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Toasts/ToastHost.h"
#include "Shared/UI/Windows/AppWindowHosting.h"
#include "Shared/UI/Windows/ApplicationOwnedInstance.h"
#include "Shared/UI/Windows/EscapeClosableWindow.h"

#include <QVBoxLayout>

namespace vx {

void ShareTorrentWindowModel::setTorrentID(const QString& value)
{
    // Setting the same value again emits nothing, so sharing one task twice in a row raises no
    // change signals unless its message or link differs.
    if (torrentID_ == value)
        return;
    torrentID_ = value;
    Q_EMIT torrentIDChanged();
}

void ShareTorrentWindowModel::setShareMessage(const QString& value)
{
    if (shareMessage_ == value)
        return;
    shareMessage_ = value;
    Q_EMIT shareMessageChanged();
}

void ShareTorrentWindowModel::setShareLink(const QString& value)
{
    if (shareLink_ == value)
        return;
    shareLink_ = value;
    Q_EMIT shareLinkChanged();
}

ShareTorrentWindowPresenter& ShareTorrentWindowPresenter::shared()
{
    return applicationOwnedInstance<ShareTorrentWindowPresenter>();
}

ShareTorrentWindowPresenter::ShareTorrentWindowPresenter(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
}

ShareTorrentWindowPresenter::~ShareTorrentWindowPresenter()
{
    // The window was made without a parent, so no parent object frees it. It is null here if no
    // presentation succeeded, which delete accepts.
    delete window_;
}

QString ShareTorrentWindowPresenter::localizedTitle()
{
    return localizedText(QStringLiteral("Share Torrent"));
}

void ShareTorrentWindowPresenter::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) const
{
    if (services_.logEvent)
        services_.logEvent(event, parameters);
    else
        AnalyticsService::shared().logEvent(event, parameters);
}

bool ShareTorrentWindowPresenter::present(const QString& torrentID, TorrentStore& store)
{
    const std::optional<QUrl> url = store.shareURL(TorrentTaskID(torrentID));
    if (!url) {
        LogManager::warning(
            QStringLiteral("[Share] Share window unavailable because share URL could not be built"), LogCategory::Ui);
        return false;
    }
    // The three setters signal one after another: a listener to torrentIDChanged can still read
    // the previous message and link.
    model_.setTorrentID(torrentID);
    model_.setShareMessage(TorrentStore::shareMessage());
    model_.setShareLink(url->toString(QUrl::FullyEncoded));

    EscapeClosableWindow* window = makeWindowIfNeeded();
    window->setWindowTitle(localizedTitle());

    // The content is fixed per presentation: a new one replaces the old.
    auto* layout = static_cast<QVBoxLayout*>(root_->layout());
    if (panel_) {
        // The old panel lives until the event loop handles deleteLater, so it is taken out of the
        // layout and hidden now; otherwise it would still show beside the new one.
        layout->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    // The callback holds a plain this, so a panel must not be used after the presenter is gone.
    const ShareTorrentPanelContent::LogEvent log
        = [this](AnalyticsEvent event, const AnalyticsParameters& parameters) { logEvent(event, parameters); };
    panel_ = new ShareTorrentPanelContent(model_.shareMessage(), model_.shareLink(), log, root_);
    layout->addWidget(panel_);
    // A new panel is stacked above its older siblings, so the toast hosts are raised again or it
    // would cover their toasts.
    for (ToastHost* host : root_->findChildren<ToastHost*>(Qt::FindDirectChildrenOnly))
        host->raise();

    const QSize fallback(contentWidth, contentHeight);
    AppWindowHosting::presentCentered(window, fallback);
    LogManager::info(QStringLiteral("[Share] Share window opened"), LogCategory::Ui);
    logEvent(AnalyticsEvent::TorrentShareOpened, {});
    return true;
}

EscapeClosableWindow* ShareTorrentWindowPresenter::makeWindowIfNeeded()
{
    if (window_)
        return window_;
    // Floating, titled and closable; neither minimisable nor resizable.
    window_ = new EscapeClosableWindow(nullptr,
        Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint);
    window_->setObjectName(QStringLiteral("ShareTorrentWindow"));
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(localizedTitle());
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("ShareTorrentWindowRootView"));
    root_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    AppWindowHosting::hostContent(window_, root_, QSize(contentWidth, contentHeight));
    window_->setFixedSize(contentWidth, contentHeight);
    ToastHost::install(root_);
    return window_;
}

} // namespace vx
