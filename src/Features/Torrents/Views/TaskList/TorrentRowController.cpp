/*
 * Carries out the user's operations on one task row and shows the alerts that confirm them. Start,
 * stop and delete requests first check whether the row is part of a multiple selection and, if so,
 * leave the work to the list's hooks; otherwise they act on this row's task through the store. The
 * confirming alerts pass through presentAlert, which holds the open dialog in alert_ and hands it
 * to a callback once it is answered. Store removals are coroutines that finish later, so callbacks
 * and coroutines carry copies and QPointer guards instead of relying on the controller still being
 * there.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"

#include "Features/Torrents/Application/Security/TorrentSecurityScanCoordinator.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/DeleteTaskAndFilesAlert.h"
#include "Features/Torrents/Views/TaskList/TorrentRowPresentation.h"
#include "Features/Torrents/Views/TaskWindows/VerifyDownloadedFilesAlert.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/ApplicationModalDialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace vx {

namespace {
    // Shared by the presented and completed breadcrumbs of the alerts below, so both halves of a
    // pair land in one category.
    const QString alertCategory = QStringLiteral("ui.alert");
} // namespace

TorrentRowController::TorrentRowController(QString taskID, TorrentRowEnvironment environment, QObject* parent)
    : QObject(parent)
    , taskID_(std::move(taskID))
    , environment_(std::move(environment))
{
}

TorrentRowController::~TorrentRowController()
{
    // A window-modal alert is a child of the alert window, so it would stay on screen after its
    // controller. deleteLater waits for the event loop, because the dialog's own signal handler
    // may still be on the stack.
    if (alert_)
        alert_->deleteLater();
}

std::optional<TorrentTaskViewState> TorrentRowController::rowTask() const
{
    // The list's view of the task wins, so the row acts on what the user sees. The store answers
    // when the hook is not set or doesn't know the task; the result is empty when neither has it.
    if (environment_.shownTask)
        if (auto shown = environment_.shownTask(taskID_))
            return shown;
    return environment_.store->findTask(TorrentTaskID(taskID_));
}

// True only when several rows are selected and this is one of them. With A and B selected, row A
// gives true and row C false; with A alone selected, row A gives false and is handled as a single
// task.
bool TorrentRowController::isSelectionCase() const
{
    const QSet<QString> selected = environment_.selectedIDs ? environment_.selectedIDs() : QSet<QString>();
    return selected.size() > 1 && selected.contains(taskID_);
}

QSet<QString> TorrentRowController::targetIDs() const
{
    // A row outside the selection stands for itself: with A and B selected, row A yields both IDs
    // and row C yields only C.
    const QSet<QString> selected = environment_.selectedIDs ? environment_.selectedIDs() : QSet<QString>();
    return selected.contains(taskID_) ? selected : QSet<QString> { taskID_ };
}

void TorrentRowController::addBreadcrumb(const QString& message, const QString& category, const QVariantMap& data) const
{
    if (environment_.breadcrumb)
        environment_.breadcrumb(message, category, data);
    else
        CrashReporting::breadcrumbs().addBreadcrumb(message, category, data, CrashReportLevel::Info);
}

void TorrentRowController::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) const
{
    if (environment_.logEvent)
        environment_.logEvent(event, parameters);
    else
        AnalyticsService::shared().logEvent(event, parameters);
}

ToastConfiguration TorrentRowController::successToast(const QString& message)
{
    return ToastConfiguration(message,
        ToastIcon::symbol(
            QStringLiteral("checkmark"), ColorResource::White100, ColorResource::PaletteSystemGreen, 20, 40),
        1.0);
}

ToastConfiguration TorrentRowController::failureToast(const QString& message)
{
    return ToastConfiguration(message, ToastIcon::failure(), 1.0);
}

ToastConfiguration TorrentRowController::verificationToast(TorrentFileVerificationResult result)
{
    switch (result) {
    case TorrentFileVerificationResult::Completed:
        return successToast(localizedText(QStringLiteral("Files verified")));
    case TorrentFileVerificationResult::MissingDownloadedFile:
        return failureToast(localizedText(QStringLiteral("File Not Found")));
    case TorrentFileVerificationResult::Failed:
        // Leaves the switch for the shared failure toast below. With no default label, the
        // compiler can warn when a new result is added.
        break;
    }
    return failureToast(localizedText(QStringLiteral("Couldn’t verify files")));
}

// --- primary action, stop, share ----------------------------------------------------------

void TorrentRowController::performPrimaryAction()
{
    // In a selection the hook takes over entirely. If it is not set, nothing happens; the row does
    // not fall back to acting on its own task alone.
    if (isSelectionCase()) {
        if (environment_.onStartSelectedTorrents)
            environment_.onStartSelectedTorrents();
        return;
    }
    const auto task = rowTask();
    if (!task)
        return;
    // Asks the same presentation helper for the action at the moment of the click, from the
    // current task state. An empty action means there is nothing to do.
    const auto action = TorrentRowPresentation::primaryAction(*task).action;
    if (!action)
        return;
    const TorrentTaskID id(taskID_);
    switch (*action) {
    case TorrentAction::Kind::Pause:
        environment_.store->dispatch(TorrentAction::pause(id));
        break;
    case TorrentAction::Kind::Resume:
        environment_.store->dispatch(TorrentAction::resume(id));
        break;
    case TorrentAction::Kind::StopSeeding:
        environment_.store->dispatch(TorrentAction::stopSeeding(id));
        break;
    // Other kinds of action are not dispatched from here.
    default:
        break;
    }
}

void TorrentRowController::stopTask()
{
    if (isSelectionCase()) {
        if (environment_.onStopSelectedTorrents)
            environment_.onStopSelectedTorrents();
        return;
    }
    const auto task = rowTask();
    // A task that is gone or not running is left alone. Of the running ones, a seeding task gets
    // stopSeeding and the others get pause.
    if (!task || !task->isRunning())
        return;
    const TorrentTaskID id(taskID_);
    environment_.store->dispatch(
        task->state == TorrentState::Seeding ? TorrentAction::stopSeeding(id) : TorrentAction::pause(id));
}

void TorrentRowController::share()
{
    // Always about this row's task, whatever is selected. A hook that is not set and one that
    // returns false end in the same failure toast.
    const bool opened = environment_.presentShare && environment_.presentShare(TorrentTaskID(taskID_));
    if (!opened)
        environment_.showToast(failureToast(localizedText(QStringLiteral("Share link unavailable."))));
}

// --- alerts -------------------------------------------------------------------------------

void TorrentRowController::setAlert(QDialog* dialog)
{
    alert_ = dialog;
    // Sent both when an alert opens and when it closes; listeners can tell which by asking
    // currentAlert() or isBusy().
    Q_EMIT alertChanged();
}

void TorrentRowController::presentAlert(
    QDialog* dialog, const QString& modalReason, std::function<void(QDialog*)> finished)
{
    QWidget* window = environment_.alertWindow ? environment_.alertWindow() : nullptr;
    if (window) {
        // setParent replaces the window flags, so the dialog's own are passed again. Without
        // Qt::Dialog it could be embedded in the parent as a plain child widget instead of being a
        // window of its own.
        dialog->setParent(window, dialog->windowFlags() | Qt::Dialog);
        dialog->setWindowModality(Qt::WindowModal);
        // Recorded before the dialog opens, so isBusy() already turns further requests away.
        setAlert(dialog);
        QPointer<TorrentRowController> self(this);
        // The dialog, not the controller, is the context object, so the answer is still delivered
        // when the controller is gone. That is why each callback has to guard its own use of the
        // controller.
        connect(dialog, &QDialog::finished, dialog, [self, dialog, finished] {
            // Cleared before the callback runs, so the callback finds the row free and could
            // present another alert. The comparison keeps a different, newer alert from being
            // cleared.
            if (self && self->alert_ == dialog)
                self->setAlert(nullptr);
            // Must come before deleteLater: the callbacks read the clicked button or the result
            // from the dialog.
            finished(dialog);
            dialog->deleteLater();
        });
        // open() returns at once; the answer arrives through the finished handler above.
        dialog->open();
        return;
    }
    setAlert(dialog);
    // Other events are handled while the modal alert is up, so both the dialog and the controller
    // may be destroyed before control returns here. Each is checked again before it is used.
    QPointer<QDialog> guard(dialog);
    QPointer<TorrentRowController> self(this);
    runApplicationModal(
        *dialog, modalReason, [self](const QString& message, const QString& category, const QVariantMap& data) {
            if (self)
                self->addBreadcrumb(message, category, data);
        });
    if (self)
        setAlert(nullptr);
    // If the dialog was destroyed meanwhile there is no answer to read, so the callback is not
    // called.
    if (guard) {
        finished(dialog);
        dialog->deleteLater();
    }
}

void TorrentRowController::requestDeleteTask()
{
    if (isSelectionCase()) {
        if (environment_.onDeleteSelectedTasks)
            environment_.onDeleteSelectedTasks();
        return;
    }
    // Also while the files summary is prepared: that question comes next,
    // and a second one stacked over it could delete the task twice.
    if (isBusy())
        return;
    addBreadcrumb(QStringLiteral("delete_task_alert_presented"), alertCategory, { { "delete_files", false } });
    auto* box = new QMessageBox(QMessageBox::Warning, localizedText(QStringLiteral("Delete Task")),
        localizedText(QStringLiteral("Delete Task")), QMessageBox::NoButton);
    // Keeps Qt from guessing whether the text is rich text and interpreting markup in it.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(localizedText(
        QStringLiteral("The task record will be deleted, but the downloaded files will remain on the disk.")));
    QPushButton* cancel = box->addButton(localizedText(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(localizedText(QStringLiteral("Delete")), QMessageBox::DestructiveRole);
    // An auto-default button becomes the dialog's default when it gets the focus. Turning that off
    // keeps Return on Cancel even after the user tabs to Delete.
    remove->setAutoDefault(false);
    box->setDefaultButton(cancel);
    // Escape, or closing the window, then counts as Cancel.
    box->setEscapeButton(cancel);

    QPointer<TorrentRowController> self(this);
    const TorrentTaskID id(taskID_);
    // The store and the toast hook are copied out so the answer can be carried out without the
    // controller; only the breadcrumb needs it and is skipped when it is gone.
    TorrentStore* store = environment_.store;
    const ShowToastAction toast = environment_.showToast;
    auto breadcrumb = [self](bool confirmed) {
        if (self)
            self->addBreadcrumb(QStringLiteral("delete_task_alert_completed"), alertCategory,
                { { "confirmed", confirmed }, { "delete_files", false } });
    };
    presentAlert(box, QStringLiteral("delete_task_alert_modal"), [=](QDialog* dialog) {
        const bool confirmed = static_cast<QMessageBox*>(dialog)->clickedButton() == remove;
        breadcrumb(confirmed);
        if (!confirmed)
            return;
        // A QCoro task starts running when it is called and goes on after its Task object is
        // dropped, so the removal is not cancelled at the end of this callback.
        auto removal = removeTask(store, id, false, toast, [] { return ToastConfiguration::taskDeleted(1.0); });
        Q_UNUSED(removal);
    });
}

// Static and with all parameters by value: the coroutine outlives its caller, so a reference or a
// use of the controller could dangle after the co_await. A null store ends it without a toast.
QCoro::Task<> TorrentRowController::removeTask(TorrentStore* store, TorrentTaskID id, bool deleteFiles,
    ShowToastAction toast, std::function<ToastConfiguration()> success)
{
    QPointer<TorrentStore> guard(store);
    if (!guard)
        co_return;
    const TorrentRemoveResult result = co_await store->removeTorrent(id, deleteFiles);
    // The success toast is built only now, after the removal, so it is never made for a removal
    // that failed.
    toast(result.isRemoved() ? success() : ToastConfiguration::deleteFailed(1.0));
}

void TorrentRowController::requestDeleteTaskAndFiles()
{
    if (isSelectionCase()) {
        if (environment_.onDeleteSelectedTasksAndFiles)
            environment_.onDeleteSelectedTasksAndFiles();
        return;
    }
    // One request at a time: a second click while the summary is prepared
    // (or its alert is up) is ignored.
    if (isPreparingDeleteSummary_ || alert_)
        return;
    const auto task = rowTask();
    if (!task)
        return;
    // Set before the call because the coroutine runs at once up to its first suspension, and its
    // own cleanup must find the flag already set.
    isPreparingDeleteSummary_ = true;
    auto preparing = prepareDeleteTaskAndFiles(*task);
    Q_UNUSED(preparing);
}

QCoro::Task<> TorrentRowController::prepareDeleteTaskAndFiles(TorrentTaskViewState task)
{
    // Both objects can be destroyed while the summary loads, so they are held weakly and tested
    // again after the co_await.
    QPointer<TorrentRowController> self(this);
    QPointer<TorrentStore> store(environment_.store);
    const TorrentTaskID id(task.id);
    auto loading = environment_.store->deleteFilesSummary(id);
    const std::optional<TorrentDeleteFilesSummary> summary = co_await loading;
    // Tested before the scope guard exists: without a controller there is no flag left to reset.
    if (!self)
        co_return;
    // Clears the flag on each early return below; otherwise the row would stay busy and refuse
    // every later delete or verification.
    auto done = qScopeGuard([self] {
        if (self)
            self->isPreparingDeleteSummary_ = false;
    });
    if (!store || !store->isSessionRunning())
        co_return;
    // The same task still: removed and added again meanwhile is another task.
    bool same = false;
    // The ID alone is not enough, since the same torrent added again can have the same ID. Its
    // different addedDate makes the comparison fail, and no alert is shown.
    for (const TorrentTaskViewState& current : store->tasks())
        if (current.id == task.id && current.addedDate == task.addedDate)
            same = true;
    if (!same)
        co_return;

    // The summary may be empty; the alert is shown all the same, and has_summary in the breadcrumb
    // records which case it was.
    auto* dialog = new DeleteTaskAndFilesAlert(summary);
    // Used only for the breadcrumb's mode; presentAlert asks for the window again and makes the
    // real choice.
    const bool hasWindow = environment_.alertWindow && environment_.alertWindow();
    addBreadcrumb(QStringLiteral("delete_task_and_files_alert_presented"), alertCategory,
        { { "mode", hasWindow ? QStringLiteral("sheet") : QStringLiteral("modal") }, { "delete_files", true },
            { "has_summary", summary.has_value() } });
    const ShowToastAction toast = environment_.showToast;
    // Kept for a second identity check after the answer. The check above covers only the time the
    // summary took to load, while the alert may stay open much longer.
    const QDateTime addedDate = task.addedDate;
    // The sheet is up (or the modal form answered): a new request may come.
    isPreparingDeleteSummary_ = false;
    presentAlert(
        dialog, QStringLiteral("delete_task_and_files_alert_modal"), [self, store, id, addedDate, toast](QDialog* d) {
            // This dialog reports its answer through the dialog result, unlike the message boxes
            // here, which are read through the clicked button.
            const bool confirmed = d->result() == QDialog::Accepted;
            if (self)
                self->addBreadcrumb(QStringLiteral("delete_task_and_files_alert_completed"), alertCategory,
                    { { "confirmed", confirmed }, { "delete_files", true } });
            if (!confirmed || !store)
                return;
            // Confirmed on what the alert showed: a task that changed or went
            // meanwhile keeps its files.
            const auto current = store->findTask(id);
            if (!current || current->addedDate != addedDate)
                return;
            auto removal
                = removeTask(store, id, true, toast, [] { return ToastConfiguration::taskAndFilesDeleted(1.0); });
            Q_UNUSED(removal);
        });
}

void TorrentRowController::requestVerification(TorrentContextMenuActions actions)
{
    if (isBusy() || !actions.canVerifyDownloadedFiles())
        return;
    // Needed only for the breadcrumb: a task that can't be found gives an empty state name, and
    // the alert still appears.
    const auto task = rowTask();
    addBreadcrumb(QStringLiteral("verify_downloaded_files_alert_presented"), alertCategory,
        { { "task_state", task ? TorrentRowPresentation::stateAnalyticsName(task->state) : QString() } });
    // Held in the controller while the question is open, so hasPendingVerification() is true until
    // the user answers.
    pendingVerification_ = std::move(actions);

    const VerifyDownloadedFilesAlert alert = makeVerifyDownloadedFilesAlert(nullptr);
    QMessageBox* box = alert.box;
    QPushButton* verify = alert.verify;
    QPointer<TorrentRowController> self(this);
    presentAlert(box, QStringLiteral("verify_downloaded_files_alert_modal"), [self, verify](QDialog* dialog) {
        if (!self)
            return;
        const bool confirmed = static_cast<QMessageBox*>(dialog)->clickedButton() == verify;
        if (!confirmed) {
            self->pendingVerification_.reset();
            self->addBreadcrumb(
                QStringLiteral("verify_downloaded_files_alert_completed"), alertCategory, { { "confirmed", false } });
            return;
        }
        if (!self->pendingVerification_)
            return;
        // Takes the actions out and empties the field in one step, so the same confirmation can't
        // run twice and nothing is pending once the verification starts.
        TorrentContextMenuActions actions = *std::exchange(self->pendingVerification_, std::nullopt);
        self->addBreadcrumb(
            QStringLiteral("verify_downloaded_files_alert_completed"), alertCategory, { { "confirmed", true } });
        self->runPendingVerification(std::move(actions));
    });
}

void TorrentRowController::runPendingVerification(TorrentContextMenuActions actions)
{
    // The callback holds its own copy of the toast hook and verificationToast is static, so a
    // result that arrives after the controller is gone can still be shown.
    const ShowToastAction toast = environment_.showToast;
    actions.verifyDownloadedFiles([toast](TorrentFileVerificationResult result) { toast(verificationToast(result)); });
}

// --- security scan ------------------------------------------------------------------------

void TorrentRowController::handleRiskTagSelection(TorrentSecurityScanAlert alert)
{
    TorrentSecurityScanCoordinator* coordinator = environment_.scanCoordinator;
    // Empty when the task ID yields no hash; the check for a running scan is then skipped and the
    // stored alert is shown.
    const auto hash = TorrentSecurityScanCoordinator::normalizedInfoHash(taskID_);
    if (coordinator && hash && coordinator->inProgressInfoHashes().contains(*hash))
        return; // a scan of the task runs: its result is not final
    // Checked before dismissOutcomes, so a click that can't show the result doesn't dismiss it
    // either.
    if (isBusy())
        return;
    if (coordinator)
        coordinator->dismissOutcomes(taskID_);
    presentSecurityScanResult(alert, QStringLiteral("row_badge"));
}

void TorrentRowController::presentSecurityScanResult(TorrentSecurityScanAlert alert, const QString& source)
{
    addBreadcrumb(QStringLiteral("security_scan_result_alert_presented"), alertCategory,
        { { "risk", alert.id() }, { "source", source } });
    // Readable through securityScanAlert() while the question is open, and reset as soon as it is
    // answered.
    securityScanAlert_ = alert;
    const auto task = rowTask();
    QHash<QAbstractButton*, TorrentSecurityScanAlert::Action> buttons;
    // Fills the map from each button to its action, so it must run before the callback below
    // copies that map. A task that can't be found gives an empty name.
    QMessageBox* box = alert.makeMessageBox(nullptr, task ? task->name : QString(), buttons);
    QPointer<TorrentRowController> self(this);
    presentAlert(box, QStringLiteral("security_scan_result_alert_modal"), [self, alert, buttons](QDialog* dialog) {
        if (!self)
            return;
        self->securityScanAlert_.reset();
        QAbstractButton* clicked = static_cast<QMessageBox*>(dialog)->clickedButton();
        // Closing the window without a button counts as the default answer.
        const TorrentSecurityScanAlert::Action action = buttons.value(clicked, alert.defaultAction());
        // Runs after the alert state is cleared, so a rescan or removal starts from a row that is
        // no longer busy.
        self->runSecurityScanAction(alert, action);
    });
}

void TorrentRowController::runSecurityScanAction(
    TorrentSecurityScanAlert alert, TorrentSecurityScanAlert::Action action)
{
    using Action = TorrentSecurityScanAlert::Action;
    const QString value = TorrentSecurityScanAlert::analyticsValue(action);
    addBreadcrumb(QStringLiteral("security_scan_result_alert_completed"), alertCategory,
        { { "risk", alert.id() }, { "action", value } });
    logEvent(AnalyticsEvent::SecurityScanActionClicked, { { "action_type", value }, { "scan_result", alert.id() } });
    const TorrentTaskID id(taskID_);
    switch (action) {
    case Action::DeleteTaskAndFiles: {
        // The scan alert itself was the confirmation: the files go without a summary or a second
        // question. The toast reads the language when the removal has succeeded, not when the
        // button was clicked.
        auto removal = removeTask(environment_.store, id, true, environment_.showToast,
            [] { return ToastConfiguration::riskyFileMovedToTrash(AppLanguagePreference::current().locale(), 1.0); });
        Q_UNUSED(removal);
        break;
    }
    case Action::PauseDownload:
        environment_.store->dispatch(TorrentAction::pause(id));
        break;
    case Action::RetryScan:
        rescanTask();
        break;
    // Both answers leave the task as it is; only the breadcrumb and the analytics event record the
    // choice.
    case Action::ContinueDownload:
    case Action::ContinueAnyway:
        break;
    }
}

void TorrentRowController::rescanTask()
{
    TorrentSecurityScanCoordinator* coordinator = environment_.scanCoordinator;
    // Without a coordinator or a usable info hash there is nothing to scan with, and the request
    // ends silently.
    if (!coordinator || !TorrentSecurityScanCoordinator::normalizedInfoHash(taskID_))
        return;
    TorrentSecurityScanTaskContext context;
    // A task that can't be found leaves the context at its defaults, and the scan is started
    // anyway.
    if (const auto task = rowTask()) {
        context.taskState = task->state;
        context.fileCount = task->files.size();
    }
    coordinator->startManualScan(taskID_, context);
}

} // namespace vx
