#pragma once

#include "Features/Torrents/Application/Security/TorrentSecurityScanAnalytics.h"
#include "Features/Torrents/Application/Security/TorrentSecurityScanOutcome.h"
#include "Features/Torrents/Infrastructure/Security/RemoteSecurityScanAuthorization.h"
#include "Features/Torrents/Infrastructure/Security/SecurityScanFailure.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

class TorrentSecurityScanResultStore;

// Decides when torrents are scanned, runs each scan as one session per
// info-hash, records every verdict in the result store and keeps the finished
// scans still to be shown (pendingOutcomes, oldest first, one per hash).
//
// - Automatic scans: after each publication of the task list, every task that
//   has just entered the downloading state (or is downloading in the first list)
//   and has no stored verdict is scanned. Every verdict is stored, scanFailed
//   too, so a task is scanned automatically at most once.
// - Manual scans: startManualScan() from the task list's menu or the result
//   alert's retry.
// - A task leaving the list cancels its session without a trace, drops its
//   pending outcomes and (after a successful, non-empty publication) its stored
//   verdict.
//
// Lives on the main thread: every entry point is called there and sessions run
// their steps there, awaiting the credential provider and the scanner without
// blocking it. A session holds the coordinator weakly (QPointer).
class TorrentSecurityScanCoordinator final : public QObject {
    Q_OBJECT

public:
    using Source = TorrentSecurityScanOutcome::Source;
    // Yields the credential, none when there is none, or a failure.
    using AuthorizationProvider
        = std::function<QCoro::Task<SecurityScanExpected<std::optional<RemoteSecurityScanAuthorization>>>()>;
    // Scans one hash; must honour the token.
    using Scanner = std::function<QCoro::Task<SecurityScanExpected<TorrentSecurityScanResult>>(
        QString infoHash, std::optional<RemoteSecurityScanAuthorization> authorization, CancellationToken token)>;
    using DateProvider = std::function<QDateTime()>;

    struct Dependencies {
        TorrentSecurityScanResultStore* resultStore = nullptr;
        AuthorizationProvider authorizationProvider;
        Scanner scanner;
        std::shared_ptr<TorrentSecurityScanAnalytics> analytics;
        DateProvider dateProvider; // the system clock when empty
        // False when no scanning service is configured: no automatic scans
        // (said once in the log); manual scans still run and fail for want of
        // a credential.
        bool automaticScansEnabled = true;
    };

    // The process-wide coordinator over the shared result store and scan
    // client, the deployment's credential and the task analytics adapter.
    static TorrentSecurityScanCoordinator& shared();

    explicit TorrentSecurityScanCoordinator(Dependencies dependencies, QObject* parent = nullptr);
    ~TorrentSecurityScanCoordinator() override;

    const QSet<QString>& inProgressInfoHashes() const { return inProgressInfoHashes_; }
    const QList<TorrentSecurityScanOutcome>& pendingOutcomes() const { return pendingOutcomes_; }
    const QSet<QString>& automaticallySuppressedInfoHashes() const { return automaticallySuppressedInfoHashes_; }

    // Trimmed and lower-cased; none when nothing is left.
    static std::optional<QString> normalizedInfoHash(const QString& infoHash);

    // Called by the task store after each publication with the list it had
    // published before and the one it publishes now. `publicationSucceeded`
    // false (a list that could not be loaded) keeps the stored verdicts.
    void scheduleAutomaticScans(const QList<TorrentTaskViewState>& previousTasks,
        const QList<TorrentTaskViewState>& currentTasks, bool publicationSucceeded = true);
    // The same after a publication that kept the list's tasks and changed only
    // the rows given (before and after, in list order): nothing is pruned.
    void scheduleAutomaticScansOfChangedRows(
        const QList<TorrentTaskViewState>& previousRows, const QList<TorrentTaskViewState>& currentRows);

    // Starts a session for a normalized hash. True when one was already running
    // (it continues whatever its source), false when a new one started.
    bool startScan(const QString& infoHash, Source source, std::optional<TorrentSecurityScanTaskContext> context);

    // What the manual entry points do for each task: normalize the hash, lift a
    // suppression of its automatic outcome and start a manual scan. None when
    // the hash is blank; else startScan()'s answer.
    std::optional<bool> startManualScan(const QString& infoHash, std::optional<TorrentSecurityScanTaskContext> context);

    // The main window took the outcome with this id.
    void dismissOutcome(const QUuid& id);
    // The user opened the result from the task's row: drops every outcome of the hash.
    void dismissOutcomes(const QString& infoHash);
    // A duplicate-torrent alert: a running automatic scan of the hash will store
    // its verdict without presenting it; pending automatic outcomes of the hash go.
    void suppressAutomaticOutcomes(const QString& infoHash);

    // Whole seconds between two times, halves away from zero.
    static qint64 durationSeconds(const QDateTime& from, const QDateTime& to);
    // The log and analytics category of a failure ("invalid_info_hash", "http_status_503", "url_error_-1001", ...).
    static QString failureCategory(const SecurityScanFailure& failure);

Q_SIGNALS:
    void inProgressInfoHashesChanged();
    void pendingOutcomesChanged();

private:
    struct ScanSession {
        QUuid id;
        CancellationSource cancellation;
    };

    static QCoro::Task<> performScan(QPointer<TorrentSecurityScanCoordinator> self, QString infoHash, Source source,
        QUuid sessionID, std::optional<TorrentSecurityScanTaskContext> context, QDateTime startedAt,
        CancellationToken token);
    void recordOutcome(TorrentSecurityRiskLevel level, const QString& infoHash, Source source,
        const std::optional<TorrentSecurityScanTaskContext>& context, const QDateTime& startedAt);
    void cancelSessions(const QSet<QString>& keepingInfoHashes);
    void finishSession(const QString& infoHash, const QUuid& sessionID);
    void removePendingOutcomes(const std::function<bool(const TorrentSecurityScanOutcome&)>& matches);
    QDateTime now() const;

    QSet<QString> inProgressInfoHashes_;
    QList<TorrentSecurityScanOutcome> pendingOutcomes_;
    TorrentSecurityScanResultStore* resultStore_;
    AuthorizationProvider authorizationProvider_;
    Scanner scanner_;
    std::shared_ptr<TorrentSecurityScanAnalytics> analytics_;
    DateProvider dateProvider_;
    QHash<QString, ScanSession> scanSessions_;
    QSet<QString> automaticallySuppressedInfoHashes_;
    bool automaticScansEnabled_;
    bool reportedAutomaticScansOff_ = false;
};

} // namespace vx
