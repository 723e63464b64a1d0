#include "App/UpdaterDelegate.h"

#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Concurrency/MainThread.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    bool optionalURLsEqual(const std::optional<QUrl>& a, const std::optional<QUrl>& b)
    {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }

    UpdateError undecodable()
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData);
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

    void syncToDisk(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fdatasync(fd);
        ::close(fd);
    }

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

const UpdateArchiveRelay* UpdaterDelegate::relay(AppEnvironment environment) const
{
    const auto found = relays_.find(environment);
    return found != relays_.end() ? found->second.get() : nullptr;
}

// MARK: - Shared operations

std::optional<PreparedUpdate> UpdaterDelegate::currentPreparedUpdate() const
{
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
    if (!appcastURL || !relay->url(prepared->archive.file))
        return std::nullopt;
    return std::pair { std::move(*prepared), *appcastURL };
}

bool UpdaterDelegate::replayPreparedUpdate(SoftwareUpdater& updater, bool userInitiated)
{
    if (updater.sessionInProgress())
        return false;
    auto relayed = relayedPreparedUpdate();
    if (!relayed)
        return false;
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
    cacheGeneration_ = QUuid::createUuid();
    resumePreparedUpdate_ = nullptr;
    if (preparedUpdate_ && preparedUpdate_->feedURL == feedURL) {
        preparedUpdate_->removeCachedFiles();
        preparedUpdate_.reset();
    }
    return PreparedUpdate::invalidateCachedRecord(cacheFolder(currentEnvironment()), publicKey_);
}

void UpdaterDelegate::cancelBackgroundPreparation()
{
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
        backgroundProgressDriver_.clear();
        driver->dismissUpdateInstallation();
        driver->deleteLater();
    }
}

bool UpdaterDelegate::reconcileCachedUpdate(const std::optional<AppcastItem>& item)
{
    const AppEnvironment environment = currentEnvironment();
    if (!remoteAppcast_ || remoteAppcast_->first != environment || remoteAppcast_->second != AppcastState::Loaded)
        return false;
    if (!item)
        return invalidatePreparedUpdate();
    const QUrl feedURL = currentFeedURL();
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
    if (!replay_)
        remoteAppcast_ = std::pair { currentEnvironment(), AppcastState::Fetching };
    return {};
}

void UpdaterDelegate::didFinishLoadingAppcast(SoftwareUpdater&, const Appcast& appcast)
{
    if (replay_ || !remoteAppcast_)
        return;
    remoteAppcast_->second = appcast.signingValidationStatus == Appcast::signingValidationFailed
        ? AppcastState::Untrusted
        : AppcastState::Loaded;
}

std::optional<AppcastItem> UpdaterDelegate::bestValidUpdate(const Appcast& appcast, SoftwareUpdater&)
{
    if (replay_) {
        for (const AppcastItem& item : appcast.items)
            if (replay_->update.matches(item))
                return item;
        return AppcastItem::empty();
    }
    std::optional<std::pair<AppcastItem, DatabaseAppVersion>> best;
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
    if (noUpdateFound)
        reconcileCachedUpdate(std::nullopt);
    if (download_->archive())
        return;
    if (replay_)
        invalidatePreparedUpdate();
    if (currentPreparedUpdate())
        post(UpdateSettingsState::readyToInstall());
    else
        post(noUpdateFound ? UpdateSettingsState::idle() : UpdateSettingsState::unable());
}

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

void UpdaterDelegate::userDidMakeChoice(SoftwareUpdater&, UpdateUserChoice choice, const AppcastItem&,
    const UserUpdateState&)
{
    if (choice == UpdateUserChoice::Skip)
        invalidatePreparedUpdate();
}

void UpdaterDelegate::willDownloadUpdate(SoftwareUpdater&, const AppcastItem& item, QNetworkRequest& request)
{
    replayedArchive_.reset();
    [&] {
        const std::optional<DownloadedUpdateArchive> archive = updateArchive(item);
        if (!archive)
            return;
        const std::optional<QUrl> requested = request.url();
        if (!optionalURLsEqual(requested, item.fileURL) && !optionalURLsEqual(requested, archive->source))
            return;
        request.setUrl(archive->source);
        const AppEnvironment environment = currentEnvironment();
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
    const bool offline = error && isOfflineFeedError(*error);
    const bool fallback = offline && kind == UpdateCheckKind::UserInitiated && offlineFallbackApproved_;
    offlineFallbackApproved_ = false;
    remoteAppcast_.reset();
    replay_.reset();
    replayedArchive_.reset();

    if (fallback && replayPreparedUpdate(updater, true)) {
        resumePreparedUpdate_ = nullptr;
        return;
    }
    if (auto resume = std::exchange(resumePreparedUpdate_, nullptr)) {
        if (kind != UpdateCheckKind::UserInitiated) {
            resume();
            return;
        }
    }
    if (error && error->isPreparingDownload())
        return;
    if (download_->archive())
        return;
    const bool noUpdateFound = error && isNoUpdateFoundError(*error);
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
    if (replayedArchive_) {
        QFile::remove(*replayedArchive_);
        replayedArchive_.reset();
    }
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
    if (!relay || relay->port() == 0)
        return false;
    if (url.scheme() != u"http" || url.host() != u"127.0.0.1" || url.port() != relay->port())
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // "/<token>/<file name>", nothing more.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    return segments.size() == 3 && segments[0].isEmpty() && segments[1] == relay->token() && !segments[2].isEmpty();
}

// MARK: - Background preparation (the should-proceed decision)

std::optional<UpdateError> UpdaterDelegate::shouldProceedWithUpdate(
    SoftwareUpdater& updater, const AppcastItem& item, UpdateCheckKind kind)
{
    // 1. Never an update that is not newer.
    const std::optional<DatabaseAppVersion> version = UpdateVersion::version(item);
    if (!version || !UpdateVersion::isNewer(*version, hostVersion_))
        return UpdateVersion::notNewerError();

    // 2. A replay goes on only with the replayed update, its files all there.
    if (replay_) {
        if (replay_->update.feedURL == currentFeedURL() && replay_->update.matches(item)
            && replay_->update.hasCachedFiles())
            return std::nullopt;
        return undecodable();
    }

    // 3-5. The own preparation is only for a trusted find of a background check.
    if (!reconcileCachedUpdate(item))
        return std::nullopt;
    std::optional<DownloadedUpdateArchive> archive = updateArchive(item);
    if (!archive)
        return std::nullopt;
    if (kind != UpdateCheckKind::Background)
        return std::nullopt;

    // 6. One preparation at a time.
    if (preparingUpdate_)
        return UpdateError::preparingDownload();

    // 7. Only with automatic checks and automatic downloads on.
    if (!updater.automaticallyChecksForUpdates())
        return std::nullopt;
    if (!defaults_->value(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), false).toBool())
        return std::nullopt;

    // 8. Already cached and served: the download goes to the relay.
    if (const auto current = currentPreparedUpdate(); current && current->matches(item))
        return std::nullopt;

    // 9. The start-up restore is about to serve this very update.
    const AppEnvironment environment = currentEnvironment();
    const QUrl feedURL = currentFeedURL();
    if (restoreTask_.isValid()
        && PreparedUpdate::hasValidCachedRecord(item, cacheFolder(environment), feedURL, hostVersion_))
        return std::nullopt;

    // 10. Only a full, plain update can be prepared.
    if (!item.fileURL || item.isDeltaUpdate || !item.deltaUpdates.isEmpty() || item.isInformationOnlyUpdate
        || item.isMajorUpgrade || item.signingValidationStatus == Appcast::signingValidationFailed)
        return std::nullopt;
    PreparedUpdate prepared;
    prepared.archive = *archive;
    prepared.feedURL = feedURL;
    prepared.archiveURL = *item.fileURL;
    prepared.hostVersion = hostVersion_;
    prepared.appVersion = *version;

    // 11.
    startBackgroundPreparation(updater, std::move(prepared), std::move(*archive), environment);
    return UpdateError::preparingDownload();
}

void UpdaterDelegate::startBackgroundPreparation(
    SoftwareUpdater& updater, PreparedUpdate prepared, DownloadedUpdateArchive archive, AppEnvironment environment)
{
    cacheGeneration_ = QUuid::createUuid();
    const QUuid generation = cacheGeneration_;
    preparedUpdate_.reset();
    preparingUpdate_ = prepared;

    QPointer<UpdaterDelegate> self(this);
    QPointer<SoftwareUpdater> weakUpdater(&updater);
    download_->onStateChange = [self, environment](const UpdateSettingsState& state) {
        if (self)
            self->reportArchiveDownloadState(environment, state);
    };
    download_->onCompletion
        = [self, weakUpdater, generation, prepared, environment](const UpdateResult<QString>& outcome) {
              if (self)
                  self->finishBackgroundArchivePreparation(weakUpdater, generation, prepared, environment, outcome);
          };
    const UpdateDownloadPolicy policy = downloadPolicy();
    UpdateArchiveDownload::Operation revalidate
        = [self, prepared, environment, generation, policy](
              DownloadedUpdateArchive, DownloadedUpdateArchive::ReportHandler report, CancellationToken token) {
              return revalidatePreparedUpdate(
                  self, prepared, environment, generation, policy, std::move(report), std::move(token));
          };
    download_->start(archive, std::move(revalidate));
}

QCoro::Task<UpdateResult<void>> UpdaterDelegate::revalidatePreparedUpdate(QPointer<UpdaterDelegate> self,
    PreparedUpdate prepared, AppEnvironment environment, QUuid generation, UpdateDownloadPolicy policy,
    DownloadedUpdateArchive::ReportHandler report, CancellationToken token)
{
    // The live feed must still offer exactly this update; the archive is
    // fetched and verified when it is not cached yet.
    auto fetching = prepared.fetchAppcast(std::move(report), token, policy);
    UpdateResult<QByteArray> appcast = co_await std::move(fetching);
    if (!appcast)
        co_return appcast.error();
    // The archive reaches the disk here, off the main thread, before its record
    // is written there: the record's own sync then has only its few bytes to write.
    syncToDisk(prepared.archive.file);
    co_await resumeOnMainThread();
    if (!self)
        co_return UpdateError::cancellation();
    if (generation != self->cacheGeneration_ || environment != self->currentEnvironment())
        co_return UpdateError::cancellation();
    co_return prepared.persist(appcast.value(), token);
}

void UpdaterDelegate::reportArchiveDownloadState(AppEnvironment environment, const UpdateSettingsState& state)
{
    if (environment != currentEnvironment())
        return;
    post(state);
    StandardUpdateUserDriver* window = backgroundProgressDriver_.data();
    if (!window || !state.is(UpdateSettingsState::Kind::Downloading))
        return;
    const UpdateDownloadProgress progress = state.progress();
    if (progress.received != 0 || progress.expected != 0)
        window->showDownloadDidReceiveExpectedContentLength(progress.expected);
    window->showDownloadDidReceiveData(progress.received - std::min(progress.received, displayedProgress_.received));
    displayedProgress_ = progress;
}

void UpdaterDelegate::finishBackgroundArchivePreparation(QPointer<SoftwareUpdater> updater, QUuid generation,
    PreparedUpdate prepared, AppEnvironment environment, const UpdateResult<QString>& outcome)
{
    if (!updater)
        return;
    StandardUpdateUserDriver* window = backgroundProgressDriver_.data();
    backgroundProgressDriver_.clear();
    if (window)
        window->dismissUpdateInstallation();

    if (generation == cacheGeneration_ && environment == currentEnvironment()) {
        if (!outcome) {
            preparingUpdate_.reset();
            LogManager::warning(kTag + QStringLiteral(" Unable to prepare update archive in the background"),
                LogCategory::App);
            LogManager::info(kTag + QStringLiteral(" Background preparation failed: ") + outcome.error().logText(),
                LogCategory::App);
            if (window) {
                // The window's own alert tells it; the driver goes once it is read.
                QPointer<StandardUpdateUserDriver> alertOwner(window);
                window->showUpdaterError(UpdateError::updater(UpdateError::DownloadError).wrapping(outcome.error()),
                    [alertOwner] {
                        if (alertOwner)
                            alertOwner->deleteLater();
                    });
                if (!window->alert())
                    window->deleteLater();
            }
            return;
        }
        if (window)
            window->deleteLater();
        serveBackgroundPreparedUpdate(
            QPointer<UpdaterDelegate>(this), updater, generation, std::move(prepared), environment, window != nullptr);
        return;
    }
    if (window)
        window->deleteLater();
    if (generation == cacheGeneration_)
        preparingUpdate_.reset();
    post(UpdateSettingsState::idle());
}

QCoro::Task<> UpdaterDelegate::serveBackgroundPreparedUpdate(QPointer<UpdaterDelegate> self,
    QPointer<SoftwareUpdater> updater, QUuid generation, PreparedUpdate prepared, AppEnvironment environment,
    bool userInitiated)
{
    if (!self || !updater)
        co_return;
    auto serving = self->servePreparedUpdate(prepared, environment, generation);
    const UpdateResult<void> served = co_await std::move(serving);
    if (!self)
        co_return;
    if (!served) {
        LogManager::warning(kTag + QStringLiteral(" Unable to serve cached update"), LogCategory::App);
        LogManager::info(kTag + QStringLiteral(" Serving failed: ") + served.error().logText(), LogCategory::App);
        self->post(UpdateSettingsState::updateAvailable());
        if (generation == self->cacheGeneration_)
            self->preparingUpdate_.reset();
        co_return;
    }
    if (generation == self->cacheGeneration_) {
        auto resume = [self, updater, generation, environment, userInitiated] {
            resumePreparedUpdateReplay(self, updater, generation, environment, userInitiated);
        };
        if (updater && updater->sessionInProgress())
            self->resumePreparedUpdate_ = resume;
        else
            resume();
    }
    if (self && generation == self->cacheGeneration_)
        self->preparingUpdate_.reset();
}

void UpdaterDelegate::resumePreparedUpdateReplay(QPointer<UpdaterDelegate> self, QPointer<SoftwareUpdater> updater,
    QUuid generation, AppEnvironment environment, bool userInitiated)
{
    if (!self || !updater)
        return;
    if (generation != self->cacheGeneration_ || environment != self->currentEnvironment())
        return;
    if (!userInitiated && !updater->automaticallyChecksForUpdates())
        return;
    self->replayPreparedUpdate(*updater, userInitiated);
}

QCoro::Task<UpdateResult<void>> UpdaterDelegate::servePreparedUpdate(
    PreparedUpdate prepared, AppEnvironment environment, QUuid generation)
{
    QPointer<UpdaterDelegate> self(this);
    if (generation != cacheGeneration_ || environment != currentEnvironment())
        co_return UpdateResult<void>();

    std::unique_ptr<UpdateArchiveRelay> made;
    const UpdateArchiveRelay* relay = this->relay(environment);
    if (!relay) {
        auto created = UpdateArchiveRelay::create(QFileInfo(prepared.archive.file).absolutePath(), options_.relayLimits);
        if (!created)
            co_return created.error();
        made = std::move(created.value());
        relay = made.get();
    }
    auto waiting = relay->waitUntilReady(lifetime_.token());
    const UpdateResult<void> ready = co_await std::move(waiting);
    if (!self)
        co_return UpdateError::cancellation();
    if (!ready)
        co_return ready.error();

    if (generation != self->cacheGeneration_ || environment != self->currentEnvironment() || !prepared.hasCachedFiles())
        co_return UpdateResult<void>();
    // Looked up again: the table may have changed while waiting.
    if (!made) {
        relay = self->relay(environment);
        if (!relay)
            co_return UpdateResult<void>();
    }
    if (!relay->url(prepared.appcastCopyPath()) || !relay->url(prepared.archive.file))
        co_return UpdateResult<void>();
    if (made)
        self->relays_[environment] = std::move(made);
    self->preparedUpdate_ = std::move(prepared);
    self->post(UpdateSettingsState::readyToInstall());
    co_return UpdateResult<void>();
}

// MARK: - Restore at start-up

QCoro::Task<> UpdaterDelegate::awaitCachedUpdateRestore()
{
    QPointer<UpdaterDelegate> self(this);
    if (restoreTask_.isValid()) {
        const SharedTask<void> running = restoreTask_;
        co_await running;
        co_return;
    }
    SharedTask<void> task(runRestore(self));
    restoreTask_ = task;
    co_await task;
    if (self && self->restoreTask_.isValid() && self->restoreTask_.isFinished())
        self->restoreTask_ = SharedTask<void>();
}

QCoro::Task<> UpdaterDelegate::runRestore(QPointer<UpdaterDelegate> self)
{
    if (!self)
        co_return;
    co_await self->restoreCachedUpdate();
}

QCoro::Task<> UpdaterDelegate::restoreCachedUpdate()
{
    QPointer<UpdaterDelegate> self(this);
    if (!hasUsableKey())
        co_return;
    if (preparingUpdate_ || currentPreparedUpdate())
        co_return;
    const AppEnvironment environment = currentEnvironment();
    const QString folder = cacheFolder(environment);
    const QUrl feedURL = currentFeedURL();
    const QUuid generation = cacheGeneration_;
    const DatabaseAppVersion version = hostVersion_;
    const QByteArray key = *publicKey_;
    const CancellationToken token = lifetime_.token();
    const UpdateArchiveStorage storage = archiveStorage();

    auto load = [folder, feedURL, version, key, token, storage] {
        return loadCachedPreparedUpdate(folder, feedURL, version, key, token, storage);
    };
    QFuture<UpdateResult<std::optional<CachedUpdate>>> loading = QtConcurrent::run(QThreadPool::globalInstance(), load);
    UpdateResult<std::optional<CachedUpdate>> loaded = co_await loading;
    co_await resumeOnMainThread();
    if (!self)
        co_return;

    std::optional<UpdateError> failure;
    if (!loaded) {
        failure = loaded.error();
    } else if (loaded.value()) {
        if (generation != cacheGeneration_ || environment != currentEnvironment())
            co_return;
        CachedUpdate cached = std::move(*loaded.value());
        const UpdateResult<void> written = cached.first.writeAppcastCopy(cached.second);
        if (!written) {
            failure = written.error();
        } else {
            auto serving = servePreparedUpdate(std::move(cached.first), environment, generation);
            const UpdateResult<void> served = co_await std::move(serving);
            if (!self)
                co_return;
            if (!served)
                failure = served.error();
        }
    }
    if (failure) {
        LogManager::warning(kTag + QStringLiteral(" Unable to restore cached update"), LogCategory::App);
        LogManager::info(kTag + QStringLiteral(" Restore failed: ") + failure->logText(), LogCategory::App);
    }
}

UpdateResult<std::optional<UpdaterDelegate::CachedUpdate>> UpdaterDelegate::loadCachedPreparedUpdate(QString folder,
    QUrl feedURL, DatabaseAppVersion hostVersion, QByteArray publicKey, CancellationToken token,
    UpdateArchiveStorage storage)
{
    if (QFileInfo::exists(PreparedUpdate::invalidationMarkerPath(folder))
        || !QFileInfo::exists(PreparedUpdate::recordPath(folder)))
        return std::optional<CachedUpdate>();

    const UpdateResult<PreparedUpdate::Record> read
        = PreparedUpdate::Record::read(PreparedUpdate::recordPath(folder));
    if (!read)
        return read.error();
    const PreparedUpdate::Record& record = read.value();
    if (record.feedURL != feedURL)
        return std::optional<CachedUpdate>();
    // A record made under another build of the application is never restored.
    if (record.hostVersion != hostVersion.build)
        return std::optional<CachedUpdate>();
    const UpdateResult<DatabaseAppVersion> version
        = PreparedUpdate::appcastVersion(record.appcast, record.archiveURL, record.signature, record.version);
    if (!version)
        return version.error();
    if (!UpdateVersion::isNewer(version.value(), hostVersion))
        return std::optional<CachedUpdate>();
    const UpdateResult<DownloadedUpdateArchive> archive
        = PreparedUpdate::archiveFromRecord(record, folder, publicKey, storage);
    if (!archive)
        return archive.error();
    if (!archive.value().isValidFile(archive.value().file))
        return undecodable();
    if (token.isCancelled())
        return UpdateError::cancellation();

    PreparedUpdate prepared;
    prepared.archive = archive.value();
    prepared.feedURL = record.feedURL;
    prepared.archiveURL = record.archiveURL;
    prepared.hostVersion = hostVersion;
    prepared.appVersion = version.value();
    return std::optional<CachedUpdate>(CachedUpdate { std::move(prepared), record.appcast });
}

// MARK: - Offline fallback and the shown download

QCoro::Task<bool> UpdaterDelegate::prepareOfflineFallback(UpdateError error)
{
    QPointer<UpdaterDelegate> self(this);
    if (!isOfflineFeedError(error))
        co_return false;
    if (!relayedPreparedUpdate()) {
        // The start-up restore may still be on its way to serving the cached update.
        co_await awaitCachedUpdateRestore();
        if (!self)
            co_return false;
    }
    const bool approved = isOfflineFeedError(error) && relayedPreparedUpdate().has_value();
    offlineFallbackApproved_ = approved;
    co_return approved;
}

bool UpdaterDelegate::showBackgroundDownload()
{
    const std::optional<DownloadedUpdateArchive> archive = download_->archive();
    if (!archive)
        return false;
    if (QFileInfo(archive->file).dir().dirName() != toString(currentEnvironment())) {
        cancelBackgroundPreparation();
        return false;
    }
    if (StandardUpdateUserDriver* window = backgroundProgressDriver_.data()) {
        if (UpdateStatusWindow* status = window->statusWindow()) {
            status->show();
            status->raise();
            status->activateWindow();
        }
        return true;
    }
    auto* driver = new StandardUpdateUserDriver(StandardUpdateUserDriver::hostOf(options_.bundle));
    backgroundProgressDriver_ = driver;
    displayedProgress_ = {};
    QPointer<UpdaterDelegate> self(this);
    driver->showDownloadInitiated([self] {
        if (self)
            self->cancelBackgroundPreparation();
    });
    if (backgroundProgressDriver_) {
        const UpdateDownloadProgress progress = download_->progress();
        if (progress.received != 0 || progress.expected != 0)
            driver->showDownloadDidReceiveExpectedContentLength(progress.expected);
        driver->showDownloadDidReceiveData(progress.received - std::min(progress.received, displayedProgress_.received));
        displayedProgress_ = progress;
    }
    return true;
}

} // namespace vx
