#pragma once

#include "Features/Torrents/Application/UseCases/TorrentRemoveResult.h"
#include "Features/Torrents/Model/TorrentMultiSelectionState.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Shared/UI/Toasts/ToastConfiguration.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

namespace vx {

class TorrentStore;

// Deleting tasks from the main window: the confirmation for the tasks selected
// in the list, the run that removes them one after another, and the removal of
// a risky task from the scan alert. A run outlives its window: once the window
// (this object's parent) is gone the removals still finish, but the selection
// and the toasts are no longer touched. Main thread only.
class SelectedTaskDeletion final : public QObject {
    Q_OBJECT
public:
    // What a run needs beyond the window; copied into every run.
    struct Services {
        std::function<QCoro::Task<TorrentRemoveResult>(TorrentTaskID id, bool deleteFiles)> removeTorrent;
        // "batch_action_started" and "batch_action_completed"; the analytics service when empty.
        std::function<void(const QString& actionType, qint64 taskCount)> batchStarted;
        std::function<void(const QString& actionType, qint64 dispatchedCount, qint64 skippedCount)> batchCompleted;
    };
    // The window's state this reads and changes.
    struct Window {
        std::function<TorrentTaskViewStates()> visibleTasks; // in display order
        std::function<TorrentMultiSelectionState()> selection;
        std::function<void(const TorrentMultiSelectionState&)> setSelection; // the window animates it
        std::function<void(const ToastConfiguration&)> showToast;
    };
    struct ConfirmationTexts {
        QString title;
        QString message;
        QString confirmButton;
    };
    struct RunOutcome {
        QSet<QString> removedIDs;
        int failedCount = 0;
    };

    SelectedTaskDeletion(Services services, Window window, QWidget* parent);
    // Removals through the store, which serialises them with its other changes.
    static Services servicesForStore(TorrentStore& store);

    // The visible tasks that can take part in bulk actions (not checking) and are selected.
    static TorrentTaskViewStates selectedTorrents(
        const TorrentTaskViewStates& visibleTasks, const TorrentMultiSelectionState& selection);
    static void removeDeletedTasksFromSelection(TorrentMultiSelectionState& selection, const QSet<QString>& removedIDs);
    static ConfirmationTexts confirmationTexts(const TorrentTaskViewStates& targets, bool deleteFiles);

    // The list's delete and delete-with-files commands: the confirmation, or an
    // emptied selection when nothing selected can be deleted.
    void requestDeleteSelectedTasks(bool deleteFiles);
    // The confirmation on screen (window-modal; "Cancel" is the default, so
    // Enter never deletes), none while closed.
    QMessageBox* confirmation() const { return confirmation_; }
    bool deleteSelectedTasksDeletesFiles() const { return deleteFiles_; }
    // Redraws the confirmation's count and size after the list or selection changed.
    void refreshConfirmation();

    void confirmDeleteSelectedTasks(bool deleteFiles);
    void cancelDeleteSelectedTasks();

    // Removes the targets one after another; a failure does not stop the run.
    QCoro::Task<RunOutcome> deleteSelectedTasks(TorrentTaskViewStates targets, bool deleteFiles, QString actionType);
    // The scan alert's "Delete Task and Files": true when the task was removed.
    QCoro::Task<bool> trashRiskyTask(TorrentTaskID id);

Q_SIGNALS:
    // A run has ended (also when the window is already gone).
    void deletionFinished(int deletedCount, int failedCount);

private:
    TorrentTaskViewStates currentTargets() const;
    void clearSelection();
    void addBreadcrumb(const QString& message, const QVariantMap& data) const;

    std::shared_ptr<const Services> services_;
    Window window_;
    QPointer<QMessageBox> confirmation_;
    bool deleteFiles_ = false;
};

} // namespace vx
