#include "Features/Torrents/Views/TaskList/TorrentListView.h"

namespace vx {

TorrentListView::TorrentListView(TorrentStore& store, Callbacks callbacks, QWidget* parent)
    : QListView(parent)
    , store_(store)
    , callbacks_(std::move(callbacks))
{
}

TorrentListView::~TorrentListView() = default;

void TorrentListView::setTasks(const TorrentTaskViewStates& tasks) { tasks_ = tasks; }

void TorrentListView::setSelection(const TorrentMultiSelectionState& selection) { selection_ = selection; }

void TorrentListView::setScrollRequest(const std::optional<TorrentListScrollRequest>& request)
{
    scrollRequest_ = request;
}

} // namespace vx
