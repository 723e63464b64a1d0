#pragma once

// Reaches the libtorrent state behind a LibtorrentWrapper, for tests that must
// read or poke what the public interface does not show. Work runs on the
// wrapper's session queue, like every body of the wrapper itself.

#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/PendingOperations.h"
#include "EngineBridge/Private/WrapperState.h"
#include "Shared/Concurrency/Core/SerialQueue.h"

#include <libtorrent/torrent_handle.hpp>

#include <string>
#include <utility>

namespace vx {

struct LibtorrentWrapperTestAccess {
    // Runs `work(state)` on the session queue and returns its result.
    template <class F> static auto onSessionQueue(LibtorrentWrapper& wrapper, F&& work)
    {
        return wrapper.sessionQueue_->sync(
            [&work, state = wrapper.state_]() { return std::forward<F>(work)(*state); });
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

    // Makes the next `count` adds of a storage-recovery rebuild (the new
    // torrent, then its rollback) fail as if libtorrent had refused them.
    static void failRecoveryRebuildAdds(LibtorrentWrapper& wrapper, int count)
    {
        onSessionQueue(wrapper,
            [count](bridge_detail::WrapperState& state) { state.failingRecoveryRebuildAddsForTesting = count; });
    }
};

} // namespace vx
