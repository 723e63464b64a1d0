/*
 * Checks the desktop registrations: which application opens torrent files and magnet links,
 * whether the app starts at login, and how desktop entry values are written. The managers work on
 * files below a temporary HOME and on a separate preferences file, and the tests compare three
 * views of each change: the files, the stored setting and the log. Several tests also edit the
 * files behind a manager's back, since a sync must bring the stored setting in line with what the
 * desktop would now do.
 */
#include "PlatformTestSupport.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"
#include "Shared/Platform/Desktop/DesktopEntry.h"
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"
#include "Shared/Platform/Desktop/MimeAppsList.h"

#include "support/TestSandbox.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <unistd.h>

using namespace vx;

namespace {

const QString kAppId = QStringLiteral("com.vendrel.client-macOS");
// Built from the constant above, so the two must keep this order: constants in one file are
// initialized from top to bottom.
const QString kDesktopId = kAppId + QStringLiteral(".desktop");
const QString kTorrent = QStringLiteral("application/x-bittorrent");
// Desktops treat a URL scheme as a MIME type with this prefix, so links and files go through the
// same association lists.
const QString kMagnet = QStringLiteral("x-scheme-handler/magnet");

// A temporary HOME with its own XDG folders; nothing of the machine's is read.
struct DesktopFolderSandbox {
    // Must stay the first member, because the initializers of the paths and the preferences below
    // use it.
    test::TestSandbox sandbox;
    // The environment is built from scratch and not copied from the process. XDG_CONFIG_HOME and
    // XDG_DATA_HOME are left out, so both folders fall back to their defaults under the temporary
    // HOME.
    XdgPaths paths = [this] {
        QProcessEnvironment environment;
        environment.insert("HOME", sandbox.makeDir("home"));
        environment.insert("XDG_CONFIG_DIRS", sandbox.makeDir("etc-xdg"));
        environment.insert("XDG_DATA_DIRS", sandbox.makeDir("usr-share"));
        // The value is a list separated by colons. The GNOME entry is what brings
        // gnome-mimeapps.list into play.
        environment.insert("XDG_CURRENT_DESKTOP", "Test:GNOME");
        return XdgPaths::fromEnvironment(environment);
    }();
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path("prefs.ini"));

    QString mimeAppsPath() const { return paths.configHome + "/mimeapps.list"; }
    // Creates missing parent folders and replaces any earlier content, so a test can call it again
    // to simulate an outside edit.
    void writeFile(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison.
    QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Tells a setting that was never stored (no value) from one stored as false. The failure tests
    // rely on that difference.
    std::optional<bool> stored(const char* key) const
    {
        const QString k = QString::fromLatin1(key);
        return defaults->contains(k) ? std::optional(defaults->value(k).toBool()) : std::nullopt;
    }
};

// Wraps the sandbox as a fixture. The sandbox stays a type of its own so that the table-driven
// failure test can make a new one for each case.
class DesktopFolders : public ::testing::Test, protected DesktopFolderSandbox { };

TEST_F(DesktopFolders, XdgDefaultsAndRelativeValues)
{
    QProcessEnvironment environment;
    environment.insert("HOME", "/home/u");
    environment.insert("XDG_CONFIG_HOME", "relative/ignored");
    environment.insert("XDG_DATA_DIRS", "/a:relative:/b");
    // The relative configuration folder is ignored in favour of the default under HOME, and the
    // relative entry between /a and /b is dropped while its neighbours stay. Variables that are
    // not set take their default folders.
    const XdgPaths p = XdgPaths::fromEnvironment(environment);
    EXPECT_EQ(p.configHome, "/home/u/.config");
    EXPECT_EQ(p.dataHome, "/home/u/.local/share");
    EXPECT_EQ(p.configDirs, QStringList { "/etc/xdg" });
    EXPECT_EQ(p.dataDirs, (QStringList { "/a", "/b" }));
}

TEST_F(DesktopFolders, MimeAppsFilesAreReadInPrecedenceOrder)
{
    EXPECT_EQ(MimeAppsList::defaultApplication(paths, kTorrent), std::nullopt);
    // Each step adds a file that outranks the earlier ones without removing them, so the answer
    // changes only through precedence. This first one is the system-wide list.
    writeFile(paths.dataDirs.first() + "/applications/mimeapps.list",
        "[Default Applications]\napplication/x-bittorrent=system.desktop;\n");
    EXPECT_EQ(MimeAppsList::defaultApplication(paths, kTorrent), "system.desktop");
    // The user's list wins over the system's. The first of its two defaults is taken with the
    // leading space trimmed, and the added association above it does not count as a default.
    writeFile(mimeAppsPath(),
        "[Added Associations]\napplication/x-bittorrent=added.desktop;\n"
        "[Default Applications]\napplication/x-bittorrent= user.desktop;other.desktop;\n");
    EXPECT_EQ(MimeAppsList::defaultApplication(paths, kTorrent), "user.desktop");
    // The list named after the current desktop comes before the user's general one. The missing
    // semicolon at the end of the value is accepted.
    writeFile(
        paths.configHome + "/gnome-mimeapps.list", "[Default Applications]\napplication/x-bittorrent=gnome.desktop\n");
    EXPECT_EQ(MimeAppsList::defaultApplication(paths, kTorrent), "gnome.desktop");
}

TEST_F(DesktopFolders, WritingKeepsTheRestOfTheFile)
{
    writeFile(mimeAppsPath(),
        "# mine\n[Default Applications]\ntext/plain=editor.desktop;\n"
        "application/x-bittorrent=other.desktop;\n\n[Added Associations]\nimage/png=viewer.desktop;\n");
    // No value means no error. The torrent type already has a line to extend, while the magnet
    // type has none and needs a new one.
    ASSERT_EQ(MimeAppsList::setDefaultApplication(paths, kTorrent, kDesktopId), std::nullopt);
    ASSERT_EQ(MimeAppsList::setDefaultApplication(paths, kMagnet, kDesktopId), std::nullopt);
    // Our entry goes in front and the previous application stays behind it as the next choice. The
    // new magnet line lands at the end of its section, ahead of the blank line, and the comment
    // and the other section are untouched.
    EXPECT_EQ(readFile(mimeAppsPath()),
        "# mine\n[Default Applications]\ntext/plain=editor.desktop;\n"
        "application/x-bittorrent=com.vendrel.client-macOS.desktop;other.desktop;\n"
        "x-scheme-handler/magnet=com.vendrel.client-macOS.desktop;\n\n"
        "[Added Associations]\nimage/png=viewer.desktop;\n");
}

TEST_F(DesktopFolders, DefaultClientSetReadBackAndOutsideChange)
{
    DefaultTorrentClientManager manager(defaults, kAppId, paths);
    test::LogCapture log;
    // The three flags are default, torrent and magnet, in the order the log prints them. The first
    // one is true only when both handlers are ours.
    EXPECT_EQ(manager.syncStoredPreference(), (DefaultTorrentClientState { false, false, false }));
    // The first sync stores an explicit false where there was no value before.
    EXPECT_EQ(stored(DefaultTorrentClientManager::settingKey), false);

    const auto result = manager.setEnabled(true);
    ASSERT_TRUE(std::holds_alternative<DefaultTorrentClientState>(result));
    EXPECT_EQ(std::get<DefaultTorrentClientState>(result), (DefaultTorrentClientState { true, true, true }));
    EXPECT_EQ(stored(DefaultTorrentClientManager::settingKey), true);
    EXPECT_TRUE(log.contains("[App] Updated default torrent client state default=true torrent=true magnet=true"));

    // Another application takes the magnet links over, outside of us.
    writeFile(mimeAppsPath(),
        readFile(mimeAppsPath())
            .replace("x-scheme-handler/magnet=" + kDesktopId, "x-scheme-handler/magnet=rival.desktop"));
    // Losing one of the two handlers is enough to stop being the default, although the torrent
    // registration still stands.
    EXPECT_EQ(manager.syncStoredPreference(), (DefaultTorrentClientState { false, true, false }));
    EXPECT_EQ(stored(DefaultTorrentClientManager::settingKey), false);
    EXPECT_TRUE(log.contains("[App] Synced default torrent client state default=false torrent=true magnet=false"));

    // Turning the setting off then succeeds and leaves the torrent-file registration.
    const auto off = manager.setEnabled(false);
    // With the magnet links gone the app is no longer the default, so nothing has to be reassigned
    // by the user and the call reports a state and not an error.
    ASSERT_TRUE(std::holds_alternative<DefaultTorrentClientState>(off));
    EXPECT_TRUE(manager.handlerState().torrent);
}

TEST_F(DesktopFolders, TurningOffWhileDefaultNeedsTheUser)
{
    DefaultTorrentClientManager manager(defaults, kAppId, paths);
    ASSERT_TRUE(std::holds_alternative<DefaultTorrentClientState>(manager.setEnabled(true)));
    test::LogCapture log;
    // Both handlers still point to us here. The manager does not pick a successor, so it returns
    // an error that asks the user to choose another application.
    const auto result = manager.setEnabled(false);
    ASSERT_TRUE(std::holds_alternative<DefaultTorrentClientManagerError>(result));
    const auto& error = std::get<DefaultTorrentClientManagerError>(result);
    EXPECT_EQ(error.kind, DefaultTorrentClientManagerError::Kind::ManualRemovalRequired);
    EXPECT_TRUE(error.localizedDescription().startsWith("To remove Vendrel Qiv as the default"));
    // The refused change leaves the setting at true, in agreement with the handlers that are still
    // registered.
    EXPECT_EQ(stored(DefaultTorrentClientManager::settingKey), true);
    EXPECT_TRUE(log.contains("[App] Default torrent client removal requires manual system reassignment"));
}

TEST_F(DesktopFolders, WithoutAnIdWeAreNeverTheDefault)
{
    // Neither our id nor any handler is known: that is not "default".
    DefaultTorrentClientManager manager(defaults, std::nullopt, paths);
    EXPECT_EQ(manager.syncStoredPreference(), (DefaultTorrentClientState { false, false, false }));
    test::LogCapture log;
    const auto result = manager.setEnabled(true);
    ASSERT_TRUE(std::holds_alternative<DefaultTorrentClientManagerError>(result));
    // Without an id there is no desktop entry name to register, which is reported as its own kind
    // of error.
    EXPECT_EQ(std::get<DefaultTorrentClientManagerError>(result).kind,
        DefaultTorrentClientManagerError::Kind::MissingBundleIdentifier);
    EXPECT_TRUE(log.contains("[App] Missing bundle identifier while setting default torrent client"));
}

// A registration that cannot be written says in words which file failed and
// why, as the system puts it; the torrent step fails first and nothing is
// stored.
TEST(DesktopFolderErrors, AFailedRegistrationNamesTheFileAndTheSystemsReason)
{
    struct Case {
        const char* name;
        // Spoils the configuration folder of a new sandbox before the manager is created.
        std::function<void(DesktopFolderSandbox&)> arrange;
        QString line; // the description's second line
        bool skipAsRoot = false; // root writes where the permissions say no
    };
    const Case cases[] = {
        { "a plain file where the configuration folder should be",
            [](DesktopFolderSandbox& f) {
                QDir().mkpath(QFileInfo(f.paths.configHome).absolutePath());
                // With a plain file in the folder's place, nothing can be created below it, and
                // the system answers that it is not a directory.
                f.writeFile(f.paths.configHome, "not a folder");
            },
            "Couldn’t write ~/.config/mimeapps.list: Not a directory" },
        { "a folder named like the file", [](DesktopFolderSandbox& f) { QDir().mkpath(f.mimeAppsPath()); },
            "Couldn’t read ~/.config/mimeapps.list: file to open is a directory" },
        { "a configuration folder that is not writable",
            [](DesktopFolderSandbox& f) {
                QDir().mkpath(f.paths.configHome);
                // The owner may list and enter the folder but not write to it, so no file can be
                // created inside.
                QFile::setPermissions(f.paths.configHome, QFile::ReadOwner | QFile::ExeOwner);
            },
            "Couldn’t write ~/.config/mimeapps.list: Permission denied", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.skipAsRoot && ::geteuid() == 0)
            continue;
        // A sandbox for each case keeps one case's obstacle from affecting the next.
        DesktopFolderSandbox f;
        c.arrange(f);
        DefaultTorrentClientManager manager(f.defaults, kAppId, f.paths);
        test::LogCapture log;
        const auto result = manager.setEnabled(true);
        // Gives the owner write access again so that the sandbox can be cleaned up. It comes
        // before the assertions because a failing one would leave the test without restoring it.
        QFile::setPermissions(f.paths.configHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(std::holds_alternative<DefaultTorrentClientManagerError>(result));
        const auto& error = std::get<DefaultTorrentClientManagerError>(result);
        EXPECT_EQ(error.kind, DefaultTorrentClientManagerError::Kind::FailedToSetTorrentFileDefault);
        EXPECT_NE(error.status, 0);
        // The first line is the same in every case and the second names the file and the reason.
        // The temporary home appears as ~, which keeps the expected text free of the sandbox's
        // real path.
        EXPECT_EQ(error.localizedDescription(),
            QStringLiteral("Vendrel Qiv could not become the default app for .torrent files.\n") + c.line);
        // An optional counts as true when it holds a value, even false, so this passes only when
        // nothing was stored.
        EXPECT_FALSE(f.stored(DefaultTorrentClientManager::settingKey));
        EXPECT_TRUE(
            log.contains("[App] Failed to set default torrent file handler status=" + QString::number(error.status)));
    }
}

TEST_F(DesktopFolders, LaunchAtLoginSetReadBackUnsetAndOutsideChange)
{
    // The program path contains a space on purpose, so that the entry written later has to quote
    // it.
    LaunchAtLoginManager manager(defaults, kAppId, "Vendrel Qiv", "/opt/My Apps/vendrel", paths);
    EXPECT_EQ(manager.autostartFilePath(), paths.configHome + "/autostart/com.vendrel.client-macOS.desktop");

    test::LogCapture log;
    // With no autostart entry present, login start counts as off, and the sync stores that as an
    // explicit false.
    EXPECT_EQ(manager.syncStoredPreference(), (LaunchAtLoginState { false, false }));
    EXPECT_EQ(stored(LaunchAtLoginManager::settingKey), false);
    EXPECT_EQ(log.count("[App] Synced launch-at-login state"), 1);
    manager.syncStoredPreference(); // matches: nothing written or logged
    EXPECT_EQ(log.count("[App] Synced launch-at-login state"), 1);

    const auto on = manager.setEnabled(true);
    ASSERT_TRUE(std::holds_alternative<LaunchAtLoginState>(on));
    EXPECT_TRUE(std::get<LaunchAtLoginState>(on).enabled);
    EXPECT_EQ(stored(LaunchAtLoginManager::settingKey), true);
    EXPECT_TRUE(log.contains("[App] Updated launch-at-login state requested=true enabled=true requiresApproval=false"));
    const QString entry = readFile(manager.autostartFilePath());
    // Only the program path is quoted. The switch needs no quoting, and it stays outside as a
    // separate argument.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/My Apps/vendrel\" --autostart\n")) << entry.toStdString();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\nName=Vendrel Qiv\n"));

    // The desktop's session settings switch it off by hiding the entry.
    writeFile(manager.autostartFilePath(), entry + "Hidden=true\n");
    // The file still exists, but an entry marked Hidden counts as deleted, so its mere presence
    // must not be read as enabled.
    EXPECT_EQ(manager.syncStoredPreference(), (LaunchAtLoginState { false, false }));
    EXPECT_EQ(stored(LaunchAtLoginManager::settingKey), false);
    EXPECT_TRUE(log.contains("[App] Synced launch-at-login state enabled=false requiresApproval=false"));

    ASSERT_TRUE(std::holds_alternative<LaunchAtLoginState>(manager.setEnabled(true)));
    const auto off = manager.setEnabled(false);
    ASSERT_TRUE(std::holds_alternative<LaunchAtLoginState>(off));
    EXPECT_FALSE(std::get<LaunchAtLoginState>(off).enabled);
    // Turning the setting off deletes the entry and does not mark it as hidden.
    EXPECT_FALSE(QFileInfo::exists(manager.autostartFilePath()));
    EXPECT_EQ(stored(LaunchAtLoginManager::settingKey), false);
}

TEST_F(DesktopFolders, LaunchAtLoginFailureLeavesTheSettingAlone)
{
    // A folder stands where the entry's folder should be created.
    writeFile(paths.configHome + "/autostart", "not a folder");
    LaunchAtLoginManager manager(defaults, kAppId, "Vendrel Qiv", "/usr/bin/vendrel", paths);
    test::LogCapture log;
    const auto result = manager.setEnabled(true);
    ASSERT_TRUE(std::holds_alternative<LaunchAtLoginManagerError>(result));
    EXPECT_FALSE(std::get<LaunchAtLoginManagerError>(result).localizedDescription().isEmpty());
    // Checks that no value was stored at all; a stored false would fail here too.
    EXPECT_FALSE(stored(LaunchAtLoginManager::settingKey));
    EXPECT_TRUE(log.contains("[App] Failed to update launch-at-login state error="));
}

// Covers two layers of escaping. Quoting an argument turns one backslash into two, and writing it
// as a string value in the file doubles them again, so a single backslash in a path ends up as
// four.
TEST(DesktopEntry, ExecArgumentsAreQuotedPerTheDesktopEntryRules)
{
    // A percent sign is doubled because it starts a field code, but it does not force quotes.
    // Spaces, semicolons and shell characters do, and an empty argument becomes a pair of quotes
    // so that it is not lost.
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        { "/usr/bin/vendrel", "/usr/bin/vendrel" },
        { "--autostart", "--autostart" },
        { "/opt/My Apps/vendrel", "\"/opt/My Apps/vendrel\"" },
        { "/tmp/a\"b", "\"/tmp/a\\\"b\"" },
        { "/tmp/$HOME`x`", "\"/tmp/\\$HOME\\`x\\`\"" },
        { "/tmp/back\\slash", "\"/tmp/back\\\\slash\"" },
        { "/tmp/100%", "/tmp/100%%" },
        { "/tmp/a;rm -rf ~", "\"/tmp/a;rm -rf ~\"" },
        { "", "\"\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::quoteExecArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.quoted))
            << c.argument;

    // In the file, the quoting's backslashes are escaped once more.
    EXPECT_EQ(DesktopEntry::execValue({ "/tmp/back\\slash", "--autostart" }), "\"/tmp/back\\\\\\\\slash\" --autostart");
    // Line breaks and tabs become two-character escapes, which keeps a value on the one line that
    // its key occupies.
    EXPECT_EQ(DesktopEntry::escapeStringValue("a\nb\tc"), "a\\nb\\tc");
}

} // namespace
