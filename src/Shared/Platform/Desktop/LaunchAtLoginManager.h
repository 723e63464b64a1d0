#pragma once

#include "Shared/Platform/Desktop/XdgPaths.h"

#include <QString>

#include <memory>
#include <variant>

namespace vx {

class UserDefaults;

struct LaunchAtLoginState {
    bool enabled = false;
    bool requiresApproval = false; // desktops start autostart entries without asking: always false here
    friend bool operator==(const LaunchAtLoginState&, const LaunchAtLoginState&) = default;
};

struct LaunchAtLoginManagerError {
    QString description; // operationFailed, worded by the system
    QString localizedDescription() const { return description; }
};

using LaunchAtLoginResult = std::variant<LaunchAtLoginState, LaunchAtLoginManagerError>;

// Starts the application at login through the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<bundle id>.desktop, and keeps "launchAtLoginEnabled"
// in step with it (the user may remove or hide the entry outside the application).
// Main thread only.
class LaunchAtLoginManager {
public:
    static constexpr const char* settingKey = "launchAtLoginEnabled";
    static constexpr const char* autostartArgument = "--autostart";

    LaunchAtLoginManager(std::shared_ptr<UserDefaults> defaults, QString bundleIdentifier, QString displayName,
        QString executablePath, XdgPaths paths);

    // Over the runtime environment's settings, the Info bundle's identifier, the
    // product's display name, this executable and this process's XDG folders.
    static LaunchAtLoginManager& shared();

    QString autostartFilePath() const;
    // Present, and neither "Hidden=true" nor "X-GNOME-Autostart-enabled=false".
    LaunchAtLoginState status() const;
    LaunchAtLoginState syncStoredPreference();
    LaunchAtLoginResult setEnabled(bool enabled);

    // The entry's text; Exec runs the executable with "--autostart".
    QString autostartEntryText() const;

private:
    std::shared_ptr<UserDefaults> defaults_;
    QString bundleIdentifier_;
    QString displayName_;
    QString executablePath_;
    XdgPaths paths_;
};

} // namespace vx
