/*
 * Checks when a finished torrent should stop seeding and for which reason. Each case feeds the
 * same set of totals into an engine status and a stored record, adds the task's own ratio limit
 * and the seeding setting, and compares the policy's decision. A second test looks at the totals
 * by themselves: how the two sources are merged and when a share ratio exists.
 */
#include "Features/Torrents/Model/TorrentSeedingPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vx;

namespace {

// Brace order matters in the tables below: downloaded by status, downloaded by record, then
// uploaded by status, uploaded by record.
struct Totals {
    qint64 statusDownloaded = 0, recordDownloaded = 0, statusUploaded = 0, recordUploaded = 0;
};

// Carries the same task ID as recordWith(), so both describe one task.
TorrentEngineStatus finishedStatus(const Totals& t)
{
    TorrentEngineStatus status;
    status.id = TorrentTaskID(QStringLiteral("aa"));
    status.isFinished = true;
    status.totalDownloaded = t.statusDownloaded;
    status.totalUploaded = t.statusUploaded;
    return status;
}

TorrentTaskRecord recordWith(const Totals& t)
{
    TorrentTaskRecord record;
    record.id = TorrentTaskID(QStringLiteral("aa"));
    record.totalDownloaded = t.recordDownloaded;
    record.totalUploaded = t.recordUploaded;
    return record;
}

constexpr auto kRatio = TorrentPauseReason::RatioLimit;
constexpr auto kNoSeeding = TorrentPauseReason::SeedAfterDownloadDisabled;

} // namespace

// Two rules are at work. The ratio limit applies only with a positive ratio and some download:
// 1500 / 1000 reaches 1.5, 1499 / 1000 does not, and a record with 2000 downloaded lowers 1500 to
// 0.75. Failing that, switched-off seeding stops a task only at the moment it finishes, that is,
// while it was not yet shown as finished.
TEST(SeedingPolicy, DecidesByTheLargerTotalsTheTasksOwnRatioAndTheSetting)
{
    struct Case {
        const char* label;
        Totals totals;
        std::optional<double> ratio;
        bool seedAfterDownload;
        bool wasShownFinished;
        std::optional<TorrentPauseReason> expected;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "at the ratio", { 1000, 0, 1500, 0 }, 1.5, true, true, kRatio },
        { "one byte short of it", { 1000, 0, 1499, 0 }, 1.5, true, true, std::nullopt },
        { "nothing downloaded", { 0, 0, 1'000'000, 0 }, 1.5, true, true, std::nullopt },
        { "record's larger download keeps it seeding", { 1000, 2000, 1500, 0 }, 1.5, true, true, std::nullopt },
        { "record's larger upload reaches the ratio", { 1000, 0, 10, 1500 }, 1.5, true, true, kRatio },
        { "negative uploads count as nothing", { 1000, 0, -5000, -1 }, 0.000001, true, true, std::nullopt },
        { "no ratio of its own", { 1000, 0, 1'000'000, 0 }, std::nullopt, true, false, std::nullopt },
        { "ratio zero is no ratio", { 1000, 0, 1500, 0 }, 0.0, true, true, std::nullopt },
        { "negative ratio is no ratio", { 1000, 0, 1500, 0 }, -1.0, true, true, std::nullopt },
        { "NaN ratio is no ratio", { 1000, 0, 1500, 0 }, nan, true, true, std::nullopt },
        { "finishing now with seeding off", { 1000, 0, 0, 0 }, std::nullopt, false, false, kNoSeeding },
        { "already shown finished with seeding off", { 1000, 0, 0, 0 }, std::nullopt, false, true, std::nullopt },
        { "ratio wins over seeding off", { 1000, 0, 1500, 0 }, 1.5, false, false, kRatio },
        { "below ratio, seeding off, finishing now", { 1000, 0, 1499, 0 }, 1.5, false, false, kNoSeeding },
    };
    const TorrentSeedingPolicy policy;
    for (const Case& c : cases) {
        // Built anew for each case, so no ratio carries over from the one before.
        TorrentTaskControlState control;
        control.stopSeedingRatioOverride = c.ratio;
        EXPECT_EQ(policy.decide(finishedStatus(c.totals), recordWith(c.totals), control, c.seedAfterDownload,
                      c.wasShownFinished),
            c.expected)
            << c.label;
    }
}

TEST(SeedingPolicy, TotalsTakeTheLargerValuesAndGiveNoRatioWithoutADownload)
{
    // Download is max(1000, 800) = 1000 and upload is max(-1, 300) = 300, which gives the ratio
    // 300 / 1000 = 0.3.
    const auto totals = TorrentSeedingTotals::of(finishedStatus({ 1000, 800, -1, 300 }), recordWith({ 1000, 800, -1, 300 }));
    EXPECT_EQ(totals, (TorrentSeedingTotals { 1000, 300 }));
    EXPECT_DOUBLE_EQ(*totals.shareRatio(), 0.3);
    // Zero and negative downloads give no ratio at all instead of a division by zero or a negative
    // number.
    EXPECT_EQ((TorrentSeedingTotals { 0, 300 }).shareRatio(), std::nullopt);
    EXPECT_EQ((TorrentSeedingTotals { -4, 300 }).shareRatio(), std::nullopt);
    // When both sources are negative the larger one, -3, is still raised to 0.
    EXPECT_EQ(TorrentSeedingTotals::of(finishedStatus({ 0, 0, -7, -3 }), recordWith({ 0, 0, -7, -3 })).uploaded, 0);
}
