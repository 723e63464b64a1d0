#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QAbstractListModel>

namespace vx {

// One row per shown task, in the order the main window hands them over. The
// delegate reads each task by const reference through task(); the display
// role only carries the name (for accessibility and keyboard search).
class TorrentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TaskIDRole = Qt::UserRole + 1,
    };

    explicit TorrentListModel(QObject* parent = nullptr);

    // Same ids in the same order: the tasks are replaced in place and only the
    // rows whose task changed report dataChanged (a published list usually
    // changes a few rates). Any other change resets the model, which keeps the
    // views' row bookkeeping simple and is rare (adds, removals, re-sorting).
    // Answers the rows that changed in place (empty after a reset).
    QList<int> setTasks(const TorrentTaskViewStates& tasks);

    const TorrentTaskViewStates& tasks() const { return tasks_; }
    const TorrentTaskViewState& task(int row) const { return tasks_.at(row); }
    // The row of a task id, -1 when not shown.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TorrentTaskViewStates tasks_;
    QHash<QString, int> rows_;
};

} // namespace vx
