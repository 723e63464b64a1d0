#pragma once

#include <QAction>
#include <QPointer>

namespace vx {

class UpdateSettingsStore;

// The "Check for Updates..." command of the Help menu. Its title is in the
// system's language, like the other menu commands, fixed when it is made.
// Triggering it runs the store's check action without the background-download
// step (UpdateSettingsStore::checkForUpdates(false)); it is enabled exactly
// while the store's isUpdateActionEnabled() holds, following the store's
// changes. The store must be alive while the action is triggered; after the
// store is gone the action does nothing. Main thread only.
class CheckForUpdatesAction final : public QAction {
    Q_OBJECT
public:
    explicit CheckForUpdatesAction(UpdateSettingsStore& store, QObject* parent = nullptr);

private:
    QPointer<UpdateSettingsStore> store_;
};

} // namespace vx
