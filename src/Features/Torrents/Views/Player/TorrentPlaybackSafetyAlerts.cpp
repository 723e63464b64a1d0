/*
 * Refuses playback of a task whose stored scan level is high risk, and shows the warnings for that
 * and for a missing file. blockPlaybackIfHighRisk() reads the level and passes a refused attempt
 * to presentHighRiskAlert(), which picks a host window and lets present() show the box. A sheet
 * returns at once and reports its end through signals; an application-modal box returns after the
 * answer. Either way the completion callback follows, and for a high-risk alert it clears the task
 * from the two sets and may close the player window.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackSafetyAlerts.h"

#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/ApplicationModalDialog.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"
#include "Shared/UI/Windows/WindowInspection.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace vx {

namespace {
    const QString alertCategory = QStringLiteral("ui.alert");

    // Takes the first visible QMainWindow in the list, whose order Qt does not define. With null
    // the alert has no host and is shown application-modal.
    QWidget* visibleMainWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // A warning with one "OK" button, which Return and Escape both choose.
    QMessageBox* makeWarning(QWidget* parent, const QString& text, const QString& informativeText)
    {
        auto* box = new QMessageBox(parent);
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(text);
        setPlainMessageBoxText(*box, text, informativeText);
        QPushButton* ok = box->addButton(localizedText(QStringLiteral("OK")), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        return box;
    }
} // namespace

QString toString(HighRiskPlaybackSource source)
{
    switch (source) {
    case HighRiskPlaybackSource::InitialPlayback:
        return QStringLiteral("initial_playback");
    case HighRiskPlaybackSource::Resume:
        return QStringLiteral("resume");
    case HighRiskPlaybackSource::FileSwitch:
        return QStringLiteral("file_switch");
    case HighRiskPlaybackSource::Retry:
        return QStringLiteral("retry");
    case HighRiskPlaybackSource::PlaybackPreparation:
        return QStringLiteral("playback_preparation");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

TorrentPlaybackSafetyAlerts::TorrentPlaybackSafetyAlerts(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
{
    // The functions filled in here are later called without a check. currentRequestTaskID,
    // playerWindow, closePlayerWindow and runModal stay as given, so each use has to test them
    // first: calling an empty std::function throws.
    if (!environment_.riskLevel) {
        environment_.riskLevel = [](const QString& infoHash) {
            return TorrentSecurityScanResultStore::shared().levelForInfoHash(infoHash);
        };
    }
    if (!environment_.activeWindow)
        environment_.activeWindow = [] { return QApplication::activeWindow(); };
    if (!environment_.mainWindow)
        environment_.mainWindow = visibleMainWindow;
    if (!environment_.breadcrumb) {
        environment_.breadcrumb
            = [](const QString& message, const QString& category, const QVariantMap& data, CrashReportLevel level) {
                  CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, level);
              };
    }
}

QMessageBox* TorrentPlaybackSafetyAlerts::makeHighRiskAlert(QWidget* parent)
{
    return makeWarning(parent, localizedText(QStringLiteral("Security Scan Result")),
        localizedText(QStringLiteral("This torrent is likely unsafe. Deleting the task is recommended.")));
}

QMessageBox* TorrentPlaybackSafetyAlerts::makeFileMissingAlert(QWidget* parent)
{
    return makeWarning(parent, localizedText(QStringLiteral("File missing.")), {});
}

// The task ID's text is the info-hash of the lookup. Each refused attempt is logged and gives
// true, even when the task's alert is already up. With a modal alert the call returns after the
// completion has run, so the player window may be closed by then.
bool TorrentPlaybackSafetyAlerts::blockPlaybackIfHighRisk(
    const TorrentTaskID& taskID, HighRiskPlaybackSource source, bool closeWindowOnDismiss)
{
    // No stored result (or one that did not load) never blocks.
    if (environment_.riskLevel(taskID.toString()) != TorrentSecurityRiskLevel::HighRisk)
        return false;
    const QString raw = toString(source);
    LogManager::warning(
        QStringLiteral("[Playback] Playback blocked by high-risk security result source=") + raw, LogCategory::Ui);
    addBreadcrumb(QStringLiteral("high_risk_playback_blocked"), { { QStringLiteral("source"), raw } });
    presentHighRiskAlert(taskID, closeWindowOnDismiss);
    return true;
}

void TorrentPlaybackSafetyAlerts::presentHighRiskAlert(const TorrentTaskID& taskID, bool closeWindowOnDismiss)
{
    // A later attempt may ask for the close even while the first alert is up.
    if (closeWindowOnDismiss)
        closeWindowAfterHighRiskAlertTaskIDs_.insert(taskID);
    // An attempt with `closeWindowOnDismiss` false followed by one with true gives one alert that
    // does close the window; a later false does not take the request back.
    if (highRiskAlertTaskIDs_.contains(taskID))
        return;
    // Must come before present(): the modal way runs the completion inside that call, and a task
    // inserted afterwards would stay marked and never get another alert.
    highRiskAlertTaskIDs_.insert(taskID);

    QWidget* host = hostWindow(isCurrentRequest(taskID));
    // The task ID is captured by value, because a sheet completes after this function has returned
    // and the reference may be dead.
    present(makeHighRiskAlert(host), host, QStringLiteral("high_risk_playback_alert_presented"),
        QStringLiteral("high_risk_playback_alert_modal"), [this, taskID] { highRiskAlertDidComplete(taskID); });
}

void TorrentPlaybackSafetyAlerts::highRiskAlertDidComplete(const TorrentTaskID& taskID)
{
    highRiskAlertTaskIDs_.remove(taskID);
    // remove() tells whether the task was in the set, so the request is read and cleared in one
    // step. Left behind, it would close the window after a later alert that did not ask for it.
    const bool closeWindow = closeWindowAfterHighRiskAlertTaskIDs_.remove(taskID);
    addBreadcrumb(QStringLiteral("high_risk_playback_alert_completed"));
    // Another task's file requested meanwhile keeps its window.
    if (!closeWindow || !isCurrentRequest(taskID))
        return;
    // The window is asked for again, as it can have gone while the alert was up.
    if (environment_.playerWindow && environment_.playerWindow() && environment_.closePlayerWindow)
        environment_.closePlayerWindow();
}

void TorrentPlaybackSafetyAlerts::presentFileMissingAlert()
{
    // This alert has no task to compare with the current request, so a visible player window is
    // preferred outright.
    QWidget* host = hostWindow(true);
    present(makeFileMissingAlert(host), host, QStringLiteral("file_missing_playback_alert_presented"),
        QStringLiteral("file_missing_playback_alert_modal"),
        [this] { addBreadcrumb(QStringLiteral("file_missing_playback_alert_completed")); });
}

QWidget* TorrentPlaybackSafetyAlerts::hostWindow(bool preferPlayerWindow) const
{
    if (preferPlayerWindow && environment_.playerWindow) {
        QWidget* player = environment_.playerWindow();
        if (player && player->isVisible())
            return player;
    }
    if (QWidget* active = environment_.activeWindow())
        return active;
    return environment_.mainWindow();
}

bool TorrentPlaybackSafetyAlerts::isCurrentRequest(const TorrentTaskID& taskID) const
{
    // Without the callback no task counts as current: the player window is not preferred as host,
    // and a dismissal closes nothing.
    if (!environment_.currentRequestTaskID)
        return false;
    const std::optional<TorrentTaskID> current = environment_.currentRequestTaskID();
    return current && *current == taskID;
}

void TorrentPlaybackSafetyAlerts::present(QMessageBox* box, QWidget* host, const QString& presentedBreadcrumb,
    const QString& modalReason, std::function<void()> completed)
{
    const bool asSheet = host && !hasAttachedSheet(host);
    addBreadcrumb(presentedBreadcrumb,
        { { QStringLiteral("mode"), asSheet ? QStringLiteral("sheet") : QStringLiteral("modal") } });
    // This object can be destroyed while the modal event loop runs. The pointer is then null,
    // which keeps `completed` from using a dead `this`.
    QPointer<TorrentPlaybackSafetyAlerts> self(this);

    if (asSheet) {
        // Answered, or gone with its window: either ends it, once. Gone, it
        // ends on the next turn of the event loop, when the window it hung
        // off has gone too (and so is not closed again).
        auto done = std::make_shared<bool>(false);
        // An answered sheet emits finished and, being deleted on close, destroyed as well. Both
        // connections hold copies of this lambda, so the flag is shared between them and the
        // second arrival does nothing.
        auto finish = [self, done, completed] {
            if (*done)
                return;
            *done = true;
            if (self)
                completed();
        };
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        connect(box, &QDialog::finished, this, finish);
        connect(box, &QObject::destroyed, this,
            [this, finish] { QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection); });
        box->open();
        return;
    }

    // The box is a child of its host, if any, and can be deleted with it during the loop; the
    // guard prevents a second deletion.
    QPointer<QMessageBox> guard(box);
    std::function<void(QDialog&)> run;
    if (environment_.runModal)
        run = [runModal = environment_.runModal, box](QDialog&) { runModal(*box); };
    // A copy, so that breadcrumbs sent during or after the loop do not depend on environment_
    // still existing.
    const BreadcrumbSink sink = environment_.breadcrumb;
    runApplicationModal(
        *box, modalReason,
        [sink](const QString& message, const QString& category, const QVariantMap& data) {
            sink(message, category, data, CrashReportLevel::Info);
        },
        run);
    if (guard)
        guard->deleteLater();
    if (self)
        completed();
}

void TorrentPlaybackSafetyAlerts::addBreadcrumb(const QString& message, const QVariantMap& data) const
{
    environment_.breadcrumb(message, alertCategory, data, CrashReportLevel::Info);
}

} // namespace vx
