#pragma once

#include "Features/Torrents/Model/TorrentSecurityScanValues.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Shared/CrashReporting/Breadcrumbs.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace vx {

// Where a playback attempt that the security scan refused came from.
enum class HighRiskPlaybackSource { InitialPlayback, Resume, FileSwitch, Retry, PlaybackPreparation };

// "initial_playback", "resume", "file_switch", "retry", "playback_preparation":
// the "source" of logs and breadcrumbs.
QString toString(HighRiskPlaybackSource source);

// The player's safety checks and its two alerts. Playback of a task whose
// torrent's stored scan result says high risk is refused with an alert (at most
// one on screen per task); a file that is gone gets an alert of its own. The
// player presenter owns one instance and asks it before every playback attempt.
//
// Alerts hang as a sheet (window-modal) off the player window when it shows the
// task, else off the active window, else off the main window; a host that
// already carries a sheet, or no host at all, gives an application-modal alert
// between the "modal_presented" and "modal_dismissed" breadcrumbs. Main thread only.
class TorrentPlaybackSafetyAlerts final : public QObject {
    Q_OBJECT

public:
    using BreadcrumbSink = std::function<void(
        const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level)>;

    struct Environment {
        // The stored scan level of an info-hash; empty: the shared scan result store.
        std::function<std::optional<TorrentSecurityRiskLevel>(const QString& infoHash)> riskLevel;
        // The task of the presenter's current request, if any.
        std::function<std::optional<TorrentTaskID>()> currentRequestTaskID;
        // The player window when it exists (shown or not).
        std::function<QWidget*()> playerWindow;
        // Closes the player window; the presenter then ends playback.
        std::function<void()> closePlayerWindow;
        // The application's active window; empty: QApplication::activeWindow().
        std::function<QWidget*()> activeWindow;
        // The main window; empty: the visible QMainWindow among the top-level widgets.
        std::function<QWidget*()> mainWindow;
        // Where breadcrumbs go; empty: the crash reporter's breadcrumbs.
        BreadcrumbSink breadcrumb;
        // Runs an application-modal alert in place of its own event loop and
        // returns once it is answered (tests answer it); empty: exec().
        std::function<void(QMessageBox&)> runModal;
    };

    explicit TorrentPlaybackSafetyAlerts(Environment environment, QObject* parent = nullptr);

    // True when the task's stored scan result is high risk: the attempt is
    // logged and recorded, and the high-risk alert shown unless one for the
    // task is already on screen. `closeWindowOnDismiss` closes the player
    // window when that alert is dismissed, if it still plays the task then.
    // Any other level, or none, gives false and does nothing.
    bool blockPlaybackIfHighRisk(const TorrentTaskID& taskID, HighRiskPlaybackSource source, bool closeWindowOnDismiss);

    // "File missing.": the file to play is not on disk. Changes no state.
    void presentFileMissingAlert();

    // Tasks whose high-risk alert is on screen.
    const QSet<TorrentTaskID>& highRiskAlertTaskIDs() const { return highRiskAlertTaskIDs_; }
    // Of those, the tasks whose alert closes the player window when dismissed.
    const QSet<TorrentTaskID>& closeWindowAfterHighRiskAlertTaskIDs() const
    {
        return closeWindowAfterHighRiskAlertTaskIDs_;
    }

    // The alerts as shown, in the chosen in-app language, not yet presented.
    static QMessageBox* makeHighRiskAlert(QWidget* parent);
    static QMessageBox* makeFileMissingAlert(QWidget* parent);

private:
    void presentHighRiskAlert(const TorrentTaskID& taskID, bool closeWindowOnDismiss);
    void highRiskAlertDidComplete(const TorrentTaskID& taskID);

    // Hosts: the player window when `preferPlayerWindow` and it is visible;
    // else the active window; else the main window; possibly none.
    QWidget* hostWindow(bool preferPlayerWindow) const;
    bool isCurrentRequest(const TorrentTaskID& taskID) const;
    // Shows `box` as a sheet on `host`, or modally (see above), after recording
    // `presentedBreadcrumb` with its mode; `completed` runs once it is answered
    // or gone, and only while this object lives.
    void present(QMessageBox* box, QWidget* host, const QString& presentedBreadcrumb, const QString& modalReason,
        std::function<void()> completed);
    void addBreadcrumb(const QString& message, const QVariantMap& data = {}) const;

    Environment environment_;
    QSet<TorrentTaskID> highRiskAlertTaskIDs_;
    QSet<TorrentTaskID> closeWindowAfterHighRiskAlertTaskIDs_;
};

} // namespace vx
