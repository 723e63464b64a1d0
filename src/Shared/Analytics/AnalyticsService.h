#pragma once

#include "Features/Torrents/Model/TorrentImportStartMode.h"
#include "Features/Torrents/Model/TorrentTaskSource.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Analytics/QivTaskHistory.h"
#include "Shared/Analytics/UsageAnalyticsClient.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

// What the service reads from outside itself; tests hand in their own.
struct AnalyticsServiceEnvironment {
    std::shared_ptr<UsageAnalyticsClient> client;
    // "CFBundleShortVersionString", "CFBundleVersion" and "CFBundleIdentifier".
    InfoBundle bundle;
    std::function<QDateTime()> now;
    // The zone of the user's calendar days ("first_launch_days"); none: the
    // process's local time (the TZ of the session).
    std::optional<QTimeZone> calendarTimeZone;
    // Task store files (current and legacy place): when one exists on the first
    // run, tasks may predate the task history.
    QStringList taskStoreFilePaths;

    // The shared HTTP client, InfoBundle::main(), the system clock, local time and
    // the task store files of AppRuntimeEnvironment::shared().
    static AnalyticsServiceEnvironment standard();
};

// The one door for usage events. It decides whether anything is sent at all,
// adds the parameters common to every event ("app_version", "build_number",
// "first_launch_days", "session_id"), drops parameters whose keys could carry
// file names, paths, links, trackers or info-hashes, hands the event to the
// usage-analytics client and logs one debug line per event (keys only, never
// values). It also keeps the "analytics." bookkeeping keys of the settings store.
//
// Main thread only. A disabled service (external services switched off) sends
// nothing, starts no session fetch and stores nothing but the first-launch date.
class AnalyticsService final : public QObject {
public:
    // Created on first use over AppRuntimeEnvironment::shared(): its settings
    // store, enabled unless external services are disabled.
    static AnalyticsService& shared();

    AnalyticsService(std::shared_ptr<UserDefaults> defaults, bool isEnabled,
        AnalyticsServiceEnvironment environment = AnalyticsServiceEnvironment::standard());
    ~AnalyticsService() override;

    bool isEnabled() const { return isEnabled_; }
    // The service's clock (the system clock outside tests).
    QDateTime currentDate() const { return environment_.now(); }

    // ---- Sending ----------------------------------------------------------------------

    // The only operation that sends; every reporting operation ends here.
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters = {});

    // A parameter passes only when its lower-cased key is not a blocked key, not
    // a blocked key once every "_" is removed, and contains no blocked fragment.
    static bool isReportableParameterKey(const QString& key);
    static AnalyticsParameters sanitizedParameters(const AnalyticsParameters& parameters);

    // ---- Session identifier -----------------------------------------------------------

    // Starts a session-identifier fetch unless one is in flight.
    void refreshSessionID();
    std::optional<qint64> cachedSessionID() const { return cachedSessionID_; }

    // ---- Launch, exit and the torrent session --------------------------------------------

    // Reports "app_exit" with "crash" when the previous run left its marker set,
    // then sets the marker for this run (written to disk at once).
    void recordLaunchAndReportUncleanExit();
    // "app_exit" with "exit_type" = type ("normal" at an orderly termination), then clears the marker.
    void logAppExit(const QString& type);
    // Set when the torrent session has started; cleared by logSessionStop().
    std::optional<QDateTime> torrentSessionStartDate() const { return torrentSessionStartDate_; }
    void setTorrentSessionStartDate(std::optional<QDateTime> date) { torrentSessionStartDate_ = std::move(date); }
    // "app_session_stop" with "torrent_count" (unchanged) and, after a start,
    // "session_duration_sec".
    void logSessionStop(qint64 torrentCount);

    // Whole calendar days (user's zone) from the first launch to `now`, 0 on the
    // first day and when the clock was set back. Records the first launch when absent.
    qint64 firstLaunchDays(const QDateTime& now);

    // ---- Reporting operations of the event vocabulary ----------------------------------

    // "app_launch": acquisition parameters, "start_time_ms" (clamped), "launch_source".
    void logAppLaunch(AppLaunchSource source, qint64 startTimeMilliseconds);
    // "app_active_open": "source", "intent_evidence" ("inferred_keyboard" for
    // ForegroundKeyboard, else "direct"), "activity_date" of now.
    void logAppActiveOpen(AppLaunchSource source);
    // "app_foreground_return": "activity_date" of `at`, "intent_evidence" "unknown".
    void logForegroundReturn(const QDateTime& at);
    // "task_search_submitted": "query_length", "result_count" (clamped), "search_scope".
    void logTaskSearchSubmitted(qint64 queryLength, qint64 resultCount, const QString& searchScope);
    // "torrent_list_control_changed": "control", "value", "sidebar".
    void logListControlChanged(const QString& control, const QString& value, const QString& sidebar);
    // "batch_add_started": "source_type", "item_count" (clamped).
    void logBatchAddStarted(const QString& sourceType, qint64 itemCount);
    // "batch_action_started": "action_type", "task_count" (clamped).
    void logBatchActionStarted(const QString& actionType, qint64 taskCount);
    // The event with one string parameter and one clamped count.
    void logTypedCountEvent(
        AnalyticsEvent event, const QString& typeKey, const QString& type, const QString& countKey, qint64 count);
    // "batch_action_completed": "action_type", "dispatched_count", "skipped_count" (clamped).
    void logBatchActionCompleted(const QString& actionType, qint64 dispatchedCount, qint64 skippedCount);
    // "torrent_rate_limit_changed": "scope", "kind", "bytes_per_second" (unchanged, 0 = unlimited).
    void logRateLimitChanged(const QString& scope, const QString& kind, qint64 bytesPerSecond);
    // "task_verify_files_completed": "result", "duration" (clamped).
    void logVerifyFilesCompleted(const QString& result, qint64 duration);
    // "task_move_location_completed": "duration" (clamped), "size_bucket".
    void logMoveLocationCompleted(qint64 duration, qint64 sizeBytes);
    // "task_scheduled_started": "delayed_seconds" (clamped), "start_result".
    void logTaskScheduledStarted(qint64 delayedSeconds, const QString& startResult);
    // "security_scan_started": "source", "task_state", "file_count" (clamped).
    void logSecurityScanStarted(const QString& source, const QString& taskState, qint64 fileCount);
    // "security_scan_completed": "result", "duration", "file_count" (clamped).
    void logSecurityScanCompleted(const QString& result, qint64 duration, qint64 fileCount);
    // "download_pause": "task_id", "pause_reason", "progress_percent" (0 ... 100, NaN as 0).
    void logDownloadPause(const QString& taskID, const QString& pauseReason, double progressPercent);
    // "player_opened": "task_state", "playable_state", "file_type" ("unknown" when empty).
    void logPlayerOpened(const QString& taskState, const QString& playableState, const QString& fileType);
    // "player_play_clicked": "buffer_percent" (0 ... 100), "download_speed_bucket".
    void logPlayerPlayClicked(qint64 bufferPercent, qint64 downloadBytesPerSecond);

    // ---- Installation history and daily receipts ---------------------------------------

    QivTaskHistory& taskHistory() { return taskHistory_; }
    const QivTaskHistory& taskHistory() const { return taskHistory_; }
    const QivDailySeedingReceipt& seedingReceipt() const { return seedingReceipt_; }
    // Stores the history as JSON under "analytics.qiv.taskHistory" (not when disabled).
    void persistTaskHistory();
    AnalyticsParameters taskHistoryParameters() const;
    AnalyticsParameters acquisitionParameters() const;

    // "download_task_created" after a new task was stored (before "torrent_add_*").
    void logDownloadTaskCreated(const QString& taskID, TorrentTaskSource::Kind source, TorrentImportStartMode startMode,
        const QDateTime& createdAt);
    // One "seeding_daily_activity" per task not yet reported on today's activity day.
    void logSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now);
    // "download_payload_activity" at most once per activity day for the installation.
    void logDownloadPayloadActivity(const QString& taskID, const QDateTime& now);
    // Links the installation to an acquisition download at most once, within 900 s
    // of the first launch and before any payload was seen; true when it did.
    bool linkAcquisitionIfNeeded(const QUrl& url, const QDateTime& now);
    // "<scheme>://acquisition/v1?download_id=<uuid>" (scheme without regard to
    // case, nothing else in the URL) gives the UUID.
    static std::optional<QUuid> acquisitionDownloadID(const QUrl& url, const QString& scheme);

    // "torrent_file", "magnet", "remote_url".
    static QString sourceKindParameter(TorrentTaskSource::Kind kind);

private:
    void recordFirstLaunchDateIfNeeded(const QDateTime& now);
    std::optional<QDateTime> storedDate(const QString& key) const;
    void refreshSessionIDIfNeeded(bool force, const QDateTime& now);
    void startSessionFetch(const QDateTime& now);
    void applySessionIDResult(std::optional<qint64> sessionID);
    QivTaskHistory loadOrBeginTaskHistory() const;
    bool taskStoreFileExists() const;

    std::shared_ptr<UserDefaults> defaults_;
    bool isEnabled_ = false;
    AnalyticsServiceEnvironment environment_;
    QivTaskHistory taskHistory_;
    QivDailySeedingReceipt seedingReceipt_;
    std::optional<qint64> cachedSessionID_;
    std::optional<QDateTime> lastSessionRefreshDate_;
    bool isRefreshingSessionID_ = false;
    std::optional<QDateTime> torrentSessionStartDate_;
};

} // namespace vx
