/*
 * Drives AddTorrentUseCase through its file, magnet and persist entry points and checks what they
 * leave in the engine, the store, the task log, the analytics and the save folder. Successful adds
 * from the loopback seeder are followed to the end of the download, so the files on disk can be
 * compared with the payload and with a file that was there before. Failing adds are checked from
 * the other side: engine, store and analytics must look as they did. Each test builds one use case
 * from the fixture's current engine and repository and keeps it for all its steps, so the expected
 * lists of events and conflicts build up over the whole test.
 */
#include "AddRestoreUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/AddTorrentUseCase.h"

using namespace vx;
using namespace vx::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Adds a fixed clock and a list of reported conflicts to the shared fixture, so delays come out
// exact and a conflict report can be counted.
class AddTorrentTest : public UseCaseFixture {
protected:
    // The clock closure reads now at the time of the call, so changing the member later changes
    // the time the use case sees. Both closures hold this, so the use case must not outlive the
    // fixture.
    AddTorrentUseCase makeUseCase()
    {
        return AddTorrentUseCase(
            engine(), *repository, preferences, *fileManager, analytics, taskLog, [this] { return now; },
            [this](TorrentTaskCreationSource source) { conflicts << source; });
    }

    // A three-file torrent whose folder name is already taken in the save
    // folder by the user's own folder holding a file of the same path.
    struct Prepared {
        MadeTorrent torrent;
        TorrentImportFileEntries entries;
        QString save;
        fs::path userFile;
        QByteArray userBytes;
    };
    Prepared prepare(const std::string& name)
    {
        Prepared p;
        // With b.bin deselected below, the sizes leave 150,000 + 70,000 = 220,000 bytes, the total
        // that the record and the scheduling event are checked against.
        p.torrent = makeSeeded({ .name = name,
            .files = { { "a.bin", 150'000 }, { "b.bin", 90'000 }, { "c.bin", 70'000 } },
            .layout = TorrentLayout::v1 });
        p.save = qs(work / ("save-" + name));
        // For "file-now" this is save-file-now/file-now/a.bin, exactly where the torrent's own
        // a.bin would land, so an add without a rename would write over it.
        p.userFile = work / ("save-" + name) / name / "a.bin";
        fs::create_directories(p.userFile.parent_path());
        p.userBytes = QByteArray("the user's own file, not the torrent's");
        QFile file(qs(p.userFile));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(p.userBytes);
        file.close();
        // The entries come from the torrent file even for the magnet cases, which gives both kinds
        // of add the same file list and selection.
        const auto preview = run(engine().previewTorrentFile(qs(p.torrent.torrentFile)));
        EXPECT_TRUE(preview);
        if (preview)
            p.entries = preview->files;
        EXPECT_EQ(p.entries.size(), 3);
        // Only non-fatal checks are possible in a method that returns a value, so execution goes
        // on after a failed preview; this guard keeps the index within the list.
        if (p.entries.size() == 3)
            p.entries[1].isSelected = false;
        return p;
    }

    // Taken once per test and then left alone, so a start set to now plus 3600 seconds is recorded
    // as a delay of exactly 3600, however long the test runs.
    QDateTime now = QDateTime::currentDateTimeUtc();
    QList<TorrentTaskCreationSource> conflicts;
};

// A file that cannot be opened gives the same empty result as an empty file. The callers compare
// with non-empty bytes, so a missing file still fails their check.
QByteArray contents(const fs::path& path)
{
    QFile file(qs(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// Runs file and magnet adds through the three start modes against a save folder that already holds
// a clashing file, then lets each download finish to see where the bytes went.
TEST_F(AddTorrentTest, AddsEachWayWithoutTouchingTheUsersFilesOrTheDeselectedOne)
{
    const struct {
        const char* name;
        bool magnet;
        TorrentImportStartMode mode;
        // The expected stored reason. Having one at all also means the engine must hold the
        // torrent paused, and that the loop has to resume it.
        std::optional<TorrentPauseReason> pauseReason;
    } cases[] = {
        { "file-now", false, TorrentImportStartMode::StartNow, std::nullopt },
        { "magnet-paused", true, TorrentImportStartMode::AddPaused, TorrentPauseReason::Manual },
        { "file-scheduled", false, TorrentImportStartMode::ScheduleDownload, TorrentPauseReason::Scheduled },
        { "magnet-now", true, TorrentImportStartMode::StartNow, std::nullopt },
    };
    auto useCase = makeUseCase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared p = prepare(c.name);
        // Passed in all four cases, though only the scheduled one may store it; the check on
        // scheduledStartDate below catches a date kept for the other modes.
        const std::optional<QDateTime> scheduled = now.addSecs(3600);
        // Red, None, Red must be stored as a single Red: the None entry is dropped and the
        // duplicate merged.
        const TorrentFinderLabels labels { TorrentFinderLabel::Red, TorrentFinderLabel::None, TorrentFinderLabel::Red };
        // The magnet's name is only blanks and a line break, which must count as no name, so the
        // record is expected to carry the torrent's own.
        const TorrentAddResult result = c.magnet
            ? run(useCase.addMagnet(QString::fromStdString(p.torrent.magnetLink()), p.save, labels, p.entries,
                QStringLiteral("  \n"), c.mode, scheduled, {}))
            : run(useCase.addTorrent(qs(p.torrent.torrentFile), p.save, TorrentTaskCreationSource::TorrentFile, labels,
                p.entries, c.mode, scheduled, {}));
        // The failure text is evaluated only when the assertion fails, so std::get does not throw
        // on a successful result.
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result))
            << qPrintable(std::get<TorrentAddFailure>(result).description());
        const TorrentTaskID id = std::get<TorrentTaskID>(result);

        const auto record = storedRecord(id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->savePath, p.save);
        EXPECT_EQ(record->totalSize, 150'000 + 70'000);
        // In libtorrent 4 is the default priority and 0 means do not download, so the middle zero
        // is the deselected b.bin.
        EXPECT_EQ(record->filePriorities, (QList<qint64> { 4, 0, 4 }));
        // The clash is settled on the top folder, not on the single file: all three paths move to,
        // say, "file-now (2)/". The deselected b.bin is listed as well, which keeps the renames
        // aligned with the file indexes.
        const QString renamed = QString::fromStdString(p.torrent.name) + QStringLiteral(" (2)/");
        EXPECT_EQ(record->fileRenames,
            (QStringList { renamed + QStringLiteral("a.bin"), renamed + QStringLiteral("b.bin"),
                renamed + QStringLiteral("c.bin") }));
        EXPECT_FALSE(record->guid.isEmpty());
        EXPECT_EQ(
            record->source.kind(), c.magnet ? TorrentTaskSource::Kind::Magnet : TorrentTaskSource::Kind::TorrentFile);
        // The two sources give different names: a magnet task takes the torrent's name, a file
        // task the file name of the torrent file, extension included.
        EXPECT_EQ(record->name,
            c.magnet ? QString::fromStdString(p.torrent.name)
                     : QString::fromStdString(p.torrent.torrentFile.filename().string()));
        const auto control = storedControl(id);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->pauseReason, c.pauseReason);
        EXPECT_EQ(control->scheduledStartDate.has_value(), c.mode == TorrentImportStartMode::ScheduleDownload);
        EXPECT_EQ(control->finderLabels, (TorrentFinderLabels { TorrentFinderLabel::Red }));
        EXPECT_TRUE(logLines(id).contains(QStringLiteral("Task created")));

        const auto current = status(id);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->isPaused, c.pauseReason.has_value());
        // Manual and scheduled tasks both sit paused in the engine and would never finish.
        // Resuming through the engine starts the transfer without going through the use case under
        // test.
        if (c.pauseReason)
            runVoid(engine().resumeTorrent(id));
        ASSERT_TRUE(waitFinished(id));

        EXPECT_EQ(contents(p.userFile), p.userBytes) << "the user's file was written over";
        const fs::path copy = work / ("save-" + std::string(c.name)) / (p.torrent.name + " (2)");
        EXPECT_TRUE(filesEqual(copy / "a.bin", p.torrent.payloadRoot / p.torrent.name / "a.bin"));
        EXPECT_TRUE(filesEqual(copy / "c.bin", p.torrent.payloadRoot / p.torrent.name / "c.bin"));
        // Looks for b.bin in both places it could have gone: the renamed folder and the user's
        // original one.
        EXPECT_FALSE(fs::exists(copy / "b.bin")) << "the deselected file was downloaded";
        EXPECT_FALSE(fs::exists(p.userFile.parent_path() / "b.bin"));
    }
    // One event per case in table order, which shows that paused and scheduled adds are counted
    // like immediate ones.
    EXPECT_EQ(analytics.named(QStringLiteral("trackTorrentAdded")),
        (QStringList { "trackTorrentAdded torrentFile", "trackTorrentAdded magnet", "trackTorrentAdded torrentFile",
            "trackTorrentAdded magnet" }));
    // Only the third case schedules. 3600 is the distance from the fixed clock to the start date,
    // and 220000 leaves out the 90,000 bytes of b.bin.
    EXPECT_EQ(analytics.named(QStringLiteral("trackScheduledTaskCreated")),
        (QStringList { QStringLiteral("trackScheduledTaskCreated 3600 220000") }));
}

// Takes the add through its failure points in turn: before the engine, at the store's insert, on a
// task already stored, and in the engine itself. The steps share one store and one event list, so
// their order matters.
TEST_F(AddTorrentTest, FailuresLeaveNothingBehindOrTheStoredTaskAlone)
{
    auto useCase = makeUseCase();
    const MadeTorrent torrent = makeTorrent(work / "made", { .name = "failing", .files = { { "x.bin", 40'000 } } });
    const QString save = qs(work / "save");
    const QString file = qs(torrent.torrentFile);
    // The ID the engine will give this torrent, known beforehand so that a row can be stored under
    // it without adding the torrent first.
    const TorrentTaskID id(QString::fromStdString(torrent.nativeId));

    // A scheduled start not later than now: nothing reaches the engine or the store.
    for (const std::optional<QDateTime>& date : { std::optional<QDateTime>(now), std::optional<QDateTime>() }) {
        const auto result = run(useCase.addTorrent(file, save, TorrentTaskCreationSource::TorrentFile, {}, std::nullopt,
            TorrentImportStartMode::ScheduleDownload, date, {}));
        EXPECT_EQ(std::get<TorrentAddFailure>(result), TorrentAddFailure::invalidScheduledStartDate());
    }
    EXPECT_TRUE(run(engine().statuses()).isEmpty());
    EXPECT_TRUE(repository->loadAll()->isEmpty());

    // Cancelled before the engine add.
    CancellationSource cancelled;
    // Cancelled before the call, so the token is already set when the use case first looks at it.
    cancelled.cancel();
    EXPECT_EQ(std::get<TorrentAddFailure>(run(useCase.addTorrent(file, save, TorrentTaskCreationSource::TorrentFile, {},
                  std::nullopt, TorrentImportStartMode::StartNow, std::nullopt, {}, cancelled.token()))),
        TorrentAddFailure::cancelled());
    EXPECT_TRUE(run(engine().statuses()).isEmpty());

    // An insert failed by the store: the torrent is removed again, no row.
    execOnStore(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON TorrentTaskEntity "
                               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    const auto refused = run(useCase.addTorrent(file, save, TorrentTaskCreationSource::RemoteURL, {}, std::nullopt,
        TorrentImportStartMode::StartNow, std::nullopt, {}));
    // Completed says that the rollback itself worked: the engine had taken the torrent before the
    // insert failed, and the empty status list below confirms that it was taken out again.
    EXPECT_EQ(std::get<TorrentAddFailure>(refused),
        TorrentAddFailure::persistenceFailed(TorrentCompensationResult::Completed));
    EXPECT_TRUE(run(engine().statuses()).isEmpty());
    EXPECT_TRUE(repository->loadAll()->isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral(" Failed to save torrent task error=")));
    EXPECT_TRUE(log.contains(QStringLiteral(" engineRollback=completed")));
    // Covers all the failures up to this point, since the list has been growing since the start of
    // the test.
    EXPECT_TRUE(analytics.events.isEmpty());
    // Has to go before the next step, whose own upsert of the stored task would otherwise be
    // refused too.
    execOnStore(QStringLiteral("DROP TRIGGER fail_insert"));

    // A stored task of the same info-hash (its torrent not in the engine): the
    // new torrent is removed, the stored row is untouched, one conflict report.
    TorrentTaskRecord stored;
    // The GUID, path, date and size differ from anything the add would write, so even a partial
    // overwrite shows when the rows are compared.
    stored.id = id;
    stored.guid = QStringLiteral("GUID-OF-THE-STORED-TASK");
    stored.name = QStringLiteral("stored");
    stored.source = TorrentTaskSource::torrentFile(file);
    stored.savePath = QStringLiteral("/elsewhere");
    stored.addedDate = now.addDays(-3);
    stored.totalSize = 1;
    TorrentTaskControlState control;
    control.id = id;
    control.pauseReason = TorrentPauseReason::Manual;
    ASSERT_TRUE(repository->upsert(stored, control).ok());
    const auto before = repository->loadAll();
    const auto duplicate = run(useCase.addTorrent(file, save, TorrentTaskCreationSource::TorrentFile, {}, std::nullopt,
        TorrentImportStartMode::StartNow, std::nullopt, {}));
    // The caller gets the same failure as for a file the engine refuses; the conflict callback is
    // what tells the two apart.
    EXPECT_EQ(std::get<TorrentAddFailure>(duplicate), TorrentAddFailure::engineRejected());
    EXPECT_TRUE(run(engine().statuses()).isEmpty());
    EXPECT_EQ(repository->loadAll().value(), before.value());
    // Exactly one entry also shows that the earlier failures, the refused insert among them, were
    // not reported as conflicts.
    EXPECT_EQ(conflicts, (QList<TorrentTaskCreationSource> { TorrentTaskCreationSource::TorrentFile }));

    // The engine refuses a file that is no torrent.
    const QString garbage = sandbox.writeFile(QStringLiteral("garbage.torrent"), "not bencoded");
    EXPECT_EQ(std::get<TorrentAddFailure>(run(useCase.addTorrent(garbage, save, TorrentTaskCreationSource::TorrentFile,
                  {}, std::nullopt, TorrentImportStartMode::StartNow, std::nullopt, {}))),
        TorrentAddFailure::engineRejected());
    EXPECT_TRUE(
        log.contains(QStringLiteral("[AddTorrent][Store] Engine rejected torrent file add filename=garbage.torrent")));
}

// First adds a file without preview entries over an existing one, then gives magnets awkward
// display names and checks that these reach the record but not the disk.
TEST_F(AddTorrentTest, APreviewLessFileAddStillProtectsExistingFilesAndHostileMagnetNamesStayNames)
{
    auto useCase = makeUseCase();
    // A single-file torrent has no folder to rename, so the clash falls on the file and the number
    // goes before the extension: "clip.bin" becomes "clip (2).bin".
    const MadeTorrent torrent
        = makeSeeded({ .name = "clip.bin", .files = { { "clip.bin", 120'000 } }, .singleFile = true });
    const fs::path save = work / "single";
    fs::create_directories(save);
    {
        // The block closes the file, and so flushes it, before the use case looks at the folder.
        QFile user(qs(save / "clip.bin"));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write("mine");
    }
    const auto added = run(useCase.addTorrent(qs(torrent.torrentFile), qs(save), TorrentTaskCreationSource::TorrentFile,
        {}, std::nullopt, TorrentImportStartMode::StartNow, std::nullopt, {}));
    ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(added));
    const TorrentTaskID id = std::get<TorrentTaskID>(added);
    ASSERT_TRUE(waitFinished(id));
    EXPECT_EQ(contents(save / "clip.bin"), QByteArray("mine"));
    EXPECT_TRUE(filesEqual(save / "clip (2).bin", torrent.payloadRoot / "clip.bin"));
    const auto record = storedRecord(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->totalSize, 120'000) << "the size of the previewed files";
    // No entries were passed, so there was no selection to store; this differs from a list in
    // which each file has the default priority.
    EXPECT_FALSE(record->filePriorities);
    EXPECT_EQ(record->fileRenames, (QStringList { QStringLiteral("clip (2).bin") }));
    // The made torrent carries its tracker; the engine adds no default ones in tests.
    QStringList lines = logLines(id);
    lines.sort();
    EXPECT_EQ(lines, (QStringList { QStringLiteral("Task created") }));

    // Names taken from a magnet link are display text only: nothing outside
    // the save folder changes and the stored name is the text as given, less
    // its direction controls and cut to 1,024 characters.
    const fs::path hostileSave = work / "hostile" / "save";
    fs::create_directories(hostileSave);
    // Where "../../x" would lead from a folder inside the save folder: save/name/../../x is
    // hostile/x.
    const fs::path outside = work / "hostile" / "x";
    const struct {
        QString name;
        QString stored; // empty: the torrent's own name
    } names[] = {
        { QStringLiteral("../../x"), QStringLiteral("../../x") },
        { QStringLiteral("/etc/passwd"), QStringLiteral("/etc/passwd") },
        { QStringLiteral("   "), QString() },
        { QStringLiteral("\u202Egpj.exe\u2066\u2069"), QStringLiteral("gpj.exe") },
        { QString(1024 * 1024, u'n'), QString(1024, u'n') },
    };
    for (const auto& [name, storedName] : names) {
        // Shortened so that a failure in the last case does not print a megabyte of text.
        SCOPED_TRACE(qPrintable(name.left(40)));
        const MadeTorrent other
            = makeSeeded({ .name = "payload-" + std::to_string(qHash(name)), .files = { { "p.bin", 30'000 } } });
        QString link = QString::fromStdString(other.magnetLink());
        const auto result = run(useCase.addMagnet(
            link, qs(hostileSave), {}, std::nullopt, name, TorrentImportStartMode::StartNow, std::nullopt, {}));
        ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result));
        const TorrentTaskID otherID = std::get<TorrentTaskID>(result);
        ASSERT_TRUE(waitFinished(otherID));
        const auto stored = storedRecord(otherID);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name, storedName.isEmpty() ? QString::fromStdString(other.name) : storedName);
        // The folder on disk follows the torrent's own name, whatever display name was given.
        EXPECT_TRUE(fs::exists(hostileSave / other.name / "p.bin"));
    }
    EXPECT_FALSE(fs::exists(outside));
    // Counts the entries beside the save folder: the one expected is "save" itself, so anything
    // written next to it under whatever name fails the check.
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "hostile"), fs::directory_iterator {}), 1);
}

// Calls persistNewTask directly, with a tracker count, a past date and a negative size that the
// public add methods would not easily produce.
TEST_F(AddTorrentTest, OneTrackerLineWhateverTheCountAndNoDateForAnUnscheduledStart)
{
    auto useCase = makeUseCase();
    const MadeTorrent torrent = makeTorrent(work / "made", { .name = "trackers", .files = { { "t.bin", 30'000 } } });
    // persistNewTask expects a torrent the engine already holds, so it is added through the engine
    // first and its ID passed on.
    const auto added = run(engine().addTorrentFromFile(qs(torrent.torrentFile), qs(work / "t-save")));
    ASSERT_TRUE(added);
    // A start date in the past does not matter when the task starts now.
    const auto result
        = run(useCase.persistNewTask(added->id, 3, TorrentTaskSource::torrentFile(qs(torrent.torrentFile)),
            QStringLiteral("trackers.torrent"), qs(work / "t-save"), {}, TorrentImportStartMode::StartNow,
            now.addDays(-1), -5, {}, TorrentTaskCreationSource::RemoteURL));
    ASSERT_TRUE(std::holds_alternative<TorrentTaskID>(result));
    // The order counts here: the creation line comes first, and the tracker line follows once
    // rather than three times.
    EXPECT_EQ(logLines(added->id), (QStringList { QStringLiteral("Task created"), QStringLiteral("Tracker added") }));
    EXPECT_FALSE(storedControl(added->id)->scheduledStartDate);
    EXPECT_EQ(storedRecord(added->id)->totalSize, 0);
    EXPECT_FALSE(status(added->id)->isPaused);
    EXPECT_EQ(analytics.named(QStringLiteral("trackTorrentAdded")), (QStringList { "trackTorrentAdded remoteURL" }));
    EXPECT_EQ(analytics.named(QStringLiteral("trackTaskCreated")).size(), 1);
    // The spaces on both sides pin the source and the start mode as whole arguments, while the ID
    // and the creation date around them stay unchecked.
    EXPECT_TRUE(
        analytics.named(QStringLiteral("trackTaskCreated")).first().contains(QStringLiteral(" remoteURL startNow ")));
}
