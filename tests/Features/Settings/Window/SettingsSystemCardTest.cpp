#include "SettingsWindowTestSupport.h"

#include "Features/Settings/Views/SettingsDefaultTorrentClientRow.h"
#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/UI/Windows/MessageBoxTitleWidth.h"

#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

namespace vx::test {
namespace {

    using SystemCard = SettingsWindowFixture;

    SettingsDefaultTorrentClientRow* defaultRow(SettingsView& view)
    {
        return view.findChild<SettingsDefaultTorrentClientRow*>(QStringLiteral("settingsDefaultClientRow"));
    }
    SettingsToggleRow* loginRow(SettingsView& view)
    {
        return view.findChild<SettingsToggleRow*>(QStringLiteral("settingsLaunchAtLoginRow"));
    }

    void activate(QWidget* window)
    {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activation);
    }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    TEST_F(SystemCard, TheRowsNameTheApplication)
    {
        SettingsView& settings = openWindow();
        EXPECT_EQ(defaultRow(settings)->title(), QStringLiteral("Make Vendrel your default torrent client"));
        EXPECT_EQ(loginRow(settings)->title(), QStringLiteral("Start Vendrel when you log in"));
        EXPECT_EQ(settings.findChild<SettingsToggleRow*>(QStringLiteral("settingsClipboardRow"))->title(),
            QStringLiteral("Allow Vendrel to access your clipboard to start the download task"));
    }

    // "Make default" writes both associations and shows the badge; pressing
    // again while default asks nothing.
    TEST_F(SystemCard, MakeDefaultWritesBothAssociations)
    {
        SettingsView& settings = openWindow();
        SettingsDefaultTorrentClientRow* row = defaultRow(settings);
        ASSERT_FALSE(row->isDefault());
        row->makeDefaultButton()->click();

        const QString list = QString::fromUtf8(readFile(mimeAppsPath()));
        EXPECT_TRUE(list.contains(QStringLiteral("application/x-bittorrent=com.vendrel.client-macOS.desktop")))
            << list.toStdString();
        EXPECT_TRUE(list.contains(QStringLiteral("x-scheme-handler/magnet=com.vendrel.client-macOS.desktop")))
            << list.toStdString();
        EXPECT_TRUE(row->isDefault());
        EXPECT_TRUE(defaults->value(QStringLiteral("makeDefaultTorrentClient")).toBool());
        EXPECT_EQ(settingsChanges(), QStringList { QStringLiteral("default_torrent_client=enabled") });

        settings.requestDefaultTorrentClient();
        EXPECT_EQ(settingsChanges().size(), 1);
    }

    // A mimeapps.list that cannot be written: the row stays as it was and the
    // alert gives the manager's text, which names the file and the reason.
    TEST_F(SystemCard, AnUnwritableAssociationFileShowsTheManagersText)
    {
        ASSERT_TRUE(QDir().mkpath(mimeAppsPath()));
        SettingsView& settings = openWindow();
        defaultRow(settings)->makeDefaultButton()->click();

        EXPECT_FALSE(defaultRow(settings)->isDefault());
        EXPECT_FALSE(defaults->value(QStringLiteral("makeDefaultTorrentClient")).toBool());
        EXPECT_TRUE(settingsChanges().isEmpty());
        QMessageBox* alert = settings.settingsAlert();
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text(), QStringLiteral("Default Torrent Client"));
        EXPECT_EQ(alert->informativeText(),
            AppBrand::displayName()
                + QStringLiteral(" could not become the default app for .torrent files.\n"
                                 "Couldn’t read ~/.config/mimeapps.list: file to open is a directory"));
    }

    // The alert is wide enough for the window manager's title bar to show its
    // whole title, in every language: Qt would size it by its texts alone
    // and cut a title longer than the message's first word.
    TEST_F(SystemCard, TheAlertKeepsRoomForItsTitleInEveryLanguage)
    {
        ASSERT_TRUE(QDir().mkpath(mimeAppsPath()));
        const AppLanguagePreference languages[]
            = { AppLanguagePreference::English, AppLanguagePreference::German, AppLanguagePreference::Russian };
        for (const AppLanguagePreference language : languages) {
            SCOPED_TRACE(language.rawValue().toStdString());
            applyLanguagePreference(language, *defaults);
            SettingsView& settings = openWindow();
            defaultRow(settings)->makeDefaultButton()->click();
            QMessageBox* alert = settings.settingsAlert();
            ASSERT_TRUE(alert);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
            EXPECT_NE(alert->windowTitle(), QString());
            // The title as the window manager draws it: bold, with the
            // application's name after it, beside the bar's icon and buttons.
            QFont bold = alert->font();
            bold.setBold(true);
            const int title = QFontMetrics(bold).horizontalAdvance(shownWindowTitle(alert->windowTitle()));
            EXPECT_GE(alert->width(), title + kTitleBarControlsWidth) << alert->windowTitle().toStdString();
            alert->close();
            presenter.reset();
        }
    }

    // Another application made default while the window was open: on the
    // next activation the row shows it, and nothing is reported.
    TEST_F(SystemCard, AnotherHandlerSeenOnActivationShowsNotDefaultSilently)
    {
        SettingsView& settings = openWindow();
        defaultRow(settings)->makeDefaultButton()->click();
        ASSERT_TRUE(defaultRow(settings)->isDefault());
        analyticsClient->events.clear();

        writeFile(mimeAppsPath(),
            "[Default Applications]\napplication/x-bittorrent=org.other.Client.desktop\n"
            "x-scheme-handler/magnet=org.other.Client.desktop\n");
        activate(presenter->window());
        EXPECT_FALSE(defaultRow(settings)->isDefault());
        EXPECT_FALSE(defaults->value(QStringLiteral("makeDefaultTorrentClient")).toBool());
        EXPECT_TRUE(analyticsClient->events.empty());
        EXPECT_EQ(QString::fromUtf8(readFile(mimeAppsPath())).count(QStringLiteral("org.other.Client.desktop")), 2);
    }

    // The login switch writes the autostart entry and removes it again.
    TEST_F(SystemCard, TheLoginSwitchWritesAndRemovesTheAutostartEntry)
    {
        SettingsView& settings = openWindow();
        SettingsToggleRow* row = loginRow(settings);
        ASSERT_FALSE(row->isOn());
        row->toggle()->click();
        EXPECT_TRUE(QFileInfo(autostartPath()).isFile());
        EXPECT_TRUE(readFile(autostartPath()).contains("Exec="));
        EXPECT_TRUE(row->isOn());
        EXPECT_TRUE(settings.isSyncingLaunchAtLoginToggle());
        ASSERT_TRUE(waitUntil([&] { return !settings.isSyncingLaunchAtLoginToggle(); }));

        row->toggle()->click();
        EXPECT_FALSE(QFileInfo::exists(autostartPath()));
        EXPECT_FALSE(row->isOn());
        EXPECT_EQ(settingsChanges(),
            (QStringList { QStringLiteral("launch_at_login=enabled"), QStringLiteral("launch_at_login=disabled") }));
        EXPECT_EQ(settings.settingsAlert(), nullptr);
    }

    // An autostart folder that is a file (no user can write into it, root
    // included): the switch turns back and the alert gives the system's text.
    TEST_F(SystemCard, AnAutostartFolderThatIsAFileTurnsTheSwitchBack)
    {
        writeFile(userFolders.configHome() + QStringLiteral("/autostart"), "not a folder");
        SettingsView& settings = openWindow();
        SettingsToggleRow* row = loginRow(settings);
        row->toggle()->click();

        EXPECT_FALSE(row->isOn());
        EXPECT_FALSE(defaults->value(QStringLiteral("launchAtLoginEnabled")).toBool());
        EXPECT_TRUE(settingsChanges().isEmpty());
        QMessageBox* alert = settings.settingsAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), QStringLiteral("Start at Login"));
        EXPECT_FALSE(alert->informativeText().isEmpty());
        EXPECT_TRUE(QFileInfo(userFolders.configHome() + QStringLiteral("/autostart")).isFile());
    }

    // The read-backs (opening, activation) only show the entry's state: they
    // never write the entry again, nor report anything.
    TEST_F(SystemCard, ReadBacksNeverRewriteTheAutostartEntry)
    {
        {
            SettingsView& settings = openWindow();
            loginRow(settings)->toggle()->click();
        }
        ASSERT_TRUE(QFileInfo(autostartPath()).isFile());
        const QByteArray edited = readFile(autostartPath()) + "# kept as the user left it\n";
        writeFile(autostartPath(), edited);
        analyticsClient->events.clear();
        log.clear();
        presenter.reset();

        SettingsView& reopened = openWindow();
        activate(presenter->window());
        EXPECT_TRUE(loginRow(reopened)->isOn());
        EXPECT_EQ(readFile(autostartPath()), edited);

        // Removed outside: shown as off, not registered again.
        QFile::remove(autostartPath());
        presenter.reset();
        SettingsView& third = openWindow();
        EXPECT_FALSE(loginRow(third)->isOn());
        EXPECT_FALSE(defaults->value(QStringLiteral("launchAtLoginEnabled")).toBool());
        spinEventLoop(std::chrono::milliseconds(100));
        EXPECT_FALSE(QFileInfo::exists(autostartPath()));
        EXPECT_TRUE(settingsChanges().isEmpty());
        EXPECT_EQ(log.count(QStringLiteral("Updated launch-at-login state")), 0);
    }

} // namespace
} // namespace vx::test
