/*
 * Checks how raw engine data from the bridge becomes the status values the app works with, along
 * with the results of storage moves and the low-disk-space decision. The status tests fill a
 * TorrentBridgeStatus, convert it with fromTorrentStatus and compare the outcome. That conversion
 * clamps rate limits, derives the finished flag, filters storage errors and pad files, and names
 * the remaining files. Equality of the results is tested as well, since other checks here rely on
 * it.
 */
#include "Features/Torrents/Model/TorrentDiskSpacePolicy.h"
#include "Features/Torrents/Model/TorrentEngineStatus.h"
#include "Features/Torrents/Model/TorrentStorageMoveResult.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vx;

namespace {

// Baseline for the status tests: an id, a name and a size of 100, with the other fields at their
// defaults. It is returned by value, so a test can change its copy freely.
TorrentBridgeStatus bridgeStatus()
{
    TorrentBridgeStatus s;
    s.infoHash = QStringLiteral("aa");
    s.name = QStringLiteral("Movie");
    s.totalSize = 100;
    return s;
}

} // namespace

TEST(TorrentEngineStatusTest, CopiesCountersAndClampsUnlimitedRates)
{
    TorrentBridgeStatus s = bridgeStatus();
    s.progress = 0.25f;
    s.downloadRate = 10;
    s.uploadRate = 20;
    // Both -1 and 0 come out as 0, so readers of the status have a single value for "no limit".
    // Positive limits, from 1 upwards, pass unchanged.
    s.downloadRateLimit = -1;
    s.uploadRateLimit = 0;
    s.totalDownloaded = 25;
    s.lifetimePayloadDownloadBytes = 30;
    s.sessionPayloadDownloadBytes = 5;
    s.totalUploaded = 7;
    s.numPeers = 3;
    s.numSeeds = 4;
    s.isPaused = true;
    s.isSeeding = false;
    s.isUploadMode = true;

    const TorrentEngineStatus status = TorrentEngineStatus::fromTorrentStatus(s);
    EXPECT_EQ(status.id, TorrentTaskID("aa"));
    EXPECT_EQ(status.name, "Movie");
    EXPECT_FLOAT_EQ(status.progress, 0.25f);
    EXPECT_EQ(status.downloadRateLimit, 0);
    EXPECT_EQ(status.uploadRateLimit, 0);
    EXPECT_EQ(status.lifetimePayloadDownloadBytes, 30);
    EXPECT_EQ(status.sessionPayloadDownloadBytes, 5);
    EXPECT_EQ(status.numPeers, 3);
    EXPECT_EQ(status.numSeeds, 4);
    EXPECT_TRUE(status.isPaused);
    EXPECT_TRUE(status.isUploadMode);
    // 25 of 100 bytes at progress 0.25 meets none of the conditions for being finished.
    EXPECT_FALSE(status.isFinished);

    s.downloadRateLimit = 1;
    s.uploadRateLimit = 5000;
    const TorrentEngineStatus limited = TorrentEngineStatus::fromTorrentStatus(s);
    EXPECT_EQ(limited.downloadRateLimit, 1);
    EXPECT_EQ(limited.uploadRateLimit, 5000);
}

TEST(TorrentEngineStatusTest, FinishedRule)
{
    struct Case {
        const char* what;
        qint64 size;
        qint64 downloaded;
        float progress;
        bool bridgeFinished;
        bool checking;
        bool expected;
    };
    // A torrent is finished if the bridge says so, or if its size is known and either the bytes
    // reach it or the progress reaches 1. The progress does not count during a check, because it
    // then describes the check. The byte count still does, as the last row shows. With a size of
    // 0, neither 0 of 0 bytes nor full progress is enough.
    const Case cases[] = {
        { "no size, full progress", 0, 0, 1.0f, false, false, false },
        { "bytes reach size", 100, 100, 0.5f, false, false, true },
        { "progress reaches 1", 100, 50, 1.0f, false, false, true },
        { "engine says finished", 0, 0, 0.0f, true, false, true },
        { "half done", 100, 50, 0.5f, false, false, false },
        // A completed check of an incomplete torrent must not read as finished.
        { "check at 100 percent", 100, 50, 1.0f, false, true, false },
        { "checking with all bytes", 100, 100, 1.0f, false, true, true },
    };
    for (const Case& c : cases) {
        TorrentBridgeStatus s = bridgeStatus();
        s.totalSize = c.size;
        s.totalDownloaded = c.downloaded;
        s.progress = c.progress;
        s.isFinished = c.bridgeFinished;
        s.isChecking = c.checking;
        EXPECT_EQ(TorrentEngineStatus::fromTorrentStatus(s).isFinished, c.expected) << c.what;
    }
}

TEST(TorrentEngineStatusTest, StorageErrorOnlyForKnownKinds)
{
    struct Case {
        qint64 kind;
        qint64 code;
        qint64 fileIndex;
        std::optional<TorrentEngineStorageError> expected;
    };
    // Kinds 0, 8 and -1 yield no error at all, even with a code and a file index set. For a known
    // kind the code is kept, also when it is 0. A negative file index means no particular file and
    // becomes empty, while 0 is a real index and has to survive.
    const Case cases[] = {
        { 0, 28, 2, std::nullopt },
        { 8, 28, 2, std::nullopt },
        { -1, 5, -1, std::nullopt },
        { 5, 19, -1, TorrentEngineStorageError { TorrentEngineStorageErrorKind::VolumeUnavailable, 19, std::nullopt } },
        { 5, 19, 0, TorrentEngineStorageError { TorrentEngineStorageErrorKind::VolumeUnavailable, 19, 0 } },
        { 1, 2, 3, TorrentEngineStorageError { TorrentEngineStorageErrorKind::MissingFile, 2, 3 } },
        { 3, 28, -4, TorrentEngineStorageError { TorrentEngineStorageErrorKind::DiskFull, 28, std::nullopt } },
        { 7, 0, -1, TorrentEngineStorageError { TorrentEngineStorageErrorKind::Unknown, 0, std::nullopt } },
    };
    for (const Case& c : cases) {
        TorrentBridgeStatus s = bridgeStatus();
        s.storageErrorKind = c.kind;
        s.storageErrorCode = c.code;
        s.storageErrorFileIndex = c.fileIndex;
        EXPECT_EQ(TorrentEngineStatus::fromTorrentStatus(s).storageError, c.expected) << "kind " << c.kind;
    }
    EXPECT_TRUE(isRecoverable(TorrentEngineStorageErrorKind::MissingFile));
    EXPECT_FALSE(isRecoverable(TorrentEngineStorageErrorKind::DiskFull));
    // The raw conversion is also called directly: 0 gives an empty result, and 6, which the table
    // leaves out, gives IoFailure.
    EXPECT_FALSE(torrentEngineStorageErrorKindFromRaw(0));
    EXPECT_EQ(torrentEngineStorageErrorKindFromRaw(6), TorrentEngineStorageErrorKind::IoFailure);
}

TEST(TorrentEngineStatusTest, FileNamesAreTheLastPathComponent)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Trailing slashes are skipped before the last component is taken. A path made only of slashes
    // is named "/", and an empty path has an empty name.
    const Case cases[] = {
        { "Show/Season 1/e01.mkv", "e01.mkv" },
        { "Show/Season 1/", "Season 1" },
        { "Show//", "Show" },
        { "/", "/" },
        { "//", "/" },
        { "", "" },
        { "single.iso", "single.iso" },
    };
    // All paths go into one status, so the test also requires that the conversion keeps the number
    // and order of the files. Result i is matched with case i below.
    TorrentBridgeStatus s = bridgeStatus();
    for (const Case& c : cases)
        s.files.append(TorrentBridgeFile { .isSelected = false, .path = c.path, .size = 9, .downloadedBytes = 4 });
    const TorrentEngineStatus status = TorrentEngineStatus::fromTorrentStatus(s);
    // ASSERT, because the loop indexes the list by the number of cases and would run past the end
    // of a shorter one.
    ASSERT_EQ(status.files.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(status.files[qsizetype(i)].name, QString::fromUtf8(cases[i].name)) << cases[i].path;
        EXPECT_EQ(status.files[qsizetype(i)].path, QString::fromUtf8(cases[i].path));
        EXPECT_EQ(status.files[qsizetype(i)].size, 9);
        EXPECT_EQ(status.files[qsizetype(i)].downloadedBytes, 4);
        EXPECT_FALSE(status.files[qsizetype(i)].isSelected);
    }
}

TEST(TorrentEngineStatusTest, PadFilesNeverReachTheTaskAndFilesKeepTheirEngineIndex)
{
    TorrentBridgeStatus s = bridgeStatus();
    s.files = {
        TorrentBridgeFile { .path = "m/a.mkv", .size = 40, .downloadedBytes = 40, .fileIndex = 0 },
        TorrentBridgeFile { .path = "m/.pad/24", .size = 24, .fileIndex = 1, .isPadFile = true },
        TorrentBridgeFile { .isSelected = false, .path = "m/b.srt", .size = 6, .fileIndex = 2 },
        TorrentBridgeFile { .path = "m/.pad/58", .size = 58, .fileIndex = 3, .isPadFile = true },
    };
    const TorrentEngineStatus status = TorrentEngineStatus::fromTorrentStatus(s);
    // The subtitle is second in the list but keeps engine index 2, since dropping a pad file does
    // not renumber the rest.
    const TorrentImportFileEntries expected {
        { .path = "m/a.mkv", .name = "a.mkv", .size = 40, .downloadedBytes = 40, .isSelected = true, .fileIndex = 0 },
        { .path = "m/b.srt", .name = "b.srt", .size = 6, .downloadedBytes = 0, .isSelected = false, .fileIndex = 2 },
    };
    // The two files left add up to 46 bytes while the total stays 100. The preview conversion
    // differs here, as it subtracts the pad files from its total.
    EXPECT_EQ(status.files, expected);
    EXPECT_EQ(status.totalSize, 100) << "the engine's totals are taken as they are";

    // The same file at another engine index is another file.
    TorrentEngineStatus moved = status;
    // Only the index changes, so this fails if equality leaves fileIndex out.
    moved.files[1].fileIndex = 3;
    EXPECT_NE(moved, status);
}

TEST(TorrentEngineStatusTest, EqualityCoversFilesAndProgress)
{
    TorrentBridgeStatus s = bridgeStatus();
    s.files = { TorrentBridgeFile { .path = "a", .size = 10, .downloadedBytes = 1 } };
    const TorrentEngineStatus a = TorrentEngineStatus::fromTorrentStatus(s);
    // The source is changed after the first conversion, and a must still hold the old value of 1.
    // A single file's downloaded bytes are enough to make two statuses unequal.
    s.files[0].downloadedBytes = 2;
    EXPECT_NE(a, TorrentEngineStatus::fromTorrentStatus(s));
    EXPECT_EQ(a, a);
    // NaN is unequal to itself, and the comparison keeps that floating-point rule. A status with
    // such a progress therefore looks changed even against an identical copy.
    TorrentEngineStatus nan = a;
    nan.progress = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(nan, nan);
}

TEST(TorrentStorageMoveResultTest, EqualityAndBridgeCodes)
{
    // Equality covers both the kind of result and the path: the same path with another kind
    // differs, and so does the same kind with another path.
    EXPECT_EQ(TorrentStorageMoveResult::notMoved(), TorrentStorageMoveResult::notMoved());
    EXPECT_NE(TorrentStorageMoveResult::completed("/a"), TorrentStorageMoveResult::relocatedNeedsRecovery("/a"));
    EXPECT_NE(TorrentStorageMoveResult::completed("/a"), TorrentStorageMoveResult::completed("/b"));
    EXPECT_EQ(TorrentStorageMoveResult::completed("/a"), TorrentStorageMoveResult::completed("/a"));

    // Code 1 means relocated but in need of recovery, and 2 means completed. Both 0 and the
    // unlisted 3 give notMoved, and the path passed in is then dropped.
    EXPECT_EQ(TorrentStorageMoveResult::fromBridgeCode(0, "/x"), TorrentStorageMoveResult::notMoved());
    EXPECT_EQ(
        TorrentStorageMoveResult::fromBridgeCode(1, "/x"), TorrentStorageMoveResult::relocatedNeedsRecovery("/x"));
    EXPECT_EQ(TorrentStorageMoveResult::fromBridgeCode(2, "/x"), TorrentStorageMoveResult::completed("/x"));
    EXPECT_EQ(TorrentStorageMoveResult::fromBridgeCode(3, "/x"), TorrentStorageMoveResult::notMoved());
    // Only a result that carries a path can report where the data is now, so notMoved returns an
    // empty optional.
    EXPECT_FALSE(TorrentStorageMoveResult::notMoved().actualSavePath());
    EXPECT_EQ(TorrentStorageMoveResult::completed("/x").actualSavePath(), "/x");
}

TEST(TorrentDiskSpacePolicyTest, LacksSpaceOnlyWhenKnownAndShort)
{
    const TorrentDiskSpacePolicy policy;
    struct Case {
        std::optional<qint64> free;
        qint64 size;
        qint64 downloaded;
        bool lacks;
    };
    // The need is size minus downloaded: with 50 bytes to go, 49 free is too little and 50 is just
    // enough. Unknown free space, an unknown size of 0 and a download at or past its size do not
    // count as lacking. In the last row, subtracting -10 from the largest qint64 would overflow,
    // and a wrapped negative need would pass as enough space.
    const Case cases[] = {
        { std::nullopt, 100, 0, false },
        { 0, 100, 100, false },
        { 0, 100, 150, false },
        { 49, 100, 50, true },
        { 50, 100, 50, false },
        { 10, 0, 0, false },
        { 0, std::numeric_limits<qint64>::max(), -10, true },
    };
    // Unknown free space is printed as -1 in the failure message only. The policy itself receives
    // the empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(policy.lacksDiskSpace(c.free, c.size, c.downloaded), c.lacks)
            << c.free.value_or(-1) << " " << c.size << " " << c.downloaded;
}
