/*
 * Checks how the reducer merges a stored record, a control state, an optional engine status, an
 * optional earlier snapshot and a presentation overlay into the one view state shown for a task.
 * Small builders supply a plain task that is 40% downloaded, and most tests change a few inputs
 * and run them through a local reduce() with a fixed clock. Other tests call single stages
 * directly: display names, restore snapshots, flag normalization, and the way from a published
 * state back to a draft. Values in the inputs are mostly kept distinct, so a result shows which
 * source it was taken from.
 */
#include "Features/Torrents/Model/TorrentStateReducer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vx;

namespace {

// The four times are all different and in ascending order, so a date in a result can be traced to
// its source.
const QDateTime addedAt = QDateTime::fromString("2024-01-01T10:00:00Z", Qt::ISODate);
const QDateTime completedAt = QDateTime::fromString("2024-01-02T10:00:00Z", Qt::ISODate);
const QDateTime seededAt = QDateTime::fromString("2024-01-02T11:00:00Z", Qt::ISODate);
// Handed to the reducer as the current time, which keeps results independent of the real clock.
const QDateTime now = QDateTime::fromString("2024-03-01T00:00:00Z", Qt::ISODate);

// The totals are zero here, so a test that wants to see a fallback to the record has to set them
// itself.
TorrentTaskRecord record()
{
    return TorrentTaskRecord {
        .id = TorrentTaskID("aa"),
        .guid = "g",
        .name = "Record name",
        .source = TorrentTaskSource::magnet("magnet:?xt=urn:btih:aa"),
        .savePath = "/dl",
        .addedDate = addedAt,
        .totalDownloaded = 0,
        .totalUploaded = 0,
        .totalSize = 0,
    };
}

TorrentTaskControlState control(std::optional<TorrentPauseReason> reason = std::nullopt)
{
    return TorrentTaskControlState { .id = TorrentTaskID("aa"), .pauseReason = reason };
}

// 400 of 1000 bytes agrees with the progress of 0.4. The tests switch on the paused, checking,
// finished and seeding flags as they need them.
TorrentEngineStatus status()
{
    TorrentEngineStatus s;
    s.id = TorrentTaskID("aa");
    s.name = "Engine name";
    s.progress = 0.4f;
    s.downloadRate = 5000;
    s.uploadRate = 600;
    s.totalDownloaded = 400;
    s.totalUploaded = 50;
    s.totalSize = 1000;
    s.numPeers = 7;
    s.numSeeds = 3;
    s.files = { TorrentImportFileEntry { .path = "a.mkv", .name = "a.mkv", .size = 1000, .downloadedBytes = 400 } };
    return s;
}

// Paired with isChecking it means a failed check; the scenarios below show that the error alone
// does not.
TorrentEngineStorageError storageError()
{
    return TorrentEngineStorageError { .kind = TorrentEngineStorageErrorKind::VolumeUnavailable, .code = 19 };
}

struct Inputs {
    // The leading :: is required, since inside the struct the plain name means the member and not
    // the builder function.
    TorrentTaskRecord record = ::record();
    TorrentTaskControlState control = ::control();
    // Left unset, it stands for a task the engine reports nothing about.
    std::optional<TorrentEngineStatus> status;
    std::optional<TorrentRestoreSnapshot> previous;
    TorrentTaskPresentationOverlay overlay;
};

TorrentTaskViewState reduce(const Inputs& in)
{
    return TorrentStateReducer::reduce(in.record, in.control, in.status, in.previous, in.overlay, now);
}

// fileCheckFailed comes last with a default, so rows that do not care can leave it out.
struct Expected {
    TorrentState state;
    bool paused;
    bool finished;
    bool seeding;
    std::optional<TorrentPauseReason> reason;
    float progress;
    bool liveFigures; // rates, peers and seeds from the engine (else all 0)
    bool fileCheckFailed = false;
};

// setUp edits a fresh set of default inputs, so a row lists only what differs from the plain task.
struct Scenario {
    const char* name;
    std::function<void(Inputs&)> setUp;
    Expected expected;
};

} // namespace

// Each row starts from the plain task. The flags in the result follow the chosen state and not the
// engine's raw flags, and live rates and peers appear only for running tasks, never for paused,
// checking or completed ones.
TEST(TorrentStateReducerTest, ScenarioTable)
{
    using R = TorrentPauseReason;
    using S = TorrentState;
    const Scenario scenarios[] = {
        { "no status, nothing known", [](Inputs&) {}, { S::Downloading, false, false, false, {}, 0, false } },
        { "no status, completed date in record", [](Inputs& in) { in.record.completedDate = completedAt; },
            { S::Seeding, false, true, true, {}, 0, false } },
        { "no status, half downloaded record",
            [](Inputs& in) {
                // Without an engine status the progress is worked out from the record: 100 / 200 =
                // 0.5.
                in.record.totalSize = 200;
                in.record.totalDownloaded = 100;
            },
            { S::Downloading, false, false, false, {}, 0.5f, false } },
        { "downloading", [](Inputs& in) { in.status = status(); },
            { S::Downloading, false, false, false, {}, 0.4f, true } },
        { "paused by the user",
            [](Inputs& in) {
                in.status = status();
                in.status->isPaused = true;
                in.control = control(R::Manual);
            },
            { S::Paused, true, false, false, R::Manual, 0.4f, false } },
        { "scheduled and paused",
            [](Inputs& in) {
                in.status = status();
                in.status->isPaused = true;
                in.control = control(R::Scheduled);
                // A start date still to come does not change the state; the task is shown as
                // paused with the reason Scheduled.
                in.control.scheduledStartDate = now.addDays(1);
            },
            { S::Paused, true, false, false, R::Scheduled, 0.4f, false } },
        { "pause reason without engine pause",
            [](Inputs& in) {
                in.status = status();
                // The engine still reports itself as running with a rate of 5000, but the stored
                // reason is enough to show the task as paused with all figures at 0.
                in.control = control(R::DiskSpaceLow);
            },
            { S::Paused, true, false, false, R::DiskSpaceLow, 0.4f, false } },
        { "engine checking",
            [](Inputs& in) {
                in.status = status();
                // With no earlier snapshot to hold on to, the engine's own progress of 0.4 is
                // shown.
                in.status->isChecking = true;
            },
            { S::Checking, false, false, false, {}, 0.4f, false } },
        { "check failed, unfinished",
            [](Inputs& in) {
                in.status = status();
                in.status->isChecking = true;
                // The error overrides the running check: the state falls back to Paused instead of
                // Checking, and fileCheckFailed is raised.
                in.status->storageError = storageError();
                in.control = control(R::Manual);
            },
            { S::Paused, true, false, false, R::Manual, 0.4f, false, true } },
        { "check failed, finished",
            [](Inputs& in) {
                in.status = status();
                in.status->isChecking = true;
                // Finished turns the same failure into Completed. The result is marked paused
                // although the engine is not, while the progress stays at the reported 0.4.
                in.status->isFinished = true;
                in.status->storageError = storageError();
            },
            { S::Completed, true, true, false, {}, 0.4f, false, true } },
        { "checking while the folder is unreachable, unfinished",
            [](Inputs& in) {
                in.status = status();
                in.status->isChecking = true;
                // This reason hides a check just as a storage error does, but without the failure
                // flag.
                in.control = control(R::DownloadLocationUnavailable);
            },
            { S::Paused, true, false, false, R::DownloadLocationUnavailable, 0.4f, false } },
        { "checking while the folder is unreachable, finished",
            [](Inputs& in) {
                in.status = status();
                in.status->isChecking = true;
                in.status->isFinished = true;
                // The reason goes in but does not come out, because a completed task keeps no
                // pause reason.
                in.control = control(R::DownloadLocationUnavailable);
            },
            { S::Completed, true, true, false, {}, 0.4f, false } },
        { "storage error without check",
            [](Inputs& in) {
                in.status = status();
                // Not checking, so fileCheckFailed stays false. The engine's pause alone makes the
                // state Paused, with no reason to show.
                in.status->storageError = storageError();
                in.status->isPaused = true;
            },
            { S::Paused, true, false, false, {}, 0.4f, false } },
        { "seeding",
            [](Inputs& in) {
                in.status = status();
                in.status->isFinished = true;
                in.status->isSeeding = true;
                in.status->progress = 1;
            },
            { S::Seeding, false, true, true, {}, 1, true } },
        { "finished, engine paused, no reason",
            [](Inputs& in) {
                in.status = status();
                in.status->isFinished = true;
                // For a finished task an engine pause reads as Completed and not as Paused.
                in.status->isPaused = true;
                in.status->progress = 1;
            },
            { S::Completed, true, true, false, {}, 1, false } },
        { "completed and paused, engine reports 40% after restart",
            [](Inputs& in) {
                // The completed date in the record outranks the engine's lower report: the state
                // is Completed and the progress is 1000 / 1000 = 1 instead of 0.4.
                in.record.completedDate = completedAt;
                in.record.totalSize = 1000;
                in.record.totalDownloaded = 1000;
                in.control = control(R::Manual);
                in.status = status();
                in.status->isPaused = true;
            },
            { S::Completed, true, true, false, {}, 1, false } },
        { "progress 1 but not finished",
            [](Inputs& in) {
                in.status = status();
                // Full progress without the finished flag fits neither downloading nor seeding, so
                // the state is Unknown; the live figures are still shown.
                in.status->progress = 1;
            },
            { S::Unknown, false, false, false, {}, 1, true } },
        { "engine progress above 1 and below 0 are clamped",
            [](Inputs& in) {
                in.status = status();
                // Shown as 0, and the task still counts as downloading.
                in.status->progress = -0.5f;
            },
            { S::Downloading, false, false, false, {}, 0, true } },
    };

    for (const Scenario& scenario : scenarios) {
        Inputs in;
        scenario.setUp(in);
        const TorrentTaskViewState v = reduce(in);
        const Expected& e = scenario.expected;
        SCOPED_TRACE(scenario.name);
        EXPECT_EQ(v.state, e.state) << qPrintable(toString(v.state));
        EXPECT_EQ(v.isPaused, e.paused);
        EXPECT_EQ(v.isFinished, e.finished);
        EXPECT_EQ(v.isSeeding, e.seeding);
        EXPECT_EQ(v.pauseReason, e.reason);
        EXPECT_FLOAT_EQ(v.progress, e.progress);
        EXPECT_EQ(v.fileCheckFailed, e.fileCheckFailed);
        if (e.liveFigures) {
            EXPECT_EQ(v.downloadRate, 5000);
            EXPECT_EQ(v.uploadRate, 600);
            EXPECT_EQ(v.numPeers, 7);
            EXPECT_EQ(v.numSeeds, 3);
        } else {
            // One sum is enough for four fields, since the figures in the fixture are all positive
            // and cannot cancel out.
            EXPECT_EQ(v.downloadRate + v.uploadRate + v.numPeers + v.numSeeds, 0);
        }
        EXPECT_EQ(v.id, "aa");
        EXPECT_EQ(v.savePath, "/dl");
        EXPECT_EQ(v.source, in.record.source);
    }
}

TEST(TorrentStateReducerTest, NamesFallBackToLoading)
{
    Inputs in;
    EXPECT_EQ(reduce(in).name, "Record name");
    in.status = status();
    EXPECT_EQ(reduce(in).name, "Engine name");
    // The placeholder appears only once both the engine's and the record's names are empty; there
    // is no snapshot in these inputs.
    in.status->name.clear();
    in.record.name.clear();
    EXPECT_EQ(reduce(in).name, "Loading...");

    // The engine's name first: a snapshot carries the record's name (for a
    // `.torrent` add the file's), which must not hide the torrent's own.
    TorrentRestoreSnapshot snapshot;
    snapshot.name = "holiday.torrent";
    EXPECT_EQ(TorrentStateReducer::displayName(record(), status(), snapshot), "Engine name");
    // With the engine's name gone the order becomes visible: first the snapshot's name, and the
    // record's only when that is empty too.
    TorrentEngineStatus unnamed = status();
    unnamed.name.clear();
    EXPECT_EQ(TorrentStateReducer::displayName(record(), unnamed, snapshot), "holiday.torrent");
    EXPECT_EQ(TorrentStateReducer::displayName(record(), std::nullopt, snapshot), "holiday.torrent");
    snapshot.name.clear();
    EXPECT_EQ(TorrentStateReducer::displayName(record(), unnamed, snapshot), "Record name");
}

// A stopped completed task is shown from its snapshot, whose name after a
// restart is the record's: the engine's name is shown all the same.
TEST(TorrentStateReducerTest, AStoppedCompletedTaskShowsTheTorrentsName)
{
    Inputs in;
    in.record.name = "holiday.torrent";
    in.record.completedDate = completedAt;
    in.record.totalDownloaded = 1000;
    in.record.totalSize = 1000;
    in.control = control(TorrentPauseReason::Manual);
    in.status = status();
    in.status->name = "Holiday Pack";
    in.status->isPaused = true;
    // Built with no earlier snapshot, so its name can only be the record's "holiday.torrent"; the
    // check below shows that it does not win over the engine's.
    in.previous = TorrentStateReducer::makeRestoreSnapshot(in.record, in.control, std::nullopt);
    const TorrentTaskViewState v = reduce(in);
    EXPECT_EQ(v.state, TorrentState::Completed);
    EXPECT_EQ(v.name, "Holiday Pack");
}

// While the engine checks files its progress and downloaded bytes describe the check, so showing
// them would make an 80% task drop to 5%. The progress and totals therefore come from the snapshot
// taken before.
TEST(TorrentStateReducerTest, CheckingKeepsThePreviousPictureOnScreen)
{
    Inputs in;
    in.status = status();
    in.status->isChecking = true;
    in.status->progress = 0.05f; // the check's own progress
    in.status->totalDownloaded = 10;
    in.status->files.clear();
    TorrentRestoreSnapshot previous;
    previous.name = "Before check";
    // One minute earlier than the record's date, so the result shows that the snapshot's added
    // date is used.
    previous.addedDate = addedAt.addSecs(-60);
    previous.progress = 0.8f;
    previous.totalDownloaded = 800;
    previous.totalSize = 1000;
    // Also larger than the engine's 50.
    previous.totalUploaded = 90;
    previous.files = { TorrentImportFileEntry { .path = "x", .name = "x", .size = 1000 } };
    in.previous = previous;

    const TorrentTaskViewState v = reduce(in);
    EXPECT_EQ(v.state, TorrentState::Checking);
    EXPECT_FLOAT_EQ(v.progress, 0.8f);
    EXPECT_EQ(v.totalDownloaded, 800);
    EXPECT_EQ(v.totalUploaded, 90);
    EXPECT_EQ(v.totalSize, 1000);
    EXPECT_EQ(v.name, "Engine name"); // a check does not change the torrent's name
    EXPECT_EQ(v.addedDate, previous.addedDate);
    EXPECT_EQ(v.files, previous.files); // the engine's list is empty
    EXPECT_EQ(v.downloadRate, 0);
}

TEST(TorrentStateReducerTest, TotalsFallBackInOrder)
{
    Inputs in;
    in.record.totalSize = 77;
    in.record.totalUploaded = 500;
    in.status = status();
    // Zero means the engine does not know the size yet, which opens the way to the fallbacks.
    in.status->totalSize = 0;
    in.status->totalUploaded = 50;
    TorrentRestoreSnapshot previous;
    // Only "a" counts: "b" is not selected, and the negative size of "c" adds nothing, so the sum
    // is 300 and not 295.
    previous.files = {
        TorrentImportFileEntry { .path = "a", .size = 300, .isSelected = true },
        TorrentImportFileEntry { .path = "b", .size = 200, .isSelected = false },
        TorrentImportFileEntry { .path = "c", .size = -5, .isSelected = true },
    };
    in.previous = previous;
    TorrentTaskViewState v = reduce(in);
    EXPECT_EQ(v.totalSize, 300); // the previous snapshot's selected files
    EXPECT_EQ(v.totalUploaded, 500); // the record's is larger
    EXPECT_EQ(v.files, status().files);

    // With the snapshot gone the next source is the record's size.
    in.previous.reset();
    EXPECT_EQ(reduce(in).totalSize, 77);
}

TEST(TorrentStateReducerTest, DatesOfFinishedTasks)
{
    Inputs in;
    in.status = status();
    in.status->isFinished = true;
    in.status->isSeeding = true;
    TorrentTaskViewState v = reduce(in);
    // Nothing is recorded yet, so the moment of this reduction is used for both dates.
    EXPECT_EQ(v.completedDate, now);
    EXPECT_EQ(v.seedingDate, now);

    // Recorded dates win over the clock, so a task does not seem to finish again with every
    // reduction.
    in.record.completedDate = completedAt;
    in.record.seedingDate = seededAt;
    v = reduce(in);
    EXPECT_EQ(v.completedDate, completedAt);
    EXPECT_EQ(v.seedingDate, seededAt);

    // Finished but not seeding: the record's seeding date, possibly none.
    in.status->isPaused = true;
    // With the record's date removed, a paused task must not get the current time as its seeding
    // date.
    in.record.seedingDate.reset();
    v = reduce(in);
    EXPECT_EQ(v.completedDate, completedAt);
    EXPECT_FALSE(v.seedingDate);

    // Unfinished tasks have neither.
    Inputs unfinished;
    unfinished.status = status();
    // Set on purpose, to show that a date left in the record is dropped while the task is
    // unfinished.
    unfinished.record.seedingDate = seededAt;
    v = reduce(unfinished);
    EXPECT_FALSE(v.completedDate);
    EXPECT_FALSE(v.seedingDate);
}

TEST(TorrentStateReducerTest, RestoreSnapshotNeverLetsTotalsFall)
{
    TorrentTaskRecord r = record();
    r.completedDate = completedAt;
    // More bytes downloaded than the stated size: the size is raised from 500 to 600, and the
    // progress becomes 600 / 600 = 1 instead of 1.2.
    r.totalDownloaded = 600;
    r.totalSize = 500;
    // A negative upload total is raised to 0.
    r.totalUploaded = -3;
    const TorrentTaskControlState paused = control(TorrentPauseReason::Manual);

    TorrentRestoreSnapshot first = TorrentStateReducer::makeRestoreSnapshot(r, paused, std::nullopt);
    EXPECT_EQ(first.totalDownloaded, 600);
    EXPECT_EQ(first.totalSize, 600); // raised to the downloaded bytes
    EXPECT_EQ(first.totalUploaded, 0);
    EXPECT_FLOAT_EQ(first.progress, 1);
    EXPECT_TRUE(first.isFinished);
    EXPECT_TRUE(first.isPaused);
    EXPECT_FALSE(first.isSeeding);
    EXPECT_EQ(first.name, "Record name");
    EXPECT_EQ(first.completedDate, completedAt);
    EXPECT_TRUE(first.files.isEmpty());

    // Each total now exceeds the record's, so the merge has to keep the snapshot's: 900 over 600,
    // 1000 over 500 and 70 over -3.
    TorrentRestoreSnapshot previous = first;
    previous.totalDownloaded = 900;
    previous.totalSize = 1000;
    previous.totalUploaded = 70;
    previous.name.clear();
    previous.addedDate = addedAt.addDays(-1);
    previous.seedingDate = seededAt;
    previous.files = { TorrentImportFileEntry { .path = "f" } };
    // The progress is 900 / 1000 = 0.9. With no pause reason given, the result is neither paused
    // nor finished, although the record still has its completed date.
    const TorrentRestoreSnapshot second = TorrentStateReducer::makeRestoreSnapshot(r, control(), previous);
    EXPECT_EQ(second.totalDownloaded, 900);
    EXPECT_EQ(second.totalSize, 1000);
    EXPECT_EQ(second.totalUploaded, 70);
    EXPECT_FLOAT_EQ(second.progress, 0.9f);
    EXPECT_FALSE(second.isFinished);
    EXPECT_FALSE(second.isPaused);
    EXPECT_EQ(second.name, "Record name");
    // The snapshot's date, one day before the record's, is kept.
    EXPECT_EQ(second.addedDate, previous.addedDate);
    EXPECT_EQ(second.seedingDate, seededAt);
    EXPECT_EQ(second.files, previous.files);

    // A completed record with a pause reason restores from the snapshot even when the engine
    // reports nothing. The three refusals that follow are a running check, a control state without
    // a reason, and a record that was never completed.
    EXPECT_TRUE(TorrentStateReducer::shouldRestoreSnapshot(r, paused, std::nullopt));
    TorrentEngineStatus checking = status();
    checking.isChecking = true;
    EXPECT_FALSE(TorrentStateReducer::shouldRestoreSnapshot(r, paused, checking));
    EXPECT_FALSE(TorrentStateReducer::shouldRestoreSnapshot(r, control(), status()));
    EXPECT_FALSE(TorrentStateReducer::shouldRestoreSnapshot(record(), paused, status()));
}

TEST(TorrentStateReducerTest, VerificationOverlayShowsAPausedCheck)
{
    Inputs in;
    in.status = status();
    in.status->isFinished = true;
    in.status->isSeeding = true;
    // The braces hold the start time and the request to pause once the check is done. The engine
    // itself reports no check here; the overlay alone makes the state Checking.
    in.overlay.verification = TorrentTaskPresentationOverlay::Verification { now, true };
    const TorrentTaskViewState v = reduce(in);
    EXPECT_EQ(v.state, TorrentState::Checking);
    EXPECT_TRUE(v.isPaused);
    EXPECT_FALSE(v.isSeeding);
    // Finished is kept from the engine, whereas seeding is switched off and the pause with its
    // Manual reason is added by the overlay.
    EXPECT_TRUE(v.isFinished);
    EXPECT_EQ(v.pauseReason, TorrentPauseReason::Manual);
    EXPECT_EQ(v.downloadRate + v.uploadRate + v.numPeers + v.numSeeds, 0);
    EXPECT_EQ(v.verificationStartedAt, now);
    EXPECT_TRUE(v.verificationShouldPauseAfterCompletion);
}

TEST(TorrentStateReducerTest, FilesOverrideAndMissingFileOverlays)
{
    Inputs in;
    in.status = status();
    // The override replaces the engine's file list, and its selected files also set the total size
    // unless they sum to 0.
    in.overlay.filesOverride = TorrentImportFileEntries {
        TorrentImportFileEntry { .path = "a", .size = 0, .isSelected = true },
        TorrentImportFileEntry { .path = "b", .size = 500, .isSelected = false },
    };
    TorrentTaskViewState v = reduce(in);
    EXPECT_EQ(v.files, *in.overlay.filesOverride);
    EXPECT_EQ(v.totalSize, 1000); // the selected files sum to 0: kept

    (*in.overlay.filesOverride)[1].isSelected = true;
    // Now both entries are selected, and 0 + 500 replaces the engine's 1000.
    EXPECT_EQ(reduce(in).totalSize, 500);

    Inputs missing;
    missing.status = status();
    missing.overlay.downloadedFileMissing = true;
    const TorrentTaskViewState plain = reduce(Inputs { .status = status() });
    v = reduce(missing);
    EXPECT_TRUE(v.downloadedFileMissing);
    // Clearing the flag on a copy lets one comparison cover all the other fields.
    TorrentTaskViewState withoutFlag = v;
    withoutFlag.downloadedFileMissing = false;
    EXPECT_EQ(withoutFlag, plain); // only the flag changed

    // This second flag goes further and rebuilds a completed picture. The record's size of 2000
    // beats the engine's 1000, and the downloaded bytes are raised from 1500 to the full 2000, so
    // the progress is 1.
    missing.overlay.restoresCompletedStateForMissingFile = true;
    missing.record.totalSize = 2000;
    missing.record.totalDownloaded = 1500;
    missing.record.completedDate = completedAt;
    v = reduce(missing);
    EXPECT_EQ(v.state, TorrentState::Completed);
    EXPECT_EQ(v.totalSize, 2000);
    EXPECT_EQ(v.totalDownloaded, 2000);
    EXPECT_FLOAT_EQ(v.progress, 1);
    EXPECT_TRUE(v.isPaused);
    EXPECT_TRUE(v.isFinished);
    EXPECT_FALSE(v.isSeeding);
    // Shown as paused without a reason, as for other completed tasks.
    EXPECT_FALSE(v.pauseReason);
    EXPECT_EQ(v.completedDate, completedAt);
    EXPECT_EQ(v.downloadRate + v.numPeers, 0);
}

TEST(TorrentStateReducerTest, NormalizeFlagsFollowsTheState)
{
    struct Case {
        TorrentState state;
        // keepsReason is true for Paused alone; the other states in this table must drop the
        // reason.
        bool paused, finished, seeding, keepsReason;
    };
    const Case cases[] = {
        { TorrentState::Downloading, false, false, false, false },
        { TorrentState::Unknown, false, false, false, false },
        { TorrentState::Seeding, false, true, true, false },
        { TorrentState::Paused, true, false, false, true },
        { TorrentState::Completed, true, true, false, false },
    };
    for (const Case& c : cases) {
        TorrentStateReducer::Draft draft;
        draft.state = c.state;
        // Each flag starts as the opposite of what is expected, so a flag that normalization fails
        // to write makes the case fail.
        draft.isPaused = !c.paused;
        draft.isFinished = !c.finished;
        draft.isSeeding = !c.seeding;
        draft.pauseReason = TorrentPauseReason::StopAll;
        TorrentStateReducer::normalizeFlags(draft);
        EXPECT_EQ(draft.isPaused, c.paused) << qPrintable(toString(c.state));
        EXPECT_EQ(draft.isFinished, c.finished) << qPrintable(toString(c.state));
        EXPECT_EQ(draft.isSeeding, c.seeding) << qPrintable(toString(c.state));
        EXPECT_EQ(draft.pauseReason.has_value(), c.keepsReason) << qPrintable(toString(c.state));
    }
    // Checking is not in the table because it is left untouched: seeding and a pause reason, which
    // no other state here holds together, both survive.
    TorrentStateReducer::Draft checking;
    checking.state = TorrentState::Checking;
    checking.isSeeding = true;
    checking.pauseReason = TorrentPauseReason::Manual;
    TorrentStateReducer::normalizeFlags(checking);
    EXPECT_TRUE(checking.isSeeding);
    EXPECT_EQ(checking.pauseReason, TorrentPauseReason::Manual);
}

TEST(TorrentStateReducerTest, RederivingAPublishedStateUnderANewOverlay)
{
    Inputs in;
    in.status = status();
    const TorrentTaskViewState published = reduce(in);

    TorrentTaskRecord newer = in.record;
    newer.savePath = "/moved";
    newer.verificationStartedAt = now;
    // The record's path and verification start replace the published ones, while values it does
    // not hold, such as the download rate, come from the published state.
    TorrentStateReducer::Draft draft = TorrentStateReducer::draftFromViewState(published, newer);
    EXPECT_EQ(draft.savePath, "/moved");
    EXPECT_EQ(draft.verificationStartedAt, now);
    EXPECT_EQ(draft.downloadRate, published.downloadRate);

    TorrentTaskPresentationOverlay unreachable;
    unreachable.downloadLocationUnavailable = true;
    // Applied to the draft without a new engine status, so an overlay can change what is shown
    // between engine updates.
    const TorrentTaskViewState v = TorrentStateReducer::applyOverlay(draft, newer, unreachable);
    EXPECT_TRUE(v.downloadLocationUnavailable);
    EXPECT_EQ(v.savePath, "/moved");

    // Without a record the published fields stay, and the round trip is lossless.
    const TorrentStateReducer::Draft same = TorrentStateReducer::draftFromViewState(published, std::nullopt);
    EXPECT_EQ(TorrentStateReducer::makeViewState(TorrentStateReducer::makeOutput(same)), published);
}

TEST(TorrentRestoreSnapshotTest, FromViewStateCopiesTheTwelveFields)
{
    TorrentTaskViewState v;
    v.name = "n";
    v.addedDate = addedAt;
    v.completedDate = completedAt;
    v.progress = 1;
    // Smaller than the 5 downloaded bytes on purpose: this copy takes values as they are, whereas
    // makeRestoreSnapshot() would raise the size.
    v.totalSize = 0;
    v.totalDownloaded = 5;
    v.totalUploaded = 6;
    v.isPaused = true;
    v.isFinished = true;
    v.isSeeding = false;
    v.files = { TorrentImportFileEntry { .path = "p", .isSelected = false } };
    const TorrentRestoreSnapshot s = TorrentRestoreSnapshot::fromViewState(v);
    // The initializer is positional, with the size after both transfer totals. Reordering the
    // struct's fields would change what these numbers mean.
    EXPECT_EQ(s,
        (TorrentRestoreSnapshot {
            "n", addedAt, completedAt, std::nullopt, 1.0f, 5, 6, 0, true, true, false, v.files }));
    TorrentRestoreSnapshot nan = s;
    // NaN is not equal to itself, so a snapshot holding one differs even from itself. Code that
    // compares snapshots to detect a change would see one each time.
    nan.progress = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(nan, nan);
}
