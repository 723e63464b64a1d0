// Playback's serving paths over the real engine client and bridge.
//
//   stream_playback [scratch folder] [--only=server|prepare] [--runs=5]
//                   [--size-mib=256] [--seconds=30] [--video-kbps=2000]
//                   [--piece-kib=256] [--rate-factor=3] [--network-caching-ms=N]
//                   [--trace]
//
// 1. Range server (--only=server): a complete file (--size-mib) fetched whole
//    by curl from the loopback range server, which reads it through the
//    byte-range reader in 256 KiB chunks, one in flight. Figures per run: MB/s
//    as curl sees it (target >= 200), the main thread's CPU time per chunk
//    (target < 1 ms) and its event loop's longest stall (EventLoopWatch).
// 2. Prepare to playing (--only=prepare): ffmpeg makes one clip (--seconds of
//    its 640x360 test picture under moving noise, so the encoder spends the
//    bitrate: H.264 at --video-kbps with maxrate and bufsize at the same
//    figure, a key frame every 2 s, AAC 128 kb/s) and copies its
//    streams into mkv, ts and mp4 (index in front, +faststart), each alone in
//    a v1 torrent of --piece-kib pieces. A loopback seeder seeds them, its
//    upload capped at --rate-factor times the file's average bitrate (its
//    size over its duration). Each run is a fresh download: a new client
//    session (engine bridge and client) and save folder, the task added and
//    resumed and the seeder asked for as its peer; then the clock starts at
//    the real playback coordinator's prepare(), with the application's
//    sources (ServingTorrentPlaybackSourceFactory), and stops once the player
//    plays with its position advancing: libVLC (C API; dummy video and audio
//    outputs) on the prepared URL for mkv and ts, libvlc_Playing and a time
//    > 0; QMediaPlayer (GStreamer, a QVideoSink) on the resource loader's URL
//    for mp4, PlayingState and a position > 0. The libVLC instance is made
//    once and each run's player object before the clock starts, as the
//    application would hold them; the player window's Matroska index
//    prefetch is not part of it; for ts, prepare() includes the coordinator's
//    duration probe, which reads the file's end. Figures per format: median and max of
//    --runs (target: median < 2 s), and when prepare() returned.
//    --players=process|worker|both (both by default): besides the players in
//    this process, the application's own players in their media workers (the
//    worker started once the session is prepared, as the application does),
//    run by run in turn, with the ratio of the medians (goal: within 1.10).
//    --network-caching-ms hands libVLC a network cache other than its
//    default (1000 ms); --trace prints the download every 250 ms while
//    prepare() runs and the player starts (verified bytes, and the first
//    pieces: V when verified, else their priority; the pieces being
//    downloaded; each peer's state).
//
// Only loopback is used; run it in an empty network namespace all the same,
// on an X server of its own for QMediaPlayer's video (--only=server needs
// no display):
//   unshare -n sh -c 'ip link set lo up; exec xvfb-run -a build/bin/stream_playback'

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackSystemPlayer.h"
#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"
#include "Features/Torrents/Playback/TorrentPlaybackHTTPServer.h"
#include "Features/Torrents/Playback/TorrentPlaybackServingSourceFactory.h"
#include "Features/Torrents/Playback/Worker/MediaWorkerProcess.h"

#include "BenchSupport.h"
#include "LoopbackSwarm.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "StreamingBenchSupport.h"
#include "WrapperTestAccess.h"

#include <libtorrent/peer_info.hpp>

#include <QGuiApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <vlc/vlc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace vx;
using namespace vx::bench;
using Access = LibtorrentWrapperTestAccess;

// --- 1. the range server -----------------------------------------------------------

struct ServerRun {
    double megabytesPerSecond = 0;
    double mainThreadCpuMsPerChunk = 0;
    double longestStallMs = 0;
    bool complete = false;
};

// One whole fetch by curl; the loop keeps running the server meanwhile.
QCoro::Task<ServerRun> fetchWhole(TorrentPlaybackHTTPServer& server, qint64 size, qint64 chunkLength)
{
    ServerRun result;
    auto starting = server.start();
    const QUrl url = co_await starting;
    QProcess curl;
    EventLoopWatch watch;
    watch.start();
    const double cpuBefore = threadCpuMs();
    const Stopwatch stopwatch;
    curl.start(QStringLiteral("curl"),
        { "-s", "-o", "/dev/null", "-w", "%{size_download}", "--max-time", "600", url.toString() });
    while (curl.state() != QProcess::NotRunning)
        co_await sleepFor(2ms);
    const double seconds = stopwatch.elapsedSeconds();
    const double cpu = threadCpuMs() - cpuBefore;
    watch.stop();
    const QByteArray downloaded = curl.readAllStandardOutput().trimmed();
    result.complete = curl.exitCode() == 0 && downloaded.toLongLong() == size;
    if (!result.complete)
        std::fprintf(stderr, "curl: exit %d, %s bytes\n", curl.exitCode(), downloaded.constData());
    result.megabytesPerSecond = double(size) / 1e6 / seconds;
    result.mainThreadCpuMsPerChunk = cpu / double(std::max<qint64>(1, (size + chunkLength - 1) / chunkLength));
    result.longestStallMs = watch.longestGapMs();
    co_return result;
}

QCoro::Task<int> serverFigures(Arguments args, fs::path work)
{
    const int sizeMiB = intArgument(args, "size-mib", 256);
    const int runs = intArgument(args, "runs", 5);
    fs::create_directories(work);

    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    if (!bench::startOnMainQueue(wrapper)) {
        std::fprintf(stderr, "no session\n");
        co_return 1;
    }
    LibtorrentEngineClient client(wrapper);

    const bench::CompleteSingleFile whole = bench::addCompleteSingleFile(wrapper, work, "whole.mkv", sizeMiB);
    if (!whole.id)
        co_return 1;
    const TorrentTaskID task(QString::fromStdString(*whole.id));
    auto resuming = client.resumeTorrent(task);
    co_await resuming;
    auto describing = client.streamFileDescriptor(task, QString::fromStdString(whole.torrent.name));
    const auto descriptor = co_await describing;
    if (!descriptor)
        co_return 1;

    auto reader = std::make_shared<TorrentPlaybackByteRangeReader>(*descriptor, client, task);
    TorrentPlaybackHTTPServer server(reader, *descriptor);
    std::vector<double> rates, cpuPerChunk, stalls;
    for (int pass = 0; pass < runs; ++pass) {
        auto fetching = fetchWhole(server, descriptor->size, reader->configuration().maximumReadLength);
        const ServerRun figures = co_await fetching;
        if (!figures.complete) {
            std::fprintf(stderr, "curl did not get the whole file (run %d)\n", pass + 1);
            co_return 1;
        }
        rates.push_back(figures.megabytesPerSecond);
        cpuPerChunk.push_back(figures.mainThreadCpuMsPerChunk);
        stalls.push_back(figures.longestStallMs);
        std::printf("whole %d MiB file through the range server to curl: %.0f MB/s, main thread %.3f ms CPU per "
                    "chunk, longest event-loop stall %.2f ms\n",
            sizeMiB, figures.megabytesPerSecond, figures.mainThreadCpuMsPerChunk, figures.longestStallMs);
    }
    std::printf("range server, median of %d: %.0f MB/s, %.3f ms main-thread CPU per chunk, %.2f ms longest stall\n",
        runs, median(rates), median(cpuPerChunk), median(stalls));
    auto stopping = server.stop();
    co_await stopping;
    wrapper.stopSession();
    co_return 0;
}

// --- 2. prepare to playing ----------------------------------------------------------

constexpr double kPlayingTargetMs = 2000;
constexpr auto kPlayingTimeout = 60s;

bool runFFmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-loglevel", "error", "-y" } + arguments);
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

// One container of the clip, alone in its torrent.
struct Clip {
    QString extension;
    test::MadeTorrent torrent;
    qint64 size = 0;
    double averageBytesPerSecond = 0;
};

// The clip in mkv, ts and mp4, the same streams in each; empty when ffmpeg failed.
std::vector<Clip> makeClips(const fs::path& work, int seconds, int videoKbps, int pieceKiB)
{
    const QString master = QString::fromStdString((work / "master.mkv").string());
    const QString rate = QStringLiteral("%1k").arg(videoKbps);
    const QString length = QString::number(seconds);
    QStringList encoding { "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=" + length };
    encoding += QStringList { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length };
    encoding += QStringList { "-map", "0:v", "-map", "1:a", "-vf", "noise=alls=12:allf=t" };
    encoding += QStringList { "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p" };
    encoding += QStringList { "-b:v", rate, "-maxrate", rate, "-bufsize", rate, "-c:a", "aac", "-b:a", "128k", master };
    if (!runFFmpeg(encoding))
        return {};
    std::vector<Clip> clips;
    for (const QString& extension : { QStringLiteral("mkv"), QStringLiteral("ts"), QStringLiteral("mp4") }) {
        const fs::path folder = work / ("given-" + extension.toStdString());
        fs::create_directories(folder);
        const fs::path file = folder / ("clip." + extension.toStdString());
        QStringList arguments { "-i", master, "-map", "0", "-c", "copy" };
        if (extension == QLatin1String("mp4"))
            arguments += QStringList { "-movflags", "+faststart" };
        if (!runFFmpeg(arguments << QString::fromStdString(file.string())))
            return {};
        Clip clip;
        clip.extension = extension;
        clip.torrent = test::makeTorrentOverFiles(
            work, file, { .name = {}, .layout = test::TorrentLayout::v1, .pieceSize = pieceKiB * 1024 });
        clip.size = qint64(fs::file_size(file));
        clip.averageBytesPerSecond = double(clip.size) / seconds;
        clips.push_back(std::move(clip));
    }
    return clips;
}

// libVLC's player of one run.
class VlcPlayer {
public:
    VlcPlayer(libvlc_instance_t* instance, std::optional<int> networkCachingMs)
        : player_(libvlc_media_player_new(instance))
        , instance_(instance)
        , networkCachingMs_(networkCachingMs)
    {
    }
    ~VlcPlayer()
    {
        libvlc_media_player_stop(player_);
        libvlc_media_player_release(player_);
    }
    VlcPlayer(const VlcPlayer&) = delete;
    VlcPlayer& operator=(const VlcPlayer&) = delete;

    void play(const QUrl& url)
    {
        libvlc_media_t* media = libvlc_media_new_location(instance_, url.toEncoded().constData());
        if (networkCachingMs_)
            libvlc_media_add_option(media, QByteArray(":network-caching=" + QByteArray::number(*networkCachingMs_)));
        libvlc_media_player_set_media(player_, media);
        libvlc_media_release(media);
        libvlc_media_player_play(player_);
    }
    bool playing() const
    {
        return libvlc_media_player_get_state(player_) == libvlc_Playing && libvlc_media_player_get_time(player_) > 0;
    }
    bool failed() const
    {
        const libvlc_state_t state = libvlc_media_player_get_state(player_);
        return state == libvlc_Error || state == libvlc_Ended;
    }

private:
    libvlc_media_player_t* player_;
    libvlc_instance_t* instance_;
    std::optional<int> networkCachingMs_;
};

// The system player of one run.
class SystemPlayer {
public:
    SystemPlayer()
    {
        player_.setVideoSink(&sink_);
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
            [this](QMediaPlayer::Error, const QString& text) { error_ = text; });
    }

    void play(const QUrl& url)
    {
        player_.setSource(url);
        player_.play();
    }
    bool playing() const { return player_.playbackState() == QMediaPlayer::PlayingState && player_.position() > 0; }
    bool failed() const { return !error_.isEmpty() || player_.mediaStatus() == QMediaPlayer::InvalidMedia; }

private:
    QMediaPlayer player_;
    QVideoSink sink_;
    QString error_;
};

// How far the download was: the verified bytes, those from the file's start
// without a gap, and whether its last piece was there (a player reading an
// index or a clock at the end needs it).
struct Download {
    qint64 verified = 0;
    qint64 leading = 0;
    bool lastPiece = false;
};

Download downloadOf(const lt::torrent_handle& handle)
{
    Download download;
    const auto info = handle.torrent_file();
    if (!info)
        return download;
    const int pieces = info->num_pieces();
    bool inRow = true;
    for (int piece = 0; piece < pieces; ++piece) {
        const bool have = handle.have_piece(lt::piece_index_t { piece });
        const qint64 length = info->piece_size(lt::piece_index_t { piece });
        inRow = inRow && have;
        download.verified += have ? length : 0;
        download.leading += inRow ? length : 0;
    }
    download.lastPiece = pieces > 0 && handle.have_piece(lt::piece_index_t { pieces - 1 });
    return download;
}

struct PlayingRun {
    double preparedMs = 0;
    double playingMs = 0;
    bool playing = false;
    QString failure;
    Download atPlaying;
};

// Where the player runs: in this process through the libraries' own APIs,
// or in a media worker through the application's players.
enum class PlayerPlace { InProcess, Worker };

const char* nameOf(PlayerPlace place)
{
    return place == PlayerPlace::InProcess ? "in process" : "in its worker";
}

struct PlayingSetup {
    PlayerPlace place = PlayerPlace::InProcess;
    libvlc_instance_t* vlc = nullptr;
    std::optional<int> networkCachingMs;
    int seederPort = 0;
    // Prints the download's progress while the player starts.
    bool trace = false;
};

// Polls every 5 ms; `trace`, when set, every 250 ms.
QCoro::Task<bool> waitUntilPlaying(
    std::function<bool()> playing, std::function<bool()> failed, std::function<void()> trace)
{
    const Stopwatch stopwatch;
    double traced = 0;
    while (!playing()) {
        if (failed() || stopwatch.elapsed() > kPlayingTimeout)
            co_return false;
        if (trace && stopwatch.elapsedMs() >= traced + 250) {
            traced = stopwatch.elapsedMs();
            trace();
        }
        co_await sleepFor(5ms);
    }
    co_return true;
}

// The pieces being downloaded and each peer's state, for --trace.
std::string downloadingTrace(const lt::torrent_handle& handle)
{
    std::string trace = "downloading";
    for (const lt::partial_piece_info& partial : handle.get_download_queue())
        trace += ' ' + std::to_string(static_cast<int>(partial.piece_index));
    std::vector<lt::peer_info> peers;
    handle.get_peer_info(peers);
    for (const lt::peer_info& peer : peers) {
        trace += "; peer";
        if (peer.flags & lt::peer_info::handshake)
            trace += " in handshake";
        if (peer.flags & lt::peer_info::remote_choked)
            trace += " choking us";
        trace += ", " + std::to_string(peer.download_queue_length) + " blocks asked, "
            + std::to_string(peer.payload_down_speed / 1000) + " kB/s";
    }
    return trace;
}

// One fresh download of the clip from prepare() to the player playing.
QCoro::Task<PlayingRun> prepareToPlaying(const Clip& clip, fs::path savePath, PlayingSetup setup)
{
    PlayingRun result;
    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    if (!bench::startOnMainQueue(wrapper)) {
        result.failure = QStringLiteral("no session");
        co_return result;
    }
    LibtorrentEngineClient client(wrapper);
    auto adding = client.addTorrentFromFile(QString::fromStdString(clip.torrent.torrentFile.string()),
        QString::fromStdString(savePath.string()), std::nullopt, std::nullopt);
    const auto added = co_await adding;
    if (!added) {
        result.failure = QStringLiteral("not added");
        co_return result;
    }
    const TorrentTaskID task = added->id;
    auto resuming = client.resumeTorrent(task);
    co_await resuming;
    Access::connectPeer(wrapper, task.rawValue.toStdString(),
        lt::tcp::endpoint(lt::make_address("127.0.0.1"), std::uint16_t(setup.seederPort)));

    TorrentPlaybackCoordinator coordinator(client, std::make_shared<ServingTorrentPlaybackSourceFactory>());
    std::optional<VlcPlayer> vlc;
    std::optional<SystemPlayer> system;
    if (playbackEngineKind(QString::fromStdString(clip.torrent.name)) == TorrentPlaybackEngineKind::Vlc)
        vlc.emplace(setup.vlc, setup.networkCachingMs);
    else
        system.emplace();

    const Stopwatch stopwatch;
    const lt::torrent_handle handle = Access::handleOf(wrapper, task.rawValue.toStdString());
    std::function<void()> trace;
    if (setup.trace)
        trace = [&] {
            const Download download = downloadOf(handle);
            // The file's first pieces: V when verified, else their priority.
            const std::vector<int> priorities = Access::piecePriorities(wrapper, task.rawValue.toStdString());
            std::string first;
            for (int piece = 0; piece < std::min(16, int(priorities.size())); ++piece)
                first += handle.have_piece(lt::piece_index_t { piece }) ? 'V' : char('0' + priorities[piece]);
            const std::string queue = downloadingTrace(handle);
            std::printf("    %5.0f ms: verified %.2f MB, %.2f MB from the start on, last piece %s; first pieces %s; "
                        "%s\n",
                stopwatch.elapsedMs(), double(download.verified) / 1e6, double(download.leading) / 1e6,
                download.lastPiece ? "in" : "not in", first.c_str(), queue.c_str());
        };
    // prepare() reads the file too (the ts duration probe): traced alike.
    QTimer preparingTrace;
    if (trace) {
        QObject::connect(&preparingTrace, &QTimer::timeout, trace);
        preparingTrace.start(250);
    }
    // The application starts the player's worker as the preparation starts.
    if (setup.place == PlayerPlace::Worker)
        warmUpPlayerWorker(vlc ? TorrentPlaybackEngineKind::Vlc : TorrentPlaybackEngineKind::Native);
    try {
        auto preparing = coordinator.prepare(task, QString::fromStdString(clip.torrent.name));
        const std::shared_ptr<TorrentPlaybackSession> session = co_await preparing;
        result.preparedMs = stopwatch.elapsedMs();
        preparingTrace.stop();
        const TorrentPlaybackSource& source = session->source();
        if (setup.place == PlayerPlace::Worker && vlc) {
            // As the application's controller does once the session started.
            const std::unique_ptr<VLCMediaPlayer> player = sharedVLCMediaPlayerLibrary()->makePlayer(source.mediaURL);
            bool lost = false;
            if (player) {
                QObject::connect(player.get(), &VLCMediaPlayer::lost, [&] { lost = true; });
                player->play();
            }
            auto waiting = waitUntilPlaying(
                [&] { return player && player->state() == VLCPlayerState::Playing && player->time() > 0; },
                [&] {
                    return !player || lost || player->state() == VLCPlayerState::Error
                        || player->state() == VLCPlayerState::Ended;
                },
                trace);
            result.playing = co_await waiting;
        } else if (setup.place == PlayerPlace::Worker) {
            auto making = source.resourceLoader->makeSource();
            const QUrl url = co_await making;
            const std::unique_ptr<TorrentPlaybackSystemPlayer> player = makeQtSystemPlayer(url, nullptr);
            if (player)
                player->play();
            using Player = TorrentPlaybackSystemPlayer;
            auto waiting = waitUntilPlaying(
                [&] {
                    return player && player->timeControlStatus() == Player::TimeControlStatus::Playing
                        && player->currentTime() > 0;
                },
                [&] { return !player || player->itemStatus() == Player::ItemStatus::Failed; }, trace);
            result.playing = co_await waiting;
        } else if (vlc) {
            vlc->play(source.mediaURL);
            auto waiting = waitUntilPlaying([&] { return vlc->playing(); }, [&] { return vlc->failed(); }, trace);
            result.playing = co_await waiting;
        } else {
            auto making = source.resourceLoader->makeSource();
            const QUrl url = co_await making;
            system->play(url);
            auto waiting = waitUntilPlaying([&] { return system->playing(); }, [&] { return system->failed(); }, trace);
            result.playing = co_await waiting;
        }
        result.playingMs = stopwatch.elapsedMs();
        result.atPlaying = downloadOf(handle);
        if (!result.playing)
            result.failure = QStringLiteral("the player did not play");
    } catch (const std::exception& error) {
        result.failure = QString::fromUtf8(error.what());
    }

    // The server first: closing the player's connection ends a read it waits in.
    auto stopping = coordinator.stop(std::nullopt, TorrentPlaybackStopReason::Requested);
    co_await stopping;
    vlc.reset();
    system.reset();
    wrapper.stopSession();
    co_return result;
}

QCoro::Task<int> prepareFigures(Arguments args, fs::path work)
{
    const int runs = intArgument(args, "runs", 5);
    const int seconds = intArgument(args, "seconds", 30);
    const int videoKbps = intArgument(args, "video-kbps", 2000);
    const int pieceKiB = intArgument(args, "piece-kib", 256);
    const int rateFactor = intArgument(args, "rate-factor", 3);
    PlayingSetup setup;
    setup.trace = args.count("trace") > 0;
    const std::string placeArgument = args.count("players") ? args.at("players") : std::string("both");
    std::vector<PlayerPlace> places;
    if (placeArgument != "worker")
        places.push_back(PlayerPlace::InProcess);
    if (placeArgument != "process")
        places.push_back(PlayerPlace::Worker);
    // The workers' libVLC plays without sound, as the one here.
    qputenv("VENDREL_VLC_AUDIO_OUTPUT", "adummy");
    if (args.count("network-caching-ms"))
        setup.networkCachingMs = intArgument(args, "network-caching-ms", 1000);

    fs::create_directories(work);
    const std::vector<Clip> clips = makeClips(work, seconds, videoKbps, pieceKiB);
    if (clips.empty())
        co_return 1;
    test::LoopbackSeeder seeder;
    for (const Clip& clip : clips)
        seeder.seed(clip.torrent);
    setup.seederPort = seeder.listenPort();

    const char* const vlcArguments[] = { "--vout=dummy", "--aout=dummy", "--quiet", "--no-video-title-show" };
    libvlc_instance_t* vlc = libvlc_new(int(std::size(vlcArguments)), vlcArguments);
    if (!vlc) {
        std::fprintf(stderr, "no libVLC instance\n");
        co_return 1;
    }
    setup.vlc = vlc;
    // GStreamer loads its plugins with the first player; not part of a run.
    std::optional<SystemPlayer> warmUp(std::in_place);
    warmUp.reset();

    int exitCode = 0;
    for (const Clip& clip : clips) {
        const int rate = int(rateFactor * clip.averageBytesPerSecond);
        seeder.setUploadRateLimit(rate);
        const bool isVlc
            = playbackEngineKind(QString::fromStdString(clip.torrent.name)) == TorrentPlaybackEngineKind::Vlc;
        const char* player = isVlc ? "libVLC" : "QMediaPlayer";
        std::printf("%s (%s): %.2f MB, %.0f kb/s on average, seeder capped at %d kB/s (%dx), %d KiB pieces\n",
            qPrintable(clip.extension), player, double(clip.size) / 1e6, clip.averageBytesPerSecond * 8 / 1000,
            rate / 1000, rateFactor, pieceKiB);
        // The two places take turns, run by run, so that both see the same machine.
        std::map<PlayerPlace, std::vector<double>> prepared, playing;
        for (int pass = 0; pass < runs; ++pass) {
            for (const PlayerPlace place : places) {
                setup.place = place;
                const fs::path savePath = work
                    / ("save-" + clip.extension.toStdString() + "-" + std::to_string(pass) + "-"
                        + std::to_string(int(place)));
                auto running = prepareToPlaying(clip, savePath, setup);
                const PlayingRun figures = co_await running;
                fs::remove_all(savePath);
                if (!figures.failure.isEmpty()) {
                    std::printf("  run %d %s: failed after %.0f ms: %s\n", pass + 1, nameOf(place), figures.playingMs,
                        qPrintable(figures.failure));
                    exitCode = 1;
                    continue;
                }
                prepared[place].push_back(figures.preparedMs);
                playing[place].push_back(figures.playingMs);
                std::printf("  run %d %s: prepared in %.0f ms, playing at %.0f ms; verified then %.2f MB, %.2f MB of "
                            "them from the start on, last piece %s\n",
                    pass + 1, nameOf(place), figures.preparedMs, figures.playingMs,
                    double(figures.atPlaying.verified) / 1e6, double(figures.atPlaying.leading) / 1e6,
                    figures.atPlaying.lastPiece ? "in" : "not in");
            }
        }
        for (const PlayerPlace place : places) {
            const Spread spread = spreadOf(playing[place]);
            std::printf("%s (%s, %s) prepare to playing, median of %zu: %.0f ms, max %.0f ms (prepare() median "
                        "%.0f ms); target median < %.0f ms: %s\n",
                qPrintable(clip.extension), player, nameOf(place), playing[place].size(), spread.median, spread.max,
                median(prepared[place]), kPlayingTargetMs,
                playing[place].size() == size_t(runs) && spread.median < kPlayingTargetMs ? "met" : "MISSED");
        }
        if (places.size() == 2 && !playing[PlayerPlace::InProcess].empty() && !playing[PlayerPlace::Worker].empty())
            std::printf("%s (%s) worker / in process, medians: %.3f (goal: within 1.10)\n", qPrintable(clip.extension),
                player, median(playing[PlayerPlace::Worker]) / median(playing[PlayerPlace::InProcess]));
    }
    libvlc_release(vlc);
    co_return exitCode;
}

// "server", "prepare", or empty for both.
std::string onlyArgument(const Arguments& args)
{
    const auto found = args.find("only");
    return found == args.end() ? std::string() : found->second;
}

QCoro::Task<int> run(Arguments args, QString scratch)
{
    const fs::path work = scratch.toStdString();
    const std::string only = onlyArgument(args);
    int exitCode = 0;
    if (only.empty() || only == "server") {
        auto measuring = serverFigures(args, work / "server");
        exitCode = co_await measuring;
    }
    if (exitCode == 0 && (only.empty() || only == "prepare")) {
        auto measuring = prepareFigures(args, work / "prepare");
        exitCode = co_await measuring;
    }
    co_return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    // The system player's back end, as the application picks it.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const Arguments args = parseArguments(argc, argv);
    // The system player shows its video on a display; the range server needs none.
    const std::unique_ptr<QCoreApplication> app = onlyArgument(args) == "server"
        ? std::make_unique<QCoreApplication>(argc, argv)
        : std::make_unique<QGuiApplication>(argc, argv);
    QTemporaryDir scratch(scratchTemplate(argc, argv, QStringLiteral("stream-playback")));
    if (!scratch.isValid())
        return 1;
    keepRunDataIn(scratch.path());
    return runOnEventLoop(*app, [&] { return run(args, scratch.path()); });
}
