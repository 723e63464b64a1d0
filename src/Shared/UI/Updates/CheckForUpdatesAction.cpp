/*
 * Ties a menu command to the update store: the store's signal drives the enabled state, and
 * triggering calls back into the store.
 */
#include "Shared/UI/Updates/CheckForUpdatesAction.h"

#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/Updates/UpdateSettingsStore.h"

namespace vx {

CheckForUpdatesAction::CheckForUpdatesAction(UpdateSettingsStore& store, QObject* parent)
    : QAction(localizedText(QStringLiteral("Check for Updates..."), AppLocale::system()), parent)
    , store_(&store)
{
    setObjectName(QStringLiteral("checkForUpdatesAction"));
    // On macOS this role makes Qt move the command into the application menu.
    setMenuRole(QAction::ApplicationSpecificRole);
    // The signal reports later changes, so the starting state is read here.
    setEnabled(store.isUpdateActionEnabled());
    connect(&store, &UpdateSettingsStore::updateActionEnabledChanged, this, &QAction::setEnabled);
    connect(this, &QAction::triggered, this, [this] {
        // Only while enabled: a programmatic trigger of a disabled command
        // (checking, installing) starts nothing.
        if (store_ && isEnabled())
            store_->checkForUpdates(false);
    });
}

} // namespace vx
