#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace vx {

class AppCommandCenter;
class TorrentStore;

// The tray item and its quick menu: "New Task", the total download and upload
// speeds, "Start All Tasks", "Stop All Tasks" and "Quit". Every quick menu it
// built and that still lives is kept current: once a second while one is open
// and whenever the store publishes its tasks. Main thread only.
class AppQuickMenuController final : public QObject {
    Q_OBJECT
public:
    // Tags of the rows a refresh updates in place.
    static constexpr int kDownloadRowTag = 901;
    static constexpr int kUploadRowTag = 902;
    static constexpr int kStartAllTag = 1001;
    static constexpr int kStopAllTag = 1002;

    struct Dependencies {
        TorrentStore* store = nullptr;
        AppCommandCenter* commandCenter = nullptr; // the shared one when none
        std::function<void()> requestTermination;
        std::function<void(const QString& command)> reportCommand; // "app_command"
        std::function<void()> reopen; // a click on the tray icon
        std::chrono::milliseconds refreshInterval { 1000 };
        // Some tray hosts never report that the menu closed: the refresh timer
        // stops by itself after this long.
        std::chrono::milliseconds longestOpenRefresh { 60'000 };
    };

    explicit AppQuickMenuController(Dependencies dependencies, QObject* parent = nullptr);
    ~AppQuickMenuController() override;

    // Installs the tray item once; later calls do nothing. Without a tray host
    // this is logged once and the menu still works for whoever shows it.
    void configureStatusItem();
    QSystemTrayIcon* statusItem() const { return statusItem_; }

    // Empties the menu and fills it anew, and keeps it current from then on.
    void populateQuickMenu(QMenu* menu);
    void refreshTrackedMenus();
    void menuWillOpen(QMenu* menu);
    void menuDidClose();
    bool isRefreshTimerActive() const;

    void newTask();
    void startAllTasks();
    void stopAllTasks();
    void quit();

    // "Download: 1.5 MB/s"; a rate of 0 or less reads "0.0 KB/s".
    static QString speedRowTitle(const QString& label, qint64 bytesPerSecond);

private:
    void track(QMenu* menu);
    void tintStatusIcon();
    AppCommandCenter& commandCenter() const;
    TorrentTaskViewStates tasks() const;
    void requestRefresh();

    Dependencies deps_;
    QSystemTrayIcon* statusItem_ = nullptr;
    QMenu* statusMenu_ = nullptr;
    QList<QPointer<QMenu>> trackedMenus_;
    QTimer* quickMenuUpdateTimer_ = nullptr;
    int timerTicks_ = 0;
    bool subscribed_ = false;
};

} // namespace vx
