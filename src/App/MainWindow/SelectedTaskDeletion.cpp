/*
 * Deletes the selected tasks after a confirmation and reports the result. A request works out the
 * targets from the host window's visible tasks and selection, and the alert leads either to a
 * cancel or to a coroutine that removes the targets one after another. The targets are read again
 * on confirmation, because the list can change while the alert is open. The window is reached only
 * through callbacks, and the services are shared with running coroutines, so a run can finish
 * after this object is gone.
 */
#include "App/MainWindow/SelectedTaskDeletion.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/CrashReporting/Breadcrumbs.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/PlainTextMessageBox.h"

#include <QPushButton>
#include <QWidget>

namespace vx {

namespace {
    const QString kTag = QStringLiteral("[MainView]");
    const QString kAlertCategory = QStringLiteral("ui.alert");
    constexpr double kToastDuration = 1.0;
} // namespace

// The services are moved into shared, constant storage so that a running removal can hold on to
// them after this object is destroyed.
SelectedTaskDeletion::SelectedTaskDeletion(Services services, Window window, QWidget* parent)
    : QObject(parent)
    , services_(std::make_shared<const Services>(std::move(services)))
    , window_(std::move(window))
{
}

// Fills in only the removal. The batch callbacks stay empty, and a caller that leaves them so gets
// the shared analytics service instead.
SelectedTaskDeletion::Services SelectedTaskDeletion::servicesForStore(TorrentStore& store)
{
    Services services;
    QPointer<TorrentStore> guarded(&store);
    // The captured pointer lives in this closure, not in the coroutine's frame, so whoever awaits
    // the call must keep the Services alive until it ends. A store that is already destroyed gives
    // a cancelled failure.
    services.removeTorrent = [guarded](TorrentTaskID id, bool deleteFiles) -> QCoro::Task<TorrentRemoveResult> {
        if (!guarded)
            co_return TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());
        co_return co_await guarded->removeTorrent(std::move(id), deleteFiles);
    };
    return services;
}

// --- targets and selection -------------------------------------------------------------

TorrentTaskViewStates SelectedTaskDeletion::selectedTorrents(
    const TorrentTaskViewStates& visibleTasks, const TorrentMultiSelectionState& selection)
{
    // Keeps the order of the visible list and drops tasks that are being checked. With 1, 2 and 3
    // visible, 2 being checked and 1, 2 and 4 selected, only 1 is a target: 4 is not visible.
    TorrentTaskViewStates targets;
    for (const TorrentTaskViewState& task : visibleTasks) {
        if (task.state != TorrentState::Checking && selection.selectedIDs.contains(task.id))
            targets.append(task);
    }
    return targets;
}

void SelectedTaskDeletion::removeDeletedTasksFromSelection(
    TorrentMultiSelectionState& selection, const QSet<QString>& removedIDs)
{
    // The anchor and the focused task are reset only if they were removed themselves, so neither
    // goes on pointing at a deleted task.
    selection.selectedIDs.subtract(removedIDs);
    if (selection.anchorID && removedIDs.contains(*selection.anchorID))
        selection.anchorID.reset();
    if (selection.focusedNonBulkID && removedIDs.contains(*selection.focusedNonBulkID))
        selection.focusedNonBulkID.reset();
}

TorrentTaskViewStates SelectedTaskDeletion::currentTargets() const
{
    // A window that lacks either callback has no targets, which the callers treat like an empty
    // selection.
    if (!window_.visibleTasks || !window_.selection)
        return {};
    return selectedTorrents(window_.visibleTasks(), window_.selection());
}

void SelectedTaskDeletion::clearSelection()
{
    if (window_.setSelection)
        window_.setSelection(TorrentMultiSelectionState {});
}

void SelectedTaskDeletion::addBreadcrumb(const QString& message, const QVariantMap& data) const
{
    CrashReporting::breadcrumbs().addBreadcrumb(message, kAlertCategory, data, CrashReportLevel::Info);
}

// --- confirmation ----------------------------------------------------------------------

SelectedTaskDeletion::ConfirmationTexts SelectedTaskDeletion::confirmationTexts(
    const TorrentTaskViewStates& targets, bool deleteFiles)
{
    // Both variants fill title, message and confirm button in that order. Only the variant with
    // files mentions the total size, since the other one leaves the files on disk.
    const int count = int(targets.size());
    if (deleteFiles) {
        return {
            localizedFormat(QStringLiteral("Delete %d Tasks and Files?"), { count }),
            localizedText(QStringLiteral("Downloaded files will be moved to Trash.")) + QStringLiteral("\n\n")
                + localizedFormat(QStringLiteral("Total size to delete: %@"),
                    { formatByteCount(TorrentTaskViewState::totalBytes(targets)) }),
            localizedText(QStringLiteral("Delete Files")),
        };
    }
    return {
        localizedFormat(QStringLiteral("Delete %d Tasks?"), { count }),
        localizedText(QStringLiteral("The task records will be deleted, but downloaded files will remain on disk.")),
        localizedText(QStringLiteral("Delete")),
    };
}

void SelectedTaskDeletion::requestDeleteSelectedTasks(bool deleteFiles)
{
    const TorrentTaskViewStates targets = currentTargets();
    if (targets.isEmpty()) {
        // The selection may hold only tasks that are hidden or being checked. It is cleared
        // instead of asking about nothing.
        clearSelection();
        return;
    }
    // Remembered for refreshConfirmation and the cancel breadcrumb. The click handler below keeps
    // its own copy of the flag.
    deleteFiles_ = deleteFiles;
    addBreadcrumb(QStringLiteral("delete_selected_tasks_alert_presented"),
        { { QStringLiteral("selected_count"), int(targets.size()) }, { QStringLiteral("delete_files"), deleteFiles } });

    // One confirmation at a time: a new request replaces the one still open.
    if (confirmation_)
        confirmation_->deleteLater();
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    auto* box = new QMessageBox(parentWidget);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parentWidget ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    const ConfirmationTexts texts = confirmationTexts(targets, deleteFiles);
    setPlainMessageBoxText(*box, texts.title, texts.message);
    QPushButton* cancel = box->addButton(localizedText(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(texts.confirmButton, QMessageBox::DestructiveRole);
    // Enter must never delete: the safe choice is the default and the escape.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    confirm->setAutoDefault(false);
    cancel->setFocus();
    confirmation_ = box;

    QPointer<SelectedTaskDeletion> self(this);
    connect(box, &QMessageBox::buttonClicked, this, [self, confirm, deleteFiles](QAbstractButton* button) {
        if (!self)
            return;
        if (button == confirm)
            self->confirmDeleteSelectedTasks(deleteFiles);
        else
            self->cancelDeleteSelectedTasks();
    });
    // Closed by the window manager or Escape without a button: a cancel.
    connect(box, &QMessageBox::rejected, this, [self, box] {
        // Clicking Cancel leads to both signals. By then a clicked button is known, so the cancel
        // is not recorded a second time.
        if (self && !box->clickedButton())
            self->cancelDeleteSelectedTasks();
    });
    box->open();
}

// Only the title and message are renewed. The confirm button depends just on deleteFiles_, which
// stays the same while the alert is open.
void SelectedTaskDeletion::refreshConfirmation()
{
    if (!confirmation_)
        return;
    const TorrentTaskViewStates targets = currentTargets();
    const ConfirmationTexts texts = confirmationTexts(targets, deleteFiles_);
    setPlainMessageBoxText(*confirmation_, texts.title, texts.message);
}

// Leaves the selection as it is, so the user can go on working with it. The count is that of the
// moment of cancelling, not of the opening.
void SelectedTaskDeletion::cancelDeleteSelectedTasks()
{
    addBreadcrumb(QStringLiteral("delete_selected_tasks_alert_completed"),
        { { QStringLiteral("confirmed"), false }, { QStringLiteral("selected_count"), int(currentTargets().size()) },
            { QStringLiteral("delete_files"), deleteFiles_ } });
    deleteFiles_ = false;
}

void SelectedTaskDeletion::confirmDeleteSelectedTasks(bool deleteFiles)
{
    // Read afresh, so tasks that disappeared or began checking while the alert was open are left
    // out. If none remain, nothing is deleted and the selection is cleared.
    const TorrentTaskViewStates targets = currentTargets();
    const int count = int(targets.size());
    if (count == 0) {
        deleteFiles_ = false;
        clearSelection();
        return;
    }
    addBreadcrumb(QStringLiteral("delete_selected_tasks_alert_completed"),
        { { QStringLiteral("confirmed"), true }, { QStringLiteral("selected_count"), count },
            { QStringLiteral("delete_files"), deleteFiles } });
    LogManager::info(kTag + QStringLiteral(" Deleting selected tasks count=") + QString::number(count)
            + QStringLiteral(" deleteFiles=") + (deleteFiles ? QStringLiteral("true") : QStringLiteral("false")),
        LogCategory::Ui);
    const QString actionType = deleteFiles ? QStringLiteral("delete_task_and_files") : QStringLiteral("delete_task");
    // A single task is no batch. deleteSelectedTasks applies the same limit to the same targets,
    // so a started event is matched by a completed one; change both together.
    if (count >= 2) {
        if (services_->batchStarted)
            services_->batchStarted(actionType, count);
        else
            AnalyticsService::shared().logBatchActionStarted(actionType, count);
    }
    deleteFiles_ = false;
    // The targets go in by value, because the coroutine can still be running after this function
    // has returned.
    auto run = deleteSelectedTasks(targets, deleteFiles, actionType);
    Q_UNUSED(run); // runs on by itself; the coroutine frees itself at its end
}

// --- runs ----------------------------------------------------------------------------------

QCoro::Task<SelectedTaskDeletion::RunOutcome> SelectedTaskDeletion::deleteSelectedTasks(
    TorrentTaskViewStates targets, bool deleteFiles, QString actionType)
{
    // Everything used after a suspension is held here, not through `this`:
    // the window may close while removals are under way.
    QPointer<SelectedTaskDeletion> self(this);
    // This copy also keeps the removal closure alive, whose captures are used while a removal is
    // suspended.
    const std::shared_ptr<const Services> services = services_;
    RunOutcome outcome;
    for (const TorrentTaskViewState& target : targets) {
        // Starts out as a failure, so a missing removal service counts against each target.
        // Removals run one at a time, and a failure does not stop those that follow.
        TorrentRemoveResult result = TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());
        if (services->removeTorrent) {
            TorrentTaskID id(target.id);
            result = co_await services->removeTorrent(std::move(id), deleteFiles);
        }
        if (result.isRemoved())
            outcome.removedIDs.insert(target.id);
        else
            ++outcome.failedCount;
    }
    if (targets.size() >= 2) {
        // Three targets with one failure are reported as 2 dispatched and 1 skipped. This happens
        // even if the window has closed, unlike the steps below.
        const qint64 dispatched = outcome.removedIDs.size();
        if (services->batchCompleted)
            services->batchCompleted(actionType, dispatched, outcome.failedCount);
        else
            AnalyticsService::shared().logBatchActionCompleted(actionType, dispatched, outcome.failedCount);
    }
    if (self) {
        if (self->window_.selection && self->window_.setSelection) {
            // Read again instead of reusing the state from the start, since the user may have
            // changed it during the removals. If 1, 2 and 3 were selected, 1 and 2 were removed
            // and 4 was added meanwhile, 3 and 4 remain: a failed task stays selected.
            TorrentMultiSelectionState selection = self->window_.selection();
            removeDeletedTasksFromSelection(selection, outcome.removedIDs);
            self->window_.setSelection(selection);
        }
        if (self->window_.showToast) {
            self->window_.showToast(ToastConfiguration::deletionResult(
                int(outcome.removedIDs.size()), outcome.failedCount, deleteFiles, kToastDuration));
        }
        Q_EMIT self->deletionFinished(int(outcome.removedIDs.size()), outcome.failedCount);
    }
    co_return outcome;
}

// Removes one task together with its files, without a confirmation, batch events or a change to
// the selection. The toast needs the window to be still there; the result is returned either way,
// and is false when there is no removal service.
QCoro::Task<bool> SelectedTaskDeletion::trashRiskyTask(TorrentTaskID id)
{
    QPointer<SelectedTaskDeletion> self(this);
    const std::shared_ptr<const Services> services = services_;
    TorrentRemoveResult result = TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled());
    if (services->removeTorrent)
        result = co_await services->removeTorrent(std::move(id), true);
    if (self && self->window_.showToast) {
        self->window_.showToast(result.isRemoved()
                ? ToastConfiguration::riskyFileMovedToTrash(AppLanguagePreference::current().locale(), kToastDuration)
                : ToastConfiguration::deleteFailed(kToastDuration));
    }
    co_return result.isRemoved();
}

} // namespace vx
