#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/alert.hpp>
#include <libtorrent/mmap_disk_io.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/settings_pack.hpp>

#include <algorithm>

namespace vx::bridge_detail {

namespace {

    // error, peer, port mapping, storage, tracker, connect, status and DHT, and
    // piece progress: a finished piece of a streamed torrent wakes the reads
    // waiting for it.
    constexpr int kSessionAlertMask
        = 0x47F | static_cast<int>(static_cast<std::uint32_t>(lt::alert_category::piece_progress));
    // error, tracker, connect, status and DHT.
    constexpr int kPreviewAlertMask = 0x471;
    constexpr int kSessionAlertQueueSize = 100'000;

    void applyNetworkProfile(lt::settings_pack& pack, const LibtorrentSessionProfile& profile)
    {
        pack.set_bool(lt::settings_pack::enable_dht, profile.enableDht);
        pack.set_bool(lt::settings_pack::enable_lsd, profile.enableLsd);
        pack.set_bool(lt::settings_pack::enable_incoming_utp, true);
        pack.set_bool(lt::settings_pack::enable_outgoing_utp, true);
        pack.set_bool(lt::settings_pack::enable_incoming_tcp, true);
        pack.set_bool(lt::settings_pack::enable_outgoing_tcp, true);
        // Only the loopback profile turns port mapping off; otherwise these equal
        // libtorrent's defaults.
        pack.set_bool(lt::settings_pack::enable_upnp, profile.enableUpnp);
        pack.set_bool(lt::settings_pack::enable_natpmp, profile.enableNatpmp);
    }

    // Links and torrents are outside input: tracker requests to this machine
    // must be announces, web seeds on the local network carry no query. Set
    // explicitly so that no change of default turns it off.
    void applyRequestSafety(lt::settings_pack& pack)
    {
        pack.set_bool(lt::settings_pack::ssrf_mitigation, true);
    }

} // namespace

lt::settings_pack makeSessionSettings(const LibtorrentSessionProfile& profile)
{
    lt::settings_pack pack;
    pack.set_int(lt::settings_pack::alert_mask, kSessionAlertMask);
    // Restoring a large library posts several alerts per torrent before the
    // first drain; libtorrent's default queue (2,000) overflows at about a
    // thousand torrents, and a dropped alert fails every pending operation.
    pack.set_int(lt::settings_pack::alert_queue_size, kSessionAlertQueueSize);
    pack.set_str(lt::settings_pack::listen_interfaces, profile.listenInterfaces);
    applyNetworkProfile(pack, profile);
    pack.set_int(lt::settings_pack::connections_limit, 200);
    pack.set_int(lt::settings_pack::max_peerlist_size, 3000);
    // Quitting must not wait for trackers to acknowledge the stop announce.
    pack.set_int(lt::settings_pack::stop_tracker_timeout, 0);
    pack.set_bool(lt::settings_pack::anonymous_mode, false);
    applyRequestSafety(pack);
    return pack;
}

lt::settings_pack makePreviewSessionSettings(const LibtorrentSessionProfile& profile)
{
    lt::settings_pack pack;
    pack.set_int(lt::settings_pack::alert_mask, kPreviewAlertMask);
    pack.set_str(lt::settings_pack::listen_interfaces, profile.previewListenInterfaces);
    applyNetworkProfile(pack, profile);
    applyRequestSafety(pack);
    return pack;
}

lt::session_params makeSessionParams(lt::settings_pack pack, const std::string& userAgent)
{
    pack.set_str(lt::settings_pack::user_agent, userAgent);
    lt::session_params params(std::move(pack));
    params.disk_io_constructor = lt::mmap_disk_io_constructor;
    return params;
}

void addDefaultDHTRouters(lt::session& session, const LibtorrentSessionProfile& profile)
{
    for (const auto& router : profile.dhtBootstrapRouters)
        session.add_dht_node({ router.host, router.port });
}

int appendDefaultTrackers(lt::add_torrent_params& params, const std::vector<std::string>& defaultTrackerURLs)
{
    const bool hasMetadata = params.ti && params.ti->is_valid();
    if (hasMetadata && params.ti->priv())
        return 0;
    const auto alreadyListed = [&](const std::string& url) {
        return std::find(params.trackers.begin(), params.trackers.end(), url) != params.trackers.end();
    };
    // A magnet link that brings trackers of its own keeps them alone, unless it
    // already names one of ours.
    if (!hasMetadata && !params.trackers.empty()
        && std::none_of(defaultTrackerURLs.begin(), defaultTrackerURLs.end(), alreadyListed))
        return 0;

    int appended = 0;
    for (const auto& url : defaultTrackerURLs) {
        if (alreadyListed(url))
            continue;
        // Tiers run parallel to the tracker list; keep them aligned before adding one.
        if (hasMetadata) {
            params.tracker_tiers.resize(params.trackers.size(), 0);
            params.tracker_tiers.push_back(0);
        }
        params.trackers.push_back(url);
        ++appended;
    }
    return appended;
}

} // namespace vx::bridge_detail
