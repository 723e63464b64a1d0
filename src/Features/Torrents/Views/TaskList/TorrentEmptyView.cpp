#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"

namespace vx {

TorrentEmptyView::TorrentEmptyView(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , callbacks_(std::move(callbacks))
{
}

TorrentEmptyView::~TorrentEmptyView() = default;

} // namespace vx
