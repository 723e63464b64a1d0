#pragma once

#include "Features/Torrents/Model/TorrentMultiSelectionState.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Views/TaskList/TorrentListScrollRequest.h"

#include <QListView>

#include <functional>
#include <optional>

namespace vx {

class TorrentStore;

// The main window's list of task rows. The window owns the selection: the
// list shows the selection it is given and reports the user's changes
// through `selectionEdited`; the window's commands arrive as callbacks.
class TorrentListView : public QListView {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onBackgroundTap;
        std::function<void()> onStartSelectedTorrents;
        std::function<void()> onStopSelectedTorrents;
        std::function<void()> onDeleteSelectedTasks;
        std::function<void()> onDeleteSelectedTasksAndFiles;
    };

    TorrentListView(TorrentStore& store, Callbacks callbacks, QWidget* parent = nullptr);
    ~TorrentListView() override;

    void setTasks(const TorrentTaskViewStates& tasks);
    const TorrentTaskViewStates& tasks() const { return tasks_; }

    void setSelection(const TorrentMultiSelectionState& selection);
    const TorrentMultiSelectionState& selection() const { return selection_; }

    void setScrollRequest(const std::optional<TorrentListScrollRequest>& request);

Q_SIGNALS:
    // The user changed the selection; the window stores it and hands it back.
    void selectionEdited(const vx::TorrentMultiSelectionState& selection);

private:
    TorrentStore& store_;
    Callbacks callbacks_;
    TorrentTaskViewStates tasks_;
    TorrentMultiSelectionState selection_;
    std::optional<TorrentListScrollRequest> scrollRequest_;
};

} // namespace vx
