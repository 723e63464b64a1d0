#pragma once

#include "Shared/Updates/Appcast.h"
#include "Shared/Updates/UpdateError.h"

#include <QNetworkRequest>
#include <QObject>

#include <functional>
#include <optional>

namespace vx {

class SoftwareUpdater;

// The updater's own settings key for installing found updates without asking,
// in the application's settings store. The application reads it once, to seed
// its own automatic-download setting on first launch.
inline constexpr const char* kUpdaterAutomaticallyUpdateKey = "VXAutomaticallyUpdate";

// Who started a check.
enum class UpdateCheckKind { UserInitiated, Background, InformationOnly };

// The user's answer to an offered update or to the ready-to-install prompt.
enum class UpdateUserChoice { Skip = 0, Install = 1, Dismiss = 2 };

// Where the offered update stands when it is shown.
struct UserUpdateState {
    enum Stage { NotDownloaded = 0, Downloaded = 1, Installing = 2 };
    bool userInitiated = false;
    int stage = NotDownloaded;

    friend bool operator==(const UserUpdateState&, const UserUpdateState&) = default;
};

// What the user sees of an update cycle: the prompts, the download progress and
// the alerts. The updater calls these on the main thread; every reply and
// acknowledgement must be called exactly once, on the main thread.
class UpdateUserDriving {
public:
    virtual ~UpdateUserDriving() = default;

    // A user-initiated check started; `cancellation` stops it.
    virtual void showUserInitiatedUpdateCheck(std::function<void()> cancellation) = 0;
    virtual void showUpdateFound(
        const AppcastItem& item, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply)
        = 0;
    // A user-initiated check found nothing newer.
    virtual void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement) = 0;
    virtual void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) = 0;
    virtual void showDownloadInitiated(std::function<void()> cancellation) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(quint64 expectedContentLength) = 0;
    virtual void showDownloadDidReceiveData(quint64 length) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    // Install now (Install) or at the next quit (Dismiss).
    virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply) = 0;
    virtual void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication)
        = 0;
    // The cycle ended; close whatever is still shown.
    virtual void dismissUpdateInstallation() = 0;
};

// The application's hooks into the update cycle, called on the main thread in
// the cycle's order. Every hook has a plain default.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;

    // The feed to read; none: the updater's configured feed.
    virtual std::optional<QString> feedURLString(SoftwareUpdater&) { return std::nullopt; }
    // Extra query items of the feed request.
    virtual QList<std::pair<QString, QString>> feedParameters(SoftwareUpdater&, bool /*sendingSystemProfile*/)
    {
        return {};
    }
    virtual void didFinishLoadingAppcast(SoftwareUpdater&, const Appcast&) { }
    // The item to offer; an empty item (AppcastItem::isEmpty) means none; no
    // answer leaves the choice to the updater (the newest by version).
    virtual std::optional<AppcastItem> bestValidUpdate(const Appcast&, SoftwareUpdater&) { return std::nullopt; }
    // An error stops the cycle before the update is offered.
    virtual std::optional<UpdateError> shouldProceedWithUpdate(SoftwareUpdater&, const AppcastItem&, UpdateCheckKind)
    {
        return std::nullopt;
    }
    virtual void didFindValidUpdate(SoftwareUpdater&, const AppcastItem&) { }
    virtual void didNotFindUpdate(SoftwareUpdater&, const UpdateError&) { }
    virtual void didNotFindUpdate(SoftwareUpdater&) { }
    virtual void userDidMakeChoice(SoftwareUpdater&, UpdateUserChoice, const AppcastItem&, const UserUpdateState&) { }
    // The archive request may be changed (another address, headers).
    virtual void willDownloadUpdate(SoftwareUpdater&, const AppcastItem&, QNetworkRequest& /*request*/) { }
    virtual void didDownloadUpdate(SoftwareUpdater&, const AppcastItem&) { }
    virtual void failedToDownloadUpdate(SoftwareUpdater&, const AppcastItem&, const UpdateError&) { }
    virtual void willInstallUpdate(SoftwareUpdater&, const AppcastItem&) { }
    virtual void updaterWillRelaunchApplication(SoftwareUpdater&) { }
    virtual void didFinishUpdateCycle(SoftwareUpdater&, UpdateCheckKind, const std::optional<UpdateError>&) { }
    virtual void didAbortWithError(SoftwareUpdater&, const UpdateError&) { }
    // Whether a plain http address on 127.0.0.1 (a feed or an archive request)
    // is the delegate's own loopback relay and may be fetched. Every other
    // address must be https; by default no plain http address is fetched.
    virtual bool isTrustedLoopbackURL(SoftwareUpdater&, const QUrl&) { return false; }
};

// The updater: reads the feed, offers the update through its user driver,
// downloads, verifies and installs it, and runs background checks on its
// schedule while automatic checks are on. Main thread only.
//
// The flags below are observable: each has a change signal, emitted after the
// value changed.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SoftwareUpdater() override = default;

    // Starts the schedule; fails when the updater is misconfigured (no feed).
    virtual UpdateResult<void> start() = 0;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    // False before start() and while a cycle runs.
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;

    virtual void checkForUpdates() = 0; // user-initiated
    virtual void checkForUpdatesInBackground() = 0;

Q_SIGNALS:
    void automaticallyChecksForUpdatesChanged(bool enabled);
    void canCheckForUpdatesChanged(bool canCheck);
    void sessionInProgressChanged(bool inProgress);
};

} // namespace vx
