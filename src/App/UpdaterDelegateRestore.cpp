/*
 * Brings a recorded update back into service without a new download, and shows the window for a
 * preparation under way. A restore reads and checks the record on a pool thread, returns to the
 * main thread, writes the feed copy and hands over to servePreparedUpdate; callers share one run
 * through restoreTask_. prepareOfflineFallback waits for such a run when the feed error counts as
 * offline and nothing is relayed yet. A new window gets the progress so far from here and later
 * reports from reportArchiveDownloadState, with displayedProgress_ marking what it has been told.
 */
#include "App/UpdaterDelegate.h"

#include "Shared/Concurrency/MainThread.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/UI/Updates/UpdateStatusWindow.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// The updater delegate's entry points for others: the restore of a recorded
// update at start-up, the offline fallback of a user check and the progress
// window of the own download.

namespace vx {

namespace {

    const QString kTag = QStringLiteral("[App]");

    UpdateError undecodable()
    {
        return UpdateError::urlLoading(UpdateError::CannotDecodeContentData);
    }

} // namespace

// MARK: - Restore at start-up

QCoro::Task<> UpdaterDelegate::awaitCachedUpdateRestore()
{
    QPointer<UpdaterDelegate> self(this);
    // A second caller joins the run in progress. It waits on its own copy, since the first caller
    // clears the member when the run ends.
    if (restoreTask_.isValid()) {
        const SharedTask<void> running = restoreTask_;
        co_await running;
        co_return;
    }
    SharedTask<void> task(runRestore(self));
    restoreTask_ = task;
    co_await task;
    // Cleared so that a later call starts a fresh restore, and so that shouldProceedWithUpdate no
    // longer holds back a preparation for its sake.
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
    // What the load needs is copied here, because the lambda runs on a pool thread and must not
    // reach into the delegate.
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

    // Stays empty both after success and when there was nothing to restore, so just real errors
    // reach the log.
    std::optional<UpdateError> failure;
    if (!loaded) {
        failure = loaded.error();
    } else if (loaded.value()) {
        // A preparation started during the load has taken a new generation, and the older record
        // must not be served over it.
        if (generation != cacheGeneration_ || environment != currentEnvironment())
            co_return;
        CachedUpdate cached = std::move(*loaded.value());
        // servePreparedUpdate asks the relay for the feed copy as well as the archive, so the copy
        // is written first.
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

// Has three outcomes: an error for a record or archive that fails its checks, an empty value for a
// record that does not apply here, and otherwise the update with its recorded appcast. A record
// for another feed or build is dropped before the archive is looked at.
UpdateResult<std::optional<UpdaterDelegate::CachedUpdate>> UpdaterDelegate::loadCachedPreparedUpdate(QString folder,
    QUrl feedURL, DatabaseAppVersion hostVersion, QByteArray publicKey, CancellationToken token,
    UpdateArchiveStorage storage)
{
    if (QFileInfo::exists(PreparedUpdate::invalidationMarkerPath(folder))
        || !QFileInfo::exists(PreparedUpdate::recordPath(folder)))
        return std::optional<CachedUpdate>();

    const UpdateResult<PreparedUpdate::Record> read = PreparedUpdate::Record::read(PreparedUpdate::recordPath(folder));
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
    // A recorded version equal to the host's is not newer: 2.1 cached under 2.1 yields nothing.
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
    // Asked again after the wait, because a restore can end without serving anything.
    const bool approved = isOfflineFeedError(error) && relayedPreparedUpdate().has_value();
    offlineFallbackApproved_ = approved;
    co_return approved;
}

bool UpdaterDelegate::showBackgroundDownload()
{
    const std::optional<DownloadedUpdateArchive> archive = download_->archive();
    if (!archive)
        return false;
    // The name of the archive's folder tells its environment. If the environment has changed since
    // the download began, the download is cancelled rather than shown.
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
    // A new window has been told nothing yet. With 400 received by now it gets 400 - min(400, 0) =
    // 400 below, and a later total of 450 adds 50.
    displayedProgress_ = {};
    QPointer<UpdaterDelegate> self(this);
    driver->showDownloadInitiated([self] {
        if (self)
            self->cancelBackgroundPreparation();
    });
    // Tested again in case the member was cleared while showDownloadInitiated ran, which has been
    // given the cancel handler.
    if (backgroundProgressDriver_) {
        const UpdateDownloadProgress progress = download_->progress();
        if (progress.received != 0 || progress.expected != 0)
            driver->showDownloadDidReceiveExpectedContentLength(progress.expected);
        driver->showDownloadDidReceiveData(
            progress.received - std::min(progress.received, displayedProgress_.received));
        displayedProgress_ = progress;
    }
    return true;
}

} // namespace vx
