/*
 * Drives the edit use case against an engine, a repository and files on disk, then checks that the
 * three still agree. Each test puts a payload in a save folder, adds the task to the engine and
 * stores its row, takes a draft that changes nothing, alters one part of it and runs the use case.
 * The order matters: the draft is read from the engine status and the stored row, so both must
 * exist first. Log lines and analytics events are compared as well, since they tell one failure
 * from another.
 */
#include "AddRestoreUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/EditDownloadUseCase.h"
#include "Shared/Platform/Files/FolderBookmark.h"

#include "ScopedMount.h"

using namespace vx;
using namespace vx::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class EditDownloadTest : public UseCaseFixture {
protected:
    EditDownloadUseCase makeUseCase()
    {
        return EditDownloadUseCase(engine(), *repository, *fileManager, taskLog, analytics);
    }

    // A running task of `torrent` in `save`, stored as the add stores it.
    TorrentTaskID addRunning(const MadeTorrent& torrent, const fs::path& save)
    {
        auto added = run(engine().addTorrentFromFile(qs(torrent.torrentFile), qs(save)));
        EXPECT_TRUE(added);
        // A failed add gives a default id and the helper carries on. ASSERT_TRUE cannot be used
        // here because it returns without a value, so the EXPECT above reports the failure.
        const TorrentTaskID id = added ? added->id : TorrentTaskID();
        runVoid(engine().resumeTorrent(id));
        TorrentTaskRecord record;
        record.id = id;
        record.guid = QStringLiteral("GUID-EDIT-") + id.rawValue.left(6);
        record.name = QString::fromStdString(torrent.name);
        record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
        record.savePath = qs(save);
        record.addedDate = QDateTime::currentDateTimeUtc().addSecs(-60);
        record.totalSize = torrent.info->total_size();
        TorrentTaskControlState control;
        control.id = id;
        // A recognisable value: tests read 2.5 back after an edit to show that the edit did not
        // reset controls it was not asked to change.
        control.stopSeedingRatioOverride = 2.5;
        EXPECT_TRUE(repository->upsert(record, control).ok());
        return id;
    }

    // A torrent nobody seeds, with half of its one file on disk: it stays downloading.
    TorrentTaskID addHalfDownloaded(const std::string& name, const fs::path& save)
    {
        const MadeTorrent torrent
            = makeTorrent(work / "made", { .name = name, .files = { { "half.bin", 640 * 1024 } } });
        fs::create_directories(save);
        fs::copy(torrent.payloadRoot, save, fs::copy_options::recursive);
        // Cuts the file from 655360 to 327680 bytes. This has to happen before the add, so that
        // the check finds only the first half and the task cannot finish.
        fs::resize_file(save / name / "half.bin", 320 * 1024);
        const TorrentTaskID id = addRunning(torrent, save);
        // A draft taken during the check could hold a download count of zero, so wait until the
        // check is over, some bytes are counted and the task runs.
        EXPECT_TRUE(waitUntil([&] {
            const auto current = status(id);
            return current && !current->isChecking && current->totalDownloaded > 0 && !current->isPaused;
        })) << "the half download never settled";
        return id;
    }

    // Puts the whole payload in place before the add, so the task finishes by checking what is on
    // disk and needs no peer.
    TorrentTaskID addFinished(const MadeTorrent& torrent, const fs::path& save)
    {
        fs::create_directories(save);
        fs::copy(torrent.payloadRoot, save, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const TorrentTaskID id = addRunning(torrent, save);
        EXPECT_TRUE(waitFinished(id));
        return id;
    }

    // A draft that asks for no change: the current path and files equal the original ones. The
    // caller passes the state, which is not read from the engine. Tests alter one field, so the
    // outcome can be traced to that field.
    TorrentEditDownloadDraft draftOf(const TorrentTaskID& id, TorrentState state)
    {
        const auto current = status(id);
        const auto record = storedRecord(id);
        TorrentEditDownloadDraft draft;
        draft.id = id;
        draft.name = record ? record->name : QString();
        draft.state = state;
        draft.totalSize = current ? current->totalSize : 0;
        draft.totalDownloaded = current ? current->totalDownloaded : 0;
        draft.originalSavePath = record ? record->savePath : QString();
        draft.originalFiles = current ? current->files : TorrentImportFileEntries {};
        draft.savePath = draft.originalSavePath;
        draft.files = draft.originalFiles;
        // An hour ahead, so a date in the past cannot be the cause when a schedule is refused.
        draft.scheduledStartDate = QDateTime::currentDateTimeUtc().addSecs(3600);
        return draft;
    }
};

} // namespace

// Runs the same folder change on a downloading and on a seeding task, because both must be paused
// for the move, moved and started again.
TEST_F(EditDownloadTest, AFolderChangeMovesTheFilesStoresWhereTheyAreAndRunsAgain)
{
    auto useCase = makeUseCase();
    const TorrentTaskID downloading = addHalfDownloaded("half", work / "from-a");
    const MadeTorrent done
        = makeTorrent(work / "made", { .name = "done", .files = { { "d1.bin", 90'000 }, { "d2.bin", 60'000 } } });
    const TorrentTaskID finished = addFinished(done, work / "from-b");

    const struct {
        TorrentTaskID id;
        TorrentState state;
        std::string name;
        std::string file;
    } cases[] = { { downloading, TorrentState::Downloading, "half", "half.bin" },
        { finished, TorrentState::Seeding, "done", "d1.bin" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = work / ("to-" + c.name);
        TorrentEditDownloadDraft draft = draftOf(c.id, c.state);
        // The path is given with a blank in front and a slash and blank behind. The row must hold
        // the bare path, so " <work>/to-half/ " is stored as "<work>/to-half".
        draft.savePath = QStringLiteral(" ") + qs(target) + QStringLiteral("/ ");
        EXPECT_EQ(run(useCase.run(draft, {})), TorrentEditDownloadApplyResult::Updated);

        EXPECT_TRUE(fs::exists(target / c.name / c.file));
        // The old copy must be gone: this is a move, and a copy would leave the payload on disk
        // twice.
        EXPECT_FALSE(fs::exists(fs::path(draft.originalSavePath.toStdString()) / c.name / c.file));
        const auto record = storedRecord(c.id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->savePath, qs(target));
        ASSERT_TRUE(record->downloadTargetBookmarkData);
        // The bookmark points at the torrent's own folder, to-half/half, and not at the save
        // folder to-half.
        EXPECT_EQ(
            record->downloadTargetBookmarkData, std::get<QByteArray>(FolderBookmark::create(qs(target / c.name))));
        // addRunning stores no resume data, so what is found here was written after the add.
        EXPECT_TRUE(record->resumeData && !record->resumeData->isEmpty());
        EXPECT_EQ(storedControl(c.id)->stopSeedingRatioOverride, 2.5);
        const auto current = status(c.id);
        ASSERT_TRUE(current);
        EXPECT_FALSE(current->isPaused) << "the task was not resumed after the move";
        EXPECT_EQ(logLines(c.id).last(), QStringLiteral("Download settings changed"));
    }
    EXPECT_EQ(analytics.named(QStringLiteral("trackEditDownloadApplied")).size(), 2);
    EXPECT_EQ(analytics.named(QStringLiteral("trackMoveLocationCompleted")).size(), 2);
}

TEST_F(EditDownloadTest, FailedMovesLeaveTheRowAndRunAgainUnlessAPauseWasRecordedMeanwhile)
{
    auto useCase = makeUseCase();
    const TorrentTaskID id = addHalfDownloaded("stuck", work / "stuck-save");

    // A blank folder: refused before anything is paused.
    TorrentEditDownloadDraft blank = draftOf(id, TorrentState::Downloading);
    // Trimming leaves an empty path, which gives the reason invalid_save_path instead of an engine
    // failure.
    blank.savePath = QStringLiteral(" \n\t");
    EXPECT_EQ(run(useCase.run(blank, {})), TorrentEditDownloadApplyResult::Failed);
    EXPECT_EQ(analytics.named(QStringLiteral("trackMoveLocationFailed")),
        (QStringList { QStringLiteral("trackMoveLocationFailed invalid_save_path") }));
    EXPECT_FALSE(status(id)->isPaused);
    EXPECT_EQ(logLines(id).last(), QStringLiteral("Move download location failed"));

    std::string failure;
    // Where the mount cannot be made the rest of the test is skipped; the blank folder checks have
    // run by then.
    const fs::path readOnly = work / "read-only";
    const auto mount = ScopedMount::readOnlyBind(readOnly, failure);
    if (!mount)
        GTEST_SKIP() << failure;

    // The engine cannot write the target: nothing stored changes, the task runs again.
    const auto before = repository->loadAll().value();
    TorrentEditDownloadDraft draft = draftOf(id, TorrentState::Downloading);
    draft.savePath = qs(readOnly / "inside");
    EXPECT_EQ(run(useCase.run(draft, {})), TorrentEditDownloadApplyResult::Failed);
    EXPECT_EQ(analytics.named(QStringLiteral("trackMoveLocationFailed")).last(),
        QStringLiteral("trackMoveLocationFailed engine_move_failed"));
    EXPECT_EQ(repository->loadAll().value(), before);
    EXPECT_FALSE(status(id)->isPaused);
    EXPECT_TRUE(fs::exists(work / "stuck-save" / "stuck" / "half.bin"));

    // Stop-all paused the task while the edit ran: that pause holds.
    TorrentTaskControlState stopped = *storedControl(id);
    // The pause goes into the repository alone while the engine task still runs. A paused status
    // afterwards is therefore the edit's own pause, which it did not lift because the stored
    // reason said otherwise.
    stopped.pauseReason = TorrentPauseReason::StopAll;
    ASSERT_TRUE(repository->saveControlState(stopped).ok());
    EXPECT_EQ(run(useCase.run(draft, {})), TorrentEditDownloadApplyResult::Failed);
    EXPECT_TRUE(status(id)->isPaused) << "the edit resumed a task stopped meanwhile";
    EXPECT_TRUE(log.contains(QStringLiteral(" Edit Download kept torrent paused after a concurrent pause infoHash=")
        + id.rawValue + QStringLiteral(" pauseReason=stopAll")));
}

TEST_F(EditDownloadTest, ASelectionEditIsKeptForARestoreAndAStartModeEditKeepsTheOtherControls)
{
    auto useCase = makeUseCase();
    const MadeTorrent torrent = makeTorrent(work / "made",
        { .name = "chosen", .files = { { "keep.bin", 70'000 }, { "skip.bin", 70'000 } }, .layout = TorrentLayout::v1 });
    // The v1 layout needs no padding between files as hybrid torrents do, so index 1 is skip.bin
    // and the priority list has two entries.
    const TorrentTaskID id = addFinished(torrent, work / "chosen-save");

    TorrentEditDownloadDraft draft = draftOf(id, TorrentState::Seeding);
    ASSERT_EQ(draft.files.size(), 2);
    draft.files[1].isSelected = false;
    EXPECT_EQ(run(useCase.run(draft, {})), TorrentEditDownloadApplyResult::Updated);
    // A selected file is stored as 4 and a deselected one as 0, so deselecting the second file
    // gives { 4, 0 }.
    EXPECT_EQ(storedRecord(id)->filePriorities, (QList<qint64> { 4, 0 }));
    EXPECT_FALSE(status(id)->files[1].isSelected);

    // Nothing selected, or a schedule for a finished task: refused, nothing logged.
    TorrentEditDownloadDraft none = draftOf(id, TorrentState::Seeding);
    // keep.bin is the one file still selected at this point; clearing it leaves nothing to
    // download.
    for (auto& file : none.files)
        file.isSelected = false;
    EXPECT_EQ(run(useCase.run(none, {})), TorrentEditDownloadApplyResult::Failed);
    TorrentEditDownloadDraft scheduled = draftOf(id, TorrentState::Seeding);
    scheduled.startMode = TorrentImportStartMode::ScheduleDownload;
    EXPECT_EQ(run(useCase.run(scheduled, {})), TorrentEditDownloadApplyResult::Failed);
    // An unaltered draft is reported as NoChanges, which callers can tell apart from the two
    // refusals above.
    EXPECT_EQ(run(useCase.run(draftOf(id, TorrentState::Seeding), {})), TorrentEditDownloadApplyResult::NoChanges);

    // Paused by the edit's start mode: the ratio and labels stay.
    TorrentEditDownloadDraft paused = draftOf(id, TorrentState::Seeding);
    paused.startMode = TorrentImportStartMode::AddPaused;
    EXPECT_EQ(run(useCase.run(paused, {})), TorrentEditDownloadApplyResult::Updated);
    const auto control = storedControl(id);
    // The pause is stored with a reason as well as applied in the engine, so a later restore can
    // hold the task paused.
    EXPECT_EQ(control->pauseReason, TorrentPauseReason::Manual);
    EXPECT_EQ(control->stopSeedingRatioOverride, 2.5);
    EXPECT_TRUE(status(id)->isPaused);
}
