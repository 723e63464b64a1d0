#pragma once

#include "App/SingleInstance.h"
#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Concurrency/SharedTask.h"
#include "Shared/Platform/Neighbours/ExternalImportInterfaces.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class AppCommandCenter;
class CFUActivityReporter;
class TorrentStore;

// The files and links of one launch's arguments, split the way the desktop
// hands them over: a non-"file" scheme is an opened URL, a "file:" URL or a
// path (resolved against the folder the launch was given in) an opened file.
struct LaunchTargets {
    QList<QUrl> urls;
    QStringList filePaths;

    static LaunchTargets fromOpenTargets(const QStringList& targets, const QString& workingDirectoryPath);
    friend bool operator==(const LaunchTargets&, const LaunchTargets&) = default;
};

// What has to wait for the application object: the did-finish-launching steps,
// the launch source, routing of opened files and links and reopens, the
// isolated torrent import and the one termination sequence every quit goes
// through. Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // None in the database failure case.
        TorrentStore* store = nullptr;
        // The store's part of the quit (TorrentStore::prepareForApplicationTermination
        // of `store` when none).
        std::function<QCoro::Task<>()> prepareStoreForTermination;
        // Takes opened files and links; none: they are logged and dropped.
        ExternalImportHandling* importCoordinator = nullptr;
        AppCommandCenter* commandCenter = nullptr; // the shared one when none
        // "app_command" with its "command" parameter.
        std::function<void(const QString& command)> reportCommand;
        // Links an acquisition URL to the analytics install; true when it did.
        std::function<bool(const QUrl& url)> linkAcquisition;
        // Reports an active open to the active-open tracking (ActiveOpenTracking).
        std::function<void(AppLaunchSource source)> reportActiveOpen;
        // Launched by the user but not in front at did-finish-launching: an
        // activation until `deadline` still counts as the launch's active open.
        // None: the launch's active open is reported at once.
        std::function<void(const QDateTime& deadline)> armForegroundLaunchDeadline;
        // Starts following activations, clicks and key presses, wakes and
        // session switches (did-finish-launching, normal runs only).
        std::function<void()> installActiveOpenTracking;
        // Undoes that installation for good (the quit, before the exit is reported).
        std::function<void()> removeActiveOpenTracking;
        // Installs the tray item (normal runs only).
        std::function<void()> configureStatusItem;
        // Makes sure the desktop knows an entry of our id (normal runs only).
        std::function<void()> ensureDesktopEntry;
        // Shows the user agreement sheet unless it was accepted; waits for the
        // main window until `token` is cancelled (normal runs only).
        std::function<QCoro::Task<>(CancellationToken token)> presentUserAgreement;
        // Takes a user agreement sheet that is up down without recording anything (the quit).
        std::function<void()> closeUserAgreement;
        // Ends the process; _exit by default (static destructors would race the engine's threads).
        std::function<void(int status)> exitProcess;
        // How long the quit waits for the store to save what must survive it;
        // none: the store's own bound (TorrentStore::terminationDeadline),
        // which covers its wait for a running mutation and the saves after it.
        std::optional<std::chrono::milliseconds> storeTerminationDeadline;
        QString bundleIdentifier;
        bool isTesting = false;
        bool disablesExternalServices = false;
        // The process's arguments (without the program name) and environment,
        // read for the isolated import.
        QStringList arguments;
        QProcessEnvironment environment;
    };

    explicit AppDelegate(Dependencies dependencies, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Remembers how the process was launched (its own arguments).
    void applicationWillFinishLaunching(const LaunchRequest& request);
    void applicationDidFinishLaunching();
    bool didFinishLaunch() const { return didFinishLaunch_; }
    AppLaunchSource startupLaunchSource() const { return startupAppleEventSource_; }

    // The targets of this launch, routed one event-loop turn after
    // did-finish-launching.
    void setInitialLaunch(const ForwardedLaunch& launch) { initialLaunch_ = launch; }
    // A second launch's arguments: its targets are opened, none is a reopen.
    void receiveForwardedLaunch(const ForwardedLaunch& launch);

    // The desktop entry's "New Task" action: launched or forwarded with this option.
    static constexpr const char* kNewTaskArgument = "--new-task";
    static bool requestsNewTask(const QStringList& arguments);

    void openURLs(const QList<QUrl>& urls);
    void openFiles(const QStringList& paths);
    // Always false: nothing more is to be done by whoever asked.
    bool shouldHandleReopen(bool hasVisibleWindows);
    // The reopen of a second launch without targets or a click on the tray icon.
    void reopen();

    // Adds the ".torrent" file named by the launch option on its own, when the
    // option is allowed (see AppRuntimeEnvironment::launchImportTorrentPath).
    void scheduleIsolatedTorrentImportIfRequested();

    // Every quit (menu, tray, signals) ends up here: runs the termination
    // sequence once and then ends the process with status 0. A request made
    // while the sequence runs joins it.
    void requestTermination();
    // The termination sequence; runs its steps once, later calls join the first.
    QCoro::Task<> prepareForTermination();
    bool didPrepareForTermination() const { return didPrepareForTermination_; }

    // Shows the database alert (once per process, one turn later) and ends the
    // process with status 1 when the user leaves it.
    static void presentDatabaseStartupFailureAlert(const QString& message);

    // Milliseconds from the process start (else from the launch reference date)
    // to `now`, rounded; never below 0.
    static qint64 launchStartTimeMilliseconds(
        const QDateTime& now, std::optional<QDateTime> processStart, const QDateTime& referenceDate);
    // When the kernel started this process; none when it cannot be read.
    static std::optional<QDateTime> processStartDate();

private:
    void markExternalOpen(AppLaunchSource source);
    void routeLaunch(const ForwardedLaunch& launch, bool forwarded);
    void reportCommand(const QString& command);
    AppCommandCenter& commandCenter() const;
    QCoro::Task<> runTerminationSequence();
    QCoro::Task<> terminateAndExit();
    QCoro::Task<> runIsolatedImport(QString path);
    void startUserAgreementPresentation();

    Dependencies deps_;
    bool didPrepareForTermination_ = false;
    bool terminationRequested_ = false;
    SharedTask<void> terminationSequence_;
    // The one start of the user agreement, cancelled by the quit.
    SharedTask<void> userAgreementPresentationTask_;
    std::unique_ptr<CFUActivityReporter> cfuActivityReporter_;
    AppLaunchSource startupAppleEventSource_ = AppLaunchSource::Unknown;
    bool didFinishLaunch_ = false;
    std::optional<ForwardedLaunch> initialLaunch_;
};

} // namespace vx
