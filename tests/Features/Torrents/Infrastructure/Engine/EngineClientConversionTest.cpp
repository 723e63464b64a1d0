#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"

#include "EngineBridge/TorrentPreview.h"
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

TEST(EngineClientConversion, AMagnetPreviewKeepsEveryFileWithNothingDownloaded)
{
    const auto details = LibtorrentEngineClient::previewDetails(LibtorrentEngineClient::toBridgePreview(hybridPreview()));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->infoHash, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(details->infoHashes,
        (QStringList { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" }));
    EXPECT_EQ(details->displayName, "show");
    EXPECT_EQ(details->fileCount, 3);
    EXPECT_EQ(details->totalSize, 70'000);
    EXPECT_EQ(details->peers, 4);
    EXPECT_EQ(details->seeds, 0);
    EXPECT_EQ(details->healthText, "Poor");
    const TorrentImportFileEntries expected {
        { .path = "show/a.mkv", .name = "a.mkv", .size = 40'000, .downloadedBytes = 0, .isSelected = true },
        { .path = "show/.pad/24000", .name = "24000", .size = 24'000, .downloadedBytes = 0, .isSelected = true },
        { .path = "show/sub/b.srt", .name = "b.srt", .size = 6'000, .downloadedBytes = 0, .isSelected = false },
    };
    EXPECT_EQ(details->files, expected);

    EXPECT_FALSE(LibtorrentEngineClient::previewDetails(std::nullopt));
}

TEST(EngineClientConversion, ASwarmPreviewReportsTheCountsWithTheirHealth)
{
    TorrentPreview preview = hybridPreview();
    preview.numSeeds = 3;
    preview.numPeers = 0;
    const auto details = LibtorrentEngineClient::swarmDetails(LibtorrentEngineClient::toBridgePreview(preview));
    ASSERT_TRUE(details);
    EXPECT_EQ(*details, (TorrentSwarmDetails { .peers = 0, .seeds = 3, .healthText = "Good" }));
    EXPECT_FALSE(LibtorrentEngineClient::swarmDetails(std::nullopt));
}
