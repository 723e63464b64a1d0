/*
 * Tests that a DownloadPathManager keeps its two stored settings, the folder path and the folder's
 * bookmark, in step with the disk. The settings live in a UserDefaults object that outlasts the
 * managers, so making a second manager on it plays the next start of the application. Several
 * tests store a folder through one manager, disturb the folder or the settings, and call
 * prepareStoredDownloadPath() on another. They then compare the returned path with the stored one,
 * and look at the bookmark, the active directory or the captured log for side effects.
 */
#include "PlatformTestSupport.h"

#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Files/DownloadPathManager.h"
#include "Shared/Platform/Files/FolderBookmark.h"

#include "support/TestSandbox.h"

#include <QDir>

using namespace vx;

namespace {

const QString kPath = QString::fromLatin1(DownloadPathManager::downloadPathKey);
const QString kBookmark = QString::fromLatin1(DownloadPathManager::downloadPathBookmarkKey);

class DownloadPathManagerTest : public ::testing::Test {
protected:
    // Must stay the first member: the initializers of downloads and defaults below call it, and
    // members are initialized in the order of declaration.
    test::TestSandbox sandbox;
    QString downloads = sandbox.makeDir("home/Downloads");
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path("prefs.ini"));

    // Without an argument the system's download folder is the default folder itself, so the two
    // cannot be told apart. Pass a path to test a system folder that lies elsewhere.
    DownloadPathManager makeManager(std::optional<QString> systemDownloads = std::nullopt)
    {
        return DownloadPathManager(defaults, downloads, systemDownloads.value_or(downloads));
    }
    QString storedPath() const { return defaults->value(kPath).toString(); }
    bool hasBookmark() const { return defaults->contains(kBookmark); }
};

TEST_F(DownloadPathManagerTest, MissingOrBlankPathIsStoredAsTheDefaultWithoutBookmark)
{
    // Three ways of having no path: the invalid QVariant stands for an absent key and is removed
    // below, the others are stored as a null and a whitespace-only string.
    for (const QVariant& stored : { QVariant(), QVariant(QString()), QVariant(QStringLiteral("  \n\t")) }) {
        if (stored.isValid())
            defaults->setValue(kPath, stored);
        else
            defaults->remove(kPath);
        // Planted in each round, because without a bookmark to begin with the hasBookmark() check
        // below would pass even if nothing were cleaned up.
        defaults->setValue(kBookmark, QByteArray("left over"));
        auto manager = makeManager();
        EXPECT_EQ(manager.prepareStoredDownloadPath(), downloads);
        EXPECT_EQ(storedPath(), downloads);
        EXPECT_FALSE(hasBookmark());
        EXPECT_FALSE(manager.activeDirectory());
    }
}

TEST_F(DownloadPathManagerTest, ChosenFolderIsKeptAcrossStartsWithItsBookmark)
{
    // The inner block destroys the first manager before the second one exists, so the second can
    // know the folder only from the settings.
    const QString movies = sandbox.makeDir("Movies");
    {
        auto manager = makeManager();
        // The path is cleaned before it is stored and returned: "Movies/./" becomes "Movies".
        EXPECT_EQ(manager.storeSelectedDirectory(movies + "/./"), movies);
        EXPECT_EQ(storedPath(), movies);
        EXPECT_TRUE(hasBookmark());
        EXPECT_EQ(manager.activeDirectory(), movies);
    }
    test::LogCapture log;
    auto manager = makeManager();
    EXPECT_EQ(manager.prepareStoredDownloadPath(), movies);
    EXPECT_EQ(manager.prepareStoredDownloadPath(), movies); // repeated calls keep the one scope
    EXPECT_EQ(manager.activeDirectory(), movies);
    EXPECT_FALSE(log.contains("reverting to ~/Downloads"));
}

TEST_F(DownloadPathManagerTest, RenamedOrDeletedFolderRevertsToDownloads)
{
    const struct {
        const char* name;
        // Returns void because ASSERT_TRUE can only be used in functions that do.
        std::function<void(const QString&)> change;
    } cases[] = {
        { "renamed", [&](const QString& path) { ASSERT_TRUE(QDir().rename(path, path + "-renamed")); } },
        { "deleted", [](const QString& path) { ASSERT_TRUE(QDir(path).removeRecursively()); } },
    };
    for (const auto& c : cases) {
        // The case name gives each round a fresh folder, "Chosen-renamed" and then
        // "Chosen-deleted", so what one round leaves behind cannot affect the next.
        const QString folder = sandbox.makeDir(QStringLiteral("Chosen-") + c.name);
        // The temporary manager is gone at the end of this statement, so the folder changes while
        // no manager is running.
        makeManager().storeSelectedDirectory(folder);
        c.change(folder);

        test::LogCapture log;
        auto manager = makeManager();
        EXPECT_EQ(manager.prepareStoredDownloadPath(), downloads) << c.name;
        EXPECT_EQ(storedPath(), downloads) << c.name;
        EXPECT_FALSE(hasBookmark()) << c.name;
        EXPECT_FALSE(manager.activeDirectory()) << c.name;
        EXPECT_TRUE(log.contains("[App] Failed to resolve download path bookmark error=No such file or directory; "
                                 "reverting to ~/Downloads"))
            << c.name << "\n"
            << log.text().toStdString();
    }
}

TEST_F(DownloadPathManagerTest, EachBrokenSettingRevertsWithItsOwnWarning)
{
    const QString chosen = sandbox.makeDir("Chosen");
    const QString other = sandbox.makeDir("Other");
    const QString aFile = sandbox.writeFile("plain-file", "x");
    const struct {
        const char* name;
        // Runs after a valid selection has been stored, so the round starts from good settings and
        // breaks just what its name says.
        std::function<void()> arrange;
        const char* warning;
    } cases[] = {
        { "bookmark removed", [&] { defaults->remove(kBookmark); },
            "[App] Missing bookmark for custom download path; reverting to ~/Downloads" },
        { "bookmark of another folder",
            [&] { defaults->setValue(kBookmark, std::get<QByteArray>(FolderBookmark::create(other))); },
            "[App] Download path bookmark mismatch; reverting to ~/Downloads" },
        { "corrupted bookmark", [&] { defaults->setValue(kBookmark, QByteArray("{not json")); },
            "[App] Failed to resolve download path bookmark error=The bookmark data is corrupted.; reverting to "
            "~/Downloads" },
        { "no longer a folder",
            [&] {
                // Path and bookmark both name the same plain file, so the bookmark is neither
                // missing nor a mismatch, and what remains to fail is the access as a folder.
                defaults->setValue(kPath, aFile);
                defaults->setValue(kBookmark, std::get<QByteArray>(FolderBookmark::create(aFile)));
            },
            "[App] Failed to access custom download path; reverting to ~/Downloads" },
    };
    for (const auto& c : cases) {
        // Needed in every round, since the round before ended with the settings reverted to the
        // default folder.
        makeManager().storeSelectedDirectory(chosen);
        c.arrange();
        test::LogCapture log;
        auto manager = makeManager();
        EXPECT_EQ(manager.prepareStoredDownloadPath(), downloads) << c.name;
        EXPECT_EQ(storedPath(), downloads) << c.name;
        EXPECT_FALSE(hasBookmark()) << c.name;
        // Counts instead of searching, so a warning logged twice for one revert fails too.
        EXPECT_EQ(log.count(QString::fromLatin1(c.warning)), 1) << c.name << "\n" << log.text().toStdString();
    }
}

TEST_F(DownloadPathManagerTest, StaleBookmarkOfTheSamePathIsKeptAndRewritten)
{
    const QString folder = sandbox.makeDir("Recreated");
    makeManager().storeSelectedDirectory(folder);
    const QByteArray oldBookmark = defaults->value(kBookmark).toByteArray();
    // A new folder under the old name: same path, another inode.
    sandbox.makeDir("placeholder-keeps-inode-busy");
    // Moved away instead of deleted: while the old folder exists its inode stays in use, so the
    // file system cannot give the same number to the new folder, which would make the old bookmark
    // look current.
    ASSERT_TRUE(QDir().rename(folder, sandbox.path("placeholder-keeps-inode-busy/old")));
    QDir().mkpath(folder);
    // Checks the setup: the old bookmark must still resolve and be stale, or the rest would not
    // exercise the rewriting. std::get throws if resolving gave an error instead.
    ASSERT_TRUE(std::get<FolderBookmark::Resolved>(FolderBookmark::resolve(oldBookmark)).isStale);

    auto manager = makeManager();
    EXPECT_EQ(manager.prepareStoredDownloadPath(), folder);
    EXPECT_EQ(storedPath(), folder);
    const QByteArray newBookmark = defaults->value(kBookmark).toByteArray();
    EXPECT_NE(newBookmark, oldBookmark);
    EXPECT_FALSE(std::get<FolderBookmark::Resolved>(FolderBookmark::resolve(newBookmark)).isStale);
}

TEST_F(DownloadPathManagerTest, SystemDownloadsFolderElsewhereIsRewrittenToTheDefault)
{
    const QString xdgDownloads = sandbox.makeDir("home/Téléchargements");
    // Stored without a bookmark, as a path equal to the system's folder stands for the default and
    // is replaced by it.
    defaults->setValue(kPath, xdgDownloads);
    auto manager = makeManager(xdgDownloads);
    EXPECT_EQ(manager.normalizedDownloadPath(xdgDownloads), downloads);
    // Another path is merely trimmed, and it need not exist for that.
    EXPECT_EQ(manager.normalizedDownloadPath(QStringLiteral(" /somewhere/else ")), QStringLiteral("/somewhere/else"));
    EXPECT_EQ(manager.prepareStoredDownloadPath(), downloads);
    EXPECT_EQ(storedPath(), downloads);
}

TEST_F(DownloadPathManagerTest, ChoosingDownloadsDropsBookmarkAndScope)
{
    auto manager = makeManager();
    manager.storeSelectedDirectory(sandbox.makeDir("Custom"));
    // Makes sure a scope is open first, so that its absence at the end shows it was dropped.
    ASSERT_TRUE(manager.activeDirectory());
    // The trailing slash checks that the default folder is recognized after cleaning, not by
    // comparing the raw text.
    EXPECT_EQ(manager.storeSelectedDirectory(downloads + "/"), downloads);
    EXPECT_EQ(storedPath(), downloads);
    EXPECT_FALSE(hasBookmark());
    EXPECT_FALSE(manager.activeDirectory());
}

TEST_F(DownloadPathManagerTest, FolderThatCannotBeBookmarkedKeepsTheStoredOne)
{
    const QString kept = sandbox.makeDir("Kept");
    auto manager = makeManager();
    manager.storeSelectedDirectory(kept);
    test::LogCapture log;
    // The return value is the folder in force after the call, not the one asked for, so a caller
    // can show it directly.
    EXPECT_EQ(manager.storeSelectedDirectory(sandbox.path("does/not/exist")), kept);
    EXPECT_EQ(storedPath(), kept);
    EXPECT_TRUE(
        log.contains("[App] Failed to persist selected download path bookmark error=No such file or directory"));
}

TEST_F(DownloadPathManagerTest, TemporaryFoldersOpenOncePerPath)
{
    auto manager = makeManager();
    const QString perTask = sandbox.makeDir("PerTask");
    // "PerTask/sub/.." is reduced to "PerTask" although no "sub" was created. The next call names
    // the same folder plainly and must not add a second entry.
    EXPECT_EQ(manager.authorizeTemporaryDownloadDirectory(perTask + "/sub/.."), perTask);
    EXPECT_EQ(manager.authorizeTemporaryDownloadDirectory(perTask), perTask);
    EXPECT_EQ(manager.temporaryDirectories(), QStringList { perTask });
    EXPECT_EQ(manager.authorizeTemporaryDownloadDirectory(downloads), downloads); // needs no scope
    EXPECT_EQ(manager.temporaryDirectories().size(), 1);

    test::LogCapture log;
    const QString missing = sandbox.path("Missing");
    // A folder that cannot be opened is still returned to the caller, and the failure shows up in
    // the log alone.
    EXPECT_EQ(manager.authorizeTemporaryDownloadDirectory(missing), missing);
    EXPECT_TRUE(log.contains("[App] Unable to start temporary security scope for selected download path=" + missing));

    manager.releaseTemporaryDirectories();
    EXPECT_TRUE(manager.temporaryDirectories().isEmpty());
}

} // namespace
