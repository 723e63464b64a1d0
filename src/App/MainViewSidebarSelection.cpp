/*
 * Forwards the sidebar's reads and choices to the main view through a guarded pointer, so once the
 * view is destroyed there is no selection and a choice is ignored.
 */
#include "App/MainViewSidebarSelection.h"

#include "App/MainView.h"

namespace vx {

MainViewSidebarSelection::MainViewSidebarSelection(MainView& view)
    : SidebarSelection(&view)
    , view_(&view)
{
    connect(&view, &MainView::stateChanged, this, &SidebarSelection::selectionMayHaveChanged);
}

std::optional<SidebarItem> MainViewSidebarSelection::selection() const
{
    return view_ ? view_->selection() : std::nullopt;
}

void MainViewSidebarSelection::choose(SidebarItem item)
{
    if (view_)
        view_->handleSidebarSelectionChanged(item);
}

} // namespace vx
