// The player window over the whole chain: a loopback seeder seeds ffmpeg
// clips, the real engine client downloads them behind a real store, the real
// playback coordinator serves them (ServingTorrentPlaybackSourceFactory) and
// the presenter's model plays them in QMediaPlayer (GStreamer, under Xvfb).
#include "TorrentPlaybackWindowSwarmFixture.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // --- playing, seeking, the end and closing ----------------------------------------------

    class PlayerOverTheSwarm : public TorrentPlaybackWindowSwarmTest, public ::testing::WithParamInterface<Layout> { };

    TEST_P(PlayerOverTheSwarm, PlaysSeeksReachesTheEndAndStopsTheSessionOnClose)
    {
        const Layout layout = GetParam();
        const fs::path folder = work / "given" / "clips";
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(makeClip(folder / "movie.mp4", layout));
        const MadeTorrent torrent = seedFolder(folder);
        makeChain();
        ASSERT_NO_FATAL_FAILURE(addLeecher(torrent));
        const QString path = QStringLiteral("clips/movie.mp4");

        // Presented while the leecher still downloads it.
        present(path);
#if defined(__SANITIZE_ADDRESS__)
        // Instrumented, the leecher feeds the player so slowly that GStreamer's
        // queues give the item up ("Internal data stream error") before it plays.
        GTEST_SKIP() << "the system player is not fed fast enough under the sanitizers";
#endif
        // On a loaded machine GStreamer at times gives a slowly fed item up
        // before it plays ("Internal data stream error"): the window's retry
        // starts it afresh, once, and the failure is counted below.
        int retries = 0;
        const auto playing = [&] {
            if (model().phase().isFailed() && retries == 0) {
                ++retries;
                phases.clear();
                frames = 0;
                presenter->retry();
            }
            return model().phase().kind == Kind::Ready && frames > 0 && model().playbackPosition() >= 1;
        };
        ASSERT_TRUE(settled(playing, 120s)) << state();
        if (retries > 0)
            std::fprintf(stderr, "the player was retried once after it failed to start\n");
        // Preparing, then buffering while the player loads, then ready.
        const qsizetype buffering = phases.indexOf(Kind::Buffering);
        ASSERT_GE(buffering, 0) << "never buffering";
        EXPECT_EQ(phases.indexOf(Kind::Ready), phases.indexOf(Kind::Ready, buffering));
        EXPECT_FALSE(phases.mid(0, buffering).contains(Kind::Failed));
        ASSERT_TRUE(lastSession);
        EXPECT_EQ(coordinator->activeSession(), lastSession);
        EXPECT_EQ(lastSession->descriptor().relativePath, path);
        EXPECT_EQ(model().fileAvailabilitySessionID(), lastSession->id());

        EXPECT_FALSE(model().isPlaybackPaused());
        EXPECT_NEAR(model().playbackDuration(), kClipSeconds, 0.5);
        ASSERT_TRUE(presenter->listActivity());
        EXPECT_EQ(presenter->listActivity()->kind, TorrentPlaybackListActivity::Kind::Playing);
        EXPECT_EQ(presenter->listActivity()->taskID, taskID);

        // The picture the window paints: ffmpeg's test pattern, 640 by 360.
        const QImage image = lastFrame;
        EXPECT_EQ(image.size(), QSize(640, 360));
        const QString frameFolder = qEnvironmentVariable("VX_PLAYBACK_FRAME_DIR", sandbox.root());
        EXPECT_TRUE(image.save(
            frameFolder + QStringLiteral("/player-window-%1.png").arg(QString::fromStdString(layoutName(layout)))));

        // A seek while playing lands near its target and plays on.
        model().seek(6);
        ASSERT_TRUE(settled([&] { return readyAndSettled() && std::abs(model().playbackPosition() - 6) <= 1; }))
            << state();
        const double landed = model().playbackPosition();
        EXPECT_TRUE(settled([&] { return model().playbackPosition() >= landed + 1; })) << state();
        EXPECT_FALSE(model().isPlaybackPaused());
        EXPECT_EQ(model().phase().kind, Kind::Ready);

        // Paused: the row shows how far the file played.
        presenter->togglePlayback();
        ASSERT_TRUE(settled([&] { return model().isPlaybackPaused() && readyAndSettled(); })) << state();
        ASSERT_TRUE(presenter->listActivity());
        EXPECT_EQ(presenter->listActivity()->kind, TorrentPlaybackListActivity::Kind::Paused);
        EXPECT_NEAR(presenter->listActivity()->progress, model().playbackPosition() / model().playbackDuration(), 0.01);

        // A seek while paused lands there and stays paused.
        model().seek(2);
        model().seek(6);
        ASSERT_TRUE(settled([&] { return readyAndSettled() && std::abs(model().playbackPosition() - 6) <= 1; }))
            << state();
        spinEventLoop(1500ms);
        EXPECT_TRUE(model().isPlaybackPaused());
        EXPECT_EQ(model().phase().kind, Kind::Ready);
        EXPECT_NEAR(model().playbackPosition(), 6, 1) << state();
        ASSERT_TRUE(presenter->listActivity());
        EXPECT_EQ(presenter->listActivity()->kind, TorrentPlaybackListActivity::Kind::Paused);
        EXPECT_NEAR(presenter->listActivity()->progress, model().playbackPosition() / model().playbackDuration(), 0.01);

        // Played to its end: paused at the duration, ready.
        model().seek(model().playbackDuration() - 2);
        presenter->togglePlayback();
        ASSERT_TRUE(settled([&] { return model().isSystemPlayerAtEnd(); })) << state();
        ASSERT_TRUE(settled([&] { return model().isPlaybackPaused() && readyAndSettled(); })) << state();
        EXPECT_NEAR(model().playbackPosition(), model().playbackDuration(), 0.5) << state();
        ASSERT_TRUE(presenter->listActivity());
        EXPECT_EQ(presenter->listActivity()->kind, TorrentPlaybackListActivity::Kind::Paused);
        EXPECT_NEAR(presenter->listActivity()->progress, 1, 0.05);

        // The toggle there starts over from the beginning.
        presenter->togglePlayback();
        ASSERT_TRUE(settled([&] { return !model().isPlaybackPaused() && model().playbackPosition() < 3; })) << state();
        ASSERT_TRUE(settled([&] { return readyAndSettled() && model().playbackPosition() >= 1; })) << state();
        EXPECT_FALSE(model().isPlaybackPaused());
        EXPECT_LT(model().playbackPosition(), 6) << state();

        // Closing the window ends the session as asked for.
        const std::shared_ptr<TorrentPlaybackSession> session = coordinator->activeSession();
        ASSERT_TRUE(session);
        presenter->window()->close();
        EXPECT_EQ(presenter->listActivity(), std::nullopt);
        runToEnd(presenter->waitForSessionStops());
        ASSERT_TRUE(settled([&] { return coordinator->activeSession() == nullptr; }));
        EXPECT_EQ(session->stopReason(), TorrentPlaybackStopReason::Requested);
        EXPECT_EQ(presenter->listActivity(), std::nullopt);
        EXPECT_FALSE(model().player());
        EXPECT_TRUE(modalAlerts.isEmpty()) << modalAlerts.join(u'\n').toStdString();
        EXPECT_EQ(failureStatusCount(QStringLiteral("unsupported_format"))
                + failureStatusCount(QStringLiteral("file_unavailable")),
            retries);
    }

    const auto kLayoutName = [](const ::testing::TestParamInfo<Layout>& info) { return layoutName(info.param); };
    INSTANTIATE_TEST_SUITE_P(
        Layouts, PlayerOverTheSwarm, ::testing::Values(Layout::IndexInFront, Layout::IndexAtTheEnd), kLayoutName);

    // --- the verified-range monitor on a slow download ---------------------------------------

    TEST_F(TorrentPlaybackWindowSwarmTest, PlayableRangesFollowTheVerifiedPiecesUntilTheFileIsComplete)
    {
        const fs::path folder = work / "given" / "slow";
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(makeClip(folder / "movie.mp4", Layout::IndexInFront));
        const qint64 size = qint64(fs::file_size(folder / "movie.mp4"));
        // Several seconds for the whole file.
        seeder.setUploadRateLimit(100 * 1024);
        const MadeTorrent torrent = seedFolder(folder);
        makeChain();
        model().setAvailabilityPollInterval(100ms);
        ASSERT_NO_FATAL_FAILURE(addLeecher(torrent));

        // Every turn of the loop: while the file is incomplete the ranges
        // shown are the verified runs the engine last reported, mapped onto
        // the duration in proportion.
        int partialSamples = 0;
        int mismatches = 0;
        std::string firstMismatch;
        QList<TorrentStreamByteRange> lastSeen;
        const auto check = [&] {
            TorrentPlaybackWindowModel& m = model();
            if (m.isCurrentFileFullyDownloaded() || !answers.lastRanges || !m.streamDescriptor())
                return;
            const QList<TorrentStreamByteRange>& ranges = *answers.lastRanges;
            const auto expected = estimatedPlayableRanges(ranges, size, m.playbackDuration());
            if (m.approximatePlayableRanges() != expected && ++mismatches == 1)
                firstMismatch = describe(m.approximatePlayableRanges()) + " for " + describe(expected);
            // The engine reports whole pieces, the last one ending with the file.
            for (const TorrentStreamByteRange& range : ranges) {
                EXPECT_EQ(range.start % kPiece, 0);
                EXPECT_TRUE(range.end % kPiece == 0 || range.end == size) << range.end;
            }
            if (m.playbackDuration() > 0 && !expected.isEmpty() && ranges != lastSeen) {
                const auto merged = normalizedByteRanges(ranges);
                if (!(merged.size() == 1 && merged.first().start == 0 && merged.first().end == size))
                    ++partialSamples;
            }
            lastSeen = ranges;
        };
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, check);
        sampler.start(20);

        // The model follows a session of the file without a player, so the
        // monitor is seen alone; the duration is the clip's, as the player
        // reports it.
        const TorrentPlaybackFile file { QStringLiteral("slow/movie.mp4"), QStringLiteral("movie.mp4"), size, 0, true };
        model().configure(taskID, file, { file }, taskState, *store);
        const auto descriptor = runToEnd(engine.streamFileDescriptor(taskID, file.relativePath));
        ASSERT_TRUE(descriptor);
        ASSERT_EQ(descriptor->size, size);
        TorrentPlaybackSession::Parts parts;
        parts.taskID = taskID;
        parts.descriptor = *descriptor;
        const auto session = std::make_shared<TorrentPlaybackSession>(std::move(parts));
        model().start(session);
        model().updateDuration(kClipSeconds);
        EXPECT_TRUE(model().isAvailabilityMonitorRunning());
        EXPECT_FALSE(model().player());
        ASSERT_TRUE(settled([&] { return model().isCurrentFileFullyDownloaded(); }, 120s)) << state();
        sampler.stop();
        EXPECT_EQ(mismatches, 0) << firstMismatch;
        EXPECT_GE(partialSamples, 3) << "the download was never seen in part";

        // Complete: the ranges clear and the monitor ends with that pass.
        EXPECT_TRUE(model().approximatePlayableRanges().isEmpty()) << describe(model().approximatePlayableRanges());
        EXPECT_TRUE(model().containerPlayableRanges().isEmpty());
        EXPECT_FALSE(model().isAvailabilityMonitorRunning());
        const int calls = countingEngine.count(QStringLiteral("downloadedStreamingRanges"));
        EXPECT_GE(calls, partialSamples);
        spinEventLoop(2s);
        EXPECT_EQ(countingEngine.count(QStringLiteral("downloadedStreamingRanges")), calls);
        EXPECT_TRUE(model().isCurrentFileFullyDownloaded());
        EXPECT_NE(model().phase().kind, Kind::Failed) << state();
        EXPECT_TRUE(filesEqual(folder / "movie.mp4", leecherPath(QStringLiteral("slow/movie.mp4"))));
    }

    // --- files the player cannot play ----------------------------------------------------------

    TEST_F(TorrentPlaybackWindowSwarmTest, FilesThePlayerCannotPlayFailOnceAndStayUntouched)
    {
        const fs::path folder = work / "given" / "bad";
        fs::create_directories(folder);
        const fs::path scratch = work / "scratch";
        fs::create_directories(scratch);
        {
            QByteArray noise(512 * 1024, '\0');
            std::mt19937 random(7);
            for (char& byte : noise)
                byte = char(random() & 0xff);
            QFile file(QString::fromStdString((folder / "noise.mp4").string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(noise), noise.size());
        }
        {
            ASSERT_NO_FATAL_FAILURE(makeClip(scratch / "whole.mp4", Layout::IndexAtTheEnd));
            const QByteArray whole = readAll(scratch / "whole.mp4");
            QFile file(QString::fromStdString((folder / "truncated.mp4").string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray front = whole.left(whole.size() * 6 / 10);
            ASSERT_EQ(file.write(front), front.size());
        }
        {
            QFile file(QString::fromStdString((folder / "notes.xyz").string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(100 * 1024, 'x'));
        }
        const MadeTorrent torrent = seedFolder(folder);
        makeChain();
        ASSERT_NO_FATAL_FAILURE(addLeecher(torrent));

        const QStringList names { "noise.mp4", "truncated.mp4", "notes.xyz" };
        ASSERT_TRUE(settled(
            [&] {
                return std::all_of(names.begin(), names.end(), [&](const QString& name) {
                    return filesEqual(folder / name.toStdString(), leecherPath("bad/" + name));
                });
            },
            90s))
            << "the download never completed";
        QHash<QString, QByteArray> before;
        for (const QString& name : names)
            before.insert(name, hashOf(leecherPath("bad/" + name)));

        // The media files: a session serves them and the player gives up.
        for (const QString& name : { QStringLiteral("noise.mp4"), QStringLiteral("truncated.mp4") }) {
            SCOPED_TRACE(name.toStdString());
            lastSession.reset();
            const qint64 shownBefore = qint64(recorded->named(QStringLiteral("player_status_shown")).size());
            present("bad/" + name);
            ASSERT_TRUE(settled([&] { return model().phase().isFailed(); })) << state();
            ASSERT_TRUE(lastSession) << "no session was served";
            const std::shared_ptr<TorrentPlaybackResourceLoader> loader = lastSession->source().resourceLoader;
            ASSERT_TRUE(loader);
            const TorrentPlaybackFailureReason expected
                = loader->recordedFailureReason().value_or(TorrentPlaybackFailureReason::UnsupportedFormat);
            EXPECT_EQ(model().phase(), TorrentPlaybackWindowModel::Phase::failed(expected)) << state();
            EXPECT_EQ(presenter->listActivity(), std::nullopt);
            ASSERT_TRUE(settled([&] { return coordinator->activeSession() == nullptr; }));
            EXPECT_EQ(lastSession->stopReason(), TorrentPlaybackStopReason::PlaybackFailed);
            spinEventLoop(500ms);
            EXPECT_TRUE(model().phase().isFailed());

            // Told once, with the failure's type; the rest is "buffering".
            const auto shown = recorded->named(QStringLiteral("player_status_shown"));
            QStringList types;
            for (auto event = shown.begin() + shownBefore; event != shown.end(); ++event)
                types.append(event->parameters.value(QStringLiteral("status_type")).toString());
            EXPECT_EQ(types.count(statusType(expected)), 1) << types.join(u',').toStdString();
            EXPECT_EQ(types.count(statusType(expected)) + types.count(QStringLiteral("buffering")), types.size())
                << types.join(u',').toStdString();
            presenter->window()->close();
            runToEnd(presenter->waitForSessionStops());
        }

        // No player takes the file: it fails before any session is prepared.
        const int lookups = coordinatorEngine.count(QStringLiteral("streamFileDescriptor"));
        const qint64 unsupportedBefore = failureStatusCount(QStringLiteral("unsupported_format"));
        lastSession.reset();
        present(QStringLiteral("bad/notes.xyz"));
        ASSERT_TRUE(settled([&] { return model().phase().isFailed(); })) << state();
        EXPECT_EQ(model().phase(),
            TorrentPlaybackWindowModel::Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat));
        EXPECT_EQ(failureStatusCount(QStringLiteral("unsupported_format")), unsupportedBefore + 1);
        spinEventLoop(500ms);
        EXPECT_FALSE(lastSession);
        EXPECT_EQ(coordinator->activeSession(), nullptr);
        EXPECT_FALSE(coordinator->hasPendingPreparation());
        EXPECT_EQ(coordinatorEngine.count(QStringLiteral("streamFileDescriptor")), lookups);
        EXPECT_FALSE(model().player());
        presenter->window()->close();
        runToEnd(presenter->waitForSessionStops());

        for (const QString& name : names)
            EXPECT_EQ(hashOf(leecherPath("bad/" + name)), before.value(name)) << name.toStdString();
        EXPECT_TRUE(modalAlerts.isEmpty()) << modalAlerts.join(u'\n').toStdString();
    }

} // namespace
} // namespace vx::test
