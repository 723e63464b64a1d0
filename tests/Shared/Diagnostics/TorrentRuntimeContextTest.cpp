/*
 * Checks how TorrentRuntimeContext::make() folds a list of torrent states into one snapshot, and
 * how dictionary() hands that snapshot on as a map. The task() helper builds an entry with a state
 * and a seeding flag, the tests fill in the numbers they need, and the results are compared with
 * sums worked out by hand. Time is passed in as kNow, so durations don't depend on the real clock.
 */
#include "Shared/Diagnostics/TorrentRuntimeContext.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

// A whole number of seconds, so the expected sampled_at_unix is exactly 1,750,000,000.0, the
// milliseconds divided by 1000.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);

// Fields other than the state and the flag keep their defaults, so an entry adds to a sum only
// what its test sets.
TorrentTaskViewState task(TorrentState state, bool isSeeding = false)
{
    TorrentTaskViewState t;
    t.state = state;
    t.isSeeding = isSeeding;
    return t;
}

} // namespace

TEST(TorrentRuntimeContext, EmptyListKeepsTimeFlagAndVersion)
{
    const auto context = TorrentRuntimeContext::make(kNow, true, "2.0.8.0", {});
    // Whatever is not assigned here stays at its default, so the comparison also fails if an empty
    // list leaves a count or sum behind.
    TorrentRuntimeContext expected;
    expected.sampledAt = kNow;
    expected.isSessionRunning = true;
    expected.libtorrentVersion = "2.0.8.0";
    EXPECT_EQ(context, expected);

    const TorrentRuntimeContext& empty = TorrentRuntimeContext::empty();
    EXPECT_FALSE(empty.isSessionRunning);
    EXPECT_TRUE(empty.libtorrentVersion.isEmpty());
    // Equal addresses show that empty() hands out one shared object, so its sample time stays the
    // same from call to call.
    EXPECT_EQ(&empty, &TorrentRuntimeContext::empty());
    EXPECT_EQ(empty.sampledAt, TorrentRuntimeContext::empty().sampledAt);
}

TEST(TorrentRuntimeContext, CountsSumsAndLongestSeeding)
{
    TorrentTaskViewState downloading = task(TorrentState::Downloading);
    downloading.numPeers = 12;
    downloading.downloadRate = 50'000;
    downloading.uploadRate = 1'000;
    downloading.totalDownloaded = 3'000'000'000;
    downloading.totalSize = 6'000'000'000;

    TorrentTaskViewState seeding = task(TorrentState::Seeding);
    seeding.seedingDate = kNow.addMSecs(-90'700); // 90.7 s
    seeding.numPeers = -1; // unknown: adds nothing
    seeding.uploadRate = 20'000;
    seeding.totalUploaded = 7'000'000'000;
    seeding.totalSize = 1'000;

    TorrentTaskViewState completedButSeeding = task(TorrentState::Completed, true);
    completedButSeeding.seedingDate = kNow.addSecs(-30);
    TorrentTaskViewState pausedButSeeding = task(TorrentState::Paused, true);
    pausedButSeeding.seedingDate = kNow.addSecs(3600); // in the future: 0
    TorrentTaskViewState seedingWithoutDate = task(TorrentState::Seeding);
    TorrentTaskViewState checking = task(TorrentState::Checking);
    // Negative values must not lower the totals: the rate stays 50,000 and the bytes stay
    // 3,000,000,000, both from the downloading entry alone.
    checking.downloadRate = -5;
    checking.totalDownloaded = -100;
    TorrentTaskViewState unknown = task(TorrentState::Unknown);

    const auto context = TorrentRuntimeContext::make(kNow, true, "2.0.8",
        { downloading, seeding, completedButSeeding, pausedButSeeding, seedingWithoutDate, checking, unknown });
    EXPECT_EQ(context.totalCount, 7);
    EXPECT_EQ(context.activeCount, 4); // downloading, two seeding, checking
    EXPECT_EQ(context.downloadingCount, 1);
    EXPECT_EQ(context.seedingCount, 4); // by state or flag
    EXPECT_EQ(context.pausedCount, 1);
    EXPECT_EQ(context.completedCount, 1);
    EXPECT_EQ(context.unknownCount, 1);
    EXPECT_EQ(context.totalPeers, 12);
    EXPECT_EQ(context.totalDownloadRate, 50'000);
    EXPECT_EQ(context.totalUploadRate, 21'000);
    EXPECT_EQ(context.totalDownloadedBytes, 3'000'000'000);
    EXPECT_EQ(context.totalUploadedBytes, 7'000'000'000);
    EXPECT_EQ(context.totalSizeBytes, 6'000'001'000);
    // The candidates are 90.7 s, 30 s and a date one hour ahead; the longest wins and its fraction
    // is cut off, giving 90.
    EXPECT_EQ(context.longestSeedingDurationSeconds, 90);

    const QVariantMap dictionary = context.dictionary();
    // Time, flag and version, seven counts and seven totals make 17, so a new field in the map
    // changes this number too.
    EXPECT_EQ(dictionary.size(), 17);
    EXPECT_DOUBLE_EQ(dictionary.value("sampled_at_unix").toDouble(), 1'750'000'000.0);
    EXPECT_EQ(dictionary.value("session_running"), true);
    EXPECT_EQ(dictionary.value("libtorrent_version"), "2.0.8");
    EXPECT_EQ(dictionary.value("seeding_count").toLongLong(), 4);
    EXPECT_EQ(dictionary.value("total_upload_rate_bytes_per_second").toLongLong(), 21'000);
    EXPECT_EQ(dictionary.value("total_uploaded_bytes").toLongLong(), 7'000'000'000);
    EXPECT_EQ(dictionary.value("longest_seeding_duration_seconds").toLongLong(), 90);
}

TEST(TorrentRuntimeContext, SumsSaturateInsteadOfWrapping)
{
    // Two sizes of max - 1 can't be added in a qint64, so the total has to stop at the maximum.
    TorrentTaskViewState huge = task(TorrentState::Downloading);
    huge.totalSize = std::numeric_limits<qint64>::max() - 1;
    const auto context = TorrentRuntimeContext::make(kNow, true, {}, { huge, huge });
    EXPECT_EQ(context.totalSizeBytes, std::numeric_limits<qint64>::max());
}
