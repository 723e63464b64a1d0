/*
 * Runs three use cases against a torrent engine and checks what they return, what they log and
 * what they cause: files fetched again, folders opened or items selected, analytics events sent.
 * Torrents made by a seeder are downloaded below the test's work directory and then recorded in
 * the repository, because revealing is given both the engine and the store. Within a test the log
 * lines, opened folders and events add up, so later expectations also count what earlier steps
 * left behind.
 */
#include "AddRestoreUseCaseFixture.h"

#include "Features/Torrents/Application/UseCases/RetryTorrentConnectionUseCase.h"
#include "Features/Torrents/Application/UseCases/RevealTorrentUseCase.h"
#include "Features/Torrents/Application/UseCases/VerifyDownloadedFilesUseCase.h"

using namespace vx;
using namespace vx::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class VerifyRevealRetryTest : public UseCaseFixture {
protected:
    // A task downloaded from the seeder into `save` and stored.
    TorrentTaskID download(const MadeTorrent& torrent, const fs::path& save)
    {
        auto added = run(engine().addTorrentFromFile(qs(torrent.torrentFile), qs(save)));
        // An ASSERT_ cannot stand in a function that returns a value, so a failed add is recorded
        // here and the helper goes on with a default id.
        EXPECT_TRUE(added);
        const TorrentTaskID id = added ? added->id : TorrentTaskID();
        runVoid(engine().resumeTorrent(id));
        EXPECT_TRUE(waitFinished(id));
        // The torrent's full size is stored as the downloaded amount, so the record agrees with
        // the finished state of the engine.
        store(id, QString::fromStdString(torrent.name), save, torrent.info->total_size());
        return id;
    }

    void store(const TorrentTaskID& id, const QString& name, const fs::path& save, qint64 downloaded)
    {
        TorrentTaskRecord record;
        record.id = id;
        record.guid = QStringLiteral("GUID-") + id.rawValue.left(6);
        record.name = name;
        record.savePath = qs(save);
        record.addedDate = QDateTime::currentDateTimeUtc();
        record.totalDownloaded = downloaded;
        // Keeps the stored total at 1 or more: 0 downloaded becomes 0 of 1, a task with nothing
        // yet, while 10 becomes 10 of 10, a complete one.
        record.totalSize = std::max<qint64>(downloaded, 1);
        TorrentTaskControlState control;
        control.id = id;
        EXPECT_TRUE(repository->upsert(record, control).ok());
    }

    // Has the 40 hex digits of an info hash, but no test here adds a torrent to the engine under
    // it.
    const TorrentTaskID unknown { QStringLiteral("0123456789abcdef0123456789abcdef01234567") };
};

} // namespace

TEST_F(VerifyRevealRetryTest, VerificationFetchesADeletedFileAgainAndFailsForAnUnknownTorrent)
{
    VerifyDownloadedFilesUseCase verify(engine(), taskLog);
    const MadeTorrent torrent
        = makeSeeded({ .name = "verified", .files = { { "v1.bin", 200'000 }, { "v2.bin", 100'000 } } });
    const fs::path save = work / "verify-save";
    const TorrentTaskID id = download(torrent, save);
    // The task is paused before its file goes, so the file can come back only if the verification
    // sets the transfer going again.
    runVoid(engine().pauseTorrent(id));
    fs::remove(save / "verified" / "v2.bin");

    EXPECT_TRUE(run(verify.run(id, QString())));
    EXPECT_EQ(logLines(id), (QStringList { QStringLiteral("File verification started") }));
    // A file can exist before its last bytes are written, so the comparison below waits for the
    // finished state as well.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(save / "verified" / "v2.bin"); }, 60s));
    ASSERT_TRUE(waitFinished(id));
    EXPECT_TRUE(filesEqual(save / "verified" / "v2.bin", torrent.payloadRoot / "verified" / "v2.bin"));

    EXPECT_FALSE(run(verify.run(unknown, std::nullopt)));
    // The start is logged before the engine turns the torrent down, which is why a failed attempt
    // leaves two lines.
    EXPECT_EQ(logLines(unknown),
        (QStringList { QStringLiteral("File verification started"), QStringLiteral("File verification failed") }));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[TorrentStore] File verification could not start infoHash=") + unknown.rawValue));

    // The token is cancelled before the run starts. The result is false, as for an unknown
    // torrent, so the last log line is what tells the two apart.
    CancellationSource cancelled;
    cancelled.cancel();
    EXPECT_FALSE(run(verify.run(id, std::nullopt, cancelled.token())));
    EXPECT_EQ(logLines(id).last(), QStringLiteral("File verification cancelled"));
}

TEST_F(VerifyRevealRetryTest, RevealOpensFoldersSelectsFilesAndSaysWhenNothingIsThere)
{
    RevealTorrentUseCase reveal(engine(), *repository, *fileManager);
    const auto current = [] { return true; };
    const MadeTorrent folder = makeSeeded({ .name = "folder", .files = { { "f.bin", 50'000 } } });
    const MadeTorrent single
        = makeSeeded({ .name = "single.bin", .files = { { "single.bin", 50'000 } }, .singleFile = true });
    const fs::path save = work / "reveal-save";
    const TorrentTaskID folderID = download(folder, save);
    const TorrentTaskID singleID = download(single, save);

    // The target is the save folder joined with the torrent's name. A directory there is opened, a
    // plain file is selected in the next case.
    EXPECT_EQ(run(reveal.run(folderID, QStringLiteral("folder"), true, current)), TorrentRevealResult::Revealed);
    EXPECT_EQ(openedFolders, (QStringList { qs(save / "folder") }));
    EXPECT_TRUE(selectedItems.isEmpty());

    EXPECT_EQ(run(reveal.run(singleID, QStringLiteral("single.bin"), true, current)), TorrentRevealResult::Revealed);
    EXPECT_EQ(selectedItems, (QStringList { qs(save / "single.bin") })) << "a file target must only be selected";
    // Still the one folder from the first case.
    EXPECT_EQ(openedFolders.size(), 1);

    // A stale request shows nothing.
    EXPECT_EQ(run(reveal.run(folderID, QStringLiteral("folder"), true, [] { return false; })),
        TorrentRevealResult::NoTargetPath);
    // The folder is on disk and was opened a moment ago, so the callback's false alone accounts
    // for the refusal.
    EXPECT_EQ(openedFolders.size(), 1);

    // Nothing downloaded yet, a finished task whose data is gone, no stored task.
    const fs::path empty = work / "empty-save";
    fs::create_directories(empty);
    store(unknown, QStringLiteral("never"), empty, 0);
    EXPECT_EQ(run(reveal.run(unknown, QStringLiteral("never"), false, current)), TorrentRevealResult::NotAvailableYet);
    // Same stored task as in the line before; just the flag differs. With false the missing data
    // means not available yet, with true it means the file is gone.
    EXPECT_EQ(
        run(reveal.run(unknown, QStringLiteral("never"), true, current)), TorrentRevealResult::MissingDownloadedFile);
    // Storing the same id again replaces the amounts with 10 of 10. There is still nothing called
    // "never" on disk, so the save folder itself is opened instead.
    store(unknown, QStringLiteral("never"), empty, 10);
    EXPECT_EQ(run(reveal.run(unknown, QStringLiteral("never"), false, current)), TorrentRevealResult::Revealed);
    EXPECT_EQ(openedFolders.last(), qs(empty));
    const TorrentTaskID absent(QStringLiteral("fedcba9876543210fedcba9876543210fedcba98"));
    EXPECT_EQ(run(reveal.run(absent, QStringLiteral("x"), false, current)), TorrentRevealResult::NoTargetPath);
    // Two folders in all, "folder" and the empty save folder; the refused requests added none.
    EXPECT_EQ(openedFolders.size(), 2);
    EXPECT_EQ(selectedItems.size(), 1);
}

TEST_F(VerifyRevealRetryTest, RetryLogsTheAttemptAndReportsTheClickEitherWay)
{
    RetryTorrentConnectionUseCase retry(engine(), taskLog, analytics);
    EXPECT_FALSE(run(retry.run(unknown, TorrentState::Downloading, QStringLiteral("no_peers"))));
    EXPECT_EQ(logLines(unknown),
        (QStringList { QStringLiteral("Connection retry started"), QStringLiteral("Connection retry failed") }));
    // The click is reported although the retry failed, with the state and the reason that were
    // passed in.
    EXPECT_EQ(analytics.named(QStringLiteral("trackRetryConnectionClicked")),
        (QStringList { QStringLiteral("trackRetryConnectionClicked Downloading no_peers") }));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[TorrentStore] Connection retry could not start infoHash=") + unknown.rawValue));

    const MadeTorrent torrent = makeSeeded({ .name = "retried", .files = { { "r.bin", 40'000 } } });
    auto added = run(engine().addTorrentFromFile(qs(torrent.torrentFile), qs(work / "retry-save")));
    ASSERT_TRUE(added);
    runVoid(engine().resumeTorrent(added->id));
    EXPECT_TRUE(run(retry.run(added->id, TorrentState::Downloading, QStringLiteral("stalled"))));
    // A successful retry logs its two steps, trackers first and announce second, and no closing
    // failure line.
    EXPECT_EQ(logLines(added->id),
        (QStringList { QStringLiteral("Connection retry started"), QStringLiteral("Trackers refreshed"),
            QStringLiteral("Tracker re-announced") }));
    // One event from the failed attempt above and one from this one.
    EXPECT_EQ(analytics.named(QStringLiteral("trackRetryConnectionClicked")).size(), 2);
}
