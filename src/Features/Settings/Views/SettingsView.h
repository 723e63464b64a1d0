#pragma once

#include "Shared/Config/AppEnvironment.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace vx {

class AnalyticsService;
class ClipboardMonitor;
class DefaultTorrentClientManager;
class DownloadPathManager;
class LaunchAtLoginManager;
class SystemNotificationManager;
class UpdateSettingsStore;
class UserDefaults;

// The settings window's content: a scrolling column of five cards (System,
// Updates, General, Downloads, Legal) over the stored settings.
//
// Every control shows its stored value. A change the user makes is compared
// with the stored value first; an equal value does nothing, another one is
// stored, logged, reported ("settings_changed" with "setting_key" and "value")
// and handed to the service that acts on it. Values that this view reads back
// from the system (the default handler, the login item) only update the
// controls: they never run a reaction, so a read-back never registers the
// login item again. Main thread only.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize contentSize { 640, 700 };

    static constexpr const char* downloadPathKey = "downloadPath";
    static constexpr const char* seedAfterDownloadKey = "seedAfterDownload";
    static constexpr const char* clipboardMonitoringKey = "clipboardMagnetMonitoringEnabled";
    static constexpr const char* notificationsEnabledKey = "notificationsEnabled";
    static constexpr const char* makeDefaultTorrentClientKey = "makeDefaultTorrentClient";
    static constexpr const char* launchAtLoginKey = "launchAtLoginEnabled";
    static constexpr const char* languagePreferenceKey = "settingsLanguagePreference";
    static constexpr const char* appearanceModeKey = "settingsAppearanceMode";

    struct Dependencies {
        std::shared_ptr<UserDefaults> defaults; // the store every setting lives in
        UpdateSettingsStore* updateStore = nullptr; // none: no Updates card
        AnalyticsService* analytics = nullptr; // none: nothing is reported
        DefaultTorrentClientManager* defaultClient = nullptr;
        LaunchAtLoginManager* launchAtLogin = nullptr;
        ClipboardMonitor* clipboard = nullptr; // none: the setting is only stored
        SystemNotificationManager* notifications = nullptr;
        DownloadPathManager* downloadPaths = nullptr;
        QString displayName; // the product's name in the System card's texts
        // Makes a language choice take effect (stores it and retranslates every
        // window); empty: applyLanguagePreference() on `defaults`.
        std::function<void(AppLanguagePreference)> applyLanguage;
        // Applies an appearance raw value; empty: AppearanceManager::apply().
        std::function<void(const QString&)> applyAppearance;
        // The Legal card's button: opens the licences window.
        std::function<void()> openLicenses;
        // Replaces the event loop of the application-modal folder panel (tests
        // answer the panel in it); empty: the panel's own loop.
        std::function<void(QDialog&)> runModalFolderPanel;
    };

    explicit SettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~SettingsView() override;

    // "Settings", in the chosen language.
    QString windowTitleText() const;
    // The chosen language's locale; a stored value that names no choice counts as follow-system.
    AppLocale chosenLocale() const;

    // ---- The settings alert (the only way this window shows a failure) --------

    void presentSettingsAlert(const QString& title, const QString& message);
    QString settingsAlertTitle() const { return settingsAlertTitle_; }
    std::optional<QString> settingsAlertMessage() const { return settingsAlertMessage_; }
    QMessageBox* settingsAlert() const { return alert_.data(); }

    // ---- System card -------------------------------------------------------------

    void syncDefaultTorrentClientState();
    void syncLaunchAtLoginState();
    // The default-client row's button: asks to become the default handler.
    void requestDefaultTorrentClient();
    // The window became the active one: the default handler may have changed meanwhile.
    void handleWindowDidBecomeKey();
    bool isSyncingLaunchAtLoginToggle() const { return isSyncingLaunchAtLoginToggle_; }

    // ---- User changes (what the controls call) -----------------------------------

    void changeSeedAfterDownload(bool enabled);
    void changeClipboardMagnetMonitoring(bool enabled);
    void changeNotificationsEnabled(bool enabled);
    void changeLaunchAtLogin(bool enabled);
    void changeLanguagePreference(AppLanguagePreference preference);
    void changeAppearanceMode(AppAppearanceMode mode);

    // ---- Download folder ---------------------------------------------------------

    // The download-folder field's action: the folder panel, as a sheet on the
    // active window, else application-modal.
    void chooseDownloadFolder();
    // The panel's completion: `folder` is the confirmed folder, none when cancelled.
    void handleDownloadFolderSelection(bool confirmed, const std::optional<QString>& folder);
    // The folder as the field shows it: normalised, the home folder as "~".
    QString displayedDownloadPath() const;
    // `path` with a leading `home` folder written as "~".
    static QString abbreviatedPath(const QString& path, const QString& home);

Q_SIGNALS:
    // A folder chosen in the panel was stored; `path` is the one now in use.
    void downloadPathChanged(const QString& path);
    // The window title's language changed.
    void windowTitleTextChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildContent();
    QWidget* makeSystemCard();
    QWidget* makeUpdatesCard();
    QWidget* makeGeneralCard();
    QWidget* makeDownloadsCard();
    QWidget* makeLegalCard();
    void retranslate();
    // Shows every stored value in its control; runs no reaction.
    void refreshControls();
    void handleAppear();

    bool storedBool(const char* key, bool fallback) const;
    QString storedString(const char* key, const QString& fallback) const;
    void store(const char* key, const QVariant& value);
    void logChange(const QString& message, int line);
    void reportChange(const QString& settingKey, const QString& value);
    void breadcrumb(const QString& message, const QString& category, const QVariantMap& data = {});

    void setDefaultTorrentClient(bool enabled, bool previousValue);
    void applyLaunchAtLoginChange(bool from, bool to);
    // Stores a value read back from the login item, marking the write as the
    // system's until the next turn of the event loop.
    void storeLaunchAtLoginFromSystem(bool enabled);
    void handleAlertFinished();

    Dependencies deps_;
    bool isSyncingLaunchAtLoginToggle_ = false;
    QString settingsAlertTitle_;
    std::optional<QString> settingsAlertMessage_;
    QPointer<QMessageBox> alert_;

    struct Controls;
    std::unique_ptr<Controls> controls_;
};

} // namespace vx
