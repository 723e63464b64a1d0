#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace vx {

class TorrentPlaybackPresenting;

class DesktopMotionPreference;
class SettingsWindowPresenter;
class TorrentStore;
class UpdateSettingsStore;

// What the main window's content is built from; filled by the composition root.
struct MainWindowComposition {
    TorrentStore* store = nullptr;
    QString downloadPath;
    QString dataRootPath; // empty: the application's local data folder
    bool disablesExternalServices = false;
    bool disablesTorrentSession = false;
    // The desktop's Reduce Motion choice the window follows, started by its
    // owner; none: one on the session bus made with the window, started unless
    // external services are off.
    DesktopMotionPreference* motionPreference = nullptr;
    // The player the rows hand their files to; none: no play control.
    TorrentPlaybackPresenting* playback = nullptr;
    // The one update settings store, for the sidebar's update action.
    UpdateSettingsStore* updateStore = nullptr;
    // The one settings window, for the sidebar's settings button; a download
    // folder chosen there becomes the window's download path.
    SettingsWindowPresenter* settingsPresenter = nullptr;
};

// The main window's content: the task view over the shared store, fed by the
// command center's queue and the application notifications.
std::function<QWidget*(QWidget* parent)> makeMainWindowContent(MainWindowComposition composition);

} // namespace vx
