/*
 * Checks that removing a torrent task either takes away its files, record, engine torrent, logs
 * and per-task statistics, or leaves the task usable. The tests add tasks through the fixture,
 * switch on one failure, run the removal and then compare the result with what is left on disk, in
 * the store and in the engine. A failed result carries grades that tell how the undoing went:
 * completed, failed or not required. The recorded engine calls show whether a torrent was paused,
 * removed or started again, so tests that make calls of their own clear that list first.
 */
#include "ControlUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/RemoveTorrentUseCase.h"
#include "Features/Torrents/Infrastructure/Files/FreedesktopTrash.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFileInfo>

namespace fs = std::filesystem;

namespace vx::test {
namespace {

    using Grade = TorrentCompensationResult;

    class RemoveTask : public ControlUseCaseFixture {
    protected:
        // The base class is fully constructed before this member, so the pointers dereferenced
        // here are already set. The clock returns the fixture's fixed time.
        RemoveTorrentUseCase remove { engine, *repository, *fileManager, analytics, *statistics, *taskLogs,
            [this] { return now; } };

        TorrentRemoveResult removeTask(const TorrentTaskID& id, bool deleteFiles,
            const QList<TorrentTaskViewState>& shown, CancellationToken cancellation = {})
        {
            // `shown` is handed over separately from the store, so a test can pass a view that
            // differs from the stored task, such as one with another name.
            return run(remove.run(id, deleteFiles, shown, cancellation));
        }
        QString payloadFolder(const Added& task) const
        {
            return task.savePath + u'/' + QString::fromStdString(task.torrent.name);
        }
        // This is the fixture's XDG_DATA_HOME followed by Trash/files, where the freedesktop trash
        // keeps the items themselves.
        QString trashFiles() const { return sandbox.path(QStringLiteral("home/.local/share/Trash/files")); }
        // The stored save folder is the torrent's own folder, so its two files are two download targets.
        void storeSavePathInsidePayload(const Added& task)
        {
            // The task must already be stored. Only the record changes: `task.savePath` keeps the
            // outer folder, so filesInPlace still looks where the payload was copied.
            TorrentTaskRecord record = *storedRecord(task.id);
            record.savePath = payloadFolder(task);
            ASSERT_TRUE(store->upsert(record, storedControl(task.id)).ok());
        }
        // Moves the first item to the real trash and fails the second one.
        void failSecondTrashMove()
        {
            // The counter is shared by all copies of the lambda. Call 1 makes it 1 and moves the
            // item; call 2 and later ones fail without touching the file.
            trashMover = [calls = std::make_shared<int>(0)](const QString& path) {
                if (++*calls == 1)
                    return trash::moveToTrash(path);
                return trash::MoveOutcome { false, {}, QStringLiteral("made to fail by the test") };
            };
        }
        bool filesInPlace(const Added& task) const
        {
            // Contents are compared with the original payload, so a file that came back damaged
            // counts as not in place, just like a missing one.
            for (const std::string& file : task.torrent.realFiles()) {
                if (!filesEqual(fs::path(task.savePath.toStdString()) / file, task.torrent.payloadRoot / file))
                    return false;
            }
            return true;
        }
    };

    TEST_F(RemoveTask, WithFilesTheTargetsGoToTheTrashAndEveryTraceOfTheTaskGoes)
    {
        const Added task = addTask("remove-with-files", true, {}, 2);
        // The neighbour shares the save folder and the statistics, and shows that only the chosen
        // task loses its traces.
        const Added other = addTask("remove-neighbour", true);
        const QList<TorrentTaskViewState> shown = viewsOf({ task.id, other.id });
        // Gives both tasks entries in the statistics, without which the later checks for their
        // absence would prove nothing.
        statistics->record(shown);
        taskLogs->append(QStringLiteral("Task created"), task.id, now);
        // Writes the log out, so that there is a file for the removal to delete.
        run(taskLogs->flush());
        const QString logFile = *taskLogs->storageDirectoryPath() + u'/' + task.id.rawValue + QStringLiteral(".json");
        ASSERT_TRUE(QFileInfo::exists(logFile));

        EXPECT_EQ(removeTask(task.id, true, shown), TorrentRemoveResult::removed());

        EXPECT_FALSE(QFileInfo::exists(payloadFolder(task)));
        EXPECT_TRUE(QFileInfo::exists(trashFiles() + u'/' + QString::fromStdString(task.torrent.name)));
        EXPECT_FALSE(storedRecord(task.id));
        EXPECT_FALSE(statusOf(task.id));
        EXPECT_FALSE(statistics->snapshot().downloadedByInfoHash.contains(task.id.rawValue));
        EXPECT_FALSE(statistics->snapshot().uploadedByInfoHash.contains(task.id.rawValue));
        EXPECT_TRUE(statistics->snapshot().downloadedByInfoHash.contains(other.id.rawValue));
        // Only the entry for the task goes. The lifetime total still includes the bytes it had
        // downloaded.
        EXPECT_GE(statistics->snapshot().downloaded, shown[0].totalDownloaded);
        // Finishes pending log work first, so the file is checked in its final state.
        run(taskLogs->flush());
        EXPECT_FALSE(QFileInfo::exists(logFile));
        EXPECT_TRUE(taskLogs->entries(task.id).isEmpty());
        EXPECT_EQ(analytics.events, QStringList { QStringLiteral("torrent_remove:true") });
        EXPECT_TRUE(statusOf(other.id));
        EXPECT_TRUE(filesInPlace(other));
    }

    TEST_F(RemoveTask, WithoutFilesTheTorrentIsNeitherPausedNorAskedForItsFiles)
    {
        const Added task = addTask("remove-keep-files", true);

        EXPECT_EQ(removeTask(task.id, false, viewsOf({ task.id })), TorrentRemoveResult::removed());

        // addTask left the call list empty, so this exact comparison also rules out a pause, a
        // resume or a question about the files.
        EXPECT_EQ(engine.calls, QStringList { QStringLiteral("remove:") + task.id.rawValue });
        EXPECT_TRUE(filesInPlace(task));
        EXPECT_FALSE(storedRecord(task.id));
        EXPECT_EQ(analytics.events, QStringList { QStringLiteral("torrent_remove:false") });
    }

    TEST_F(RemoveTask, AFailedEngineRemovalStoresTheTaskAgainPutsTheFilesBackAndResumesOnlyARunningTorrent)
    {
        const Added running = addTask("engine-fails-running", true);
        const Added paused = addTask("engine-fails-paused", true);
        // Pauses the torrent in the engine only. Its stored control keeps no trace of it, so the
        // two tasks differ in what the engine reports.
        run(engine.pauseTorrent(paused.id));
        TorrentTaskControlState control = storedControl(running.id);
        // Values other than the defaults show that the old control is stored again, and not a
        // fresh one.
        control.stopSeedingRatioOverride = 1.25;
        control.finderLabels = { TorrentFinderLabel::Orange };
        storeControl(control);
        const TorrentTaskRecord record = *storedRecord(running.id);
        const QList<TorrentTaskViewState> shown = viewsOf({ running.id, paused.id });
        engine.failRemoval = true;
        engine.calls.clear();
        LogCapture log;

        // The first grade is for storing the task again and the second for putting the files back.
        // The removal without files below has nothing to put back, so its second grade is
        // NotRequired.
        EXPECT_EQ(removeTask(running.id, true, shown),
            TorrentRemoveResult::failed(TorrentRemoveFailure::engineRemovalFailed(Grade::Completed, Grade::Completed)));
        EXPECT_EQ(*storedRecord(running.id), record);
        EXPECT_EQ(storedControl(running.id), control);
        EXPECT_TRUE(filesInPlace(running));
        EXPECT_EQ(engine.calls.last(), QStringLiteral("resume:") + running.id.rawValue);
        EXPECT_EQ(
            log.count(QStringLiteral("[TorrentStore] Engine failed to remove torrent infoHash=") + running.id.rawValue),
            1);

        engine.calls.clear();
        EXPECT_EQ(removeTask(paused.id, false, shown),
            TorrentRemoveResult::failed(
                TorrentRemoveFailure::engineRemovalFailed(Grade::Completed, Grade::NotRequired)));
        // The torrent was paused before the attempt, so no resume follows the failed removal.
        EXPECT_EQ(engine.calls, QStringList { QStringLiteral("remove:") + paused.id.rawValue });
        EXPECT_TRUE(storedRecord(paused.id));
        EXPECT_TRUE(analytics.events.isEmpty());
    }

    TEST_F(RemoveTask, ATrashFailureIsGradedByWhatCameBack)
    {
        const Added second = addTask("trash-second-fails", true, {}, 2);
        // Trashing needs two targets here. With the outer save folder the whole torrent folder
        // would be one target, and there would be no second move to fail.
        storeSavePathInsidePayload(second);
        const Added first = addTask("trash-first-fails", true, {}, 2);
        const Added untracked = addTask("trash-untracked", true, {}, 2);
        const QList<TorrentTaskViewState> shown = viewsOf({ second.id, first.id, untracked.id });

        // One file is already in the trash when the second move fails, so there is something to
        // undo, and undoing it succeeds.
        failSecondTrashMove();
        EXPECT_EQ(removeTask(second.id, true, shown),
            TorrentRemoveResult::failed(TorrentRemoveFailure::fileTrashFailed(Grade::Completed)));
        EXPECT_TRUE(filesInPlace(second));
        EXPECT_EQ(engine.calls.last(), QStringLiteral("resume:") + second.id.rawValue);

        // The first move already fails, so nothing has left its place and no undoing is required.
        trashMover = [](const QString&) { return trash::MoveOutcome { false, {}, QStringLiteral("refused") }; };
        EXPECT_EQ(removeTask(first.id, true, shown),
            TorrentRemoveResult::failed(TorrentRemoveFailure::fileTrashFailed(Grade::NotRequired)));
        EXPECT_TRUE(filesInPlace(first));

        // Moved, but the trash did not say where to: it cannot be put back.
        trashMover = [](const QString& path) {
            trash::MoveOutcome outcome = trash::moveToTrash(path);
            outcome.trashedPath.clear();
            return outcome;
        };
        EXPECT_EQ(removeTask(untracked.id, true, shown),
            TorrentRemoveResult::failed(TorrentRemoveFailure::fileTrashFailed(Grade::Failed)));

        // Whatever the grade, a trash failure ends the removal before the record or the engine
        // torrent is touched.
        for (const Added* task : { &second, &first, &untracked }) {
            EXPECT_TRUE(storedRecord(task->id));
            EXPECT_TRUE(statusOf(task->id));
        }
        EXPECT_TRUE(analytics.events.isEmpty());
    }

    TEST_F(RemoveTask, ANameOfTwoDotsReachesNothingOutsideTheSaveFolder)
    {
        const QString neighbour = sandbox.writeFile(QStringLiteral("neighbour.txt"), "keep me");
        // The task has no payload on disk, so anything found in the trash afterwards would have
        // come from somewhere else.
        const Added task = addTask("dots", false);
        QList<TorrentTaskViewState> shown = viewsOf({ task.id });
        // Joined to the save folder, this name would lead to the sandbox folder above it, which
        // holds neighbour.txt.
        shown[0].name = QStringLiteral("..");

        EXPECT_EQ(removeTask(task.id, true, shown), TorrentRemoveResult::removed());
        EXPECT_TRUE(QFileInfo::exists(neighbour));
        EXPECT_TRUE(QFileInfo(save).isDir());
        QDir trash(trashFiles());
        EXPECT_TRUE(!trash.exists() || trash.isEmpty());
    }

    TEST_F(RemoveTask, NothingChangesWhenTheTaskIsMissingUnreadableOrTheRemovalWasCancelled)
    {
        const Added task = addTask("remove-untouched", true);
        const QList<TorrentTaskViewState> shown = viewsOf({ task.id });
        CancellationSource cancelled;
        cancelled.cancel();
        EXPECT_EQ(removeTask(task.id, true, shown, cancelled.token()),
            TorrentRemoveResult::failed(TorrentRemoveFailure::cancelled()));

        repository->failControlReads = true;
        EXPECT_EQ(removeTask(task.id, true, shown),
            TorrentRemoveResult::failed(TorrentRemoveFailure::repositoryReadFailed()));
        // Reads must work again, or the next attempt would end with the read failure and never
        // find the record missing.
        repository->failControlReads = false;

        // Comes last, because from here on there is no stored task left for another attempt.
        ASSERT_TRUE(store->deleteTask(task.id.rawValue).ok());
        EXPECT_EQ(removeTask(task.id, true, shown),
            TorrentRemoveResult::failed(TorrentRemoveFailure::persistedTaskMissing()));

        // Three attempts together made a single engine call, which only asked for the file paths.
        // None of them paused or removed the torrent.
        EXPECT_EQ(engine.calls, (QStringList { QStringLiteral("paths:") + task.id.rawValue }));
        EXPECT_TRUE(filesInPlace(task));
        EXPECT_TRUE(statusOf(task.id));
    }

    TEST_F(RemoveTask, AFailedRecordDeletionPutsTheFilesBackAndResumesTheTorrent)
    {
        const Added task = addTask("delete-fails", true);
        repository->failDeletes = true;
        EXPECT_EQ(removeTask(task.id, true, viewsOf({ task.id })),
            TorrentRemoveResult::failed(TorrentRemoveFailure::persistenceDeleteFailed(Grade::Completed)));
        EXPECT_TRUE(filesInPlace(task));
        EXPECT_TRUE(storedRecord(task.id));
        EXPECT_EQ(engine.calls.last(), QStringLiteral("resume:") + task.id.rawValue);
        // The record is deleted before the engine is asked to remove the torrent, so a failed
        // deletion leaves the torrent in the session, ready to be resumed.
        EXPECT_FALSE(engine.calls.contains(QStringLiteral("remove:") + task.id.rawValue));
    }

} // namespace
} // namespace vx::test
