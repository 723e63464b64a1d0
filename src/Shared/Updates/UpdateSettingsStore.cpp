/*
 * Keeps the update settings and the current update state in step with the updater, and signals
 * each change. Updater signals and states posted from elsewhere arrive queued on the store's
 * thread and go through setters that compare, store, then emit. Whether the update button is
 * enabled is derived from the state, the can-check flag and the turned-off flag, so a change to
 * one of these must be followed by updateActionEnabledMayHaveChanged(). The download choice is
 * saved in the defaults and is held at false while automatic checks are off.
 */
#include "Shared/Updates/UpdateSettingsStore.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QThread>

namespace vx {

namespace {

    QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

} // namespace

UpdateSettingsStateNotifications& UpdateSettingsStateNotifications::shared()
{
    // Created once, even when several threads call at the same time, and never deleted, so stores
    // can still use it during shutdown.
    static UpdateSettingsStateNotifications* const instance = [] {
        auto* notifications = new UpdateSettingsStateNotifications;
        // Made on whichever thread posts first; it belongs to the main thread.
        if (auto* app = QCoreApplication::instance(); app && app->thread() != notifications->thread())
            notifications->moveToThread(app->thread());
        return notifications;
    }();
    return *instance;
}

// Emits on the calling thread. The stores connect queued, so the map is copied into an event and
// applied later, not inside this call.
void UpdateSettingsStateNotifications::post(const QVariantMap& userInfo)
{
    Q_EMIT posted(userInfo);
}

void UpdateSettingsStore::postStateChange(const UpdateSettingsState& state)
{
    UpdateSettingsStateNotifications::shared().post(
        { { UpdateSettingsStateNotifications::stateKey(), QVariant::fromValue(state) } });
}

UpdateSettingsStore::UpdateSettingsStore(SoftwareUpdater& updater, std::shared_ptr<UserDefaults> defaults,
    ShowBackgroundDownload showBackgroundDownload, QObject* parent)
    : QObject(parent)
    , updater_(&updater)
    , defaults_(defaults ? std::move(defaults) : AppRuntimeEnvironment::shared().userDefaults)
    , showBackgroundDownload_(std::move(showBackgroundDownload))
{
    // The fields are filled directly, without signals, so they can be read as soon as the
    // constructor returns.
    automaticallyChecksForUpdates_ = updater.automaticallyChecksForUpdates();

    // Seeded once: the updater's own automatic-install choice carries over on
    // the first launch that knows the application's key, never afterwards.
    if (!defaults_->contains(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey))) {
        // Both must be true: with checks off the seed is false whatever the updater's key says,
        // and a missing key also reads as false. Even a false seed is written, because the key's
        // presence is what stops a second seeding.
        const bool seeded = updater.automaticallyChecksForUpdates()
            && defaults_->value(QString::fromLatin1(kUpdaterAutomaticallyUpdateKey)).toBool();
        defaults_->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), seeded);
    }
    automaticallyDownloadsUpdates_ = defaults_->value(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey)).toBool();
    canCheckForUpdates_ = updater.canCheckForUpdates();
    // Must follow the line above, as the result depends on canCheckForUpdates_.
    updateActionEnabled_ = isUpdateActionEnabled();

    // Every subscription is queued onto the main thread with the store as its
    // context, so nothing is applied inside a posting call and nothing reaches
    // a store that is gone. Each flag's current value is delivered first.
    connect(&updater, &SoftwareUpdater::automaticallyChecksForUpdatesChanged, this,
        &UpdateSettingsStore::updaterAutomaticChecksDidChange, Qt::QueuedConnection);
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, this, &UpdateSettingsStore::setCanCheckProperty,
        Qt::QueuedConnection);
    connect(&updater, &SoftwareUpdater::sessionInProgressChanged, this, &UpdateSettingsStore::updaterSessionDidChange,
        Qt::QueuedConnection);
    connect(&UpdateSettingsStateNotifications::shared(), &UpdateSettingsStateNotifications::posted, this,
        &UpdateSettingsStore::statePosted, Qt::QueuedConnection);

    // Read after connecting, so a later change signalled on this thread is queued behind these
    // values and has the last word.
    const bool checks = updater.automaticallyChecksForUpdates();
    const bool canCheck = updater.canCheckForUpdates();
    const bool inProgress = updater.sessionInProgress();
    QMetaObject::invokeMethod(
        this, [this, checks] { updaterAutomaticChecksDidChange(checks); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this, canCheck] { setCanCheckProperty(canCheck); }, Qt::QueuedConnection);
    // A session already running turns the initial idle into checking; without one, idle stays idle
    // and no signal goes out.
    QMetaObject::invokeMethod(
        this, [this, inProgress] { updaterSessionDidChange(inProgress); }, Qt::QueuedConnection);

    // A saved true does not survive a start with checks off: it is set to false here and written
    // back.
    if (!updater.automaticallyChecksForUpdates())
        setAutomaticallyDownloadsUpdates(false);
}

UpdateSettingsStore::~UpdateSettingsStore() = default;

UpdateResult<void> UpdateSettingsStore::startUpdaterIfNeeded()
{
    // Having no updater counts as success.
    if (hasStartedUpdater_ || !updater_)
        return {};
    // On failure the started flag stays unset, so a later call tries again.
    UpdateResult<void> started = updater_->start();
    if (!started)
        return started;
    hasStartedUpdater_ = true;
    if (updater_->automaticallyChecksForUpdates() && !updater_->sessionInProgress())
        updater_->checkForUpdatesInBackground();
    return {};
}

void UpdateSettingsStore::turnChecksOff()
{
    if (checksTurnedOff_)
        return;
    checksTurnedOff_ = true;
    LogManager::info(
        QStringLiteral("[App] Update checks are off (VENDREL_DISABLE_EXTERNAL_SERVICES is set)"), LogCategory::App);
    // Needs the flag set above, which isUpdateActionEnabled() reads. Listeners therefore hear of
    // the disabled button before checksTurnedOff().
    updateActionEnabledMayHaveChanged();
    Q_EMIT checksTurnedOff();
}

void UpdateSettingsStore::checkForUpdates(bool showingProgress)
{
    if (checksTurnedOff_) {
        LogManager::info(QStringLiteral("[App] Check for updates not run: update checks are off "
                                        "(VENDREL_DISABLE_EXTERNAL_SERVICES is set)"),
            LogCategory::App);
        return;
    }
    // A callback that returns true has dealt with the request, so no check is started.
    if (showingProgress && showBackgroundDownload_ && showBackgroundDownload_())
        return;
    if (!updater_ || !updater_->canCheckForUpdates())
        return;
    // Shows checking at once instead of waiting for the queued session signal. With a session
    // already running the state is kept, so a download's progress is not overwritten.
    if (!updater_->sessionInProgress())
        setUpdateState(UpdateSettingsState::checking());
    updater_->checkForUpdates();
}

void UpdateSettingsStore::setAutomaticallyChecksForUpdates(bool enabled)
{
    // Compared with the updater itself, because the store's copy can lag behind a queued signal.
    if (!updater_ || enabled == updater_->automaticallyChecksForUpdates())
        return;
    updater_->setAutomaticallyChecksForUpdates(enabled);
    // Switching checks off also clears the download choice; switching them on again does not bring
    // it back.
    if (!enabled)
        setAutomaticallyDownloadsUpdates(false);
    // Read back so that the property shows what the updater really holds. Its queued signal then
    // finds an equal value and emits nothing.
    setAutomaticallyChecksProperty(updater_->automaticallyChecksForUpdates());
    LogManager::info(
        QStringLiteral("[App] Updated automatic update checks enabled=") + boolText(enabled), LogCategory::App);
}

void UpdateSettingsStore::setAutomaticallyDownloadsUpdates(bool enabled)
{
    // Asking for true while checks are off yields false; if the choice was false already, nothing
    // is written or signalled.
    const bool effective = enabled && updater_ && updater_->automaticallyChecksForUpdates();
    if (effective == automaticallyDownloadsUpdates_)
        return;
    // Only the application's key: the updater's own install setting stays as it is.
    defaults_->setValue(QString::fromLatin1(kAutomaticallyDownloadsUpdatesKey), effective);
    setAutomaticallyDownloadsProperty(effective);
    LogManager::info(
        QStringLiteral("[App] Updated automatic update downloads enabled=") + boolText(effective), LogCategory::App);
}

bool UpdateSettingsStore::isUpdateActionEnabled() const
{
    using Kind = UpdateSettingsState::Kind;
    // These cases win over the can-check flag, and turned-off checks disable the button even
    // during a download.
    if (checksTurnedOff_ || updateState_.is(Kind::Checking) || updateState_.is(Kind::Installing))
        return false;
    if (canCheckForUpdates_)
        return true;
    // The button then shows the running download's progress window.
    return updateState_.is(Kind::Downloading) || updateState_.is(Kind::Verifying);
}

void UpdateSettingsStore::updaterAutomaticChecksDidChange(bool enabled)
{
    setAutomaticallyChecksProperty(enabled);
    // Asks the updater rather than trusting the queued value, which may be old. If checks go off
    // and on again quickly, the queued false arrives while the updater is on, and the saved
    // download choice is kept.
    if (updater_ && !updater_->automaticallyChecksForUpdates())
        setAutomaticallyDownloadsUpdates(false);
}

void UpdateSettingsStore::updaterSessionDidChange(bool inProgress)
{
    // A session only moves the store between idle and checking; a state that a
    // producer posted (readyToInstall, unable, ...) outlives the session.
    if (!updateState_.is(UpdateSettingsState::Kind::Idle) && !updateState_.is(UpdateSettingsState::Kind::Checking))
        return;
    // A session's end and a posted result may arrive in either order: checking, idle, unable or
    // checking, unable both end at unable.
    setUpdateState(inProgress ? UpdateSettingsState::checking() : UpdateSettingsState::idle());
}

void UpdateSettingsStore::statePosted(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(UpdateSettingsStateNotifications::stateKey());
    // A missing key or another type must stop here, since value() would turn it into a default
    // state, idle, and wipe the current one.
    if (value.metaType() != QMetaType::fromType<UpdateSettingsState>())
        return;
    setUpdateState(value.value<UpdateSettingsState>());
}

void UpdateSettingsStore::setAutomaticallyChecksProperty(bool enabled)
{
    if (automaticallyChecksForUpdates_ == enabled)
        return;
    // Stored before emitting, so a slot that reads the property sees the new value.
    automaticallyChecksForUpdates_ = enabled;
    Q_EMIT automaticallyChecksForUpdatesChanged(enabled);
}

void UpdateSettingsStore::setAutomaticallyDownloadsProperty(bool enabled)
{
    if (automaticallyDownloadsUpdates_ == enabled)
        return;
    automaticallyDownloadsUpdates_ = enabled;
    Q_EMIT automaticallyDownloadsUpdatesChanged(enabled);
}

void UpdateSettingsStore::setCanCheckProperty(bool canCheck)
{
    if (canCheckForUpdates_ == canCheck)
        return;
    canCheckForUpdates_ = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
    updateActionEnabledMayHaveChanged();
}

void UpdateSettingsStore::setUpdateState(const UpdateSettingsState& state)
{
    // Progress counts only while downloading: going from 300 to 400 of 1000 bytes is signalled, a
    // repeated verifying is not.
    if (updateState_ == state)
        return;
    updateState_ = state;
    Q_EMIT updateStateChanged(state);
    updateActionEnabledMayHaveChanged();
}

void UpdateSettingsStore::updateActionEnabledMayHaveChanged()
{
    // Compared with the last result, so only a flip is signalled. Checking to installing stays
    // disabled and is silent; idle to checking flips to false when checks were possible.
    const bool enabled = isUpdateActionEnabled();
    if (enabled == updateActionEnabled_)
        return;
    updateActionEnabled_ = enabled;
    Q_EMIT updateActionEnabledChanged(enabled);
}

} // namespace vx
