/*
 * Builds the sample data and the temporary store that the persistence tests share. The free
 * functions turn a small number into a hash, a record and a control state whose values can be
 * predicted, so a test can rebuild what it expects instead of keeping it. The fixture opens a
 * store file inside a sandbox folder, puts a repository on it, and unwraps store results into test
 * expectations.
 */
#pragma once

#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"
#include "Shared/Persistence/PersistenceController.h"

#include "support/TestSandbox.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

inline QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// A 40-digit info hash made from a number.
inline QString infoHash(int n)
{
    // Lowercase hex padded with zeros, so 26 gives 38 zeros and then "1a". Reading the hash back
    // with toInt(nullptr, 16) returns the number.
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
}

// A record with every field set.
inline TorrentTaskRecord fullRecord(const QString& hash, qint64 addedMsecs = 1'700'000'000'123)
{
    TorrentTaskRecord r;
    r.id = TorrentTaskID(hash);
    r.guid = QStringLiteral("5D1C1A1E-0000-4000-8000-") + hash.right(12).toUpper();
    r.didReportDownloadCompletion = true;
    r.name = QStringLiteral("Name of ") + hash.right(4);
    r.source = TorrentTaskSource::torrentFile(QStringLiteral("/tmp/") + hash + QStringLiteral(".torrent"));
    r.savePath = QStringLiteral("/home/u/Downloads");
    // The dates lie at different offsets from the added date, so two swapped date columns would
    // show in a comparison.
    r.addedDate = at(addedMsecs);
    r.completedDate = at(addedMsecs + 60'000);
    r.seedingDate = at(addedMsecs + 61'001);
    r.resumeData = QByteArray("d8:file-format22:libtorrent resume filee");
    r.downloadTargetBookmarkData = QByteArray("{\"path\":\"/home/u/Downloads\"}");
    r.verificationStartedAt = at(addedMsecs + 120'456);
    r.verificationShouldPauseAfterCompletion = true;
    r.totalDownloaded = 5'000'000'000;
    r.totalUploaded = 7'000'000'001;
    r.totalSize = 5'000'000'000;
    return r;
}

inline TorrentTaskControlState fullControl(const QString& hash)
{
    TorrentTaskControlState c;
    c.id = TorrentTaskID(hash);
    c.pauseReason = TorrentPauseReason::DiskSpaceLow;
    c.scheduledStartDate = at(1'800'000'000'999);
    c.stopSeedingRatioOverride = 1.75;
    c.finderLabels = { TorrentFinderLabel::Red, TorrentFinderLabel::Green };
    return c;
}

// A store in a temporary folder with its repository.
class RepositoryFixture : public ::testing::Test {
protected:
    RepositoryFixture()
        : path(sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")))
        , persistence(std::make_unique<PersistenceController>(path))
        , repository(std::make_unique<CoreDataTorrentTaskRepository>(*persistence))
    {
    }

    template <typename T> static T value(StoreResult<T> result)
    {
        // A failure is recorded without ending the test; a default-constructible T then comes back
        // empty.
        EXPECT_TRUE(result.ok()) << (result ? "" : qPrintable(result.error().localizedDescription()));
        if constexpr (std::is_default_constructible_v<T>) {
            if (!result)
                return T {};
        }
        return std::move(result).value();
    }
    static void ok(const StoreResult<void>& result)
    {
        EXPECT_TRUE(result.ok()) << (result ? "" : qPrintable(result.error().localizedDescription()));
    }

    // The order matters: path is built from sandbox, and destruction runs backwards, so the
    // repository goes before the store it refers to, and the folder last.
    TestSandbox sandbox;
    QString path;
    std::unique_ptr<PersistenceController> persistence;
    std::unique_ptr<CoreDataTorrentTaskRepository> repository;
};

} // namespace vx::test
