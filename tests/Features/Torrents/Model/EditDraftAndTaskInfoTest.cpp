/*
 * Checks the values prepared for editing a download, previewing a torrent and showing a task's
 * details. A draft holds the original settings beside the edited ones and names the fields that
 * differ. Its change tests start from a shared baseline in which both sides agree, so a reported
 * field comes from the change a case applies. The preview tests convert a bridge struct into file
 * entries, and the task info tests turn a view state into display texts and a magnet link. Times
 * are passed in instead of read from the clock, which keeps the expected texts and dates fixed.
 */
#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"
#include "Features/Torrents/Model/TorrentPreviewValues.h"
#include "Features/Torrents/Model/TorrentTaskInfo.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace vx;
using Mode = TorrentImportStartMode;

namespace {

// Parses an ISO date and time. The strings used here end in Z, so they are UTC and do not depend
// on the machine's time zone.
QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// One file is selected and one is not, so the selected size (100) differs from the total (300) and
// a mix-up of the two shows.
const TorrentImportFileEntries files {
    { .path = "show/e1.mkv", .name = "e1.mkv", .size = 100, .downloadedBytes = 10, .isSelected = true },
    { .path = "show/e2.mkv", .name = "e2.mkv", .size = 200, .downloadedBytes = 0, .isSelected = false },
};

// Builds a draft without changes: the chained assignments give the original and the edited field
// the same value. Tests then alter one side. The total of 300 matches the two file sizes, 100 +
// 200.
TorrentEditDownloadDraft draft()
{
    TorrentEditDownloadDraft d;
    d.id = TorrentTaskID("aa");
    d.originalSavePath = d.savePath = "/home/u/Downloads";
    d.originalFiles = d.files = files;
    d.originalStartMode = d.startMode = Mode::StartNow;
    d.totalSize = 300;
    return d;
}

} // namespace

// Surrounding whitespace, repeated separators, "." and ".." are removed, and so is a trailing
// slash unless the path is the root itself. A blank path stays empty instead of turning into some
// directory. A relative path becomes absolute, but the base is left open, so only the leading
// slash is checked.
TEST(EditDownloadDraftTest, PathNormalisation)
{
    EXPECT_EQ(normalizedDirectoryPath(" \n"), "");
    EXPECT_EQ(normalizedDirectoryPath(""), "");
    EXPECT_EQ(normalizedDirectoryPath(" /a/b/ \n"), "/a/b");
    EXPECT_EQ(normalizedDirectoryPath("/a/sub/../b//./"), "/a/b");
    EXPECT_EQ(normalizedDirectoryPath("/"), "/");
    EXPECT_TRUE(normalizedDirectoryPath("rel/x").startsWith('/'));
}

TEST(EditDownloadDraftTest, WhatCountsAsAChange)
{
    struct Case {
        const char* what;
        std::function<void(TorrentEditDownloadDraft&)> change;
        QStringList changed;
    };
    // The expected names are compared as an ordered list, so changedFieldNames has to keep the
    // order files, save_path, start_mode, scheduled_start_date. Paths are compared in normalised
    // form, which is why different spellings of one folder are no change.
    const Case cases[] = {
        { "nothing", [](TorrentEditDownloadDraft&) {}, {} },
        { "trailing separator", [](TorrentEditDownloadDraft& d) { d.savePath += "/"; }, {} },
        { "blanks and line breaks", [](TorrentEditDownloadDraft& d) { d.savePath = "  " + d.savePath + "\n"; }, {} },
        { "detour through ..", [](TorrentEditDownloadDraft& d) { d.savePath = "/home/u/Music/../Downloads"; }, {} },
        { "empty against blank",
            [](TorrentEditDownloadDraft& d) {
                // Both spellings normalise to an empty path, so they count as equal.
                d.originalSavePath = "";
                d.savePath = "  ";
            },
            {} },
        { "empty against a path", [](TorrentEditDownloadDraft& d) { d.savePath = ""; }, { "save_path" } },
        { "another folder", [](TorrentEditDownloadDraft& d) { d.savePath = "/media/u/disk"; }, { "save_path" } },
        { "deselect and reselect",
            [](TorrentEditDownloadDraft& d) {
                // What counts is the final state against the original, not whether a field was
                // touched on the way.
                d.files[0].isSelected = false;
                d.files[0].isSelected = true;
            },
            {} },
        { "downloaded bytes grew", [](TorrentEditDownloadDraft& d) { d.files[0].downloadedBytes = 99; }, {} },
        { "same files reordered", [](TorrentEditDownloadDraft& d) { std::swap(d.files[0], d.files[1]); }, { "files" } },
        { "a file selected", [](TorrentEditDownloadDraft& d) { d.files[1].isSelected = true; }, { "files" } },
        { "to add paused", [](TorrentEditDownloadDraft& d) { d.startMode = Mode::AddPaused; }, { "start_mode" } },
        { "paused to scheduled",
            [](TorrentEditDownloadDraft& d) {
                // Switching to a schedule reports two fields: the mode, and the start date,
                // because there was no original date to match.
                d.originalStartMode = Mode::AddPaused;
                d.startMode = Mode::ScheduleDownload;
            },
            { "start_mode", "scheduled_start_date" } },
        { "scheduled to start now",
            [](TorrentEditDownloadDraft& d) {
                // The draft's edited mode is still StartNow. The date is compared only while the
                // edited mode is a schedule, so leaving one reports the mode alone even though an
                // original date exists.
                d.originalStartMode = Mode::ScheduleDownload;
                d.originalScheduledStartDate = at("2024-01-01T10:00:00Z");
            },
            { "start_mode" } },
        { "scheduled dates 0.4 s apart",
            [](TorrentEditDownloadDraft& d) {
                // Dates may differ by a fraction of a second without counting as changed: 400 ms
                // is accepted and 600 ms, in the next case, is not.
                d.originalStartMode = d.startMode = Mode::ScheduleDownload;
                d.originalScheduledStartDate = at("2024-01-01T10:00:00Z");
                d.scheduledStartDate = d.originalScheduledStartDate->addMSecs(400);
            },
            {} },
        { "scheduled dates 0.6 s apart",
            [](TorrentEditDownloadDraft& d) {
                d.originalStartMode = d.startMode = Mode::ScheduleDownload;
                d.originalScheduledStartDate = at("2024-01-01T10:00:00Z");
                // The offset is negative here, so an earlier date has to be noticed too, not just
                // a later one.
                d.scheduledStartDate = d.originalScheduledStartDate->addMSecs(-600);
            },
            { "scheduled_start_date" } },
        { "scheduled without an original date",
            [](TorrentEditDownloadDraft& d) {
                // The mode is the same on both sides, but a missing original date differs from a
                // date that is set.
                d.originalStartMode = d.startMode = Mode::ScheduleDownload;
                d.scheduledStartDate = at("2024-01-01T10:00:00Z");
            },
            { "scheduled_start_date" } },
        { "everything",
            [](TorrentEditDownloadDraft& d) {
                d.files[1].isSelected = true;
                d.savePath = "/elsewhere";
                d.startMode = Mode::ScheduleDownload;
            },
            { "files", "save_path", "start_mode", "scheduled_start_date" } },
    };
    for (const Case& c : cases) {
        // A fresh draft for each case keeps one change from leaking into the next. hasChanges must
        // agree with the list of names, so both are checked on the same draft.
        TorrentEditDownloadDraft d = draft();
        c.change(d);
        EXPECT_EQ(d.changedFieldNames(), c.changed) << c.what;
        EXPECT_EQ(d.hasChanges(), !c.changed.isEmpty()) << c.what;
    }
    // A key is the path, the separator character 0x1F and then 1 or 0 for the selection. Size and
    // downloaded bytes are not part of it, in line with the case above where growing downloaded
    // bytes is no change.
    EXPECT_EQ(fileSelectionKeys(files),
        (QStringList { QString("show/e1.mkv") + QChar(0x1F) + "1", QString("show/e2.mkv") + QChar(0x1F) + "0" }));
}

TEST(EditDownloadDraftTest, SelectionAndCompleteness)
{
    TorrentEditDownloadDraft d = draft();
    EXPECT_EQ(d.selectedSize(), 100);
    // An empty file list counts as having a selection, and the selected size falls back to the
    // draft's total of 300. A list with entries but none selected, as below, does not.
    d.files = {};
    EXPECT_TRUE(d.hasSelectedFile());
    EXPECT_EQ(d.selectedSize(), 300);
    d.files = { { .path = "x", .size = 5, .isSelected = false } };
    EXPECT_FALSE(d.hasSelectedFile());
    // Goes through the whole list of states, so a state added to that list must count as
    // incomplete or this rule has to be extended.
    for (const TorrentState state : allTorrentStates()) {
        d.state = state;
        const bool complete = state == TorrentState::Seeding || state == TorrentState::Completed;
        EXPECT_EQ(d.isDownloadComplete(), complete);
        EXPECT_EQ(d.isDownloadIncomplete(), !complete);
    }
}

TEST(EditDownloadDraftTest, SeededFromATask)
{
    TorrentTaskViewState task;
    task.id = "aa";
    task.name = "Show";
    task.state = TorrentState::Paused;
    task.savePath = "/dl";
    task.files = files;
    task.totalSize = 300;
    task.totalDownloaded = 10;
    // With no schedule on the task, the draft proposes the next full hour in the given time zone:
    // 14:10 becomes 15:00. Passing the time and UTC makes that predictable.
    const QDateTime now = at("2024-05-01T14:10:00Z");

    TorrentEditDownloadDraft d = TorrentEditDownloadDraft::fromViewState(task, 1234, now, QTimeZone::utc());
    EXPECT_EQ(d.id, TorrentTaskID("aa"));
    EXPECT_EQ(d.originalStartMode, Mode::AddPaused);
    EXPECT_EQ(d.startMode, Mode::AddPaused);
    EXPECT_EQ(d.availableSpaceBytes, 1234);
    EXPECT_EQ(d.savePath, "/dl");
    EXPECT_EQ(d.files, files);
    // The proposed date sits only on the edited side. It still is no change, because the mode is
    // AddPaused and the date is not compared.
    EXPECT_FALSE(d.originalScheduledStartDate);
    EXPECT_EQ(d.scheduledStartDate, at("2024-05-01T15:00:00Z"));
    EXPECT_FALSE(d.hasChanges());

    // A scheduled date takes precedence over the Paused state when the start mode is chosen, and
    // it is taken over unrounded.
    task.scheduledStartDate = at("2024-06-01T08:00:00Z");
    d = TorrentEditDownloadDraft::fromViewState(task, std::nullopt, now, QTimeZone::utc());
    EXPECT_EQ(d.startMode, Mode::ScheduleDownload);
    EXPECT_EQ(d.scheduledStartDate, *task.scheduledStartDate);
    EXPECT_FALSE(d.hasChanges());

    task.scheduledStartDate.reset();
    task.state = TorrentState::Seeding;
    // The time zone is left to its default here, which is harmless because only the mode is
    // checked.
    EXPECT_EQ(TorrentEditDownloadDraft::fromViewState(task, std::nullopt, now).startMode, Mode::StartNow);
}

TEST(TorrentFilePreviewTest, ConvertsBridgePreview)
{
    TorrentBridgePreview preview;
    preview.infoHash = "aa";
    preview.infoHashes = { "aa", "bb" };
    preview.name = "Show";
    preview.fileCount = 4;
    preview.totalSize = 60;
    // The paths cover the edges of naming: a trailing "//" is skipped to reach "S1", a bare "/" is
    // its own name and an empty path gives an empty name.
    preview.files = {
        { .isSelected = true, .path = "Show/S1/e1.mkv", .size = 10, .downloadedBytes = 5 },
        { .isSelected = false, .path = "Show/S1//", .size = 20 },
        { .isSelected = true, .path = "/", .size = 0 },
        { .isSelected = true, .path = "", .size = 30 },
    };
    const TorrentFilePreview result = TorrentFilePreview::fromTorrentPreview(preview);
    EXPECT_EQ(result.infoHash, "aa");
    EXPECT_EQ(result.infoHashes, (QStringList { "aa", "bb" }));
    EXPECT_EQ(result.fileCount, 4);
    EXPECT_EQ(result.totalSize, 60);
    // The first file had 5 downloaded bytes in the bridge struct, but a preview entry starts at 0.
    // The selection flag is carried over.
    EXPECT_EQ(result.files,
        (TorrentImportFileEntries {
            { .path = "Show/S1/e1.mkv", .name = "e1.mkv", .size = 10, .downloadedBytes = 0 },
            { .path = "Show/S1//", .name = "S1", .size = 20, .isSelected = false },
            { .path = "/", .name = "/", .size = 0 },
            { .path = "", .name = "", .size = 30 },
        }));
}

TEST(TorrentFilePreviewTest, PadFilesAreLeftOutOfListCountAndSizeButIndexesStay)
{
    // A hybrid torrent pads every file to a piece boundary, the last one too.
    TorrentBridgePreview preview;
    preview.infoHash = "aa";
    preview.name = "Show";
    preview.fileCount = 5;
    preview.totalSize = 100'000;
    preview.files = {
        { .path = "Show/e1.mkv", .size = 40'000, .fileIndex = 0 },
        { .path = "Show/.pad/24000", .size = 24'000, .fileIndex = 1, .isPadFile = true },
        { .path = "Show/e1.srt", .size = 1'000, .fileIndex = 2 },
        { .path = "Show/.pad/31000", .size = 31'000, .fileIndex = 3, .isPadFile = true },
        { .path = "Show/notes.txt", .size = 4'000, .fileIndex = 4 },
    };
    const TorrentFilePreview result = TorrentFilePreview::fromTorrentPreview(preview);
    // Two of the five files are padding, so 3 remain, and 100,000 - 24,000 - 31,000 leaves 45,000
    // bytes.
    EXPECT_EQ(result.fileCount, 3);
    EXPECT_EQ(result.totalSize, 45'000);
    // After the first pad file, list position and fileIndex part ways: notes.txt is third in the
    // list but keeps index 4. A position therefore cannot stand in for the index.
    EXPECT_EQ(result.files,
        (TorrentImportFileEntries {
            { .path = "Show/e1.mkv", .name = "e1.mkv", .size = 40'000, .fileIndex = 0 },
            { .path = "Show/e1.srt", .name = "e1.srt", .size = 1'000, .fileIndex = 2 },
            { .path = "Show/notes.txt", .name = "notes.txt", .size = 4'000, .fileIndex = 4 },
        }));
    for (const TorrentImportFileEntry& entry : result.files)
        EXPECT_FALSE(entry.isPadFile) << entry.path.toStdString();
}

TEST(TorrentTaskInfoTest, DashesForNothingAndFixedDateForm)
{
    TorrentTaskViewState task;
    task.id = "0123456789abcdef0123456789abcdef01234567";
    task.name = "Loading...";
    task.source = TorrentTaskSource::torrentFile("/t/x.torrent");
    task.savePath = "  ";
    // Built in local time at noon so that the expected calendar date holds whatever zone the test
    // runs in.
    task.addedDate = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime);
    // 3725 seconds is 1h 2m 5s. The extra 900 ms must be dropped, not rounded up to 6s.
    const QDateTime now = task.addedDate.addSecs(3725).addMSecs(900);

    const TorrentTaskInfo info = TorrentTaskInfo::fromViewState(task, now);
    // Missing values are shown in three ways: a blank path has its own phrase, zero sizes, rates
    // and counts give a dash, and the remaining time is an empty string.
    EXPECT_EQ(info.savePath, "Not available");
    for (const QString& text : { info.totalSizeText, info.downloadedText, info.uploadedText, info.downloadSpeedText,
             info.uploadSpeedText, info.seedsText, info.peersText })
        EXPECT_EQ(text, "-");
    EXPECT_EQ(info.startDateText, "2024/03/05");
    EXPECT_EQ(info.remainingTimeText, "");
    EXPECT_EQ(info.elapsedTimeText, "1h 2m 5s");
    EXPECT_EQ(info.magnetLink, "magnet:?xt=urn:btih:" + task.id); // no name part for "Loading..."

    task.totalSize = 2048;
    task.totalDownloaded = 1024;
    task.totalUploaded = 1024 * 1024;
    // Only the download rate is set, so the upload speed must still show a dash. The 1024 bytes
    // left at 2048 per second take half a second, which rounds up to "1s".
    task.downloadRate = 2048;
    task.numSeeds = 3;
    task.numPeers = 12;
    task.savePath = "/dl";
    const TorrentTaskInfo busy = TorrentTaskInfo::fromViewState(task, task.addedDate.addSecs(-5));
    EXPECT_EQ(busy.totalSizeText, "2.0 KB");
    EXPECT_EQ(busy.uploadedText, "1.0 MB");
    EXPECT_EQ(busy.downloadSpeedText, "2.0 KB/s");
    EXPECT_EQ(busy.uploadSpeedText, "-");
    EXPECT_EQ(busy.seedsText, "3");
    EXPECT_EQ(busy.peersText, "12");
    EXPECT_EQ(busy.remainingTimeText, "1s");
    EXPECT_EQ(busy.elapsedTimeText, "0s"); // a clock behind the added date
    EXPECT_EQ(busy.savePath, "/dl");
}

TEST(TorrentTaskInfoTest, MagnetLinks)
{
    TorrentTaskViewState task;
    task.id = "aa";
    // A magnet source is returned as it was given except for the surrounding whitespace. The
    // upper-case hash and the tracker survive, although the task's own id is lower case.
    task.source = TorrentTaskSource::magnet("  magnet:?xt=urn:btih:AA&dn=x&tr=udp://t.example:80\n");
    EXPECT_EQ(TorrentTaskInfo::magnetLinkFor(task), "magnet:?xt=urn:btih:AA&dn=x&tr=udp://t.example:80");

    // A blank source makes the link be built from the id and the name instead.
    task.source = TorrentTaskSource::magnet(" ");
    // The name mixes characters that separate query parts with ones that may stay as they are. The
    // "ü" is encoded as its two UTF-8 bytes, C3 and BC, and the space as %20, not as a plus sign.
    task.name = "A&B=C+D?E F/ü~.-_";
    const auto link = TorrentTaskInfo::magnetLinkFor(task);
    // ASSERT ends the test here on failure, because the optional is dereferenced next.
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, "magnet:?xt=urn:btih:aa&dn=A%26B%3DC%2BD%3FE%20F%2F%C3%BC~.-_");
    // The name stays one parameter whatever it holds.
    const QUrlQuery query(link->mid(QStringLiteral("magnet:?").size()));
    // The two items are xt and dn. A bare "&" in the name would have started a third one, and
    // decoding must give the name back unchanged.
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("dn", QUrl::FullyDecoded), task.name);

    task.name.clear();
    EXPECT_EQ(TorrentTaskInfo::magnetLinkFor(task), "magnet:?xt=urn:btih:aa");
    // A version-2 hash is a multihash topic, never a btih of the wrong length.
    const QString v2 = QString(64, QLatin1Char('c'));
    // The length of the id selects the form: 64 characters go under btmh with the 1220 prefix,
    // while 40 characters, like the short "aa" above, go under btih.
    task.id = v2;
    EXPECT_EQ(TorrentTaskInfo::magnetLinkFor(task), "magnet:?xt=urn:btmh:1220" + v2);
    task.id = QString(40, QLatin1Char('c'));
    EXPECT_EQ(TorrentTaskInfo::magnetLinkFor(task), "magnet:?xt=urn:btih:" + task.id);
    // The source is still blank, so without an id nothing is left to build a link from.
    task.id.clear();
    EXPECT_FALSE(TorrentTaskInfo::magnetLinkFor(task));
}
