// How long a magnet link with many trackers and peers holds the engine: the
// bridge's add (on its session queue) and its magnet preview against its
// time-out, beside a plain libtorrent session adding the whole link, which is
// what the bridge did before it kept only the first 200 of each. One line per
// figure, medians of the runs.
//
//   magnet_links [--trackers=10000] [--peers=10000] [--runs=3] [--timeout=2] [--baseline=1]
//
// Everything stays on 127.0.0.1 (loopback profile, trackers and peers on
// 127.0.0.1); run it in an empty network namespace to be sure:
//   unshare -n sh -c 'ip link set lo up; exec ./magnet_links'

#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"

#include "BenchSupport.h"

#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/settings_pack.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using vx::bench::intArgument;
using vx::bench::median;
using vx::bench::Stopwatch;

namespace {

std::string hashFor(int run)
{
    char text[41];
    std::snprintf(text, sizeof text, "%040x", 0x5eed0000 + run);
    return text;
}

std::string crowdedLink(int run, int trackers, int peers)
{
    std::string link = "magnet:?xt=urn:btih:" + hashFor(run);
    for (int i = 0; i < trackers; ++i)
        link += "&tr=http://127.0.0.1:1/announce/" + std::to_string(i);
    for (int i = 0; i < peers; ++i)
        link += "&x.pe=127.0.0.1:" + std::to_string(10'000 + i % 50'000);
    return link;
}

} // namespace

int main(int argc, char** argv)
{
    const auto args = vx::bench::parseArguments(argc, argv);
    const int trackers = intArgument(args, "trackers", 10'000);
    const int peers = intArgument(args, "peers", 10'000);
    const int runs = std::max(1, intArgument(args, "runs", 3));
    const double timeout = intArgument(args, "timeout", 2);
    const bool baseline = intArgument(args, "baseline", 1) != 0;
    vx::setBridgeLogSink([](vx::BridgeLogLevel, const std::string&) {});
    const std::string savePath = (std::filesystem::temp_directory_path() / "vx-magnet-links-bench").string();

    vx::LibtorrentWrapper wrapper(vx::LibtorrentSessionProfile::loopbackTesting());
    if (!wrapper.startSession()) {
        std::fprintf(stderr, "the bridge's session did not start\n");
        return 1;
    }

    std::vector<double> adds;
    std::vector<double> previews;
    for (int run = 0; run < runs; ++run) {
        const std::string link = crowdedLink(run, trackers, peers);
        const Stopwatch addTime;
        const auto id = wrapper.addTorrentFromMagnet(link, savePath);
        adds.push_back(addTime.elapsedMs());
        if (!id) {
            std::fprintf(stderr, "the bridge refused the link\n");
            return 1;
        }
        wrapper.removeTorrent(*id, false);

        std::promise<void> answered;
        auto answer = answered.get_future();
        const Stopwatch previewTime;
        wrapper.previewMagnetLink(
            crowdedLink(runs + run, trackers, peers), timeout, [&answered](auto) { answered.set_value(); });
        answer.wait();
        previews.push_back(previewTime.elapsedMs());
    }
    std::printf("bridge add, %d trackers and %d peers in the link: %.1f ms (median of %d)\n", trackers, peers,
        median(adds), runs);
    std::printf("bridge magnet preview, same link, time-out %.1f s: answered after %.1f ms (median of %d)\n", timeout,
        median(previews), runs);

    if (baseline) {
        // The whole link, as libtorrent parses it, into a plain session.
        lt::settings_pack settings;
        settings.set_str(lt::settings_pack::listen_interfaces, "127.0.0.1:0");
        settings.set_bool(lt::settings_pack::enable_dht, false);
        settings.set_bool(lt::settings_pack::enable_lsd, false);
        settings.set_bool(lt::settings_pack::enable_upnp, false);
        settings.set_bool(lt::settings_pack::enable_natpmp, false);
        lt::session plain(settings);
        lt::add_torrent_params params = lt::parse_magnet_uri(crowdedLink(2 * runs, trackers, peers));
        params.save_path = savePath;
        params.flags |= lt::torrent_flags::paused;
        params.flags &= ~lt::torrent_flags::auto_managed;
        const Stopwatch addTime;
        plain.add_torrent(std::move(params));
        std::printf("plain libtorrent add of all %d trackers and %d peers: %.1f ms (one run)\n", trackers, peers,
            addTime.elapsedMs());
    }
    wrapper.stopSession();
    return 0;
}
