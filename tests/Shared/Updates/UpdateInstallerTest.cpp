#include "Shared/Updates/UpdateInstaller.h"

#include "support/InstallTreeFixtures.h"
#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vx;
using namespace vx::test;

namespace {

const QString kBundle = QString::fromLatin1(kTestBundleIdentifier);
const QString kExecutable = QString::fromLatin1(kTestExecutableName);

// A small file at `path`, its folders made.
bool putFile(const QString& path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = sandbox.makeDir("home/user/.local/vendrel");
        prefix = QFileInfo(home).canonicalFilePath();
        ASSERT_TRUE(writeInstallTree(prefix, "100", "old build\n"));
        location = UpdateInstallLocation::detect(prefix + "/bin/" + kExecutable, kBundle);
    }

    QString stage(const QString& build, const QByteArray& executable = "new build\n",
        QFileDevice::Permissions permissions = QFileDevice::Permissions(0x7755))
    {
        UpdateInstaller installer(location);
        auto staging = installer.makeStagingFolder();
        EXPECT_TRUE(staging.ok());
        if (!staging)
            return {};
        EXPECT_TRUE(writeInstallTree(staging.value(), build, executable, permissions));
        return staging.value();
    }

    TestSandbox sandbox;
    QString home;
    QString prefix;
    UpdateInstallLocation location;
};

TEST_F(UpdateInstallerTest, DetectsAnInstallationTheUserOwns)
{
    EXPECT_EQ(location.prefix, prefix);
    EXPECT_EQ(location.executableName, kExecutable);
    EXPECT_TRUE(location.hasManifest);
    EXPECT_TRUE(location.writable);
    EXPECT_FALSE(location.systemPrefix);
    EXPECT_TRUE(location.canInstall());
    EXPECT_EQ(location.refusalReason(), QString());
    EXPECT_EQ(location.executablePath(), prefix + "/bin/" + kExecutable);
}

TEST_F(UpdateInstallerTest, LocationsThatCanOnlyBeToldAboutUpdates)
{
    // Not in a bin folder (a build tree).
    const QString loose = sandbox.writeFile("build/" + kExecutable, "x");
    EXPECT_TRUE(UpdateInstallLocation::detect(loose, kBundle).prefix.isEmpty());
    EXPECT_FALSE(UpdateInstallLocation::detect(loose, kBundle).canInstall());

    // A prefix without our install.json, or with another application's.
    sandbox.writeFile("bare/bin/" + kExecutable, "x");
    const auto bare = UpdateInstallLocation::detect(sandbox.path("bare/bin/" + kExecutable), kBundle);
    EXPECT_FALSE(bare.hasManifest);
    EXPECT_FALSE(bare.canInstall());
    EXPECT_FALSE(UpdateInstallLocation::detect(prefix + "/bin/" + kExecutable, "example.other").canInstall());

    // A system prefix (a package's).
    const auto system = UpdateInstallLocation::detect("/usr/bin/env", kBundle);
    EXPECT_EQ(system.prefix, "/usr");
    EXPECT_TRUE(system.systemPrefix);
    EXPECT_FALSE(system.canInstall());
    EXPECT_FALSE(system.refusalReason().isEmpty());
}

TEST_F(UpdateInstallerTest, AnUnwritablePrefixIsNotInstallable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    ASSERT_TRUE(QFile::setPermissions(prefix, QFileDevice::Permissions(0x5555)));
    const auto readOnly = UpdateInstallLocation::detect(prefix + "/bin/" + kExecutable, kBundle);
    QFile::setPermissions(prefix, QFileDevice::Permissions(0x7755));
    EXPECT_FALSE(readOnly.writable);
    EXPECT_FALSE(readOnly.canInstall());
}

TEST_F(UpdateInstallerTest, SwapsTheStagedTreeInAndKeepsTheOldOneAtTheStagingPath)
{
    const QString staging = stage("101");
    ASSERT_FALSE(staging.isEmpty());
    EXPECT_EQ(QFileInfo(staging).absolutePath(), QFileInfo(prefix).absolutePath());
    EXPECT_TRUE(QFileInfo(staging).fileName().startsWith(".vendrel.update-"));
    const QStringList oldTree = treeFingerprint(prefix);
    const QStringList newTree = treeFingerprint(staging);

    UpdateInstaller installer(location);
    const auto installed = installer.install(staging, "101", "100");
    ASSERT_TRUE(installed.ok()) << installed.error().logText().toStdString();
    EXPECT_EQ(treeFingerprint(prefix), newTree);
    EXPECT_EQ(treeFingerprint(staging), oldTree);
    EXPECT_EQ(QFileInfo(prefix).permissions(), QFileDevice::Permissions(0x7755));

    // The next start clears the old tree and any unfinished staging, nothing else.
    const QString unfinished = installer.makeStagingFolder().value();
    sandbox.writeFile("home/user/.local/other", "keep");
    EXPECT_EQ(installer.removeLeftoverTrees(), 2);
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_EQ(entriesOf(QFileInfo(prefix).absolutePath()), QStringList({ "other", "vendrel" }));
    EXPECT_EQ(treeFingerprint(prefix), newTree);
}

TEST_F(UpdateInstallerTest, RefusesStagedTreesThatAreNotTheOfferedNewerBuild)
{
    struct Case {
        const char* name;
        std::function<void(const QString& staging)> spoil;
        QString expectedBuild;
        int code;
    };
    const Case cases[] = {
        { "executable missing", [](const QString& s) { QFile::remove(s + "/bin/" + kExecutable); }, "101",
            UpdateError::InstallationError },
        { "executable not executable",
            [](const QString& s) {
                QFile::setPermissions(s + "/bin/" + kExecutable, QFileDevice::Permissions(0x6644));
            },
            "101", UpdateError::InstallationError },
        { "executable a symbolic link",
            [](const QString& s) {
                QFile::remove(s + "/bin/" + kExecutable);
                QFile::link("/bin/sh", s + "/bin/" + kExecutable);
            },
            "101", UpdateError::InstallationError },
        { "install.json missing", [](const QString& s) { QFile::remove(UpdateInstallManifest::path(s, kBundle)); },
            "101", UpdateError::InstallationError },
        { "install.json not JSON",
            [](const QString& s) {
                QFile f(UpdateInstallManifest::path(s, kBundle));
                f.open(QIODevice::WriteOnly);
                f.write("{\"build\": ");
            },
            "101", UpdateError::InstallationError },
        { "another application",
            [](const QString& s) {
                writeInstallTree(s, "101", "x", QFileDevice::Permissions(0x7755), "example.other");
            },
            "101", UpdateError::InstallationError },
        { "a file install.json does not list",
            [](const QString& s) {
                QDir().mkpath(s + "/lib");
                QFile f(s + "/lib/extra.so");
                f.open(QIODevice::WriteOnly);
            },
            "101", UpdateError::InstallationError },
        { "install.json lists no files",
            [](const QString& s) {
                QFile f(UpdateInstallManifest::path(s, kBundle));
                f.open(QIODevice::WriteOnly);
                f.write(UpdateInstallManifest { kBundle, "101", {} }.toJson());
            },
            "101", UpdateError::InstallationError },
        { "a listed file that is a folder",
            [](const QString& s) {
                QFile f(UpdateInstallManifest::path(s, kBundle));
                f.open(QIODevice::WriteOnly);
                f.write(UpdateInstallManifest { kBundle, "101", { "bin/" + kExecutable, "lib" } }.toJson());
                putFile(s + "/lib/anything.so");
            },
            "101", UpdateError::InstallationError },
        { "not the offered build", [](const QString&) {}, "102", UpdateError::InstallationError },
        { "the installed build", [](const QString& s) { writeInstallTree(s, "100"); }, "100", UpdateError::NotNewer },
        { "an older build", [](const QString& s) { writeInstallTree(s, "99"); }, "99", UpdateError::NotNewer },
    };
    UpdateInstaller installer(location);
    const QStringList before = treeFingerprint(prefix);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString staging = stage("101");
        c.spoil(staging);
        const auto installed = installer.install(staging, c.expectedBuild, "100");
        ASSERT_FALSE(installed.ok());
        EXPECT_EQ(installed.error().domain, UpdateError::Domain::Updater);
        EXPECT_EQ(installed.error().code, c.code);
        EXPECT_EQ(treeFingerprint(prefix), before);
        EXPECT_TRUE(installer.removeStagingFolder(staging));
    }
    // A folder that is no staging folder of this prefix is neither installed nor removed.
    const QString stranger = sandbox.makeDir("home/user/.local/stranger");
    writeInstallTree(stranger, "101");
    EXPECT_FALSE(installer.install(stranger, "101", "100").ok());
    EXPECT_FALSE(installer.removeStagingFolder(stranger));
    EXPECT_TRUE(QFileInfo::exists(stranger + "/bin/" + kExecutable));
    EXPECT_EQ(treeFingerprint(prefix), before);
}

// The whole relaunch: a program installed in the prefix swaps in a staged
// build of itself and execs it; the new build writes the marker.
TEST_F(UpdateInstallerTest, AnInstalledProgramSwapsItselfAndExecsTheNewBuild)
{
    QFile probe(QStringLiteral(VX_UPDATE_INSTALL_PROBE));
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    const QByteArray program = probe.readAll();
    ASSERT_TRUE(writeInstallTree(prefix, "100", program));
    const QString staging = stage("101", program);
    ASSERT_FALSE(staging.isEmpty());
    const QString marker = sandbox.path("marker.txt");

    QProcess process;
    process.start(prefix + "/bin/" + kExecutable, { "swap", kBundle, staging, marker });
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), "101 " + prefix + "/bin/" + kExecutable);
    EXPECT_EQ(UpdateInstallManifest::read(UpdateInstallManifest::path(prefix, kBundle))->build, "101");
    EXPECT_EQ(UpdateInstallManifest::read(UpdateInstallManifest::path(staging, kBundle))->build, "100");
    EXPECT_TRUE(QFileInfo(staging + "/bin/" + kExecutable).isExecutable());
}

// After `cmake --install --prefix ~/.local` the executable's parent's parent is
// all of ~/.local: the application's data folder and other programs live
// there. The exchange would take all of it away; such a prefix is never one.
TEST_F(UpdateInstallerTest, ASharedPrefixIsNotInstallableAndNothingInItIsTouched)
{
    const QString local = QFileInfo(sandbox.makeDir("shared/user/.local")).canonicalFilePath();
    ASSERT_TRUE(writeInstallTree(local, "100", "installed build\n"));
    sandbox.writeFile("shared/user/.local/share/" + kBundle + "/Tasks.sqlite", "the user's tasks");
    sandbox.writeFile("shared/user/.local/bin/other-program", "#!/bin/sh\n");
    sandbox.writeFile("shared/user/.local/share/other-program/settings.ini", "[x]\n");
    const QString home = QFileInfo(local).absolutePath();
    const QStringList before = treeFingerprint(home);

    const auto shared = UpdateInstallLocation::detect(local + "/bin/" + kExecutable, kBundle);
    EXPECT_EQ(shared.prefix, local);
    EXPECT_TRUE(shared.hasManifest);
    EXPECT_TRUE(shared.writable);
    EXPECT_FALSE(shared.unlistedEntry.isEmpty());
    EXPECT_FALSE(shared.canInstall());
    EXPECT_TRUE(shared.refusalReason().contains(shared.unlistedEntry)) << shared.refusalReason().toStdString();

    // Every way in stops: the install, and at the next start the clean-up.
    UpdateInstaller installer(shared);
    const QString staging = installer.makeStagingFolder().value();
    ASSERT_TRUE(writeInstallTree(staging, "101"));
    const auto installed = installer.install(staging, "101", "100");
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().code, UpdateError::InstallationError);
    EXPECT_TRUE(installer.removeStagingFolder(staging));
    EXPECT_EQ(installer.removeLeftoverTrees(), 0);
    EXPECT_EQ(treeFingerprint(home), before);

    // Each kind of stranger alone is enough; the first one met is named.
    const struct {
        const char* what;
        QString path;
        QString named;
    } strangers[] = {
        { "the data folder's database", "share/" + kBundle + "/Tasks.sqlite", "share/" + kBundle + "/Tasks.sqlite" },
        { "another program", "bin/other-program", "bin/other-program" },
        { "another program's folder", "share/other-program/settings.ini", "share/other-program" },
        { "a hidden file at the top", ".cache-marker", ".cache-marker" },
    };
    int count = 0;
    for (const auto& stranger : strangers) {
        SCOPED_TRACE(stranger.what);
        const QString own = QFileInfo(sandbox.makeDir(QString("own-%1/vendrel").arg(count++))).canonicalFilePath();
        ASSERT_TRUE(writeInstallTree(own, "100"));
        EXPECT_TRUE(UpdateInstallLocation::detect(own + "/bin/" + kExecutable, kBundle).canInstall());
        ASSERT_TRUE(putFile(own + "/" + stranger.path));
        const auto location = UpdateInstallLocation::detect(own + "/bin/" + kExecutable, kBundle);
        EXPECT_FALSE(location.canInstall());
        EXPECT_EQ(location.unlistedEntry, stranger.named);
    }
}

// What came into the prefix after the start stops the install; an old tree
// left beside the prefix goes at the next start only when its own record
// lists all of it.
TEST_F(UpdateInstallerTest, OnlyListedTreesAreExchangedOrDeleted)
{
    UpdateInstaller installer(location);
    ASSERT_TRUE(location.canInstall());
    const QString staging = stage("101");
    ASSERT_TRUE(putFile(prefix + "/notes.txt"));
    const QStringList before = treeFingerprint(prefix);
    const auto installed = installer.install(staging, "101", "100");
    ASSERT_FALSE(installed.ok());
    EXPECT_TRUE(installed.error().description.contains("notes.txt")) << installed.error().logText().toStdString();
    EXPECT_EQ(treeFingerprint(prefix), before);

    // Old trees at staging paths: one holding a file its record does not
    // list, one without a record, and one the record covers.
    const QString keptWithStranger = stage("100");
    ASSERT_TRUE(putFile(keptWithStranger + "/share/" + kBundle + "/Tasks.sqlite"));
    const QString keptWithoutRecord = stage("100");
    QFile::remove(UpdateInstallManifest::path(keptWithoutRecord, kBundle));
    const QString removable = stage("100");
    const QStringList strangerTree = treeFingerprint(keptWithStranger);
    const QStringList recordlessTree = treeFingerprint(keptWithoutRecord);
    // A file of that name is nothing an update makes.
    const QString strayFile = QFileInfo(prefix).absolutePath() + "/.vendrel.update-notes";
    ASSERT_TRUE(putFile(strayFile));
    EXPECT_EQ(installer.removeLeftoverTrees(), 2);
    EXPECT_TRUE(QFileInfo::exists(strayFile));
    EXPECT_FALSE(QFileInfo::exists(removable));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(treeFingerprint(keptWithStranger), strangerTree);
    EXPECT_EQ(treeFingerprint(keptWithoutRecord), recordlessTree);
}

// A record that lists a path leaving the prefix is no record.
TEST_F(UpdateInstallerTest, ARecordListingPathsOutsideThePrefixIsRefused)
{
    for (const QString& path : { QString("../outside"), QString("/etc/passwd"), QString("bin/../../x"),
             QString("bin//vendrel-test"), QString("") }) {
        SCOPED_TRACE(path.toStdString());
        QFile manifest(UpdateInstallManifest::path(prefix, kBundle));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(UpdateInstallManifest { kBundle, "100", { "bin/" + kExecutable, path } }.toJson());
        manifest.close();
        EXPECT_FALSE(UpdateInstallManifest::read(manifest.fileName()));
        EXPECT_FALSE(UpdateInstallLocation::detect(prefix + "/bin/" + kExecutable, kBundle).canInstall());
    }
}

} // namespace
