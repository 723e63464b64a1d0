#pragma once

#include <QString>

namespace vx {

class TorrentListView;
struct TorrentMultiSelectionState;
struct TorrentTaskViewState;

// How assistive technology sees the task list: a list whose items are the
// task rows. A row is named by what its card shows (task name, status line,
// warning), carries the selected state the window's selection gives it, and
// offers two actions: "Select task" (the task alone becomes the selection, as
// a plain click makes it) and "Show in Folder" (the reveal rule of a
// double-click). QListView's own item interfaces cannot carry either: they
// act on Qt's selection model, which the list leaves off.
namespace TorrentListAccessibility {
    inline const QString selectTaskAction = QStringLiteral("Select task");
    inline const QString showInFolderAction = QStringLiteral("Show in Folder");

    // Registers the list's interface with Qt's accessibility; later calls do nothing.
    void install();

    // What a screen reader says for a row: the name, then each status item
    // that has a text, then the warning, separated by commas.
    QString spokenName(const TorrentListView& list, const TorrentTaskViewState& task);

    // Tells assistive technology which rows gained or lost the selected
    // state. Only rows a client has asked for are told about (no others can
    // have listeners); nothing is done while no assistive technology listens.
    void selectionChanged(
        TorrentListView& list, const TorrentMultiSelectionState& before, const TorrentMultiSelectionState& after);
} // namespace TorrentListAccessibility

} // namespace vx
