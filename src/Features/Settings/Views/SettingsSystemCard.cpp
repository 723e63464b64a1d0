// The System card's behaviour: the default handler, clipboard watching,
// notifications and start at login. The first and the last mirror state the
// desktop owns (mimeapps.list, the autostart entry), so they are read back
// whenever the window appears or becomes active, and after every change the
// card stores what the system reports rather than what was asked for.

#include "Features/Settings/Views/SettingsView.h"
#include "Features/Settings/Views/SettingsViewControls.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Clipboard/ClipboardMonitor.h"
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/Platform/Notifications/SystemNotificationManager.h"

#include <QPointer>
#include <QTimer>

namespace vx {

// ---- Read-backs ------------------------------------------------------------------------

void SettingsView::syncDefaultTorrentClientState()
{
    if (!deps_.defaultClient)
        return;
    const bool isDefault = deps_.defaultClient->syncStoredPreference().isDefault;
    if (isDefault != storedBool(makeDefaultTorrentClientKey, false))
        store(makeDefaultTorrentClientKey, isDefault);
    refreshControls();
}

void SettingsView::syncLaunchAtLoginState()
{
    if (!deps_.launchAtLogin)
        return;
    // The manager stores what it found itself; the toggle only shows it.
    const bool enabled = deps_.launchAtLogin->syncStoredPreference().enabled;
    if (enabled != storedBool(launchAtLoginKey, false))
        storeLaunchAtLoginFromSystem(enabled);
    refreshControls();
}

void SettingsView::handleWindowDidBecomeKey()
{
    syncDefaultTorrentClientState();
}

void SettingsView::storeLaunchAtLoginFromSystem(bool enabled)
{
    isSyncingLaunchAtLoginToggle_ = true;
    store(launchAtLoginKey, enabled);
    QPointer<SettingsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->isSyncingLaunchAtLoginToggle_ = false;
    });
}

// ---- Default handler -----------------------------------------------------------------

void SettingsView::requestDefaultTorrentClient()
{
    // This card never gives the role up.
    if (storedBool(makeDefaultTorrentClientKey, false))
        return;
    setDefaultTorrentClient(true, false);
}

void SettingsView::setDefaultTorrentClient(bool enabled, bool previousValue)
{
    if (!deps_.defaultClient)
        return;
    const DefaultTorrentClientResult result = deps_.defaultClient->setEnabled(enabled);
    if (const auto* state = std::get_if<DefaultTorrentClientState>(&result)) {
        store(makeDefaultTorrentClientKey, state->isDefault);
        refreshControls();
        reportChange(QStringLiteral("default_torrent_client"), enabledOrDisabled(state->isDefault));
        return;
    }
    store(makeDefaultTorrentClientKey, previousValue);
    refreshControls();
    presentSettingsAlert(localizedText(QStringLiteral("Default Torrent Client"), chosenLocale()),
        std::get<DefaultTorrentClientManagerError>(result).localizedDescription());
}

// ---- Toggles -------------------------------------------------------------------------

void SettingsView::changeClipboardMagnetMonitoring(bool enabled)
{
    if (storedBool(clipboardMonitoringKey, false) == enabled)
        return;
    store(clipboardMonitoringKey, enabled);
    logChange(
        QStringLiteral("[App] Updated settings clipboardMagnetMonitoringEnabled=") + trueOrFalse(enabled), __LINE__);
    reportChange(QStringLiteral("clipboard_magnet_monitoring"), enabledOrDisabled(enabled));
    // A link already on the clipboard when watching starts is not imported.
    if (deps_.clipboard)
        deps_.clipboard->setMonitoringEnabled(enabled, true);
    refreshControls();
}

void SettingsView::changeNotificationsEnabled(bool enabled)
{
    if (storedBool(notificationsEnabledKey, true) == enabled)
        return;
    store(notificationsEnabledKey, enabled);
    logChange(QStringLiteral("[App] Updated settings notificationsEnabled=") + trueOrFalse(enabled), __LINE__);
    reportChange(QStringLiteral("notifications_enabled"), enabledOrDisabled(enabled));
    // Turned off, nothing more: the manager reads the setting before each notice.
    if (enabled && deps_.notifications)
        deps_.notifications->requestAuthorization();
    refreshControls();
}

void SettingsView::changeLaunchAtLogin(bool enabled)
{
    const bool old = storedBool(launchAtLoginKey, false);
    if (isSyncingLaunchAtLoginToggle_ || old == enabled)
        return;
    store(launchAtLoginKey, enabled);
    applyLaunchAtLoginChange(old, enabled);
}

void SettingsView::applyLaunchAtLoginChange(bool from, bool to)
{
    if (!deps_.launchAtLogin)
        return;
    const LaunchAtLoginResult result = deps_.launchAtLogin->setEnabled(to);
    if (const auto* error = std::get_if<LaunchAtLoginManagerError>(&result)) {
        storeLaunchAtLoginFromSystem(from);
        refreshControls();
        presentSettingsAlert(
            localizedText(QStringLiteral("Start at Login"), chosenLocale()), error->localizedDescription());
        return;
    }
    const LaunchAtLoginState state = std::get<LaunchAtLoginState>(result);
    storeLaunchAtLoginFromSystem(state.enabled);
    refreshControls();
    reportChange(QStringLiteral("launch_at_login"), enabledOrDisabled(state.enabled));
    // Autostart entries need no approval here, so this stays unused on this desktop.
    if (state.requiresApproval) {
        presentSettingsAlert(localizedText(QStringLiteral("Start at Login"), chosenLocale()),
            localizedFormat(
                QStringLiteral(
                    "Allow %@ in System Settings > General > Login Items to finish enabling launch at login."),
                { deps_.displayName }, chosenLocale()));
    }
}

} // namespace vx
