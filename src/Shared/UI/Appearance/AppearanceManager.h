#pragma once

#include "Shared/Config/AppEnvironment.h"

#include <QObject>
#include <QPalette>
#include <QString>

namespace vx {

class DesktopColorScheme;
class UserDefaults;

// Applies the appearance setting ("settingsAppearanceMode": "system_theme",
// "light", "dark") to the whole application: the Fusion style with our own light
// or dark palette. "system_theme" follows the desktop portal's colour scheme and
// its changes (light when the desktop states no preference or has no portal).
// Main thread only.
class AppearanceManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* settingKey = "settingsAppearanceMode";

    static AppearanceManager& instance();

    // "light" and "dark" select those modes; "system_theme" and every other text
    // the system mode. Logs "[App] Applied appearance mode value=<mode>".
    static void apply(const QString& rawValue);
    // The stored choice (absent: "system_theme").
    static void applyStoredPreference();
    static void applyStoredPreference(const UserDefaults& defaults);

    static AppAppearanceMode currentMode();
    // Whether dark colours are in force (the named colours follow this).
    static bool isDark();
    static QPalette palette(bool dark);

    // Where the system mode reads the desktop's scheme; by default the session
    // bus. Tests hand in one on a private bus. Not owned.
    static void setDesktopColorScheme(DesktopColorScheme* source);

Q_SIGNALS:
    void appearanceChanged(bool dark);

private:
    AppearanceManager() = default;
    void applyMode(AppAppearanceMode mode);
    void setDark(bool dark);
    DesktopColorScheme* desktopScheme();

    AppAppearanceMode mode_ = AppAppearanceMode::SystemTheme;
    bool dark_ = false;
    bool styled_ = false;
    DesktopColorScheme* desktopScheme_ = nullptr;
    DesktopColorScheme* ownDesktopScheme_ = nullptr;
};

} // namespace vx
