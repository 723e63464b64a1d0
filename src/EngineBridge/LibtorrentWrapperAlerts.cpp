#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/Private/PendingOperations.h"
#include "EngineBridge/Private/WrapperState.h"

#include <libtorrent/alert.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/torrent_info.hpp>

namespace vx::bridge_detail {

void WrapperState::drainAlerts()
{
    if (!session)
        return;
    // Everything queued is taken in one call, so one notification drains any
    // number of alerts and the queue never fills up to the point of dropping.
    std::vector<lt::alert*> alerts;
    session->pop_alerts(&alerts);
    for (lt::alert* alert : alerts)
        handleAlert(alert);
}

namespace {

    // The write failures libtorrent answers with upload mode instead of an error.
    bool isUploadModeWriteFailure(const lt::error_code& error)
    {
        namespace errc = boost::system::errc;
        return error == errc::read_only_file_system || error == errc::permission_denied
            || error == errc::operation_not_permitted || error == errc::no_space_on_device
            || error == errc::file_too_large;
    }

} // namespace

void WrapperState::handleAlert(lt::alert* alert)
{
    if (const auto* update = lt::alert_cast<lt::state_update_alert>(alert)) {
        answerStatusChangeRequests(&update->status);
        return;
    }
    if (const auto* added = lt::alert_cast<lt::add_torrent_alert>(alert)) {
        statusesNeedFullRead = true;
        // Status changes are reported for torrents subscribed to libtorrent's updates.
        if (added->handle.is_valid() && !added->error)
            added->handle.set_flags(lt::torrent_flags::update_subscribe);
    } else if (lt::alert_cast<lt::torrent_removed_alert>(alert)) {
        statusesNeedFullRead = true;
    } else if (const auto* dropped = lt::alert_cast<lt::alerts_dropped_alert>(alert)) {
        // A lost state update would leave its requests waiting.
        if (dropped->dropped_alerts.test(std::size_t(lt::state_update_alert::alert_type)))
            answerStatusChangeRequests(nullptr);
    }
    if (const auto* finished = lt::alert_cast<lt::piece_finished_alert>(alert)) {
        reportStreamingPieceFinished(finished->handle);
        return;
    }
    if (const auto* fileError = lt::alert_cast<lt::file_error_alert>(alert))
        recordStorageFailure(*fileError);
    if (const auto* received = lt::alert_cast<lt::metadata_received_alert>(alert))
        releaseHeldTorrent(received->handle);
    else if (const auto* removed = lt::alert_cast<lt::torrent_removed_alert>(alert))
        heldForMetadata.erase(removed->handle);
    handleOperationAlert(*this, alert);
}

void WrapperState::recordStorageFailure(const lt::file_error_alert& alert)
{
    // Only failures that name a storage condition are worth reporting; others
    // (a libtorrent-internal error, a cancelled job) say nothing about the disk.
    const StorageErrorKind kind = classifyStorageError(alert.error);
    if (kind == StorageErrorKind::none || kind == StorageErrorKind::unknown)
        return;
    if (!registeredTaskIdentifierForHandle(alert.handle))
        return;
    RecordedStorageFailure failure { alert.error, -1 };
    try {
        // The alert names the file by its path on disk; map it back to the index.
        const auto metadata = alert.handle.torrent_file();
        const std::string savePath = alert.handle.status(lt::torrent_handle::query_save_path).save_path;
        if (metadata && metadata->is_valid()) {
            const lt::file_storage& files = metadata->files();
            const std::string path = alert.filename();
            for (const lt::file_index_t index : files.file_range()) {
                if (files.file_path(index, savePath) == path) {
                    failure.fileIndex = static_cast<int>(index);
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        // The torrent is leaving the session; the failure without its file still counts.
    }
    auto& recorded = storageFailures[alert.handle];
    (isUploadModeWriteFailure(alert.error) ? recorded.write : recorded.other) = failure;
    statusesChangedByBridge.insert(alert.handle);
}

void WrapperState::clearStorageError(const lt::torrent_handle& handle)
{
    handle.clear_error();
    handle.unset_flags(lt::torrent_flags::upload_mode);
    storageFailures.erase(handle);
    statusesChangedByBridge.insert(handle);
}

std::pair<lt::error_code, int> WrapperState::effectiveStorageError(
    const lt::torrent_handle& handle, const lt::torrent_status& status) const
{
    // A write failure holds while libtorrent keeps the torrent in upload mode
    // for it. Reads failing afterwards are its consequence: a file that could
    // not be written does not exist, so a read or hash of it fails with ENOENT
    // and libtorrent makes that the torrent's own error. Reported as a missing
    // file, a read-only volume would pass for something a recheck mends.
    const auto recorded = storageFailures.find(handle);
    const bool inUploadMode = static_cast<bool>(status.flags & lt::torrent_flags::upload_mode);
    const RecordedStorageFailure* heldWrite
        = recorded != storageFailures.end() && inUploadMode && recorded->second.write ? &*recorded->second.write
                                                                                     : nullptr;

    const StorageErrorKind ownKind = classifyStorageError(status.errc);
    if (ownKind == StorageErrorKind::missingFile && heldWrite)
        return { heldWrite->error, heldWrite->fileIndex };
    if (ownKind != StorageErrorKind::unknown && ownKind != StorageErrorKind::none)
        return { status.errc, static_cast<int>(status.error_file) };

    // A torrent error that names no storage condition (the memory-mapped back
    // end faulting on a full disk, say) is a consequence of a recorded failure,
    // which explains it better.
    if (heldWrite)
        return { heldWrite->error, heldWrite->fileIndex };
    // Other failures (a read of a deleted file) hold until the torrent is resumed.
    if (recorded != storageFailures.end() && recorded->second.other)
        return { recorded->second.other->error, recorded->second.other->fileIndex };
    return { status.errc, static_cast<int>(status.error_file) };
}

} // namespace vx::bridge_detail
