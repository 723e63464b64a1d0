#pragma once

#include "Shared/Updates/SoftwareUpdater.h"
#include "Shared/Updates/UpdateError.h"
#include "Shared/Updates/UpdateSettingsState.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace vx {

class UserDefaults;

// The application's own setting for downloading found updates in the
// background, a Bool in the application's settings store.
inline constexpr const char* kAutomaticallyDownloadsUpdatesKey = "automaticallyDownloadsUpdates";

// The in-process notification that carries every new update state to the
// store: name "Vendrel.updateSettingsStateDidChange", user info of one entry,
// "state", holding the UpdateSettingsState itself.
class UpdateSettingsStateNotifications : public QObject {
    Q_OBJECT
public:
    static QString name() { return QStringLiteral("Vendrel.updateSettingsStateDidChange"); }
    static QString stateKey() { return QStringLiteral("state"); }

    // The process-wide instance; it lives on the main thread. Any thread may
    // post through it: receivers that connect queued get the postings on their
    // own thread, in posting order.
    static UpdateSettingsStateNotifications& shared();

    // Emits posted(userInfo) on the calling thread, at once.
    void post(const QVariantMap& userInfo);

Q_SIGNALS:
    void posted(const QVariantMap& userInfo);

private:
    UpdateSettingsStateNotifications() = default;
};

// The one observable face of the updater for the rest of the application: it
// mirrors the updater's automatic-check and can-check flags, owns the
// application's automatic-download setting, holds the current update state and
// offers the start, check and switch operations. Views read only the store.
//
// Main thread only: its properties, operations and teardown. States posted with
// postStateChange() from any thread, and the updater's flag changes, reach the
// store later through the main thread's event loop, in order, never inside the
// posting call; a delivery after the store is gone does nothing.
//
// The updater must outlive the store (the application makes the updater first).
class UpdateSettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates NOTIFY
            automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates NOTIFY
            automaticallyDownloadsUpdatesChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(vx::UpdateSettingsState updateState READ updateState NOTIFY updateStateChanged)
    Q_PROPERTY(bool updateActionEnabled READ isUpdateActionEnabled NOTIFY updateActionEnabledChanged)
public:
    // Called by a check that shows progress; true when it showed the running
    // background download's progress window instead of starting a check.
    using ShowBackgroundDownload = std::function<bool()>;

    // `defaults` null: the settings store of AppRuntimeEnvironment::shared().
    // On first use of a settings store, seeds kAutomaticallyDownloadsUpdatesKey:
    // true only when the updater checks automatically and the updater's own
    // kUpdaterAutomaticallyUpdateKey reads true; a stored value is never changed.
    UpdateSettingsStore(SoftwareUpdater& updater, std::shared_ptr<UserDefaults> defaults,
        ShowBackgroundDownload showBackgroundDownload, QObject* parent = nullptr);
    ~UpdateSettingsStore() override;

    bool automaticallyChecksForUpdates() const { return automaticallyChecksForUpdates_; }
    bool automaticallyDownloadsUpdates() const { return automaticallyDownloadsUpdates_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    UpdateSettingsState updateState() const { return updateState_; }

    // Starts the updater once; after a success a further call does nothing. A
    // failure returns the updater's error and a later call tries again. After
    // the start, a background check runs when automatic checks are on and no
    // session is in progress.
    UpdateResult<void> startUpdaterIfNeeded();

    // The one check action. With `showingProgress` the running background
    // download's progress window is shown instead when there is one. Does
    // nothing while the updater cannot check.
    void checkForUpdates(bool showingProgress);

    // The settings window's two switches. Turning checks off turns downloads
    // off too; downloads stay off while checks are off. Each change is logged.
    void setAutomaticallyChecksForUpdates(bool enabled);
    void setAutomaticallyDownloadsUpdates(bool enabled);

    // Whether the update button and the check command are enabled.
    bool isUpdateActionEnabled() const;

    // Update checks are off in this run (VENDREL_DISABLE_EXTERNAL_SERVICES):
    // the updater is never started, the views say so, and a check asked for
    // is logged and not run. Not undone.
    void turnChecksOff();
    bool areChecksTurnedOff() const { return checksTurnedOff_; }

    // Posts `state` to the store from any thread, without holding a store.
    static void postStateChange(const UpdateSettingsState& state);

Q_SIGNALS:
    void automaticallyChecksForUpdatesChanged(bool enabled);
    void automaticallyDownloadsUpdatesChanged(bool enabled);
    void canCheckForUpdatesChanged(bool canCheck);
    void updateStateChanged(const vx::UpdateSettingsState& state);
    void updateActionEnabledChanged(bool enabled);
    void checksTurnedOff();

private:
    void setAutomaticallyChecksProperty(bool enabled);
    void setAutomaticallyDownloadsProperty(bool enabled);
    void setCanCheckProperty(bool canCheck);
    void setUpdateState(const UpdateSettingsState& state);
    void updateActionEnabledMayHaveChanged();

    void updaterAutomaticChecksDidChange(bool enabled);
    void updaterSessionDidChange(bool inProgress);
    void statePosted(const QVariantMap& userInfo);

    QPointer<SoftwareUpdater> updater_;
    std::shared_ptr<UserDefaults> defaults_;
    ShowBackgroundDownload showBackgroundDownload_;
    bool hasStartedUpdater_ = false;
    bool automaticallyChecksForUpdates_ = false;
    bool automaticallyDownloadsUpdates_ = false;
    bool canCheckForUpdates_ = false;
    bool updateActionEnabled_ = false;
    bool checksTurnedOff_ = false;
    UpdateSettingsState updateState_;
};

} // namespace vx
