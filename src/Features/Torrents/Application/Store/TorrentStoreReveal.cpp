/*
 * Answers a reveal or retry request at once with a bool and leaves the real work to a coroutine
 * that runs on by itself. True therefore means started, not succeeded; later outcomes show up in
 * logs, analytics, alerts or a refresh. A reveal waits for the task mutation hold and checks after
 * its waits that the task is still the one that was asked for. A retry takes no hold and depends
 * on the checks made just before it starts.
 */
#include "Features/Torrents/Application/Store/TorrentStore.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"

// Reveal a task's download in the file manager, retry its connection, and the
// two "File Not Found" alerts a reveal may end in.

namespace vx {

namespace {
    const QString kTorrentTag = QStringLiteral("[TorrentStore] ");

    void logWarning(const QString& message)
    {
        LogManager::warning(kTorrentTag + message, LogCategory::Torrent);
    }
} // namespace

// False means only that the task is not listed. The token passed on is the one termination
// cancels, so a reveal still under way can be called off.
bool TorrentStore::revealInFinder(const TorrentTaskID& id)
{
    const std::optional<TorrentTaskViewState> row = findTask(id);
    if (!row) {
        logWarning(
            QStringLiteral("Reveal in file manager skipped because the task was not found infoHash=") + id.toString());
        useCases_->analytics().trackRevealInFinder(false);
        return false;
    }
    auto reveal = runReveal(id, *row, revealCancellation_.token());
    Q_UNUSED(reveal); // runs on; the coroutine frees itself at its end
    return true;
}

// The id alone is not enough, since a torrent removed and added again keeps it. A row added at
// 10:00 and added again at 10:05 fails the comparison with 10:00.
bool TorrentStore::isStillListed(const TorrentTaskID& id, const QDateTime& addedDate) const
{
    const std::optional<TorrentTaskViewState> row = findTask(id);
    return row && row->addedDate == addedDate;
}

// Parameters are taken by value because the caller returns at the first suspension, and references
// to its locals would dangle. Leaving early releases the hold as it goes out of scope.
QCoro::Task<> TorrentStore::runReveal(TorrentTaskID id, TorrentTaskViewState captured, CancellationToken cancellation)
{
    QPointer<TorrentStore> self(this);
    TaskMutationHold hold = co_await beginTaskMutation();
    // The wait for the hold can be long, so everything checked by the caller is checked again.
    // Giving up here shows no alert and tracks nothing.
    if (!self || !isSessionRunning_ || !isStillListed(id, captured.addedDate))
        co_return;
    // Cannot be empty: the check above found this row and nothing has suspended since. The fresh
    // row replaces the captured one, whose name or progress may be out of date.
    TorrentTaskViewState row = *findTask(id);

    // Only a finished task can have lost its file. An unfinished one goes straight to the use
    // case, which can answer that the file is not available yet.
    if (row.isFinished) {
        auto reconcile = reconcileDownloadedFileAvailability({ row }, { id }, cancellation);
        const TorrentTaskViewStates reconciled = co_await reconcile;
        if (!self)
            co_return;
        // An empty answer keeps the row as it was; otherwise the updated row is also stored, so
        // the list agrees with what is decided here.
        if (!reconciled.isEmpty()) {
            row = reconciled.first();
            replaceTask(id, row);
        }
        if (row.downloadedFileMissing) {
            logWarning(QStringLiteral("Reveal in file manager skipped because the downloaded file is missing infoHash=")
                + id.toString());
            presentMissingDownloadedFileAlert(row.name);
            useCases_->analytics().trackRevealInFinder(false);
            co_return;
        }
    }

    // Asked by the use case right before it shows anything: a task removed or
    // re-added meanwhile is never revealed.
    const QDateTime addedDate = captured.addedDate;
    // The order of the tests matters: self must come first because the others dereference it. The
    // lambda holds a QPointer and so does not keep the store alive.
    auto isStillCurrent = [self, id, addedDate, cancellation] {
        return self && self->isSessionRunning_ && !cancellation.isCancelled() && self->isStillListed(id, addedDate);
    };
    auto reveal = useCases_->reveal().run(id, row.name, row.isFinished, isStillCurrent);
    const TorrentRevealResult outcome = co_await reveal;
    if (!self || !isSessionRunning_ || !isStillListed(id, addedDate))
        co_return;

    // Stays false unless the target was revealed, so the other outcomes are tracked as failures.
    bool success = false;
    switch (outcome) {
    case TorrentRevealResult::Revealed:
        missingDownloadedFileIDs_.remove(id);
        LogManager::info(kTorrentTag + QStringLiteral("Revealed target in file manager infoHash=") + id.toString(),
            LogCategory::Torrent);
        success = true;
        break;
    case TorrentRevealResult::MissingDownloadedFile:
        // The id joins the set before the rows are published, so anything reading the set during
        // the publish already sees it.
        missingDownloadedFileIDs_.insert(id);
        publishTasks(tasks_);
        logWarning(QStringLiteral("Reveal in file manager skipped because the downloaded file is missing infoHash=")
            + id.toString());
        presentMissingDownloadedFileAlert(row.name);
        break;
    case TorrentRevealResult::NotAvailableYet:
        logWarning(
            QStringLiteral("Reveal in file manager skipped because the downloaded file is not available yet infoHash=")
            + id.toString());
        presentDownloadTargetUnavailableAlert(row.name);
        break;
    // Logged and tracked but shown to nobody, unlike the two outcomes above.
    case TorrentRevealResult::NoTargetPath:
        logWarning(QStringLiteral("Reveal in file manager skipped because no target path was found infoHash=")
            + id.toString());
        break;
    }
    useCases_->analytics().trackRevealInFinder(success);
    hold.end();
}

// Applies the same conditions as retryConnection() but logs nothing, so it can be asked repeatedly
// without filling the log.
bool TorrentStore::canRetryConnection(const TorrentTaskID& id) const
{
    if (!isSessionRunning_)
        return false;
    const std::optional<TorrentTaskViewState> row = findTask(id);
    return row && row->state == TorrentState::Downloading;
}

bool TorrentStore::retryConnection(const TorrentTaskID& id)
{
    if (!isSessionRunning_) {
        logWarning(
            QStringLiteral("Connection retry skipped because the session is not running infoHash=") + id.toString());
        return false;
    }
    const std::optional<TorrentTaskViewState> row = findTask(id);
    if (!row) {
        logWarning(QStringLiteral("Connection retry skipped because the task was not found infoHash=") + id.toString());
        return false;
    }
    if (row->state != TorrentState::Downloading) {
        logWarning(QStringLiteral("Connection retry skipped because task state is not eligible infoHash=")
            + id.toString() + QStringLiteral(" state=") + toString(row->state));
        return false;
    }
    // Peers are tested before speed, because a task with no peers usually has no speed either.
    // With 0 peers and 0 seeds it is no_peers; 3 peers at rate 0 is stalled; 3 peers at rate 2048
    // is active.
    QString health;
    if (row->numPeers <= 0 && row->numSeeds <= 0)
        health = QStringLiteral("no_peers");
    else if (row->downloadRate <= 0)
        health = QStringLiteral("stalled");
    else
        health = QStringLiteral("active");
    // The engine answers on its own queue, so the main thread cannot wait for
    // it: true means the retry was handed to the engine; a refusal is logged
    // by the use case when it comes.
    auto retry = runRetryConnection(id, health);
    Q_UNUSED(retry); // runs on; the coroutine frees itself at its end
    return true;
}

QCoro::Task<> TorrentStore::runRetryConnection(TorrentTaskID id, QString healthState)
{
    QPointer<TorrentStore> self(this);
    // The state can be a constant because the caller has just refused every other one.
    auto retry = useCases_->retryConnection().run(id, TorrentState::Downloading, healthState);
    const bool started = co_await retry;
    // A retry that was not started causes neither the log line nor the refresh.
    if (!self || !started)
        co_return;
    LogManager::info(
        kTorrentTag + QStringLiteral("Connection retry started infoHash=") + id.toString(), LogCategory::Torrent);
    requestMaintenanceRefresh();
}

// Does nothing when the store was built without an alert presenter; the reveal is still logged and
// tracked by its caller.
void TorrentStore::presentMissingDownloadedFileAlert(const QString& fileName)
{
    if (!dependencies_.alerts)
        return;
    dependencies_.alerts->presentAlert({
        .title = localizedText(QStringLiteral("File Not Found")),
        .message = localizedFormat(
            QStringLiteral("The downloaded file \"%@\" no longer exists. It may have been deleted or moved."),
            { fileName }),
        .presentedBreadcrumb = QStringLiteral("missing_downloaded_file_alert_presented"),
        .modalReason = QStringLiteral("missing_downloaded_file_alert_modal"),
    });
}

// Shares its title with the alert above, so the message and the separate breadcrumb and modal
// names are what tell a file not yet created from one that has gone.
void TorrentStore::presentDownloadTargetUnavailableAlert(const QString& fileName)
{
    if (!dependencies_.alerts)
        return;
    dependencies_.alerts->presentAlert({
        .title = localizedText(QStringLiteral("File Not Found")),
        .message = localizedFormat(
            QStringLiteral("The downloaded file \"%@\" has not been created yet. Try again after the download starts."),
            { fileName }),
        .presentedBreadcrumb = QStringLiteral("download_target_unavailable_alert_presented"),
        .modalReason = QStringLiteral("download_target_unavailable_alert_modal"),
    });
}

} // namespace vx
