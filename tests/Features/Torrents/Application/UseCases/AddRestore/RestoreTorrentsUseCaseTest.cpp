/*
 * Runs the restore use case over task rows in the repository and checks what comes back in the
 * engine, in the result and in the rows themselves. A task passes through up to three stages: its
 * save folder is repaired if need be, its resume data is tried, and then its source is used if
 * that data does not serve. A task that cannot be brought back is reported as an issue and its row
 * is kept, while the others go on. Rows and payloads must be in place before the use case runs.
 * Most rows are written by a helper that bypasses the engine, so the restore starts without those
 * tasks loaded.
 */
#include "AddRestoreUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/AddTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/RestoreTorrentsUseCase.h"
#include "Shared/Platform/Files/FolderBookmark.h"

#include "support/QtPrinters.h"

using namespace vx;
using namespace vx::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class RestoreTest : public UseCaseFixture {
protected:
    RestoreTorrentsUseCase makeUseCase()
    {
        // The default folder arrives as two blanks, the path and a newline. The repair tests
        // expect the bare path in the row, so the use case has to trim it.
        return RestoreTorrentsUseCase(engine(), *repository, *fileManager, statistics, &analytics,
            [this]() -> QString { return QStringLiteral("  ") + defaultFolder + QStringLiteral("\n"); });
    }

    // A stored task of `torrent` at `savePath`, added an hour ago.
    TorrentTaskRecord store(const MadeTorrent& torrent, const QString& savePath, TorrentTaskSource source,
        std::optional<QByteArray> resumeData = std::nullopt,
        std::optional<TorrentPauseReason> pauseReason = std::nullopt)
    {
        TorrentTaskRecord record;
        record.id = TorrentTaskID(QString::fromStdString(torrent.nativeId));
        record.guid = QStringLiteral("GUID-") + record.id.rawValue.left(8).toUpper();
        record.name = QString::fromStdString(torrent.name);
        record.source = std::move(source);
        record.savePath = savePath;
        // Each stored task is dated one second after the one before: the first 3600 seconds ago,
        // the second 3599. Tests that index rows and results by position rely on this order.
        record.addedDate = QDateTime::currentDateTimeUtc().addSecs(-3600 + storedCount_++);
        record.resumeData = std::move(resumeData);
        record.totalSize = torrent.info->total_size();
        TorrentTaskControlState control;
        control.id = record.id;
        control.pauseReason = pauseReason;
        EXPECT_TRUE(repository->upsert(record, control).ok());
        // Returns the row as read back and not the local value, so later comparisons start from
        // what the repository really holds.
        return *storedRecord(record.id);
    }

    // Lays the torrent's payload under work/folder and returns that save folder, not the torrent's
    // own folder inside it. Calling it again with the same folder adds a second payload beside the
    // first, which the tests with foreign resume data need.
    fs::path completeCopy(const MadeTorrent& torrent, const std::string& folder)
    {
        const fs::path save = work / folder;
        fs::create_directories(save);
        fs::copy(torrent.payloadRoot, save, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return save;
    }

    // QByteArray copies the data, so passing a temporary vector is fine.
    static QByteArray bytes(const std::vector<char>& data) { return QByteArray(data.data(), qsizetype(data.size())); }

    QString defaultFolder = sandbox.makeDir(QStringLiteral("default-downloads"));

private:
    // Counts the tasks stored by the current test; gtest builds a new fixture for each test, so it
    // starts at zero again.
    int storedCount_ = 0;
};

// Finds a task by id, or gives null if it did not come back. The pointer leads into the result's
// own list, so it must not outlive the result.
const TorrentTaskViewState* taskOf(const TorrentRestoreResult& result, const TorrentTaskID& id)
{
    for (const TorrentTaskViewState& task : result.tasks) {
        if (task.id == id.rawValue)
            return &task;
    }
    return nullptr;
}

} // namespace

// Covers both ways back: resume data that the engine accepts, and the fallback to the source when
// it does not. The fallback must also rebuild what the resume data would have carried, namely the
// file selection and the folder name in use.
TEST_F(RestoreTest, FinishedTasksComeBackAtOnceAndRejectedResumeDataFallsBackWithTheStoredSelection)
{
    // A finished hybrid task with good resume data, whose uploads were counted higher elsewhere.
    const MadeTorrent hybrid = makeTorrent(work / "made", { .name = "hybrid", .files = { { "h.bin", 300'000 } } });
    const fs::path hybridSave = completeCopy(hybrid, "hybrid-save");
    const TorrentTaskRecord finished
        = store(hybrid, qs(hybridSave), TorrentTaskSource::torrentFile(qs(hybrid.torrentFile)),
            bytes(resumeDataForCompletePayload(hybrid, hybridSave)));
    // The row is stored without an upload count, so 250 is the higher figure. The restore must
    // bring it into the row and not overwrite it with the lower one.
    TorrentTaskViewState counted;
    counted.id = finished.id.rawValue;
    counted.totalUploaded = 250;
    statistics.record({ counted });

    // Two tasks added with one file deselected over a folder of the same
    // name, then given resume data the engine refuses.
    AddTorrentUseCase add(engine(), *repository, preferences, *fileManager, analytics, taskLog, {}, [](auto) {});
    QList<TorrentTaskID> selected;
    QList<MadeTorrent> selectedTorrents;
    // The same steps for a magnet link and a torrent file, since the two are stored as different
    // sources and take different routes when resume data fails.
    for (const bool magnet : { true, false }) {
        const std::string name = magnet ? "by-magnet" : "by-file";
        const MadeTorrent torrent = makeSeeded(
            { .name = name, .files = { { "a.bin", 100'000 }, { "b.bin", 80'000 } }, .layout = TorrentLayout::v1 });
        const fs::path save = work / ("save-" + name);
        // An empty folder with the torrent's name is there before the add, so the download goes to
        // "by-magnet (2)" or "by-file (2)". After the restore the task must still use that folder,
        // although the resume data is useless.
        fs::create_directories(save / name);
        auto preview = run(engine().previewTorrentFile(qs(torrent.torrentFile)));
        ASSERT_TRUE(preview);
        // The file list comes from the torrent file in both cases, because a bare magnet link does
        // not carry one.
        TorrentImportFileEntries entries = preview->files;
        entries[1].isSelected = false;
        const TorrentAddResult result = magnet
            ? run(add.addMagnet(QString::fromStdString(torrent.magnetLink()), qs(save), {}, entries, {},
                TorrentImportStartMode::StartNow, std::nullopt, {}))
            : run(add.addTorrent(qs(torrent.torrentFile), qs(save), TorrentTaskCreationSource::TorrentFile, {}, entries,
                TorrentImportStartMode::StartNow, std::nullopt, {}));
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result));
        const TorrentTaskID id = std::get<TorrentTaskID>(result);
        ASSERT_TRUE(waitFinished(id));
        // The text opens a bencoded dictionary and reads one key, "junk", but has no value and no
        // end, so it cannot be parsed. It replaces the stored data only after the task has
        // finished.
        ASSERT_TRUE(repository->updateResumeData(id.rawValue, QByteArray("d4:junk"), 100'000, 0, 100'000).ok());
        selected << id;
        selectedTorrents << torrent;
    }
    // A hybrid task whose resume data is refused comes back from its file under its own id.
    const MadeTorrent hybridFallback
        = makeTorrent(work / "made", { .name = "hybrid-fallback", .files = { { "f.bin", 90'000 } } });
    const fs::path fallbackSave = completeCopy(hybridFallback, "fallback-save");
    const TorrentTaskRecord fallback = store(hybridFallback, qs(fallbackSave),
        TorrentTaskSource::torrentFile(qs(hybridFallback.torrentFile)), QByteArray("not bencoded"));

    // The two tasks added above are still loaded in the engine. Without a restart they would be
    // there whether or not the restore worked.
    restartEngine();
    const auto result = run(makeUseCase().run());
    ASSERT_TRUE(result);
    // Refused resume data is not an issue as long as another route brings the task back.
    EXPECT_TRUE(result->issues.isEmpty())
        << qPrintable(result->issues.isEmpty() ? QString() : result->issues[0].description());
    // The finished hybrid, the magnet task, the file task and the hybrid fallback make four.
    ASSERT_EQ(result->tasks.size(), 4);

    const auto* hybridTask = taskOf(*result, finished.id);
    ASSERT_TRUE(hybridTask);
    EXPECT_TRUE(hybridTask->isFinished);
    // Read without waiting: with good resume data the task must be finished as soon as the restore
    // returns.
    const auto hybridStatus = status(finished.id);
    ASSERT_TRUE(hybridStatus);
    EXPECT_TRUE(hybridStatus->isFinished);
    EXPECT_FALSE(hybridStatus->isChecking) << "a finished task with resume data was checked again";
    EXPECT_EQ(storedRecord(finished.id)->totalUploaded, 250);
    // Accepted resume data stays byte for byte as it was; only data that failed is cleared.
    EXPECT_EQ(storedRecord(finished.id)->resumeData, finished.resumeData);
    EXPECT_TRUE(result->rateLimits.contains(finished.id));

    ASSERT_TRUE(taskOf(*result, fallback.id)) << "the hybrid task came back under another id";
    EXPECT_FALSE(storedRecord(fallback.id)->resumeData) << "refused resume data was kept";

    for (qsizetype i = 0; i < selected.size(); ++i) {
        SCOPED_TRACE(selectedTorrents[i].name);
        const TorrentTaskID id = selected[i];
        ASSERT_TRUE(taskOf(*result, id));
        EXPECT_FALSE(storedRecord(id)->resumeData);
        // Without resume data the engine has to check the files again, so the finished state comes
        // later than for the hybrid task above.
        ASSERT_TRUE(waitFinished(id));
        const auto withFiles = status(id);
        ASSERT_TRUE(withFiles);
        ASSERT_EQ(withFiles->files.size(), 2);
        EXPECT_TRUE(withFiles->files[0].isSelected);
        EXPECT_FALSE(withFiles->files[1].isSelected) << "the deselected file is wanted again";
        const QStringList paths = run(engine().downloadFilePaths(id));
        ASSERT_FALSE(paths.isEmpty());
        // The path must run through the numbered folder, for example "by-file (2)/". Falling back
        // to the plain torrent name would miss the downloaded file and write into the folder that
        // was there first.
        EXPECT_TRUE(paths[0].contains(QString::fromStdString(selectedTorrents[i].name) + QStringLiteral(" (2)/")))
            << qPrintable(paths[0]);
        const fs::path save = work / ("save-" + selectedTorrents[i].name);
        EXPECT_FALSE(fs::exists(save / (selectedTorrents[i].name + " (2)") / "b.bin"));
        EXPECT_TRUE(fs::is_empty(save / selectedTorrents[i].name)) << "the user's folder was written into";
    }
    // One event for the whole run, not one for each task.
    EXPECT_EQ(analytics.named(QStringLiteral("trackStoredTasksInspected")).size(), 1);
}

// Stores two tasks that cannot come back ahead of one that can, so an early stop would lose the
// third.
TEST_F(RestoreTest, UnrestorableTasksStayStoredAndDoNotStopTheOthers)
{
    const MadeTorrent gone = makeTorrent(work / "made", { .name = "gone", .files = { { "g.bin", 50'000 } } });
    const QString missingFile = qs(work / "nowhere" / "gone.torrent");
    const TorrentTaskRecord missing
        = store(gone, qs(work / "gone-save"), TorrentTaskSource::torrentFile(missingFile), QByteArray("d4:junk"));
    const MadeTorrent remote = makeTorrent(work / "made", { .name = "remote", .files = { { "r.bin", 50'000 } } });
    // A remote source without resume data leaves the restore nothing to hand to the engine, hence
    // noUsableSource and not engineRejected.
    const TorrentTaskRecord remoteTask = store(
        remote, qs(work / "remote-save"), TorrentTaskSource::remoteURL(QStringLiteral("https://example.invalid/r")));
    const MadeTorrent next = makeTorrent(work / "made", { .name = "next", .files = { { "n.bin", 50'000 } } });
    const TorrentTaskRecord nextTask
        = store(next, qs(completeCopy(next, "next-save")), TorrentTaskSource::torrentFile(qs(next.torrentFile)));
    const auto before = repository->loadAll().value();

    const auto result = run(makeUseCase().run());
    ASSERT_TRUE(result);
    // Issues come in stored order. The first names ResumeData alone: a torrent file that is not on
    // disk does not count as a strategy the engine refused.
    EXPECT_EQ(result->issues,
        (QList<TorrentRestoreIssue> {
            { missing.id, TorrentRestoreIssueReason::engineRejected({ TorrentRestoreStrategy::ResumeData }) },
            { remoteTask.id, TorrentRestoreIssueReason::noUsableSource() } }));
    ASSERT_EQ(result->tasks.size(), 1);
    EXPECT_EQ(result->tasks[0].id, nextTask.id.rawValue);
    const auto after = repository->loadAll().value();
    // The row keeps even its junk resume data. That data is cleared when a task comes back by
    // another route, not when the task stays out.
    EXPECT_EQ(after[0], before[0]) << "the unrestored task's row changed";
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(log.count(QStringLiteral(" Preserved unrestored torrent record infoHash=")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral(" source=remote_url")));
}

TEST_F(RestoreTest, ACheckingTaskHeldPausedEndsCheckedAndPaused)
{
    // 24 MiB in pieces of 256 KiB makes 96 pieces to hash. The size gives the restore time to see
    // the task while it is still being checked, which the log line at the end confirms.
    const MadeTorrent torrent = makeTorrent(
        work / "made", { .name = "checked", .files = { { "big.bin", 24 * 1024 * 1024 } }, .pieceSize = 256 * 1024 });
    // No resume data forces a full check, and the stored pause must survive it.
    const TorrentTaskRecord record = store(torrent, qs(completeCopy(torrent, "checked-save")),
        TorrentTaskSource::torrentFile(qs(torrent.torrentFile)), std::nullopt, TorrentPauseReason::Manual);

    const auto result = run(makeUseCase().run());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->tasks.size(), 1);
    // The restore lets the paused task run so that the check can go on, then it must be paused
    // again. Being finished is therefore not enough: the check has to be over and the pause back.
    // Hashing the whole payload may be slow, hence the longer limit.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto current = status(record.id);
            return current && current->isFinished && !current->isChecking && current->isPaused;
        },
        60s))
        << "the check did not end in a finished, paused torrent";
    // Running the task for the check must not touch the stored reason, or the next restore would
    // start it.
    EXPECT_EQ(storedControl(record.id)->pauseReason, TorrentPauseReason::Manual);
    EXPECT_TRUE(
        log.contains(QStringLiteral(" Resumed checking torrent during restore infoHash=") + record.id.rawValue));
}

// Calls the repair step directly, one case after another on the same task. The local record is
// altered between cases and is not refreshed by a repair, so each case sets the fields it depends
// on.
TEST_F(RestoreTest, DownloadLocationRepairs)
{
    auto useCase = makeUseCase();
    const MadeTorrent torrent = makeTorrent(work / "made", { .name = "located", .files = { { "l.bin", 20'000 } } });
    // std::get throws if no bookmark could be made, so a failure here ends the test and does not
    // pass on an empty value. The path must therefore exist when this is called.
    const auto bookmarkOf = [](const fs::path& path) { return std::get<QByteArray>(FolderBookmark::create(qs(path))); };

    // The save folder was put in the Trash: the default folder, no bookmark.
    const fs::path trashed = fs::path(trashRoot.toStdString()) / "files" / "old-downloads";
    // Both the save folder and the bookmark's target exist, so it is their place in the Trash that
    // calls for the repair and not their absence.
    fs::create_directories(trashed / "located");
    TorrentTaskRecord record = store(torrent, qs(trashed), TorrentTaskSource::torrentFile(qs(torrent.torrentFile)));
    record.downloadTargetBookmarkData = bookmarkOf(trashed / "located");
    ASSERT_TRUE(repository->updateRecord(record).ok());
    auto repaired = run(useCase.recordByResolvingDownloadLocation(record));
    ASSERT_TRUE(repaired.ok());
    EXPECT_EQ(repaired->savePath, defaultFolder);
    EXPECT_FALSE(repaired->downloadTargetBookmarkData);
    EXPECT_EQ(storedRecord(record.id)->savePath, defaultFolder);
    EXPECT_FALSE(storedRecord(record.id)->downloadTargetBookmarkData);

    // The user moved the target: the save folder follows it, with a fresh bookmark.
    const fs::path moved = work / "moved-here";
    fs::create_directories(moved / "located");
    // This folder is not created. The bookmark still leads to moved-here/located, and the parent
    // of that target becomes the new save folder.
    record.savePath = qs(work / "was-here");
    // Made before the target was replaced, so it resolves stale and is renewed.
    record.downloadTargetBookmarkData = bookmarkOf(moved / "located");
    // The new folder is made while the old one still exists, so the two cannot share an inode. The
    // ASSERT_NE below confirms that their bookmarks differ; otherwise the renewal would go
    // untested.
    fs::create_directories(moved / "located-new");
    fs::remove_all(moved / "located");
    fs::rename(moved / "located-new", moved / "located");
    ASSERT_NE(record.downloadTargetBookmarkData, bookmarkOf(moved / "located"));
    ASSERT_TRUE(repository->updateRecord(record).ok());
    repaired = run(useCase.recordByResolvingDownloadLocation(record));
    ASSERT_TRUE(repaired.ok());
    EXPECT_EQ(repaired->savePath, qs(moved));
    EXPECT_EQ(repaired->downloadTargetBookmarkData, bookmarkOf(moved / "located"));
    EXPECT_EQ(storedRecord(record.id)->savePath, qs(moved));
    EXPECT_EQ(storedRecord(record.id)->downloadTargetBookmarkData, bookmarkOf(moved / "located"));

    // The same folder written with a trailing slash and blanks: nothing is written.
    execOnStore(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON TorrentTaskEntity "
                               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    // The trigger aborts an UPDATE of a task row, so an ok result here means that no write was
    // tried.
    record = *storedRecord(record.id);
    record.savePath = QStringLiteral(" ") + qs(moved) + QStringLiteral("/ ");
    repaired = run(useCase.recordByResolvingDownloadLocation(record));
    ASSERT_TRUE(repaired.ok());
    // The record comes back with its blanks and slash intact: a path that differs only in spelling
    // is neither repaired nor tidied.
    EXPECT_EQ(repaired.value(), record);

    // A repair that cannot be stored keeps the task out of this session.
    fs::create_directories(trashed);
    // The record still carries the good bookmark of moved-here/located, yet the log below names
    // the Trash recovery, so a save folder in the Trash is dealt with ahead of the bookmark.
    record.savePath = qs(trashed);
    repaired = run(useCase.recordByResolvingDownloadLocation(record));
    EXPECT_FALSE(repaired.ok());
    EXPECT_TRUE(log.contains(
        QStringLiteral("[Persistence][TorrentStore] Failed to persist recover download location from Trash infoHash=")
        + record.id.rawValue));

    TorrentTaskRecord inTrash = *storedRecord(record.id);
    // The failed repair left the row with its old path. The trigger has to go for a moment so that
    // the Trash path can be stored, and is put back to make the restore's own repair fail.
    execOnStore(QStringLiteral("DROP TRIGGER no_update"));
    inTrash.savePath = qs(trashed);
    ASSERT_TRUE(repository->updateRecord(inTrash).ok());
    execOnStore(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON TorrentTaskEntity "
                               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    const auto result = run(useCase.run());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->issues,
        (QList<TorrentRestoreIssue> { { record.id, TorrentRestoreIssueReason::downloadLocationPersistenceFailed() } }));
    EXPECT_TRUE(result->tasks.isEmpty());
    // The repair comes before the engine is asked, so a task whose new folder could not be stored
    // is not loaded at all.
    EXPECT_TRUE(run(engine().statuses()).isEmpty());
}

TEST_F(RestoreTest, TasksSharingASaveFolderAreEachRepairedByWhereTheirOwnFolderLies)
{
    // Two tasks in one folder that was put in the Trash, one in a folder of
    // the same name outside it, and one in a folder that is nowhere: a folder
    // is looked up once however many tasks share it, and only what lies in
    // the Trash moves.
    const fs::path trashed = fs::path(trashRoot.toStdString()) / "files" / "shared";
    const fs::path outside = work / "shared";
    fs::create_directories(trashed);
    fs::create_directories(outside);
    std::vector<MadeTorrent> torrents;
    for (const char* name : { "s0", "s1", "s2", "s3" })
        torrents.push_back(makeTorrent(work / "made", { .name = name, .files = { { "p.bin", 30'000 } } }));
    const auto fileSource = [&](std::size_t n) { return TorrentTaskSource::torrentFile(qs(torrents[n].torrentFile)); };
    // A braced list is evaluated from left to right, so the store calls run in this order and the
    // dates rise from s0 to s3. Function arguments would give no such guarantee.
    const QList<TorrentTaskRecord> records { store(torrents[0], qs(trashed), fileSource(0)),
        store(torrents[1], qs(outside), fileSource(1)), store(torrents[2], qs(trashed), fileSource(2)),
        store(torrents[3], qs(work / "not-made"), fileSource(3)) };
    // s0 and s2 lie in the Trash and go to the default folder. s1 has the same folder name outside
    // it and s3 a folder that does not exist; both keep their paths.
    const QStringList expected { defaultFolder, qs(outside), defaultFolder, qs(work / "not-made") };

    const auto result = run(makeUseCase().run());
    ASSERT_TRUE(result);
    // No payload was laid down for these torrents, and that is not an issue: missing files or
    // folders do not keep a task from coming back.
    EXPECT_TRUE(result->issues.isEmpty());
    ASSERT_EQ(result->tasks.size(), 4);
    for (qsizetype n = 0; n < records.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(result->tasks[n].id, records[n].id.rawValue);
        EXPECT_EQ(storedRecord(records[n].id)->savePath, expected[n]);
        EXPECT_EQ(result->tasks[n].savePath, expected[n]);
    }
    // One line for each repaired task, s0 and s2, although they share a single folder.
    EXPECT_EQ(log.count(QStringLiteral(" Recovered download location from Trash infoHash=")), 2);
}

// The engine accepts this resume data, but it yields a torrent with another id. The restore has to
// notice that, take the torrent out again and go on with the task's own file.
TEST_F(RestoreTest, ResumeDataOfAnotherTorrentIsUndoneAndTheTaskComesBackFromItsFile)
{
    const MadeTorrent own = makeTorrent(work / "made", { .name = "own", .files = { { "o.bin", 60'000 } } });
    const MadeTorrent foreign = makeTorrent(work / "made", { .name = "foreign", .files = { { "f.bin", 60'000 } } });
    const fs::path save = completeCopy(own, "own-save");
    // The foreign payload goes into the same save folder, so its resume data is good in itself and
    // only the id is wrong.
    completeCopy(foreign, "own-save");
    const TorrentTaskRecord record = store(own, qs(save), TorrentTaskSource::torrentFile(qs(own.torrentFile)),
        bytes(resumeDataForCompletePayload(foreign, save)));

    const auto result = run(makeUseCase().run());
    ASSERT_TRUE(result);
    // Unlike refused data, this is reported even though the task came back. Completed says that
    // the foreign torrent was removed again.
    EXPECT_EQ(result->issues,
        (QList<TorrentRestoreIssue> { { record.id,
            TorrentRestoreIssueReason::unexpectedTaskIdentifier(
                TorrentRestoreStrategy::ResumeData, TorrentCompensationResult::Completed) } }));
    ASSERT_EQ(result->tasks.size(), 1);
    EXPECT_EQ(result->tasks[0].id, record.id.rawValue);
    const auto statuses = run(engine().statuses());
    ASSERT_EQ(statuses.size(), 1) << "the foreign torrent stayed in the engine";
    EXPECT_EQ(statuses[0].id, record.id);
    // The foreign data is cleared, or the next restore would load the wrong torrent once more.
    EXPECT_FALSE(storedRecord(record.id)->resumeData);
    EXPECT_TRUE(log.contains(QStringLiteral(" Restore returned an unexpected torrent identifier expected=")
        + record.id.rawValue + QStringLiteral(" actual=") + QString::fromStdString(foreign.nativeId)
        + QStringLiteral(" strategy=resume_data")));
}

// Mixes six tasks in one run: t0 is paused with good data, t1 holds the data of t3, t2 has junk
// and no file, t3 and t5 have good data, and t4 has none. One task's trouble must not change the
// order or the state of the others.
TEST_F(RestoreTest, ManyTasksComeBackInStoredOrderAroundDamagedAndForeignResumeData)
{
    std::vector<MadeTorrent> torrents;
    std::vector<fs::path> saves;
    for (const char* name : { "t0", "t1", "t2", "t3", "t4", "t5" }) {
        torrents.push_back(makeTorrent(work / "made", { .name = name, .files = { { "p.bin", 40'000 } } }));
        saves.push_back(completeCopy(torrents.back(), std::string("save-") + name));
    }
    const auto fileSource = [&](std::size_t n) { return TorrentTaskSource::torrentFile(qs(torrents[n].torrentFile)); };
    const auto ownResume = [&](std::size_t n) { return bytes(resumeDataForCompletePayload(torrents[n], saves[n])); };
    QList<TorrentTaskRecord> records;
    records << store(torrents[0], qs(saves[0]), fileSource(0), ownResume(0), TorrentPauseReason::Manual);
    // The data of a task stored further down: that task must still come back from its own.
    completeCopy(torrents[3], "save-t1");
    // Loading t1 first brings up t3's torrent under t3's id. It has to be removed before t3 has
    // its turn, or t3 would be taken for a duplicate or run from the save folder of t1.
    records << store(
        torrents[1], qs(saves[1]), fileSource(1), bytes(resumeDataForCompletePayload(torrents[3], saves[1])));
    records << store(torrents[2], qs(saves[2]), TorrentTaskSource::torrentFile(qs(work / "nowhere" / "t2.torrent")),
        QByteArray("d4:junk"));
    records << store(torrents[3], qs(saves[3]), fileSource(3), ownResume(3));
    records << store(torrents[4], qs(saves[4]), fileSource(4));
    records << store(torrents[5], qs(saves[5]), fileSource(5), ownResume(5));
    const auto before = repository->loadAll().value();

    const auto result = run(makeUseCase().run());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->issues,
        (QList<TorrentRestoreIssue> {
            { records[1].id,
                TorrentRestoreIssueReason::unexpectedTaskIdentifier(
                    TorrentRestoreStrategy::ResumeData, TorrentCompensationResult::Completed) },
            { records[2].id, TorrentRestoreIssueReason::engineRejected({ TorrentRestoreStrategy::ResumeData }) } }));
    QStringList listed;
    for (const TorrentTaskViewState& task : result->tasks)
        listed << task.id;
    // Stored order with t2 left out; t1 keeps its place although it needed a second attempt.
    EXPECT_EQ(listed,
        (QStringList { records[0].id.rawValue, records[1].id.rawValue, records[3].id.rawValue, records[4].id.rawValue,
            records[5].id.rawValue }));
    // Six tasks less t2. A further entry would mean that the foreign torrent was left behind.
    EXPECT_EQ(run(engine().statuses()).size(), 5);

    // The task field is an index into records. Index 2 is missing from the table below because
    // that task does not come back and is checked after the loop.
    struct Expected {
        std::size_t task;
        bool paused;
        bool keepsResumeData;
    };
    // Only t0 was stored with a pause. Resume data is gone for t1, where it was foreign, and
    // absent for t4, which had none to begin with.
    for (const Expected& expected : std::vector<Expected> {
             { 0, true, true }, { 1, false, false }, { 3, false, true }, { 4, false, false }, { 5, false, true } }) {
        const TorrentTaskRecord& record = records[qsizetype(expected.task)];
        SCOPED_TRACE(record.name.toStdString());
        const auto current = status(record.id);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->isPaused, expected.paused);
        EXPECT_EQ(storedRecord(record.id)->resumeData.has_value(), expected.keepsResumeData);
        if (expected.keepsResumeData) {
            // Presence alone would not show a mix-up between t1 and t3, so the bytes are compared
            // with those first stored.
            EXPECT_EQ(storedRecord(record.id)->resumeData, record.resumeData);
        }
        EXPECT_TRUE(result->rateLimits.contains(record.id));
    }
    EXPECT_EQ(repository->loadAll().value()[2], before[2]) << "the unrestored task's row changed";
    EXPECT_FALSE(status(records[2].id));
}
