#pragma once

// The controls of SettingsView's cards, shared by the files that build and
// refresh them. Not part of the view's interface.

#include "Features/Settings/Views/SettingsView.h"

class QLabel;

namespace vx {

class SettingsDefaultTorrentClientRow;
class SettingsDownloadFolderField;
class SettingsFilledButton;
class SettingsRowTitle;
class SettingsSelectionField;
class SettingsToggleRow;
class SettingsUpdatesCard;

struct SettingsView::Controls {
    // System
    SettingsDefaultTorrentClientRow* defaultClient = nullptr;
    SettingsToggleRow* clipboard = nullptr;
    SettingsToggleRow* notifications = nullptr;
    SettingsToggleRow* launchAtLogin = nullptr;
    // Updates (none without an update settings store)
    SettingsUpdatesCard* updates = nullptr;
    // General
    SettingsRowTitle* languageTitle = nullptr;
    SettingsSelectionField* language = nullptr;
    SettingsRowTitle* appearanceTitle = nullptr;
    SettingsSelectionField* appearance = nullptr;
    // Downloads
    SettingsRowTitle* downloadPathTitle = nullptr;
    SettingsDownloadFolderField* downloadFolder = nullptr;
    SettingsToggleRow* seedAfterDownload = nullptr;
    // Legal
    QLabel* legalText = nullptr;
    SettingsFilledButton* licensesButton = nullptr;
};

// How the log lines of the settings' reactions spell a flag.
inline QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString enabledOrDisabled(bool value)
{
    return value ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

} // namespace vx
