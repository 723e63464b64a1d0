/*
 * Tests how downloaded files are moved to the trash and put back, using real files in a sandbox
 * folder. The fixture points HOME and XDG_DATA_HOME into the sandbox, fills a small download
 * folder and builds managers whose log lines are recorded. Tests move targets given as file URLs,
 * then compare the returned result, the log text and, where files matter, the disk. The items a
 * move hands back, also those inside a failure, are the input of restoreFromTrash, so several
 * tests feed the one call into the other.
 */
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "RecordingLogSink.h"
#include "support/TestSandbox.h"
#include "support/ScopedEnv.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vx {
namespace {

    // The raw value of this id is the text expected after "infoHash=" in the log messages below.
    const TorrentTaskID kTask(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));


    // Home and trash inside the sandbox, so the home trash is on the same
    // volume as the downloads and every move stays in the test's folder.
    class TrashMoves : public ::testing::Test {
    protected:
        // Members are built in the order of their declaration, so the sandbox is ready when both
        // initializers call makeDir on it. Declaring it below the two environment members would
        // use it before its construction.
        TrashMoves()
            : home_("HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home"))))
            , dataHome_("XDG_DATA_HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home/.local/share"))))
        {
            save = sandbox.makeDir(QStringLiteral("save"));
            // One target is a folder with a file in it and two are plain files, so a move of
            // "Show/" has to take its content along.
            sandbox.writeFile(QStringLiteral("save/Show/e1.mkv"), "e1");
            sandbox.writeFile(QStringLiteral("save/notes.txt"), "notes");
            sandbox.writeFile(QStringLiteral("save/extra.bin"), "extra");
        }

        // With no mover given, an empty function is passed on and the manager trashes for real,
        // into the sandbox's home trash. A test that needs a failure or an odd outcome passes its
        // own mover.
        std::unique_ptr<LocalTorrentFileManager> makeManager(LocalTorrentFileManager::TrashMover mover = {})
        {
            LocalTorrentFileManager::Dependencies deps;
            deps.logSink = log.sink();
            deps.trashMover = std::move(mover);
            // Stubs for the two desktop actions, so no test can open a folder or a file manager
            // window.
            deps.directoryOpener = [](QString) -> QCoro::Task<bool> { co_return false; };
            deps.fileRevealer = [](const QString&) {};
            return std::make_unique<LocalTorrentFileManager>(std::move(deps));
        }

        // A trailing slash in the argument is kept: "Show/" becomes a URL ending in a slash, which
        // is how a test marks a folder target.
        QUrl url(const char* relative) const
        {
            return QUrl::fromLocalFile(save + QLatin1Char('/') + QString::fromUtf8(relative));
        }
        QString homeTrash() const { return sandbox.path(QStringLiteral("home/.local/share/Trash")); }

        test::TestSandbox sandbox;
        test::ScopedEnv home_;
        test::ScopedEnv dataHome_;
        QString save;
        test::RecordingLogSink log;
    };

    TEST_F(TrashMoves, MovedItemsAndTheirRecordsAppearAndGoAwayOnRestore)
    {
        auto manager = makeManager();
        const TorrentFileTrashResult result = manager->moveToTrash({ url("Show/"), url("notes.txt") }, kTask);
        // Fatal checks come before the indexing, as reading items[1] of a shorter list would crash
        // the whole test program.
        ASSERT_EQ(result.kind(), TorrentFileTrashResult::Kind::Completed);
        const QList<TorrentTrashedItem> items = result.trashedItems();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].originalURL, url("Show/"));
        EXPECT_EQ(items[1].originalURL, url("notes.txt"));
        // The folder's trash URL keeps the slash of its original URL, while the log message
        // further down names the same folder without it.
        EXPECT_EQ(items[0].trashedURL, QUrl::fromLocalFile(homeTrash() + QStringLiteral("/files/Show/")));
        EXPECT_EQ(items[1].trashedURL, QUrl::fromLocalFile(homeTrash() + QStringLiteral("/files/notes.txt")));
        EXPECT_FALSE(QFileInfo::exists(save + QStringLiteral("/Show")));
        EXPECT_FALSE(QFileInfo::exists(save + QStringLiteral("/notes.txt")));
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/Show/e1.mkv")));
        // The freedesktop.org trash layout keeps the item under files and a record of the same
        // name plus .trashinfo under info. Both halves are checked, here and after the restore.
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/Show.trashinfo")));
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/notes.txt.trashinfo")));
        EXPECT_TRUE(QCoro::waitFor(manager->isInTrash(items[0].trashedURL)));
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines()[0].message,
            QStringLiteral("[TorrentStore] Moved download target to Trash path=") + save + QStringLiteral("/Show"));
        EXPECT_EQ(log.lines()[0].function, QStringLiteral("moveToTrash(_:taskID:)"));
        // Cleared so that the count and the indexes after the restore cover only the restore's own
        // lines.
        log.clear();

        EXPECT_EQ(manager->restoreFromTrash(items, kTask), std::nullopt);
        EXPECT_TRUE(QFileInfo::exists(save + QStringLiteral("/Show/e1.mkv")));
        EXPECT_TRUE(QFileInfo::exists(save + QStringLiteral("/notes.txt")));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/Show")));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/Show.trashinfo")));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/notes.txt.trashinfo")));
        // Undone last to first.
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines()[0].message,
            QStringLiteral("[TorrentStore] Restored download target from Trash infoHash=") + kTask.rawValue
                + QStringLiteral(" path=") + save + QStringLiteral("/notes.txt"));
        EXPECT_EQ(log.lines()[1].function, QStringLiteral("restoreFromTrash(_:taskID:)"));
    }

    TEST_F(TrashMoves, RestoreNeverReplacesWhatNowSitsAtTheOriginalPlace)
    {
        auto manager = makeManager();
        // Copied into a local, since the result it is taken from is a temporary that ends with
        // this statement.
        const auto items = manager->moveToTrash({ url("Show/"), url("notes.txt") }, kTask).trashedItems();
        ASSERT_EQ(items.size(), 2);
        // The original place is taken again, with text that differs from the trashed "notes", so
        // the content read later tells which of the two files survived.
        sandbox.writeFile(QStringLiteral("save/notes.txt"), "new notes");
        log.clear();

        const auto notRestored = manager->restoreFromTrash(items, kTask);
        ASSERT_TRUE(notRestored.has_value());
        // The return value lists only what stayed in the trash. The blocked notes.txt is handled
        // first, yet Show still comes back after it, so one failed item does not stop the others.
        EXPECT_EQ(*notRestored, (QList<TorrentTrashedItem> { items[1] }));
        QFile kept(save + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("new notes"));
        EXPECT_TRUE(QFileInfo::exists(save + QStringLiteral("/Show/e1.mkv")));
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("/files/notes.txt")));
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.lines()[0].message,
            QStringLiteral("[TorrentStore] Unable to restore trashed download target infoHash=") + kTask.rawValue
                + QStringLiteral(" originalPath=") + save + QStringLiteral("/notes.txt trashPath=") + homeTrash()
                + QStringLiteral("/files/notes.txt"));
    }

    TEST_F(TrashMoves, AFailureStopsTheMovesAndTheMovedItemsRollBack)
    {
        int calls = 0;
        // The first call really moves Show, the second fails for notes.txt, and a third would move
        // extra.bin. The count ending at 2 proves that the manager stopped at the failure.
        auto manager = makeManager([&calls](const QString& path) {
            if (++calls == 2)
                return trash::MoveOutcome { false, {}, QStringLiteral("Permission denied") };
            return trash::moveToTrash(path);
        });
        const TorrentFileTrashResult result
            = manager->moveToTrash({ url("Show/"), url("notes.txt"), url("extra.bin") }, kTask);
        ASSERT_EQ(result.kind(), TorrentFileTrashResult::Kind::Failed);
        const TorrentFileTrashFailure failure = result.failure();
        // The failure carries the item already moved; the manager leaves it in the trash, and the
        // restore below is the caller's step to undo it.
        ASSERT_EQ(failure.movedItems.size(), 1);
        EXPECT_EQ(failure.failedURL, url("notes.txt"));
        EXPECT_FALSE(failure.hasUntrackedMovedItem);
        EXPECT_TRUE(QFileInfo::exists(save + QStringLiteral("/extra.bin")));
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(log.lines().last().message,
            QStringLiteral("[TorrentStore] Failed to move download target to Trash "
                           "path=")
                + save + QStringLiteral("/notes.txt error=Permission denied"));

        EXPECT_EQ(manager->restoreFromTrash(failure.movedItems, kTask), std::nullopt);
        EXPECT_TRUE(QFileInfo::exists(save + QStringLiteral("/Show/e1.mkv")));
        EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("/info/Show.trashinfo")));
    }

    TEST_F(TrashMoves, AMoveWithoutAKnownTrashPlaceCannotBeRolledBack)
    {
        // This mover reports success without a trash path and moves nothing. The manager has no
        // place to restore from, so it must answer with a failure and set the untracked flag
        // instead of listing an item.
        auto manager = makeManager([](const QString&) { return trash::MoveOutcome { true, {}, {} }; });
        const TorrentFileTrashResult result = manager->moveToTrash({ url("notes.txt") }, kTask);
        ASSERT_EQ(result.kind(), TorrentFileTrashResult::Kind::Failed);
        EXPECT_TRUE(result.failure().hasUntrackedMovedItem);
        EXPECT_TRUE(result.failure().movedItems.isEmpty());
        EXPECT_EQ(log.lines().last().message,
            QStringLiteral("[TorrentStore] Trash move did not return a rollback URL path=") + save
                + QStringLiteral("/notes.txt"));
    }

    TEST_F(TrashMoves, NothingToMoveIsCompletedWithWarnings)
    {
        auto manager = makeManager();
        EXPECT_EQ(manager->moveToTrash({}, kTask), TorrentFileTrashResult::completed({}));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(log.lines()[0].message,
            QStringLiteral("[TorrentStore] No downloaded files were found to move to Trash infoHash=")
                + kTask.rawValue);
        log.clear();

        // Missing targets are skipped with a log line each, and the call still counts as completed
        // with no items.
        EXPECT_EQ(manager->moveToTrash({ url("gone-1"), url("gone-2") }, kTask), TorrentFileTrashResult::completed({}));
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines()[1].message,
            QStringLiteral("[TorrentStore] Skipped missing download target during Trash move path=") + save
                + QStringLiteral("/gone-2"));
        EXPECT_EQ(manager->restoreFromTrash({}, kTask), std::nullopt);
    }

    TEST_F(TrashMoves, WithoutAUsableTrashTheItemStaysWhereItIs)
    {
        // A plain file where the home trash should be: no trash can be set up,
        // and Qt would fall back to folders below the working directory.
        sandbox.writeFile(QStringLiteral("home/.local/share/Trash"), "in the way");
        // The working directory belongs to the whole process, so it is put back before the first
        // fatal check, which could leave the test early.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(sandbox.makeDir(QStringLiteral("cwd")));
        auto manager = makeManager();
        const TorrentFileTrashResult result = manager->moveToTrash({ url("notes.txt") }, kTask);
        QDir::setCurrent(previous);

        ASSERT_EQ(result.kind(), TorrentFileTrashResult::Kind::Failed);
        EXPECT_FALSE(result.failure().hasUntrackedMovedItem);
        EXPECT_TRUE(QFileInfo::exists(save + QStringLiteral("/notes.txt")));
        // These are the two places where a fallback below the working directory would have left
        // the item and its record.
        EXPECT_FALSE(QFileInfo::exists(sandbox.path(QStringLiteral("cwd/files/notes.txt"))));
        EXPECT_FALSE(QFileInfo::exists(sandbox.path(QStringLiteral("cwd/info/notes.txt.trashinfo"))));
        EXPECT_EQ(log.lines().last().message,
            QStringLiteral("[TorrentStore] Failed to move download target to Trash "
                           "path=")
                + save + QStringLiteral("/notes.txt error=The Trash is not available."));
    }

} // namespace
} // namespace vx
