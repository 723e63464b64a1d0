// Finished security scans as the main window shows them: one result alert at
// a time, safe results as toasts, and what the alert's buttons do.

#include "App/MainView.h"
#include "App/MainViewSupport.h"
#include "App/MainWindow/SelectedTaskDeletion.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QAbstractButton>
#include <QHash>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace vx {

using namespace main_view_detail;

namespace {

    // Only the task's id is lowered, so infoHash has to be lower case already: id "AB12" matches
    // "ab12", but an infoHash of "AB12" matches nothing.
    std::optional<TorrentTaskViewState> taskWithHash(const TorrentTaskViewStates& tasks, const QString& infoHash)
    {
        for (const TorrentTaskViewState& task : tasks) {
            if (task.id.toLower() == infoHash)
                return task;
        }
        return std::nullopt;
    }

    ToastConfiguration noKnownThreatsToast()
    {
        return ToastConfiguration(localizedText(u"No known threats found"_s),
            ToastIcon::symbol(u"checkmark"_s, ColorResource::White100, ColorResource::PaletteSystemGreen, 20, 40), 1.0);
    }

} // namespace

// Works through the queue until one result needs an alert. With a safe result, one whose task has
// gone and two risky ones queued, it shows a toast, drops the second, opens an alert for the third
// and leaves the fourth. That one waits until finishSecurityScanAlert() calls here again.
void MainView::presentNextSecurityScanOutcome()
{
    TorrentSecurityScanCoordinator* coordinator = dependencies_.securityScanCoordinator;
    // Taking an outcome changes the coordinator's queue, which calls back here.
    if (!coordinator || securityScanAlert_ || isDrainingScanOutcomes_)
        return;
    isDrainingScanOutcomes_ = true;
    while (!coordinator->pendingOutcomes().isEmpty()) {
        // Copied, because the entry is still read after it has been dismissed from the queue.
        const TorrentSecurityScanOutcome outcome = coordinator->pendingOutcomes().first();
        // Dismissed before any of the checks below, so that each continue moves on to the next
        // entry instead of meeting the same one again.
        coordinator->dismissOutcome(outcome.id);
        const std::optional<TorrentTaskViewState> task = taskWithHash(store_.tasks(), outcome.infoHash);
        if (!task)
            continue;
        if (outcome.level == TorrentSecurityRiskLevel::Safe) {
            toastPresenter_->show(noKnownThreatsToast());
            continue;
        }
        // A level that has no alert is dropped here without telling the user.
        const std::optional<TorrentSecurityScanAlert> alert = TorrentSecurityScanAlert::fromLevel(outcome.level);
        if (!alert)
            continue;
        breadcrumb(u"security_scan_result_alert_presented"_s, u"ui.alert"_s,
            { { u"risk"_s, alert->id() }, { u"source"_s, toString(outcome.source) } });
        // Both fields must be set before the box is built, since showSecurityScanAlert()
        // dereferences them unchecked. From here on a set securityScanAlert_ also keeps further
        // calls from opening a second alert.
        securityScanAlert_ = alert;
        securityScanAlertTask_ = task;
        showSecurityScanAlert();
        break;
    }
    isDrainingScanOutcomes_ = false;
}

QMessageBox* MainView::securityScanAlertBox() const
{
    return securityScanBox_.data();
}

// Builds the box from the stored alert and task and returns at once. The answer arrives later
// through one of the two connections, and whichever handler runs first clears securityScanBox_,
// which turns the other into a no-op.
void MainView::showSecurityScanAlert()
{
    // Filled by makeMessageBox() and captured by value below, as this local has gone by the time a
    // button is clicked.
    QHash<QAbstractButton*, TorrentSecurityScanAlert::Action> buttons;
    QMessageBox* box = securityScanAlert_->makeMessageBox(
        this, securityScanAlertTask_->name, buttons, AppLanguagePreference::current().locale());
    box->setObjectName(u"securityScanAlert"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    securityScanBox_ = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, box, buttons](QAbstractButton* button) {
        if (securityScanBox_ != box || !buttons.contains(button))
            return;
        handleSecurityScanAlertAction(buttons.value(button));
    });
    // Closed without a button (the window manager): the alert is gone all the same.
    connect(box, &QDialog::finished, this, [this, box] {
        if (securityScanBox_ == box)
            finishSecurityScanAlert();
    });
    box->open();
}

// Ends the current alert for both ways out, a button or a plain close, and schedules the next
// result.
void MainView::finishSecurityScanAlert()
{
    securityScanAlert_.reset();
    securityScanAlertTask_.reset();
    // The field is cleared and the signals are disconnected before close(), because closing emits
    // finished, which would otherwise lead back into this method.
    if (QMessageBox* box = securityScanBox_.data()) {
        securityScanBox_.clear();
        box->disconnect(this);
        box->close();
    }
    // The next result follows once this alert has gone.
    QPointer<MainView> self(this);
    // Queued rather than called directly: handleSecurityScanAlertAction() calls this method first
    // and acts afterwards, so the next alert cannot open until the chosen action has been started
    // and control is back in the event loop.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->presentNextSecurityScanOutcome();
        },
        Qt::QueuedConnection);
}

// Closes the alert first and then carries out the choice. Without a current alert the call is
// ignored, so one alert leads to at most one action.
void MainView::handleSecurityScanAlertAction(TorrentSecurityScanAlert::Action action)
{
    if (!securityScanAlert_)
        return;
    // Copies are needed because finishSecurityScanAlert() resets both fields.
    const TorrentSecurityScanAlert alert = *securityScanAlert_;
    const std::optional<TorrentTaskViewState> task = securityScanAlertTask_;
    finishSecurityScanAlert();
    if (!task)
        return;
    const QString actionValue = TorrentSecurityScanAlert::analyticsValue(action);
    breadcrumb(u"security_scan_result_alert_completed"_s, u"ui.alert"_s,
        { { u"risk"_s, alert.id() }, { u"action"_s, actionValue } });
    if (dependencies_.analytics) {
        dependencies_.analytics->logEvent(AnalyticsEvent::SecurityScanActionClicked,
            { { u"action_type"_s, actionValue }, { u"scan_result"_s, alert.id() } });
    }

    switch (action) {
    case TorrentSecurityScanAlert::Action::DeleteTaskAndFiles: {
        auto removal = taskDeletion_->trashRiskyTask(TorrentTaskID(task->id));
        Q_UNUSED(removal); // runs on; its toast reports the outcome
        break;
    }
    case TorrentSecurityScanAlert::Action::PauseDownload:
        send(TorrentAction::pause(TorrentTaskID(task->id)));
        break;
    case TorrentSecurityScanAlert::Action::RetryScan: {
        // The task as it is now; a task that has gone is scanned without facts.
        TorrentSecurityScanTaskContext context;
        // The stored copy dates from when the alert opened, so state and file count are looked up
        // again by id.
        for (const TorrentTaskViewState& current : store_.tasks()) {
            if (current.id == task->id) {
                context.taskState = current.state;
                context.fileCount = current.files.size();
            }
        }
        if (dependencies_.securityScanCoordinator)
            dependencies_.securityScanCoordinator->startManualScan(task->id, context);
        break;
    }
    // Going on needs no command to the task; the choice has already been recorded above.
    case TorrentSecurityScanAlert::Action::ContinueDownload:
    case TorrentSecurityScanAlert::Action::ContinueAnyway:
        break;
    }
}

} // namespace vx
