/*
 * Pins down the value behaviour of the removal results and the torrent actions: when two of them
 * are equal, and how they read in the log. Two values are equal if they are the same case and
 * carry the same payload, position by position. The log form is compared as exact text, so
 * renaming a case or a label, or changing the order of the payload, makes these tests fail.
 */
#include "Features/Torrents/Application/UseCases/TorrentAction.h"
#include "Features/Torrents/Application/UseCases/TorrentRemoveResult.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

    using Grade = TorrentCompensationResult;

    TEST(TorrentRemoveResultValues, EqualityIsByCaseThenPayloadInOrder)
    {
        // The same two grades in swapped places. The first belongs to the persistence rollback and
        // the second to the file rollback, so the order has to count.
        EXPECT_NE(TorrentRemoveFailure::engineRemovalFailed(Grade::Completed, Grade::NotRequired),
            TorrentRemoveFailure::engineRemovalFailed(Grade::NotRequired, Grade::Completed));
        EXPECT_EQ(TorrentRemoveFailure::engineRemovalFailed(Grade::Completed, Grade::Failed),
            TorrentRemoveFailure::engineRemovalFailed(Grade::Completed, Grade::Failed));
        // Both carry the same grade, so the case alone makes them differ.
        EXPECT_NE(TorrentRemoveFailure::fileTrashFailed(Grade::Completed),
            TorrentRemoveFailure::persistenceDeleteFailed(Grade::Completed));
        EXPECT_NE(TorrentRemoveFailure::fileTrashFailed(Grade::Completed),
            TorrentRemoveFailure::fileTrashFailed(Grade::Failed));
        EXPECT_EQ(TorrentRemoveFailure::cancelled(), TorrentRemoveFailure::cancelled());
        // A removed result must differ from a failed one whatever the failure holds, with or
        // without a payload.
        for (const auto& failure : { TorrentRemoveFailure::cancelled(), TorrentRemoveFailure::repositoryReadFailed(),
                 TorrentRemoveFailure::persistedTaskMissing(),
                 TorrentRemoveFailure::fileTrashFailed(Grade::NotRequired) })
            EXPECT_NE(TorrentRemoveResult::removed(), TorrentRemoveResult::failed(failure));
        EXPECT_EQ(TorrentRemoveResult::removed(), TorrentRemoveResult::removed());
    }

    TEST(TorrentRemoveResultValues, LogFormNamesTheCaseAndEachGrade)
    {
        // Covers both levels of nesting: a failed result wraps the failure's own text, and a
        // failure without grades has no inner brackets.
        const struct {
            TorrentRemoveResult result;
            const char* text;
        } cases[] = {
            { TorrentRemoveResult::removed(), "removed" },
            { TorrentRemoveResult::failed(TorrentRemoveFailure::engineRemovalFailed(Grade::Failed, Grade::NotRequired)),
                "failed(engineRemovalFailed(persistenceRollback: failed, fileRollback: notRequired))" },
            { TorrentRemoveResult::failed(TorrentRemoveFailure::fileTrashFailed(Grade::Completed)),
                "failed(fileTrashFailed(fileRollback: completed))" },
            { TorrentRemoveResult::failed(TorrentRemoveFailure::persistenceDeleteFailed(Grade::NotRequired)),
                "failed(persistenceDeleteFailed(fileRollback: notRequired))" },
            { TorrentRemoveResult::failed(TorrentRemoveFailure::persistedTaskMissing()),
                "failed(persistedTaskMissing)" },
        };
        // Compared as std::string so that gtest prints both texts readably when they differ.
        for (const auto& c : cases)
            EXPECT_EQ(c.result.description().toStdString(), c.text);
    }

    TEST(TorrentActionValues, PayloadsTellActionsApartAndShowInTheLogForm)
    {
        const TorrentTaskID a(QStringLiteral("aa"));
        const TorrentTaskID b(QStringLiteral("bb"));
        EXPECT_EQ(TorrentAction::pause(a), TorrentAction::pause(a));
        EXPECT_NE(TorrentAction::pause(a), TorrentAction::pause(b));
        EXPECT_NE(TorrentAction::pause(a), TorrentAction::resume(a));
        // The number is the same, 5, so the kind of limit has to take part in the comparison.
        EXPECT_NE(TorrentAction::setRateLimit(TorrentRateLimitKind::Download, 5),
            TorrentAction::setRateLimit(TorrentRateLimitKind::Upload, 5));
        // NaN is not equal to itself as a plain double. Comparing the ratios with == alone would
        // make an action differ from its own copy.
        EXPECT_EQ(
            TorrentAction::setStopSeedingRatio(a, std::nan("")), TorrentAction::setStopSeedingRatio(a, std::nan("")));
        // No ratio and a ratio of 0.0 are two different requests and must not be merged.
        EXPECT_NE(TorrentAction::setStopSeedingRatio(a, std::nullopt), TorrentAction::setStopSeedingRatio(a, 0.0));
        EXPECT_EQ(TorrentAction::toggleDebugInsufficientDiskSpaceBanner(),
            TorrentAction::toggleDebugInsufficientDiskSpaceBanner());

        EXPECT_EQ(TorrentAction::setTorrentRateLimit(a, TorrentRateLimitKind::Upload, 1024).description().toStdString(),
            "setTorrentRateLimit(id: aa, kind: upload, bytesPerSecond: 1024)");
        EXPECT_EQ(TorrentAction::setStopSeedingRatio(b, 1.5).description().toStdString(),
            "setStopSeedingRatio(id: bb, ratio: 1.5)");
        // An action without a payload is written as its bare name, without brackets.
        EXPECT_EQ(TorrentAction::startAll().description().toStdString(), "startAll");
    }

} // namespace
} // namespace vx
