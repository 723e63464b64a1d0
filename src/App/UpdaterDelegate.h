#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/UI/Updates/StandardUpdateUserDriver.h"
#include "Shared/Updates/PreparedUpdate.h"
#include "Shared/Updates/SoftwareUpdater.h"
#include "Shared/Updates/UpdateArchiveDownload.h"
#include "Shared/Updates/UpdateArchiveRelay.h"
#include "Shared/Updates/UpdateSettingsState.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace vx {

class UserDefaults;

struct UpdaterDelegateOptions {
    // The feed URLs of the environments ("VXUpdateFeedURL", "VXStagingFeedURL"),
    // the update key when none is given ("VXUpdatePublicEDKey") and the
    // archive storage's names.
    InfoBundle bundle = InfoBundle::main();
    // Certificate authorities trusted besides the system's (tests).
    QList<QSslCertificate> extraCACertificates;
    UpdateArchiveRelayLimits relayLimits;
};

// The updater's delegate. Besides pointing every check at the selected
// environment's feed and turning each step of a cycle into the update state
// (UpdateSettingsStore::postStateChange), it keeps a verified copy of the
// update archive per environment in "<archive folder>/<environment>" and
// serves it to the updater through a loopback UpdateArchiveRelay:
// - a background check that finds a newer update, with automatic checks and
//   automatic downloads on, is declined (PreparingDownload) and the delegate
//   downloads, verifies and records the update itself (UpdateArchiveDownload,
//   PreparedUpdate), then replays the check against the relayed appcast copy,
//   so that the updater installs the verified copy from the relay;
// - an archive request for an update that matches the cached one goes to the
//   relay instead of the network;
// - at start-up a recorded update of this build is restored and served again
//   (awaitCachedUpdateRestore);
// - a user check that cannot reach the feed offers the cached update instead
//   of the error (prepareOfflineFallback);
// - a check asked for while the own download runs shows that download in the
//   standard progress window (showBackgroundDownload).
// Without a 32-byte public key none of this happens: the updater downloads
// and verifies updates itself.
//
// Main thread only: every operation, every updater callback and every
// continuation of its work. The archive preparation and the loading of a
// recorded update run on the global thread pool and come back to the main
// thread, where a result is dropped when the cache generation or the
// environment changed meanwhile. Continuations hold the delegate weakly.
class UpdaterDelegate final : public QObject, public SoftwareUpdaterDelegate {
    Q_OBJECT
public:
    // What the live appcast of the running check has come to.
    enum class AppcastState { Fetching, Loaded, Untrusted };

    using Options = UpdaterDelegateOptions;

    // `archiveDirectory`: the folder "UpdateArchives". `publicKey` none: the
    // Base64 text of the bundle's "VXUpdatePublicEDKey" (none when absent or
    // not valid Base64). `hostVersion`: the running application's version.
    UpdaterDelegate(std::shared_ptr<UserDefaults> defaults, QString archiveDirectory,
        std::optional<QByteArray> publicKey, DatabaseAppVersion hostVersion, Options options = Options(),
        QObject* parent = nullptr);
    ~UpdaterDelegate() override;

    // Entry points for the application, the user driver and the store.

    // Restores the update an earlier run recorded in the current environment's
    // folder, once; concurrent callers wait for the same restore.
    QCoro::Task<> awaitCachedUpdateRestore();
    // Whether the cached update is offered instead of `error` (a user check that
    // could not reach the feed); waits for a running restore first.
    QCoro::Task<bool> prepareOfflineFallback(UpdateError error);
    // Shows the running own download in the standard progress window; false
    // when no own download runs (the caller then checks as usual).
    bool showBackgroundDownload();

    // The updater's callbacks.
    std::optional<QString> feedURLString(SoftwareUpdater&) override;
    QList<std::pair<QString, QString>> feedParameters(SoftwareUpdater&, bool sendingSystemProfile) override;
    void didFinishLoadingAppcast(SoftwareUpdater&, const Appcast& appcast) override;
    std::optional<AppcastItem> bestValidUpdate(const Appcast& appcast, SoftwareUpdater&) override;
    std::optional<UpdateError> shouldProceedWithUpdate(
        SoftwareUpdater& updater, const AppcastItem& item, UpdateCheckKind kind) override;
    void didFindValidUpdate(SoftwareUpdater&, const AppcastItem& item) override;
    void didNotFindUpdate(SoftwareUpdater&, const UpdateError& error) override;
    void didNotFindUpdate(SoftwareUpdater&) override;
    void userDidMakeChoice(
        SoftwareUpdater&, UpdateUserChoice choice, const AppcastItem& item, const UserUpdateState& state) override;
    void willDownloadUpdate(SoftwareUpdater&, const AppcastItem& item, QNetworkRequest& request) override;
    void didDownloadUpdate(SoftwareUpdater&, const AppcastItem&) override;
    void failedToDownloadUpdate(SoftwareUpdater&, const AppcastItem&, const UpdateError&) override;
    void willInstallUpdate(SoftwareUpdater&, const AppcastItem&) override;
    void updaterWillRelaunchApplication(SoftwareUpdater&) override;
    void didFinishUpdateCycle(
        SoftwareUpdater& updater, UpdateCheckKind kind, const std::optional<UpdateError>& error) override;
    void didAbortWithError(SoftwareUpdater&, const UpdateError& error) override;
    // Only the current environment's relay, at its own port and token.
    bool isTrustedLoopbackURL(SoftwareUpdater&, const QUrl& url) override;

    // The shared operations.

    // The selected environment and its feed, read anew at every call.
    AppEnvironment currentEnvironment() const;
    QUrl currentFeedURL() const;
    // "<archive folder>/<environment>".
    QString cacheFolder(AppEnvironment environment) const;
    // The prepared update when it belongs to the current feed and its files are all there.
    std::optional<PreparedUpdate> currentPreparedUpdate() const;
    // The current prepared update with the relay URL of its appcast copy.
    std::optional<std::pair<PreparedUpdate, QUrl>> relayedPreparedUpdate() const;
    // Starts a check against the relayed appcast copy; false while a cycle runs
    // or when nothing is relayed.
    bool replayPreparedUpdate(SoftwareUpdater& updater, bool userInitiated);
    // Forgets the current feed's prepared and preparing update and invalidates
    // the environment's record; false when the record could not be removed or marked.
    bool invalidatePreparedUpdate();
    // Stops the own download and closes its window; posts idle.
    void cancelBackgroundPreparation();
    // Brings the cache in line with the item of a trusted live appcast (none:
    // the feed offers nothing); false without such an appcast or when a stale
    // cache cannot be cleared.
    bool reconcileCachedUpdate(const std::optional<AppcastItem>& item);
    // The archive of `item` in the current environment's folder; none without a 32-byte key.
    std::optional<DownloadedUpdateArchive> updateArchive(const AppcastItem& item) const;
    // Whether `error` says the live feed of the current environment could not
    // be reached while it was being fetched.
    bool isOfflineFeedError(const UpdateError& error) const;
    static bool isNoUpdateFoundError(const UpdateError& error);

    // Serves `prepared` through the environment's relay and publishes it,
    // unless `generation` or `environment` is no longer current.
    QCoro::Task<UpdateResult<void>> servePreparedUpdate(
        PreparedUpdate prepared, AppEnvironment environment, QUuid generation);

    // A recorded update of `folder` that may be served again, with its appcast
    // bytes; none when there is nothing to restore (marker, no record, another
    // feed or build, not newer). Fails when the record, its appcast or the
    // archive is unusable. Any thread.
    using CachedUpdate = std::pair<PreparedUpdate, QByteArray>;
    static UpdateResult<std::optional<CachedUpdate>> loadCachedPreparedUpdate(QString folder, QUrl feedURL,
        DatabaseAppVersion hostVersion, QByteArray publicKey, CancellationToken token = {},
        UpdateArchiveStorage storage = UpdateArchiveStorage());

    // For tests.
    const std::optional<PreparedUpdate>& preparedUpdate() const { return preparedUpdate_; }
    const std::optional<PreparedUpdate>& preparingUpdate() const { return preparingUpdate_; }
    std::optional<std::pair<AppEnvironment, AppcastState>> remoteAppcast() const { return remoteAppcast_; }
    bool isRestoring() const { return restoreTask_.isValid(); }
    bool isReplaying() const { return replay_.has_value(); }
    const UpdateArchiveRelay* relay(AppEnvironment environment) const;
    const UpdateArchiveDownload& download() const { return *download_; }
    StandardUpdateUserDriver* backgroundProgressDriver() const { return backgroundProgressDriver_.data(); }
    QUuid cacheGeneration() const { return cacheGeneration_; }

private:
    struct Replay {
        PreparedUpdate update;
        QUrl feedURL;
    };

    bool hasUsableKey() const;
    QByteArray usableKey() const;
    UpdateArchiveStorage archiveStorage() const;
    void post(const UpdateSettingsState& state) const;

    // The preparation and its continuations.
    void startBackgroundPreparation(
        SoftwareUpdater& updater, PreparedUpdate prepared, DownloadedUpdateArchive archive, AppEnvironment environment);
    void reportArchiveDownloadState(AppEnvironment environment, const UpdateSettingsState& state);
    void finishBackgroundArchivePreparation(QPointer<SoftwareUpdater> updater, QUuid generation,
        PreparedUpdate prepared, AppEnvironment environment, const UpdateResult<QString>& outcome);
    static QCoro::Task<UpdateResult<void>> revalidatePreparedUpdate(QPointer<UpdaterDelegate> self,
        PreparedUpdate prepared, AppEnvironment environment, QUuid generation, UpdateDownloadPolicy policy,
        DownloadedUpdateArchive::ReportHandler report, CancellationToken token);
    static QCoro::Task<> serveBackgroundPreparedUpdate(QPointer<UpdaterDelegate> self,
        QPointer<SoftwareUpdater> updater, QUuid generation, PreparedUpdate prepared, AppEnvironment environment,
        bool userInitiated);
    static void resumePreparedUpdateReplay(QPointer<UpdaterDelegate> self, QPointer<SoftwareUpdater> updater,
        QUuid generation, AppEnvironment environment, bool userInitiated);

    // The restore.
    static QCoro::Task<> runRestore(QPointer<UpdaterDelegate> self);
    QCoro::Task<> restoreCachedUpdate();

    // Closes the progress window of the own download (it goes later, as it may be the caller).
    void dismissBackgroundProgress();
    UpdateDownloadPolicy downloadPolicy() const;

    std::shared_ptr<UserDefaults> defaults_;
    QString archiveDirectory_;
    std::optional<QByteArray> publicKey_;
    DatabaseAppVersion hostVersion_;
    Options options_;
    std::map<AppEnvironment, std::unique_ptr<UpdateArchiveRelay>> relays_;
    std::unique_ptr<UpdateArchiveDownload> download_;
    QPointer<StandardUpdateUserDriver> backgroundProgressDriver_;
    UpdateDownloadProgress displayedProgress_;
    std::optional<PreparedUpdate> preparedUpdate_;
    std::optional<PreparedUpdate> preparingUpdate_;
    std::optional<Replay> replay_;
    std::optional<std::pair<AppEnvironment, AppcastState>> remoteAppcast_;
    bool offlineFallbackApproved_ = false;
    QUuid cacheGeneration_;
    std::optional<QString> replayedArchive_;
    std::function<void()> resumePreparedUpdate_;
    SharedTask<void> restoreTask_;
    // Cancelled when the delegate goes: a load still running stops early.
    CancellationSource lifetime_;
};

} // namespace vx
