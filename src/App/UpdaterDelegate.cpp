/*
 * Answers the updater's callbacks during a check: which feed to read, which item to take, where
 * the archive comes from, and which state to post. A live check sets remoteAppcast_ to Fetching
 * and then to Loaded or Untrusted, and the cached update is reconciled with the feed only when it
 * is Loaded. A replay sets replay_ before the check starts, which switches the feed and item
 * callbacks to the relayed copy. didFinishUpdateCycle clears this state and may start the next
 * check, while a new cacheGeneration_ outdates work begun before an invalidation or cancellation.
 */
#include "App/UpdaterDelegate.h"

#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>

#include <algorithm>

namespace vx {

namespace {

    bool optionalURLsEqual(const std::optional<QUrl>& a, const std::optional<QUrl>& b)
    {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }

    // The offline codes of the URL-loading domain, in the order they are looked at.
    constexpr int kOfflineCodes[] = {
        UpdateError::NotConnectedToInternet,
        UpdateError::NetworkConnectionLost,
        UpdateError::TimedOut,
        UpdateError::CannotFindHost,
        UpdateError::CannotConnectToHost,
        UpdateError::DNSLookupFailed,
        UpdateError::InternationalRoamingOff,
        UpdateError::DataNotAllowed,
    };

} // namespace

UpdaterDelegate::UpdaterDelegate(std::shared_ptr<UserDefaults> defaults, QString archiveDirectory,
    std::optional<QByteArray> publicKey, DatabaseAppVersion hostVersion, Options options, QObject* parent)
    : QObject(parent)
    , defaults_(std::move(defaults))
    , archiveDirectory_(std::move(archiveDirectory))
    , publicKey_(std::move(publicKey))
    , hostVersion_(std::move(hostVersion))
    , options_(std::move(options))
    , download_(std::make_unique<UpdateArchiveDownload>())
    , cacheGeneration_(QUuid::createUuid())
{
    Q_ASSERT(defaults_);
    if (!publicKey_) {
        // Any Base64 text counts here; only its length decides whether it is used.
        if (const auto text = options_.bundle.string(QStringLiteral("VXUpdatePublicEDKey")))
            publicKey_ = ArchiveSignature::decodeStrictBase64(*text);
    }
}

UpdaterDelegate::~UpdaterDelegate()
{
    // The load is told to stop and the download's callbacks are cleared before any member goes, so
    // neither callback can reach a delegate that is being destroyed.
    lifetime_.cancel();
    download_->onStateChange = nullptr;
    download_->onCompletion = nullptr;
    if (backgroundProgressDriver_)
        delete backgroundProgressDriver_.data();
}

// MARK: - Environment, key and cache folders

AppEnvironment UpdaterDelegate::currentEnvironment() const
{
    return currentAppEnvironment(*defaults_);
}

QUrl UpdaterDelegate::currentFeedURL() const
{
    return AppServiceEndpoints::make(options_.bundle, currentEnvironment()).updateFeedURL;
}

QString UpdaterDelegate::cacheFolder(AppEnvironment environment) const
{
    return QDir(archiveDirectory_).filePath(toString(environment));
}

bool UpdaterDelegate::hasUsableKey() const
{
    return publicKey_ && publicKey_->size() == ArchiveSignature::kPublicKeySize;
}

QByteArray UpdaterDelegate::usableKey() const
{
    return hasUsableKey() ? *publicKey_ : QByteArray();
}

UpdateArchiveStorage UpdaterDelegate::archiveStorage() const
{
    return UpdateArchiveStorage::fromInfo(options_.bundle);
}

UpdateDownloadPolicy UpdaterDelegate::downloadPolicy() const
{
    UpdateDownloadPolicy policy;
    policy.extraCACertificates = options_.extraCACertificates;
    return policy;
}

void UpdaterDelegate::post(const UpdateSettingsState& state) const
{
    UpdateSettingsStore::postStateChange(state);
}

// The pointer is borrowed from relays_, which keeps ownership; it is null as long as the
// environment has no relay.
const UpdateArchiveRelay* UpdaterDelegate::relay(AppEnvironment environment) const
{
    const auto found = relays_.find(environment);
    return found != relays_.end() ? found->second.get() : nullptr;
}

// MARK: - Shared operations

std::optional<PreparedUpdate> UpdaterDelegate::currentPreparedUpdate() const
{
    // A mismatch only hides the update. preparedUpdate_ itself stays, so it counts again when its
    // feed becomes the current one and its files are still there.
    if (!preparedUpdate_ || preparedUpdate_->feedURL != currentFeedURL() || !preparedUpdate_->hasCachedFiles())
        return std::nullopt;
    return preparedUpdate_;
}

std::optional<std::pair<PreparedUpdate, QUrl>> UpdaterDelegate::relayedPreparedUpdate() const
{
    std::optional<PreparedUpdate> prepared = currentPreparedUpdate();
    if (!prepared)
        return std::nullopt;
    const UpdateArchiveRelay* relay = this->relay(currentEnvironment());
    if (!relay)
        return std::nullopt;
    const std::optional<QUrl> appcastURL = relay->url(PreparedUpdate::appcastCopyPath(prepared->archive.file));
    // Both files must be served: the check reads the appcast copy, and willDownloadUpdate sends
    // the archive request to the relay.
    if (!appcastURL || !relay->url(prepared->archive.file))
        return std::nullopt;
    return std::pair { std::move(*prepared), *appcastURL };
}

bool UpdaterDelegate::replayPreparedUpdate(SoftwareUpdater& updater, bool userInitiated)
{
    // Setting replay_ in the middle of a cycle would change the feed and the item choice of the
    // check already running.
    if (updater.sessionInProgress())
        return false;
    auto relayed = relayedPreparedUpdate();
    if (!relayed)
        return false;
    // Must be set before the check starts, because feedURLString and feedParameters look at it to
    // tell a replay from a live check.
    replay_ = Replay { std::move(relayed->first), relayed->second };
    if (userInitiated)
        updater.checkForUpdates();
    else
        updater.checkForUpdatesInBackground();
    return true;
}

bool UpdaterDelegate::invalidatePreparedUpdate()
{
    const QUrl feedURL = currentFeedURL();
    if (preparingUpdate_ && preparingUpdate_->feedURL == feedURL)
        cancelBackgroundPreparation();
    // Renewed even when nothing was being prepared, so that a restore or another continuation
    // still running cannot bring back the update dropped here.
    cacheGeneration_ = QUuid::createUuid();
    resumePreparedUpdate_ = nullptr;
    // An update prepared for another feed is left alone.
    if (preparedUpdate_ && preparedUpdate_->feedURL == feedURL) {
        preparedUpdate_->removeCachedFiles();
        preparedUpdate_.reset();
    }
    // The record on disk is invalidated even when no update is held in memory, for instance one
    // that was never restored. Only this step decides the result.
    return PreparedUpdate::invalidateCachedRecord(cacheFolder(currentEnvironment()), publicKey_);
}

void UpdaterDelegate::cancelBackgroundPreparation()
{
    // The generation changes before the download is cancelled, so a continuation that runs from
    // here on already finds itself outdated.
    cacheGeneration_ = QUuid::createUuid();
    preparingUpdate_.reset();
    resumePreparedUpdate_ = nullptr;
    download_->cancel();
    dismissBackgroundProgress();
    post(UpdateSettingsState::idle());
}

void UpdaterDelegate::dismissBackgroundProgress()
{
    if (StandardUpdateUserDriver* driver = backgroundProgressDriver_.data()) {
        // The pointer is cleared before the dismissal, so a nested call finds no driver and does
        // not dismiss it twice.
        backgroundProgressDriver_.clear();
        driver->dismissUpdateInstallation();
        driver->deleteLater();
    }
}

bool UpdaterDelegate::reconcileCachedUpdate(const std::optional<AppcastItem>& item)
{
    const AppEnvironment environment = currentEnvironment();
    // Without a loaded live appcast of this very environment nothing is known about the feed, so
    // the cache stays as it is.
    if (!remoteAppcast_ || remoteAppcast_->first != environment || remoteAppcast_->second != AppcastState::Loaded)
        return false;
    if (!item)
        return invalidatePreparedUpdate();
    const QUrl feedURL = currentFeedURL();
    // The cases go from memory to disk. An update being prepared or already prepared is kept when
    // it matches the item; a prepared one of this feed that does not match, or has lost files, is
    // dropped. The record on disk is consulted only when memory holds no prepared update for this
    // feed.
    if (preparingUpdate_ && preparingUpdate_->feedURL == feedURL && preparingUpdate_->matches(*item))
        return true;
    if (const auto current = currentPreparedUpdate(); current && current->matches(*item))
        return true;
    if (preparedUpdate_ && preparedUpdate_->feedURL == feedURL)
        return invalidatePreparedUpdate();
    if (PreparedUpdate::hasValidCachedRecord(*item, cacheFolder(environment), feedURL, hostVersion_))
        return true;
    return invalidatePreparedUpdate();
}

std::optional<DownloadedUpdateArchive> UpdaterDelegate::updateArchive(const AppcastItem& item) const
{
    if (!hasUsableKey())
        return std::nullopt;
    return DownloadedUpdateArchive::fromItem(item, cacheFolder(currentEnvironment()), *publicKey_, archiveStorage());
}

bool UpdaterDelegate::isOfflineFeedError(const UpdateError& error) const
{
    // Only while the current environment's live appcast was being fetched and had not arrived.
    if (!remoteAppcast_ || remoteAppcast_->first != currentEnvironment()
        || remoteAppcast_->second != AppcastState::Fetching)
        return false;
    // The error itself and at most eight errors under it; every level above
    // the URL-loading error must be the updater's.
    const UpdateError* e = &error;
    int remaining = 8;
    while (e->domain != UpdateError::Domain::URLLoading) {
        if (e->domain != UpdateError::Domain::Updater || !e->underlying)
            return false;
        e = e->underlying.get();
        if (--remaining == 0)
            break;
    }
    // After the eighth step the loop ends without looking at the domain again, so it is tested
    // here: a URL-loading error eight levels down still counts, one nine levels down does not.
    if (e->domain != UpdateError::Domain::URLLoading)
        return false;
    return std::find(std::begin(kOfflineCodes), std::end(kOfflineCodes), e->code) != std::end(kOfflineCodes);
}

bool UpdaterDelegate::isNoUpdateFoundError(const UpdateError& error)
{
    return error.noUpdateFoundReason.has_value();
}

// MARK: - The updater's callbacks

std::optional<QString> UpdaterDelegate::feedURLString(SoftwareUpdater&)
{
    if (replay_)
        return replay_->feedURL.toString(QUrl::FullyEncoded);
    return currentFeedURL().toString(QUrl::FullyEncoded);
}

QList<std::pair<QString, QString>> UpdaterDelegate::feedParameters(SoftwareUpdater&, bool)
{
    // Called as the fetch begins, which makes it the place to mark the live appcast as Fetching. A
    // replay leaves the mark alone, so the relayed copy never passes for the live feed.
    if (!replay_)
        remoteAppcast_ = std::pair { currentEnvironment(), AppcastState::Fetching };
    return {};
}

void UpdaterDelegate::didFinishLoadingAppcast(SoftwareUpdater&, const Appcast& appcast)
{
    if (replay_ || !remoteAppcast_)
        return;
    // Untrusted keeps a feed whose signature check failed from clearing the cached update:
    // reconcileCachedUpdate and didNotFindUpdate act on Loaded only.
    remoteAppcast_->second = appcast.signingValidationStatus == Appcast::signingValidationFailed
        ? AppcastState::Untrusted
        : AppcastState::Loaded;
}

std::optional<AppcastItem> UpdaterDelegate::bestValidUpdate(const Appcast& appcast, SoftwareUpdater&)
{
    if (replay_) {
        // A replay may only yield the update it was started for; any other item in the copy is
        // ignored.
        for (const AppcastItem& item : appcast.items)
            if (replay_->update.matches(item))
                return item;
        return AppcastItem::empty();
    }
    std::optional<std::pair<AppcastItem, DatabaseAppVersion>> best;
    // Picks the highest version above the host's and passes over items without a readable version.
    // With host 2.0 and items 2.1, 2.3, 2.3 and 1.9, the first 2.3 is returned. When nothing
    // qualifies the result is the empty item, not nullopt.
    for (const AppcastItem& item : appcast.items) {
        const std::optional<DatabaseAppVersion> version = UpdateVersion::version(item);
        if (!version || !UpdateVersion::isNewer(*version, hostVersion_))
            continue;
        // Of equal versions the first stays.
        if (!best || UpdateVersion::isOrderedBefore(best->second, *version))
            best = std::pair { item, *version };
    }
    return best ? best->first : AppcastItem::empty();
}

void UpdaterDelegate::didFindValidUpdate(SoftwareUpdater&, const AppcastItem& item)
{
    // While the own download holds an archive, its state is the one to show, so the outcome of a
    // check must not overwrite it. The other callbacks that test archive() do so for the same
    // reason.
    if (download_->archive())
        return;
    const std::optional<DatabaseAppVersion> version = UpdateVersion::version(item);
    if (!version || !UpdateVersion::isNewer(*version, hostVersion_))
        return;
    const auto current = currentPreparedUpdate();
    post(current && current->matches(item) ? UpdateSettingsState::readyToInstall()
                                           : UpdateSettingsState::updateAvailable());
}

void UpdaterDelegate::didNotFindUpdate(SoftwareUpdater&, const UpdateError& error)
{
    const bool noUpdateFound = isNoUpdateFoundError(error);
    // Comes before the download test because a feed that no longer offers anything must also stop
    // the own download; the invalidation cancels it.
    if (noUpdateFound)
        reconcileCachedUpdate(std::nullopt);
    if (download_->archive())
        return;
    // A replay that finds no update shows that the cached copy cannot be offered, so it is dropped
    // before the state is chosen below.
    if (replay_)
        invalidatePreparedUpdate();
    if (currentPreparedUpdate())
        post(UpdateSettingsState::readyToInstall());
    else
        post(noUpdateFound ? UpdateSettingsState::idle() : UpdateSettingsState::unable());
}

// Without an error there is no failure to report, so the state is either ready to install or idle,
// never unable.
void UpdaterDelegate::didNotFindUpdate(SoftwareUpdater&)
{
    if (remoteAppcast_ && remoteAppcast_->first == currentEnvironment()
        && remoteAppcast_->second == AppcastState::Loaded)
        invalidatePreparedUpdate();
    if (download_->archive())
        return;
    if (replay_)
        invalidatePreparedUpdate();
    post(currentPreparedUpdate() ? UpdateSettingsState::readyToInstall() : UpdateSettingsState::idle());
}

void UpdaterDelegate::userDidMakeChoice(
    SoftwareUpdater&, UpdateUserChoice choice, const AppcastItem&, const UserUpdateState&)
{
    // The prepared copy would otherwise still be reported as ready to install after the user
    // skipped it.
    if (choice == UpdateUserChoice::Skip)
        invalidatePreparedUpdate();
}

void UpdaterDelegate::willDownloadUpdate(SoftwareUpdater&, const AppcastItem& item, QNetworkRequest& request)
{
    // Belongs to a single request. A leftover path would make didAbortWithError delete an archive
    // that this download never used.
    replayedArchive_.reset();
    // Wrapped in a lambda so that each early return still reaches the post of the downloading
    // state at the end.
    [&] {
        const std::optional<DownloadedUpdateArchive> archive = updateArchive(item);
        if (!archive)
            return;
        const std::optional<QUrl> requested = request.url();
        // Only a request for the item's own file or for the archive's source is redirected. The
        // requested URL is always present, so an item without a file URL can match through the
        // source alone.
        if (!optionalURLsEqual(requested, item.fileURL) && !optionalURLsEqual(requested, archive->source))
            return;
        // The network source is set first and stays in force when one of the conditions below
        // rules out the relay.
        request.setUrl(archive->source);
        const AppEnvironment environment = currentEnvironment();
        // A live check may use the cached copy only after its appcast has loaded; a replay has no
        // live appcast and is exempt.
        if (!replay_
            && (!remoteAppcast_ || remoteAppcast_->first != environment
                || remoteAppcast_->second != AppcastState::Loaded))
            return;
        const auto current = currentPreparedUpdate();
        if (!current || !current->matches(item))
            return;
        const UpdateArchiveRelay* relay = this->relay(environment);
        const std::optional<QUrl> relayURL = relay ? relay->url(archive->file) : std::nullopt;
        if (!relayURL)
            return;
        request.setUrl(*relayURL);
        // Remembered so that an abort can delete the file the relay served.
        replayedArchive_ = archive->file;
    }();
    post(UpdateSettingsState::downloading(UpdateDownloadProgress {}));
}

void UpdaterDelegate::didDownloadUpdate(SoftwareUpdater&, const AppcastItem&)
{
    post(UpdateSettingsState::verifying());
}

void UpdaterDelegate::failedToDownloadUpdate(SoftwareUpdater&, const AppcastItem&, const UpdateError&)
{
    post(UpdateSettingsState::unable());
}

void UpdaterDelegate::willInstallUpdate(SoftwareUpdater&, const AppcastItem&)
{
    post(UpdateSettingsState::installing());
}

void UpdaterDelegate::updaterWillRelaunchApplication(SoftwareUpdater&)
{
    // The application hands in the runtime environment's settings store, where
    // the next launch classifies its source.
    defaults_->setValue(QString::fromLatin1(kUpdaterRelaunchMarkerKey), QDateTime::currentDateTimeUtc());
}

void UpdaterDelegate::didFinishUpdateCycle(
    SoftwareUpdater& updater, UpdateCheckKind kind, const std::optional<UpdateError>& error)
{
    // Worked out before the resets below, since isOfflineFeedError needs remoteAppcast_ still at
    // Fetching.
    const bool offline = error && isOfflineFeedError(*error);
    const bool fallback = offline && kind == UpdateCheckKind::UserInitiated && offlineFallbackApproved_;
    // An approval holds for one cycle only, whether or not it was used.
    offlineFallbackApproved_ = false;
    remoteAppcast_.reset();
    replay_.reset();
    replayedArchive_.reset();

    // The replay starts a cycle of its own, which posts the states from here on; a waiting resume
    // would only start a second one.
    if (fallback && replayPreparedUpdate(updater, true)) {
        resumePreparedUpdate_ = nullptr;
        return;
    }
    // Taken out before it is called, so it runs at most once and the call may store a new one.
    // After a user-initiated check it is discarded.
    if (auto resume = std::exchange(resumePreparedUpdate_, nullptr)) {
        if (kind != UpdateCheckKind::UserInitiated) {
            resume();
            return;
        }
    }
    // This error means that the check was declined in favour of the own download, which reports
    // its own states.
    if (error && error->isPreparingDownload())
        return;
    if (download_->archive())
        return;
    const bool noUpdateFound = error && isNoUpdateFoundError(*error);
    // An unreachable feed leaves a prepared update ready to install, while other failures show
    // unable even when one is prepared. Finding no update is not a failure and shows idle.
    if (!currentPreparedUpdate())
        post(!error || noUpdateFound ? UpdateSettingsState::idle() : UpdateSettingsState::unable());
    else if (!error || offline)
        post(UpdateSettingsState::readyToInstall());
    else
        post(noUpdateFound ? UpdateSettingsState::idle() : UpdateSettingsState::unable());
}

void UpdaterDelegate::didAbortWithError(SoftwareUpdater&, const UpdateError& error)
{
    if (error.isPreparingDownload())
        return;
    if (download_->archive())
        return;
    // The served copy did not lead to an installation, so it is removed and the next attempt
    // cannot pick up the same file.
    if (replayedArchive_) {
        QFile::remove(*replayedArchive_);
        replayedArchive_.reset();
    }
    // A failed replay drops its update outright. Otherwise an update is dropped when it is no
    // longer current, for example because its archive was just removed.
    if (replay_)
        invalidatePreparedUpdate();
    else if (preparedUpdate_ && !currentPreparedUpdate())
        invalidatePreparedUpdate();
    if (isNoUpdateFoundError(error))
        post(UpdateSettingsState::idle());
    else if (currentPreparedUpdate() && isOfflineFeedError(error))
        post(UpdateSettingsState::readyToInstall());
    else
        post(UpdateSettingsState::unable());
}

bool UpdaterDelegate::isTrustedLoopbackURL(SoftwareUpdater&, const QUrl& url)
{
    const UpdateArchiveRelay* relay = this->relay(currentEnvironment());
    // Port 0 means that the relay has no address to compare with.
    if (!relay || relay->port() == 0)
        return false;
    // The host is compared literally, so "localhost" is refused, and a URL without a port gives
    // -1, which never matches.
    if (url.scheme() != u"http" || url.host() != u"127.0.0.1" || url.port() != relay->port())
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // "/<token>/<file name>", nothing more.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    // "/abc/app.zip" splits into "", "abc" and "app.zip", while "/abc/x/app.zip" gives four parts
    // and is refused. The path is split in encoded form, so an encoded slash stays inside its
    // segment.
    return segments.size() == 3 && segments[0].isEmpty() && segments[1] == relay->token() && !segments[2].isEmpty();
}

} // namespace vx
