// Files made to end whatever demuxes them, played through the whole chain: a
// loopback seeder, the real engine client behind a real store, the real
// coordinator and its range servers, the presenter's window model with both
// real players, each in its media worker. Whatever a file does to a demuxer
// (the nesting check refuses it first, or libVLC or GStreamer crash on it),
// this process lives, another task keeps receiving bytes all along, the window
// shows the failure, and no media library ever comes into this process. A
// worker killed while it plays fails its window once, and Try Again plays
// again in a fresh one.

#include "TorrentPlaybackWindowSwarmFixture.h"
#include "support/EbmlBuilder.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>

namespace vx::test {
namespace {

    using namespace ebml;

    // --- Hostile files, a few lines each --------------------------------------------------------

    Bytes concat(const std::vector<Bytes>& parts)
    {
        Bytes out;
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }

    // A Chapters element nesting `atoms` ChapterAtoms, each inside the one
    // before, written outside in so that a deep one costs linear time.
    Bytes deepChapters(int atoms)
    {
        std::vector<Bytes> uids;
        for (int level = 1; level <= atoms; ++level)
            uids.push_back(unsignedElement(0x73C4, std::uint64_t(level)));
        // The payload size of each atom: its UID and the whole atom inside it.
        std::vector<std::uint64_t> sizes(static_cast<std::size_t>(atoms));
        std::uint64_t inner = 0;
        for (int level = atoms - 1; level >= 0; --level) {
            sizes[std::size_t(level)] = uids[std::size_t(level)].size() + inner;
            inner = idBytes(0xB6).size() + sizeField(sizes[std::size_t(level)]).size() + sizes[std::size_t(level)];
        }
        Bytes atomsBytes;
        atomsBytes.reserve(std::size_t(inner));
        for (int level = 0; level < atoms; ++level) {
            const Bytes head = cat({ idBytes(0xB6), sizeField(sizes[std::size_t(level)]) });
            atomsBytes.insert(atomsBytes.end(), head.begin(), head.end());
            atomsBytes.insert(atomsBytes.end(), uids[std::size_t(level)].begin(), uids[std::size_t(level)].end());
        }
        return element(Id::chapters, element(0x45B9, atomsBytes));
    }

    Bytes info(const Bytes& more = {})
    {
        return element(Id::info, cat({ unsignedElement(Id::timestampScale, 1000000), more }));
    }

    Bytes cluster()
    {
        return element(Id::cluster, cat({ unsignedElement(Id::timestamp, 0), simpleBlock(1, 0, 0x80, 64) }));
    }

    Bytes matroska(const Bytes& segmentPayload)
    {
        return cat({ ebmlHeader(), element(Id::segment, segmentPayload, 8) });
    }

    constexpr int kDepth = 20000;

    // MP4 boxes: a 32-bit size, a type, then the payload.
    Bytes box(const char* type, const Bytes& payload)
    {
        Bytes out = fixedUnsigned(payload.size() + 8, 4);
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }

    // A moov holding `levels` udta and meta boxes, each inside the one before
    // (meta a full box: four bytes of version and flags before its children).
    Bytes deepMovieBox(int levels)
    {
        std::vector<std::uint64_t> sizes(static_cast<std::size_t>(levels));
        std::uint64_t inner = 0;
        for (int level = levels - 1; level >= 0; --level) {
            const bool meta = level % 2 == 1;
            sizes[std::size_t(level)] = 8 + (meta ? 4 : 0) + inner;
            inner = sizes[std::size_t(level)];
        }
        Bytes nested;
        nested.reserve(std::size_t(inner));
        for (int level = 0; level < levels; ++level) {
            const bool meta = level % 2 == 1;
            const Bytes size = fixedUnsigned(sizes[std::size_t(level)], 4);
            nested.insert(nested.end(), size.begin(), size.end());
            const char* type = meta ? "meta" : "udta";
            nested.insert(nested.end(), type, type + 4);
            if (meta)
                nested.insert(nested.end(), 4, 0);
        }
        return box("moov", nested);
    }

    struct HostileFile {
        QString name;
        Bytes bytes;
    };

    std::vector<HostileFile> hostileFiles()
    {
        const Bytes chapters = deepChapters(kDepth);
        std::vector<HostileFile> files;
        // A second Segment, after a first that ends, holds the deep Chapters.
        files.push_back({ QStringLiteral("second-segment.mkv"),
            cat({ matroska(info()), element(Id::segment, cat({ info(), chapters }), 8) }) });
        // More Void elements before the Chapters than a walk reads headers.
        Bytes voids;
        for (int k = 0; k < 20001; ++k)
            voids = cat({ voids, element(Id::voidElement, {}) });
        files.push_back({ QStringLiteral("voids.mkv"), matroska(cat({ info(), voids, chapters })) });
        // One stray byte between Info and Chapters: a demuxer resynchronises.
        files.push_back({ QStringLiteral("stray-byte.mkv"), matroska(cat({ info(), Bytes { 0x00 }, chapters })) });
        // Chapters inside a level-1 element of an ID nobody knows.
        files.push_back(
            { QStringLiteral("unknown-parent.mkv"), matroska(cat({ info(), element(0x1A2B3C4D, chapters) })) });
        // Chapters after a Cluster, named twice by the SeekHead.
        {
            const Bytes front = cat({ info(), cluster() });
            const auto seekHead = [&](std::uint64_t at) {
                return element(Id::seekHead, cat({ seekEntry(Id::chapters, at), seekEntry(Id::chapters, at) }));
            };
            const std::uint64_t at = seekHead(0).size() + front.size();
            files.push_back({ QStringLiteral("duplicate-seek.mkv"), matroska(cat({ seekHead(at), front, chapters })) });
        }
        // A Seek position past the Segment's declared end, where the Chapters are.
        {
            const Bytes front = cat({ info(), cluster() });
            const Bytes seekHead = element(Id::seekHead, seekEntry(Id::chapters, 0));
            const std::uint64_t declared = seekHead.size() + front.size();
            const Bytes pointing = element(Id::seekHead, seekEntry(Id::chapters, declared));
            files.push_back({ QStringLiteral("seek-past-end.mkv"),
                cat({ ebmlHeader(), element(Id::segment, cat({ pointing, front }), 8), chapters }) });
        }
        // A pair: the first names the second, which holds the deep Chapters,
        // as the segment that follows it.
        {
            const Bytes uid(16, 0x5A);
            files.push_back({ QStringLiteral("linked-first.mkv"),
                matroska(cat({ info(cat({ element(0x73A4, Bytes(16, 0x11)), element(0x3EB923, uid),
                                   textElement(0x3E83BB, "linked-second.mkv") })),
                    cluster() })) });
            files.push_back({ QStringLiteral("linked-second.mkv"),
                matroska(cat({ info(cat({ element(0x73A4, uid), element(0x3CB923, Bytes(16, 0x11)) })), chapters })) });
        }
        // An mp4 whose moov nests udta and meta 50,000 deep.
        files.push_back({ QStringLiteral("nested-boxes.mp4"),
            cat({ box("ftyp",
                      concat({ Bytes { 'i', 's', 'o', 'm' }, fixedUnsigned(512, 4), Bytes { 'i', 's', 'o', 'm' } })),
                deepMovieBox(50000) }) });
        // Matroska named .mp4: the system player picks its demuxer by content.
        files.push_back({ QStringLiteral("matroska-named.mp4"), matroska(cat({ info(), deepChapters(300000) })) });
        return files;
    }

    // --- What the client has mapped ---------------------------------------------------------

    QStringList mappedMediaLibraries()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return { QStringLiteral("(maps unreadable)") };
        QStringList found;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QString name = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
            if ((name.startsWith(QLatin1String("libgst")) || name.startsWith(QLatin1String("libvlc"))
                    || name.startsWith(QLatin1String("libQt6Multimedia")))
                && !found.contains(name))
                found.append(name);
        }
        return found;
    }

    // The process ids of this process's media workers that play (a player's
    // ring has three slots; the metadata reader's one).
    QList<qint64> playerWorkers()
    {
        QList<qint64> found;
        const QString worker = QFileInfo(qEnvironmentVariable("VENDREL_MEDIA_WORKER")).canonicalFilePath();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile status(QStringLiteral("/proc/%1/status").arg(pid));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            const qsizetype at = text.indexOf("\nPPid:\t");
            if (at < 0 || text.mid(at + 7, text.indexOf('\n', at + 7) - at - 7).toLongLong() != qint64(::getpid()))
                continue;
            if (text.contains("State:\tZ"))
                continue;
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!command.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> arguments = command.readAll().split('\0');
            if (QFileInfo(QString::fromLocal8Bit(arguments.value(0))).canonicalFilePath() == worker
                && arguments.contains("--slots=3"))
                found.append(pid);
        }
        return found;
    }

    class PlayerHostileMedia : public TorrentPlaybackWindowSwarmTest {
    protected:
        void SetUp() override
        {
            TorrentPlaybackWindowSwarmTest::SetUp();
            useTheApplicationsLibVLC();
        }

        // Another task that downloads all along, its rate capped low enough
        // to last the whole test.
        void startBackgroundDownload()
        {
            const fs::path folder = work / "background";
            fs::create_directories(folder);
            {
                QFile file(QString::fromStdString((folder / "archive.bin").string()));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                std::mt19937_64 generator(55);
                QByteArray chunk(1 << 20, Qt::Uninitialized);
                for (int k = 0; k < 64; ++k) {
                    for (char& byte : chunk)
                        byte = char(generator());
                    file.write(chunk);
                }
            }
            const MadeTorrent torrent = seedFolder(folder);
            background = addToEngine(torrent, savePath(QStringLiteral("background")));
            ASSERT_FALSE(background.rawValue.isEmpty());
            ASSERT_TRUE(engine.setTorrentDownloadRateLimit(background, 160 * 1024));
            runToEnd(engine.resumeTorrent(background));
            ASSERT_TRUE(backgroundReceivedMore()) << "the background task never started";
        }

        qint64 backgroundDownloaded()
        {
            const auto status = engineStatus(background);
            return status ? status->totalDownloaded : -1;
        }

        // The background task receives more bytes than it had when asked.
        bool backgroundReceivedMore()
        {
            const qint64 before = backgroundDownloaded();
            return waitUntil([&] { return backgroundDownloaded() > before; }, 60s);
        }

        bool failed() { return model().phase().kind == Kind::Failed; }

        TorrentTaskID background;
    };

    TEST_F(PlayerHostileMedia, EveryFileFailsItsWindowAndNothingElse)
    {
        const fs::path folder = work / "Hostile";
        fs::create_directories(folder);
        const std::vector<HostileFile> files = hostileFiles();
        for (const HostileFile& file : files) {
            QFile out(QString::fromStdString((folder / file.name.toStdString()).string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(reinterpret_cast<const char*>(file.bytes.data()), qsizetype(file.bytes.size()));
        }
        ASSERT_NO_FATAL_FAILURE(startBackgroundDownload());
        const MadeTorrent torrent = seedFolder(folder);
        makeChain();
        ASSERT_NO_FATAL_FAILURE(addLeecher(torrent));
        TorrentPlaybackFiles playable;
        for (const HostileFile& file : files) {
            const QString relativePath = QStringLiteral("Hostile/") + file.name;
            ASSERT_TRUE(
                settled([&] { return filesEqual(folder / file.name.toStdString(), leecherPath(relativePath)); }, 120s))
                << file.name.toStdString() << " never downloaded";
            const qint64 size = qint64(file.bytes.size());
            playable.append({ relativePath, file.name, size, size, true });
        }
        taskState.state = TorrentState::Seeding;
        taskState.progress = 1;
        taskState.isFinished = true;
        store->publishTasks({ taskState });

        for (const HostileFile& file : files) {
            SCOPED_TRACE(file.name.toStdString());
            const qint64 before = backgroundDownloaded();
            present(QStringLiteral("Hostile/") + file.name, playable);
            ASSERT_TRUE(settled([&] { return failed(); }, 120s)) << state();
            std::printf("[ hostile ] %s: %s\n", qPrintable(file.name), state().c_str());
            EXPECT_TRUE(waitUntil([&] { return backgroundDownloaded() > before; }, 60s))
                << "the other task stopped receiving bytes";
            presenter->window()->close();
            runToEnd(presenter->waitForSessionStops());
        }
        // The window's metadata reading of every file (durations, stills)
        // went through the metadata worker too.
        EXPECT_TRUE(settled([&] { return !model().isMetadataLoaderRunning(); }, 120s));
        EXPECT_TRUE(backgroundReceivedMore()) << "the other task stopped receiving bytes after the files";
        EXPECT_TRUE(mappedMediaLibraries().isEmpty()) << mappedMediaLibraries().join(u' ').toStdString();
        EXPECT_GE(logs.count(QStringLiteral("[Playback] Media worker for")), 1);
    }

    // A player's worker killed while it plays: the window fails once with
    // "Couldn't play this video.", the other task goes on, and Try Again
    // plays again in a fresh worker.
    TEST_F(PlayerHostileMedia, AWorkerKilledWhileItPlaysFailsItsWindowOnceAndTryAgainPlaysOn)
    {
        const fs::path folder = work / "Clips";
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(makeClip(folder / "movie.mp4", Layout::IndexInFront));
        {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                { "-loglevel", "error", "-y", "-i", QString::fromStdString((folder / "movie.mp4").string()), "-c",
                    "copy", QString::fromStdString((folder / "movie.mkv").string()) });
            ASSERT_TRUE(ffmpeg.waitForFinished(120000));
            ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(startBackgroundDownload());
        const MadeTorrent torrent = seedFolder(folder);
        makeChain();
        ASSERT_NO_FATAL_FAILURE(addLeecher(torrent));
        TorrentPlaybackFiles playable;
        for (const char* name : { "movie.mkv", "movie.mp4" }) {
            const QString relativePath = QStringLiteral("Clips/") + QLatin1String(name);
            ASSERT_TRUE(settled([&] { return filesEqual(folder / name, leecherPath(relativePath)); }, 120s));
            const qint64 size = qint64(fs::file_size(folder / name));
            playable.append({ relativePath, QLatin1String(name), size, size, true });
        }
        taskState.state = TorrentState::Seeding;
        taskState.progress = 1;
        taskState.isFinished = true;
        store->publishTasks({ taskState });

        for (const char* name : { "movie.mkv", "movie.mp4" }) {
            SCOPED_TRACE(name);
            const auto playing = [&] {
                return model().phase().kind == Kind::Ready && model().playbackPosition() >= 1
                    && playerWorkers().size() == 1;
            };
            present(QStringLiteral("Clips/") + QLatin1String(name), playable);
            ASSERT_TRUE(settled(playing, 120s)) << state();
            const qint64 worker = playerWorkers().value(0);
            const qint64 failuresBefore = failureStatusCount(QStringLiteral("file_unavailable"));
            phases.clear();
            const qint64 before = backgroundDownloaded();
            ASSERT_EQ(::kill(pid_t(worker), SIGKILL), 0);

            ASSERT_TRUE(settled([&] { return failed(); }, 60s)) << state();
            EXPECT_EQ(model().phase().reason, TorrentPlaybackFailureReason::Unavailable) << state();
            spinEventLoop(1s);
            EXPECT_EQ(phases.count(Kind::Failed), 1) << "the failure is shown once";
            EXPECT_EQ(failureStatusCount(QStringLiteral("file_unavailable")), failuresBefore + 1);
            EXPECT_TRUE(waitUntil([&] { return backgroundDownloaded() > before; }, 60s))
                << "the other task stopped receiving bytes";

            // Try Again: a fresh worker plays the file.
            presenter->retry();
            ASSERT_TRUE(settled(playing, 120s)) << state();
            EXPECT_NE(playerWorkers().value(0), worker);
            presenter->window()->close();
            runToEnd(presenter->waitForSessionStops());
            EXPECT_TRUE(settled([&] { return playerWorkers().isEmpty(); }, 60s)) << "the worker outlived its window";
        }
        EXPECT_TRUE(mappedMediaLibraries().isEmpty()) << mappedMediaLibraries().join(u' ').toStdString();
    }

} // namespace
} // namespace vx::test
