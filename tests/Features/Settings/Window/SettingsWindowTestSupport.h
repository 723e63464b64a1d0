/*
 * Gives the settings tests a home folder of their own and a fixture that runs the real managers
 * inside it. The environment variables are set while the program's globals are initialised; SetUp
 * then empties the home and builds the managers anew for each test. A test takes the dependencies,
 * adds what it needs, opens the window and reads the recorded events and log. TearDown undoes the
 * settings that reach beyond one test.
 */
#pragma once

#include "Features/Settings/Views/SettingsView.h"
#include "Features/Settings/Views/SettingsWindowPresenter.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"
#include "Shared/Platform/Desktop/XdgPaths.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "support/LogCapture.h"
#include "support/RecordedAnalytics.h"
#include "support/RecordingBreadcrumbs.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// The user's folders of the whole suite, inside a temporary folder, set before
// anything reads them: HOME (so "~" and the Downloads folder), the XDG config
// and data folders (mimeapps.list, autostart) with empty system folders, and a
// private data root for the runtime environment's settings and logs.
struct SandboxedUserFolders {
    // The X's are replaced by random characters, and the folder is deleted with this object.
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/vx-settings-home-XXXXXX") };
    SandboxedUserFolders()
    {
        const QString root = dir.path();
        // Creates the folder, parents included, before the variable names it, so no variable
        // points at a missing folder at the start.
        const auto set = [&](const char* name, const QString& relative) {
            const QString path = root + u'/' + relative;
            QDir().mkpath(path);
            qputenv(name, path.toUtf8());
        };
        set("HOME", QStringLiteral("home"));
        set("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
        set("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
        set("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
        set("XDG_CONFIG_DIRS", QStringLiteral("etc/xdg"));
        set("XDG_DATA_DIRS", QStringLiteral("usr/share"));
        set("VENDREL_TEST_DATA_ROOT", QStringLiteral("data-root"));
        // Desktop environments can have their own mimeapps.list variants, chosen by this variable;
        // unset, the results do not hang on the desktop the tests run under.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    // Must stay the same folder as the one given to XDG_CONFIG_HOME above, or tests would look in
    // the wrong place.
    QString configHome() const { return home() + QStringLiteral("/.config"); }
};

// One object for all sources that include this header. It is built before main runs and removes
// its folder at exit.
inline const SandboxedUserFolders userFolders;

inline constexpr const char* kBundleIdentifier = "com.vendrel.client-macOS";

// A settings window over the real managers, their files in the sandboxed home,
// and every event recorded.
class SettingsWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is shared by the whole process, so values from an earlier test are cleared
        // first.
        defaults = AppRuntimeEnvironment::shared().userDefaults;
        defaults->clear();
        // Wipes everything under the home, the data and cache folders included; only the config
        // and Downloads folders are made again here.
        QDir(userFolders.home()).removeRecursively();
        QDir().mkpath(userFolders.configHome());
        QDir().mkpath(downloadsPath());
        analyticsClient = std::make_shared<RecordedAnalytics>();
        analytics = makeRecordedAnalyticsService(analyticsClient, sandbox.path(QStringLiteral("analytics.ini")),
            [] { return QDateTime::currentDateTimeUtc(); });
        const XdgPaths paths = XdgPaths::system();
        defaultClient
            = std::make_unique<DefaultTorrentClientManager>(defaults, QString::fromLatin1(kBundleIdentifier), paths);
        launchAtLogin = std::make_unique<LaunchAtLoginManager>(defaults, QString::fromLatin1(kBundleIdentifier),
            QStringLiteral("Vendrel"), QStringLiteral("/opt/vendrel/bin/vendrel"), paths);
        downloadPaths = std::make_unique<DownloadPathManager>(defaults, downloadsPath(), std::nullopt);
    }

    void TearDown() override
    {
        // The window goes first: its view holds plain pointers to the managers, and the resets
        // below should not have to relabel or repaint it.
        presenter.reset();
        view.reset();
        // Language and palette hold for the whole application, so they are put back for the next
        // test. The store is cleared last, which also removes anything these resets may write.
        applyLanguagePreference(AppLanguagePreference::FollowSystem, *defaults);
        AppearanceManager::apply(QStringLiteral("light"));
        defaults->clear();
    }

    QString downloadsPath() const { return userFolders.home() + QStringLiteral("/Downloads"); }
    QString mimeAppsPath() const { return userFolders.configHome() + QStringLiteral("/mimeapps.list"); }
    QString autostartPath() const
    {
        return userFolders.configHome() + QStringLiteral("/autostart/") + QString::fromLatin1(kBundleIdentifier)
            + QStringLiteral(".desktop");
    }

    // Returns a fresh set on each call, with plain pointers to managers the fixture keeps.
    // Clipboard, notifications and update store are not filled in; a test that needs one adds it
    // before opening the window.
    SettingsView::Dependencies dependencies()
    {
        SettingsView::Dependencies d;
        d.defaults = defaults;
        d.analytics = analytics.get();
        d.defaultClient = defaultClient.get();
        d.launchAtLogin = launchAtLogin.get();
        d.downloadPaths = downloadPaths.get();
        d.displayName = QStringLiteral("Vendrel");
        d.openLicenses = [this] { ++licenseOpenings; };
        return d;
    }

    // Opens the settings window and waits until it is the active window.
    SettingsView& openWindow(SettingsView::Dependencies d)
    {
        presenter = std::make_unique<SettingsWindowPresenter>(std::move(d));
        presenter->present();
        // An ASSERT cannot be used in a function that returns a value, so a time-out is recorded
        // as a failure and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == presenter->window(); }));
        // The reference is good only until the window is closed or another one is opened.
        return *presenter->view();
    }
    SettingsView& openWindow() { return openWindow(dependencies()); }

    // The "settings_changed" pairs reported so far, as "key=value".
    QStringList settingsChanges() const
    {
        // Pairs keep the order in which they were reported; a choice of the dark mode reads
        // "appearance_mode=dark".
        QStringList pairs;
        for (const RecordedAnalytics::Event& event : analyticsClient->named(QStringLiteral("settings_changed"))) {
            pairs.append(event.parameters.value(QStringLiteral("setting_key")).toString() + u'='
                + event.parameters.value(QStringLiteral("value")).toString());
        }
        return pairs;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that is missing or cannot be opened reads the same as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestSandbox sandbox;
    // Members are destroyed from the last to the first, so the presenter goes before the managers
    // and the managers before this store.
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<RecordedAnalytics> analyticsClient;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<DefaultTorrentClientManager> defaultClient;
    std::unique_ptr<LaunchAtLoginManager> launchAtLogin;
    std::unique_ptr<DownloadPathManager> downloadPaths;
    std::unique_ptr<SettingsWindowPresenter> presenter;
    std::unique_ptr<SettingsView> view;
    RecordingBreadcrumbs breadcrumbs;
    LogCapture log;
    int licenseOpenings = 0;
};

} // namespace vx::test
