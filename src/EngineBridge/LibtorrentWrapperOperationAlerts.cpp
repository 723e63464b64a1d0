/*
 * Carries the bridge's pending operations forward as libtorrent answers them. handleOperationAlert
 * finds the task identifier registered for an alert's torrent and hands both to the handler for
 * that alert type. A storage operation moves through phases kept in its own record, from issued
 * through a recheck and a capture of resume data to a rebuild, and a handler acts only in the
 * phases its alert can answer. A resume data alert may serve a caller's capture, a storage
 * operation, or one after the other. The WrapperState methods at the end keep the last capture of
 * a paused torrent and give it back as long as the torrent's counters show that nothing has
 * changed.
 */
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/Private/PendingOperations.h"

#include <libtorrent/alert_types.hpp>
#include <libtorrent/bencode.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <chrono>
#include <iterator>

namespace vx::bridge_detail {

namespace {

    // Reads the torrent's own error from the status it is given. A failure held only in
    // storageFailures does not appear, so the text can show errorCode=0 while a storage error is
    // still being reported.
    std::string errorText(const lt::torrent_status& status)
    {
        return "errorCode=" + std::to_string(status.errc.value()) + " error=" + status.errc.message();
    }

    // Both states count, because either way the check has yet to end and a torrent_checked alert
    // is still to come.
    bool isChecking(const lt::torrent_status& status)
    {
        return status.state == lt::torrent_status::checking_files
            || status.state == lt::torrent_status::checking_resume_data;
    }

    // The storage error kind after clearing a missing-file error, which a
    // recheck at the right place mends.
    StorageErrorKind kindAfterClearingMissingFile(WrapperState& state, const lt::torrent_handle& handle)
    {
        lt::torrent_status status = handle.status(lt::status_flags_t::all());
        StorageErrorKind kind = storageErrorKindOf(state, handle, status);
        if (kind == StorageErrorKind::missingFile) {
            // Besides the torrent's error this lifts upload mode and forgets the recorded
            // failures, so the second look sees only what libtorrent still reports.
            state.clearStorageError(handle);
            // A status is a snapshot, so the one taken before the clearing would still show the
            // old error.
            status = handle.status(lt::status_flags_t::all());
            kind = storageErrorKindOf(state, handle, status);
        }
        return kind;
    }

    // A finished torrent completes its move here. An incomplete one goes on to a recheck at the
    // new place, and the operation then stays open until handleTorrentChecked or a later handler
    // finishes it.
    void handleStorageMoved(WrapperState& state, const std::string& infoHash, const lt::storage_moved_alert& alert)
    {
        const auto operation = pendingStorageOperation(state, infoHash, alert.handle);
        // Other storage operations, such as a save path reset, share the lookup, so the kind is
        // tested as well as the phase.
        if (!operation || operation->phase != PendingOperationPhase::issued
            || operation->kind != PendingOperationKind::storageMove)
            return;
        operation->actualSavePath = standardizedPath(alert.storage_path());
        // An empty expected path accepts any location. With one set, a mismatch fails the
        // operation even though libtorrent reports the move as done, and no recheck is started.
        if (!operation->expectedSavePath.empty() && operation->expectedSavePath != operation->actualSavePath) {
            bridgeLog(BridgeLogLevel::Default,
                "Storage move completed at an unexpected path infoHash=" + infoHash
                    + " expected=" + operation->expectedSavePath + " actual=" + operation->actualSavePath);
            finishOperation(state, operation, false);
            return;
        }
        try {
            const lt::torrent_status status = alert.handle.status(lt::status_flags_t::all());
            // Finished means that every wanted piece is present, skipped files aside, so there is
            // nothing a recheck would have to find.
            if (status.is_finished) {
                bridgeLog(BridgeLogLevel::Info,
                    "Storage move completed infoHash=" + infoHash + " path=" + alert.storage_path());
                finishOperation(state, operation, true);
                return;
            }
            const StorageErrorKind kind = storageErrorKindOf(state, alert.handle, status);
            // Refused before the phase changes or a check is started, so the torrent is left with
            // its error as it stands.
            if (!isRecoverable(kind)) {
                bridgeLog(BridgeLogLevel::Default,
                    "Storage move completed but recheck was refused because a non-recoverable storage error remains "
                    "infoHash="
                        + infoHash + " " + errorText(status));
                finishOperation(state, operation, false);
                return;
            }
            // Clearing a missing file also lifts upload mode and forgets the recorded failure. For
            // the other recoverable kinds only upload mode is lifted; an error that remains is
            // judged again once the check has ended.
            if (kind == StorageErrorKind::missingFile)
                state.clearStorageError(alert.handle);
            else
                alert.handle.unset_flags(lt::torrent_flags::upload_mode);
            // From here a torrent_checked alert moves the operation on. handleTorrentChecked
            // ignores the alert while the operation is in any other phase.
            operation->phase = PendingOperationPhase::awaitingRecheck;
            state.pendingStorageRechecks.insert(infoHash);
            alert.handle.force_recheck();
            // A paused torrent would only queue its check; the rebuild adds it
            // back paused.
            if (operation->shouldRemainPausedAfterRecovery)
                alert.handle.resume();
            bridgeLog(
                BridgeLogLevel::Info, "Started recheck after moving incomplete torrent storage infoHash=" + infoHash);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to start recheck after storage move infoHash=" + infoHash + " error=" + error.what());
            finishOperation(state, operation, false);
        }
    }

    // The kind is not tested here, unlike for a completed move: whichever storage operation is
    // still in its issued phase ends as failed. One that is already past that phase is left alone.
    void handleStorageMoveFailed(
        WrapperState& state, const std::string& infoHash, const lt::storage_moved_failed_alert& alert)
    {
        const auto operation = pendingStorageOperation(state, infoHash, alert.handle);
        if (!operation || operation->phase != PendingOperationPhase::issued)
            return;
        bridgeLog(
            BridgeLogLevel::Error, "Storage move failed infoHash=" + infoHash + " error=" + alert.error.message());
        finishOperation(state, operation, false);
    }

    // Serves two cases. With a storage operation on this handle, the alert may be the end of the
    // recheck it waits for, and leads to a rebuild. Without one, it is the end of an ordinary
    // check, after which an incomplete running torrent is helped back to its peers.
    void handleTorrentChecked(WrapperState& state, const std::string& infoHash, const lt::torrent_checked_alert& alert)
    {
        const auto operation = pendingStorageOperation(state, infoHash, alert.handle);
        if (operation) {
            // A check that ends while the operation is still issued, or after it has moved on, is
            // not the recheck it waits for.
            if (operation->phase != PendingOperationPhase::awaitingRecheck)
                return;
            try {
                const StorageErrorKind kind = kindAfterClearingMissingFile(state, alert.handle);
                // Stricter than the test before the recheck: a recoverable error was good enough
                // to start the check, but only a torrent with no storage error left is rebuilt. An
                // error of unknown kind also ends the operation.
                if (kind != StorageErrorKind::none) {
                    const lt::torrent_status status = alert.handle.status();
                    bridgeLog(BridgeLogLevel::Default,
                        "Storage recheck completed but torrent rebuild was skipped because a storage error remains "
                        "infoHash="
                            + infoHash + " " + errorText(status));
                    finishOperation(state, operation, false);
                    return;
                }
                alert.handle.unset_flags(lt::torrent_flags::upload_mode);
                // Read again because the paused flag may have changed while the check ran, and it
                // decides between rebuilding now and waiting.
                const lt::torrent_status status = alert.handle.status();
                // A task that is to stay paused (a reset of a paused task stops
                // after its check) is rebuilt now and added back paused.
                if ((status.flags & lt::torrent_flags::paused) && !operation->shouldRemainPausedAfterRecovery) {
                    // handleTorrentResumed picks the operation up from this phase. Only a paused
                    // torrent that is not meant to stay paused gets here: paused and meant to stay
                    // so is rebuilt at once, and so is a running one.
                    operation->phase = PendingOperationPhase::awaitingResume;
                    bridgeLog(BridgeLogLevel::Info,
                        "Storage recheck completed while paused; torrent will rebuild on resume infoHash=" + infoHash);
                } else {
                    scheduleStorageRecoveryRebuild(state, operation, alert.handle);
                }
            } catch (const std::exception& error) {
                bridgeLog(BridgeLogLevel::Error,
                    "Failed to schedule torrent rebuild after storage recheck infoHash=" + infoHash
                        + " error=" + error.what());
                finishOperation(state, operation, false);
            }
            return;
        }
        if (pendingStorageOperation(state, infoHash))
            return; // an operation of an older handle: this check is not its recheck
        try {
            const lt::torrent_status status = alert.handle.status();
            // A finished torrent has nothing left to fetch, and a paused or failed one is not
            // running, so new connections would be of no use to them.
            if (status.is_finished || (status.flags & lt::torrent_flags::paused) || status.errc)
                return;
            if (const auto known = state.knownPeerEndpoints.find(infoHash); known != state.knownPeerEndpoints.end()) {
                // Peers already met are dialled directly, without waiting for a tracker or the
                // swarm to name them again.
                for (const auto& endpoint : known->second)
                    alert.handle.connect_peer(
                        endpoint, lt::peer_source_flags_t {}, lt::pex_encryption | lt::pex_utp | lt::pex_holepunch);
            }
            restartPeerDiscovery(state, alert.handle);
            // The immediate restart is followed by two delayed rounds, so a peer that could not be
            // reached at once gets further tries.
            schedulePeerRediscoveryAfterVerification(state, infoHash, 1.0);
            schedulePeerRediscoveryAfterVerification(state, infoHash, 5.0);
            bridgeLog(BridgeLogLevel::Info, "Restarted peer discovery after file verification infoHash=" + infoHash);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to restart peer discovery after file verification infoHash=" + infoHash
                    + " error=" + error.what());
        }
    }

    // Only an operation parked by handleTorrentChecked reacts. The resume that handleStorageMoved
    // issues for a paused torrent also raises this alert, but the operation is then in
    // awaitingRecheck and passes through untouched.
    void handleTorrentResumed(WrapperState& state, const std::string& infoHash, const lt::torrent_resumed_alert& alert)
    {
        const auto operation = pendingStorageOperation(state, infoHash, alert.handle);
        if (!operation || operation->phase != PendingOperationPhase::awaitingResume)
            return;
        try {
            const lt::torrent_status status = alert.handle.status();
            // Another check may be running by the time the torrent is resumed. Going back a phase
            // lets handleTorrentChecked do the rebuild when it ends.
            if (isChecking(status)) {
                operation->phase = PendingOperationPhase::awaitingRecheck;
                bridgeLog(BridgeLogLevel::Info,
                    "Storage recheck resumed while checking; torrent will rebuild after checking infoHash=" + infoHash);
                return;
            }
            // The verdict reached at the end of the check may be out of date, since the torrent
            // can have stayed paused for any length of time, so the storage is judged again.
            const StorageErrorKind kind = kindAfterClearingMissingFile(state, alert.handle);
            if (kind != StorageErrorKind::none) {
                bridgeLog(BridgeLogLevel::Default,
                    "Storage recheck resumed but torrent rebuild was skipped because a storage error remains infoHash="
                        + infoHash + " " + errorText(alert.handle.status()));
                finishOperation(state, operation, false);
                return;
            }
            alert.handle.unset_flags(lt::torrent_flags::upload_mode);
            scheduleStorageRecoveryRebuild(state, operation, alert.handle);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to schedule torrent rebuild after resuming storage recheck infoHash=" + infoHash
                    + " error=" + error.what());
            finishOperation(state, operation, false);
        }
    }

    // The older resume-data request a rebuild waited for has been answered
    // (either way): the rebuild asks for resume data of its own now.
    void retryRebuildAfterEarlierResumeData(
        WrapperState& state, const std::string& infoHash, const PendingOperationPointer& storageOperation)
    {
        state.storageRecoveryRebuildsWaitingForResumeData.erase(infoHash);
        // Puts the operation back in the phase from which handleTorrentChecked schedules a
        // rebuild, so the second attempt starts like the first.
        storageOperation->phase = PendingOperationPhase::awaitingRecheck;
        if (storageOperation->handle.is_valid())
            scheduleStorageRecoveryRebuild(state, storageOperation, storageOperation->handle);
    }

    // One alert can do two jobs: first it answers a caller's capture, then it may advance a
    // storage operation on the same handle. Resume data requested for a reset or a rebuild must
    // not be mistaken for a caller's, so those branches proceed only if no caller was answered.
    void handleResumeData(WrapperState& state, const std::string& infoHash, const lt::save_resume_data_alert& alert)
    {
        // Looked up before anything is finished. Whether this is set also tells the branches
        // further down whose request the alert has answered.
        const auto resumeOperation = issuedOperation(state, infoHash, PendingOperationKind::resumeData, alert.handle);
        const auto storageOperation = pendingStorageOperation(state, infoHash, alert.handle);
        // A capture for a storage operation may follow changes that a kept one misses.
        state.pausedCaptures.erase(alert.handle);
        if (resumeOperation) {
            try {
                const lt::entry entry = lt::write_resume_data(alert.params);
                LibtorrentWrapper::Bytes buffer;
                lt::bencode(std::back_inserter(buffer), entry);
                // Has to come before the buffer is moved into the finished operation, because the
                // kept capture copies its bytes.
                state.rememberCapture(alert.handle, alert.params, buffer);
                bridgeLog(BridgeLogLevel::Debug, "Captured resume data infoHash=" + infoHash);
                finishOperation(state, resumeOperation, true, std::move(buffer));
            } catch (const std::exception& error) {
                bridgeLog(BridgeLogLevel::Error,
                    "Failed to save resume data infoHash=" + infoHash + " error=" + error.what());
                finishOperation(state, resumeOperation, false);
            }
        }
        if (!storageOperation)
            return;
        if (storageOperation->phase == PendingOperationPhase::issued && storageOperation->awaitingResetResumeData) {
            // An older caller's capture answered first; the reset's own follows.
            if (resumeOperation)
                return;
            completeSavePathResetFromResumeData(state, storageOperation, alert.params);
            return;
        }
        // The request that stood in the way is out of the way whether or not a caller was waiting
        // for it, so resumeOperation makes no difference here.
        if (storageOperation->phase == PendingOperationPhase::awaitingEarlierResumeData) {
            retryRebuildAfterEarlierResumeData(state, infoHash, storageOperation);
            return;
        }
        // With a caller's capture and the rebuild's both under way, the first alert finishes the
        // caller's and leaves this phase alone. The second finds no caller's operation and
        // supplies the data for the rebuild.
        if (storageOperation->phase == PendingOperationPhase::awaitingRebuildResumeData && !resumeOperation) {
            const bool rebuilt
                = rebuildTorrentAfterStorageRecovery(state, alert.handle, alert.params, storageOperation);
            if (!rebuilt) {
                // Looked up by identifier instead of taken from the alert, so the peers are
                // restored for whichever torrent holds the identifier after the failed attempt.
                const lt::torrent_handle current = state.findTorrentByHash(infoHash);
                if (current.is_valid()) {
                    restartPeerDiscovery(state, current);
                    bridgeLog(BridgeLogLevel::Default,
                        "Storage recovery torrent rebuild failed; retained active torrent and restarted peer discovery "
                        "infoHash="
                            + infoHash);
                }
            }
            finishOperation(state, storageOperation, rebuilt);
        }
    }

    // Follows the same order as handleResumeData: the caller's capture takes the failure first,
    // and a reset or rebuild with a request of its own fails only if no caller was there to take
    // it.
    void handleResumeDataFailed(
        WrapperState& state, const std::string& infoHash, const lt::save_resume_data_failed_alert& alert)
    {
        state.pausedCaptures.erase(alert.handle);
        const auto resumeOperation = issuedOperation(state, infoHash, PendingOperationKind::resumeData, alert.handle);
        const auto storageOperation = pendingStorageOperation(state, infoHash, alert.handle);
        // With a caller's capture also open, the failure counts as the answer to that one, and the
        // reset goes on waiting.
        const bool resetCapture = storageOperation && storageOperation->phase == PendingOperationPhase::issued
            && storageOperation->awaitingResetResumeData && !resumeOperation;
        const bool rebuildWaiting = storageOperation
            && (storageOperation->phase == PendingOperationPhase::awaitingEarlierResumeData
                || storageOperation->phase == PendingOperationPhase::awaitingRebuildResumeData);
        // Nothing waits for this answer, so the failure is not even logged.
        if (!resumeOperation && !rebuildWaiting && !resetCapture)
            return;
        bridgeLog(
            BridgeLogLevel::Error, "Failed to save resume data infoHash=" + infoHash + " error=" + alert.message());
        if (resumeOperation)
            finishOperation(state, resumeOperation, false);
        if (resetCapture) {
            finishOperation(state, storageOperation, false);
            return;
        }
        if (!rebuildWaiting)
            return;
        if (storageOperation->phase == PendingOperationPhase::awaitingEarlierResumeData) {
            retryRebuildAfterEarlierResumeData(state, infoHash, storageOperation);
            return;
        }
        if (resumeOperation)
            return; // the failure answered the caller's capture, not the rebuild's
        // Without resume data there is no rebuild and the torrent stays as it is, so its peer
        // discovery is started again. An exception from a torrent that is leaving the session is
        // swallowed, because the operation must still be finished below.
        try {
            if (alert.handle.is_valid())
                restartPeerDiscovery(state, alert.handle);
        } catch (const std::exception&) {
        }
        bridgeLog(BridgeLogLevel::Default,
            "Storage recovery torrent rebuild skipped because resume data capture failed infoHash=" + infoHash);
        finishOperation(state, storageOperation, false);
    }

    // Two alerts end a priority update: libtorrent's answer to it, which succeeds if it carries no
    // error, and a file error on the same torrent, which fails it whatever the file. Without an
    // issued update on this handle both are ignored.
    void handleFilePriorityAlert(WrapperState& state, const std::string& infoHash, const lt::torrent_handle& handle,
        const lt::error_code& error, bool fileError)
    {
        const auto operation = issuedOperation(state, infoHash, PendingOperationKind::filePriorities, handle);
        if (!operation)
            return;
        if (fileError) {
            bridgeLog(BridgeLogLevel::Error,
                "File priority update terminated by file error infoHash=" + infoHash + " error=" + error.message());
            finishOperation(state, operation, false);
        } else if (!error) {
            bridgeLog(BridgeLogLevel::Info, "Updated file priorities infoHash=" + infoHash);
            finishOperation(state, operation, true);
        } else {
            bridgeLog(BridgeLogLevel::Error,
                "File priority update failed infoHash=" + infoHash + " error=" + error.message());
            finishOperation(state, operation, false);
        }
    }

    // libtorrent 2.0 can stop a partly downloaded hybrid torrent with "v1 and v2
    // hashes do not describe the same data" although its peers serve the right
    // data (seen on torrents with skipped files, fetched from a link); a check of
    // what is on disk clears it. A torrent whose hashes really disagree fails the
    // same way again, and then keeps its error.
    void handleTorrentError(WrapperState& state, const std::string& infoHash, const lt::torrent_error_alert& alert)
    {
        // Every other torrent error is left in place for the status to report.
        if (alert.error != lt::errors::torrent_inconsistent_hashes)
            return;
        // The insert succeeds only the first time for an identifier, which limits the torrent to
        // one automatic recheck: the first error starts it, the second finds the entry and leaves
        // the error standing. Nothing here removes the entry, not even a recheck that went well.
        if (!state.inconsistentHashRechecks.insert(infoHash).second) {
            bridgeLog(BridgeLogLevel::Error, "Torrent hashes still disagree after a recheck infoHash=" + infoHash);
            return;
        }
        try {
            // libtorrent paused the torrent with the error; it was running.
            lt::torrent_handle handle = alert.handle;
            // Clearing and resuming undo the stop that came with the error, so the check can run
            // instead of waiting in a paused torrent.
            handle.clear_error();
            handle.resume();
            handle.force_recheck();
            bridgeLog(
                BridgeLogLevel::Default, "Rechecking torrent whose v1 and v2 hashes disagreed infoHash=" + infoHash);
        } catch (const std::exception& error) {
            bridgeLog(BridgeLogLevel::Error,
                "Failed to recheck torrent whose v1 and v2 hashes disagreed infoHash=" + infoHash
                    + " error=" + error.what());
        }
    }

} // namespace

// Called by WrapperState::handleAlert for the alerts it has not dealt with fully itself. Alerts
// that belong to no torrent, or to one without a registered task, go no further than the first
// tests.
void handleOperationAlert(WrapperState& state, lt::alert* alert)
{
    // Any of the lost alerts may have been the answer to an operation, which would then wait
    // forever, so all of them are failed. This has to precede the torrent test below, which would
    // discard the alert since it belongs to no torrent.
    if (const auto* dropped = lt::alert_cast<lt::alerts_dropped_alert>(alert)) {
        bridgeLog(BridgeLogLevel::Error,
            "Libtorrent dropped alerts; failing all alert-backed operations error=" + dropped->message());
        failAllPendingOperationsOf(state);
        return;
    }
    // alert_cast matches one concrete alert type only, so the common base class of the torrent
    // alerts takes a dynamic_cast. Peer and tracker alerts derive from it too and pass.
    const auto* torrentAlert = dynamic_cast<const lt::torrent_alert*>(alert);
    if (!torrentAlert)
        return;
    const auto registered = state.registeredTaskIdentifierForHandle(torrentAlert->handle);
    if (!registered)
        return;
    const std::string& infoHash = *registered;

    // The static casts below rely on the matched type number, which identifies the concrete alert
    // class.
    switch (alert->type()) {
    case lt::peer_connect_alert::alert_type: {
        const auto* connect = static_cast<const lt::peer_connect_alert*>(alert);
        rememberPeerEndpoint(state, infoHash, connect->endpoint, true);
        break;
    }
    // Only logged: no pending operation depends on a web seed, and the torrent can go on with its
    // other sources.
    case lt::url_seed_alert::alert_type: {
        const auto* seed = static_cast<const lt::url_seed_alert*>(alert);
        bridgeLog(BridgeLogLevel::Default,
            "Web seed failed infoHash=" + infoHash + " url=" + seed->server_url() + " error=" + seed->error.message()
                + " serverMessage=" + seed->error_message());
        break;
    }
    case lt::storage_moved_alert::alert_type:
        handleStorageMoved(state, infoHash, *static_cast<const lt::storage_moved_alert*>(alert));
        break;
    case lt::storage_moved_failed_alert::alert_type:
        handleStorageMoveFailed(state, infoHash, *static_cast<const lt::storage_moved_failed_alert*>(alert));
        break;
    case lt::torrent_checked_alert::alert_type:
        handleTorrentChecked(state, infoHash, *static_cast<const lt::torrent_checked_alert*>(alert));
        break;
    case lt::torrent_error_alert::alert_type:
        handleTorrentError(state, infoHash, *static_cast<const lt::torrent_error_alert*>(alert));
        break;
    case lt::torrent_resumed_alert::alert_type:
        handleTorrentResumed(state, infoHash, *static_cast<const lt::torrent_resumed_alert*>(alert));
        break;
    // handleAlert has passed the same alert to recordStorageFailure before this runs. What remains
    // is to end a priority update that may be under way.
    case lt::file_error_alert::alert_type: {
        const auto* fileError = static_cast<const lt::file_error_alert*>(alert);
        handleFilePriorityAlert(state, infoHash, fileError->handle, fileError->error, true);
        break;
    }
    case lt::file_prio_alert::alert_type: {
        const auto* prio = static_cast<const lt::file_prio_alert*>(alert);
        handleFilePriorityAlert(state, infoHash, prio->handle, prio->error, false);
        break;
    }
    case lt::save_resume_data_alert::alert_type:
        handleResumeData(state, infoHash, *static_cast<const lt::save_resume_data_alert*>(alert));
        break;
    case lt::save_resume_data_failed_alert::alert_type:
        handleResumeDataFailed(state, infoHash, *static_cast<const lt::save_resume_data_failed_alert*>(alert));
        break;
    default:
        break;
    }
}

// Keeps the encoded bytes together with the times and byte totals of the same moment, which
// unchangedPausedCapture later compares with the live torrent. A running torrent's data goes out
// of date at once, so its capture is not kept and an earlier one is dropped.
void WrapperState::rememberCapture(
    const lt::torrent_handle& handle, const lt::add_torrent_params& params, const LibtorrentWrapper::Bytes& encoded)
{
    if (params.flags & lt::torrent_flags::paused)
        pausedCaptures.insert_or_assign(handle,
            PausedCapture { params.active_time, params.finished_time, params.seeding_time, params.total_uploaded,
                params.total_downloaded, encoded });
    else
        pausedCaptures.erase(handle);
}

// Prepares a batch of captures by reading the status of all torrents with a kept capture in one
// call, instead of one wait for libtorrent's thread per torrent. unchangedPausedCapture then uses
// these statuses where it finds them.
void WrapperState::readPausedCaptureStatuses(const std::vector<std::shared_ptr<PendingLibtorrentOperation>>& operations)
{
    // Cleared before any early return, so statuses from an earlier batch cannot vouch for a
    // torrent that has changed since.
    pausedCaptureStatuses.clear();
    if (!session)
        return;
    std::set<lt::torrent_handle> kept;
    for (const auto& operation : operations) {
        const lt::torrent_handle handle = findTorrentByHash(operation->infoHash);
        if (pausedCaptures.count(handle) > 0)
            kept.insert(handle);
    }
    // With no kept capture there is nothing to compare, and the call into libtorrent is spared.
    if (kept.empty())
        return;
    try {
        // The filter runs on libtorrent's thread while this one waits for it.
        for (lt::torrent_status& status : session->get_torrent_status(
                 [&kept](const lt::torrent_status& status) { return kept.count(status.handle) > 0; }, {}))
            pausedCaptureStatuses.emplace(status.handle, std::move(status));
    } catch (const std::exception&) {
        pausedCaptureStatuses.clear(); // each request reads its own status then
    }
}

// Returns the kept capture if a new one would hold the same, or null if the caller has to ask
// libtorrent. The pointer leads into pausedCaptures and is good only until that entry is replaced
// or erased, which handling the torrent's next resume data alert does.
const WrapperState::PausedCapture* WrapperState::unchangedPausedCapture(const lt::torrent_handle& handle)
{
    const auto kept = pausedCaptures.find(handle);
    if (kept == pausedCaptures.end())
        return nullptr;
    const PausedCapture& capture = kept->second;
    // What resume data holds of a paused torrent changes only with what
    // libtorrent flags as needing a save, or with time or bytes it counts
    // while running; a torrent that ran since shows in its counters.
    std::optional<lt::torrent_status> asked;
    const auto read = pausedCaptureStatuses.find(handle);
    // A reference avoids copying a status from the batch. One read here lives in the optional
    // above, which keeps it alive for the comparison.
    const lt::torrent_status& status
        = read != pausedCaptureStatuses.end() ? read->second : asked.emplace(handle.status(lt::status_flags_t {}));
    // The capture holds its times as plain counts of seconds, so the durations are brought to the
    // same unit first.
    const auto seconds
        = [](auto duration) { return std::chrono::duration_cast<std::chrono::seconds>(duration).count(); };
    // Every condition must hold. Say the capture was taken at 3600 active seconds: while the
    // torrent stays paused the count stands still and matches, but after a run of ten seconds it
    // reads 3610 and the capture is refused, even if the torrent is paused again and no bytes were
    // moved.
    if ((status.flags & lt::torrent_flags::paused) && !status.need_save_resume
        && seconds(status.active_duration) == capture.activeSeconds
        && seconds(status.finished_duration) == capture.finishedSeconds
        && seconds(status.seeding_duration) == capture.seedingSeconds && status.all_time_upload == capture.totalUploaded
        && status.all_time_download == capture.totalDownloaded)
        return &capture;
    // An outdated capture is forgotten, so the next request for this torrent skips the comparison.
    // The reference to it is dead after this line.
    pausedCaptures.erase(kept);
    return nullptr;
}

} // namespace vx::bridge_detail
