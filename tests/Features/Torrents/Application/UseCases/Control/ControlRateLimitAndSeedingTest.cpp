/*
 * Drives the rate-limit, stop-seeding and stop-ratio use cases and checks both sides of each
 * action: what reached the engine and what was stored. The fixtures share the base's engine,
 * settings, repository and clock, so a value stored by one step is the starting point of the next.
 * Call lists are compared whole, which makes an extra or reordered engine call a failure. Tests
 * therefore clear the list between steps. Shown view lists are handed to the stop-seeding run as
 * input, separately from the stored records, so tests can make the two disagree.
 */
#include "ControlUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/RateLimitUseCase.h"
#include "Features/Torrents/Application/UseCases/SetStopSeedingRatioUseCase.h"
#include "Features/Torrents/Application/UseCases/StopSeedingUseCase.h"

#include "support/LogCapture.h"

#include <cmath>

namespace vx::test {
namespace {

    // The tests read and write settings directly under these strings, so they have to match the
    // keys the limits are stored under.
    const QString kDownloadKey = QStringLiteral("globalDownloadRateLimit");
    const QString kUploadKey = QStringLiteral("globalUploadRateLimit");

    class RateLimits : public ControlUseCaseFixture {
    protected:
        RateLimitUseCase limits { engine, *preferences };
        // A missing key also reads as 0, because an invalid QVariant converts to 0. Use isValid()
        // where absent and zero must be told apart.
        qint64 stored(const QString& key) const { return defaults->value(key).toLongLong(); }
    };

    // Applying turns the stored -5 into 0 for the engine but does not rewrite the setting. Only
    // setting a limit, even of the other kind, replaces -5 with 0.
    TEST_F(RateLimits, AStoredNegativeLimitAppliesAsNoneAndStaysUntilALimitIsSet)
    {
        defaults->setValue(kUploadKey, -5);

        EXPECT_EQ(limits.applyStoredLimits(), (TorrentRateLimits { 0, 0 }));
        EXPECT_EQ(engine.calls, (QStringList { QStringLiteral("globalDownload:0"), QStringLiteral("globalUpload:0") }));
        EXPECT_EQ(stored(kUploadKey), -5);

        engine.calls.clear();
        EXPECT_EQ(limits.setGlobalLimit(TorrentRateLimitKind::Download, 65536), (TorrentRateLimits { 65536, 0 }));
        // Just the changed direction is sent to the engine, although both values are stored, as
        // the next two checks show.
        EXPECT_EQ(engine.calls, QStringList { QStringLiteral("globalDownload:65536") });
        EXPECT_EQ(stored(kDownloadKey), 65536);
        EXPECT_EQ(stored(kUploadKey), 0);

        engine.calls.clear();
        // -1 is taken as 0, and the returned pair still carries the 65536 stored by the previous
        // step.
        EXPECT_EQ(limits.setGlobalLimit(TorrentRateLimitKind::Upload, -1), (TorrentRateLimits { 65536, 0 }));
        EXPECT_EQ(engine.calls, QStringList { QStringLiteral("globalUpload:0") });
        EXPECT_EQ(limits.applyStoredLimits(), (TorrentRateLimits { 65536, 0 }));
    }

    TEST_F(RateLimits, APerTaskLimitReachesTheEngineOnlyForAKnownTorrent)
    {
        const Added task = addTask("limited", true);

        EXPECT_TRUE(limits.setTorrentLimit(task.id, TorrentRateLimitKind::Download, 2048));
        EXPECT_TRUE(limits.setTorrentLimit(task.id, TorrentRateLimitKind::Upload, 4096));
        auto status = statusOf(task.id);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->downloadRateLimit, 2048);
        EXPECT_EQ(status->uploadRateLimit, 4096);

        EXPECT_TRUE(limits.setTorrentLimit(task.id, TorrentRateLimitKind::Upload, -1));
        status = statusOf(task.id);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->uploadRateLimit, 0);

        // No task was added under this id, so the call reports false instead of applying a limit.
        EXPECT_FALSE(limits.setTorrentLimit(TorrentTaskID(QStringLiteral("00000000000000000000000000000000000000ff")),
            TorrentRateLimitKind::Download, 1));
        // The per-task download limit of 2048 must not leak into the global setting, so the key
        // was never written.
        EXPECT_FALSE(defaults->value(kDownloadKey).isValid());
    }

    class StopSeeding : public ControlUseCaseFixture {
    protected:
        // The clock lambda reads the fixture's time at each call, which lets the tests expect
        // exactly that time as the completion date.
        StopSeedingUseCase stopSeeding { engine, *repository, [this] { return now; } };
        SetStopSeedingRatioUseCase setRatio { *repository };

        // Control state with a schedule, a ratio and a label that stopping must preserve. It
        // leaves the pause reason unset, so a test adds the reason it expects. Repeated calls
        // compare equal as long as the fixture's time stays the same.
        TorrentTaskControlState keptControl(const TorrentTaskID& id) const
        {
            TorrentTaskControlState control;
            control.id = id;
            control.scheduledStartDate = now.addDays(2);
            control.stopSeedingRatioOverride = 2.0;
            control.finderLabels = { TorrentFinderLabel::Green };
            return control;
        }
    };

    TEST_F(StopSeeding, ASeedingTaskIsPausedAndStoredCompleteWithUploadsNeverLower)
    {
        const Added task = addTask("stop-seeding", true);
        TorrentTaskRecord record = *storedRecord(task.id);
        // The stored 5000 is higher than the 4000 shown below, so the result must stay 5000 and
        // not fall back to the shown figure.
        record.totalUploaded = 5000;
        ASSERT_TRUE(store->upsert(record, keptControl(task.id)).ok());
        const Added other = addTask("stays", true);

        QList<TorrentTaskViewState> shown = viewsOf({ task.id, other.id });
        ASSERT_EQ(shown[0].state, TorrentState::Seeding);
        // Downloaded exceeds the size on purpose: with 950 against 900, the stored size must be
        // raised to 950.
        shown[0].totalDownloaded = 950;
        shown[0].totalSize = 900;
        shown[0].totalUploaded = 4000;
        // With no date in the view, the completion date has to come from the clock.
        shown[0].completedDate.reset();

        const QList<TorrentTaskViewState> result = run(stopSeeding.run(task.id, shown));

        const TorrentTaskRecord after = *storedRecord(task.id);
        EXPECT_EQ(after.totalDownloaded, 950);
        EXPECT_EQ(after.totalSize, 950);
        EXPECT_EQ(after.totalUploaded, 5000);
        EXPECT_EQ(after.completedDate, now);
        // The whole control is compared, so a lost schedule, ratio or label fails here as well as
        // a wrong pause reason.
        TorrentTaskControlState expected = keptControl(task.id);
        expected.pauseReason = TorrentPauseReason::Manual;
        EXPECT_EQ(storedControl(task.id), expected);
        EXPECT_TRUE(statusOf(task.id)->isPaused);
        EXPECT_FALSE(statusOf(other.id)->isPaused);

        ASSERT_EQ(result.size(), 2);
        EXPECT_EQ(result[1], shown[1]);
        EXPECT_EQ(result[0].state, TorrentState::Completed);
        EXPECT_TRUE(result[0].isPaused);
        EXPECT_TRUE(result[0].isFinished);
        EXPECT_EQ(result[0].totalDownloaded, 950);
    }

    TEST_F(StopSeeding, AnUnfinishedOrUnlistedTaskIsOnlyPaused)
    {
        const Added task = addTask("not-finished", false);
        // Resuming first means the paused status checked below is the work of the stop-seeding
        // run.
        run(engine.resumeTorrent(task.id));
        const TorrentTaskRecord before = *storedRecord(task.id);
        const QList<TorrentTaskViewState> shown = viewsOf({ task.id });
        ASSERT_FALSE(shown[0].isFinished);

        // The list comes back unchanged even though the engine task is now paused, so the new
        // pause is not reflected in the returned views.
        EXPECT_EQ(run(stopSeeding.run(task.id, shown)), shown);
        EXPECT_EQ(*storedRecord(task.id), before);
        EXPECT_EQ(storedControl(task.id).pauseReason, TorrentPauseReason::Manual);
        EXPECT_TRUE(statusOf(task.id)->isPaused);

        // This task was added as finished but is missing from the shown list, so it gets the pause
        // alone and no view is added for it.
        const Added unlisted = addTask("unlisted", true);
        EXPECT_EQ(run(stopSeeding.run(unlisted.id, shown)), shown);
        EXPECT_EQ(storedControl(unlisted.id).pauseReason, TorrentPauseReason::Manual);
        EXPECT_TRUE(statusOf(unlisted.id)->isPaused);
    }

    TEST_F(StopSeeding, OnlyAPositiveRatioIsStored)
    {
        const Added task = addTask("ratio", true);
        storeControl(keptControl(task.id));
        // The control starts with a ratio of 2.0, so the NaN case, being first, proves that a
        // rejected value clears an existing ratio. The valid 1.5 comes last and is stored over an
        // empty one.
        const struct {
            std::optional<double> given;
            std::optional<double> stored;
        } cases[] = {
            { std::nan(""), std::nullopt },
            { 0.0, std::nullopt },
            { -1.0, std::nullopt },
            { std::nullopt, std::nullopt },
            { 1.5, 1.5 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.given ? std::to_string(*c.given) : std::string("none"));
            EXPECT_EQ(setRatio.run(task.id, c.given), c.stored);
            const TorrentTaskControlState control = storedControl(task.id);
            EXPECT_EQ(control.stopSeedingRatioOverride, c.stored);
            EXPECT_EQ(control.scheduledStartDate, now.addDays(2));
            EXPECT_EQ(control.finderLabels, TorrentFinderLabels { TorrentFinderLabel::Green });
        }
    }

    TEST_F(StopSeeding, WithControlReadsFailingTheStoredScheduleRatioAndLabelsSurvive)
    {
        const Added task = addTask("unreadable-seed", true);
        storeControl(keptControl(task.id));
        const QList<TorrentTaskViewState> shown = viewsOf({ task.id });
        // Switched on after the setup, so the control is already stored and the views are built
        // before reads begin to fail.
        repository->failControlReads = true;
        LogCapture log;

        const QList<TorrentTaskViewState> result = run(stopSeeding.run(task.id, shown));
        EXPECT_EQ(setRatio.run(task.id, 3.0), 3.0);

        repository->failControlReads = false;
        // Equality with the original control means neither the manual pause reason nor the ratio
        // 3.0 was written. Saving without having read the old state could have wiped the schedule
        // and labels. The engine pause and the returned values still go ahead.
        EXPECT_EQ(storedControl(task.id), keptControl(task.id));
        EXPECT_TRUE(statusOf(task.id)->isPaused);
        EXPECT_EQ(result[0].state, TorrentState::Completed);
        EXPECT_EQ(log.count(QStringLiteral("Failed to read torrent control before")), 2);
    }

} // namespace
} // namespace vx::test
