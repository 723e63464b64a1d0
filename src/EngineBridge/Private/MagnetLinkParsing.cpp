#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/MagnetLinkPolicy.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/magnet_uri.hpp>

#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace vx::bridge_detail {

namespace {

    struct DroppedEntries {
        std::size_t repeated = 0; // duplicates and those beyond the limit
        std::size_t neverPeers = 0;
    };

    // Keeps the first `limit` distinct trackers that may be contacted, in link
    // order, each with its tier.
    DroppedEntries reduceTrackers(lt::add_torrent_params& params, std::size_t limit)
    {
        DroppedEntries dropped;
        std::vector<std::size_t> kept;
        {
            std::unordered_set<std::string_view> seen;
            for (std::size_t index = 0; index < params.trackers.size(); ++index) {
                const std::string& url = params.trackers[index];
                if (!seen.insert(url).second)
                    ++dropped.repeated;
                else if (trackerURLNamesNeverAPeerAddress(url))
                    ++dropped.neverPeers;
                else if (kept.size() == limit)
                    ++dropped.repeated;
                else
                    kept.push_back(index);
            }
        }
        std::vector<std::string> trackers;
        std::vector<int> tiers;
        trackers.reserve(kept.size());
        tiers.reserve(kept.size());
        for (const std::size_t index : kept) {
            trackers.push_back(std::move(params.trackers[index]));
            tiers.push_back(index < params.tracker_tiers.size() ? params.tracker_tiers[index] : 0);
        }
        params.trackers = std::move(trackers);
        params.tracker_tiers = std::move(tiers);
        return dropped;
    }

    DroppedEntries reducePeers(lt::add_torrent_params& params, std::size_t limit)
    {
        DroppedEntries dropped;
        std::vector<lt::tcp::endpoint> peers;
        std::set<lt::tcp::endpoint> seen;
        for (const lt::tcp::endpoint& peer : params.peers) {
            if (!seen.insert(peer).second)
                ++dropped.repeated;
            else if (isNeverAPeerAddress(peer.address().to_string()))
                ++dropped.neverPeers;
            else if (peers.size() == limit)
                ++dropped.repeated;
            else
                peers.push_back(peer);
        }
        params.peers = std::move(peers);
        return dropped;
    }

} // namespace

lt::add_torrent_params parseMagnetLink(const std::string& link)
{
    if (auto fault = magnetLinkTopicFault(link))
        throw std::invalid_argument(*fault);
    lt::add_torrent_params params = lt::parse_magnet_uri(link);

    const DroppedEntries trackers = reduceTrackers(params, kMagnetLinkTrackerLimit);
    const DroppedEntries peers = reducePeers(params, kMagnetLinkPeerLimit);
    if (trackers.neverPeers + peers.neverPeers > 0) {
        bridgeLog(BridgeLogLevel::Default,
            "Dropped magnet link addresses that are never peers trackers=" + std::to_string(trackers.neverPeers)
                + " peers=" + std::to_string(peers.neverPeers));
    }
    if (trackers.repeated + peers.repeated > 0) {
        bridgeLog(BridgeLogLevel::Default,
            "Dropped duplicate and surplus magnet link entries trackers=" + std::to_string(trackers.repeated)
                + " peers=" + std::to_string(peers.repeated) + " limit=" + std::to_string(kMagnetLinkTrackerLimit));
    }
    return params;
}

} // namespace vx::bridge_detail
