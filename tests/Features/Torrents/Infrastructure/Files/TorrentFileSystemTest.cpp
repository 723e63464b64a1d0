/*
 * Checks the synchronous layer that decides which items on disk belong to a task, whether they or
 * their volume are missing, and how bookmarks and paths are read. The fixture puts a save folder
 * next to an outside folder and injects the mount parents and the Trash location, so the user's
 * own Trash plays no part. Tests lay out files, describe the task with a snapshot and compare the
 * answer. Log lines pile up in the file system object until takeLogs() hands them over and empties
 * it, so the tests that read them depend on the order of calls.
 */
#include "Features/Torrents/Infrastructure/Files/TorrentFileSystem.h"
#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"
#include "Features/Torrents/Model/VolumeRootPath.h"
#include "Shared/Platform/Files/FolderBookmark.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace vx {
namespace {

    const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

    // A save folder with a sibling "outside" folder that no target may ever reach.
    class DownloadTargets : public ::testing::Test {
    protected:
        DownloadTargets()
        {
            save = sandbox.makeDir(QStringLiteral("save"));
            outside = sandbox.makeDir(QStringLiteral("outside"));
            // The file really exists, so a target that wrongly reached it would show up instead of
            // being dropped as missing.
            sandbox.writeFile(QStringLiteral("outside/victim.txt"), "keep");
        }

        // Without mount parents no path counts as lying on a removable volume. The lists and paths
        // are captured by value because the returned object calls these functions long after this
        // one has ended.
        TorrentFileSystem makeFileSystem(QStringList mountParents = {})
        {
            const QString trashHome = sandbox.path(QStringLiteral("xdg/Trash"));
            return TorrentFileSystem(QStringLiteral("[TorrentStore]"),
                { [mountParents] { return mountParents; },
                    [trashHome] {
                        return trash::TrashLocations { trashHome, 1000 };
                    } });
        }

        TorrentFileTargetSnapshot snapshot(std::optional<QByteArray> bookmark = std::nullopt) const
        {
            return { TorrentTaskID(kHash), save, std::move(bookmark) };
        }

        // std::get throws if create() reported an error, which ends the test here instead of
        // letting it go on with an empty bookmark.
        static QByteArray bookmarkOf(const QString& path) { return std::get<QByteArray>(FolderBookmark::create(path)); }

        test::TestSandbox sandbox;
        QString save;
        QString outside;
    };

    TEST_F(DownloadTargets, EngineFilesGiveTheirTopLevelItemsInOrder)
    {
        sandbox.writeFile(QStringLiteral("save/Show/e1.mkv"), "1");
        sandbox.writeFile(QStringLiteral("save/Show/e2.mkv"), "2");
        sandbox.writeFile(QStringLiteral("save/notes.txt"), "n");
        auto fs = makeFileSystem();

        // e1 and e2 share the top-level item Show, so three paths give two targets, in order of
        // first appearance. Folder URLs end in a slash and file URLs do not.
        const QList<QUrl> targets = fs.existingDownloadTargetURLs(snapshot(),
            { save + QStringLiteral("/Show/e1.mkv"), save + QStringLiteral("/Show/e2.mkv"),
                save + QStringLiteral("/notes.txt") },
            QStringLiteral("Show"));

        EXPECT_EQ(targets,
            (QList<QUrl> { QUrl::fromLocalFile(save + QStringLiteral("/Show/")),
                QUrl::fromLocalFile(save + QStringLiteral("/notes.txt")) }));
    }

    TEST_F(DownloadTargets, EnginePathsAreStandardizedBeforeBeingCut)
    {
        sandbox.writeFile(QStringLiteral("save/notes.txt"), "n");
        // Show must exist for the first check to mean anything: cutting "Show/../notes.txt" at its
        // first component before resolving the ".." would find this folder and return it.
        sandbox.makeDir(QStringLiteral("save/Show"));
        auto fs = makeFileSystem();

        EXPECT_EQ(fs.existingDownloadTargetURLs(snapshot(), { save + QStringLiteral("/Show/../notes.txt") }, {}),
            (QList<QUrl> { QUrl::fromLocalFile(save + QStringLiteral("/notes.txt")) }));
        // The path tidies up to Show/x/y and is cut to Show. Neither x nor y exists on disk: the
        // check is on the top-level item.
        EXPECT_EQ(fs.existingDownloadTargetURLs(snapshot(), { save + QStringLiteral("//Show///x/./y") }, {}),
            (QList<QUrl> { QUrl::fromLocalFile(save + QStringLiteral("/Show/")) }));
    }

    TEST_F(DownloadTargets, FallsBackToTheItemNamedLikeTheTaskThenToTheBookmark)
    {
        sandbox.writeFile(QStringLiteral("save/My Show/a.mkv"), "a");
        auto fs = makeFileSystem();
        // With no engine paths the task's name is looked up in the save folder.
        EXPECT_EQ(fs.existingDownloadTargetURLs(snapshot(), {}, QStringLiteral("My Show")),
            (QList<QUrl> { QUrl::fromLocalFile(save + QStringLiteral("/My Show/")) }));

        const QString renamed = sandbox.writeFile(QStringLiteral("save/Renamed.mkv"), "r");
        // Nothing is called "Gone", so the bookmark is the last resort.
        EXPECT_EQ(fs.existingDownloadTargetURLs(snapshot(bookmarkOf(renamed)), {}, QStringLiteral("Gone")),
            (QList<QUrl> { QUrl::fromLocalFile(renamed) }));

        // A bookmark into the Trash, or of an item that has gone, gives nothing.
        const QString trashed = sandbox.writeFile(QStringLiteral("xdg/Trash/files/Renamed.mkv"), "r");
        EXPECT_TRUE(fs.existingDownloadTargetURLs(snapshot(bookmarkOf(trashed)), {}, QStringLiteral("Gone")).isEmpty());
        // The bookmark has to be made while the file still exists; removing the file afterwards is
        // what leaves it without an item.
        const QByteArray stale = bookmarkOf(renamed);
        QFile::remove(renamed);
        EXPECT_TRUE(fs.existingDownloadTargetURLs(snapshot(stale), {}, QStringLiteral("Gone")).isEmpty());
        EXPECT_TRUE(fs.existingDownloadTargetURLs(snapshot(), {}, QStringLiteral("Gone")).isEmpty());
    }

    // Whatever the engine or the task name says, a target lies strictly inside
    // the save folder: removing a task with its files can never trash the save
    // folder, its parent or anything else.
    TEST_F(DownloadTargets, HostileEnginePathsAndNamesNeverLeaveTheSaveFolder)
    {
        // Both links sit inside the save folder but lead out of it, so comparing path text alone
        // would accept them.
        QFile::link(outside, save + QStringLiteral("/escape"));
        QFile::link(outside + QStringLiteral("/victim.txt"), save + QStringLiteral("/victim-link.txt"));
        const QByteArray bookmarkOutside = bookmarkOf(outside + QStringLiteral("/victim.txt"));
        auto fs = makeFileSystem();

        // One attempt to get out of the save folder, by engine path, name or bookmark; the label
        // names the failing case in the test output.
        struct Case {
            const char* label;
            QStringList enginePaths;
            QString name;
            std::optional<QByteArray> bookmark;
        };
        const QString parent = QFileInfo(save).path();
        const QString victim = outside + QStringLiteral("/victim.txt");
        const QString climbing = save + QStringLiteral("/../outside/victim.txt");
        // Resolves to the parent of the save folder: "a/.." cancels out and the second ".." climbs
        // one level.
        const QString toParent = save + QStringLiteral("/a/../..");
        const QString saveSlash = save + QStringLiteral("/");
        const QString saveDot = save + QStringLiteral("/.");
        const QString throughLink = save + QStringLiteral("/escape/victim.txt");
        const QString fileLink = save + QStringLiteral("/victim-link.txt");
        // A C path function stops at the NUL and would see just "..", although the QString is
        // three characters long.
        const QString withNul = QStringLiteral("..") + QChar(u'\0');
        // The cases leave the other inputs empty, so a rejected value cannot be hidden by a
        // fallback that finds something. The bookmark case needs a name that matches nothing, or
        // the bookmark would not be reached.
        const QList<Case> cases {
            { "empty name", {}, QString(), {} },
            { "dot", {}, QStringLiteral("."), {} },
            { "dot dot", {}, QStringLiteral(".."), {} },
            { "climbing name", {}, QStringLiteral("a/../.."), {} },
            { "absolute name", {}, QStringLiteral("/etc"), {} },
            { "name with NUL", {}, withNul, {} },
            { "name of a link out", {}, QStringLiteral("escape"), {} },
            { "name of a file link out", {}, QStringLiteral("victim-link.txt"), {} },
            { "name of a sibling", {}, QStringLiteral("../outside"), {} },
            { "engine path /etc", QStringList { QStringLiteral("/etc/passwd") }, {}, {} },
            { "engine path outside", QStringList { victim }, {}, {} },
            { "engine path climbing", QStringList { climbing }, {}, {} },
            { "engine path to the parent", QStringList { toParent }, {}, {} },
            { "engine path is the save folder", QStringList { save, saveSlash, saveDot }, {}, {} },
            { "engine path is the root", QStringList { QStringLiteral("/") }, {}, {} },
            { "engine path through a link out", QStringList { throughLink }, {}, {} },
            { "engine path of a file link out", QStringList { fileLink }, {}, {} },
            { "relative engine path", QStringList { QStringLiteral("victim.txt"), QString() }, {}, {} },
            { "bookmark outside", {}, QStringLiteral("Gone"), bookmarkOutside },
            { "parent as a name", {}, parent, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            const QList<QUrl> targets = fs.existingDownloadTargetURLs(snapshot(c.bookmark), c.enginePaths, c.name);
            // value(0) gives an empty URL for an empty list, so the message can be built either
            // way.
            EXPECT_TRUE(targets.isEmpty()) << targets.value(0).toString().toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/victim.txt")));
    }

    TEST_F(DownloadTargets, WithoutASaveFolderNothingIsATarget)
    {
        const QString file = sandbox.writeFile(QStringLiteral("save/file.bin"), "x");
        auto fs = makeFileSystem();
        // The engine path, the name and the bookmark all point to a real file, yet without a save
        // folder there is nothing to hold them against and no target is given.
        const TorrentFileTargetSnapshot noFolder { TorrentTaskID(kHash), QString(), bookmarkOf(file) };
        EXPECT_TRUE(fs.existingDownloadTargetURLs(noFolder, { file }, QStringLiteral("file.bin")).isEmpty());
        // Here the path is set but no such folder exists, and the outcome is the same.
        const TorrentFileTargetSnapshot missingFolder { TorrentTaskID(kHash), sandbox.path(QStringLiteral("nope")),
            std::nullopt };
        EXPECT_TRUE(fs.existingDownloadTargetURLs(missingFolder, { file }, QStringLiteral("file.bin")).isEmpty());
    }

    TEST_F(DownloadTargets, ASaveFolderReachedThroughALinkStillFindsItsTargets)
    {
        sandbox.writeFile(QStringLiteral("save/Show/e1.mkv"), "1");
        const QString linked = sandbox.path(QStringLiteral("linked-save"));
        ASSERT_TRUE(QFile::link(save, linked));
        auto fs = makeFileSystem();
        const TorrentFileTargetSnapshot task { TorrentTaskID(kHash), linked, std::nullopt };
        // Targets keep the spelling of the save path they were given, linked-save and not save.
        // When links are resolved to check that an item lies inside, the save folder must be
        // resolved too, or each item here would seem to lie outside.
        EXPECT_EQ(fs.existingDownloadTargetURLs(task, { linked + QStringLiteral("/Show/e1.mkv") }, {}),
            (QList<QUrl> { QUrl::fromLocalFile(linked + QStringLiteral("/Show/")) }));
    }

    TEST_F(DownloadTargets, MissingTargetIsToldByTheBookmark)
    {
        auto fs = makeFileSystem();
        // Without a bookmark there is nothing to judge by, so the answer is "not missing".
        EXPECT_FALSE(fs.isDownloadTargetMissing(snapshot()));

        const QString inPlace = sandbox.writeFile(QStringLiteral("save/Show/a"), "a");
        EXPECT_FALSE(fs.isDownloadTargetMissing(snapshot(bookmarkOf(save + QStringLiteral("/Show")))));

        const QString elsewhere = sandbox.writeFile(QStringLiteral("outside/Show/a"), "a");
        // The item exists, but outside the save folder, and that counts as missing too.
        EXPECT_TRUE(fs.isDownloadTargetMissing(snapshot(bookmarkOf(outside + QStringLiteral("/Show")))));

        const QString trashed = sandbox.writeFile(QStringLiteral("xdg/Trash/files/Show"), "a");
        EXPECT_TRUE(fs.isDownloadTargetMissing(snapshot(bookmarkOf(trashed))));

        // Taken before the file is removed, so the bookmark is well formed and just its item is
        // gone.
        const QByteArray gone = bookmarkOf(inPlace);
        QFile::remove(inPlace);
        EXPECT_TRUE(fs.isDownloadTargetMissing(snapshot(gone)));
        // A bookmark that cannot be read counts as missing, unlike no bookmark at all.
        EXPECT_TRUE(fs.isDownloadTargetMissing(snapshot(QByteArray("not a bookmark"))));
        Q_UNUSED(elsewhere);
    }

    TEST_F(DownloadTargets, MissingDownloadedFilesCountOnlySelectedFilesWithData)
    {
        sandbox.writeFile(QStringLiteral("save/Show/present.mkv"), "p");
        auto fs = makeFileSystem();
        // Varies just the path, the downloaded bytes and the selection, which together with the
        // engine paths decide the answer.
        const auto entry = [](const char* path, qint64 downloaded, bool selected) {
            return TorrentImportFileEntry { QString::fromUtf8(path), {}, 10, downloaded, selected };
        };
        struct Case {
            const char* label;
            QStringList enginePaths;
            TorrentImportFileEntries files;
            bool missing;
        };
        // A file has to be selected, hold at least one downloaded byte and be absent from disk to
        // count, and one such file is enough. An engine path wins over the listed one both ways:
        // Show/x/../present.mkv tidies up to a file that exists, so the absent listed file is
        // ignored, while elsewhere.mkv is absent although the listed file exists.
        const QList<Case> cases {
            { "all present", {}, { entry("Show/present.mkv", 5, true) }, false },
            { "unselected missing file", {}, { entry("Show/gone.mkv", 5, false) }, false },
            { "selected file without data", {}, { entry("Show/gone.mkv", 0, true) }, false },
            { "selected file with data gone", {},
                { entry("Show/present.mkv", 5, true), entry("Show/gone.mkv", 1, true) }, true },
            { "engine path preferred", { save + QStringLiteral("/Show/x/../present.mkv") },
                { entry("Show/gone.mkv", 5, true) }, false },
            { "engine path missing", { save + QStringLiteral("/elsewhere.mkv") },
                { entry("Show/present.mkv", 5, true) }, true },
            { "no files", {}, {}, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(fs.hasMissingDownloadedFiles(snapshot(), c.enginePaths, c.files), c.missing);
        }
    }

    TEST_F(DownloadTargets, RegularFilesAreCountedWithoutHiddenItemsOrLinks)
    {
        sandbox.writeFile(QStringLiteral("save/Show/a"), "a");
        sandbox.writeFile(QStringLiteral("save/Show/sub/b"), "b");
        sandbox.writeFile(QStringLiteral("save/Show/sub/c"), "c");
        sandbox.writeFile(QStringLiteral("save/Show/.hidden"), "h");
        sandbox.writeFile(QStringLiteral("save/Show/.cache/d"), "d");
        // The link points to a regular file, so following it would raise the count of Show from 3
        // to 4.
        QFile::link(outside + QStringLiteral("/victim.txt"), save + QStringLiteral("/Show/link"));
        sandbox.makeDir(QStringLiteral("save/Empty"));
        const QString single = sandbox.writeFile(QStringLiteral("save/single.bin"), "s");
        auto fs = makeFileSystem();
        const auto url = [this](const char* relative) {
            return QUrl::fromLocalFile(save + QLatin1Char('/') + QString::fromUtf8(relative));
        };

        // Counts a, sub/b and sub/c. The hidden file, the file inside a hidden folder and the link
        // are left out.
        EXPECT_EQ(fs.regularFileCount({ url("Show/") }), 3);
        EXPECT_EQ(fs.regularFileCount({ QUrl::fromLocalFile(single) }), 1);
        EXPECT_EQ(fs.regularFileCount({ url("Empty/") }), 0);
        // A missing path adds nothing and is not an error.
        EXPECT_EQ(fs.regularFileCount({ url("missing") }), 0);
        // The counts of all targets are added up: 3 + 1 + 0 = 4.
        EXPECT_EQ(fs.regularFileCount({ url("Show/"), url("single.bin"), url("Empty/") }), 4);
    }

    TEST_F(DownloadTargets, BookmarksResolveOnceAndStaleOnesAreOnlyLogged)
    {
        const QString file = sandbox.writeFile(QStringLiteral("save/file.bin"), "x");
        auto fs = makeFileSystem();

        // The "/./" is tidied away: the bookmark resolves to the plain path of the file.
        const auto bookmark = fs.createBookmark(QUrl::fromLocalFile(save + QStringLiteral("/./file.bin")), kHash);
        ASSERT_TRUE(bookmark.has_value());
        EXPECT_EQ(fs.resolveBookmark(*bookmark, kHash), QUrl::fromLocalFile(file));
        EXPECT_EQ(fs.resolveBookmark(*bookmark, kHash), QUrl::fromLocalFile(file));
        // Resolving the same bookmark twice leaves one active URL, not two.
        EXPECT_EQ(fs.activeBookmarkSecurityScopedURLs().size(), 1);
        EXPECT_TRUE(fs.takeLogs().isEmpty());

        // Replaced by another file: still resolves, and says so.
        const QString replacement = sandbox.writeFile(QStringLiteral("save/new.bin"), "y");
        // rename() puts the new file in place of the old one, so the path stays the same while the
        // file behind it is a different one.
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
        EXPECT_EQ(fs.resolveBookmark(*bookmark, kHash), QUrl::fromLocalFile(file));
        // Takes the line out as well, so the next takeLogs() returns just the two failures that
        // follow.
        const auto logs = fs.takeLogs();
        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(logs[0],
            (TorrentFileSystem::LogLine { 0,
                QStringLiteral("[TorrentStore] Resolved stale download "
                               "target bookmark infoHash=")
                    + kHash + QStringLiteral(" path=") + file }));

        // A missing target and an unreadable bookmark both give no value and one line each at
        // level 1, where the stale bookmark that still resolved was logged at level 0.
        EXPECT_FALSE(fs.createBookmark(QUrl::fromLocalFile(save + QStringLiteral("/missing")), kHash));
        EXPECT_FALSE(fs.resolveBookmark(QByteArray("{}"), kHash));
        const auto failures = fs.takeLogs();
        ASSERT_EQ(failures.size(), 2);
        EXPECT_EQ(failures[0].level, 1);
        EXPECT_EQ(failures[0].message,
            QStringLiteral("[TorrentStore] Download target bookmark skipped because target is missing infoHash=")
                + kHash + QStringLiteral(" path=") + save + QStringLiteral("/missing"));
        EXPECT_EQ(failures[1].level, 1);
        // Compares just the beginning, leaving the wording of the error open.
        EXPECT_TRUE(failures[1].message.startsWith(
            QStringLiteral("[TorrentStore] Failed to resolve download target bookmark infoHash=") + kHash
            + QStringLiteral(" error=")));
    }

    TEST_F(DownloadTargets, DownloadLocationNeedsItsVolumeMounted)
    {
        const QString mediaParent = sandbox.makeDir(QStringLiteral("media/user"));
        // USB stands for the volume's folder directly below the mount parent. Its Downloads folder
        // exists on the disk beneath, where files would land if existence alone were enough.
        const QString unmounted = sandbox.makeDir(QStringLiteral("media/user/USB/Downloads"));
        const QString file = sandbox.writeFile(QStringLiteral("save/file.bin"), "x");
        auto fs = makeFileSystem({ mediaParent });

        EXPECT_FALSE(fs.isDownloadLocationAvailable(unmounted)); // the volume's folder exists, unmounted
        EXPECT_TRUE(fs.isDownloadLocationAvailable(save)); // not on a removable volume: a folder is enough
        // A regular file is not a download location, and neither is a missing or an empty path.
        EXPECT_FALSE(fs.isDownloadLocationAvailable(file));
        EXPECT_FALSE(fs.isDownloadLocationAvailable(sandbox.path(QStringLiteral("missing"))));
        EXPECT_FALSE(fs.isDownloadLocationAvailable(QString()));

        // A real mount point below a mount parent counts as mounted.
        if (!isMountPoint(QStringLiteral("/dev/shm")))
            GTEST_SKIP() << "/dev/shm is not a mount point here";
        // Needs a file system of its own, as the mount parents are fixed when it is built; with
        // /dev as the parent, /dev/shm takes the place of the volume.
        auto devFs = makeFileSystem({ QStringLiteral("/dev") });
        EXPECT_TRUE(devFs.isDownloadLocationAvailable(QStringLiteral("/dev/shm")));
    }

    TEST(DownloadTargetPaths, StandardizedDirectoryPaths)
    {
        TorrentFileSystem fs;
        // Blanks are trimmed at both ends, including the newline, but the one inside the name
        // stays.
        EXPECT_EQ(fs.standardizedDirectoryPath(QStringLiteral("  /data/My Downloads/ \n")),
            QStringLiteral("/data/My Downloads"));
        EXPECT_EQ(fs.standardizedDirectoryPath(QStringLiteral("/data/./a/../b//")), QStringLiteral("/data/b"));
        // Nothing but blanks gives an empty path, not "/" or the current folder.
        EXPECT_EQ(fs.standardizedDirectoryPath(QStringLiteral(" \t\n")), QString());
        // Going up from the root stays at the root.
        EXPECT_EQ(fs.standardizedDirectoryPath(QStringLiteral("/..")), QStringLiteral("/"));
    }

    TEST(DownloadTargetPaths, TrashFoldersOfTheUser)
    {
        const trash::TrashLocations where { QStringLiteral("/home/u/.local/share/Trash"), 1000 };
        // The home Trash is matched by whole components, so TrashCan does not count although it
        // begins with the same letters. On other volumes both usual forms count, .Trash-1000 and
        // .Trash/1000, but just with the user's own number: 1001 belongs to somebody else.
        const QList<std::pair<const char*, bool>> cases {
            { "/home/u/.local/share/Trash/files/Show", true },
            { "/home/u/.local/share/Trash", true },
            { "/home/u/.local/share/TrashCan/Show", false },
            { "/media/u/USB/.Trash-1000/files/Show", true },
            { "/media/u/USB/.Trash-1001/files/Show", false },
            { "/mnt/disk/.Trash/1000/files/Show", true },
            { "/mnt/disk/.Trash/1001/files/Show", false },
            { "/home/u/Downloads/Show", false },
            { "/home/u/Downloads/.Trashes/Show", false },
        };
        for (const auto& [path, inTrash] : cases)
            EXPECT_EQ(trash::isInTrash(QString::fromUtf8(path), where), inTrash) << path;

        TorrentFileSystem fs(
            QStringLiteral("[TorrentStore]"), { [] { return QStringList(); }, [where] { return where; } });
        // The path is tidied up before it is compared: "Downloads/.." drops out and what remains
        // lies in the home Trash.
        EXPECT_TRUE(
            fs.isInTrash(QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/../.local/share/Trash/files/x/"))));
    }

    TEST(DownloadTargetPaths, OneNameComponentOnly)
    {
        // These would name the folder itself, its parent or something deeper, or would be cut
        // short at the NUL, so none can stand for one item in the save folder.
        for (const QString& bad : { QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                 QStringLiteral("/"), QString(QStringLiteral("a") + QChar(u'\0')) })
            EXPECT_FALSE(downloadtargets::isSingleNameComponent(bad)) << bad.toStdString();
        // Three dots are an ordinary name, and on Linux a backslash is a plain character, not a
        // separator.
        for (const QString& good : { QStringLiteral("Show"), QStringLiteral("..."), QStringLiteral(".hidden"),
                 QStringLiteral("a b"), QStringLiteral("a\\b") })
            EXPECT_TRUE(downloadtargets::isSingleNameComponent(good)) << good.toStdString();
    }

} // namespace
} // namespace vx
