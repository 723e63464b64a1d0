#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/Updates/SoftwareUpdater.h"
#include "Shared/Updates/UpdateInstaller.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace vx {

class UserDefaults;

// The updater's own settings keys, in the settings store it is given.
inline constexpr const char* kUpdaterAutomaticChecksKey = "VXEnableAutomaticChecks"; // Bool, default true
inline constexpr const char* kUpdaterLastCheckTimeKey = "VXLastCheckTime"; // date of the last background check
inline constexpr const char* kUpdaterSkippedVersionKey = "VXSkippedVersion"; // build the user skipped

struct AppcastUpdaterConfiguration {
    QUrl feedURL; // production: AppServiceEndpoints' updateFeedURL
    // The raw Ed25519 key archives are signed with; anything but 32 bytes
    // leaves the updater notify-only (publicKeyFromInfo reads the Info text).
    QByteArray publicKey;
    DatabaseAppVersion hostVersion;
    UpdateInstallLocation installLocation; // where updates are installed; one that cannot be: notify-only
    QString cacheDirectory; // downloads land here (temporary files)
    UserDefaults* defaults = nullptr; // the updater's own keys; required
    QList<QSslCertificate> extraCACertificates; // tests
    UpdateUserDriving* userDriver = nullptr; // required; outlives the updater
    SoftwareUpdaterDelegate* delegate = nullptr; // optional; outlives the updater
    std::function<QDateTime()> now; // none: the system clock
    std::chrono::milliseconds checkInterval { std::chrono::hours(24) };
    // How long after start() the first due background check waits.
    std::chrono::milliseconds firstCheckDelay { std::chrono::seconds(30) };
    // Runs once the new tree is in place: the application terminates normally
    // and replaces itself with `executable` run with `arguments`.
    std::function<void(QString executable, QStringList arguments)> relaunch;
    // The arguments of the relaunched executable: what the application itself
    // needs, by default nothing. Never this launch's own: they may open a
    // torrent, a magnet link or a window, which the relaunch would do again.
    QStringList relaunchArguments;
};

// The updater of this platform: reads an appcast feed over https, offers the
// newest newer item, downloads its archive (announced length required),
// verifies its Ed25519 signature before anything is unpacked, unpacks it into
// a staging folder beside the installation, checks what it unpacked and swaps
// it in (UpdateInstaller), then relaunches through the configured hook.
// Without a usable key or an installable location it only tells about updates:
// items are offered as information only and nothing is downloaded.
// Main thread.
class AppcastUpdater final : public SoftwareUpdater {
public:
    explicit AppcastUpdater(AppcastUpdaterConfiguration configuration, QObject* parent = nullptr);
    ~AppcastUpdater() override;

    // The key of the Info entry "VXUpdatePublicEDKey": its strict Base64
    // decoding when that is 32 bytes, else empty.
    static QByteArray publicKeyFromInfo(const QString& text);

    UpdateResult<void> start() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    bool canCheckForUpdates() const override;
    bool sessionInProgress() const override { return sessionInProgress_; }
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;

    // Whether updates can only be told about (no key, or a location that cannot be installed into).
    bool isNotifyOnly() const { return notifyOnly_; }
    // An update was staged and the user chose to install it later.
    bool hasPendingInstall() const { return !pendingStaging_.isEmpty(); }
    // At termination: swaps in the staged update, without relaunching.
    // Returns whether an update was installed.
    bool installPendingUpdateOnQuit();
    // When the next scheduled background check is due (none while the schedule is off).
    std::optional<QDateTime> nextScheduledCheck() const { return nextScheduledCheck_; }

private:
    void startCycle(UpdateCheckKind kind);
    QCoro::Task<> runCycle(UpdateCheckKind kind, CancellationToken token);
    void finishCycle(UpdateCheckKind kind, const std::optional<UpdateError>& error);
    void failAfterOffer(UpdateCheckKind kind, const AppcastItem& item, const UpdateError& error, bool download);
    void setSessionInProgress(bool inProgress);
    void scheduleBackgroundCheck();
    void onScheduleTimer();
    QDateTime now() const;

    AppcastUpdaterConfiguration configuration_;
    UpdateInstaller installer_;
    bool notifyOnly_ = false;
    bool started_ = false;
    bool sessionInProgress_ = false;
    QTimer scheduleTimer_;
    std::optional<QDateTime> nextScheduledCheck_;
    CancellationSource cycleCancellation_;
    QString pendingStaging_; // staged and checked, waiting for the quit
    QString pendingBuild_;
};

} // namespace vx
