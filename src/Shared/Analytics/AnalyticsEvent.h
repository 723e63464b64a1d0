/*
 * Keeps the usage event names in one macro list from which both the enum here and the name table
 * in AnalyticsEvent.cpp are generated, so one X line adds an event to both. A reporting component
 * passes an enumerator with AnalyticsParameters to AnalyticsService::logEvent(), which calls
 * toString() for the name to send. Enumerator and table row are tied by position alone, since both
 * expansions walk the list from the top. The list macro stays defined after this header, so an
 * including file can define its own X, expand the list again and undefine X, as AnalyticsEvent.cpp
 * does.
 */
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <span>

namespace vx {

// Parameters of one analytics event: string keys to scalar values (QString,
// qint64, double or bool). Integers are always stored as qint64.
using AnalyticsParameters = QVariantMap;

// The closed list of usage events; the raw value is the name sent to the
// usage-analytics client. Which component reports which event, and with which
// parameters, is documented at the reporting operations of AnalyticsService.
#define VX_ANALYTICS_EVENTS(X)                                                                                         \
    X(AppLaunch, "app_launch")                                                                                         \
    X(AppActiveOpen, "app_active_open")                                                                                \
    X(AppForegroundReturn, "app_foreground_return")                                                                    \
    X(QivAcquisitionLinked, "qiv_acquisition_linked")                                                                  \
    X(QivTaskHistory, "qiv_task_history")                                                                              \
    X(AppExit, "app_exit")                                                                                             \
    X(TorrentAddFile, "torrent_add_file")                                                                              \
    X(TorrentAddMagnet, "torrent_add_magnet")                                                                          \
    X(TorrentRemove, "torrent_remove")                                                                                 \
    X(TorrentImportSubmit, "torrent_import_submit")                                                                    \
    X(DownloadTaskCreated, "download_task_created")                                                                    \
    X(DownloadPayloadActivity, "download_payload_activity")                                                            \
    X(TorrentImportCancel, "torrent_import_cancel")                                                                    \
    X(TorrentImportFailure, "torrent_import_failure")                                                                  \
    X(TorrentPause, "torrent_pause")                                                                                   \
    X(TorrentResume, "torrent_resume")                                                                                 \
    X(TorrentStartAll, "torrent_start_all")                                                                            \
    X(TorrentStopAll, "torrent_stop_all")                                                                              \
    X(TorrentCompleted, "torrent_completed")                                                                           \
    X(TorrentDrop, "torrent_drop")                                                                                     \
    X(TorrentRateLimitChanged, "torrent_rate_limit_changed")                                                           \
    X(TorrentStopSeedingRatioChanged, "torrent_stop_seeding_ratio_changed")                                            \
    X(TorrentRevealInFinder, "torrent_reveal_in_finder")                                                               \
    X(TorrentTaskInfoOpened, "torrent_task_info_opened")                                                               \
    X(TorrentMagnetCopied, "torrent_magnet_copied")                                                                    \
    X(TorrentShareOpened, "torrent_share_opened")                                                                      \
    X(TorrentShareCopied, "torrent_share_copied")                                                                      \
    X(TaskVerifyFilesStarted, "task_verify_files_started")                                                             \
    X(TaskVerifyFilesCompleted, "task_verify_files_completed")                                                         \
    X(TaskEditDownloadOpened, "task_edit_download_opened")                                                             \
    X(TaskEditDownloadApplied, "task_edit_download_applied")                                                           \
    X(TaskMoveLocationStarted, "task_move_location_started")                                                           \
    X(TaskMoveLocationCompleted, "task_move_location_completed")                                                       \
    X(TaskMoveLocationFailed, "task_move_location_failed")                                                             \
    X(TaskRetryConnectionClicked, "task_retry_connection_clicked")                                                     \
    X(BatchAddStarted, "batch_add_started")                                                                            \
    X(BatchActionStarted, "batch_action_started")                                                                      \
    X(BatchActionCompleted, "batch_action_completed")                                                                  \
    X(DownloadStart, "download_start")                                                                                 \
    X(DownloadPause, "download_pause")                                                                                 \
    X(DownloadResume, "download_resume")                                                                               \
    X(DownloadComplete, "download_complete")                                                                           \
    X(SeedingStart, "seeding_start")                                                                                   \
    X(SeedingDailyActivity, "seeding_daily_activity")                                                                  \
    X(SeedingComplete, "seeding_complete")                                                                             \
    X(SettingsOpen, "settings_open")                                                                                   \
    X(DownloadPathChanged, "download_path_changed")                                                                    \
    X(SettingsChanged, "settings_changed")                                                                             \
    X(AppCommand, "app_command")                                                                                       \
    X(SidebarFilterChanged, "sidebar_filter_changed")                                                                  \
    X(SidebarAdClick, "sidebar_ad_click")                                                                              \
    X(SidebarAdClose, "sidebar_ad_close")                                                                              \
    X(SidebarActivityViewed, "sidebar_activity_viewed")                                                                \
    X(SidebarActivityClicked, "sidebar_activity_clicked")                                                              \
    X(SidebarActivityDismissed, "sidebar_activity_dismissed")                                                          \
    X(TorrentListControlChanged, "torrent_list_control_changed")                                                       \
    X(AppSessionStart, "app_session_start")                                                                            \
    X(AppSessionStop, "app_session_stop")                                                                              \
    X(TorrentStats, "torrent_stats")                                                                                   \
    X(TaskSearchOpened, "task_search_opened")                                                                          \
    X(TaskSearchSubmitted, "task_search_submitted")                                                                    \
    X(TaskFileFilterChanged, "task_file_filter_changed")                                                               \
    X(TaskCopyMagnetClicked, "task_copy_magnet_clicked")                                                               \
    X(TaskCopyMagnetCompleted, "task_copy_magnet_completed")                                                           \
    X(TaskScheduledCreated, "task_scheduled_created")                                                                  \
    X(TaskScheduledStarted, "task_scheduled_started")                                                                  \
    X(ScheduledViewOpened, "scheduled_view_opened")                                                                    \
    X(SecurityScanStarted, "security_scan_started")                                                                    \
    X(SecurityScanCompleted, "security_scan_completed")                                                                \
    X(SecurityScanActionClicked, "security_scan_action_clicked")                                                       \
    X(PlayerOpened, "player_opened")                                                                                   \
    X(PlayerPlayClicked, "player_play_clicked")                                                                        \
    X(PlayerStatusShown, "player_status_shown")

// Enumerators take the values 0, 1, 2 and so on in list order: AppLaunch is 0, AppActiveOpen is 1
// and AppExit, the sixth entry, is 5. toString() uses this number as the row of its table, so no
// enumerator may get an explicit value or be added outside the list. Inserting or moving an X line
// renumbers the entries after it. The table follows when rebuilt, but a number stored elsewhere
// would then mean another event, so the raw name is the form to keep. The enum is scoped, which
// keeps its enumerator QivTaskHistory apart from the type of that name.
enum class AnalyticsEvent {
// This X keeps the first argument and drops the raw string, so X(AppExit, "app_exit") becomes the
// enumerator AppExit followed by a comma. The first argument must therefore be a valid C++
// identifier, and a repeated one fails to compile. A repeated raw string would compile, but
// analyticsEventFromString() would then find only the earlier of the two events. The language
// allows the comma left after the last enumerator.
#define X(name, raw) name,
    // The list macro is given the bare name X, which the preprocessor expands only when it rescans
    // the list body, so the definition of X in force at this point decides what each entry
    // becomes. X is undefined straight afterwards; otherwise the short name would reach every file
    // that includes this header, and the different X in AnalyticsEvent.cpp would clash with it.
    VX_ANALYTICS_EVENTS(X)
#undef X
};

// Gives the raw name by direct indexing, without a search: TorrentPause gives "torrent_pause". The
// argument must be a declared enumerator, because its number is the index and is not checked
// against the table size. A number from storage or input must therefore not be cast to
// AnalyticsEvent and passed here; such data should hold the raw name and go through
// analyticsEventFromString().
QString toString(AnalyticsEvent event);
// The inverse of toString(): as the raw names in the list differ from each other, converting an
// event to its name and back gives the same event. The match is exact, so "app_exit" gives
// AppExit, while "App_Exit" or a name with a space around it gives no value, and callers must
// handle that result. The lookup walks the table from the top, so its cost grows with the list.
std::optional<AnalyticsEvent> analyticsEventFromString(const QString& raw);
// Every event in declaration order.
std::span<const AnalyticsEvent> allAnalyticsEvents();

} // namespace vx
