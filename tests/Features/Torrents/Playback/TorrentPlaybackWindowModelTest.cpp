// The player window's model over a real store (published task lists), with
// real files in a temporary save folder.
#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "UseCaseFixture.h"
#include "UseCaseRecorders.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSystemPlayer.h"

#include "MediaWorker/Protocol/MediaWorkerProtocol.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "support/ScriptedVLCController.h"

#include <gtest/gtest.h>

#include <limits>

namespace vx::test {
namespace {

    // Builds a file as the store's task lists it, while file below builds it as the window keeps
    // it. Tests give the two different sizes for one path, to see which of them the model takes
    // its values from.
    TorrentImportFileEntry entry(const QString& path, qint64 size, qint64 downloaded)
    {
        TorrentImportFileEntry e;
        e.path = path;
        e.name = TorrentImportFileEntry::nameForPath(path);
        e.size = size;
        e.downloadedBytes = downloaded;
        e.isSelected = true;
        return e;
    }

    // Availability defaults to true without a look at the disk. An entry that later reads false
    // therefore shows that the model checked the save folder itself.
    TorrentPlaybackFile file(const QString& path, qint64 size, qint64 downloaded, bool available = true)
    {
        return { path, TorrentImportFileEntry::nameForPath(path), size, downloaded, available };
    }

    // Gives the tests a store they drive by hand, a task with the fixed id t1 and a save folder in
    // which they place real files. The store borrows the fixture's memory monitor and clock, so it
    // must not outlive the fixture; a store that is local to the test body meets this.
    class TorrentPlaybackWindowModelTest : public UseCaseFixture {
    protected:
        // The base's SetUp does not run for these tests. Each test that needs a store calls
        // makeStore itself, after it has written the files it wants on disk.
        void SetUp() override { }

        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runsRefreshTimer = false;
            dependencies.clock = [this] { return now(); };
            // Delayed work is dropped, not run later, and the refresh timer is off as well. A test
            // moves the store on with publishTasks, and one that waited for scheduled store work
            // would wait in vain.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }

        // The id and the save folder are the same on each call. A test that needs a second task or
        // a moved folder changes the returned copy before it publishes it.
        TorrentTaskViewState task(TorrentImportFileEntries files) const
        {
            TorrentTaskViewState t;
            t.id = QStringLiteral("t1");
            t.name = QStringLiteral("Clips");
            t.state = TorrentState::Downloading;
            t.savePath = save;
            t.files = std::move(files);
            return t;
        }

        // ASSERT_TRUE returns from this helper only, so after a failed open the calling test
        // records the failure but goes on. The file is closed when it goes out of scope, so it is
        // on disk by the time the helper returns.
        void writeFile(const QString& relativePath) const
        {
            const QString path = save + u'/' + relativePath;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("x");
        }

        QString save = savePath(QStringLiteral("player"));
        // The function handed in gives an empty optional, so no memory figures of the real process
        // enter the tests.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
    };

    TEST_F(TorrentPlaybackWindowModelTest, StartsIdleAndLimitsVolumeAndDuration)
    {
        TorrentPlaybackWindowModel model;
        EXPECT_EQ(model.phase(), TorrentPlaybackWindowModel::Phase::preparing());
        EXPECT_EQ(model.playbackVolume(), 1.0);
        EXPECT_EQ(model.playbackPosition(), 0);
        EXPECT_EQ(model.playbackDuration(), 0);
        EXPECT_FALSE(model.currentFile());
        EXPECT_TRUE(model.files().isEmpty());
        EXPECT_FALSE(model.canSeek());

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QSignalSpy volumeChanges(&model, &TorrentPlaybackWindowModel::volumeChanged);
        struct Case {
            double asked;
            double volume;
        };
        // The order matters. NaN follows 0, so the expected 1 shows that it means full volume; if
        // a bad value were just ignored, the volume would still be 0 there. The same holds for
        // infinity after 0.25.
        for (const Case c : { Case { 2, 1 }, Case { -1, 0 }, Case { nan, 1 }, Case { 0.25, 0.25 }, Case { inf, 1 } }) {
            model.setVolume(c.asked);
            EXPECT_EQ(model.playbackVolume(), c.volume) << c.asked;
        }
        // 2 gave the volume it had; then 0, 1, 0.25, 1.
        EXPECT_EQ(volumeChanges.size(), 4);
        // Asking for the volume already in force sends no signal, so the count stays at 4.
        model.setVolume(1);
        EXPECT_EQ(volumeChanges.size(), 4);

        // Without a player nothing seeks.
        model.updateDuration(90);
        // The duration is 90 here, so a target of 30 is in range. The position stays 0 because
        // there is no player, not because a zero duration limits it.
        model.seek(30);
        EXPECT_EQ(model.playbackPosition(), 0);
        // A duration that is zero, negative or not finite is ignored, not limited: the 90 set
        // above stays after each of them.
        for (const double bad : { 0.0, -5.0, nan, inf }) {
            model.updateDuration(bad);
            EXPECT_EQ(model.playbackDuration(), 90) << bad;
        }
    }

    TEST_F(TorrentPlaybackWindowModelTest, FollowsItsTaskAndRebuildsFilesOnlyWhenTheyOrTheFolderChange)
    {
        // Only the complete file is put on disk. The partial one never is, so its availability in
        // this test cannot come from finding it in the save folder.
        writeFile(QStringLiteral("Clips/done.mp4"));
        auto store = makeStore();
        const TorrentImportFileEntries entries { entry("Clips/done.mp4", 1, 1), entry("Clips/part.mkv", 100, 40) };
        const TorrentTaskViewState first = task(entries);
        store->publishTasks({ first });

        TorrentPlaybackWindowModel model;
        // Three files go in while the task lists two, so one entry has no counterpart in the task.
        // The list must keep all three in this order, because the checks below use fixed indexes.
        const TorrentPlaybackFiles base { file("Clips/done.mp4", 1, 1), file("Clips/part.mkv", 100, 40),
            file("Clips/gone.ts", 10, 0) };
        // The current file is passed with size 0, and its path is what identifies it. The model
        // then answers with the list's entry for that path, whose size is 100.
        model.configure(TorrentTaskID("t1"), file("Clips/part.mkv", 0, 0), base, first, *store);
        ASSERT_EQ(model.files().size(), 3);
        EXPECT_TRUE(model.files()[0].isLocallyAvailable);
        EXPECT_EQ(model.currentFile()->size, 100) << "the current file is the list's entry";
        EXPECT_EQ(model.files()[2], base[2]) << "an entry the task no longer lists stays as it was";

        // The spies are made after configure, so signals sent while the window is set up are not
        // counted.
        QSignalSpy fileChanges(&model, &TorrentPlaybackWindowModel::filesChanged);
        QSignalSpy taskChanges(&model, &TorrentPlaybackWindowModel::taskChanged);
        // Same files, same folder: the task is replaced, the list is not rebuilt.
        TorrentTaskViewState faster = first;
        faster.downloadRate = 5000;
        store->publishTasks({ faster });
        EXPECT_EQ(model.task()->downloadRate, 5000);
        EXPECT_EQ(taskChanges.size(), 1);
        EXPECT_EQ(fileChanges.size(), 0);

        // The complete file deleted and the partial one grown: the next rebuild
        // marks the first missing and keeps the second available, also once it
        // is complete, since it was not complete when the window opened.
        ASSERT_TRUE(QFile::remove(save + QStringLiteral("/Clips/done.mp4")));
        TorrentTaskViewState grown = faster;
        // The partial file goes from 40 to 100 of 100 bytes. This change of the list is what
        // causes the rebuild; the deletion on disk alone sends nothing to the model.
        grown.files[1].downloadedBytes = 100;
        store->publishTasks({ grown });
        ASSERT_EQ(fileChanges.size(), 1);
        EXPECT_FALSE(model.files()[0].isLocallyAvailable);
        EXPECT_TRUE(model.files()[1].isLocallyAvailable);
        EXPECT_EQ(model.files()[1].downloadedBytes, 100);

        // Another task's update changes nothing; a moved folder rebuilds.
        TorrentTaskViewState other = task({});
        other.id = QStringLiteral("t2");
        // The other task comes first in the published list, so a model that took the task by its
        // place instead of its id would show the wrong one. The model's own task is unchanged, so
        // the count stays at 1.
        store->publishTasks({ other, grown });
        EXPECT_EQ(fileChanges.size(), 1);
        writeFile(QStringLiteral("moved/Clips/done.mp4"));
        TorrentTaskViewState moved = grown;
        // The file entries are the same as before and only the folder differs. The rebuild looks
        // for the complete file under the new folder, where it was just written, and marks it
        // available again.
        moved.savePath = save + QStringLiteral("/moved");
        store->publishTasks({ moved });
        EXPECT_TRUE(model.files()[0].isLocallyAvailable);
        // A task that disappeared leaves the last values.
        store->publishTasks({});
        // An empty list is not taken as a change of the followed task, so the window can still
        // show the folder it had last.
        EXPECT_EQ(model.task()->savePath, moved.savePath);
    }

    TEST_F(TorrentPlaybackWindowModelTest, FailsOnceResetsToIdleAndStopsFollowing)
    {
        auto store = makeStore();
        const TorrentTaskViewState t = task({ entry("a.mp4", 10, 5) });
        store->publishTasks({ t });
        TorrentPlaybackWindowModel model;
        int failures = 0;
        model.setFailureHandler([&] { ++failures; });
        model.configure(TorrentTaskID("t1"), file("a.mp4", 10, 5), { file("a.mp4", 10, 5) }, t, *store);
        model.setVolume(0.5);

        LogCapture logs;
        // The first failure wins. The second call changes neither the phase nor the reason, calls
        // the handler no second time and logs no second line, so a chain of follow-up errors
        // cannot hide the first cause.
        model.fail(TorrentPlaybackFailureReason::FileMissing);
        model.fail(TorrentPlaybackFailureReason::Unavailable);
        EXPECT_EQ(model.phase(), TorrentPlaybackWindowModel::Phase::failed(TorrentPlaybackFailureReason::FileMissing));
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(logs.lines().filter("Player entered failure state").size(), 1);
        EXPECT_TRUE(logs.lines().filter("reason=fileMissing").size() == 1);

        // Preparing is the way out of a failure. The size of 0 passed here is replaced by the
        // list's 10, as the entry is looked up by its path.
        model.beginPreparing(file("a.mp4", 0, 0));
        EXPECT_EQ(model.phase(), TorrentPlaybackWindowModel::Phase::preparing());
        EXPECT_EQ(model.currentFile()->size, 10);

        // A reset also puts the volume back, from 0.5 to 1, and forgets the task's id.
        model.reset();
        EXPECT_EQ(model.phase(), TorrentPlaybackWindowModel::Phase::preparing());
        EXPECT_EQ(model.playbackVolume(), 1.0);
        EXPECT_FALSE(model.taskID());
        // The list is read after the reset, whatever it holds by then, so the comparison below
        // covers only what the publish does. Growing from 5 to 10 bytes would rebuild the list of
        // a model that still followed the store.
        TorrentPlaybackFiles filesBefore = model.files();
        TorrentTaskViewState changed = t;
        changed.files[0].downloadedBytes = 10;
        store->publishTasks({ changed });
        EXPECT_EQ(model.files(), filesBefore) << "a reset model no longer follows the store";
    }

    TEST_F(TorrentPlaybackWindowModelTest, MetadataLoaderRunsOnceAtATimeAndWaitsForCompleteLibVLCFiles)
    {
        auto store = makeStore();
        // The files cover the three cases: a partial mp4, which goes to the loader at once, a
        // partial mkv, which has to wait, and a complete mkv, which goes at once.
        const TorrentTaskViewState t = task({ entry("a.mp4", 10, 2), entry("b.mkv", 10, 4), entry("c.mkv", 10, 10) });
        store->publishTasks({ t });
        TorrentPlaybackWindowModel model;
        struct Run {
            QUuid token;
            QStringList paths;
        };
        QList<Run> runs;
        // The body never suspends, so it has returned by the time configure does. For the model
        // the loader still counts as running until finishMetadataLoader is called with its token,
        // and this lets the test decide when it ends. It has to be set before configure, which
        // starts the first run.
        model.setMetadataLoader([&](QPointer<TorrentPlaybackWindowModel>, QPointer<TorrentStore>, QUuid token,
                                    TorrentPlaybackFiles files, TorrentTaskID) -> QCoro::Task<> {
            Run run { token, {} };
            for (const TorrentPlaybackFile& f : files)
                run.paths.append(f.relativePath);
            runs.append(run);
            co_return;
        });
        const TorrentPlaybackFiles base { file("a.mp4", 10, 2), file("b.mkv", 10, 4), file("c.mkv", 10, 10) };
        model.configure(TorrentTaskID("t1"), base[0], base, t, *store);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].paths, QStringList({ "a.mp4", "c.mkv" })) << "the partial mkv waits";
        EXPECT_EQ(model.pendingMetadataFileIDs(), QSet<QString>({ "b.mkv" }));

        // It completes while the loader still runs: it waits for the next refresh.
        TorrentTaskViewState complete = t;
        complete.files[1].downloadedBytes = 10;
        store->publishTasks({ complete });
        EXPECT_EQ(runs.size(), 1);

        // An outdated loader's results are dropped; the current one's are kept.
        model.setFileDuration(QUuid::createUuid(), "a.mp4", 12);
        model.setFileDuration(runs[0].token, "c.mkv", 42);
        EXPECT_EQ(model.fileDurations(), (QHash<QString, double> { { "c.mkv", 42 } }));

        model.finishMetadataLoader(runs[0].token);
        TorrentTaskViewState faster = complete;
        // The file entries equal those of the last publish, so the new folder is what makes the
        // model refresh. With the first loader finished, that refresh starts a second run.
        faster.savePath = save + QStringLiteral("/elsewhere");
        store->publishTasks({ faster });
        ASSERT_EQ(runs.size(), 2);
        // Only the file that waited is asked for. The two files of the first run are not handed
        // out again, though a.mp4 got no duration from it.
        EXPECT_EQ(runs[1].paths, QStringList({ "b.mkv" }));

        // The duration of the current file is recorded under its path.
        model.updateDuration(90);
        EXPECT_EQ(model.fileDurations().value("a.mp4"), 90);
        // A new configuration forgets every per-file value.
        model.configure(TorrentTaskID("t1"), base[1], base, faster, *store);
        EXPECT_TRUE(model.fileDurations().isEmpty());
    }

    // Covers the player that the system's factory makes, without a store or a task. The model owns
    // each player; the test keeps a QPointer, which turns null once the player is deleted.
    class SystemPlayerPath : public ::testing::Test {
    protected:
        using Phase = TorrentPlaybackWindowModel::Phase;
        using Status = ScriptedPlayer::Status;

        SystemPlayerPath()
        {
            model.setSystemPlayerFactory([this](const QUrl&, PlaybackVideoOutput*) {
                auto made = std::make_unique<ScriptedPlayer>();
                // The pointer is noted before the unique_ptr is handed to the model, after which
                // the test has no other way to reach the player.
                players.append(made.get());
                return made;
            });
        }
        // A playing 120 s item.
        ScriptedPlayer& playing()
        {
            model.startSystemPlayback(QUrl("http://127.0.0.1:1/a.mp4"), loader);
            ScriptedPlayer& player = *players.last();
            player.becomeReady(120);
            player.report(Status::Playing);
            player.calls.clear();
            return player;
        }

        TorrentPlaybackWindowModel model;
        std::shared_ptr<RecordedFailureLoader> loader = std::make_shared<RecordedFailureLoader>();
        QList<QPointer<ScriptedPlayer>> players;
    };

    TEST_F(SystemPlayerPath, StartsBufferingPlaysAndFollowsBufferAndEnd)
    {
        // The volume is set before there is a player. The model keeps it and passes it on before
        // play, so playback does not begin at another volume.
        model.setVolume(0.5);
        model.startSystemPlayback(QUrl("http://127.0.0.1:1/a.mp4"), loader);
        ScriptedPlayer& player = *players.last();
        EXPECT_EQ(player.calls, QStringList({ "volume 0.5", "play" }));
        EXPECT_EQ(model.phase(), Phase::buffering());
        player.becomeReady(120);
        EXPECT_EQ(model.playbackDuration(), 120);
        EXPECT_EQ(model.phase(), Phase::buffering()) << "waiting to play";
        // Being ready to play is not enough to leave buffering. The phase becomes ready only when
        // the player reports that it plays.
        player.report(Status::Playing);
        EXPECT_EQ(model.phase(), Phase::ready());
        EXPECT_FALSE(model.isPlaybackPaused());
        EXPECT_TRUE(model.canSeek());

        // Reported times are limited to 0 and the duration: -1 shows as 0, and 500 shows as 120.
        Q_EMIT player.timeReported(30);
        EXPECT_EQ(model.playbackPosition(), 30);
        Q_EMIT player.timeReported(-1);
        EXPECT_EQ(model.playbackPosition(), 0);
        Q_EMIT player.timeReported(500);
        EXPECT_EQ(model.playbackPosition(), 120);

        // The buffer runs empty while ready, then the player plays again.
        player.bufferEmpty = true;
        Q_EMIT player.playbackBufferEmptyChanged();
        EXPECT_EQ(model.phase(), Phase::buffering());
        // The flag is cleared without a signal, so it is the report of playing that brings the
        // phase back to ready.
        player.bufferEmpty = false;
        player.report(Status::WaitingToPlay);
        player.report(Status::Playing);
        EXPECT_EQ(model.phase(), Phase::ready());

        // The end: ready, paused at the duration; the toggle restarts from 0.
        player.time = 120;
        player.report(Status::Paused);
        Q_EMIT player.didPlayToEnd();
        EXPECT_EQ(model.phase(), Phase::ready());
        EXPECT_TRUE(model.isPlaybackPaused());
        EXPECT_EQ(model.playbackPosition(), 120);
        EXPECT_TRUE(model.isSystemPlayerAtEnd());
        player.calls.clear();
        model.togglePlayPause();
        EXPECT_EQ(player.calls.last(), "seek 0");
        ASSERT_TRUE(model.pendingSystemSeek());
        // The restart is a seek like any other: playback continues only when the seek completes,
        // so the wish to play is stored with it.
        EXPECT_TRUE(model.pendingSystemSeek()->shouldResumePlayback);
    }

    TEST_F(SystemPlayerPath, SeeksHoldTheTargetUntilThePlayerPlaysOrStaysPaused)
    {
        ScriptedPlayer& player = playing();
        // While playing: the target at once, buffering, paused and an exact seek.
        model.seek(30);
        EXPECT_EQ(model.playbackPosition(), 30);
        EXPECT_EQ(model.phase(), Phase::buffering());
        // The player is paused and its older seeks are cancelled before the new one goes out. The
        // pause is internal, so the user interface must not show it as one the user asked for.
        EXPECT_EQ(player.calls, QStringList({ "pause", "cancel seeks", "seek 30" }));
        EXPECT_FALSE(model.isPlaybackPaused()) << "shown as resuming";
        Q_EMIT player.timeReported(3);
        EXPECT_EQ(model.playbackPosition(), 30) << "the old time is not shown while seeking";

        // A second seek before the first completes: only it counts.
        model.seek(500);
        EXPECT_EQ(model.playbackPosition(), 120) << "limited to the duration";
        // The number counts the seeks the player received in this test, from 0: 30 is number 0,
        // the limited 120 is 1, 10 is 2 and 20 is 3. Completing number 0 must not end the seek
        // that replaced it.
        player.completeSeek(0, true); // the first one's completion: a stale identifier
        EXPECT_TRUE(model.pendingSystemSeek());
        EXPECT_FALSE(model.pendingSystemSeek()->didFinishSeeking);
        player.completeSeek(1, true);
        EXPECT_EQ(player.calls.last(), "play");
        EXPECT_EQ(model.phase(), Phase::buffering()) << "the player does not play yet";
        // A seek that resumes ends in two steps, first the completion, which sends play, and then
        // the report of playing. The target is held until the second, or the bar could jump back
        // to an old time in between.
        player.report(Status::Playing);
        EXPECT_FALSE(model.pendingSystemSeek());
        EXPECT_EQ(model.phase(), Phase::ready());
        EXPECT_EQ(model.playbackPosition(), 120);

        // While paused: finished at once on completion, still paused.
        player.report(Status::Paused);
        model.seek(10);
        player.completeSeek(2, true);
        EXPECT_FALSE(model.pendingSystemSeek());
        EXPECT_EQ(model.phase(), Phase::ready());
        EXPECT_TRUE(model.isPlaybackPaused());
        EXPECT_EQ(model.playbackPosition(), 10);

        // The end while a seek is pending is ignored; a seek not finished leaves it pending.
        model.seek(20);
        Q_EMIT player.didPlayToEnd();
        EXPECT_EQ(model.phase(), Phase::buffering());
        // A completion with false means the seek did not reach its target, so neither the pending
        // seek nor the phase is settled by it.
        player.completeSeek(3, false);
        EXPECT_TRUE(model.pendingSystemSeek());
    }

    TEST_F(SystemPlayerPath, ToggleDuringASeekChangesOnlyWhetherItResumes)
    {
        ScriptedPlayer& player = playing();
        // Pausing during a seek that was to resume.
        model.seek(30);
        // The seek was to resume since the item was playing. The toggle turns that around without
        // a call for a new seek, so the completion finds nothing to start and goes straight to
        // ready.
        model.togglePlayPause();
        EXPECT_TRUE(model.isPlaybackPaused());
        EXPECT_TRUE(model.isEffectivelyPaused());
        player.completeSeek(0, true);
        EXPECT_FALSE(model.pendingSystemSeek());
        EXPECT_EQ(model.phase(), Phase::ready());
        EXPECT_TRUE(model.isPlaybackPaused());

        // Resuming during a seek that was to stay paused: playback starts at completion.
        model.seek(40);
        // Cleared so that the search for play below sees only what happens after the toggle.
        player.calls.clear();
        model.togglePlayPause();
        EXPECT_FALSE(model.isPlaybackPaused());
        EXPECT_EQ(model.phase(), Phase::buffering());
        EXPECT_FALSE(player.calls.contains("play")) << "not before the seek finished";
        // The stored wish is carried out now: play goes out at the completion, and ready follows
        // with the report of playing.
        player.completeSeek(1, true);
        EXPECT_TRUE(player.calls.contains("play"));
        player.report(Status::Playing);
        EXPECT_EQ(model.phase(), Phase::ready());
        EXPECT_EQ(model.playbackPosition(), 40);
    }

    TEST_F(SystemPlayerPath, FailuresTakeTheLoadersReasonAndLaterReportsLeaveThem)
    {
        // The loader's reason first, then the player's own (its worker
        // ended), else an item that cannot be played.
        struct Case {
            std::optional<TorrentPlaybackFailureReason> recorded;
            std::optional<TorrentPlaybackFailureReason> playersOwn;
            TorrentPlaybackFailureReason shown;
        };
        using Reason = TorrentPlaybackFailureReason;
        // Row by row: the loader's reason wins alone and also against the player's own, the
        // player's own counts when the loader has none, and with neither the format is blamed.
        for (const Case c : { Case { Reason::FileMissing, std::nullopt, Reason::FileMissing },
                 Case { Reason::FileMissing, Reason::Unavailable, Reason::FileMissing },
                 Case { std::nullopt, Reason::Unavailable, Reason::Unavailable },
                 Case { std::nullopt, std::nullopt, Reason::UnsupportedFormat } }) {
            // Each round starts afresh. Since a first failure stays, the phase has to leave it
            // through beginPreparing, or the next row would still show the reason of the one
            // before.
            model.tearDownPlayer();
            model.beginPreparing(file("a.mp4", 10, 5));
            ScriptedPlayer& player = playing();
            // The loader is shared by the rounds, so its reason is set each time, also to none,
            // and after the start, when the item is already playing.
            loader->reason = c.recorded;
            player.ownReason = c.playersOwn;
            player.status = TorrentPlaybackSystemPlayer::ItemStatus::Failed;
            Q_EMIT player.itemStatusChanged();
            EXPECT_EQ(model.phase(), Phase::failed(c.shown));
            EXPECT_EQ(player.calls.last(), "pause") << "kept, paused";
            // After a failure the system player stays in place, unlike a libVLC controller, which
            // the model lets go. This is why its later reports still arrive and have to be
            // ignored.
            EXPECT_EQ(model.player(), &player);
            // Later reports do not leave the failure.
            player.status = TorrentPlaybackSystemPlayer::ItemStatus::ReadyToPlay;
            Q_EMIT player.itemStatusChanged();
            player.bufferEmpty = true;
            Q_EMIT player.playbackBufferEmptyChanged();
            player.report(Status::Playing);
            Q_EMIT player.didPlayToEnd();
            EXPECT_EQ(model.phase(), Phase::failed(c.shown));
        }
    }

    // No player could be made (its worker did not start): the window fails
    // at once instead of waiting for a player that never comes.
    // The player's worker starts while the playback is prepared, for the
    // player the file's kind takes; a file no player takes starts none.
    TEST_F(SystemPlayerPath, APreparationWarmsUpThePlayerOfTheFilesKind)
    {
        QList<TorrentPlaybackEngineKind> warmed;
        model.setPlayerWarmUp([&](TorrentPlaybackEngineKind kind) { warmed.append(kind); });
        model.beginPreparing(file("a.mkv", 10, 5));
        model.beginPreparing(file("b.mp4", 10, 5));
        model.beginPreparing(file("c.txt", 10, 5));
        // Three preparations leave two entries: mkv gives Vlc, mp4 gives Native and c.txt adds
        // nothing. No playback is started, so the preparation alone causes the warm-up.
        EXPECT_EQ(warmed, QList<TorrentPlaybackEngineKind>({ TorrentPlaybackEngineKind::Vlc, TorrentPlaybackEngineKind::Native }));
    }

    TEST_F(SystemPlayerPath, NoPlayerFailsAsUnavailable)
    {
        // Replaces the fixture's factory, so the list of players stays empty. The helper playing
        // cannot be used here, as it takes the last entry of that list.
        model.setSystemPlayerFactory([](const QUrl&, PlaybackVideoOutput*) { return nullptr; });
        model.beginPreparing(file("a.mp4", 10, 5));
        model.startSystemPlayback(QUrl("http://127.0.0.1:1/a.mp4"), loader);
        EXPECT_EQ(model.phase(), Phase::failed(TorrentPlaybackFailureReason::Unavailable));
        EXPECT_EQ(model.player(), nullptr);
    }

    TEST_F(SystemPlayerPath, AFailureDropsThePendingSeekSoNothingRevivesIt)
    {
        ScriptedPlayer& player = playing();
        model.seek(30);
        model.fail(TorrentPlaybackFailureReason::Unavailable);
        EXPECT_FALSE(model.pendingSystemSeek());
        // The completion of the seek to 30 would normally send play, and the report of playing
        // would normally give ready. With the pending seek gone and the phase failed, neither may
        // have an effect.
        player.completeSeek(0, true);
        player.report(Status::Playing);
        model.seek(50);
        model.togglePlayPause();
        EXPECT_EQ(model.phase(), Phase::failed(TorrentPlaybackFailureReason::Unavailable));
        // The one seek is the first, to 30. The seek to 50 after the failure never reached the
        // player.
        EXPECT_EQ(player.seeks.size(), 1) << "no seek is issued on a failed model";
    }

    // Needs no fixture, as the function only looks at a status number. Loading, stalled and
    // buffering states are still on their way and an invalid or absent medium has no target to
    // reach, so none of them may end a seek.
    TEST(SystemPlayerSeekSettled, OnlyALoadedBufferedOrEndedPipelineEndsASeek)
    {
        using Status = mediaworker::SystemMediaStatus;
        struct Case {
            Status status;
            bool settled;
        };
        const Case cases[] = {
            { Status::NoMedia, false },
            { Status::LoadingMedia, false },
            { Status::LoadedMedia, true },
            { Status::StalledMedia, false },
            { Status::BufferingMedia, false },
            { Status::BufferedMedia, true },
            { Status::EndOfMedia, true },
            { Status::InvalidMedia, false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(isSeekSettled(int(c.status)), c.settled) << int(c.status);
    }

    TEST_F(SystemPlayerPath, AReplacedPlayerIsTornDownAndItsReportsIgnored)
    {
        ScriptedPlayer& first = playing();
        QPointer<ScriptedPlayer> old(&first);
        EXPECT_FALSE(model.isSystemPlayerAtEnd());
        // The item is 120 seconds long, so 0.4 seconds are left, which is inside the half second
        // that still counts as the end.
        first.time = 119.6;
        EXPECT_TRUE(model.isSystemPlayerAtEnd()) << "within half a second of the end";
        model.seek(50);
        model.beginPreparing(file("b.mp4", 10, 5));
        // Only the last three calls are compared, since the seek to 50 recorded its own before
        // them. The order matters: seeks are cancelled first, then the player pauses, and the item
        // goes last. Reading the calls here relies on the player outliving its teardown for a
        // while.
        EXPECT_EQ(first.calls.mid(first.calls.size() - 3), QStringList({ "cancel seeks", "pause", "no item" }));
        EXPECT_FALSE(model.player());
        EXPECT_FALSE(model.pendingSystemSeek());
        EXPECT_EQ(model.playbackPosition(), 0);
        EXPECT_EQ(model.playbackDuration(), 0);

        ScriptedPlayer& second = playing();
        Q_EMIT second.timeReported(7);
        // The old player may or may not be deleted by now, and both are fine. If it still exists,
        // its time of 99 and the late completion of its seek must not reach the model, which shows
        // the 7 of the new player.
        if (old) {
            Q_EMIT old->timeReported(99);
            old->seeks.first()(true);
        }
        // Runs what is queued, so a report that arrives late would still be seen by the checks
        // below.
        QCoreApplication::processEvents();
        EXPECT_EQ(model.playbackPosition(), 7);
        EXPECT_FALSE(model.pendingSystemSeek());
        // An item whose duration is not known yet is never at its end.
        second.itemDuration = std::numeric_limits<double>::quiet_NaN();
        EXPECT_FALSE(model.isSystemPlayerAtEnd());
    }

    using ScriptedController = test::ScriptedVLCController;

    // Covers the playback through a scripted libVLC controller, with a store and a task for the
    // file. The test shares ownership of each controller, so it can still look at one, and send
    // events from it, after the model has let it go.
    class LibVLCPath : public TorrentPlaybackWindowModelTest {
    protected:
        using Phase = TorrentPlaybackWindowModel::Phase;

        std::shared_ptr<TorrentPlaybackSession> session(const QString& path, std::optional<double> duration = {})
        {
            TorrentPlaybackSession::Parts parts;
            parts.taskID = TorrentTaskID("t1");
            // The size of 1000 bytes equals the one configure publishes. The byte ranges of the
            // monitor tests are counted against it.
            parts.descriptor = { 0, path, save + u'/' + path, 1000 };
            parts.source.mediaURL = QUrl("http://127.0.0.1:1/" + path);
            parts.source.streamServer = std::make_shared<IdleServer>();
            parts.initialDuration = duration;
            return std::make_shared<TorrentPlaybackSession>(std::move(parts));
        }
        void configure(TorrentStore& store, const QString& path)
        {
            const TorrentTaskViewState t = task({ entry(path, 1000, 400) });
            store.publishTasks({ t });
            model.configure(TorrentTaskID("t1"), file(path, 1000, 400), { file(path, 1000, 400) }, t, store);
            // Set after the model is configured and before a session starts, which is when the
            // model asks for a controller. A test may replace it in between.
            model.setVLCControllerFactory([this](VLCPlaybackControlling::Configuration made) {
                auto controller = std::make_shared<ScriptedController>(std::move(made));
                controller->refreshedLength = 75;
                controllers.append(controller);
                return controller;
            });
        }

        // Stands in where a session expects a server: both coroutines end without suspending, and
        // nothing is opened. The session has its media URL already, so the empty one from start
        // does not matter.
        struct IdleServer final : TorrentPlaybackRangeServer {
            QCoro::Task<QUrl> start() override { co_return QUrl(); }
            QCoro::Task<> stop() override { co_return; }
        };

        TorrentPlaybackWindowModel model;
        QList<std::shared_ptr<ScriptedController>> controllers;
    };

    TEST_F(LibVLCPath, MirrorsTheControllerAndForwardsTheUsersActions)
    {
        auto store = makeStore();
        configure(*store, "clip.mkv");
        model.setVolume(0.35);
        model.beginPreparing(file("clip.mkv", 1000, 400));
        model.start(session("clip.mkv", 12.5));
        ASSERT_EQ(controllers.size(), 1);
        ScriptedController& controller = *controllers.last();
        // Volume and duration travel in the configuration the controller is made with, so no
        // separate calls for them are recorded at the start.
        EXPECT_EQ(controller.configuration.volume, 0.35);
        EXPECT_EQ(controller.configuration.fallbackDuration, 12.5);
        EXPECT_EQ(model.vlcController(), &controller);
        EXPECT_EQ(model.phase(), Phase::buffering());
        EXPECT_FALSE(model.isPlaybackPaused());
        EXPECT_FALSE(model.canSeek()) << "no duration yet";

        controller.readyHandler();
        EXPECT_EQ(model.phase(), Phase::ready());
        controller.setBuffering(true);
        EXPECT_EQ(model.phase(), Phase::buffering());
        controller.setBuffering(false);
        EXPECT_EQ(model.phase(), Phase::ready());

        controller.length = 60;
        Q_EMIT controller.durationChanged();
        // The time is limited only below: -3 shows as 0, but 75 stays 75 although the duration is
        // 60. The system player's times are cut at the duration instead.
        controller.at = -3;
        Q_EMIT controller.positionChanged();
        EXPECT_EQ(model.playbackPosition(), 0);
        controller.at = 75;
        Q_EMIT controller.positionChanged();
        EXPECT_EQ(model.playbackPosition(), 75) << "shown as reported, past the duration";
        EXPECT_FALSE(model.canSeek()) << "the controller cannot seek yet";
        // No signal announces this; the model asks the controller at the moment of the seek.
        controller.seekable = true;
        model.seek(30);
        model.setVolume(0.5);
        model.togglePlayPause();
        // The toggle is only forwarded. The model shows paused once the controller says so, which
        // the test does by hand here.
        controller.paused = true;
        Q_EMIT controller.pausedChanged();
        EXPECT_TRUE(model.isPlaybackPaused());
        EXPECT_TRUE(model.isEffectivelyPaused());
        EXPECT_EQ(controller.calls, QStringList({ "seek 30", "volume 0.5", "toggle" }));
        // The last reported time was 75 and none has come since, so the model itself showed the
        // target as soon as the seek was made.
        EXPECT_EQ(model.playbackPosition(), 30);

        // A failure stops and forgets the controller; its later events leave the failure.
        controller.failureHandler(TorrentPlaybackFailureReason::UnsupportedFormat);
        EXPECT_EQ(model.phase(), Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat));
        EXPECT_TRUE(controller.stopped);
        EXPECT_FALSE(model.vlcController());
        controller.setBuffering(false);
        controller.readyHandler();
        EXPECT_EQ(model.phase(), Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat));
    }

    TEST_F(LibVLCPath, WithoutAControllerTheFileFailsAsUnsupported)
    {
        auto store = makeStore();
        configure(*store, "clip.mkv");
        // An empty function takes the place of the fixture's factory. Here the reason is the
        // format, whereas a system player that cannot be made gives Unavailable.
        model.setVLCControllerFactory({});
        model.beginPreparing(file("clip.mkv", 1000, 400));
        model.start(session("clip.mkv"));
        EXPECT_EQ(model.phase(), Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat));
    }

    TEST_F(LibVLCPath, ADurationKnownForTheFileShowsAtOnce)
    {
        auto store = makeStore();
        configure(*store, "clip.mkv");
        model.beginPreparing(file("clip.mkv", 1000, 400));
        // Has to come after beginPreparing, since the duration is recorded under the path of the
        // current file.
        model.updateDuration(75); // found by an earlier playback of the file
        model.start(session("clip.mkv"));
        ScriptedController& controller = *controllers.last();
        EXPECT_EQ(controller.calls, QStringList({ "fallback 75", "refresh duration" }));
        EXPECT_EQ(model.playbackDuration(), 75);
        // Another file: the controller is stopped when the model tears it down.
        model.beginPreparing(file("clip.mkv", 1000, 400));
        EXPECT_TRUE(controller.stopped);
        EXPECT_FALSE(model.vlcController());
    }

    // The container index as the test scripts it.
    class ScriptedAnalyzer final : public TorrentPlaybackMatroskaIndexAnalyzer {
    public:
        ScriptedAnalyzer()
            : TorrentPlaybackMatroskaIndexAnalyzer(QString(), 1000)
        {
        }
        // Must hold at least one answer before the analyzer is used, because the last index is
        // taken from the size.
        QList<TorrentPlaybackMatroskaIndexAnalysis> answers; // the last one repeats
        int runs = 0;
        // Ignores the ranges and the token and answers by the number of runs so far. With one
        // answer, the runs 0, 1 and 2 all read index 0. The count goes up before the answer is
        // returned, so it is the number of analyses started.
        QCoro::Task<TorrentPlaybackMatroskaIndexAnalysis> analyze(
            QList<TorrentStreamByteRange>, CancellationToken) override
        {
            const TorrentPlaybackMatroskaIndexAnalysis answer
                = answers.at(std::min<qsizetype>(runs, answers.size() - 1));
            ++runs;
            co_return answer;
        }
    };

    // Watches the loop that asks the engine for the verified ranges of the current file. The tests
    // script the engine's answers and measure progress by how often it was asked, instead of by
    // time.
    class AvailabilityMonitor : public LibVLCPath {
    protected:
        using Status = TorrentPlaybackMatroskaIndexStatus;
        using Bytes = QList<TorrentStreamByteRange>;

        int polls() const { return countingEngine.count(QStringLiteral("downloadedStreamingRanges")); }
        // Waits for `more` further passes of the monitor.
        bool passes(int more)
        {
            const int target = polls() + more;
            return waitUntil([&] { return polls() >= target; }, std::chrono::seconds(20));
        }
        std::shared_ptr<TorrentPlaybackSession> indexedSession(
            std::shared_ptr<ScriptedAnalyzer> analyzer, QList<bool> prefetchAnswers = {})
        {
            TorrentPlaybackSession::Parts parts;
            parts.taskID = TorrentTaskID("t1");
            parts.descriptor = { 0, "clip.mkv", save + "/clip.mkv", 1000 };
            parts.containerIndexAnalyzer = std::move(analyzer);
            // Without answers the session gets no prefetch function at all, which differs from one
            // that fails.
            if (!prefetchAnswers.isEmpty()) {
                parts.prefetchContainerIndexRanges = [this, prefetchAnswers](Bytes needed) -> QCoro::Task<bool> {
                    prefetched.append(needed);
                    // The request is recorded first, so the first call reads index 0 and the
                    // second index 1. With two answers a third call reads index 1 again.
                    co_return prefetchAnswers.at(
                        std::min<qsizetype>(prefetched.size() - 1, prefetchAnswers.size() - 1));
                };
            }
            return std::make_shared<TorrentPlaybackSession>(std::move(parts));
        }
        // Collects the requests of all sessions of a test and is not cleared between them, so the
        // sizes checked add up.
        QList<Bytes> prefetched;
    };

    TEST_F(AvailabilityMonitor, PublishesVerifiedRangesAndEndsOnceTheFileIsComplete)
    {
        auto store = makeStore();
        configure(*store, "clip.mkv");
        model.setAvailabilityPollInterval(std::chrono::milliseconds(10));
        auto analyzer = std::make_shared<ScriptedAnalyzer>();
        analyzer->answers = { { Status::analyzed, { { 0, 20 } }, {} } };
        // The second range goes past the end of the 1000-byte file on purpose, to show that it is
        // cut there.
        countingEngine.scriptedStreamingRanges = Bytes { { 0, 250 }, { 900, 1200 } };
        model.beginPreparing(file("clip.mkv", 1000, 400));
        model.start(indexedSession(analyzer));
        ASSERT_TRUE(passes(3));
        // No duration yet: nothing shown, but the index's ranges are kept.
        EXPECT_TRUE(model.approximatePlayableRanges().isEmpty());
        EXPECT_TRUE(model.containerPlayableRanges().isEmpty());
        EXPECT_EQ(analyzer->runs, 1) << "unchanged ranges are analysed once";
        // The ranges were kept, so they show at once, with no further pass. For 100 seconds and
        // 1000 bytes, 250 bytes are 25 seconds, and 900 to 1200 is cut to 1000 and becomes 90 to
        // 100. The index's ranges are times already and stay 0 to 20.
        model.updateDuration(100);
        using R = TorrentPlaybackBufferedRange;
        EXPECT_EQ(model.approximatePlayableRanges(), (QList<R> { { 0, 25 }, { 90, 100 } }));
        EXPECT_EQ(model.containerPlayableRanges(), (QList<R> { { 0, 20 } }));

        // One byte short of the whole file: not complete.
        countingEngine.scriptedStreamingRanges = Bytes { { 0, 500 }, { 501, 1000 } };
        ASSERT_TRUE(passes(2));
        EXPECT_FALSE(model.isCurrentFileFullyDownloaded());
        EXPECT_EQ(analyzer->runs, 2);

        // Two runs that together cover the file are the whole file.
        countingEngine.scriptedStreamingRanges = Bytes { { 500, 1000 }, { 0, 500 } };
        ASSERT_TRUE(waitUntil([&] { return model.isCurrentFileFullyDownloaded(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(model.approximatePlayableRanges().isEmpty());
        EXPECT_TRUE(model.containerPlayableRanges().isEmpty());
        EXPECT_FALSE(model.isAvailabilityMonitorRunning());
        const int after = polls();
        // Several of the 10 ms intervals long, so a loop that still ran would have asked the
        // engine again.
        QTest::qWait(60);
        EXPECT_EQ(polls(), after) << "nothing runs once the file is complete";
        // The ranges changed once more, yet the count stays at 2: a complete file needs no
        // analysis of its index.
        EXPECT_EQ(analyzer->runs, 2);

        // A libVLC player hears of it when the file completes while it plays.
        countingEngine.scriptedStreamingRanges = Bytes { { 0, 500 } };
        model.start(session("clip.mkv"));
        ASSERT_TRUE(passes(1));
        EXPECT_FALSE(controllers.last()->sourceComplete);
        countingEngine.scriptedStreamingRanges = Bytes { { 0, 1000 } };
        ASSERT_TRUE(waitUntil([&] { return controllers.last()->sourceComplete; }, std::chrono::seconds(20)));

        // Stopping the session resets what was shown.
        model.handleSessionStop(*model.fileAvailabilitySessionID());
        EXPECT_FALSE(model.isCurrentFileFullyDownloaded());
        EXPECT_FALSE(model.streamDescriptor());
    }

    TEST_F(AvailabilityMonitor, RepeatsFailedAnalysesTwiceAndAFailedPrefetchOnce)
    {
        auto store = makeStore();
        configure(*store, "clip.mkv");
        model.setAvailabilityPollInterval(std::chrono::milliseconds(10));
        // Stays the same through the first two parts, so each further analysis in them is a repeat
        // after a failure and not a reaction to new bytes.
        countingEngine.scriptedStreamingRanges = Bytes { { 0, 100 } };

        // Temporarily unreadable three times in a row: then no repeat on the same ranges.
        auto unreadable = std::make_shared<ScriptedAnalyzer>();
        unreadable->answers = { { Status::unavailable, {}, {} } };
        model.beginPreparing(file("clip.mkv", 1000, 400));
        model.start(indexedSession(unreadable));
        ASSERT_TRUE(passes(6));
        // The first attempt and two repeats make 3. Six passes leave room for more, so the count
        // shows that the model gave up and did not just run out of time.
        EXPECT_EQ(unreadable->runs, 3);

        // Index bytes needed, the first prefetch fails: analysed and fetched
        // once more, then the same ranges are not fetched again.
        auto needing = std::make_shared<ScriptedAnalyzer>();
        needing->answers = { { Status::needsIndexBytes, {}, { { 900, 1000 } } } };
        // The first prefetch fails and the second succeeds. The scripted engine never reports the
        // fetched bytes, so the same need stays, and the model must not ask for it on each pass.
        model.start(indexedSession(needing, { false, true }));
        ASSERT_TRUE(passes(6));
        EXPECT_EQ(prefetched, (QList<Bytes> { { { 900, 1000 } }, { { 900, 1000 } } }));
        EXPECT_EQ(needing->runs, 2);
        // New ranges: a new analysis, and new needed ranges start again.
        needing->answers = { { Status::needsIndexBytes, {}, { { 800, 900 } } } };
        countingEngine.scriptedStreamingRanges = Bytes { { 0, 200 } };
        ASSERT_TRUE(passes(4));
        // Two requests came from the part before and one is new. It reads the second scripted
        // answer, a success, and is not repeated in the remaining passes.
        EXPECT_EQ(prefetched.size(), 3);
        EXPECT_EQ(prefetched.last(), (Bytes { { 800, 900 } }));

        // Another session takes over: the old loop leaves the model alone.
        const QUuid first = *model.fileAvailabilitySessionID();
        model.start(session("clip.mkv"));
        EXPECT_NE(model.fileAvailabilitySessionID(), first);
    }

} // namespace
} // namespace vx::test
