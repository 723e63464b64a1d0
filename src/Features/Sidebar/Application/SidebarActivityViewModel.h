#pragma once

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"

#include <QDateTime>

namespace vx {

// The sidebar's activity card. What it shows grows with the sidebar; the
// first-use date it counts from has to be stored at start-up, before anything
// creates the analytics service (which writes its own first-launch date).
class SidebarActivityViewModel {
public:
    static constexpr const char* firstUseDateKey = "sidebar.activity.firstUseDate";

    // Stores `now` as the first-use date unless a first-use or first-launch date
    // is already stored or a task database exists in the current or the legacy
    // database folder: such a user has been here before, since an unknown date.
    static void recordFirstUseDateIfNeeded(
        UserDefaults& defaults, const AppRuntimeEnvironment& environment, const QDateTime& now);
};

} // namespace vx
