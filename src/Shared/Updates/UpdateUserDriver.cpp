/*
 * Receives the updater's callbacks, turns the download and install steps into states for
 * UpdateSettingsStore, and passes the calls on to the driver held in `standard_`. Two paths branch
 * off. A found update can be answered with Dismiss before any prompt, and an error waits for an
 * offline fallback before its alert. The running download count lives in `progress_`, and
 * dismissed builds live in `reminderSession_`. Posted states reach the store later through the
 * event loop, so the forwarded call runs before the store has changed.
 */
#include "Shared/Updates/UpdateUserDriver.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Updates/UpdateSettingsStore.h"

#include <QPointer>

namespace vx {

// `standard` must not be null, since the callbacks call through it without a check.
UpdateUserDriver::UpdateUserDriver(std::unique_ptr<UpdateUserDriving> standard, DatabaseAppVersion hostVersion,
    std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent)
    , standard_(std::move(standard))
    , hostVersion_(std::move(hostVersion))
    , defaults_(defaults ? std::move(defaults) : AppRuntimeEnvironment::shared().userDefaults)
{
}

UpdateUserDriver::~UpdateUserDriver() = default;

void UpdateUserDriver::showUserInitiatedUpdateCheck(std::function<void()> cancellation)
{
    standard_->showUserInitiatedUpdateCheck(std::move(cancellation));
}

void UpdateUserDriver::showUpdateFound(
    const AppcastItem& item, const UserUpdateState& state, std::function<void(UpdateUserChoice)> reply)
{
    // 1. Not newer than what runs: answered without a word, nothing recorded.
    const std::optional<DatabaseAppVersion> version = UpdateVersion::version(item);
    // An item without a usable version counts as not newer. With 2.0 (200) running, an offer of
    // 2.1 (200) also stops here, because its build is not higher. This applies to user checks too.
    if (!version || !UpdateVersion::isNewer(*version, hostVersion_)) {
        reply(UpdateUserChoice::Dismiss);
        return;
    }
    // 2. The environment of this offer; a dismissal is remembered under it even
    // when the environment changes while the prompt is open.
    const AppEnvironment environment = currentAppEnvironment(*defaults_);
    // 3. Dismissed earlier in this run: background checks stay quiet about it.
    if (!state.userInitiated && reminderSession_.isDeferred(item.versionString, environment)) {
        reply(UpdateUserChoice::Dismiss);
        return;
    }
    // 4. Already downloaded (or installing): the update waits to be installed.
    if (state.stage != UserUpdateState::NotDownloaded)
        UpdateSettingsStore::postStateChange(UpdateSettingsState::readyToInstall());
    // 5. The standard prompt, with the choice noted on its way back.
    QPointer<UpdateUserDriver> self(this);
    // A copy, because the reply may come after this call has returned and `item` is only a
    // reference.
    const QString versionString = item.versionString;
    // The reply must reach the updater even when this driver is gone by then; only the recording
    // depends on `self`. Recording comes first, so anything the reply sets off already finds the
    // dismissal.
    auto recordingReply = [self, versionString, environment, reply = std::move(reply)](UpdateUserChoice choice) {
        if (self)
            self->reminderSession_.record(choice, versionString, environment);
        reply(choice);
    };
    standard_->showUpdateFound(item, state, std::move(recordingReply));
}

void UpdateUserDriver::showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement)
{
    standard_->showUpdateNotFound(error, std::move(acknowledgement));
}

void UpdateUserDriver::showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement)
{
    // No state here: the updater delegate posts `unable` where an update fails.
    QMetaObject::invokeMethod(
        this,
        [this, error, acknowledgement = std::move(acknowledgement)] { handleUpdaterError(error, acknowledgement); },
        Qt::QueuedConnection);
}

// Both parameters are taken by value: the coroutine can be suspended long after the queued call
// that started it has ended, and references would dangle.
QCoro::Task<> UpdateUserDriver::handleUpdaterError(UpdateError error, std::function<void()> acknowledgement)
{
    QPointer<UpdateUserDriver> self(this);
    if (prepareOfflineFallback_) {
        // The local copy keeps the callable and its captures alive across the await, even if the
        // member is replaced or the driver is destroyed meanwhile.
        const PrepareOfflineFallback prepare = prepareOfflineFallback_;
        const bool offered = co_await prepare(error);
        // The driver may have been deleted during the await, so no member may be touched before
        // this test.
        if (!self)
            co_return;
        if (offered) {
            // The cached update is offered instead; the error is not shown.
            acknowledgement();
            co_return;
        }
    }
    self->standard_->showUpdaterError(error, std::move(acknowledgement));
}

void UpdateUserDriver::showDownloadInitiated(std::function<void()> cancellation)
{
    // Starts each download from zero; otherwise a second download would add to the bytes of the
    // first.
    progress_ = {};
    UpdateSettingsStore::postStateChange(UpdateSettingsState::downloading(progress_));
    standard_->showDownloadInitiated(std::move(cancellation));
}

void UpdateUserDriver::showDownloadDidReceiveExpectedContentLength(quint64 expectedContentLength)
{
    progress_.expected = expectedContentLength;
    UpdateSettingsStore::postStateChange(UpdateSettingsState::downloading(progress_));
    standard_->showDownloadDidReceiveExpectedContentLength(expectedContentLength);
}

void UpdateUserDriver::showDownloadDidReceiveData(quint64 length)
{
    // `length` is the size of one chunk, not a total: chunks of 400 and 600 bytes leave `received`
    // at 1000.
    progress_.received += length;
    UpdateSettingsStore::postStateChange(UpdateSettingsState::downloading(progress_));
    standard_->showDownloadDidReceiveData(length);
}

void UpdateUserDriver::showDownloadDidStartExtractingUpdate()
{
    UpdateSettingsStore::postStateChange(UpdateSettingsState::verifying());
    standard_->showDownloadDidStartExtractingUpdate();
}

void UpdateUserDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateUserChoice)> reply)
{
    UpdateSettingsStore::postStateChange(UpdateSettingsState::readyToInstall());
    standard_->showReadyToInstallAndRelaunch(std::move(reply));
}

void UpdateUserDriver::showInstallingUpdate(
    bool applicationTerminated, std::function<void()> retryTerminatingApplication)
{
    UpdateSettingsStore::postStateChange(UpdateSettingsState::installing());
    standard_->showInstallingUpdate(applicationTerminated, std::move(retryTerminatingApplication));
}

void UpdateUserDriver::dismissUpdateInstallation()
{
    // Posts no state, so closing the standard driver's windows leaves the last posted state
    // standing.
    standard_->dismissUpdateInstallation();
}

} // namespace vx
