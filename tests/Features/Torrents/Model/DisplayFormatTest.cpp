/*
 * Fixes the rules by which raw torrent numbers, paths and states become what a task shows: byte
 * counts, rates, durations, share ratios, status indicators, summed totals and file categories.
 * Most tests are tables of input and expected output run through one function, with the input or a
 * label streamed into the failure message. The view-state tests instead change one task step by
 * step, so an expectation there depends on the assignments above it. Where there is nothing to
 * show, the functions return an empty optional, which is kept distinct from a zero text such as
 * "0.0 KB".
 */
#include "Features/Torrents/Model/TorrentDisplayFormat.h"
#include "Features/Torrents/Model/TorrentFileCategory.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Model/TorrentTransferTotals.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace vx;

// Units are powers of 1024, with KB the smallest and GB the largest. So 500 bytes is 500 / 1024 =
// 0.49, shown as "0.5 KB", and 2048 GB is not carried into a larger unit. A negative count reads
// like zero.
TEST(TorrentDisplayFormatTest, ByteCounts)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    const Case cases[] = {
        { 0, "0.0 KB" },
        { -5, "0.0 KB" },
        { 500, "0.5 KB" },
        { 1023, "1.0 KB" },
        { 1024, "1.0 KB" },
        { 1536, "1.5 KB" },
        { 1024 * 1024 - 1, "1024.0 KB" }, // the unit is chosen before rounding
        { 1024 * 1024, "1.0 MB" },
        { 1024LL * 1024 * 1024 - 1, "1024.0 MB" },
        { 1024LL * 1024 * 1024, "1.0 GB" },
        { 5LL * 1024 * 1024 * 1024 + 512LL * 1024 * 1024, "5.5 GB" },
        { 2LL * 1024 * 1024 * 1024 * 1024, "2048.0 GB" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatByteCount(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(TorrentDisplayFormatTest, DecimalPointIgnoresTheLocale)
{
    // A default-constructed QLocale takes the current default. That default is process-wide, so it
    // is put back at the end or later tests would run under the German locale. The checks are
    // EXPECT and not ASSERT, so a mismatch still reaches the restoring line.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatByteCount(1536), "1.5 KB");
    EXPECT_EQ(formatTransferRate(1536), "1.5 KB/s");
    QLocale::setDefault(previous);
}

TEST(TorrentDisplayFormatTest, TransferRates)
{
    // Zero and negative rates have no text at all, while 1 byte per second does, although it
    // rounds to "0.0 KB/s". A caller can therefore tell an idle transfer from a very slow one.
    EXPECT_FALSE(formatTransferRate(0));
    EXPECT_FALSE(formatTransferRate(-1));
    EXPECT_EQ(formatTransferRate(1), "0.0 KB/s");
    EXPECT_EQ(formatTransferRate(2048), "2.0 KB/s");
    EXPECT_EQ(formatTransferRate(3 * 1024 * 1024), "3.0 MB/s");
    EXPECT_EQ(formatTransferRate(1024LL * 1024 * 1024), "1.0 GB/s");
}

TEST(TorrentDisplayFormatTest, RemainingTime)
{
    struct Case {
        qint64 seconds;
        const char* text;
    };
    // Once a larger unit appears, the smaller ones follow even when they are zero, as in "1h 0m
    // 0s". 90061 is 86400 + 3600 + 60 + 1 and so shows a one in all four units. Days are the last
    // unit and keep growing.
    const Case cases[] = {
        { -10, "0s" },
        { 0, "0s" },
        { 59, "59s" },
        { 60, "1m 0s" },
        { 3599, "59m 59s" },
        { 3600, "1h 0m 0s" },
        { 3725, "1h 2m 5s" },
        { 86399, "23h 59m 59s" },
        { 86400, "1d 0h 0m 0s" },
        { 90061, "1d 1h 1m 1s" },
        { 100 * 86400 + 5, "100d 0h 0m 5s" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatRemainingTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(TorrentDisplayFormatTest, ShareRatioRoundsUpToHundredthsExactly)
{
    struct Case {
        qint64 up;
        qint64 down;
        std::optional<QString> text;
    };
    // With the largest qint64, multiplying the upload by 100 to get hundredths would overflow 64
    // bits, so the rows using it fail if the calculation does that. The text is absent when
    // nothing was downloaded or when the upload is zero or negative.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        { 1, 3, "0.34" },
        { 2, 1, "2.00" },
        { 11, 10, "1.10" }, // a double product would give 110.00000000000001 and round to 1.11
        { 7, 100, "0.07" },
        { 1, 1000, "0.01" },
        { 1001, 1000, "1.01" },
        { 3, 0, std::nullopt },
        { 0, 10, std::nullopt },
        { -1, 10, std::nullopt },
        { max, 1, QString::number(max) + ".00" },
        { max, max, "1.00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatShareRatio(c.up, c.down), c.text) << c.up << "/" << c.down;

    // The view state must give the same exact result from its own totals: 11 / 10 is "1.10", not
    // "1.11".
    TorrentTaskViewState task;
    task.totalUploaded = 11;
    task.totalDownloaded = 10;
    EXPECT_EQ(task.shareRatioText(), "1.10");
}

TEST(TorrentTaskViewStateTest, RemainingTimeNeedsARunningDownload)
{
    TorrentTaskViewState task;
    task.state = TorrentState::Downloading;
    // 10 MB minus 4 MB leaves 6 MB, which at 1 MB per second takes 6 seconds.
    task.totalSize = 10 * 1024 * 1024;
    task.totalDownloaded = 4 * 1024 * 1024;
    task.downloadRate = 1024 * 1024;
    EXPECT_EQ(task.remainingTimeText(), "6s");

    // Rates below 1024 bytes per second give no estimate: 1023 is refused here and 1024 is
    // accepted just below.
    task.downloadRate = 1023;
    EXPECT_FALSE(task.remainingTimeText());

    task.downloadRate = 1024;
    task.totalDownloaded = task.totalSize - 1; // less than a second left still shows one
    EXPECT_EQ(task.remainingTimeText(), "1s");

    task.downloadLocationUnavailable = true;
    EXPECT_FALSE(task.remainingTimeText());
    // Cleared again so that the refusals below come from the state or the finished download and
    // not from this flag.
    task.downloadLocationUnavailable = false;

    task.state = TorrentState::Seeding;
    EXPECT_FALSE(task.remainingTimeText());
    task.state = TorrentState::Downloading;
    task.totalDownloaded = task.totalSize;
    EXPECT_FALSE(task.remainingTimeText());
}

TEST(TorrentTaskViewStateTest, StatusIndicatorFirstMatchWins)
{
    TorrentTaskViewState task;
    EXPECT_FALSE(task.statusIndicator());
    // The conditions pile up without being cleared, so each new one has to outrank those already
    // set: an unavailable location beats a failed file check, which beats low disk space.
    task.scheduledStartDate = QDateTime::currentDateTimeUtc();
    task.pauseReason = TorrentPauseReason::DiskSpaceLow;
    EXPECT_EQ(task.statusIndicator(), TorrentTaskStatusIndicator::InsufficientDiskSpace);
    task.fileCheckFailed = true;
    EXPECT_EQ(task.statusIndicator(), TorrentTaskStatusIndicator::FileCheckFailed);
    task.downloadLocationUnavailable = true;
    EXPECT_EQ(task.statusIndicator(), TorrentTaskStatusIndicator::DownloadLocationUnavailable);

    // The disk space indicator needs a scheduled start date as well as the pause reason. The
    // reason alone shows nothing.
    TorrentTaskViewState unscheduled;
    unscheduled.pauseReason = TorrentPauseReason::DiskSpaceLow;
    EXPECT_FALSE(unscheduled.statusIndicator());
}

TEST(TorrentTaskViewStateTest, RunningScheduledAndTotalBytes)
{
    TorrentTaskViewState a;
    a.state = TorrentState::Seeding;
    EXPECT_TRUE(a.isRunning());
    // A start date makes the task scheduled, and that overrides a state that would otherwise count
    // as running.
    a.scheduledStartDate = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(a.isScheduled());
    EXPECT_FALSE(a.isRunning());
    TorrentTaskViewState paused;
    paused.state = TorrentState::Paused;
    EXPECT_FALSE(paused.isRunning());

    // A task counts with the larger of its size and its downloaded bytes, and negatives count as
    // 0: b gives 150, c gives 0 and d gives 30, together 180.
    TorrentTaskViewState b;
    b.totalSize = 100;
    b.totalDownloaded = 150;
    TorrentTaskViewState c;
    c.totalSize = -5;
    c.totalDownloaded = -1;
    TorrentTaskViewState d;
    d.totalSize = 30;
    EXPECT_EQ(TorrentTaskViewState::totalBytes({ b, c, d }), 180);
    // The sum stops at the largest qint64, since adding b's 150 would overflow.
    TorrentTaskViewState huge;
    huge.totalSize = std::numeric_limits<qint64>::max();
    EXPECT_EQ(TorrentTaskViewState::totalBytes({ huge, b }), std::numeric_limits<qint64>::max());
}

TEST(TorrentTransferTotalsTest, EachStateAddsWhatItTransfersNow)
{
    const auto task = [](TorrentState state, qint64 down, qint64 up) {
        TorrentTaskViewState t;
        t.state = state;
        t.downloadRate = down;
        t.uploadRate = up;
        return t;
    };
    using S = TorrentState;
    // Downloading and Unknown tasks add both rates, seeding tasks only their upload. In the last
    // row the download sum is 100 + 0 + 0 and the upload sum 0 + 50 + 8, because a negative rate
    // is dropped without lowering the others.
    const struct {
        const char* what;
        TorrentTaskViewStates tasks;
        TorrentTransferTotals expected;
    } cases[] = {
        { "no tasks", {}, { 0, 0 } },
        { "downloading", { task(S::Downloading, 5000, 300) }, { 5000, 300 } },
        { "progress at 1, not finished yet", { task(S::Unknown, 700, 20) }, { 700, 20 } },
        { "seeding: the download average's tail is left out", { task(S::Seeding, 90000, 4000) }, { 0, 4000 } },
        { "stalled download", { task(S::Downloading, 0, 0) }, { 0, 0 } },
        { "paused, completed, checking", { task(S::Paused, 0, 0), task(S::Completed, 0, 0), task(S::Checking, 0, 0) },
            { 0, 0 } },
        { "sums, negatives as 0",
            { task(S::Downloading, 100, -4), task(S::Downloading, -1, 50), task(S::Seeding, 7, 8) }, { 100, 58 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TorrentTransferTotals::of(c.tasks), c.expected) << c.what;
}

TEST(TorrentFileCategoryTest, ByExtension)
{
    struct Case {
        const char* path;
        TorrentFileCategory category;
    };
    // Case is ignored and only the last suffix of the last path component counts, so a folder
    // called "folder.mkv" does not make its content a video. A leading dot with nothing before it,
    // as in ".mkv", is not an extension.
    const Case cases[] = {
        { "a.MKV", TorrentFileCategory::Video },
        { "dir/sub/clip.ts", TorrentFileCategory::Video },
        { "track.FLAC", TorrentFileCategory::Audio },
        { "setup.exe", TorrentFileCategory::Software },
        { "pkg.deb", TorrentFileCategory::Software },
        { "photo.HEIC", TorrentFileCategory::Image },
        { "Holiday.Pics.ZIP", TorrentFileCategory::Other },
        { "README", TorrentFileCategory::Other },
        { ".mkv", TorrentFileCategory::Other },
        { "name.", TorrentFileCategory::Other },
        { "folder.mkv/readme", TorrentFileCategory::Other },
        { "", TorrentFileCategory::Other },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileCategoryForPath(QString::fromLatin1(c.path)), c.category) << c.path;
}

TEST(TorrentFileCategoryTest, DominantCategoryIsTheLargestFile)
{
    // The 64-bit type matters: 2 * gb is 2^31, one more than a 32-bit int can hold.
    const qint64 gb = 1024LL * 1024 * 1024;
    const TorrentImportFileEntries videoSmaller {
        { .path = "a.MKV", .size = gb },
        { .path = "b.txt", .size = 2 * gb },
    };
    EXPECT_EQ(dominantCategory("task", videoSmaller), TorrentFileCategory::Other);
    const TorrentImportFileEntries videoLarger {
        { .path = "a.MKV", .size = 2 * gb },
        { .path = "b.txt", .size = gb },
    };
    EXPECT_EQ(dominantCategory("task", videoLarger), TorrentFileCategory::Video);
    // On equal sizes the file listed first wins, so reordering the list can change the category.
    const TorrentImportFileEntries tie {
        { .path = "a.mp3", .size = 5 },
        { .path = "b.mkv", .size = 5 },
    };
    EXPECT_EQ(dominantCategory("task", tie), TorrentFileCategory::Audio);
    // A negative size in first place must not win or block later entries. The largest size here is
    // 1, so the video decides.
    const TorrentImportFileEntries negativeFirst {
        { .path = "a.mp3", .size = -1 },
        { .path = "b.png", .size = 0 },
        { .path = "c.mkv", .size = 1 },
    };
    EXPECT_EQ(dominantCategory("task", negativeFirst), TorrentFileCategory::Video);
    // Without files the task name is classified like a path. The name "task" above has no
    // extension, so it could not have supplied Video or Audio.
    EXPECT_EQ(dominantCategory("Holiday.Pics.ZIP", {}), TorrentFileCategory::Other);
    EXPECT_EQ(dominantCategory("track.FLAC", {}), TorrentFileCategory::Audio);
}
