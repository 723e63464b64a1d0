// Downloads one payload from a libtorrent seeder on 127.0.0.1, alternately
// through the engine bridge and through a plain libtorrent session with default
// settings, and prints for each downloader the time from the add to the first
// payload byte and to the finish, throughput, CPU and anonymous memory, with
// the medians and the bridge's ratios to the plain session.
//
//   engine_swarm [--size-mib=1024] [--runs=3] [--transports=auto,tcp] [--work=DIR]
//
// Run it in an empty network namespace so nothing can leave the machine:
//   unshare -n sh -c 'ip link set lo up; exec ./engine_swarm'
//
// Each downloader runs in a child process of its own (this binary with
// --role=...), so CPU and memory figures are the downloader's alone; the seeder
// and tracker stay in the parent. Transports: "auto" lets libtorrent choose
// (both ends allow uTP and TCP), "tcp" turns uTP off on the seeder so every
// connection falls back to TCP.

#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"

#include "BenchSupport.h"
#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"

#include <libtorrent/load_torrent.hpp>
#include <libtorrent/peer_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Declared by hand because POSIX leaves that to the program; runChild passes it on so that the
// child inherits this environment.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

using vx::bench::parseArguments;
using vx::bench::rssAnonKiB;

// User plus kernel time of the whole process, libtorrent's threads included. It counts from
// process start, so callers subtract an earlier reading. For example, 1.50 s user and 0.25 s
// system give 1.75.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Both times count from the clock reading taken just before the torrent is added, and are only as
// fine as the polling interval. CPU covers the same span, so starting the session is left out.
// Memory is in KiB, read once after the finish, and is not a peak.
struct Sample {
    double seconds = 0; // resume to finished
    double firstByte = 0; // resume to the first payload byte
    double cpu = 0;
    long rssAnon = 0;
};

// The format is a contract with runChild, which looks for "result " and splits the rest at spaces
// and equals signs. A key renamed only here would be ignored there and leave its field at 0.
void printSample(const Sample& s)
{
    std::printf(
        "result seconds=%.4f first_byte=%.4f cpu=%.4f rss_anon_kib=%ld\n", s.seconds, s.firstByte, s.cpu, s.rssAnon);
    std::fflush(stdout);
}

// A state change is noticed up to about 50 ms late, which matters for small payloads: a download
// of 0.2 s can be off by a quarter.
constexpr auto kPoll = 50ms;
// A downloader that passes this limit returns 2 without a result line, and the parent counts the
// run as failed.
constexpr auto kGiveUp = 600s;

// --- downloaders (child processes) -----------------------------------------------

int runPlain(const std::string& torrentFile, const std::string& savePath)
{
    // libtorrent's defaults, kept on 127.0.0.1 without discovery.
    lt::session session(vx::test::loopbackSettings());
    // Loading happens before the clock starts, while runBridge hands the file's path to an add
    // call inside the measured span. An unreadable file throws and ends in main's handler with
    // exit code 1.
    lt::add_torrent_params params = lt::load_torrent_file(torrentFile);
    params.save_path = savePath;
    Sample sample;
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    const lt::torrent_handle handle = session.add_torrent(std::move(params));
    for (;;) {
        const lt::torrent_status st = handle.status();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Zero doubles as "not seen yet", so only the first poll with payload sets the time. The
        // counter leaves out protocol traffic, so a handshake alone does not trigger it.
        if (sample.firstByte == 0 && st.total_payload_download > 0)
            sample.firstByte = elapsed;
        if (st.is_finished) {
            sample.seconds = elapsed;
            break;
        }
        if (Clock::now() - start > kGiveUp)
            return 2;
        std::this_thread::sleep_for(kPoll);
    }
    // Read while the session is still alive, so the cost of shutting it down stays out of the
    // figures.
    sample.cpu = cpuSeconds() - cpuStart;
    sample.rssAnon = rssAnonKiB();
    printSample(sample);
    return 0;
}

// Takes the same measurements as runPlain, through the bridge. Exit code 2 means the time limit
// passed, 3 that the session did not start and 4 that the add failed. The parent prints the raw
// wait status, in which Linux keeps the code in the second byte, so 3 appears as 768.
int runBridge(const std::string& torrentFile, const std::string& savePath)
{
    // Errors go to stderr because stdout is the pipe on which the parent expects the result line.
    vx::setBridgeLogSink([](vx::BridgeLogLevel level, const std::string& line) {
        if (level == vx::BridgeLogLevel::Error)
            std::fprintf(stderr, "%s\n", line.c_str());
    });
    vx::LibtorrentWrapper wrapper(vx::LibtorrentSessionProfile::loopbackTesting());
    if (!wrapper.startSession())
        return 3;
    Sample sample;
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    const auto id = wrapper.addTorrentFromFile(torrentFile, savePath);
    if (!id)
        return 4;
    wrapper.resumeTorrent(*id);
    for (;;) {
        // The application's refresh asks for every torrent at once, without files.
        const auto statuses = wrapper.getAllTorrentStatus();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // An empty list just costs another poll. This process adds a single torrent, so the first
        // entry is the one being measured.
        if (!statuses.empty()) {
            if (sample.firstByte == 0 && statuses[0].sessionPayloadDownloadBytes > 0)
                sample.firstByte = elapsed;
            if (statuses[0].isFinished) {
                sample.seconds = elapsed;
                break;
            }
        }
        if (Clock::now() - start > kGiveUp)
            return 2;
        std::this_thread::sleep_for(kPoll);
    }
    sample.cpu = cpuSeconds() - cpuStart;
    sample.rssAnon = rssAnonKiB();
    printSample(sample);
    return 0;
}

// --- orchestration (parent) ------------------------------------------------------

struct RunResult {
    // Stays false when the pipe, the spawn or the child fails; the sample is meaningful only when
    // this is true.
    bool ok = false;
    Sample sample;
    std::string transport;
};

// Starts this binary as a downloader and waits for its result line; meanwhile
// watches the seeder's connections to tell which transport carried the data.
RunResult runChild(
    const std::string& role, const vx::test::MadeTorrent& torrent, const fs::path& savePath, lt::torrent_handle seeding)
{
    // Starts from an empty folder, so data left by an earlier run cannot be taken for downloaded
    // pieces.
    fs::remove_all(savePath);
    fs::create_directories(savePath);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the pipe's write end the child's stdout, so printSample needs to know nothing about
    // the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string roleArg = "--role=" + role;
    const std::string torrentArg = "--torrent=" + torrent.torrentFile.string();
    const std::string saveArg = "--save=" + savePath.string();
    // These pointers refer to the strings above, which must live until the spawn call returns. The
    // casts only satisfy the parameter type.
    char* childArgs[] = { const_cast<char*>("engine_swarm"), const_cast<char*>(roleArg.c_str()),
        const_cast<char*>(torrentArg.c_str()), const_cast<char*>(saveArg.c_str()), nullptr };
    pid_t pid = 0;
    // The /proc link starts this same binary whatever the working directory or the name it was
    // called by.
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its own write end, or the read loop below would never see end of
    // file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {};
    }

    // Shared with the watcher thread, hence atomic. The counters add up sightings, one per sending
    // peer and sample, and only whether they are zero matters later.
    std::atomic<bool> done { false };
    std::atomic<int> sawUtp { 0 }, sawTcp { 0 };
    // Sampling needs its own thread because this one blocks in read until the child exits.
    std::thread watcher([&] {
        while (!done) {
            std::vector<lt::peer_info> peers;
            // An exception leaving a thread function would end the process, so a failed query just
            // costs one sample.
            try {
                seeding.get_peer_info(peers);
            } catch (...) {
            }
            for (const auto& peer : peers) {
                // Only connections with payload going out count, so one that is idle or still
                // shaking hands does not decide the transport.
                if (peer.payload_up_speed <= 0)
                    continue;
                if (peer.flags & lt::peer_info::utp_socket)
                    ++sawUtp;
                else
                    ++sawTcp;
            }
            std::this_thread::sleep_for(100ms);
        }
    });

    std::string output;
    char buffer[512];
    ssize_t n;
    // Collects pieces until the child's end closes, since a line may arrive split. Draining before
    // waitpid also matters: a child blocked on a full pipe would never exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    done = true;
    // The watcher uses this function's locals by reference, so it must have ended before they go
    // away. Joining can take one 100 ms sleep longer.
    watcher.join();

    RunResult result;
    // A question mark means no sample caught payload moving, as can happen when a transfer fits
    // between two samples.
    result.transport = sawUtp && sawTcp ? "uTP+TCP" : sawUtp ? "uTP" : sawTcp ? "TCP" : "?";
    const auto at = output.find("result ");
    // A clean exit alone is not enough; the marker must be there too. Skipping its 7 characters
    // leaves fields such as "seconds=1.2500", split below into the key and 1.25.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos) {
        std::istringstream line(output.substr(at + 7));
        std::string field;
        while (line >> field) {
            const auto eq = field.find('=');
            const std::string key = field.substr(0, eq);
            const double value = std::stod(field.substr(eq + 1));
            if (key == "seconds")
                result.sample.seconds = value;
            else if (key == "first_byte")
                result.sample.firstByte = value;
            else if (key == "cpu")
                result.sample.cpu = value;
            else if (key == "rss_anon_kib")
                result.sample.rssAnon = static_cast<long>(value);
        }
        result.ok = true;
    } else {
        std::fprintf(stderr, "downloader %s failed (status %d): %s\n", role.c_str(), status, output.c_str());
    }
    fs::remove_all(savePath);
    return result;
}

// Sorts its own copy, so the caller's order survives. An empty list gives 0, which the ratios
// below treat as no data. An even count averages the middle pair: 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

int orchestrate(const std::map<std::string, std::string>& args)
{
    const auto get = [&](const char* key, const char* fallback) {
        const auto found = args.find(key);
        return found == args.end() ? std::string(fallback) : found->second;
    };
    const std::int64_t sizeMiB = std::stoll(get("size-mib", "1024"));
    const int runs = std::stoi(get("runs", "3"));
    std::vector<std::string> transports;
    {
        // Splits at commas, so "auto,tcp" gives two rounds. Only the exact word "tcp" changes the
        // seeder; any other entry runs like "auto".
        std::istringstream list(get("transports", "auto,tcp"));
        std::string item;
        while (std::getline(list, item, ','))
            transports.push_back(item);
    }
    fs::path work = get("work", "");
    const bool ownWork = work.empty();
    if (ownWork) {
        char pattern[] = "/var/tmp/engine-swarm-XXXXXX";
        work = mkdtemp(pattern);
    }
    const std::int64_t payloadBytes = sizeMiB * 1024 * 1024;

    std::printf("engine_swarm: %lld MiB single-file payload, %d runs per downloader and transport, libtorrent %s\n",
        static_cast<long long>(sizeMiB), runs, vx::LibtorrentWrapper::getVersion().c_str());
    std::fflush(stdout);

    vx::test::LoopbackTracker tracker;
    const auto madeAt = Clock::now();
    const vx::test::MadeTorrent torrent = vx::test::makeTorrent(work,
        { .name = "payload.bin",
            .files = { { "payload.bin", payloadBytes } },
            .singleFile = true,
            .layout = vx::test::TorrentLayout::v1,
            .trackers = { tracker.announceURL() },
            .pieceSize = 0 });
    std::printf("payload and torrent made in %.1f s (piece size %d KiB)\n",
        std::chrono::duration<double>(Clock::now() - madeAt).count(), torrent.info->piece_length() / 1024);

    vx::test::LoopbackSeeder seeder;
    const lt::torrent_handle seeding = seeder.seed(torrent);
    // Waits for the seeder to be known to the tracker before the first downloader asks it for
    // peers.
    tracker.waitForPeers(torrent.v1Hex, 1);

    // "MB/s" counts from the add to the finish; "xfer MB/s" from the first
    // payload byte, leaving out connection set-up (and the uTP-to-TCP fallback).
    std::printf("%-9s %-7s %-8s %9s %9s %10s %10s %9s %12s\n", "transport", "client", "wire", "seconds", "MB/s",
        "first byte", "xfer MB/s", "CPU s", "RssAnon MiB");
    int failures = 0;
    for (const std::string& transport : transports) {
        lt::settings_pack pack;
        // Set for every transport, not just for "tcp", because the seeder's session is shared:
        // with "tcp,auto" the second round has to turn uTP back on.
        pack.set_bool(lt::settings_pack::enable_incoming_utp, transport != "tcp");
        seeder.session().apply_settings(pack);

        // Keyed by role and fresh for each transport. A role whose runs all failed has no entry,
        // and the lookups below then create an empty list with median 0.
        std::map<std::string, std::vector<double>> mbps, xfer, cpu, firstByte, finish;
        for (int run = 0; run < runs; ++run) {
            // Alternate who goes first so neither always meets a colder or warmer machine.
            const std::vector<std::string> order = run % 2 ? std::vector<std::string> { "bridge", "plain" }
                                                           : std::vector<std::string> { "plain", "bridge" };
            for (const std::string& role : order) {
                // Drops earlier downloaders, whose processes are gone, so the next one is not sent
                // to dead addresses.
                tracker.forgetPeersExcept(seeder.listenPort());
                const RunResult result = runChild(role, torrent, work / ("download-" + role), seeding);
                if (!result.ok) {
                    ++failures;
                    continue;
                }
                const double megabytes = static_cast<double>(payloadBytes) / 1e6;
                const double rate = megabytes / result.sample.seconds;
                // The floor of 1 ms avoids dividing by zero when the first byte and the finish
                // show up in the same poll. For 1024 MiB, or 1073.7 MB, done in 5 s with the first
                // byte at 1 s, the rate is 214.7 and the transfer rate 268.4.
                const double transferRate = megabytes / std::max(result.sample.seconds - result.sample.firstByte, 1e-3);
                mbps[role].push_back(rate);
                xfer[role].push_back(transferRate);
                cpu[role].push_back(result.sample.cpu);
                firstByte[role].push_back(result.sample.firstByte);
                finish[role].push_back(result.sample.seconds);
                std::printf("%-9s %-7s %-8s %9.2f %9.1f %10.2f %10.1f %9.2f %12.1f\n", transport.c_str(), role.c_str(),
                    result.transport.c_str(), result.sample.seconds, rate, result.sample.firstByte, transferRate,
                    result.sample.cpu, static_cast<double>(result.sample.rssAnon) / 1024.0);
                std::fflush(stdout);
            }
        }
        const double plainRate = median(mbps["plain"]), bridgeRate = median(mbps["bridge"]);
        const double plainXfer = median(xfer["plain"]), bridgeXfer = median(xfer["bridge"]);
        const double plainCpu = median(cpu["plain"]), bridgeCpu = median(cpu["bridge"]);
        std::printf("median %-4s plain %.1f MB/s (xfer %.1f) %.2f CPU s | bridge %.1f MB/s (xfer %.1f) %.2f CPU s\n",
            transport.c_str(), plainRate, plainXfer, plainCpu, bridgeRate, bridgeXfer, bridgeCpu);
        // Both clients fetch the same payload, so the byte counts cancel and the ratio of CPU
        // seconds is also the ratio per byte. A plain median of 0 prints as 0 instead of being
        // divided by.
        std::printf("ratio  %-4s bridge/plain: speed %.2f, xfer speed %.2f, CPU per byte %.2f\n", transport.c_str(),
            plainRate > 0 ? bridgeRate / plainRate : 0, plainXfer > 0 ? bridgeXfer / plainXfer : 0,
            plainCpu > 0 ? bridgeCpu / plainCpu : 0);
        // Time to first byte shows connection set-up (and the uTP-to-TCP
        // fallback against a TCP-only seeder); add-to-finish the whole download.
        const double plainFirst = median(firstByte["plain"]), bridgeFirst = median(firstByte["bridge"]);
        const double plainFinish = median(finish["plain"]), bridgeFinish = median(finish["bridge"]);
        std::printf("median %-4s first byte: plain %.2f s, bridge %.2f s | add to finish: plain %.2f s, bridge %.2f s\n",
            transport.c_str(), plainFirst, bridgeFirst, plainFinish, bridgeFinish);
        std::printf("ratio  %-4s bridge/plain: first byte %.2f, add to finish %.2f\n", transport.c_str(),
            plainFirst > 0 ? bridgeFirst / plainFirst : 0, plainFinish > 0 ? bridgeFinish / plainFinish : 0);
        std::fflush(stdout);
    }
    // A folder named with --work is kept, with the payload made in it; only the temporary one is
    // removed.
    if (ownWork)
        fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

} // namespace

// The presence of --role makes this process a downloader; without it, it is the parent. A missing
// --torrent or --save makes at() throw, and a malformed number makes the conversions throw; both
// end in the handler with exit code 1.
int main(int argc, char** argv)
{
    const auto args = parseArguments(argc, argv);
    try {
        const auto role = args.find("role");
        if (role != args.end()) {
            const std::string torrent = args.at("torrent"), save = args.at("save");
            return role->second == "bridge" ? runBridge(torrent, save) : runPlain(torrent, save);
        }
        return orchestrate(args);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "engine_swarm: %s\n", error.what());
        return 1;
    }
}
