/*
 * Turns changes in the task list into security scans and carries each one from start to verdict.
 * scheduleAutomaticScans first clears state of vanished tasks, then picks the rows to scan;
 * automatic and manual requests meet in startScan, which registers a session and launches the
 * performScan coroutine. That coroutine obtains a credential, calls the scanner, reports through
 * recordOutcome and closes with finishSession. Sessions, in-progress hashes and suppression marks
 * are all keyed by the normalized hash, and a hash leaves the first two together, whether its
 * session ends or is cancelled.
 */
#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"

#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Shared/Logging/LogManager.h"

#include <QPointer>

#include <cmath>

namespace vx {

QString toString(TorrentSecurityScanOutcome::Source source)
{
    switch (source) {
    case TorrentSecurityScanOutcome::Source::Automatic:
        return QStringLiteral("automatic");
    case TorrentSecurityScanOutcome::Source::Manual:
        return QStringLiteral("manual");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new source is not handled.
    return QStringLiteral("automatic");
}

namespace {

    // Maps what a scanner can answer. ScanFailed has no counterpart here: performScan sets it
    // itself when there is a failure instead of a result.
    TorrentSecurityRiskLevel riskLevel(TorrentSecurityScanResult result)
    {
        switch (result) {
        case TorrentSecurityScanResult::Safe:
            return TorrentSecurityRiskLevel::Safe;
        case TorrentSecurityScanResult::LowRisk:
            return TorrentSecurityRiskLevel::LowRisk;
        case TorrentSecurityScanResult::MediumRisk:
            return TorrentSecurityRiskLevel::MediumRisk;
        case TorrentSecurityScanResult::HighRisk:
            return TorrentSecurityRiskLevel::HighRisk;
        case TorrentSecurityScanResult::Unknown:
            return TorrentSecurityRiskLevel::Unknown;
        }
        return TorrentSecurityRiskLevel::Unknown;
    }

} // namespace

TorrentSecurityScanCoordinator::TorrentSecurityScanCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , resultStore_(dependencies.resultStore)
    , authorizationProvider_(std::move(dependencies.authorizationProvider))
    , scanner_(std::move(dependencies.scanner))
    , analytics_(std::move(dependencies.analytics))
    , dateProvider_(dependencies.dateProvider ? std::move(dependencies.dateProvider)
                                              : DateProvider([] { return QDateTime::currentDateTimeUtc(); }))
    , automaticScansEnabled_(dependencies.automaticScansEnabled)
{
    // The result store is a raw pointer that is not owned, so it must outlive the coordinator. In
    // builds where Q_ASSERT is compiled out nothing checks these four, and later code uses them
    // without testing.
    Q_ASSERT(resultStore_ && authorizationProvider_ && scanner_ && analytics_);
}

TorrentSecurityScanCoordinator::~TorrentSecurityScanCoordinator()
{
    // Sessions hold us weakly and end on their own; stop their network work too.
    for (auto& session : scanSessions_)
        session.cancellation.cancel();
}

// Gives the key form used by every set and map here: "  ABC " becomes "abc". startScan does not
// normalize, so its callers must do it first.
std::optional<QString> TorrentSecurityScanCoordinator::normalizedInfoHash(const QString& infoHash)
{
    QString normalized = infoHash.trimmed().toLower();
    if (normalized.isEmpty())
        return std::nullopt;
    return normalized;
}

QDateTime TorrentSecurityScanCoordinator::now() const
{
    return dateProvider_();
}

// 1499 ms gives 1 and 1500 ms gives 2. If the clock was set back between the two times the result
// is negative: -1500 ms gives -2.
qint64 TorrentSecurityScanCoordinator::durationSeconds(const QDateTime& from, const QDateTime& to)
{
    return std::llround(static_cast<double>(from.msecsTo(to)) / 1000.0);
}

QString TorrentSecurityScanCoordinator::failureCategory(const SecurityScanFailure& failure)
{
    switch (failure.kind()) {
    case SecurityScanFailure::Kind::Scan: {
        // The scan error is dereferenced only under Kind::Scan, the kind that carries one.
        const TorrentSecurityScanError& error = *failure.scanError();
        switch (error.kind()) {
        case TorrentSecurityScanError::Kind::InvalidInfoHash:
            return QStringLiteral("invalid_info_hash");
        case TorrentSecurityScanError::Kind::Unavailable:
            return QStringLiteral("authorization_unavailable");
        case TorrentSecurityScanError::Kind::ScanAlreadyInProgress:
            return QStringLiteral("already_in_progress");
        case TorrentSecurityScanError::Kind::InvalidResponse:
            return QStringLiteral("invalid_response");
        case TorrentSecurityScanError::Kind::HttpStatus:
            // A missing status code yields "http_status_0".
            return QStringLiteral("http_status_") + QString::number(error.statusCode().value_or(0));
        }
        // Leaves the outer switch for "unexpected"; without it an unmatched scan error would fall
        // into the URL case and read a URL error code.
        break;
    }
    case SecurityScanFailure::Kind::UrlLoading:
        return QStringLiteral("url_error_") + QString::number(failure.urlErrorCode());
    case SecurityScanFailure::Kind::Cancelled:
    case SecurityScanFailure::Kind::Unexpected:
        break;
    }
    return QStringLiteral("unexpected");
}

void TorrentSecurityScanCoordinator::scheduleAutomaticScans(const QList<TorrentTaskViewState>& previousTasks,
    const QList<TorrentTaskViewState>& currentTasks, bool publicationSucceeded)
{
    QSet<QString> current;
    for (const TorrentTaskViewState& task : currentTasks) {
        if (const auto hash = normalizedInfoHash(task.id))
            current.insert(*hash);
    }

    // This and the next two steps run whatever publicationSucceeded says: an empty list cancels
    // every session and drops every pending outcome, while the stored verdicts stay.
    automaticallySuppressedInfoHashes_.intersect(current);
    cancelSessions(current);
    removePendingOutcomes(
        [&](const TorrentSecurityScanOutcome& outcome) { return !current.contains(outcome.infoHash); });
    // A list that failed to load, or an empty one (also what a store shows
    // before its tasks are restored), must not wipe every stored verdict; the
    // next real list prunes what is gone.
    if (publicationSucceeded && !current.isEmpty())
        resultStore_->prune(current);
    scheduleAutomaticScansOfChangedRows(previousTasks, currentTasks);
}

void TorrentSecurityScanCoordinator::scheduleAutomaticScansOfChangedRows(
    const QList<TorrentTaskViewState>& previousTasks, const QList<TorrentTaskViewState>& currentTasks)
{
    // The flag limits the log line to once per coordinator. When called from
    // scheduleAutomaticScans, the clean-up for vanished tasks has already run by this point.
    if (!automaticScansEnabled_) {
        if (!reportedAutomaticScansOff_) {
            reportedAutomaticScansOff_ = true;
            LogManager::info(
                QStringLiteral("[TorrentStore] Security scan service not configured; automatic scans are off"),
                LogCategory::Torrent);
        }
        return;
    }

    // A list holds each hash once; should one repeat, its first task counts.
    QHash<QString, TorrentState> previousStates;
    for (const TorrentTaskViewState& task : previousTasks) {
        if (const auto hash = normalizedInfoHash(task.id); hash && !previousStates.contains(*hash))
            previousStates.insert(*hash, task.state);
    }

    for (const TorrentTaskViewState& task : currentTasks) {
        if (task.state != TorrentState::Downloading)
            continue;
        const auto hash = normalizedInfoHash(task.id);
        if (!hash)
            continue;
        // Only the step into Downloading counts. A hash that was in another state, or absent from
        // the previous list, goes on; one that was already Downloading is skipped, so repeated
        // publications do not ask again.
        const auto previous = previousStates.constFind(*hash);
        if (previous != previousStates.cend() && *previous == TorrentState::Downloading)
            continue;
        // A cancelled scan stores nothing, so its hash passes this test when the task next enters
        // Downloading.
        if (resultStore_->levelForInfoHash(*hash))
            continue;
        startScan(*hash, Source::Automatic,
            TorrentSecurityScanTaskContext { task.state, static_cast<qint64>(task.files.size()) });
    }
}

bool TorrentSecurityScanCoordinator::startScan(
    const QString& infoHash, Source source, std::optional<TorrentSecurityScanTaskContext> context)
{
    // The new request joins the running session: its source and context are dropped, and no second
    // start event is sent.
    if (scanSessions_.contains(infoHash))
        return true;

    const QUuid sessionID = QUuid::createUuid();
    const QDateTime startedAt = now();
    inProgressInfoHashes_.insert(infoHash);
    Q_EMIT inProgressInfoHashesChanged();

    LogManager::info(
        QStringLiteral("[TorrentStore] Security scan started source=") + toString(source), LogCategory::Torrent);
    analytics_->trackSecurityScanStarted(
        toString(source), context ? context->taskState : TorrentState::Unknown, context ? context->fileCount : 0);

    ScanSession session { sessionID, CancellationSource() };
    // The token is taken before the session is moved into the map, since `session` must not be
    // relied on after the move.
    const CancellationToken token = session.cancellation.token();
    scanSessions_.insert(infoHash, std::move(session));
    // Runs up to its first suspension right here; the session is registered
    // first so that a scan that ends at once still finds and closes it.
    performScan(QPointer<TorrentSecurityScanCoordinator>(this), infoHash, source, sessionID, context, startedAt, token);
    return false;
}

std::optional<bool> TorrentSecurityScanCoordinator::startManualScan(
    const QString& infoHash, std::optional<TorrentSecurityScanTaskContext> context)
{
    const auto hash = normalizedInfoHash(infoHash);
    if (!hash)
        return std::nullopt;
    // The mark is lifted before startScan, because an automatic scan may already be running.
    // startScan then returns true and starts nothing, and the user sees the outcome of that
    // automatic scan instead of having it swallowed.
    automaticallySuppressedInfoHashes_.remove(*hash);
    return startScan(*hash, Source::Manual, context);
}

// Static, with every parameter by value, so the frame refers to nothing the coordinator owns.
// After each co_await `self` must be tested before any use, because the coordinator may have been
// destroyed during the wait.
QCoro::Task<> TorrentSecurityScanCoordinator::performScan(QPointer<TorrentSecurityScanCoordinator> self,
    QString infoHash, Source source, QUuid sessionID, std::optional<TorrentSecurityScanTaskContext> context,
    QDateTime startedAt, CancellationToken token)
{
    if (!self)
        co_return;
    // Our own copies: the functions' captured state must outlive the calls we
    // await even if the coordinator goes away meanwhile.
    const AuthorizationProvider authorizationProvider = self->authorizationProvider_;
    const Scanner scanner = self->scanner_;

    std::optional<SecurityScanFailure> failure;
    std::optional<TorrentSecurityScanResult> result;
    if (token.isCancelled()) {
        failure = SecurityScanFailure::cancelled();
    } else {
        const auto authorization = co_await authorizationProvider();
        if (!self)
            co_return;
        // Cancellation is tested before the answer is looked at, so a cancelled session counts as
        // cancelled whether the provider came back with a value or a failure.
        if (token.isCancelled()) {
            failure = SecurityScanFailure::cancelled();
        } else if (!authorization) {
            failure = authorization.failure();
        } else {
            // The value is itself optional: a provider that succeeded without a credential still
            // reaches the scanner, which receives an empty authorization and decides what to do.
            const auto scanned = co_await scanner(infoHash, authorization.value(), token);
            if (!self)
                co_return;
            if (token.isCancelled())
                failure = SecurityScanFailure::cancelled();
            else if (!scanned)
                failure = scanned.failure();
            else
                result = scanned.value();
        }
    }

    // Exactly one of `result` and `failure` is set here, which is why the else branch may
    // dereference `failure` unchecked.
    if (result) {
        self->recordOutcome(riskLevel(*result), infoHash, source, context, startedAt);
    } else {
        // These endings store no verdict, send no completion event and present nothing. Any other
        // failure is recorded as ScanFailed, which also stops later automatic scans of the hash
        // while that verdict is stored.
        const bool leavesNoTrace = token.isCancelled() || failure->kind() == SecurityScanFailure::Kind::Cancelled
            || failure->is(TorrentSecurityScanError::scanAlreadyInProgress());
        if (!leavesNoTrace) {
            LogManager::warning(QStringLiteral("[TorrentStore] Security scan failed source=") + toString(source)
                    + QStringLiteral(" category=") + failureCategory(*failure) + QStringLiteral(" durationSeconds=")
                    + QString::number(durationSeconds(startedAt, self->now())),
                LogCategory::Torrent);
            self->recordOutcome(TorrentSecurityRiskLevel::ScanFailed, infoHash, source, context, startedAt);
        }
    }
    // Must come after recordOutcome: finishSession clears the suppression mark that recordOutcome
    // still has to read. In the other order a suppressed outcome would be presented.
    self->finishSession(infoHash, sessionID);
}

void TorrentSecurityScanCoordinator::recordOutcome(TorrentSecurityRiskLevel level, const QString& infoHash,
    Source source, const std::optional<TorrentSecurityScanTaskContext>& context, const QDateTime& startedAt)
{
    // Storing and tracking come before the suppression test below, so a suppressed scan still
    // leaves its verdict and its completion event.
    resultStore_->record(level, infoHash);
    const qint64 duration = durationSeconds(startedAt, now());
    // performScan has already logged a failure as a warning with its category.
    if (level != TorrentSecurityRiskLevel::ScanFailed) {
        LogManager::info(QStringLiteral("[TorrentStore] Security scan completed source=") + toString(source)
                + QStringLiteral(" result=") + toString(level) + QStringLiteral(" durationSeconds=")
                + QString::number(duration),
            LogCategory::Torrent);
    }
    analytics_->trackSecurityScanCompleted(toString(level), duration, context ? context->fileCount : 0);

    // remove() both tests and uses up the mark. It is evaluated for automatic scans only, so a
    // manual scan is presented even when a mark exists.
    if (source == Source::Automatic && automaticallySuppressedInfoHashes_.remove(infoHash))
        return;
    // An older outcome of the same hash is replaced, and the new one goes to the end, so a
    // rescanned hash loses its earlier place in the queue.
    pendingOutcomes_.removeIf([&](const TorrentSecurityScanOutcome& outcome) { return outcome.infoHash == infoHash; });
    pendingOutcomes_.append(TorrentSecurityScanOutcome { QUuid::createUuid(), infoHash, level, source });
    Q_EMIT pendingOutcomesChanged();
}

void TorrentSecurityScanCoordinator::cancelSessions(const QSet<QString>& keepingInfoHashes)
{
    QList<CancellationSource> cancelled;
    for (auto it = scanSessions_.begin(); it != scanSessions_.end();) {
        if (keepingInfoHashes.contains(it.key())) {
            ++it;
            continue;
        }
        inProgressInfoHashes_.remove(it.key());
        // The source is copied out before erase() destroys the session that holds it. erase()
        // returns the next position, so the iterator is advanced by hand only for kept sessions.
        cancelled.append(it->cancellation);
        it = scanSessions_.erase(it);
    }
    if (cancelled.isEmpty())
        return;
    Q_EMIT inProgressInfoHashesChanged();
    // Only after the bookkeeping: a cancellation may run code of the session.
    for (CancellationSource& source : cancelled)
        source.cancel();
}

void TorrentSecurityScanCoordinator::finishSession(const QString& infoHash, const QUuid& sessionID)
{
    const auto it = scanSessions_.constFind(infoHash);
    // The hash alone does not identify a session. If session 1 is cancelled because its task left
    // the list, and the task returns and starts session 2, the late end of session 1 finds an id
    // that is not its own and leaves session 2 and its mark alone. A cancelled session with no
    // successor finds no entry.
    if (it == scanSessions_.cend() || it->id != sessionID)
        return;
    // Clears a mark that recordOutcome did not use up, as after a manual scan or one that left no
    // trace, so it cannot hide the outcome of a later scan.
    automaticallySuppressedInfoHashes_.remove(infoHash);
    // infoHash is still used after this, so it must not refer to the map's own key; performScan
    // passes the copy in its frame.
    scanSessions_.erase(it);
    inProgressInfoHashes_.remove(infoHash);
    Q_EMIT inProgressInfoHashesChanged();
}

void TorrentSecurityScanCoordinator::removePendingOutcomes(
    const std::function<bool(const TorrentSecurityScanOutcome&)>& matches)
{
    // The signal is sent only when something was removed, so callers need not check for a match
    // first.
    if (pendingOutcomes_.removeIf(matches) > 0)
        Q_EMIT pendingOutcomesChanged();
}

void TorrentSecurityScanCoordinator::dismissOutcome(const QUuid& id)
{
    removePendingOutcomes([&](const TorrentSecurityScanOutcome& outcome) { return outcome.id == id; });
}

// Only the pending outcomes go; the stored verdict stays, and with it the bar on another automatic
// scan.
void TorrentSecurityScanCoordinator::dismissOutcomes(const QString& infoHash)
{
    const auto hash = normalizedInfoHash(infoHash);
    if (!hash)
        return;
    removePendingOutcomes([&](const TorrentSecurityScanOutcome& outcome) { return outcome.infoHash == *hash; });
}

void TorrentSecurityScanCoordinator::suppressAutomaticOutcomes(const QString& infoHash)
{
    const auto hash = normalizedInfoHash(infoHash);
    if (!hash)
        return;
    // A mark is kept only while a scan is running to use it up or clear it. With none running, an
    // old mark is removed, since it would otherwise silence the next automatic scan. The running
    // scan may be manual; recordOutcome then ignores the mark and finishSession clears it.
    if (inProgressInfoHashes_.contains(*hash))
        automaticallySuppressedInfoHashes_.insert(*hash);
    else
        automaticallySuppressedInfoHashes_.remove(*hash);
    // Outcomes of manual scans stay pending, because the user asked for those.
    removePendingOutcomes([&](const TorrentSecurityScanOutcome& outcome) {
        return outcome.infoHash == *hash && outcome.source == Source::Automatic;
    });
}

} // namespace vx
