#pragma once

// Reaches the libtorrent state behind a LibtorrentWrapper, for tests that must
// read or poke what the public interface does not show. Work runs on the
// wrapper's session queue, like every body of the wrapper itself.

#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/PendingOperations.h"
#include "EngineBridge/Private/WrapperState.h"
#include "Shared/Concurrency/Core/SerialQueue.h"

#include <libtorrent/peer_info.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_handle.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vx {

struct LibtorrentWrapperTestAccess {
    // Runs `work(state)` on the session queue and returns its result.
    template <class F> static auto onSessionQueue(LibtorrentWrapper& wrapper, F&& work)
    {
        return wrapper.sessionQueue_->sync([&work, state = wrapper.state_]() { return std::forward<F>(work)(*state); });
    }

    // The torrent's libtorrent handle, invalid when no torrent matches.
    static lt::torrent_handle handleOf(LibtorrentWrapper& wrapper, const std::string& infoHash)
    {
        return onSessionQueue(
            wrapper, [&](bridge_detail::WrapperState& state) { return state.findTorrentByHash(infoHash); });
    }

    // Alert-backed requests still registered (also those whose caller was answered).
    static std::size_t pendingOperationCount(LibtorrentWrapper& wrapper)
    {
        return onSessionQueue(
            wrapper, [](bridge_detail::WrapperState& state) { return state.pendingOperations.size(); });
    }

    // Records a storage failure as the alert drain does for a failed read
    // (it then holds until the torrent is resumed or the error is cleared).
    static void recordReadFailure(
        LibtorrentWrapper& wrapper, const std::string& infoHash, int posixError, int fileIndex)
    {
        onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            const lt::torrent_handle handle = state.findTorrentByHash(infoHash);
            state.storageFailures[handle].other = bridge_detail::WrapperState::RecordedStorageFailure {
                lt::error_code(posixError, lt::generic_category()), fileIndex
            };
        });
    }

    // Makes the next `count` adds of a storage-recovery rebuild (the new
    // torrent, then its rollback) fail as if libtorrent had refused them.
    static void failRecoveryRebuildAdds(LibtorrentWrapper& wrapper, int count)
    {
        onSessionQueue(wrapper,
            [count](bridge_detail::WrapperState& state) { state.failingRecoveryRebuildAddsForTesting = count; });
    }

    static int initialPickerThreshold(LibtorrentWrapper& wrapper)
    {
        return onSessionQueue(wrapper, [](bridge_detail::WrapperState& state) {
            return state.session->get_settings().get_int(lt::settings_pack::initial_picker_threshold);
        });
    }

    static std::vector<int> piecePriorities(LibtorrentWrapper& wrapper, const std::string& id)
    {
        return onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            std::vector<int> priorities;
            const lt::torrent_handle handle = state.findTorrentByHash(id);
            if (handle.is_valid()) {
                for (const auto priority : handle.get_piece_priorities())
                    priorities.push_back(static_cast<int>(static_cast<std::uint8_t>(priority)));
            }
            return priorities;
        });
    }

    // Drops the torrent's piece deadlines behind the bridge's back. libtorrent
    // lowers every piece that still had one to priority 1, which is the only
    // way its deadlines can be seen from outside.
    static void dropPieceDeadlines(LibtorrentWrapper& wrapper, const std::string& id)
    {
        onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            const lt::torrent_handle handle = state.findTorrentByHash(id);
            if (handle.is_valid())
                handle.clear_piece_deadlines();
            return 0;
        });
    }

    static std::set<std::string> urlSeeds(LibtorrentWrapper& wrapper, const std::string& id)
    {
        return onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            const lt::torrent_handle handle = state.findTorrentByHash(id);
            return handle.is_valid() ? handle.url_seeds() : std::set<std::string> {};
        });
    }

    static std::vector<std::string> knownWebSeeds(LibtorrentWrapper& wrapper, const std::string& id)
    {
        return onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            const auto found = state.knownWebSeeds.find(id);
            return found == state.knownWebSeeds.end() ? std::vector<std::string> {} : found->second;
        });
    }

    static std::optional<std::vector<lt::tcp::endpoint>> knownPeerEndpoints(
        LibtorrentWrapper& wrapper, const std::string& id)
    {
        return onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            const auto found = state.knownPeerEndpoints.find(id);
            return found == state.knownPeerEndpoints.end()
                ? std::optional<std::vector<lt::tcp::endpoint>> {}
                : std::optional<std::vector<lt::tcp::endpoint>> { found->second };
        });
    }

    static void forgetPeerEndpoints(LibtorrentWrapper& wrapper, const std::string& id)
    {
        onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) { return state.knownPeerEndpoints.erase(id); });
    }

    static void rememberPeerEndpoint(
        LibtorrentWrapper& wrapper, const std::string& id, const lt::tcp::endpoint& endpoint, bool capped)
    {
        onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            bridge_detail::rememberPeerEndpoint(state, id, endpoint, capped);
            return 0;
        });
    }

    static std::vector<lt::peer_info> peers(LibtorrentWrapper& wrapper, const std::string& id)
    {
        return onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            std::vector<lt::peer_info> peers;
            const lt::torrent_handle handle = state.findTorrentByHash(id);
            if (handle.is_valid())
                handle.get_peer_info(peers);
            return peers;
        });
    }

    static void connectPeer(LibtorrentWrapper& wrapper, const std::string& id, const lt::tcp::endpoint& endpoint)
    {
        onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            const lt::torrent_handle handle = state.findTorrentByHash(id);
            if (handle.is_valid())
                handle.connect_peer(endpoint);
            return 0;
        });
    }

    // Runs the connection retry and reads the web seeds in one work item, so
    // the delayed restore cannot run in between however slow the machine is.
    struct RetrySnapshot {
        bool retried = false;
        std::set<std::string> urlSeedsAfterRetry;
    };
    static RetrySnapshot retryAndReadWebSeeds(LibtorrentWrapper& wrapper, const std::string& id, bool removeAfterwards)
    {
        return onSessionQueue(wrapper, [&](bridge_detail::WrapperState& state) {
            RetrySnapshot snapshot;
            snapshot.retried = bridge_detail::retryConnectionForTorrent(state, id);
            const lt::torrent_handle handle = state.findTorrentByHash(id);
            if (handle.is_valid())
                snapshot.urlSeedsAfterRetry = handle.url_seeds();
            if (removeAfterwards)
                state.removeTorrent(id, false);
            return snapshot;
        });
    }

    // Returns once every delayed item of the session queue due within `delay`
    // has run: delayed items enter the queue in the order they fall due.
    static void waitForDelayedWork(LibtorrentWrapper& wrapper, std::chrono::milliseconds delay)
    {
        auto passed = std::make_shared<std::promise<void>>();
        auto future = passed->get_future();
        wrapper.sessionQueue_->asyncAfter(delay, [passed] { passed->set_value(); });
        ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
};

} // namespace vx
