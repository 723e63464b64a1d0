// The Matroska index analyzer on files made by ffmpeg: the order in which it
// asks for index bytes when only the first piece is verified, playable
// ranges bounded by the keyframe times ffprobe reports, files without Cues,
// other containers, deleted files and cancellation; and once over the real
// engine, with the ranges the engine reports and the reader fetching what
// the analysis asks for.

#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"

#include "support/ProbeProcess.h"
#include "support/ReaderSwarmFixture.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

namespace vx::test {
namespace {

    using namespace std::chrono_literals;
    using Status = TorrentPlaybackMatroskaIndexStatus;

    constexpr qint64 kFirstPiece = 65536;

    TorrentPlaybackMatroskaIndexAnalysis analyzeNow(TorrentPlaybackMatroskaIndexAnalyzer& analyzer,
        QList<TorrentStreamByteRange> ranges, CancellationToken cancellation = {})
    {
        auto outcome = finish(analyzer.analyze(std::move(ranges), std::move(cancellation)));
        EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
        return outcome.value.value_or(TorrentPlaybackMatroskaIndexAnalysis {});
    }

    bool tools()
    {
        return !QStandardPaths::findExecutable("ffmpeg").isEmpty()
            && !QStandardPaths::findExecutable("ffprobe").isEmpty();
    }

    // Runs ffmpeg over a shell so that the output can be a pipe.
    void make(const QString& command)
    {
        const ProbeResult made = runProbeProcess("sh", { "-c", "ffmpeg -hide_banner -loglevel error -y " + command },
            QProcessEnvironment::systemEnvironment(), 120'000);
        ASSERT_EQ(made.exitCode, 0) << made.standardError.toStdString();
    }

    // Presentation times of the video keyframes, in seconds.
    std::vector<double> keyframeTimes(const QString& path)
    {
        const ProbeResult probed = runProbeProcess("ffprobe",
            { "-v", "error", "-select_streams", "v:0", "-skip_frame", "nokey", "-show_entries", "frame=pts_time", "-of",
                "json", path },
            QProcessEnvironment::systemEnvironment());
        std::vector<double> times;
        for (const QJsonValue frame : probed.output.value("frames").toArray())
            times.push_back(frame.toObject().value("pts_time").toString().toDouble());
        return times;
    }

    bool isKeyframeTime(const std::vector<double>& keyframes, double seconds)
    {
        return std::any_of(
            keyframes.begin(), keyframes.end(), [&](double key) { return std::abs(key - seconds) < 0.0015; });
    }

    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QByteArray kCuesID = QByteArray::fromHex("1C53BB6B");

    struct Made {
        const char* name;
        const char* arguments;
    };

    class MatroskaIndexAnalyzerOnFfmpegFiles : public ::testing::TestWithParam<Made> { };

    TEST_P(MatroskaIndexAnalyzerOnFfmpegFiles, AsksForTheCuesThenGivesRangesBetweenKeyframes)
    {
        if (!tools())
            GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
        TestSandbox sandbox;
        const QString path = sandbox.path(QString::fromUtf8(GetParam().name));
        make(QString::fromUtf8(GetParam().arguments) + " " + path);
        const QByteArray bytes = readFile(path);
        const qint64 size = bytes.size();
        ASSERT_GT(size, 8 * kFirstPiece);
        const std::vector<double> keyframes = keyframeTimes(path);
        ASSERT_GE(keyframes.size(), 5u);
        const qint64 cuesStart = bytes.lastIndexOf(kCuesID);
        ASSERT_GT(cuesStart, kFirstPiece) << "ffmpeg writes the Cues at the end";

        TorrentPlaybackMatroskaIndexAnalyzer analyzer(path, size);
        QList<TorrentStreamByteRange> verified { { 0, kFirstPiece } };

        // 1. The Cues element's head, 16 bytes.
        auto analysis = analyzeNow(analyzer, verified);
        ASSERT_EQ(analysis.status, Status::needsIndexBytes);
        ASSERT_EQ(analysis.neededRanges, (QList<TorrentStreamByteRange> { { cuesStart, cuesStart + 16 } }));
        verified += analysis.neededRanges;

        // 2. The whole Cues element.
        analysis = analyzeNow(analyzer, verified);
        ASSERT_EQ(analysis.status, Status::needsIndexBytes);
        ASSERT_EQ(analysis.neededRanges.size(), 1);
        const TorrentStreamByteRange cues = analysis.neededRanges.front();
        EXPECT_EQ(cues.start, cuesStart);
        EXPECT_GT(cues.end, cuesStart + 16);
        EXPECT_LE(cues.end, size);
        verified += analysis.neededRanges;

        // 3. The heads of what follows the Cues, until the Segment's end.
        for (int round = 0; round < 16 && analysis.status == Status::needsIndexBytes; ++round) {
            analysis = analyzeNow(analyzer, verified);
            for (const TorrentStreamByteRange& range : analysis.neededRanges) {
                EXPECT_GE(range.start, cues.end);
                EXPECT_LE(range.end - range.start, 16);
            }
            verified += analysis.neededRanges;
        }
        ASSERT_EQ(analysis.status, Status::analyzed);
        for (const TorrentPlaybackBufferedRange& range : analysis.playableRanges)
            EXPECT_LE(range.end, keyframes[3]) << "only what the first piece holds";

        // 4. Half the file, then all of it: ranges from keyframe to keyframe.
        verified.append({ 0, size / 2 });
        const auto half = analyzeNow(analyzer, verified);
        ASSERT_EQ(half.status, Status::analyzed);
        ASSERT_FALSE(half.playableRanges.isEmpty());
        verified = { { 0, size } };
        const auto whole = analyzeNow(analyzer, verified);
        ASSERT_EQ(whole.status, Status::analyzed);
        ASSERT_FALSE(whole.playableRanges.isEmpty());
        EXPECT_NEAR(whole.playableRanges.front().start, keyframes.front(), 0.0015);
        EXPECT_NEAR(whole.playableRanges.back().end, keyframes.back(), 0.0015);
        EXPECT_GT(whole.playableRanges.back().end, half.playableRanges.back().end);
        for (const auto* result : { &half, &whole }) {
            for (qsizetype k = 0; k < result->playableRanges.size(); ++k) {
                const TorrentPlaybackBufferedRange& range = result->playableRanges[k];
                EXPECT_TRUE(isKeyframeTime(keyframes, range.start)) << range.start;
                EXPECT_TRUE(isKeyframeTime(keyframes, range.end)) << range.end;
                if (k > 0) {
                    EXPECT_LT(result->playableRanges[k - 1].end, range.start);
                }
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P(Containers, MatroskaIndexAnalyzerOnFfmpegFiles,
        ::testing::Values(Made { "movie.mkv",
                              "-f lavfi -i testsrc=duration=20:size=320x240:rate=25 -f lavfi -i sine=duration=20 "
                              "-c:v mpeg4 -g 25 -b:v 600k -c:a libvorbis" },
            Made { "movie.webm",
                "-f lavfi -i testsrc=duration=20:size=320x240:rate=25 -f lavfi -i sine=duration=20 "
                "-c:v libvpx -g 25 -b:v 600k -deadline realtime -c:a libopus" }),
        [](const auto& info) { return std::string(info.param.name).substr(6); });

    TEST(MatroskaIndexAnalyzer, StatusesOfOtherFiles)
    {
        if (!tools())
            GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
        TestSandbox sandbox;
        const QString piped = sandbox.path("piped.mkv");
        const QString mp4 = sandbox.path("movie.mp4");
        make("-f lavfi -i testsrc=duration=4:size=160x120:rate=25 -c:v mpeg4 -g 25 -f matroska - | cat > " + piped);
        make("-f lavfi -i testsrc=duration=4:size=160x120:rate=25 -c:v mpeg4 -g 25 " + mp4);

        // Written to a pipe, ffmpeg cannot go back to write an index.
        const QByteArray pipedBytes = readFile(piped);
        ASSERT_FALSE(pipedBytes.isEmpty());
        ASSERT_FALSE(pipedBytes.contains(kCuesID)) << "the piped file has no Cues and no Seek entry for them";
        TorrentPlaybackMatroskaIndexAnalyzer noCues(piped, pipedBytes.size());
        auto analysis = analyzeNow(noCues, { { 0, pipedBytes.size() } });
        EXPECT_EQ(analysis.status, Status::analyzed);
        EXPECT_TRUE(analysis.playableRanges.isEmpty());

        const qint64 mp4Size = QFileInfo(mp4).size();
        TorrentPlaybackMatroskaIndexAnalyzer notMatroska(mp4, mp4Size);
        analysis = analyzeNow(notMatroska, { { 0, mp4Size } });
        EXPECT_EQ(analysis.status, Status::unsupported);

        // Deleted while playing.
        ASSERT_TRUE(QFile::remove(piped));
        analysis = analyzeNow(noCues, { { 0, pipedBytes.size() } });
        EXPECT_EQ(analysis.status, Status::unavailable);

        // Nothing verified: nothing to read, even of a deleted file.
        analysis = analyzeNow(noCues, {});
        EXPECT_EQ(analysis.status, Status::analyzed);

        // A cancelled analysis.
        CancellationSource source;
        source.cancel();
        analysis = analyzeNow(notMatroska, { { 0, mp4Size } }, source.token());
        EXPECT_EQ(analysis.status, Status::unavailable);
        EXPECT_EQ(toString(Status::needsIndexBytes), "needsIndexBytes");
    }

    // ---- Over the real engine --------------------------------------------------

    class MatroskaIndexAnalyzerOverSwarm : public ReaderSwarmFixture { };

    TEST_F(MatroskaIndexAnalyzerOverSwarm, FetchesWhatTheAnalysisAsksForUntilRangesArePlayable)
    {
        if (!tools())
            GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
        const std::filesystem::path folder = work / "given-mkv" / "mkv";
        std::filesystem::create_directories(folder);
        const QString moviePathText = QString::fromStdString((folder / "movie.bin").string());
        make("-f lavfi -i testsrc=duration=20:size=320x240:rate=25 -c:v mpeg4 -g 25 -b:v 600k -f matroska "
            + moviePathText);
        writePayloadFile(folder / "extras.bin", 1 << 20, "mkv/extras");
        const MadeTorrent torrent
            = makeTorrentOverFiles(work, folder, { .name = "mkv", .layout = TorrentLayout::v1, .pieceSize = kPiece });
        const std::vector<double> keyframes = keyframeTimes(moviePathText);

        LoopbackSeeder seeder;
        seeder.setUploadRateLimit(300'000);
        seeder.seed(torrent);
        // Only the first piece is on disk when the task is added, and the
        // seeder comes after the first analysis: what lies past that piece
        // arrives only once the analysis asked for it.
        ASSERT_NO_FATAL_FAILURE(placeFirstPieceOnly(torrent, "movie.bin"));
        addAndOpen(torrent);
        ASSERT_TRUE(waitUntil([&] { return havePieces(0, kPiece); }, 30s)) << "the first piece was not found";

        // The player's loop: analyse what the engine reports verified and
        // fetch what the analysis asks for.
        TorrentPlaybackMatroskaIndexAnalyzer analyzer(descriptor.absolutePath, descriptor.size);
        int asked = 0;
        TorrentPlaybackMatroskaIndexAnalysis analysis;
        for (int round = 0; round < 20; ++round) {
            const auto ranges = runTask(client.downloadedStreamingRanges(task, descriptor.fileIndex));
            ASSERT_TRUE(ranges);
            analysis = analyzeNow(analyzer, *ranges);
            if (analysis.status != Status::needsIndexBytes)
                break;
            ++asked;
            if (round == 0)
                connectTo(seeder);
            ASSERT_EQ(finish(reader->prefetch(analysis.neededRanges, 30s)).value, true);
        }
        EXPECT_GE(asked, 1) << "the Cues lie past the first piece";
        EXPECT_EQ(analysis.status, Status::analyzed);

        // Once the file is complete: the whole stretch between keyframes.
        ASSERT_TRUE(waitFinished(id, 90s));
        const auto ranges = runTask(client.downloadedStreamingRanges(task, descriptor.fileIndex));
        ASSERT_TRUE(ranges);
        analysis = analyzeNow(analyzer, *ranges);
        ASSERT_EQ(analysis.status, Status::analyzed);
        ASSERT_FALSE(analysis.playableRanges.isEmpty());
        EXPECT_NEAR(analysis.playableRanges.front().start, keyframes.front(), 0.0015);
        EXPECT_NEAR(analysis.playableRanges.back().end, keyframes.back(), 0.0015);
    }

} // namespace
} // namespace vx::test
