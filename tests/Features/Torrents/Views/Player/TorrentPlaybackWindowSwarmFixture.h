// The player window over the whole chain, shared by the swarm suites: a
// loopback seeder seeds ffmpeg clips, the real engine client downloads them
// behind a real store, the real playback coordinator serves them
// (ServingTorrentPlaybackSourceFactory) and the presenter's model plays them
// (QMediaPlayer on GStreamer, and libVLC when a suite hands in its factory).
#pragma once

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"
#include "Features/Torrents/Playback/TorrentPlaybackServingSourceFactory.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "UseCaseFixture.h"
#include "support/ForwardingEngineClient.h"
#include "support/QtPrinters.h"
#include "support/RecordedAnalytics.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

namespace vx::test {
namespace {

    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    using Kind = TorrentPlaybackWindowModel::Phase::Kind;

    // The slow-download test checks range bounds as multiples of this, so it has to stay the piece
    // size seedFolder() builds torrents with.
    constexpr int kPiece = 64 * 1024;
    // Both the length asked of ffmpeg and the duration the suites expect. They seek to 2, to 6 and
    // to two seconds before the end, so a much shorter clip would break them.
    constexpr double kClipSeconds = 12;

    // Hands the store's use cases the engine's answers and remembers the last
    // verified ranges it gave for the file, as the monitor saw them.
    class AnswerRecordingEngine final : public ForwardingEngineClient {
    public:
        using ForwardingEngineClient::ForwardingEngineClient;

        // Unset until the first answer arrives, which differs from an answer without ranges; the
        // slow-download test skips its samples while it is unset. One slot serves every task and
        // file, so follow one file at a time.
        std::optional<QList<TorrentStreamByteRange>> lastRanges;

        // The answer is stored before it is returned, so a caller never acts on ranges that are
        // not yet recorded here. If the inner call throws, the previous answer stays.
        QCoro::Task<QList<TorrentStreamByteRange>> downloadedStreamingRanges(
            TorrentTaskID task, qint64 fileIndex) override
        {
            auto call = inner_.downloadedStreamingRanges(std::move(task), fileIndex);
            QList<TorrentStreamByteRange> ranges = co_await call;
            lastRanges = ranges;
            co_return ranges;
        }
    };

    // Where the mp4's moov box lies relative to mdat. A player needs moov to find the samples, so
    // with the index at the end it has to read the file's tail before it can start.
    enum class Layout { IndexAtTheEnd, IndexInFront };

    // Used as a gtest parameter name, which may hold only letters, digits and underscores, and as
    // part of the saved picture's file name.
    inline std::string layoutName(Layout layout)
    {
        return layout == Layout::IndexAtTheEnd ? "IndexAtTheEnd" : "IndexInFront";
    }

    // A file that cannot be opened gives the same empty array as an empty file.
    inline QByteArray readAll(const fs::path& path)
    {
        QFile file(QString::fromStdString(path.string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A missing file hashes like an empty one, so establish that the file is there first; the
    // bad-files test waits for filesEqual() before it takes its hashes.
    inline QByteArray hashOf(const fs::path& path)
    {
        return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex();
    }

    // The status_type the presenter reports for a failure.
    inline QString statusType(TorrentPlaybackFailureReason reason)
    {
        // Without a default label the compiler can warn when a new reason has no case; at run time
        // such a value falls through to the empty string.
        switch (reason) {
        case TorrentPlaybackFailureReason::UnsupportedFormat:
            return QStringLiteral("unsupported_format");
        case TorrentPlaybackFailureReason::Unavailable:
            return QStringLiteral("file_unavailable");
        case TorrentPlaybackFailureReason::FileMissing:
            return QStringLiteral("file_missing");
        }
        return {};
    }

    // Text for failure messages: half-open ranges in list order, or "none", so that an empty list
    // does not print as a blank.
    inline std::string describe(const QList<TorrentPlaybackBufferedRange>& ranges)
    {
        std::string text;
        for (const TorrentPlaybackBufferedRange& range : ranges)
            text += "[" + std::to_string(range.start) + ", " + std::to_string(range.end) + ") ";
        return text.empty() ? "none" : text;
    }

    // Calls build on each other: choose the libVLC parts if wanted, makeChain(), addLeecher() with
    // what seedFolder() returned, then present(). addLeecher() needs the store, and present()
    // needs the presenter and the task state.
    class TorrentPlaybackWindowSwarmTest : public UseCaseFixture {
    protected:
        void SetUp() override
        {
            UseCaseFixture::SetUp();
            // Qt picks its media backend from this variable; the fixture only checks it. A failure
            // here skips the test body but still runs TearDown(), with no presenter or store made.
            ASSERT_EQ(qEnvironmentVariable("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
        }

        void TearDown() override
        {
            // The window closes and its session stops finish while the presenter, the store and
            // the event loop still work; the coordinator is stopped after that, even when
            // makeChain() never ran.
            if (presenter) {
                if (presenter->window())
                    presenter->window()->close();
                runToEnd(presenter->waitForSessionStops());
            }
            runToEnd(coordinator->stop(std::nullopt, TorrentPlaybackStopReason::Requested));
            // The presenter goes before the store because present() hands it the store by
            // reference.
            presenter.reset();
            store.reset();
            UseCaseFixture::TearDown();
        }

        // --- payloads ----------------------------------------------------------------------

        // 12 s of ffmpeg's test picture with a tone, H.264 and AAC in mp4;
        // without faststart ffmpeg writes the index after the media data.
        static void makeClip(const fs::path& path, Layout layout)
        {
            // 12.0 prints as "12", so both sources end together and the picture has 12 * 25 = 300
            // frames.
            const QString length = QString::number(kClipSeconds);
            // "-g 25" at 25 frames a second puts keyframes at most one second apart, in line with
            // the one second the suites allow a seek to miss by.
            QStringList arguments { "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=size=640x360:rate=25:duration=" + length, "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=" + length, "-map", "0:v", "-map", "1:a", "-c:v",
                "libx264", "-g", "25", "-b:v", "1500k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k" };
            if (layout == Layout::IndexInFront)
                arguments << "-movflags"
                          << "+faststart";
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"), arguments << QString::fromStdString(path.string()));
            // Also false when ffmpeg cannot be started. An ASSERT leaves only this function, so
            // callers wrap makeClip() in ASSERT_NO_FATAL_FAILURE to stop the test too.
            ASSERT_TRUE(ffmpeg.waitForFinished(120000));
            ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
            const QByteArray bytes = readAll(path);
            // Compares the first places of the two box names: moov at 36 and mdat at 9000 give
            // false, which is right for IndexInFront and fails for IndexAtTheEnd.
            ASSERT_EQ(bytes.indexOf("moov") > bytes.indexOf("mdat"), layout == Layout::IndexAtTheEnd);
        }

        // A v1 torrent of 64 KiB pieces over the files of `folder` (named
        // like the torrent), announced to the loopback tracker and seeded.
        MadeTorrent seedFolder(const fs::path& folder)
        {
            // The folder's name becomes the first part of the torrent's paths: a folder "clips"
            // gives "clips/movie.mp4", the form present() and leecherPath() take.
            MadeTorrent torrent = makeTorrentOverFiles(work, folder,
                { .name = folder.filename().string(),
                    .layout = TorrentLayout::v1,
                    .trackers = { tracker.announceURL() },
                    .pieceSize = kPiece });
            seeder.seed(torrent);
            // A leecher that announces before the seeder is known gets no peer and may wait a
            // whole announce interval for the next try. EXPECT is used because ASSERT cannot
            // return from a function with a result.
            EXPECT_TRUE(pollUntil([&] { return tracker.peerCount(torrent.v1Hex) > 0; }))
                << "the seeder never announced";
            return torrent;
        }

        // The torrent added to the engine into a fresh save folder and
        // started; the store publishes its task.
        void addLeecher(const MadeTorrent& torrent)
        {
            save = savePath(QString::fromStdString(torrent.name));
            taskID = addToEngine(torrent, save);
            ASSERT_FALSE(taskID.rawValue.isEmpty());
            runToEnd(engine.resumeTorrent(taskID));
            // Filled by hand since the store's refresh timer is off. Nothing here updates it
            // later, so the task still reads Downloading once the files are complete.
            taskState.id = taskID.rawValue;
            taskState.name = QString::fromStdString(torrent.name);
            taskState.state = TorrentState::Downloading;
            taskState.savePath = save;
            store->publishTasks({ taskState });
        }

        // Takes the path with the torrent's name in front, and is meaningful only after
        // addLeecher() has set the save folder.
        fs::path leecherPath(const QString& relativePath) const
        {
            return fs::path(save.toStdString()) / relativePath.toStdString();
        }

        // --- the chain ---------------------------------------------------------------------

        // The store's use cases reach the engine through the answer recorder
        // and the counting client; the coordinator through a counter of its own.
        void makeChain()
        {
            // These calls pass through answers, then countingEngine, so an answer is both counted
            // and recorded.
            auto useCases = makeContainer(coordinator, &answers);
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runsRefreshTimer = false;
            dependencies.clock = [this] { return now(); };
            // Drops the callback, so work the store puts off never runs during a test.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            store = std::make_unique<TorrentStore>(std::move(useCases), std::move(dependencies));

            TorrentPlaybackWindowPresenter::Dependencies parts;
            parts.playback = coordinator;
            // A plain pointer: the service belongs to the fixture and has to outlive the
            // presenter.
            parts.analytics = recordedService.get();
            parts.alerts.riskLevel = [](const QString&) { return std::optional<TorrentSecurityRiskLevel>(); };
            // Records the text and dismisses the box instead of running it, as a modal loop would
            // hold up the test with nobody to answer.
            parts.alerts.runModal = [this](QMessageBox& box) {
                modalAlerts.append(box.text());
                box.reject();
            };
            // Taken over here, so setting either libVLC member after makeChain() does not reach
            // this presenter.
            parts.vlcControllers = vlcControllers;
            parts.durationProbe = durationProbe;
            presenter = std::make_unique<TorrentPlaybackWindowPresenter>(std::move(parts));
            TorrentPlaybackWindowModel& model = presenter->model();
            // Keeps the kind of each change in order, without a failure's reason. The model is the
            // context object, so the connection ends with it.
            QObject::connect(&model, &TorrentPlaybackWindowModel::phaseChanged, &model, [this] {
                TorrentPlaybackWindowModel& model = presenter->model();
                phases.append(model.phase().kind);
                // The session the model plays, kept past its stop.
                if (coordinator->activeSession())
                    lastSession = coordinator->activeSession();
            });
            QObject::connect(
                &model.systemVideoOutput(), &PlaybackFrameRelay::frameReady, &model, [this](const QImage& frame) {
                    // Null images are not counted, so a count above zero means a real picture
                    // arrived.
                    if (frame.isNull())
                        return;
                    ++frames;
                    // A copy: the worker's slot goes back at once.
                    lastFrame = frame.copy();
                });
        }

        static TorrentPlaybackFile playbackFile(const QString& relativePath, qint64 size = 0)
        {
            // The name is the part after the last slash: "clips/movie.mp4" gives "movie.mp4". The
            // size stays 0 where the caller does not know it.
            return { relativePath, relativePath.section(u'/', -1), size, 0, true };
        }

        void present(const QString& relativePath)
        {
            const TorrentPlaybackFile file = playbackFile(relativePath);
            presenter->present(file, { file }, taskState, *store);
        }

        // As the task list asks: the file and the task's playable files.
        void present(const QString& relativePath, const TorrentPlaybackFiles& files)
        {
            // A listed file keeps its own entry, size included; an unlisted one is presented with
            // size 0 beside the unchanged list.
            const auto listed = std::find_if(files.begin(), files.end(),
                [&](const TorrentPlaybackFile& file) { return file.relativePath == relativePath; });
            presenter->present(listed != files.end() ? *listed : playbackFile(relativePath), files, taskState, *store);
        }

        TorrentPlaybackWindowModel& model() { return presenter->model(); }

        // Returns false on timeout instead of failing, so wrap it in ASSERT_TRUE or EXPECT_TRUE
        // and stream state() to see where the player stood.
        bool settled(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
        {
            return waitUntil(done, timeout);
        }
        // Ready, no seek pending.
        bool readyAndSettled() { return model().phase().kind == Kind::Ready && !model().pendingSystemSeek(); }

        std::string state()
        {
            TorrentPlaybackWindowModel& m = model();
            std::string text = "phase " + std::to_string(int(m.phase().kind)) + ", "
                + (m.isPlaybackPaused() ? "paused" : "playing") + " at " + std::to_string(m.playbackPosition()) + " of "
                + std::to_string(m.playbackDuration()) + " s";
            if (m.phase().isFailed())
                text += " (" + toString(m.phase().reason).toStdString() + ")";
            // Null when the model has no system player, as in the slow-download test, which starts
            // a session without one.
            if (TorrentPlaybackSystemPlayer* player = m.player()) {
                text += ", item status " + std::to_string(int(player->itemStatus())) + ", time control "
                    + std::to_string(int(player->timeControlStatus()));
            }
            return text;
        }

        // Counts from the start of the test, so compare with an earlier count, or with the retries
        // made, rather than with a fixed number.
        qint64 failureStatusCount(const QString& type) const
        {
            const auto shown = recorded->named(QStringLiteral("player_status_shown"));
            return std::count_if(shown.begin(), shown.end(), [&](const RecordedAnalytics::Event& event) {
                return event.parameters.value(QStringLiteral("status_type")).toString() == type;
            });
        }

        // Declaration order matters from here on: the coordinator takes this client by reference,
        // and members are destroyed in reverse, so the presenter and the store go before what they
        // use.
        CountingEngineClient coordinatorEngine { engineClient };
        AnswerRecordingEngine answers { countingEngine };
        std::shared_ptr<TorrentPlaybackCoordinator> coordinator = std::make_shared<TorrentPlaybackCoordinator>(
            coordinatorEngine, std::make_shared<ServingTorrentPlaybackSourceFactory>());
        std::shared_ptr<RecordedAnalytics> recorded = std::make_shared<RecordedAnalytics>();
        std::unique_ptr<AnalyticsService> recordedService = makeRecordedAnalyticsService(
            recorded, sandbox.path(QStringLiteral("Preferences/analytics.ini")), [this] { return now(); });
        // The snapshot function returns nothing, so the store's monitor gets no reading of the
        // test process's real memory.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        std::unique_ptr<TorrentStore> store;
        std::unique_ptr<TorrentPlaybackWindowPresenter> presenter;
        // The libVLC player's parts for makeChain(); none: libVLC files cannot play.
        VLCPlaybackControllerFactory vlcControllers;
        TorrentPlaybackWindowModel::DurationProbe durationProbe;
        // The application's libVLC player and probe, in their media workers.
        void useTheApplicationsLibVLC()
        {
            // Call before makeChain(). The factory and the probe share one library instance, and
            // the probe's copy of the pointer keeps it alive.
            const std::shared_ptr<VLCMediaPlayerLibrary> vlc = sharedVLCMediaPlayerLibrary();
            vlcControllers = makeVLCPlaybackControllerFactory(vlc);
            durationProbe = [vlc](QUrl location, double timeoutSeconds) {
                return VLCPlaybackController::probeDuration(vlc, std::move(location), timeoutSeconds);
            };
        }

        QString save;
        TorrentTaskID taskID;
        TorrentTaskViewState taskState;
        QStringList modalAlerts;
        QList<Kind> phases;
        std::shared_ptr<TorrentPlaybackSession> lastSession;
        // Grows over the whole test; the playing test sets it to 0 before its retry so that only
        // pictures of the new attempt count.
        int frames = 0;
        QImage lastFrame;
    };

} // namespace
} // namespace vx::test
