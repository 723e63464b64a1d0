/*
 * Checks the static conversions of LibtorrentEngineClient with plain values, so no engine has to
 * run. Previews go through two steps: toBridgePreview mirrors the engine's file list in full, then
 * previewDetails or swarmDetails reduces it to what the user sees. Priorities and renames go the
 * other way, from the user's shorter list back to engine positions. The link between both
 * directions is fileIndex, which has to survive the removal of pad files.
 */
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/TorrentPreview.h"
#include "EngineBridge/TorrentStatus.h"
#include "Features/Torrents/Model/TorrentBridgeValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vx;

TEST(EngineClientConversion, SwarmHealthFollowsSeedsFirstThenPeers)
{
    struct Row {
        qint64 seeds;
        qint64 peers;
        const char* text;
    };
    // Seeds decide first: three or more give "Good" and one or two give "Fair", even when the peer
    // count is negative. With zero seeds the peers decide: five or more "Fair", one to four
    // "Poor", none "Dead". A negative seed count is "Unknown" whatever the peers are, and so is a
    // negative peer count once seeds are zero.
    const Row rows[] = {
        { 3, 0, "Good" },
        { 3, -1, "Good" },
        { 50, 100, "Good" },
        { 2, 0, "Fair" },
        { 1, -7, "Fair" },
        { 1, 99, "Fair" },
        { 0, 5, "Fair" },
        { 0, 1000, "Fair" },
        { 0, 4, "Poor" },
        { 0, 1, "Poor" },
        { 0, 0, "Dead" },
        { 0, -1, "Unknown" },
        { -1, 0, "Unknown" },
        { -1, 10, "Unknown" },
        { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), "Unknown" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(LibtorrentEngineClient::swarmHealthText(row.seeds, row.peers), QLatin1String(row.text))
            << "seeds=" << row.seeds << " peers=" << row.peers;
}

TEST(EngineClientConversion, MoveResultCodesTakeTheReportedPathElseTheRequestedOne)
{
    const QString requested = QStringLiteral("/data/requested");
    const QString reported = QStringLiteral("/data/reported");
    struct Row {
        qint64 code;
        std::optional<QString> reportedPath;
        TorrentStorageMoveResult expected;
    };
    // Code 2 means completed and 1 means relocated but in need of recovery; the other codes tried,
    // including 3 and -1, count as not moved and drop the reported path. A path that is present
    // but empty is treated like a missing one, so the requested path is used.
    const Row rows[] = {
        { 2, std::nullopt, TorrentStorageMoveResult::completed(requested) },
        { 2, reported, TorrentStorageMoveResult::completed(reported) },
        { 2, QString(), TorrentStorageMoveResult::completed(requested) },
        { 1, reported, TorrentStorageMoveResult::relocatedNeedsRecovery(reported) },
        { 1, std::nullopt, TorrentStorageMoveResult::relocatedNeedsRecovery(requested) },
        { 0, reported, TorrentStorageMoveResult::notMoved() },
        { 0, std::nullopt, TorrentStorageMoveResult::notMoved() },
        { 3, reported, TorrentStorageMoveResult::notMoved() },
        { -1, reported, TorrentStorageMoveResult::notMoved() },
    };
    for (const Row& row : rows)
        EXPECT_EQ(LibtorrentEngineClient::storageMoveResult(row.code, row.reportedPath, requested), row.expected)
            << "code=" << row.code << " reported=" << row.reportedPath.value_or(QStringLiteral("<none>")).toStdString();
}

namespace {

// A hybrid torrent's preview as the bridge lists it: a pad file between the
// two payload files, so file positions are libtorrent's indexes.
TorrentPreview hybridPreview()
{
    TorrentPreview preview;
    preview.name = "show";
    preview.infoHash = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    preview.infoHashes = { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" };
    // Both totals include the pad file: three files, and 40,000 + 24,000 + 6,000 = 70,000 bytes.
    preview.fileCount = 3;
    preview.totalSize = 70'000;
    preview.numPeers = 4;
    preview.numSeeds = 0;
    preview.files = {
        { .isSelected = true, .path = "show/a.mkv", .size = 40'000, .downloadedBytes = 0, .fileIndex = 0 },
        { .isSelected = true, .path = "show/.pad/24000", .size = 24'000, .fileIndex = 1, .isPadFile = true },
        // A bridge file never reports bytes in a preview; the client does not rely on it.
        { .isSelected = false, .path = "show/sub/b.srt", .size = 6'000, .downloadedBytes = 6'000, .fileIndex = 2 },
    };
    return preview;
}

} // namespace

TEST(EngineClientConversion, AMagnetPreviewShowsNoPadFileAndNothingDownloaded)
{
    const auto details = LibtorrentEngineClient::previewDetails(LibtorrentEngineClient::toBridgePreview(hybridPreview()));
    // Stops the test when there is no result, since the lines below dereference it.
    ASSERT_TRUE(details);
    EXPECT_EQ(details->infoHash, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(details->infoHashes,
        (QStringList { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" }));
    EXPECT_EQ(details->displayName, "show");
    // Count and size are worked out again without the pad file: two files, and 70,000 - 24,000 =
    // 46,000 bytes.
    EXPECT_EQ(details->fileCount, 2);
    EXPECT_EQ(details->totalSize, 46'000);
    EXPECT_EQ(details->peers, 4);
    EXPECT_EQ(details->seeds, 0);
    // Zero seeds and four peers fall one peer short of "Fair".
    EXPECT_EQ(details->healthText, "Poor");
    // Each file keeps its engine index, so a list built from these maps back.
    const TorrentImportFileEntries expected {
        { .path = "show/a.mkv",
            .name = "a.mkv",
            .size = 40'000,
            .downloadedBytes = 0,
            .isSelected = true,
            .fileIndex = 0 },
        { .path = "show/sub/b.srt",
            .name = "b.srt",
            .size = 6'000,
            .downloadedBytes = 0,
            .isSelected = false,
            .fileIndex = 2 },
    };
    // Comparing whole lists pins the order too. The second entry sits at position 1 but keeps
    // index 2, and its 6,000 downloaded bytes have become 0.
    EXPECT_EQ(details->files, expected);

    EXPECT_FALSE(LibtorrentEngineClient::previewDetails(std::nullopt));
}

TEST(EngineClientConversion, TheBridgeMirrorsKeepEveryFileWithItsIndexAndPadFlag)
{
    // The pad file must still be there after this step, because positions in the mirrored list are
    // engine indexes. It is dropped later, in previewDetails.
    const TorrentBridgePreview preview = LibtorrentEngineClient::toBridgePreview(hybridPreview());
    ASSERT_EQ(preview.files.size(), 3);
    EXPECT_EQ(preview.fileCount, 3);
    EXPECT_EQ(preview.totalSize, 70'000);
    EXPECT_EQ(preview.files[1].fileIndex, 1);
    EXPECT_TRUE(preview.files[1].isPadFile);
    EXPECT_EQ(preview.files[2].fileIndex, 2);
    EXPECT_FALSE(preview.files[2].isPadFile);

    TorrentStatus status;
    status.files = hybridPreview().files;
    // Unlike the details of a preview, a status has real progress, so the downloaded bytes must
    // come through unchanged.
    status.files[2].downloadedBytes = 3'000;
    const TorrentBridgeStatus bridged = LibtorrentEngineClient::toBridgeStatus(status);
    ASSERT_EQ(bridged.files.size(), 3);
    EXPECT_EQ(bridged.files[2].fileIndex, 2);
    EXPECT_EQ(bridged.files[2].downloadedBytes, 3'000);
    EXPECT_TRUE(bridged.files[1].isPadFile);
}

namespace {

TorrentImportFileEntry fileAt(qint64 index)
{
    // The index appears in the path as well, so entry 2 is "show/2.bin". An index of -1 makes an
    // entry that has no place in the engine's list.
    TorrentImportFileEntry file;
    file.path = QStringLiteral("show/%1.bin").arg(index);
    file.name = TorrentImportFileEntry::nameForPath(file.path);
    file.fileIndex = index;
    return file;
}

// The user's files of a hybrid torrent with four engine files: pads at 1 and 3.
TorrentImportFileEntries userFiles()
{
    return { fileAt(0), fileAt(2) };
}

} // namespace

TEST(EngineClientConversion, PrioritiesFromTheUsersListLandOnTheirEngineIndexes)
{
    // The pads hold different values, 0 and 7, so a result shows whether each one was kept from
    // this list or filled with a default.
    const QList<qint64> engine { 4, 0, 4, 7 }; // what the engine holds now; the pads keep theirs
    struct Row {
        const char* what;
        QList<qint64> priorities;
        TorrentImportFileEntries files;
        QList<qint64> expected;
    };
    // Mapping starts from the engine's list and overwrites the slot named by each entry's
    // fileIndex. For { 0, 4 } on files 0 and 2, slot 0 becomes 0 and slot 2 becomes 4, giving { 0,
    // 0, 4, 7 }. If the lengths differ, or an index is negative, too large or used twice, the
    // input is returned whole and never partly mapped.
    const Row rows[] = {
        { "one per user file", { 0, 4 }, userFiles(), { 0, 0, 4, 7 } },
        { "out of range values pass for the bridge to clamp", { 9, -1 }, userFiles(), { 9, 0, -1, 7 } },
        { "a list of every engine file passes as it is", { 1, 2, 3, 4 }, userFiles(), { 1, 2, 3, 4 } },
        { "a list of another length passes as it is", { 1 }, userFiles(), { 1 } },
        { "no files known (no metadata yet)", { 0, 4 }, {}, { 0, 4 } },
        { "an entry without an index", { 0, 4 }, { fileAt(0), fileAt(-1) }, { 0, 4 } },
        { "an index past the engine's files", { 0, 4 }, { fileAt(0), fileAt(4) }, { 0, 4 } },
        { "two entries on one index", { 0, 4 }, { fileAt(2), fileAt(2) }, { 0, 4 } },
        { "the list's order, not the index order", { 5, 6 }, { fileAt(2), fileAt(0) }, { 6, 0, 5, 7 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(LibtorrentEngineClient::filePrioritiesByFileIndex(row.priorities, row.files, engine), row.expected)
            << row.what;
    EXPECT_EQ(LibtorrentEngineClient::filePrioritiesByFileIndex({ 0, 4 }, userFiles(), {}), (QList<qint64> { 0, 4 }))
        << "no engine files known";
}

TEST(EngineClientConversion, RenamesFromTheUsersListLandOnTheirEngineIndexesAndPadsGetNone)
{
    // The last argument is the number of engine files. The second name moves to slot 2, and the
    // pad slots 1 and 3 get empty strings.
    EXPECT_EQ(LibtorrentEngineClient::fileRenamesByFileIndex({ "", "show/2 (1).bin" }, userFiles(), 4),
        (QStringList { "", "", "show/2 (1).bin", "" }));
    EXPECT_EQ(LibtorrentEngineClient::fileRenamesByFileIndex({ "x", "y", "z", "w" }, userFiles(), 4),
        (QStringList { "x", "y", "z", "w" }));
    // With two engine files the valid indexes are 0 and 1, so the user's file at index 2 does not
    // fit and the names come back unmapped.
    EXPECT_EQ(LibtorrentEngineClient::fileRenamesByFileIndex({ "x", "y" }, userFiles(), 2), (QStringList { "x", "y" }))
        << "indexes past the engine's files";
}

TEST(EngineClientConversion, ASwarmPreviewReportsTheCountsWithTheirHealth)
{
    TorrentPreview preview = hybridPreview();
    preview.numSeeds = 3;
    preview.numPeers = 0;
    const auto details = LibtorrentEngineClient::swarmDetails(LibtorrentEngineClient::toBridgePreview(preview));
    ASSERT_TRUE(details);
    // Three seeds are enough for "Good" with no peers at all. The counts are taken as set above,
    // so the health follows the changed preview.
    EXPECT_EQ(*details, (TorrentSwarmDetails { .peers = 0, .seeds = 3, .healthText = "Good" }));
    EXPECT_FALSE(LibtorrentEngineClient::swarmDetails(std::nullopt));
}
