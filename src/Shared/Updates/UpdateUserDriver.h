#pragma once

#include "Shared/Config/AppEnvironment.h"
#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/Updates/SoftwareUpdater.h"
#include "Shared/Updates/UpdateSettingsState.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace vx {

class UserDefaults;

// The user driver the application hands to the updater. It keeps the update
// state in step with the updater's cycle and adds three rules on top of the
// standard driver, whose prompts, progress window and alerts still appear:
// - a found update that is not newer than the running application (by the
//   UpdateVersion rules) is dismissed silently;
// - a build the user dismissed is not offered again by background checks in
//   the same environment for the rest of the run (a user check still shows it);
// - an updater error goes first to the offline fallback, which may offer a
//   cached update instead of the error alert.
//
// The standard driver is held, not inherited from: it lives with the windows
// (shared_ui) while this layer has no widgets, so the application builds it and
// hands it in as `standard`. Each callback posts its state through
// UpdateSettingsStore::postStateChange() first and then forwards to `standard`
// with the same arguments, except where the rules above say otherwise.
//
// Main thread only: the callbacks, the error task and the teardown.
class UpdateUserDriver : public QObject, public UpdateUserDriving {
    Q_OBJECT
public:
    // Awaits the updater delegate's offline fallback for the error; true when a
    // cached update is offered instead of the error alert.
    using PrepareOfflineFallback = std::function<QCoro::Task<bool>(UpdateError)>;

    // `hostVersion`: the running application's version; the application passes
    // DatabaseAppVersion::current(InfoBundle::main()). `defaults`: where the
    // current environment is read when an update is found (currentAppEnvironment);
    // null: the settings store of AppRuntimeEnvironment::shared().
    UpdateUserDriver(std::unique_ptr<UpdateUserDriving> standard, DatabaseAppVersion hostVersion,
        std::shared_ptr<UserDefaults> defaults = nullptr, QObject* parent = nullptr);
    ~UpdateUserDriver() override;

    // Unset when the driver is made; the application sets it right after.
    void setPrepareOfflineFallback(PrepareOfflineFallback prepare) { prepareOfflineFallback_ = std::move(prepare); }

    UpdateDownloadProgress progress() const { return progress_; }
    const UpdateReminderSession& reminderSession() const { return reminderSession_; }
    const DatabaseAppVersion& hostVersion() const { return hostVersion_; }

    void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
    void showUpdateFound(
        const AppcastItem& item, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply) override;
    void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement) override;
    // Returns at once; the fallback and the alert run afterwards on the main thread.
    void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) override;
    void showDownloadInitiated(std::function<void()> cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(quint64 expectedContentLength) override;
    void showDownloadDidReceiveData(quint64 length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) override;
    void dismissUpdateInstallation() override;

private:
    QCoro::Task<> handleUpdaterError(UpdateError error, std::function<void()> acknowledgement);

    std::unique_ptr<UpdateUserDriving> standard_;
    DatabaseAppVersion hostVersion_;
    std::shared_ptr<UserDefaults> defaults_;
    PrepareOfflineFallback prepareOfflineFallback_;
    UpdateDownloadProgress progress_;
    UpdateReminderSession reminderSession_;
};

} // namespace vx
