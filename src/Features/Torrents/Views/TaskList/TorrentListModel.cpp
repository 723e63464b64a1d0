/*
 * Keeps the shown tasks as rows for Qt's views and decides how much the views hear about a new
 * list. setTasks compares the ids position by position: an equal sequence leads to dataChanged for
 * the rows that differ, anything else to a model reset that also rebuilds the id-to-row map. rowOf
 * answers from that map, so tasks_ and rows_ have to change together.
 */
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"

#include <utility>

namespace vx {

namespace {
    bool sameIDsInOrder(const TorrentTaskViewStates& a, const TorrentTaskViewStates& b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].id != b[i].id)
                return false;
        return true;
    }
} // namespace

TorrentListModel::TorrentListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

QList<int> TorrentListModel::setTasks(const TorrentTaskViewStates& tasks)
{
    // Even a swap needs the reset: [a, b] becoming [b, a] has the same size but differs at index
    // 0, and rows_ would go on giving the old positions.
    if (!sameIDsInOrder(tasks_, tasks)) {
        beginResetModel();
        tasks_ = tasks;
        rows_.clear();
        rows_.reserve(tasks_.size());
        for (int row = 0; row < tasks_.size(); ++row)
            rows_.insert(std::as_const(tasks_)[row].id, row);
        endResetModel();
        return {};
    }
    QList<int> changed;
    for (int row = 0; row < tasks_.size(); ++row)
        if (!(std::as_const(tasks_)[row] == tasks[row]))
            changed.append(row);
    // Sharing the caller's list spares copying every task when one changed.
    tasks_ = tasks;
    // Neighbouring changed rows go out as one range each.
    for (qsizetype i = 0; i < changed.size();) {
        // Changed rows 2, 3, 4 and 7 give two signals, one for 2 to 4 and one for 7 alone.
        qsizetype j = i;
        while (j + 1 < changed.size() && changed[j + 1] == changed[j] + 1)
            ++j;
        Q_EMIT dataChanged(index(changed[i]), index(changed[j]));
        i = j + 1;
    }
    return changed;
}

int TorrentListModel::rowOf(const QString& id) const
{
    return rows_.value(id, -1);
}

int TorrentListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a count for a valid parent would make each task look like
    // a tree node.
    return parent.isValid() ? 0 : int(tasks_.size());
}

QVariant TorrentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= tasks_.size())
        return {};
    const TorrentTaskViewState& task = tasks_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return task.name;
    case TaskIDRole:
        return task.id;
    default:
        return {};
    }
}

Qt::ItemFlags TorrentListModel::flags(const QModelIndex& index) const
{
    // The window owns the selection, so the view's own selection stays unused.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace vx
