#include "Features/Torrents/Model/TorrentImportDraft.h"

#include <gtest/gtest.h>

using namespace vx;
using L = TorrentFinderLabel;

namespace {

const QTimeZone utcZone = QTimeZone::utc();

QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TorrentImportDraft readyDraft()
{
    TorrentImportDraft draft = TorrentImportDraft::makeEmpty("/dl", at("2024-05-01T14:10:00Z"), utcZone);
    draft.source = TorrentImportSource::magnet("magnet:?xt=urn:btih:aa");
    return draft;
}

} // namespace

TEST(TorrentFinderLabelTest, RawValuesAndNormalisation)
{
    for (int raw = 0; raw <= 7; ++raw)
        EXPECT_EQ(rawValue(*torrentFinderLabelFromRaw(raw)), raw);
    EXPECT_FALSE(torrentFinderLabelFromRaw(8));
    EXPECT_FALSE(torrentFinderLabelFromRaw(-1));

    EXPECT_EQ(normalizedFinderLabels({ L::None }), TorrentFinderLabels {});
    EXPECT_EQ(normalizedFinderLabels({ L::Gray, L::Red, L::Red, L::None, L::Blue }),
        (TorrentFinderLabels { L::Red, L::Blue, L::Gray }));
    EXPECT_EQ(normalizedFinderLabels({ L::Gray, L::Purple, L::Blue, L::Green, L::Yellow, L::Orange, L::Red }),
        (TorrentFinderLabels { L::Red, L::Orange, L::Yellow, L::Green, L::Blue, L::Purple, L::Gray }));

    EXPECT_EQ(decodeTorrentFinderLabel(toJsonValue(L::Orange)), L::Orange);
    JsonDecodingError error;
    EXPECT_FALSE(decodeTorrentFinderLabel(QJsonValue(8), &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::DataCorrupted);
    EXPECT_FALSE(decodeTorrentFinderLabel(QJsonValue("red"), &error));
    EXPECT_EQ(error.kind, JsonDecodingError::Kind::TypeMismatch);
}

TEST(TorrentFinderLabelTest, WorkspaceNamesColoursAndAvailability)
{
    // Linux desktops report no label names: everything falls back.
    EXPECT_FALSE(finderLabelSystemName(0));
    EXPECT_EQ(availableFinderLabels(),
        (TorrentFinderLabels { L::None, L::Red, L::Orange, L::Yellow, L::Green, L::Blue, L::Purple, L::Gray }));
    EXPECT_EQ(finderLabelColor(L::None), 0x00000000u);
    EXPECT_EQ(finderLabelColor(L::Red), 0xFFFF3B30u);
    EXPECT_EQ(localizedName(L::Purple), "Purple");

    const TorrentFinderLabelWorkspace workspace { { "Nothing", "Grey", "", "Violet" }, { 0, 0xFF111111 } };
    EXPECT_EQ(finderLabelSystemName(1, workspace), "Grey");
    EXPECT_FALSE(finderLabelSystemName(2, workspace)); // empty name
    EXPECT_FALSE(finderLabelSystemName(4, workspace)); // outside the list
    EXPECT_EQ(finderLabelColor(L::Gray, workspace), 0xFF111111u);
    EXPECT_EQ(finderLabelColor(L::Green, workspace), 0xFF34C759u); // no workspace colour
    EXPECT_EQ(availableFinderLabels(workspace), (TorrentFinderLabels { L::None, L::Green, L::Purple, L::Gray }));
}

TEST(TorrentImportDraftTest, ToggleAndSummary)
{
    TorrentImportDraft draft;
    draft.finderLabels = { L::Red, L::Orange };
    draft.toggleFinderLabel(L::Red);
    EXPECT_EQ(draft.finderLabels, (TorrentFinderLabels { L::Orange }));
    draft.toggleFinderLabel(L::Red);
    EXPECT_EQ(draft.finderLabels, (TorrentFinderLabels { L::Red, L::Orange }));
    draft.toggleFinderLabel(L::Gray);
    EXPECT_EQ(draft.finderLabelsSummary(), "Red, Orange, Gray");
    EXPECT_EQ(draft.finderLabelsSummary({ { "No label", "Grau" }, {} }), "Red, Orange, Grau");
    draft.toggleFinderLabel(L::None);
    EXPECT_TRUE(draft.finderLabels.isEmpty());
    EXPECT_EQ(draft.finderLabelsSummary(), "None");
    EXPECT_EQ(draft.finderLabelsSummary({ { "No label" }, {} }), "No label");
}

TEST(TorrentImportDraftTest, NextWholeHour)
{
    struct Case {
        const char* date;
        const char* expected;
    };
    const Case cases[] = {
        { "2024-05-01T14:00:00Z", "2024-05-01T15:00:00Z" },
        { "2024-05-01T14:00:01Z", "2024-05-01T15:00:00Z" },
        { "2024-05-01T14:59:59Z", "2024-05-01T15:00:00Z" },
        { "2024-05-01T23:30:00Z", "2024-05-02T00:00:00Z" },
        { "2024-12-31T23:59:59Z", "2025-01-01T00:00:00Z" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TorrentImportDraft::defaultScheduledStartDate(at(c.date), utcZone), at(c.expected)) << c.date;

    // Hours are those of the given zone: 10:20 UTC is 15:50 in UTC+5:30, so 16:00 there.
    const QTimeZone india("Asia/Kolkata");
    ASSERT_TRUE(india.isValid());
    EXPECT_EQ(
        TorrentImportDraft::defaultScheduledStartDate(at("2024-05-01T10:20:00Z"), india), at("2024-05-01T10:30:00Z"));
}

TEST(TorrentImportDraftTest, EmptyDraft)
{
    const TorrentImportDraft draft = TorrentImportDraft::makeEmpty("/dl", at("2024-05-01T14:10:00Z"), utcZone);
    EXPECT_EQ(draft.source, TorrentImportSource::none());
    EXPECT_FALSE(draft.infoHash);
    EXPECT_TRUE(draft.infoHashAliases.isEmpty());
    EXPECT_TRUE(draft.displayName.isEmpty());
    EXPECT_FALSE(
        draft.fileCount || draft.totalSize || draft.availableSpaceBytes || draft.peers || draft.seeds || draft.files);
    EXPECT_EQ(draft.healthText, "Unknown");
    EXPECT_EQ(draft.downloadPath, "/dl");
    EXPECT_EQ(draft.startMode, TorrentImportStartMode::StartNow);
    EXPECT_EQ(draft.scheduledStartDate, at("2024-05-01T15:00:00Z"));
    EXPECT_TRUE(draft.finderLabels.isEmpty());
    EXPECT_FALSE(draft.isReadyToAddAt(at("2024-05-01T14:10:00Z"))); // no source yet
}

TEST(TorrentImportDraftTest, InfoHashes)
{
    TorrentImportDraft draft;
    EXPECT_TRUE(draft.allInfoHashes().isEmpty());
    draft.infoHash = "h1";
    draft.infoHashAliases = { "", "h2", "h1" };
    EXPECT_EQ(draft.allInfoHashes(), (QStringList { "h1", "h2" }));

    TorrentImportDraft merging;
    merging.infoHash = "abcd";
    merging.mergeInfoHashAliases({ " ABCD\n", "abcd", "  ", "ef" });
    EXPECT_EQ(merging.infoHashAliases, (QStringList { "abcd", "ef" }));
}

TEST(TorrentImportDraftTest, ResolvedFilesKeepEarlierSelection)
{
    TorrentImportDraft draft;
    draft.files = TorrentImportFileEntries {
        { .path = "a", .size = 1, .isSelected = false }, { .path = "b", .size = 1, .isSelected = true },
        { .path = "b", .size = 1, .isSelected = false }, // listed twice: the later flag counts
    };
    draft.mergeResolvedFiles({
        { .path = "b", .name = "b", .size = 20, .isSelected = true },
        { .path = "c", .name = "c", .size = 30, .isSelected = true },
        { .path = "a", .name = "a", .size = 10, .isSelected = true },
    });
    EXPECT_EQ(*draft.files,
        (TorrentImportFileEntries {
            { .path = "b", .name = "b", .size = 20, .isSelected = false },
            { .path = "c", .name = "c", .size = 30, .isSelected = true },
            { .path = "a", .name = "a", .size = 10, .isSelected = false },
        }));
}

TEST(TorrentImportDraftTest, ReadinessRules)
{
    const QDateTime now = at("2024-05-01T14:10:00Z");
    struct Case {
        const char* what;
        std::function<void(TorrentImportDraft&)> change;
        bool ready;
    };
    const Case cases[] = {
        { "magnet with unknown files", [](TorrentImportDraft&) {}, true },
        { "no source", [](TorrentImportDraft& d) { d.source = TorrentImportSource::none(); }, false },
        { "empty path", [](TorrentImportDraft& d) { d.downloadPath.clear(); }, false },
        { "blank path counts", [](TorrentImportDraft& d) { d.downloadPath = " "; }, true },
        { "all files deselected",
            [](TorrentImportDraft& d) {
                d.files = TorrentImportFileEntries { { .path = "a", .size = 5, .isSelected = false } };
            },
            false },
        { "empty file list", [](TorrentImportDraft& d) { d.files = TorrentImportFileEntries {}; }, false },
        { "only empty files selected, no space",
            [](TorrentImportDraft& d) {
                d.files = TorrentImportFileEntries { { .path = "a", .size = 0 } };
                d.availableSpaceBytes = 0;
            },
            true },
        { "10 bytes into 9",
            [](TorrentImportDraft& d) {
                d.files = TorrentImportFileEntries { { .path = "a", .size = 10 } };
                d.availableSpaceBytes = 9;
            },
            false },
        { "10 bytes into 10",
            [](TorrentImportDraft& d) {
                d.files = TorrentImportFileEntries { { .path = "a", .size = 10 } };
                d.availableSpaceBytes = 10;
            },
            true },
        { "10 bytes, free space unknown",
            [](TorrentImportDraft& d) { d.files = TorrentImportFileEntries { { .path = "a", .size = 10 } }; }, true },
        { "total size with unknown files too big",
            [](TorrentImportDraft& d) {
                d.totalSize = 100;
                d.availableSpaceBytes = 99;
            },
            false },
        { "scheduled at the test date",
            [&](TorrentImportDraft& d) {
                d.startMode = TorrentImportStartMode::ScheduleDownload;
                d.scheduledStartDate = now;
            },
            false },
        { "scheduled a second later",
            [&](TorrentImportDraft& d) {
                d.startMode = TorrentImportStartMode::ScheduleDownload;
                d.scheduledStartDate = now.addSecs(1);
            },
            true },
        { "past date without scheduling", [&](TorrentImportDraft& d) { d.scheduledStartDate = now.addSecs(-100); },
            true },
    };
    for (const Case& c : cases) {
        TorrentImportDraft draft = readyDraft();
        c.change(draft);
        EXPECT_EQ(draft.isReadyToAddAt(now), c.ready) << c.what;
    }
}

TEST(TorrentImportDraftTest, SelectedSize)
{
    TorrentImportDraft draft;
    EXPECT_FALSE(draft.selectedSize());
    draft.totalSize = 42;
    EXPECT_EQ(draft.selectedSize(), 42);
    EXPECT_TRUE(draft.hasSelectedFile());
    draft.files = TorrentImportFileEntries {
        { .path = "a", .size = 10, .isSelected = true },
        { .path = "b", .size = -4, .isSelected = true },
        { .path = "c", .size = 100, .isSelected = false },
    };
    EXPECT_EQ(draft.selectedSize(), 10);

    EXPECT_EQ(torrentImportStartModeFromString("scheduleDownload"), TorrentImportStartMode::ScheduleDownload);
    EXPECT_FALSE(torrentImportStartModeFromString("StartNow"));
    EXPECT_EQ(toString(TorrentImportStartMode::AddPaused), "addPaused");
}
