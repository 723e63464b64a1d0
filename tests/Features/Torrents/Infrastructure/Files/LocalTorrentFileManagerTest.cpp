/*
 * Exercises the manager from the caller's side: file work runs on another thread, while answers
 * and log lines come back through awaited calls. The fixture swaps the desktop, the translations
 * and the free-space query for small functions that record their calls or give fixed answers.
 * Tests wait with QCoro::waitFor before they look at the recorded lists. The last test stands
 * apart and checks that both forms of a task give the same snapshot.
 */
#include "Features/Torrents/Infrastructure/Files/LocalTorrentFileManager.h"
#include "RecordingLogSink.h"
#include "support/TestSandbox.h"

#include <QCoro/QCoroTask>
#include <QThread>

#include <gtest/gtest.h>

namespace vx {
namespace {

    const TorrentTaskID kTask(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));

    class FileManager : public ::testing::Test {
    protected:
        // The space query answers 123 for every path, so the results do not depend on the disk the
        // tests run on.
        FileManager()
            : space([](const QString&) { return std::optional<qint64>(123); })
        {
            save = sandbox.makeDir(QStringLiteral("save"));
            LocalTorrentFileManager::Dependencies deps;
            deps.logSink = log.sink();
            deps.availableSpaceCache = &space;
            // The « » marks show which part of a text went through the localizer: in "3 «Files»"
            // the word did and the number did not.
            deps.localizer
                = [](const QString& text) -> QString { return QStringLiteral("«") + text + QStringLiteral("»"); };
            // The folder is taken by value, so the coroutine frame holds its own copy. The answer
            // is read at call time, which lets a test change openerAnswer after the manager is
            // built.
            deps.directoryOpener = [this](QString folder) -> QCoro::Task<bool> {
                openedFolders.append(folder);
                co_return openerAnswer;
            };
            deps.fileRevealer = [this](const QString& item) { revealedItems.append(item); };
            manager = std::make_unique<LocalTorrentFileManager>(std::move(deps));
        }

        // A trailing slash in the argument is kept and marks the URL as a folder.
        QUrl url(const char* relative) const
        {
            return QUrl::fromLocalFile(save + QLatin1Char('/') + QString::fromUtf8(relative));
        }

        // The order matters: the manager holds a pointer to `space` and hooks that write to the
        // lists, so it is declared last and destroyed first.
        test::TestSandbox sandbox;
        test::RecordingLogSink log;
        TorrentAvailableSpaceCache space;
        QString save;
        QStringList openedFolders;
        QStringList revealedItems;
        bool openerAnswer = true;
        std::unique_ptr<LocalTorrentFileManager> manager;
    };

    TEST_F(FileManager, FileWorkRunsOnTheQueueAndItsLinesFollowInOrder)
    {
        QThread* workerThread = nullptr;
        // Kept in a named variable because a coroutine lambda reads its captures from the closure
        // object, not from its own frame; the closure must live until waitFor returns.
        const auto readOnce = [this, &workerThread]() -> QCoro::Task<bool> {
            auto operation = [&workerThread](TorrentFileSystem& fs) {
                workerThread = QThread::currentThread();
                // The unreadable bookmark gives the warning. The tag attempt on a procfs file then
                // gives an info line and an error, three lines in the order in which the work was
                // done.
                fs.resolveBookmark(QByteArray("not a bookmark"), kTask.rawValue);
                fs.applyFinderTags({ QStringLiteral("Red") },
                    { QUrl::fromLocalFile(QStringLiteral("/proc/self/comm")) }, kTask.rawValue);
                return true;
            };
            co_return co_await manager->read(std::move(operation));
        };
        const bool answer = QCoro::waitFor(readOnce());
        EXPECT_TRUE(answer);
        // Proves that the operation did not run on the calling thread; the variable is read after
        // waitFor, when the worker has finished writing it.
        EXPECT_NE(workerThread, QThread::currentThread());
        ASSERT_EQ(log.lines().size(), 3);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(log.lines()[1].level, LogLevel::Info);
        EXPECT_EQ(log.lines()[2].level, LogLevel::Error);
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.category, LogCategory::Torrent);
            EXPECT_EQ(line.function, QStringLiteral("read(_:)"));
        }
        log.clear();
        // The lines went with their call: the next call brings none of them.
        EXPECT_EQ(
            QCoro::waitFor(manager->standardizedDirectoryPath(QStringLiteral(" /a/b/ "))), QStringLiteral("/a/b"));
        EXPECT_TRUE(log.lines().isEmpty());
    }

    TEST_F(FileManager, DeleteConfirmationCountsFilesFoldersAndItems)
    {
        sandbox.writeFile(QStringLiteral("save/Show/a"), "a");
        sandbox.writeFile(QStringLiteral("save/Show/b"), "b");
        sandbox.writeFile(QStringLiteral("save/Show/sub/c"), "c");
        sandbox.makeDir(QStringLiteral("save/Empty1"));
        sandbox.makeDir(QStringLiteral("save/Empty2"));
        sandbox.writeFile(QStringLiteral("save/one.bin"), "1");
        const auto text = [this](QList<QUrl> targets) {
            return QCoro::waitFor(manager->deleteFilesItemCountText(std::move(targets)));
        };
        // The files are counted through subfolders: a, b and sub/c make 3, and the folder `sub`
        // adds nothing.
        EXPECT_EQ(text({ url("Show/") }), QStringLiteral("3 «Files»"));
        // With no regular file inside, one folder is named without a number, while two are counted
        // as "2 «Items»".
        EXPECT_EQ(text({ url("Empty1/") }), QStringLiteral("«Folder»"));
        EXPECT_EQ(text({ url("Empty1/"), url("Empty2/") }), QStringLiteral("2 «Items»"));
        EXPECT_EQ(text({ url("one.bin") }), QStringLiteral("1 «File»"));
        // An empty list reads like a single file, never as zero.
        EXPECT_EQ(text({}), QStringLiteral("1 «File»"));
    }

    TEST_F(FileManager, RevealOpensFoldersAndSelectsFiles)
    {
        sandbox.makeDir(QStringLiteral("save/Show"));
        sandbox.writeFile(QStringLiteral("save/one.bin"), "1");

        // A folder's result is whatever the opener answers: it is false here although the folder
        // was handed over, with its trailing slash removed.
        openerAnswer = false;
        EXPECT_FALSE(QCoro::waitFor(manager->revealDownloadTarget(url("Show/"), [] { return true; })));
        EXPECT_EQ(openedFolders, QStringList { save + QStringLiteral("/Show") });

        // The opener still answers false, so this true cannot come from it: a file goes to the
        // revealer, which returns nothing.
        EXPECT_TRUE(QCoro::waitFor(manager->revealDownloadTarget(url("one.bin"), [] { return true; })));
        EXPECT_EQ(revealedItems, QStringList { save + QStringLiteral("/one.bin") });

        // The caller changed its mind while the target was looked at.
        EXPECT_FALSE(QCoro::waitFor(manager->revealDownloadTarget(url("Show/"), [] { return false; })));
        EXPECT_FALSE(QCoro::waitFor(manager->revealDownloadTarget(url("one.bin"), [] { return false; })));
        // Both counts are still one, so a false answer from the caller's check stops the work
        // before either hook is called.
        EXPECT_EQ(openedFolders.size(), 1);
        EXPECT_EQ(revealedItems.size(), 1);
    }

    TEST_F(FileManager, TargetsAndChecksGoThroughTheFileSystem)
    {
        sandbox.writeFile(QStringLiteral("save/Show/e1.mkv"), "1");
        const TorrentFileTargetSnapshot task { kTask, save, std::nullopt };
        // The engine names a file inside Show, yet the target is the top-level folder, so this
        // compares with `Show/` and not with e1.mkv.
        const QList<QUrl> targets = QCoro::waitFor(manager->existingDownloadTargetURLs(
            task, { save + QStringLiteral("/Show/e1.mkv") }, QStringLiteral("Show")));
        EXPECT_EQ(targets, QList<QUrl> { url("Show/") });
        EXPECT_TRUE(QCoro::waitFor(manager->isDownloadLocationAvailable(save)));
        // The snapshot has no bookmark, and without one a target is not reported as missing.
        EXPECT_FALSE(QCoro::waitFor(manager->isDownloadTargetMissing(task)));
        EXPECT_FALSE(QCoro::waitFor(manager->hasMissingDownloadedFiles(
            task, {}, { TorrentImportFileEntry { QStringLiteral("Show/e1.mkv"), {}, 1, 1, true } })));

        // A round trip: the folder URL comes back with its trailing slash.
        const auto bookmark = QCoro::waitFor(manager->createBookmark(url("Show/"), kTask));
        ASSERT_TRUE(bookmark.has_value());
        EXPECT_EQ(QCoro::waitFor(manager->resolveBookmark(*bookmark, kTask)), url("Show/"));
        EXPECT_FALSE(QCoro::waitFor(manager->isInTrash(url("Show/"))));

        EXPECT_EQ(QCoro::waitFor(manager->availableSpace(save, false)), 123);
        // A plain call with nothing to await, made after availableSpace has obtained the value for
        // the same path.
        EXPECT_EQ(manager->cachedAvailableSpace(save), 123);
    }

    TEST(FileTargetSnapshot, CopiesTheThreeFieldsFromEitherFormOfATask)
    {
        TorrentTaskRecord record;
        record.id = kTask;
        record.savePath = QStringLiteral("/data");
        record.downloadTargetBookmarkData = QByteArray("b");
        TorrentTaskViewState view;
        // The view state holds the id as plain text where the record holds a TorrentTaskID, so
        // from() has to wrap it to reach the same snapshot.
        view.id = kTask.rawValue;
        view.savePath = QStringLiteral("/data");
        view.downloadTargetBookmarkData = QByteArray("b");
        const TorrentFileTargetSnapshot expected { kTask, QStringLiteral("/data"), QByteArray("b") };
        EXPECT_EQ(TorrentFileTargetSnapshot::from(record), expected);
        EXPECT_EQ(TorrentFileTargetSnapshot::from(view), expected);
    }

} // namespace
} // namespace vx
