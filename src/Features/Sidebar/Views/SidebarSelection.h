#pragma once

#include "Features/Torrents/Model/SidebarItem.h"

#include <QObject>

#include <optional>

namespace vx {

// The filter selection the sidebar shows and changes. It belongs to the window
// the sidebar sits in; the composition hands the sidebar this view of it, so
// the sidebar knows nothing of that window. Main thread only.
class SidebarSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SidebarSelection() override = default;

    virtual std::optional<SidebarItem> selection() const = 0;
    // A row was pressed: the owner decides what becomes selected.
    virtual void choose(SidebarItem item) = 0;

Q_SIGNALS:
    // The selection may have changed; readers compare with what they saw last.
    void selectionMayHaveChanged();
};

} // namespace vx
