// The player window's metadata loader and per-file rates over a real store
// and the real engine client: ffmpeg clips in a torrent whose save folder
// holds some of them, checked by the engine, read by a hidden QMediaPlayer on
// GStreamer; the libVLC probe and player are scripted.
#include "Features/Torrents/Playback/Player/TorrentPlaybackMetadataLoader.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackRanges.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSource.h"
#include "MediaWorker/Protocol/MediaWorkerProtocol.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "UseCaseFixture.h"
#include "UseCaseRecorders.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "support/ScriptedVLCController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

namespace vx::test {
namespace {

    using namespace std::chrono_literals;
    namespace fs = std::filesystem;

    void runFfmpeg(const QStringList& arguments)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-loglevel", "error", "-y" } + arguments);
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    QString text(const fs::path& path)
    {
        return QString::fromStdString(path.string());
    }

    // ffmpeg's test picture, its hue turning 90° a second so that every pixel
    // changes, 320 × 240 at 25 frames a second, a key frame each second.
    void makeClip(const fs::path& path, double seconds)
    {
        runFfmpeg({ "-f", "lavfi", "-i", QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(seconds), "-vf",
            "hue=h=90*t", "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p", text(path) });
    }

    // The clip's picture at `seconds` as ffmpeg decodes it.
    QImage frameAt(const fs::path& clip, double seconds, const fs::path& out)
    {
        runFfmpeg({ "-i", text(clip), "-ss", QString::number(seconds), "-frames:v", "1", text(out) });
        return QImage(text(out));
    }

    // Mean difference of the two pictures' channels, 0 to 255, `b` scaled to `a`.
    double difference(const QImage& a, const QImage& b)
    {
        const QImage left = a.convertToFormat(QImage::Format_RGB888);
        const QImage right = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB888);
        double sum = 0;
        for (int y = 0; y < left.height(); ++y) {
            const uchar* l = left.constScanLine(y);
            const uchar* r = right.constScanLine(y);
            for (int x = 0; x < left.width() * 3; ++x)
                sum += std::abs(int(l[x]) - int(r[x]));
        }
        return sum / (double(left.width()) * left.height() * 3);
    }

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

    TorrentPlaybackFile playable(const TorrentImportFileEntry& e)
    {
        return { e.path, e.name, e.size, e.downloadedBytes, true };
    }

    struct IdleServer final : TorrentPlaybackRangeServer {
        QCoro::Task<QUrl> start() override { co_return QUrl(); }
        QCoro::Task<> stop() override { co_return; }
    };

    class TorrentPlaybackMetadataTest : public UseCaseFixture {
    protected:
        void SetUp() override
        {
            UseCaseFixture::SetUp();
            ASSERT_EQ(qEnvironmentVariable("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
        }

        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runsRefreshTimer = false;
            dependencies.clock = [this] { return now(); };
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }

        // A torrent over the files of work/<name> (pieces of 16 KiB, each file
        // starting on a piece), added to the engine over a save folder that
        // holds the files named in `present`, and checked.
        void addTorrent(const QString& name, const QStringList& present)
        {
            torrentName = name;
            const fs::path folder = work / name.toStdString();
            torrent = makeTorrentOverFiles(
                work, folder, { .name = name.toStdString(), .layout = TorrentLayout::hybrid, .pieceSize = 16 * 1024 });
            save = savePath(name);
            QDir().mkpath(save + u'/' + name);
            for (const QString& file : present)
                copyIn(file);
            taskID = addToEngine(torrent, save);
            ASSERT_FALSE(taskID.rawValue.isEmpty());
            runToEnd(engine.resumeTorrent(taskID));
            for (const QString& file : present)
                ASSERT_TRUE(waitUntil([&] { return isVerified(file); }, 60s)) << file.toStdString();
        }

        void copyIn(const QString& file) const
        {
            fs::copy_file(work / torrentName.toStdString() / file.toStdString(), clipInSave(file),
                fs::copy_options::overwrite_existing);
        }
        fs::path clip(const QString& file) const { return work / torrentName.toStdString() / file.toStdString(); }
        fs::path clipInSave(const QString& file) const
        {
            return fs::path(save.toStdString()) / torrentName.toStdString() / file.toStdString();
        }
        QString path(const QString& file) const { return torrentName + u'/' + file; }

        bool isVerified(const QString& file)
        {
            const auto descriptor = runToEnd(engine.streamFileDescriptor(taskID, path(file)));
            if (!descriptor)
                return false;
            const auto ranges
                = normalizedByteRanges(runToEnd(engine.downloadedStreamingRanges(taskID, descriptor->fileIndex)));
            return ranges.size() == 1 && ranges[0].start == 0 && ranges[0].end == descriptor->size;
        }

        // The task as the store publishes it: the files with their sizes,
        // those named in `complete` downloaded.
        TorrentTaskViewState taskState(const QStringList& files, const QStringList& complete) const
        {
            TorrentTaskViewState t;
            t.id = taskID.rawValue;
            t.name = torrentName;
            t.state = TorrentState::Downloading;
            t.savePath = save;
            for (const QString& file : files) {
                const qint64 size = fs::exists(clip(file)) ? qint64(fs::file_size(clip(file))) : 1000;
                t.files.append(entry(path(file), size, complete.contains(file) ? size : 0));
            }
            return t;
        }

        void configure(TorrentPlaybackWindowModel& model, const TorrentTaskViewState& task, int current = 0)
        {
            TorrentPlaybackFiles files;
            for (const TorrentImportFileEntry& e : task.files)
                files.append(playable(e));
            store->publishTasks({ task });
            model.configure(taskID, files[current], files, task, *store);
        }

        bool loaderEnds(TorrentPlaybackWindowModel& model)
        {
            return waitUntil([&] { return !model.isMetadataLoaderRunning(); }, 90s);
        }

        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        QString torrentName;
        MadeTorrent torrent;
        QString save;
        TorrentTaskID taskID;
        std::unique_ptr<TorrentStore> store;
    };

    TEST_F(TorrentPlaybackMetadataTest, ReadsCompleteFilesOnlyAndTheRestOnceVerified)
    {
        const fs::path folder = work / "Clips";
        fs::create_directories(folder);
        makeClip(folder / "a.mp4", 5);
        makeClip(folder / "b.mp4", 20);
        makeClip(folder / "c.mp4", 5);
        // Not a film: what the player makes of it is nothing.
        writePayloadFile(folder / "noise.mp4", 40000, "noise");
        ASSERT_NO_FATAL_FAILURE(addTorrent("Clips", { "a.mp4", "b.mp4", "noise.mp4" }));
        store = makeStore();

        TorrentPlaybackWindowModel model; // with its own loader
        const QStringList listed { "unknown.mp4", "noise.mp4", "a.mp4", "b.mp4", "c.mp4" };
        const QStringList done { "noise.mp4", "a.mp4", "b.mp4" };
        configure(model, taskState(listed, done), 2);
        ASSERT_TRUE(loaderEnds(model));

        // The engine knows no "unknown.mp4"; the noise gives nothing; the
        // loader went on past both.
        EXPECT_EQ(QSet<QString>(model.fileDurations().keyBegin(), model.fileDurations().keyEnd()),
            QSet<QString>({ path("a.mp4"), path("b.mp4") }));
        EXPECT_NEAR(model.fileDurations().value(path("a.mp4")), 5, 0.1);
        EXPECT_NEAR(model.fileDurations().value(path("b.mp4")), 20, 0.1);
        ASSERT_EQ(QSet<QString>(model.fileThumbnails().keyBegin(), model.fileThumbnails().keyEnd()),
            QSet<QString>({ path("a.mp4"), path("b.mp4") }));
        // Within 176 × 176, its shape kept.
        EXPECT_EQ(model.fileThumbnails().value(path("a.mp4")).size(), QSize(176, 132));

        // The 5 s clip's still is its picture at 0.5 s; the 20 s clip's at
        // 1 s, not at a tenth of its length.
        const fs::path refs = work / "refs";
        fs::create_directories(refs);
        struct Still {
            QString file;
            double at;
            QList<double> notAt;
        };
        for (const Still& still : { Still { "a.mp4", 0.5, { 0, 1 } }, Still { "b.mp4", 1, { 0, 0.5, 2 } } }) {
            const QImage thumbnail = model.fileThumbnails().value(path(still.file));
            const std::string name = still.file.toStdString();
            const double near = difference(
                thumbnail, frameAt(clip(still.file), still.at, refs / (name + std::to_string(still.at) + ".png")));
            EXPECT_LT(near, 12) << name;
            for (const double other : still.notAt) {
                const double far = difference(
                    thumbnail, frameAt(clip(still.file), other, refs / (name + std::to_string(other) + ".png")));
                EXPECT_GT(far, near * 1.5) << name << " at " << other << " s looks like it too";
            }
        }
        EXPECT_EQ(model.pendingMetadataFileIDs(), QSet<QString>({ path("c.mp4") }))
            << "the file not downloaded waits for a later refresh";

        // Its whole film on disk, unchecked: the engine has not verified a
        // byte of it, so a refresh still reads nothing from it.
        copyIn("c.mp4");
        const int asked = countingEngine.count(QStringLiteral("downloadedStreamingRanges"));
        TorrentTaskViewState grown = taskState(listed, done);
        grown.files[4].downloadedBytes = grown.files[4].size / 2;
        store->publishTasks({ grown });
        ASSERT_TRUE(waitUntil(
            [&] {
                return countingEngine.count(QStringLiteral("downloadedStreamingRanges")) > asked
                    && !model.isMetadataLoaderRunning();
            },
            60s));
        EXPECT_FALSE(model.fileDurations().contains(path("c.mp4")));
        EXPECT_FALSE(model.fileThumbnails().contains(path("c.mp4")));
        EXPECT_TRUE(model.pendingMetadataFileIDs().contains(path("c.mp4")));

        // Checked by the engine and listed complete: the next refresh reads it.
        ASSERT_TRUE(runToEnd(engine.forceRecheck(taskID)));
        ASSERT_TRUE(waitUntil([&] { return isVerified("c.mp4"); }, 60s));
        store->publishTasks({ taskState(listed, done + QStringList { "c.mp4" }) });
        ASSERT_TRUE(waitUntil([&] { return model.fileThumbnails().contains(path("c.mp4")); }, 60s));
        EXPECT_NEAR(model.fileDurations().value(path("c.mp4")), 5, 0.1);
        EXPECT_TRUE(model.pendingMetadataFileIDs().isEmpty());
        EXPECT_EQ(model.fileDurations().size(), 3) << "the others were not read again";
    }

    TEST_F(TorrentPlaybackMetadataTest, AnotherTaskWhileALoaderReadsGetsNothingMoreFromIt)
    {
        const fs::path folder = work / "Pair";
        fs::create_directories(folder);
        makeClip(folder / "one.mp4", 2);
        makeClip(folder / "two.mp4", 2);
        ASSERT_NO_FATAL_FAILURE(addTorrent("Pair", { "one.mp4", "two.mp4" }));
        store = makeStore();

        // A reading that waits for the test, then answers.
        QStringList reads;
        bool released = false;
        bool answered = false;
        CancellationToken seen;
        TorrentPlaybackWindowModel model;
        model.setMetadataLoader(makeTorrentPlaybackMetadataLoader(
            [&](QString relativePath, QUrl,
                CancellationToken cancellation) -> QCoro::Task<TorrentPlaybackFileMetadata> {
                reads.append(relativePath);
                seen = cancellation;
                while (!released)
                    co_await sleepFor(20ms);
                answered = true;
                co_return TorrentPlaybackFileMetadata { 2.0, QImage(8, 8, QImage::Format_RGB32) };
            }));
        configure(model, taskState({ "one.mp4", "two.mp4" }, { "one.mp4", "two.mp4" }));
        ASSERT_TRUE(waitUntil([&] { return reads.size() == 1; }, 60s));
        EXPECT_FALSE(seen.isCancelled());

        // Another task, which the engine does not know: its loader finds nothing.
        TorrentTaskViewState other = taskState({ "one.mp4" }, { "one.mp4" });
        other.id = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        store->publishTasks({ other });
        model.configure(TorrentTaskID(other.id), playable(other.files[0]), { playable(other.files[0]) }, other, *store);
        EXPECT_TRUE(seen.isCancelled()) << "the reading is told to stop";
        ASSERT_TRUE(loaderEnds(model));

        released = true;
        ASSERT_TRUE(waitUntil([&] { return answered; }, 10s));
        spinEventLoop(300ms);
        EXPECT_EQ(reads, QStringList({ path("one.mp4") })) << "the old loader ended at its next check";
        EXPECT_TRUE(model.fileDurations().isEmpty());
        EXPECT_TRUE(model.fileThumbnails().isEmpty());
        EXPECT_FALSE(model.isMetadataLoaderRunning());

        // A window that goes while its own loader's player reads a file: the
        // reading ends with it, and nothing reaches the model any more.
        auto going = std::make_unique<TorrentPlaybackWindowModel>();
        const int asked = countingEngine.count(QStringLiteral("downloadedStreamingRanges"));
        configure(*going, taskState({ "one.mp4", "two.mp4" }, { "one.mp4", "two.mp4" }));
        ASSERT_TRUE(
            waitUntil([&] { return countingEngine.count(QStringLiteral("downloadedStreamingRanges")) > asked; }, 60s));
        going.reset();
        spinEventLoop(1s);
        EXPECT_EQ(countingEngine.count(QStringLiteral("downloadedStreamingRanges")), asked + 1)
            << "the loader stopped with the model";
    }

    TEST_F(TorrentPlaybackMetadataTest, ACancelledReadingLetsItsPlayerGoWithoutAStill)
    {
        const fs::path folder = work / "Single";
        fs::create_directories(folder);
        makeClip(folder / "clip.mp4", 3);
        QFile clip(text(folder / "clip.mp4"));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        const QByteArray bytes = clip.readAll();
        LoopbackHttpServer served(
            [&](const LoopbackHttpServer::Request& request) { return LoopbackHttpServer::fileRange(bytes, request); });
        const QUrl location = served.url(QStringLiteral("clip.mp4"));

        // Uncut, it gives both.
        const TorrentPlaybackFileMetadata whole
            = runToEnd(loadPlaybackMetadata(QStringLiteral("Single/clip.mp4"), location));
        ASSERT_TRUE(whole.duration);
        EXPECT_NEAR(*whole.duration, 3, 0.1);
        EXPECT_TRUE(whole.thumbnail);

        // Cut before it starts, and while its player opens the file.
        for (const bool before : { true, false }) {
            CancellationSource cut;
            if (before)
                cut.cancel();
            else
                QTimer::singleShot(0, [&] { cut.cancel(); });
            const TorrentPlaybackFileMetadata read
                = runToEnd(loadPlaybackMetadata(QStringLiteral("Single/clip.mp4"), location, {}, cut.token()));
            EXPECT_FALSE(read.thumbnail) << (before ? "before" : "while opening");
        }
        // Nobody plays a file no player takes, nor reads its name's film.
        const TorrentPlaybackFileMetadata none
            = runToEnd(loadPlaybackMetadata(QStringLiteral("Single/clip.txt"), location));
        EXPECT_FALSE(none.duration);
        EXPECT_FALSE(none.thumbnail);
    }

    TEST_F(TorrentPlaybackMetadataTest, ACompleteMatroskaFileGetsTheProbedDurationAndThePlayersFallback)
    {
        const fs::path folder = work / "Show";
        fs::create_directories(folder);
        makeClip(folder / "episode.mkv", 3);
        ASSERT_NO_FATAL_FAILURE(addTorrent("Show", { "episode.mkv" }));
        store = makeStore();

        struct Probe {
            QUrl location;
            double timeout;
        };
        QList<Probe> probes;
        bool released = false;
        TorrentPlaybackWindowModel model;
        model.setDurationProbe([&](QUrl file, double timeout) -> QCoro::Task<std::optional<double>> {
            probes.append({ file, timeout });
            while (!released)
                co_await sleepFor(20ms);
            co_return 7.25;
        });
        QList<std::shared_ptr<test::ScriptedVLCController>> controllers;
        model.setVLCControllerFactory([&](VLCPlaybackControlling::Configuration) {
            controllers.append(std::make_shared<test::ScriptedVLCController>());
            return controllers.last();
        });
        const TorrentTaskViewState task = taskState({ "episode.mkv" }, { "episode.mkv" });
        configure(model, task);
        ASSERT_TRUE(waitUntil([&] { return probes.size() == 1; }, 60s));
        // Served by a loopback range server of the loader's, never by a path.
        EXPECT_TRUE(mediaworker::isServedMediaUrl(probes[0].location)) << probes[0].location.toString().toStdString();
        EXPECT_TRUE(probes[0].location.path().endsWith(QLatin1String(".mkv")));
        EXPECT_EQ(probes[0].timeout, 5);

        // It plays in the libVLC player when the probe answers.
        TorrentPlaybackSession::Parts parts;
        parts.taskID = taskID;
        parts.descriptor = *runToEnd(engine.streamFileDescriptor(taskID, path("episode.mkv")));
        parts.source.mediaURL = QUrl("http://127.0.0.1:1/episode.mkv");
        parts.source.streamServer = std::make_shared<IdleServer>();
        model.beginPreparing(playable(task.files[0]));
        model.start(std::make_shared<TorrentPlaybackSession>(std::move(parts)));
        ASSERT_EQ(controllers.size(), 1);

        released = true;
        ASSERT_TRUE(loaderEnds(model));
        EXPECT_EQ(model.fileDurations().value(path("episode.mkv")), 7.25);
        EXPECT_TRUE(model.fileThumbnails().isEmpty()) << "libVLC files get no still";
        EXPECT_EQ(controllers[0]->calls, QStringList({ "fallback 7.25", "refresh duration" }));
    }

    TEST_F(TorrentPlaybackMetadataTest, ALibVLCDurationGoesOnlyToTheRunningPlayerOfThatFile)
    {
        TorrentPlaybackWindowModel model;
        const TorrentPlaybackFile mkv { "x.mkv", "x.mkv", 10, 10, true };
        const TorrentPlaybackFile other { "y.mkv", "y.mkv", 10, 10, true };
        store = makeStore();
        TorrentTaskViewState t;
        t.id = QStringLiteral("t1");
        t.savePath = savePath("none");
        t.files = { entry("x.mkv", 10, 10), entry("y.mkv", 10, 10) };
        store->publishTasks({ t });
        model.setMetadataLoader({});
        taskID = TorrentTaskID("t1");
        model.configure(taskID, mkv, { mkv, other }, t, *store);
        auto controller = std::make_shared<test::ScriptedVLCController>();
        model.setVLCControllerFactory([&](VLCPlaybackControlling::Configuration) { return controller; });
        TorrentPlaybackSession::Parts parts;
        parts.taskID = taskID;
        parts.descriptor = { 0, "x.mkv", t.savePath + "/x.mkv", 10 };
        parts.source.streamServer = std::make_shared<IdleServer>();
        model.start(std::make_shared<TorrentPlaybackSession>(std::move(parts)));

        const QUuid token = model.metadataToken();
        struct Case {
            const char* what;
            QString file;
            double duration;
            bool stopped;
            QStringList calls;
        };
        const double inf = std::numeric_limits<double>::infinity();
        for (const Case& c : {
                 Case { "another file", "y.mkv", 9, false, {} },
                 Case { "no length", "x.mkv", 0, false, {} },
                 Case { "endless", "x.mkv", inf, false, {} },
                 Case { "a stopped player", "x.mkv", 9, true, {} },
                 Case { "the file playing", "x.mkv", 9, false, { "fallback 9", "refresh duration" } },
             }) {
            controller->calls.clear();
            controller->stopped = c.stopped;
            model.setFileDuration(token, c.file, c.duration);
            EXPECT_EQ(controller->calls, c.calls) << c.what;
            EXPECT_EQ(model.fileDurations().value(c.file), c.duration) << c.what;
        }
        controller->calls.clear();
        controller->stopped = false;
        model.setFileDuration(QUuid::createUuid(), "x.mkv", 11);
        EXPECT_TRUE(controller->calls.isEmpty()) << "an outdated loader's duration goes nowhere";
    }

    TEST_F(TorrentPlaybackMetadataTest, RatesHoldOnlyTheFilesTheEstimatorRates)
    {
        store = makeStore();
        TorrentTaskViewState t;
        t.id = QStringLiteral("t1");
        t.savePath = savePath("rates");
        t.state = TorrentState::Downloading;
        t.files = { entry("a.mp4", 1'000'000, 0), entry("b.mp4", 1'000'000, 0), entry("c.mp4", 1'000'000, 0) };
        store->publishTasks({ t });
        TorrentPlaybackWindowModel model;
        model.setMetadataLoader({});
        taskID = TorrentTaskID("t1");
        // The window lists two of the task's three files.
        const TorrentPlaybackFiles listed { playable(t.files[0]), playable(t.files[1]) };
        model.configure(taskID, listed[0], listed, t, *store);
        EXPECT_TRUE(model.fileDownloadRates().isEmpty());

        // Each step a second after the last, so the estimator samples each.
        struct Step {
            qint64 a, b, c;
            QSet<QString> rated;
        };
        for (const Step& step : { Step { 200'000, 100'000, 300'000, { "a.mp4", "b.mp4" } },
                 Step { 1'000'000, 200'000, 600'000, { "b.mp4" } } }) {
            spinEventLoop(1s);
            t.downloadRate = 200'000;
            t.files[0].downloadedBytes = step.a;
            t.files[1].downloadedBytes = step.b;
            t.files[2].downloadedBytes = step.c;
            store->publishTasks({ t });
            const QHash<QString, qint64>& rates = model.fileDownloadRates();
            EXPECT_EQ(QSet<QString>(rates.keyBegin(), rates.keyEnd()), step.rated);
            for (const qint64 rate : rates)
                EXPECT_GT(rate, 0);
        }
    }

} // namespace
} // namespace vx::test
