/*
 * Removes torrents from the session, optionally with their downloaded files, and lists where a
 * torrent's files lie on disk. Each wrapper method runs its state counterpart synchronously on the
 * session queue, and both look the torrent up by info hash first. Removal clears the bridge's own
 * records along with libtorrent's torrent, while listing paths changes nothing. The paths are read
 * from the live handle, so a caller that needs them has to ask before it removes the torrent.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

namespace vx {

bool LibtorrentWrapper::removeTorrent(const std::string& infoHash, bool deleteFiles)
{
    // The arguments can be captured by reference because sync returns only after the lambda has
    // run.
    return sessionQueue_->sync([&, state = state_] { return state->removeTorrent(infoHash, deleteFiles); });
}

std::vector<std::string> LibtorrentWrapper::downloadFilePathsForTorrent(const std::string& infoHash)
{
    return sessionQueue_->sync([&, state = state_] { return state->downloadFilePathsForTorrent(infoHash); });
}

namespace bridge_detail {

    bool WrapperState::removeTorrent(const std::string& infoHash, bool deleteFiles)
    {
        // Without a session nothing is in it, but nothing can delete files either:
        // reporting success would tell the caller its files are gone when they are not.
        if (!session)
            return !deleteFiles;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            // The records below are erased under the identifier the handle maps to, so it is
            // worked out before the torrent is removed. With no matching torrent, the given hash
            // is the key and anything stored under it is still cleared.
            const std::string key = handle.is_valid() ? taskIdentifierForHandle(handle) : infoHash;

            cancelPendingOperationsForInfoHash(key);
            pendingStorageRechecks.erase(key);
            pendingStorageRecoveryRebuilds.erase(key);
            storageRecoveryRebuildsWaitingForResumeData.erase(key);
            knownPeerEndpoints.erase(key);
            knownWebSeeds.erase(key);

            if (handle.is_valid()) {
                // libtorrent carries out the removal, and any file deletion, on its own threads
                // after this call. If the call throws, the handle-based records below stay in
                // place, although the ones keyed by identifier are already gone.
                session->remove_torrent(handle, deleteFiles ? lt::session::delete_files : lt::remove_flags_t {});
                forgetTorrent(handle);
                heldForMetadata.erase(handle);
                bridgeLog(BridgeLogLevel::Info, "Removed torrent infoHash=" + infoHash);
            }
            return true;
        } catch (const std::exception& error) {
            bridgeLog(
                BridgeLogLevel::Error, "Failed to remove torrent infoHash=" + infoHash + " error=" + error.what());
            return false;
        }
    }

    std::vector<std::string> WrapperState::downloadFilePathsForTorrent(const std::string& infoHash) const
    {
        std::vector<std::string> paths;
        if (!session)
            return paths;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return paths;
            const std::shared_ptr<const lt::torrent_info> metadata = handle.torrent_file();
            if (!metadata || !metadata->is_valid()) {
                bridgeLog(BridgeLogLevel::Default,
                    "Download file paths unavailable because metadata is missing infoHash=" + infoHash);
                return paths;
            }
            const std::string savePath = handle.status(lt::torrent_handle::query_save_path).save_path;
            if (savePath.empty()) {
                bridgeLog(BridgeLogLevel::Default,
                    "Download file paths unavailable because save path is missing infoHash=" + infoHash);
                return paths;
            }
            // The handle's metadata carries the torrent's renames.
            const lt::file_storage& files = metadata->files();
            for (const lt::file_index_t index : files.file_range()) {
                if (files.pad_file_at(index))
                    continue;
                // With save path "/data" and a file stored as "show/a.mkv", this gives
                // "/data/show/a.mkv".
                std::string path = files.file_path(index, savePath);
                if (!path.empty())
                    paths.push_back(std::move(path));
            }
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to resolve download file paths infoHash=" + infoHash + " error=" + error.what());
        }
        // After an exception in the loop, this holds the paths gathered up to that point.
        return paths;
    }

} // namespace bridge_detail
} // namespace vx
