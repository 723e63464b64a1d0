/*
 * Decides whether a found update goes on by the ordinary route or is prepared ahead here, and
 * carries that preparation through. shouldProceedWithUpdate returns no error to let the update go
 * on and an error to stop it; for a suitable background find it first starts the download. The
 * download is revalidated against the live feed and recorded, then servePreparedUpdate puts its
 * files behind a relay and a replay offers them to the updater. Because these stages wait,
 * cacheGeneration_ and the environment serve as a shared stamp: work whose stamp is outdated is
 * dropped.
 */
#include "App/UpdaterDelegate.h"

#include "Shared/Concurrency/MainThread.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Updates/UpdateSettingsStore.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

// The updater delegate's own preparation of an update found by a background
// check: the should-proceed decision, the download with its continuations,
// serving through the relay and the replay that follows.

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    UpdateError undecodable()
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData);
    }

    // Best effort: a file that cannot be opened is passed over and the result of fdatasync is not
    // reported. A read-only descriptor is enough, as the flush concerns the file's data and not
    // this descriptor's own writes.
    void syncToDisk(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fdatasync(fd);
        ::close(fd);
    }

} // namespace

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
        // Answered before the preparingUpdate_ test in step 6: serveBackgroundPreparedUpdate
        // starts the replay first and resets preparingUpdate_ afterwards, so a replay reaching
        // that test would be stopped by its own preparation.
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
    // A check by the user leaves here without objection, though reconcileCachedUpdate has already
    // run for it as well.
    if (kind != UpdateCheckKind::Background)
        return std::nullopt;

    // 6. One preparation at a time.
    if (preparingUpdate_)
        return UpdateError::preparingDownload();

    // 7. Only with automatic checks and automatic downloads on.
    if (!updater.automaticallyChecksForUpdates())
        return std::nullopt;
    // A setting that was never stored counts as off.
    if (!defaults_->value(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), false).toBool())
        return std::nullopt;

    // 8. Already cached and served: the download goes to the relay.
    if (const auto current = currentPreparedUpdate(); current && current->matches(item))
        return std::nullopt;

    // 9. The start-up restore is about to serve this very update.
    const AppEnvironment environment = currentEnvironment();
    const QUrl feedURL = currentFeedURL();
    // Starting now would change cacheGeneration_, and restoreCachedUpdate would then drop what it
    // has loaded.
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
    // No failure: the error holds the updater back while the preparation runs, and the update
    // comes back later as a replay.
    return UpdateError::preparingDownload();
}

void UpdaterDelegate::startBackgroundPreparation(
    SoftwareUpdater& updater, PreparedUpdate prepared, DownloadedUpdateArchive archive, AppEnvironment environment)
{
    // A new generation outdates whatever earlier preparations and restores still have under way.
    // The callbacks capture the local copy, so their later comparison with cacheGeneration_ shows
    // whether another preparation has taken over since.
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
    // Read now and passed by value, because revalidatePreparedUpdate works partly off the main
    // thread and touches the delegate again after returning to it.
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
    // The checks below read members of the delegate, which are used on the main thread. The wait
    // may also have outlived the delegate, hence the test of self right after.
    co_await resumeOnMainThread();
    if (!self)
        co_return UpdateError::cancellation();
    if (generation != self->cacheGeneration_ || environment != self->currentEnvironment())
        co_return UpdateError::cancellation();
    // Comes last, so that a record is written for an appcast that was just fetched and a
    // preparation that is still current.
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
    // The window takes increments while the download reports totals. With 300 shown and a total of
    // 500 it gets 200; if a restarted download reports 100, std::min makes the difference 0
    // instead of letting it fall below zero.
    window->showDownloadDidReceiveData(progress.received - std::min(progress.received, displayedProgress_.received));
    displayedProgress_ = progress;
}

void UpdaterDelegate::finishBackgroundArchivePreparation(QPointer<SoftwareUpdater> updater, QUuid generation,
    PreparedUpdate prepared, AppEnvironment environment, const UpdateResult<QString>& outcome)
{
    if (!updater)
        return;
    StandardUpdateUserDriver* window = backgroundProgressDriver_.data();
    // Let go first, so later progress reports find no window. The local pointer stays for the
    // choices below: alert, plain removal, and whether the replay counts as started by the user.
    backgroundProgressDriver_.clear();
    if (window)
        window->dismissUpdateInstallation();

    if (generation == cacheGeneration_ && environment == currentEnvironment()) {
        if (!outcome) {
            preparingUpdate_.reset();
            LogManager::warning(
                kTag + QStringLiteral(" Unable to prepare update archive in the background"), LogCategory::App);
            LogManager::info(kTag + QStringLiteral(" Background preparation failed: ") + outcome.error().logText(),
                LogCategory::App);
            if (window) {
                // The window's own alert tells it; the driver goes once it is read.
                QPointer<StandardUpdateUserDriver> alertOwner(window);
                window->showUpdaterError(
                    UpdateError::updater(UpdateError::DownloadError).wrapping(outcome.error()), [alertOwner] {
                        if (alertOwner)
                            alertOwner->deleteLater();
                    });
                // Without an alert the callback above has nothing to wait for, so the driver is
                // removed here.
                if (!window->alert())
                    window->deleteLater();
            }
            return;
        }
        if (window)
            window->deleteLater();
        // The task is not awaited; it carries guarded pointers and copies, so it can go on by
        // itself. An open progress window makes the replay user-initiated, which lets it run even
        // if automatic checks have been turned off meanwhile.
        serveBackgroundPreparedUpdate(
            QPointer<UpdaterDelegate>(this), updater, generation, std::move(prepared), environment, window != nullptr);
        return;
    }
    if (window)
        window->deleteLater();
    // Reached when the generation or the environment has changed. If the generation still matches,
    // it was the environment and this preparation is cleared; otherwise preparingUpdate_ may
    // belong to a newer preparation and must stay.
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
        // With a session in progress the replay is kept in resumePreparedUpdate_ instead of being
        // started on top of it. Since time may pass before it is called,
        // resumePreparedUpdateReplay checks the pointers, generation and environment afresh.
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

// Success does not prove that the update is being served: an outdated generation, a changed
// environment or missing files also end in success, with nothing stored. A caller that builds on
// the result has to compare the generation again, as serveBackgroundPreparedUpdate does.
QCoro::Task<UpdateResult<void>> UpdaterDelegate::servePreparedUpdate(
    PreparedUpdate prepared, AppEnvironment environment, QUuid generation)
{
    QPointer<UpdaterDelegate> self(this);
    if (generation != cacheGeneration_ || environment != currentEnvironment())
        co_return UpdateResult<void>();

    std::unique_ptr<UpdateArchiveRelay> made;
    const UpdateArchiveRelay* relay = this->relay(environment);
    if (!relay) {
        auto created
            = UpdateArchiveRelay::create(QFileInfo(prepared.archive.file).absolutePath(), options_.relayLimits);
        if (!created)
            co_return created.error();
        // made owns a new relay until it is stored in relays_, and leaving earlier destroys it; a
        // relay from the table is merely borrowed.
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
    // Set before the state is posted, so a listener that reacts at once finds the update in place.
    self->preparedUpdate_ = std::move(prepared);
    self->post(UpdateSettingsState::readyToInstall());
    co_return UpdateResult<void>();
}

} // namespace vx
