#pragma once

#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Features/Torrents/Model/TorrentFileVerificationResult.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"
#include "Features/Torrents/Views/TaskList/TorrentContextMenuActions.h"
#include "Features/Torrents/Views/TaskList/TorrentPlaybackPresenting.h"
#include "Features/Torrents/Views/TorrentSecurityScanAlert.h"
#include "Shared/Analytics/AnalyticsEvent.h"
#include "Shared/UI/Toasts/ToastHost.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace vx {

class TorrentSecurityScanCoordinator;
class TorrentStore;

// What the rows' operations reach outside the list. Empty hooks fall back to
// the process-wide services (breadcrumbs, analytics, clipboard monitor).
struct TorrentRowEnvironment {
    TorrentStore* store = nullptr;
    TorrentSecurityScanCoordinator* scanCoordinator = nullptr;
    TorrentPlaybackPresenting* playback = nullptr; // none: no play control
    // The row's own availability answer (kept fresh while the row exists);
    // none: the controller checks with one of its own.
    std::function<TorrentPlaybackFileAvailability*(const QString& taskID)> playbackAvailability;
    ShowToastAction showToast;
    // The window alerts attach to as window-modal dialogs; none runs them
    // application-modal.
    std::function<QWidget*()> alertWindow;
    // The list's current selection and its view of a task.
    std::function<QSet<QString>()> selectedIDs;
    std::function<std::optional<TorrentTaskViewState>(const QString&)> shownTask;
    std::function<void()> onStartSelectedTorrents;
    std::function<void()> onStopSelectedTorrents;
    std::function<void()> onDeleteSelectedTasks;
    std::function<void()> onDeleteSelectedTasksAndFiles;
    // Windows that are not built yet; none means the entry does nothing
    // (share: its failure toast).
    std::function<bool(const TorrentTaskID&)> presentShare;
    std::function<void(const TorrentTaskID&)> presentTaskInfo;
    // Opens the edit-download window; the completion receives each apply's
    // result, and the row shows its toasts. The list's toasts also tell the
    // result of a verification started there, which closes that window.
    std::function<void(const TorrentTaskID&, std::function<void(TorrentEditDownloadApplyResult)> onCompletion,
        ShowToastAction openerToasts)>
        presentEditDownload;
    // Test seams; empty: CrashReporting's recorder, AnalyticsService::shared(),
    // ClipboardMonitor::shared().
    std::function<void(const QString& message, const QString& category, const QVariantMap& data)> breadcrumb;
    std::function<void(AnalyticsEvent event, const AnalyticsParameters& parameters)> logEvent;
    std::function<void(const QString& magnetLink)> suppressClipboardMagnetLink;
};

// The operations of one task row: its primary action, menu, deletions,
// verification, rescan and the alerts that confirm them. One per task id,
// made by the list when the row first needs one. Every alert's Return key
// chooses its non-destructive answer.
class TorrentRowController : public QObject {
    Q_OBJECT
public:
    TorrentRowController(QString taskID, TorrentRowEnvironment environment, QObject* parent = nullptr);
    ~TorrentRowController() override;

    const QString& taskID() const { return taskID_; }

    // The middle button and the menu's first entry.
    void performPrimaryAction();
    void stopTask();
    void share();

    // The row's menu, rebuilt from the store for every opening; none for a
    // checking task. The caller owns (and usually exec()s) the menu.
    QMenu* makeContextMenu(QWidget* parent, const TorrentPlaybackFiles& playbackFiles);

    // Plays one of the task's files: returns at once; on the main thread it
    // looks the task up again, checks a complete file on disk first and hands
    // the file to the player only if the task is unchanged after the check
    // and the file is still there. Every stop is silent.
    void startPlayback(const TorrentPlaybackFile& file);
    void setPlaybackPresenter(TorrentPlaybackPresenting* playback) { environment_.playback = playback; }

    void requestDeleteTask();
    void requestDeleteTaskAndFiles();
    void requestVerification(TorrentContextMenuActions actions);
    void handleRiskTagSelection(TorrentSecurityScanAlert alert);
    void rescanTask();

    // The alert on screen (window-modal) or null; tests answer it.
    QDialog* currentAlert() const { return alert_; }
    bool isPreparingDeleteSummary() const { return isPreparingDeleteSummary_; }
    const std::optional<TorrentSecurityScanAlert>& securityScanAlert() const { return securityScanAlert_; }
    bool hasPendingVerification() const { return pendingVerification_.has_value(); }
    // True while an alert is open or a summary is being prepared: the list
    // keeps the controller alive until then.
    bool isBusy() const { return alert_ || isPreparingDeleteSummary_; }

    // Toast texts of a joint verification outcome.
    static ToastConfiguration verificationToast(TorrentFileVerificationResult result);
    static ToastConfiguration successToast(const QString& message);
    static ToastConfiguration failureToast(const QString& message);

Q_SIGNALS:
    void alertChanged();

private:
    std::optional<TorrentTaskViewState> rowTask() const;
    bool isSelectionCase() const;
    QSet<QString> targetIDs() const;
    void addBreadcrumb(const QString& message, const QString& category, const QVariantMap& data) const;
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters = {}) const;

    // Shows `dialog` window-modal over the alert window, or runs it modally
    // when there is none (with the "modal_presented"/"modal_dismissed"
    // breadcrumbs of `modalReason`). `finished` gets the dialog's result.
    void presentAlert(QDialog* dialog, const QString& modalReason, std::function<void(QDialog*)> finished);
    void setAlert(QDialog* dialog);

    void presentSecurityScanResult(TorrentSecurityScanAlert alert, const QString& source);
    void runSecurityScanAction(TorrentSecurityScanAlert alert, TorrentSecurityScanAlert::Action action);
    void copyMagnetLink();
    void revealTargets();
    void runPendingVerification(TorrentContextMenuActions actions);

    QCoro::Task<> prepareDeleteTaskAndFiles(TorrentTaskViewState task);
    QCoro::Task<> runStartPlayback(QString relativePath);
    TorrentPlaybackFileAvailability* playbackAvailability();
    static QCoro::Task<> removeTask(TorrentStore* store, TorrentTaskID id, bool deleteFiles, ShowToastAction toast,
        std::function<ToastConfiguration()> success);

    QString taskID_;
    TorrentRowEnvironment environment_;
    QPointer<QDialog> alert_;
    bool isPreparingDeleteSummary_ = false;
    std::optional<TorrentContextMenuActions> pendingVerification_;
    std::optional<TorrentSecurityScanAlert> securityScanAlert_;
    TorrentPlaybackFileAvailability* ownAvailability_ = nullptr;
};

} // namespace vx
