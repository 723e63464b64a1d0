/*
 * Builds libtorrent add parameters from a magnet link and trims what the link supplied before the
 * caller gets them. The topics are checked first, then libtorrent parses the link, then the name,
 * trackers, peers and DHT nodes are reduced in place. Each list reducer returns counts of what it
 * dropped, which the callers add up for the log. Torrents that already have parameters go through
 * limitTrackers, which shares the tracker reducer.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/MagnetLinkPolicy.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/torrent_info.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace vx::bridge_detail {

namespace {

    // What one reducer removed, by reason. Each dropped entry raises exactly one of the two
    // counts.
    struct DroppedEntries {
        std::size_t repeated = 0; // duplicates and those beyond the limit
        std::size_t neverPeers = 0;
    };

    // Keeps the first `limit` distinct trackers that may be contacted, in link
    // order, each with its tier.
    DroppedEntries reduceTrackers(lt::add_torrent_params& params, std::size_t limit)
    {
        DroppedEntries dropped;
        // Indices rather than strings, because `seen` holds views into params.trackers. The
        // strings may move only after that set is gone, which is why it has a scope of its own.
        std::vector<std::size_t> kept;
        {
            std::unordered_set<std::string_view> seen;
            for (std::size_t index = 0; index < params.trackers.size(); ++index) {
                const std::string& url = params.trackers[index];
                // The order decides both the count and the limit. A second copy of a refused
                // address counts as repeated, and refused addresses take no place under the limit.
                // With a limit of 2, the list a, a, b, c keeps a and b and counts 2 repeated.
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
            // The tier list may be shorter than the tracker list; a tracker without an entry gets
            // tier 0. Tiers follow the original index, so they stay with their tracker after
            // others are dropped.
            tiers.push_back(index < params.tracker_tiers.size() ? params.tracker_tiers[index] : 0);
        }
        params.trackers = std::move(trackers);
        params.tracker_tiers = std::move(tiers);
        return dropped;
    }

    // A web page can hand over a link: its peers and nodes must not make the
    // client knock on a router's web page or a host's SSH port.
    constexpr int kFirstUnprivilegedPort = 1024;

    DroppedEntries reducePeers(lt::add_torrent_params& params, std::size_t limit)
    {
        DroppedEntries dropped;
        std::vector<lt::tcp::endpoint> peers;
        std::set<lt::tcp::endpoint> seen;
        for (const lt::tcp::endpoint& peer : params.peers) {
            // Endpoints are compared by address and port, so one address with two ports is two
            // peers.
            if (!seen.insert(peer).second)
                ++dropped.repeated;
            else if (peer.port() < kFirstUnprivilegedPort || isNeverAPeerAddress(peer.address().to_string()))
                ++dropped.neverPeers;
            else if (peers.size() == limit)
                ++dropped.repeated;
            else
                peers.push_back(peer);
        }
        params.peers = std::move(peers);
        return dropped;
    }

    // DHT nodes ("dht=host:port"), kept under the peer limit.
    DroppedEntries reduceDhtNodes(lt::add_torrent_params& params, std::size_t limit)
    {
        DroppedEntries dropped;
        std::vector<std::pair<std::string, int>> nodes;
        std::set<std::pair<std::string, int>> seen;
        for (auto& node : params.dht_nodes) {
            // The insert copies the node, so moving it into `nodes` below leaves the set's copy
            // intact for later comparisons.
            if (!seen.insert(node).second)
                ++dropped.repeated;
            else if (node.second < kFirstUnprivilegedPort || isNeverAPeerAddress(node.first))
                ++dropped.neverPeers;
            else if (nodes.size() == limit)
                ++dropped.repeated;
            else
                nodes.push_back(std::move(node));
        }
        params.dht_nodes = std::move(nodes);
        return dropped;
    }

    // The link's "dn", which libtorrent shows as the torrent's name until the
    // metadata comes: without direction controls (U+202A to U+202E, U+2066 to
    // U+2069, as libtorrent drops them from a file's names) and at most 1,024
    // characters.
    void cleanName(std::string& name)
    {
        constexpr std::size_t kMaximumCharacters = 1024;
        std::string cleaned;
        // An upper bound for the result: 1,024 characters of at most 4 bytes are 4,096 bytes.
        cleaned.reserve(std::min(name.size(), std::size_t(4 * kMaximumCharacters)));
        std::size_t characters = 0;
        for (std::size_t i = 0; i < name.size();) {
            const auto lead = static_cast<unsigned char>(name[i]);
            // The lead byte alone sets the width. A stray continuation byte (0x80 to 0xBF) counts
            // as a character of one byte, so the loop always advances.
            std::size_t width = 1;
            if (lead >= 0xF0)
                width = 4;
            else if (lead >= 0xE0)
                width = 3;
            else if (lead >= 0xC0)
                width = 2;
            // A sequence cut off by the end of the name shrinks to the bytes left. A width of 3
            // below therefore means that both following bytes exist.
            width = std::min(width, name.size() - i);
            if (width == 3) {
                const auto second = static_cast<unsigned char>(name[i + 1]);
                const auto third = static_cast<unsigned char>(name[i + 2]);
                // In UTF-8, U+202A to U+202E are E2 80 AA to E2 80 AE, and U+2066 to U+2069 are E2
                // 81 A6 to E2 81 A9.
                const bool embeddingOrOverride = lead == 0xE2 && second == 0x80 && third >= 0xAA && third <= 0xAE;
                const bool isolate = lead == 0xE2 && second == 0x81 && third >= 0xA6 && third <= 0xA9;
                if (embeddingOrOverride || isolate) {
                    i += width;
                    continue;
                }
            }
            // Tested after the controls are skipped, so they use up none of the limit, and the cut
            // falls between characters as counted here.
            if (characters == kMaximumCharacters)
                break;
            cleaned.append(name, i, width);
            ++characters;
            i += width;
        }
        name = std::move(cleaned);
    }

} // namespace

lt::add_torrent_params parseMagnetLink(const std::string& link)
{
    // Must come before the parse, so that a refused link never reaches libtorrent.
    if (auto fault = magnetLinkTopicFault(link))
        throw std::invalid_argument(*fault);
    lt::add_torrent_params params = lt::parse_magnet_uri(link);

    cleanName(params.name);
    const DroppedEntries trackers = reduceTrackers(params, kMagnetLinkTrackerLimit);
    const DroppedEntries peers = reducePeers(params, kMagnetLinkPeerLimit);
    // Counted apart from the peers: a link may keep up to the limit of each.
    const DroppedEntries nodes = reduceDhtNodes(params, kMagnetLinkPeerLimit);
    if (trackers.neverPeers + peers.neverPeers + nodes.neverPeers > 0) {
        bridgeLog(BridgeLogLevel::Default,
            "Dropped magnet link addresses that are never peers trackers=" + std::to_string(trackers.neverPeers)
                + " peers=" + std::to_string(peers.neverPeers) + " dhtNodes=" + std::to_string(nodes.neverPeers));
    }
    if (trackers.repeated + peers.repeated + nodes.repeated > 0) {
        bridgeLog(BridgeLogLevel::Default,
            "Dropped duplicate and surplus magnet link entries trackers=" + std::to_string(trackers.repeated)
                + " peers=" + std::to_string(peers.repeated) + " dhtNodes=" + std::to_string(nodes.repeated)
                + " limit=" + std::to_string(kMagnetLinkTrackerLimit));
    }
    return params;
}

void limitTrackers(lt::add_torrent_params& params)
{
    // libtorrent moves a file's trackers into the parameters; any left in the
    // metadata would be announced to as well.
    if (params.ti && !params.ti->trackers().empty()) {
        for (const lt::announce_entry& entry : params.ti->trackers()) {
            params.trackers.push_back(entry.url);
            // Brings the tiers to the length the trackers had before this one, so its tier lands
            // at the same index. With 3 trackers and 1 tier, the push makes 4 trackers, the resize
            // pads to 3 tiers and the next line adds the fourth.
            params.tracker_tiers.resize(params.trackers.size() - 1, 0);
            params.tracker_tiers.push_back(entry.tier);
        }
        // The metadata is held by a shared pointer, so a copy is cleared and put in its place;
        // other holders keep their trackers.
        auto metadata = std::make_shared<lt::torrent_info>(*params.ti);
        metadata->clear_trackers();
        params.ti = std::move(metadata);
    }
    // Runs after the merge, so a tracker found in both lists is kept once, and those already in
    // the parameters come first under the limit.
    const DroppedEntries trackers = reduceTrackers(params, kMagnetLinkTrackerLimit);
    if (trackers.neverPeers > 0)
        bridgeLog(BridgeLogLevel::Default,
            "Dropped torrent tracker addresses that are never peers trackers=" + std::to_string(trackers.neverPeers));
    if (trackers.repeated > 0)
        bridgeLog(BridgeLogLevel::Default,
            "Dropped duplicate and surplus torrent trackers trackers=" + std::to_string(trackers.repeated)
                + " limit=" + std::to_string(kMagnetLinkTrackerLimit));
}

} // namespace vx::bridge_detail
