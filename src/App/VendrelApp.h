#pragma once

#include "App/AppDelegate.h"
#include "App/SingleInstance.h"
#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vx {

class ActiveOpenTracking;
class AppQuickMenuController;
class AppScene;
class KeyboardActivityMonitor;
class PersistenceController;
class TerminationSignals;
class TorrentPlaybackCoordinator;
class DesktopMotionPreference;
class TorrentPlaybackWindowPresenter;
class TorrentStore;
class InfoBundle;
struct AppRuntimeEnvironment;
class AppcastUpdater;
class SettingsWindowPresenter;
class UpdateSettingsStore;
class UpdateUserDriver;
class UpdaterDelegate;
class UserAgreementWindowPresenter;

// The two shared services the scenes are built on; absent when the database
// check failed, in which case the scenes show only the failure.
struct AppDependencies {
    PersistenceController* persistenceController = nullptr;
    TorrentStore* torrentStore = nullptr;
};

// The message of a failed start-up database check, written once by the
// composition root and read by the delegate and the failure view.
const std::optional<QString>& startupDatabaseFailureMessage();
void setStartupDatabaseFailureMessage(std::optional<QString> message);
// Fixed the first time it is read; the composition root reads it first thing.
QDateTime appLaunchReferenceDate();

// The composition root: builds the process's long-lived services in a fixed
// order, opens the task database only when this build may, and hands the
// scenes and the delegate what they need. One per process, on the main thread,
// after the QApplication exists and the single-instance question is settled.
class VendrelApp final {
public:
    // Builds the main window's content inside `parent` (the window).
    using MainContentFactory = std::function<QWidget*(QWidget* parent)>;

    struct Options {
        SingleInstance* instance = nullptr; // the settled instance; receives forwarded launches
        MainContentFactory mainContent; // none: the task view over the shared store
        ExternalImportHandling* importCoordinator = nullptr; // not owned; outlives the app
        QStringList arguments; // without the program name
    };

    // Decides whether this process is the one instance on its data root. A
    // second launch hands its arguments over and must end with the returned
    // status (0 when taken, 1 when neither worked); none: this process runs.
    // Runs before logging is configured, so it reports to stderr.
    static std::optional<int> settleSingleInstance(SingleInstance*& instance, const QStringList& arguments);
    // Names the application for Qt's folder lookups and the desktop, and sets
    // the brand's icon on its windows.
    static void prepareApplicationIdentity();
    // The brand's application icon built into the binary, one image per size.
    static QIcon applicationIcon();
    static constexpr int kApplicationIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };
    // The sizes of `icon` a window carries: none above kLargestWindowIconSize
    // (all of them when it has no smaller one).
    static constexpr int kLargestWindowIconSize = 256;
    static QIcon windowIconOf(const QIcon& icon);

    explicit VendrelApp(Options options);
    ~VendrelApp();
    VendrelApp(const VendrelApp&) = delete;
    VendrelApp& operator=(const VendrelApp&) = delete;

    // Runs launching to its end and then the event loop.
    int exec();

    const std::optional<AppDependencies>& dependencies() const { return dependencies_; }
    const std::optional<QString>& databaseStartupFailureMessage() const { return databaseStartupFailureMessage_; }
    AppDelegate& delegate() { return *delegate_; }
    AppScene& scene() { return *scene_; }
    // The one playback coordinator; the task store stops playback through it.
    TorrentPlaybackCoordinator& playbackCoordinator() const { return *playbackCoordinator_; }
    // The one update settings store, for the whole run.
    UpdateSettingsStore& updateSettingsStore() const { return *updateStore_; }
    // The one settings window's presenter; none in the database failure case.
    SettingsWindowPresenter* settingsPresenter() const { return settingsPresenter_.get(); }

private:
    // The tracking of active opens the delegate reports to, with the session's
    // keyboard activity where the display offers it.
    void makeActiveOpenTracking(AppDelegate::Dependencies& delegate, bool disablesExternalServices);
    // The user driver, the updater and the one update settings store; starts
    // the updater unless external services are off.
    void makeUpdateMachinery(const InfoBundle& bundle, const AppRuntimeEnvironment& environment);
    // The settings window over the shared settings store, the update store and
    // the desktop services it hands changes to.
    void makeSettingsPresenter(const AppRuntimeEnvironment& environment);
    // The end of the process: an update chosen for the quit is swapped in, the
    // instance's socket goes, and an installed update replaces this process.
    [[noreturn]] void exitProcess(int status);

    struct Relaunch {
        QString executable;
        QStringList arguments;
    };

    Options options_;
    QString languagePreferenceRawValue_;
    std::optional<AppDependencies> dependencies_;
    std::optional<QString> databaseStartupFailureMessage_;
    std::shared_ptr<TorrentPlaybackCoordinator> playbackCoordinator_;
    // The player window's presenter over the coordinator, for the whole run.
    // The desktop's Reduce Motion choice, for the player's chrome and the main window.
    std::unique_ptr<DesktopMotionPreference> motionPreference_;
    std::unique_ptr<TorrentPlaybackWindowPresenter> playbackPresenter_;
    std::unique_ptr<AppQuickMenuController> quickMenu_;
    std::unique_ptr<KeyboardActivityMonitor> keyboardActivity_;
    std::unique_ptr<ActiveOpenTracking> activeOpenTracking_;
    // The user agreement sheet's presenter; none in the database failure case.
    std::unique_ptr<UserAgreementWindowPresenter> userAgreement_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<AppScene> scene_;
    std::unique_ptr<TerminationSignals> terminationSignals_;
    std::unique_ptr<UpdateUserDriver> updateDriver_;
    std::unique_ptr<UpdaterDelegate> updateDelegate_;
    std::unique_ptr<AppcastUpdater> updater_;
    std::unique_ptr<UpdateSettingsStore> updateStore_;
    // Goes before the update store its window shows.
    std::unique_ptr<SettingsWindowPresenter> settingsPresenter_;
    std::optional<Relaunch> pendingRelaunch_; // set once an update is in place
};

} // namespace vx
