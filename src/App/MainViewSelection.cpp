// The task selection of the window and the batch start and stop of the
// selected tasks.

#include "App/MainView.h"
#include "App/MainViewSupport.h"
#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

namespace vx {

using namespace main_view_detail;

namespace {

    constexpr int kBatchToastSymbolSize = 20;
    constexpr int kBatchToastContainerSize = 40;
    constexpr double kBatchToastDuration = 1.0;

} // namespace

// An equal selection returns early, which spares the window a needless refresh.
void MainView::setMultiSelection(const TorrentMultiSelectionState& selection)
{
    if (multiSelection_ == selection)
        return;
    multiSelection_ = selection;
    refresh();
}

// Fits the selection to the rows now visible. It changes the state without calling refresh(), so
// showing the result is left to the caller.
void MainView::reconcileTorrentSelection()
{
    if (multiSelection_.selectedIDs.isEmpty() && !multiSelection_.focusedNonBulkID)
        return;
    const TorrentTaskViewStates visible = visibleTorrents();
    TorrentSelectionItems items;
    QSet<QString> visibleIDs;
    QSet<QString> selectableIDs;
    for (const TorrentTaskViewState& task : visible) {
        // A task being checked is visible but not selectable. With A downloading and B checking,
        // visibleIDs is {A, B} and selectableIDs is {A}, while items keeps both in list order.
        const bool selectable = task.state != TorrentState::Checking;
        items.append({ task.id, selectable });
        visibleIDs.insert(task.id);
        if (selectable)
            selectableIDs.insert(task.id);
    }
    multiSelection_.reconcile(visibleIDs, selectableIDs, items);
}

// Resets the state only; the callers here follow it with refresh().
void MainView::clearSelectionAnimated()
{
    // Selection changes apply at once: the list has no animated selection.
    multiSelection_ = {};
}

// Replaces the selection instead of adding to it, so a focused non-bulk row is dropped as well.
// The first selectable row becomes the anchor. If no row can be selected, the old selection is
// cleared.
void MainView::selectAllVisibleTorrents()
{
    const TorrentTaskViewStates selectable = bulkSelectableVisibleTorrents();
    if (selectable.isEmpty()) {
        clearSelectionAnimated();
        refresh();
        return;
    }
    LogManager::info(u"[MainView] Selecting all visible torrent tasks count="_s + QString::number(selectable.size()),
        LogCategory::Ui);
    TorrentMultiSelectionState selection;
    selection.selectedIDs = idsOf(selectable);
    selection.anchorID = selectable.first().id;
    multiSelection_ = selection;
    refresh();
}

// The result tells handleSelectionKey() whether Escape was used: false lets the key travel on. The
// logged count can be 0, when only a non-bulk row was focused.
bool MainView::cancelTorrentSelectionIfNeeded()
{
    const bool hasSomething = !multiSelection_.selectedIDs.isEmpty() || multiSelection_.focusedNonBulkID;
    if (!hasSomething)
        return false;
    LogManager::info(
        u"[MainView] Cancelling selected torrent tasks count="_s + QString::number(multiSelection_.selectedIDs.size()),
        LogCategory::Ui);
    clearSelectionAnimated();
    refresh();
    return true;
}

// A dispatch hook, when set, replaces the store as the receiver; an action never goes to both.
void MainView::send(const TorrentAction& action)
{
    if (dependencies_.dispatch)
        dependencies_.dispatch(action);
    else
        store_.dispatch(action);
}

// Resumes the selected tasks that can be resumed and reports the rest as skipped. Both lists are
// complete before the first action is sent, so state changes caused by sending cannot alter the
// counts.
void MainView::startSelectedTorrents()
{
    const TorrentTaskViewStates selected = selectedTorrents();
    const int n = int(selected.size());
    TorrentTaskViewStates eligible;
    for (const TorrentTaskViewState& task : selected) {
        // A completed task counts only while it is paused. Of five selected tasks, two paused, one
        // completed and paused and two downloading, three are resumed and two are skipped.
        if (task.state == TorrentState::Paused || (task.state == TorrentState::Completed && task.isPaused))
            eligible.append(task);
    }
    // Batch events depend on the number selected, not on the number eligible: two selected tasks
    // with none eligible still log a start, then a completion with 0 updated and 2 skipped.
    if (n > 1 && dependencies_.analytics)
        dependencies_.analytics->logBatchActionStarted(QStringLiteral("start"), n);
    LogManager::info(
        u"[MainView] Starting selected tasks count="_s + QString::number(eligible.size()), LogCategory::Ui);
    for (const TorrentTaskViewState& task : eligible)
        send(TorrentAction::resume(TorrentTaskID(task.id)));
    if (n > 1 && dependencies_.analytics) {
        dependencies_.analytics->logBatchActionCompleted(QStringLiteral("start"), eligible.size(), n - eligible.size());
    }
    clearSelectionAnimated();
    showBatchResultToast(int(eligible.size()), n - int(eligible.size()));
    refresh();
}

// The counterpart of startSelectedTorrents(), with the same order: collect, send, report, clear,
// refresh.
void MainView::stopSelectedTorrents()
{
    const TorrentTaskViewStates selected = selectedTorrents();
    const int n = int(selected.size());
    TorrentTaskViewStates eligible;
    for (const TorrentTaskViewState& task : selected) {
        // A task with a scheduled start is skipped even if its state is Downloading or Seeding.
        if (!task.scheduledStartDate
            && (task.state == TorrentState::Downloading || task.state == TorrentState::Seeding))
            eligible.append(task);
    }
    if (n > 1 && dependencies_.analytics)
        dependencies_.analytics->logBatchActionStarted(QStringLiteral("pause"), n);
    LogManager::info(
        u"[MainView] Stopping selected tasks count="_s + QString::number(eligible.size()), LogCategory::Ui);
    for (const TorrentTaskViewState& task : eligible) {
        const TorrentTaskID id(task.id);
        // Seeding is ended by an action of its own; a downloading task is paused.
        send(task.state == TorrentState::Seeding ? TorrentAction::stopSeeding(id) : TorrentAction::pause(id));
    }
    if (n > 1 && dependencies_.analytics) {
        dependencies_.analytics->logBatchActionCompleted(QStringLiteral("pause"), eligible.size(), n - eligible.size());
    }
    clearSelectionAnimated();
    showBatchResultToast(int(eligible.size()), n - int(eligible.size()));
    refresh();
}

// One updated task is enough for the green toast: 1 updated and 4 skipped still counts as success.
// The red one appears only when nothing was updated, which includes an empty selection.
void MainView::showBatchResultToast(int updated, int skipped)
{
    if (updated > 0) {
        toastPresenter_->show(ToastConfiguration(ToastConfiguration::batchUpdateMessage(updated, skipped),
            ToastIcon::symbol(QStringLiteral("checkmark"), ColorResource::White100, ColorResource::PaletteSystemGreen,
                kBatchToastSymbolSize, kBatchToastContainerSize),
            kBatchToastDuration));
        return;
    }
    toastPresenter_->show(ToastConfiguration(main_view_detail::tr("No tasks updated."),
        ToastIcon::symbol(QStringLiteral("xmark"), ColorResource::White100, ColorResource::PaletteSystemRed,
            kBatchToastSymbolSize, kBatchToastContainerSize),
        kBatchToastDuration));
}

// Acts on whichever window of the application is active, which may be a dialog. Without an active
// window or a focused widget it does nothing.
void MainView::resignMainWindowFirstResponder()
{
    if (QWidget* active = QApplication::activeWindow(); active && active->focusWidget())
        active->focusWidget()->clearFocus();
}

} // namespace vx
