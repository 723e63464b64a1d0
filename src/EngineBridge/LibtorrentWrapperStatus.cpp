/*
 * Turns libtorrent's view of torrents into the bridge's own status values, for one torrent, for
 * all of them, or only for those that changed. Every public method works on the session queue; the
 * change request is asynchronous and answers through its completion, while the others block and
 * return a value. A change request asks libtorrent for a state update and waits in a list until
 * the answer is delivered, together with torrents the bridge itself has marked as changed. When no
 * update can arrive or a full read is due, the answer covers the whole session instead. All of
 * these paths build a status through the same conversion, which keeps their fields consistent.
 */
#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

namespace vx {

std::vector<TorrentStatus> LibtorrentWrapper::getAllTorrentStatus()
{
    return sessionQueue_->sync([state = state_] { return state->getAllTorrentStatus(); });
}

void LibtorrentWrapper::requestTorrentStatusChanges(StatusChangesCompletion completion)
{
    // The completion is moved into the queued work and is called from there or from later session
    // queue work, so the caller neither waits for it nor gets it on its own thread. The lambda is
    // mutable because it moves the completion out again.
    sessionQueue_->async([state = state_, completion = std::move(completion)]() mutable {
        state->requestStatusChanges(std::move(completion));
    });
}

std::optional<TorrentStatus> LibtorrentWrapper::getTorrentStatus(const std::string& infoHash)
{
    return sessionQueue_->sync([&, state = state_] { return state->getTorrentStatus(infoHash); });
}

std::vector<std::int64_t> LibtorrentWrapper::filePrioritiesForTorrent(const std::string& infoHash)
{
    return sessionQueue_->sync([&, state = state_] { return state->filePriorities(infoHash); });
}

namespace bridge_detail {

    namespace {
        // Only what a status carries: the piece maps, the metadata and the
        // save path of every torrent are not copied on each poll.
        constexpr lt::status_flags_t kPolledStatusFields
            = lt::torrent_handle::query_name | lt::torrent_handle::query_accurate_download_counters;
    } // namespace

    // Returns an empty list both when there is no session and when the bulk read fails. File
    // details are left out, as they would need further calls for each torrent.
    std::vector<TorrentStatus> WrapperState::getAllTorrentStatus() const
    {
        std::vector<TorrentStatus> statuses;
        if (!session)
            return statuses;
        // One call for every torrent's libtorrent status instead of one wait
        // for libtorrent's thread per torrent.
        std::vector<lt::torrent_status> all;
        try {
            all = session->get_torrent_status([](const lt::torrent_status&) { return true; }, kPolledStatusFields);
        } catch (const std::exception&) {
            return statuses;
        }
        // Limits cached for removed torrents are swept only when the cache outgrows the session.
        // With A, B and C cached, swapping A for D leaves three entries for three torrents and no
        // sweep; reading D makes four, and the next poll drops A once its handle has expired.
        if (rateLimitsRead.size() > all.size())
            std::erase_if(rateLimitsRead, [](const auto& entry) { return !entry.first.is_valid(); });
        statuses.reserve(all.size());
        for (const lt::torrent_status& st : all) {
            // A torrent that leaves the session while it is being asked drops out
            // of this poll; the others are still reported.
            try {
                if (auto status = statusFromLibtorrentStatus(st.handle, st, false))
                    statuses.push_back(std::move(*status));
            } catch (const std::exception&) {
            }
        }
        return statuses;
    }

    // Only the first waiting request posts an update to libtorrent; later ones join the list and
    // share its answer. The completion may run before this method returns, when there is no
    // session, draining is suspended or the post fails.
    void WrapperState::requestStatusChanges(LibtorrentWrapper::StatusChangesCompletion completion)
    {
        if (!session || isAlertDrainingSuspendedForTesting) {
            // No state update would be handled: a full read answers at once.
            statusesNeedFullRead = true;
            completion({ true, getAllTorrentStatus() });
            return;
        }
        statusChangeRequests.push_back(std::move(completion));
        if (statusChangeRequests.size() > 1)
            return; // the update asked for already answers this request too
        try {
            session->post_torrent_updates(kPolledStatusFields);
        } catch (const std::exception&) {
            // No update will come after a failed post, so the waiting request is answered with a
            // full read instead of being left in the list.
            answerStatusChangeRequests(nullptr);
        }
    }

    // Answers every waiting request with the same result and empties the list. A null pointer
    // means there is no update to work from and forces a full read. With nobody waiting it returns
    // at once, keeping the bridge's marked torrents for a later answer.
    void WrapperState::answerStatusChangeRequests(const std::vector<lt::torrent_status>* updated)
    {
        if (statusChangeRequests.empty())
            return;
        LibtorrentWrapper::TorrentStatusChanges changes;
        if (!updated || statusesNeedFullRead) {
            // This flag separates a list read from the whole session from one that holds only
            // changed torrents. The full read also covers the torrents marked by the bridge, so
            // their marks can be dropped.
            changes.isComplete = true;
            changes.statuses = getAllTorrentStatus();
            statusesNeedFullRead = false;
            statusesChangedByBridge.clear();
        } else {
            changes.statuses.reserve(updated->size() + statusesChangedByBridge.size());
            for (const lt::torrent_status& st : *updated) {
                // Prevents a torrent from being reported twice. If the update holds A and B and
                // the bridge marked B and C, B is unmarked here, the next loop reads only C, and
                // the answer is A, B, C.
                statusesChangedByBridge.erase(st.handle);
                try {
                    if (auto status = statusFromLibtorrentStatus(st.handle, st, false))
                        changes.statuses.push_back(std::move(*status));
                } catch (const std::exception&) {
                }
            }
            for (const lt::torrent_handle& handle : statusesChangedByBridge) {
                try {
                    if (!handle.is_valid())
                        continue;
                    if (auto status = statusFromLibtorrentStatus(handle, handle.status(kPolledStatusFields), false))
                        changes.statuses.push_back(std::move(*status));
                } catch (const std::exception&) {
                }
            }
            statusesChangedByBridge.clear();
        }
        // The list is emptied before any completion runs, so a request added by a completion
        // starts a new round with its own update. Of three requests, the first two get copies and
        // the last takes the original; the check at the top guarantees that there is a last one.
        auto requests = std::exchange(statusChangeRequests, {});
        for (std::size_t i = 0; i + 1 < requests.size(); ++i)
            requests[i](changes);
        requests.back()(std::move(changes));
    }

    // Reads the full set of status fields plus the file list, so it costs more than a torrent's
    // share of a poll. No session, an unknown hash and a libtorrent error all give an empty
    // optional.
    std::optional<TorrentStatus> WrapperState::getTorrentStatus(const std::string& infoHash) const
    {
        if (!session)
            return std::nullopt;
        try {
            return statusFromHandle(findTorrentByHash(infoHash), true);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Gives one number per file in file index order, from 0 for a file that is not downloaded to 7
    // for the highest priority. Pad files keep their place here, so a position matches the
    // fileIndex set in filesFromHandle.
    std::vector<std::int64_t> WrapperState::filePriorities(const std::string& infoHash) const
    {
        std::vector<std::int64_t> out;
        if (!session)
            return out;
        try {
            const lt::torrent_handle handle = findTorrentByHash(infoHash);
            if (!handle.is_valid())
                return out;
            const std::shared_ptr<const lt::torrent_info> metadata = handle.torrent_file();
            if (!metadata || !metadata->is_valid())
                return out;
            const std::vector<lt::download_priority_t> priorities = handle.get_file_priorities();
            out.reserve(priorities.size());
            for (const lt::download_priority_t priority : priorities)
                out.push_back(static_cast<std::uint8_t>(priority));
        } catch (const std::exception&) {
            // A failure yields an empty list, never a partial one.
            out.clear();
        }
        return out;
    }

    std::optional<TorrentStatus> WrapperState::statusFromHandle(
        const lt::torrent_handle& handle, bool includesFileDetails) const
    {
        if (!handle.is_valid())
            return std::nullopt;
        return statusFromLibtorrentStatus(handle, handle.status(lt::status_flags_t::all()), includesFileDetails);
    }

    // The status fields must have been queried by the caller, since this method only converts
    // them. It may still call libtorrent through the handle, for rate limits not yet cached and
    // for file details.
    std::optional<TorrentStatus> WrapperState::statusFromLibtorrentStatus(
        const lt::torrent_handle& handle, const lt::torrent_status& st, bool includesFileDetails) const
    {
        if (!handle.is_valid())
            return std::nullopt;
        const bool paused = static_cast<bool>(st.flags & lt::torrent_flags::paused);

        TorrentStatus status;
        status.name = st.name;
        status.infoHash = taskIdentifierForHandle(handle);
        status.progress = st.progress;
        // A paused torrent reports zero rates and is not seeding, whatever libtorrent's last
        // figures say.
        status.downloadRate = paused ? 0 : st.download_payload_rate;
        status.uploadRate = paused ? 0 : st.upload_payload_rate;
        const TorrentRateLimitsRead limits = rateLimitsOf(handle);
        // Zero stands for no limit, so a negative value from libtorrent becomes 0 while 50000
        // stays 50000.
        status.downloadRateLimit = limits.download > 0 ? limits.download : 0;
        status.uploadRateLimit = limits.upload > 0 ? limits.upload : 0;
        // Seeds are part of list_peers and are taken out here: 50 known peers with 12 seeds give
        // 38 peers and 12 seeds. A negative difference becomes 0.
        status.numPeers = st.list_peers - st.list_seeds > 0 ? st.list_peers - st.list_seeds : 0;
        // Both this and totalSize count only the wanted files, so deselecting a file lowers the
        // total too.
        status.totalDownloaded = st.total_wanted_done;
        status.lifetimePayloadDownloadBytes = st.all_time_download;
        status.sessionPayloadDownloadBytes = st.total_payload_download;
        // The lifetime counter: share ratios and statistics built on an upload
        // total that restarts at every pause would be wrong.
        status.totalUploaded = st.all_time_upload;
        status.totalSize = st.total_wanted;
        status.numSeeds = st.list_seeds > 0 ? st.list_seeds : 0;
        status.isPaused = paused;
        status.isFinished = st.is_finished;
        status.isSeeding = paused ? false : st.is_seeding;
        status.isChecking
            = st.state == lt::torrent_status::checking_files || st.state == lt::torrent_status::checking_resume_data;
        // Upload mode while a torrent waits for its file list is the bridge's
        // own hold, not a storage failure.
        status.isUploadMode
            = static_cast<bool>(st.flags & lt::torrent_flags::upload_mode) && heldForMetadata.count(handle) == 0;
        const auto [storageError, storageErrorFile] = effectiveStorageError(handle, st);
        status.storageErrorKind = static_cast<std::int64_t>(classifyStorageError(storageError));
        status.storageErrorCode = storageError.value();
        status.storageErrorFileIndex = storageError ? storageErrorFile : -1;
        if (includesFileDetails)
            status.files = filesFromHandle(handle);
        return status;
    }

    // Reading a limit waits for libtorrent's thread, so each handle is asked once and then served
    // from the cache. Code that changes a limit has to update or drop the entry, or later statuses
    // keep showing the old value.
    WrapperState::TorrentRateLimitsRead WrapperState::rateLimitsOf(const lt::torrent_handle& handle) const
    {
        if (const auto known = rateLimitsRead.find(handle); known != rateLimitsRead.end())
            return known->second;
        const TorrentRateLimitsRead limits { handle.download_limit(), handle.upload_limit() };
        rateLimitsRead.emplace(handle, limits);
        return limits;
    }

    std::vector<TorrentPreviewFile> WrapperState::filesFromHandle(const lt::torrent_handle& handle) const
    {
        std::vector<TorrentPreviewFile> entries;
        try {
            const std::shared_ptr<const lt::torrent_info> metadata = handle.torrent_file();
            if (!metadata || !metadata->is_valid())
                return entries;
            // The handle's metadata has the torrent's renames applied.
            const lt::file_storage& files = metadata->files();
            const std::vector<lt::download_priority_t> priorities = handle.get_file_priorities();
            std::vector<std::int64_t> progress;
            // Whole pieces only: bytes of a piece that is not yet verified don't count.
            handle.file_progress(progress, lt::torrent_handle::piece_granularity);

            for (const lt::file_index_t index : files.file_range()) {
                if (files.pad_file_at(index))
                    continue;
                TorrentPreviewFile entry;
                entry.path = files.file_path(index);
                if (entry.path.empty())
                    continue;
                const auto position = static_cast<std::size_t>(static_cast<int>(index));
                // The index is libtorrent's, not the position in the result: with a pad file at 1,
                // files 0 and 2 become two entries with indexes 0 and 2.
                entry.fileIndex = static_cast<int>(index);
                entry.size = files.file_size(index);
                entry.downloadedBytes = position < progress.size() ? progress[position] : 0;
                // A file beyond the end of the priority list counts as selected, just as one
                // beyond the progress list counts as having no bytes.
                entry.isSelected = position < priorities.size() ? priorities[position] != lt::dont_download : true;
                entries.push_back(std::move(entry));
            }
        } catch (const std::exception&) {
            // What was gathered so far still describes those files correctly.
        }
        return entries;
    }

} // namespace bridge_detail
} // namespace vx
