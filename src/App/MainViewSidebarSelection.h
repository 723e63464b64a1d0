#pragma once

#include "Features/Sidebar/Views/SidebarSelection.h"

#include <QPointer>

namespace vx {

class MainView;

// The main view's filter selection as the sidebar follows it: every change of
// the view's state is a possible change of the selection. Owned by the view.
class MainViewSidebarSelection final : public SidebarSelection {
    Q_OBJECT
public:
    explicit MainViewSidebarSelection(MainView& view);

    std::optional<SidebarItem> selection() const override;
    void choose(SidebarItem item) override;

private:
    QPointer<MainView> view_;
};

} // namespace vx
