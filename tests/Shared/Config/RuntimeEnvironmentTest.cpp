/*
 * Checks which folders, settings file and switches a process gets from its environment variables
 * and Info entries. Fixture tests run the probe as a child, because the result depends on the
 * whole process environment and some inputs are expected to stop the process. They seed files
 * first, run the probe, then compare its JSON and what is left on disk. The plain tests at the end
 * call the static functions directly with hand-built environments, and the last one depends on
 * asking for the data root before making the environment.
 */
#include "ProbeProcess.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

using vx::AppRuntimeEnvironment;
using vx::test::isolatedEnvironment;
using vx::test::runProbe;

namespace {

// Gives each test a fresh sandbox that also holds the child's HOME, so the paths computed by the
// probe can be predicted and stay out of the real user's folders.
class RuntimeEnvironmentProcess : public ::testing::Test {
protected:
    QString home() const { return sandbox.path(QStringLiteral("home")); }
    QProcessEnvironment environment() const { return isolatedEnvironment(home()); }

    // Info entries of a made-up application, so paths don't depend on the brand built.
    QStringList withInfo(
        const QStringList& arguments, const QString& bundleIdentifier = QStringLiteral("com.example.probe"))
    {
        // The counter gives each call its own file, starting with Info-1.json, so a test can run
        // the probe several times without rewriting an earlier file.
        const QString info = vx::test::writeInfoFile(sandbox.path(QStringLiteral("Info-%1.json").arg(++infoFiles)),
            { { QStringLiteral("CFBundleIdentifier"), bundleIdentifier } });
        return QStringList { QStringLiteral("--info"), info } + arguments;
    }

    // Leaves one known key in a settings file, which later shows whether a run kept or emptied
    // that file. The QSettings object is destroyed on return, which writes the file before the
    // child starts.
    static void seedSettings(const QString& path)
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("downloadPath"), QStringLiteral("/old"));
    }

    vx::test::TestSandbox sandbox;
    int infoFiles = 0;
};

// A missing, null or non-string value comes back as an empty string, so a test that must recognise
// null looks at the JSON value itself.
QString str(const vx::test::ProbeResult& r, const char* key)
{
    return r.output.value(QLatin1String(key)).toString();
}

// A missing key reads as false. Tests that expect false therefore assert first that the probe did
// not crash, since a crashed run has no output to read.
bool flag(const vx::test::ProbeResult& r, const char* key)
{
    return r.output.value(QLatin1String(key)).toBool();
}

} // namespace

// With no XDG variables set, the folders fall back to .local/share, .cache and .config under HOME.
// The legacy data folder is the shared parent, without the bundle's own name.
TEST_F(RuntimeEnvironmentProcess, NormalRunKeepsDataConfigAndLogsInFoldersNamedAfterTheBundle)
{
    const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), environment());
    ASSERT_FALSE(r.crashed) << r.standardError.constData();
    const QString h = home();
    EXPECT_EQ(str(r, "dataRootPath"), h + QStringLiteral("/.local/share/com.example.probe"));
    EXPECT_EQ(str(r, "coreDataDirectoryPath"), h + QStringLiteral("/.local/share/com.example.probe/CoreData"));
    EXPECT_EQ(str(r, "taskLogDirectoryPath"), h + QStringLiteral("/.local/share/com.example.probe/TaskLogs"));
    EXPECT_EQ(str(r, "legacyCoreDataDirectoryPath"), h + QStringLiteral("/.local/share"));
    EXPECT_EQ(str(r, "logDirectoryPath"), h + QStringLiteral("/.cache/com.example.probe/Logs"));
    // The identifier appears twice: once as the folder and once as the name of the settings file
    // inside it.
    EXPECT_EQ(str(r, "userDefaultsPath"), h + QStringLiteral("/.config/com.example.probe/com.example.probe.ini"));
    EXPECT_FALSE(flag(r, "isTesting"));
    EXPECT_FALSE(flag(r, "disablesExternalServices"));
    EXPECT_FALSE(flag(r, "disablesTorrentSession"));
    // Nothing but the settings folder is made up front.
    EXPECT_FALSE(QDir(h + QStringLiteral("/.local/share/com.example.probe")).exists());
}

TEST_F(RuntimeEnvironmentProcess, NormalRunFollowsTheXdgFolders)
{
    auto env = environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), sandbox.path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.path(QStringLiteral("config")));
    // No --info here, so the child uses its linked entries and the expected identifier is read
    // from this binary's resource below.
    const auto r = runProbe({ QStringLiteral("runtime") }, env); // the application's own Info
    ASSERT_FALSE(r.crashed) << r.standardError.constData();
    const QString id = vx::InfoBundle::main().bundleIdentifier().value_or(QString());
    // An empty identifier would reduce the expected paths to the bare XDG folders, so the test
    // stops before comparing them.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(str(r, "dataRootPath"), sandbox.path(QStringLiteral("data/")) + id);
    EXPECT_EQ(str(r, "logDirectoryPath"), sandbox.path(QStringLiteral("cache/")) + id + QStringLiteral("/Logs"));
    EXPECT_EQ(str(r, "userDefaultsPath"),
        sandbox.path(QStringLiteral("config/")) + id + QLatin1Char('/') + id + QStringLiteral(".ini"));
}

TEST_F(RuntimeEnvironmentProcess, ExternalServicesSwitchNeedsExactlyOneAfterTrimming)
{
    // The trimmed value must equal "1": " 1 \n" switches services off, while "11" and "yes" do
    // not. An unset variable is kept apart from an empty one because they are different inputs.
    const std::pair<std::optional<QString>, bool> cases[] = {
        { QStringLiteral("1"), true },
        { QStringLiteral(" 1 \n"), true },
        { QStringLiteral("0"), false },
        { QStringLiteral(""), false },
        { QStringLiteral("11"), false },
        { QStringLiteral("yes"), false },
        { std::nullopt, false },
    };
    for (const auto& [value, disabled] : cases) {
        auto env = environment();
        if (value)
            env.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), *value);
        const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
        ASSERT_FALSE(r.crashed) << r.standardError.constData();
        EXPECT_EQ(flag(r, "disablesExternalServices"), disabled)
            << value.value_or(QStringLiteral("<unset>")).toStdString();
        // Turning external services off does not make the run a test run.
        EXPECT_FALSE(flag(r, "isTesting"));
    }
}

TEST_F(RuntimeEnvironmentProcess, IsolatedSuiteReplacesTheStandardStoreAndKeepsItsValues)
{
    const QString folder = home() + QStringLiteral("/.config/com.example.probe");
    QDir().mkpath(folder);
    // The name the suite variable below must turn into. " team/../suite 1\n" is trimmed, then each
    // slash and space becomes a hyphen while dots stay, giving "team-..-suite-1", a plain file
    // name that cannot climb out of the folder.
    seedSettings(folder + QStringLiteral("/team-..-suite-1.ini"));
    auto env = environment();
    env.insert(QStringLiteral("VENDREL_ISOLATED_USER_DEFAULTS_SUITE"), QStringLiteral(" team/../suite 1\n"));
    const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    ASSERT_FALSE(r.crashed) << r.standardError.constData();
    EXPECT_EQ(str(r, "userDefaultsPath"), folder + QStringLiteral("/team-..-suite-1.ini"));
    // The seeded key must still be listed: an isolated suite in a normal run is opened as it is,
    // unlike a test suite, which is emptied.
    EXPECT_EQ(
        r.output.value(QLatin1String("userDefaultsKeys")).toArray(), QJsonArray { QStringLiteral("downloadPath") });
    EXPECT_FALSE(flag(r, "isTesting"));
}

TEST_F(RuntimeEnvironmentProcess, TestDataRootGetsAnEmptiedSuiteNamedAfterTheFolder)
{
    const QString root = sandbox.path(QStringLiteral("My Run #2"));
    // The suite name is a fixed prefix plus the root's last folder name. In "My Run #2" both
    // spaces and the "#" become hyphens, which gives "My-Run--2".
    const QString suiteFile = root + QStringLiteral("/Preferences/com.vendrel.client-macOS.tests.My-Run--2.ini");
    QDir().mkpath(root + QStringLiteral("/Preferences"));
    seedSettings(suiteFile);
    auto env = environment();
    // The blanks, the newline and the trailing slash around the path must all be gone from the
    // reported root, or the comparisons below would fail.
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), QStringLiteral("  ") + root + QStringLiteral("/\n"));
    env.insert(QStringLiteral("VENDREL_UI_TESTING"), QStringLiteral("1")); // the data root wins
    const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    ASSERT_FALSE(r.crashed) << r.standardError.constData();
    EXPECT_EQ(str(r, "dataRootPath"), root);
    EXPECT_EQ(str(r, "coreDataDirectoryPath"), root + QStringLiteral("/CoreData"));
    EXPECT_EQ(str(r, "taskLogDirectoryPath"), root + QStringLiteral("/TaskLogs"));
    EXPECT_EQ(str(r, "logDirectoryPath"), root + QStringLiteral("/Logs"));
    // Checked on the JSON value, since str() would also give an empty string for a missing key. A
    // test root has no legacy folder to import from.
    EXPECT_TRUE(r.output.value(QLatin1String("legacyCoreDataDirectoryPath")).isNull());
    EXPECT_EQ(str(r, "userDefaultsPath"), suiteFile);
    EXPECT_TRUE(r.output.value(QLatin1String("userDefaultsKeys")).toArray().isEmpty());
    EXPECT_TRUE(flag(r, "isTesting"));
    EXPECT_TRUE(flag(r, "disablesExternalServices"));
    EXPECT_TRUE(flag(r, "disablesTorrentSession"));
    // Reads the file again from this process, so the emptying is proved on disk and not just in
    // the child's memory.
    EXPECT_FALSE(QSettings(suiteFile, QSettings::IniFormat).contains(QStringLiteral("downloadPath")));
}

TEST_F(RuntimeEnvironmentProcess, NamedTestSuiteIsUsedAsGivenAndStillEmptied)
{
    const QString root = sandbox.path(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/Preferences"));
    seedSettings(root + QStringLiteral("/Preferences/shared-suite.ini"));
    auto env = environment();
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), root);
    // Only the surrounding blanks are removed; no prefix is added to a name given this way. The
    // seeded key must vanish all the same.
    env.insert(QStringLiteral("VENDREL_TEST_USER_DEFAULTS_SUITE"), QStringLiteral(" shared-suite "));
    const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    ASSERT_FALSE(r.crashed) << r.standardError.constData();
    EXPECT_EQ(str(r, "userDefaultsPath"), root + QStringLiteral("/Preferences/shared-suite.ini"));
    EXPECT_TRUE(r.output.value(QLatin1String("userDefaultsKeys")).toArray().isEmpty());
}

// A value of blanks trims to nothing and must give a normal run, not a data root with an empty
// path.
TEST_F(RuntimeEnvironmentProcess, BlankTestDataRootCountsAsUnset)
{
    auto env = environment();
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), QStringLiteral("  \t"));
    const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    ASSERT_FALSE(r.crashed) << r.standardError.constData();
    EXPECT_FALSE(flag(r, "isTesting"));
    EXPECT_EQ(str(r, "dataRootPath"), home() + QStringLiteral("/.local/share/com.example.probe"));
}

TEST_F(RuntimeEnvironmentProcess, UiTestingGivesEachProcessItsOwnTemporaryRoot)
{
    const QString temp = sandbox.makeDir(QStringLiteral("tmp"));
    auto env = environment();
    // Replaces the TMPDIR set by environment(), so the temporary roots of this test land in its
    // own sandbox folder.
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("VENDREL_UI_TESTING"), QStringLiteral("1"));
    const auto first = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    const auto second = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    ASSERT_FALSE(first.crashed) << first.standardError.constData();
    const QString root = str(first, "dataRootPath");
    // The root's last part is the process id, a hyphen and an upper-case UUID. The temporary path
    // is escaped because characters such as dots have a meaning in a pattern, and the id comes
    // from the same run's output.
    const QRegularExpression shape(QStringLiteral("^%1/VendrelQivTests/%2-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                                       .arg(QRegularExpression::escape(temp))
                                       .arg(first.output.value(QLatin1String("pid")).toInteger()));
    EXPECT_TRUE(shape.match(root).hasMatch()) << root.toStdString();
    // The UUID keeps two launches apart, so neither can empty the other's settings.
    EXPECT_NE(str(second, "dataRootPath"), root);
    EXPECT_EQ(str(first, "logDirectoryPath"), root + QStringLiteral("/Logs"));
    // The suite is named after the root's last folder, which section() cuts out after the final
    // slash. That part has only digits, letters and hyphens, so it needs no replacement.
    EXPECT_EQ(str(first, "userDefaultsPath"),
        root + QStringLiteral("/Preferences/com.vendrel.client-macOS.tests.") + root.section(QLatin1Char('/'), -1)
            + QStringLiteral(".ini"));
    EXPECT_TRUE(flag(first, "isTesting"));
    EXPECT_TRUE(flag(first, "disablesTorrentSession"));
    EXPECT_TRUE(flag(first, "disablesExternalServices"));

    // This switch is compared without trimming, so " 1" leaves a normal run, whereas the external
    // services switch accepts blanks around its "1".
    for (const QString& value : { QStringLiteral(" 1"), QStringLiteral("true"), QStringLiteral("") }) {
        env.insert(QStringLiteral("VENDREL_UI_TESTING"), value);
        const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
        EXPECT_FALSE(flag(r, "isTesting")) << value.toStdString();
    }
}

TEST_F(RuntimeEnvironmentProcess, BundleIdentifierUnfitForAFolderStopsANormalRun)
{
    // The identifier becomes a folder name in a normal run. A slash would nest folders, "." and
    // ".." would point at the parent or above, and an empty one would add no folder. The last two
    // entries stand for a number and for no entry at all.
    const QVariant ids[]
        = { QStringLiteral(""), QStringLiteral("com/vendrel"), QStringLiteral("$(PRODUCT_BUNDLE_IDENTIFIER)"),
              QStringLiteral("."), QStringLiteral(".."), QVariant(42), QVariant() };
    for (const QVariant& id : ids) {
        QVariantMap info;
        if (id.isValid())
            info.insert(QStringLiteral("CFBundleIdentifier"), id);
        const QString file = vx::test::writeInfoFile(sandbox.path(QStringLiteral("bad.json")), info);
        const auto r = runProbe({ QStringLiteral("--info"), file, QStringLiteral("runtime") }, environment());
        EXPECT_TRUE(r.crashed) << id.toString().toStdString();
        EXPECT_TRUE(r.output.isEmpty());
        EXPECT_TRUE(r.standardError.contains("build configuration fault")) << r.standardError.constData();
        // Either wording is accepted, since the message may name the Info key or describe the
        // identifier.
        EXPECT_TRUE(r.standardError.contains("CFBundleIdentifier") || r.standardError.contains("bundle identifier"));

        // Test runs never look at the identifier.
        auto testEnv = environment();
        testEnv.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), sandbox.path(QStringLiteral("root")));
        const auto underTest = runProbe({ QStringLiteral("--info"), file, QStringLiteral("runtime") }, testEnv);
        EXPECT_FALSE(underTest.crashed) << underTest.standardError.constData();
    }
}

TEST_F(RuntimeEnvironmentProcess, ASuiteThatCannotBeOpenedStopsTheProcess)
{
    const QString root = sandbox.makeDir(QStringLiteral("root"));
    // A regular file takes the place of the Preferences folder, so the suite's settings file
    // cannot be created beneath it.
    sandbox.writeFile(QStringLiteral("root/Preferences"), "a file where the folder belongs");
    auto env = environment();
    env.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), root);
    const auto r = runProbe(withInfo({ QStringLiteral("runtime") }), env);
    EXPECT_TRUE(r.crashed);
    EXPECT_TRUE(r.standardError.contains("settings suite")) << r.standardError.constData();
}

// Two environments are used for each argument list: "off" disables external services, with blanks
// that get trimmed, and "on" is empty and so leaves them enabled.
TEST(RuntimeEnvironment, LaunchImportNeedsExternalServicesOffAndAnAbsoluteTorrentPath)
{
    QProcessEnvironment off;
    off.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), QStringLiteral(" 1 "));
    const QProcessEnvironment on;
    const QString flag = QStringLiteral("--vendrel-import-torrent");
    struct Case {
        QStringList arguments;
        std::optional<QString> expected;
    };
    // A path is accepted when, after trimming, it is absolute and ends in .torrent in any letter
    // case. It is then tidied: "/data/./x/../a.torrent" becomes "/data/a.torrent". A relative
    // path, a blank one, another extension or a missing value gives no result, and so does a
    // torrent path without the option before it.
    const Case cases[] = {
        { { QStringLiteral("app"), flag, QStringLiteral("/data/My File.TORRENT") },
            QStringLiteral("/data/My File.TORRENT") },
        { { QStringLiteral("app"), flag, QStringLiteral("  /data/./x/../a.torrent\n") },
            QStringLiteral("/data/a.torrent") },
        { { QStringLiteral("app"), flag, QStringLiteral("relative/a.torrent") }, std::nullopt },
        { { QStringLiteral("app"), flag, QStringLiteral("   ") }, std::nullopt },
        { { QStringLiteral("app"), flag, QStringLiteral("/data/a.mkv") }, std::nullopt },
        { { QStringLiteral("app"), flag }, std::nullopt },
        { { QStringLiteral("app"), QStringLiteral("/data/a.torrent") }, std::nullopt },
        // After "--" the option is a file name, as the launch request reads it.
        { { QStringLiteral("app"), QStringLiteral("--"), flag, QStringLiteral("/data/a.torrent") }, std::nullopt },
        { { QStringLiteral("app"), QStringLiteral("--autostart"), flag, QStringLiteral("/data/a.torrent"),
              QStringLiteral("--") },
            QStringLiteral("/data/a.torrent") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppRuntimeEnvironment::launchImportTorrentPath(c.arguments, off), c.expected)
            << c.arguments.join(' ').toStdString();
        // With external services enabled, even the well-formed requests must be ignored.
        EXPECT_EQ(AppRuntimeEnvironment::launchImportTorrentPath(c.arguments, on), std::nullopt);
    }
}

TEST(RuntimeEnvironment, SuiteNamesKeepOnlyLettersDigitsDotsAndHyphens)
{
    EXPECT_EQ(AppRuntimeEnvironment::testUserDefaultsSuiteName(QStringLiteral("My Run #2")),
        QStringLiteral("com.vendrel.client-macOS.tests.My-Run--2"));
    // Only ASCII letters count, so the accented one becomes a hyphen, as do the backslash, colon
    // and underscore. The emoji takes two UTF-16 units but gives a single hyphen, which leaves
    // "d--." in the middle.
    EXPECT_EQ(vx::UserDefaults::sanitizedSuiteName(QStringLiteral("a/../b\\c:d\u00e9\U0001F3AC.e-f_g")),
        QStringLiteral("a-..-b-c-d--.e-f-g"));
    // With the slashes replaced, the dots no longer act as parent folders and the result is one
    // file name.
    EXPECT_EQ(
        vx::UserDefaults::fileNameForSuite(QStringLiteral("../../etc/passwd")), QStringLiteral("..-..-etc-passwd.ini"));
    // An empty name still gives a usable file name, made of a single hyphen.
    EXPECT_EQ(vx::UserDefaults::fileNameForSuite(QString()), QStringLiteral("-.ini"));
}

TEST(RuntimeEnvironment, OnlyUiTestingMarksATestHost)
{
    QProcessEnvironment env;
    EXPECT_FALSE(AppRuntimeEnvironment::isRunningTests(env));
    env.insert(QStringLiteral("VENDREL_UI_TESTING"), QStringLiteral("1"));
    EXPECT_TRUE(AppRuntimeEnvironment::isRunningTests(env));
    // The trailing blank must not be trimmed away: this check needs exactly "1", as the probe runs
    // above show for the whole environment.
    env.insert(QStringLiteral("VENDREL_UI_TESTING"), QStringLiteral("1 "));
    EXPECT_FALSE(AppRuntimeEnvironment::isRunningTests(env));
}

// A launch learns its data root before it may touch any file: a second launch
// must not empty the test suite of the instance it forwards to.
TEST(RuntimeEnvironment, DataRootBeforeStartIsTheRootMakeChoosesAndLeavesTheSuiteAlone)
{
    vx::test::TestSandbox sandbox;
    const vx::InfoBundle bundle(
        QVariantMap { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.probe") } });
    const QString root = sandbox.path(QStringLiteral("run"));
    const QString suiteFile = root + QStringLiteral("/Preferences/com.vendrel.client-macOS.tests.run.ini");
    QDir().mkpath(root + QStringLiteral("/Preferences"));
    // The temporary QSettings is destroyed at the end of this statement, which writes the key to
    // disk before the root is asked for.
    QSettings(suiteFile, QSettings::IniFormat).setValue(QStringLiteral("kept"), 1);

    QProcessEnvironment testRoot;
    testRoot.insert(QStringLiteral("VENDREL_TEST_DATA_ROOT"), QStringLiteral(" ") + root + QStringLiteral("/./\n"));
    // This must run before make, which empties the suite. The given path has blanks and a trailing
    // "/./", and both calls have to reduce it to the same root.
    EXPECT_EQ(AppRuntimeEnvironment::dataRootPathBeforeStart(testRoot, bundle), root);
    // The stored 1 is read back between the two calls; a missing key would read as 0.
    EXPECT_EQ(QSettings(suiteFile, QSettings::IniFormat).value(QStringLiteral("kept")).toInt(), 1);
    EXPECT_EQ(AppRuntimeEnvironment::make(testRoot, bundle).dataRootPath, root);

    QProcessEnvironment testHost;
    testHost.insert(QStringLiteral("VENDREL_UI_TESTING"), QStringLiteral("1"));
    // Under this switch the root contains a fresh UUID for each process, so there is no path that
    // another launch could work out beforehand.
    EXPECT_EQ(AppRuntimeEnvironment::dataRootPathBeforeStart(testHost, bundle), std::nullopt);

    // In a normal run the answer follows this process's own data folder, so the expected path is
    // computed from QStandardPaths rather than from the sandbox.
    EXPECT_EQ(AppRuntimeEnvironment::dataRootPathBeforeStart(QProcessEnvironment(), bundle),
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/com.example.probe")));
}
